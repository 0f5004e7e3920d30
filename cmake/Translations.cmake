# Translation catalogues of the "XA" domain: each po/<language>.po is compiled with
# msgfmt --check into <build>/locale/<language>/LC_MESSAGES/XA.mo beside the program, where
# the program looks first, and installed under <prefix>/share/locale/.

# The user-interface languages that take a catalogue (English is the source and has none).
set(WEXLO_CATALOGUE_LANGUAGES zh_CN zh_TW cs_CZ da_DK nl_NL fr_FR de_DE el_GR he_IL it_IT ja_JP lt_LT
                              ms_MY pl_PL pt_PT pt_BR ru_RU sk_SK sl_SI es_ES)

# wexlo_compile_catalogue(<po file> <language> <locale folder> <output variable>)
# Adds the rule that compiles one .po into <locale folder>/<language>/LC_MESSAGES/XA.mo and
# stores the .mo's path in <output variable>.
function(wexlo_compile_catalogue po language locale_dir out_var)
    find_program(WEXLO_MSGFMT msgfmt REQUIRED)
    set(mo "${locale_dir}/${language}/LC_MESSAGES/XA.mo")
    add_custom_command(
        OUTPUT "${mo}"
        COMMAND "${CMAKE_COMMAND}" -E make_directory "${locale_dir}/${language}/LC_MESSAGES"
        COMMAND "${WEXLO_MSGFMT}" --check -o "${mo}" "${po}"
        DEPENDS "${po}"
        COMMENT "Compiling the ${language} catalogue"
        VERBATIM)
    set(${out_var} "${mo}" PARENT_SCOPE)
endfunction()

# The catalogues of po/ that exist; with none the build does nothing here. A catalogue added
# or removed configures the build again.
include(GNUInstallDirs)
file(GLOB wexlo_po_files CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/po/*.po")
set(wexlo_catalogues)
foreach(language IN LISTS WEXLO_CATALOGUE_LANGUAGES)
    set(po "${PROJECT_SOURCE_DIR}/po/${language}.po")
    if("${po}" IN_LIST wexlo_po_files)
        wexlo_compile_catalogue("${po}" ${language} "${PROJECT_BINARY_DIR}/locale" mo)
        list(APPEND wexlo_catalogues "${mo}")
        install(FILES "${mo}" DESTINATION "${CMAKE_INSTALL_DATADIR}/locale/${language}/LC_MESSAGES")
    endif()
endforeach()
if(wexlo_catalogues)
    add_custom_target(wexlo_catalogues ALL DEPENDS ${wexlo_catalogues})
endif()
