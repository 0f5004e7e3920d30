# Helpers shared by the library, test and benchmark folders.

# wexlo_library(<Area> [DEPS targets...] [PUBLIC_LIBS libs...])
# One static library per Common/<Area>/ folder, from every .cpp in that folder (an interface
# library while it has headers only). Includes are rooted at Common/.
# The areas form a stack (WEXLO_AREAS, bottom first): DEPS may name only areas already defined,
# and the folder's files may include only its own area and the areas it reaches through DEPS.
function(wexlo_library area)
    cmake_parse_arguments(ARG "" "" "DEPS;PUBLIC_LIBS" ${ARGN})
    set(reach ${area})
    foreach(dep IN LISTS ARG_DEPS)
        if(dep IN_LIST WEXLO_AREAS)
            if(NOT TARGET ${dep})
                message(FATAL_ERROR "Area ${area} links ${dep}, which is not below it in WEXLO_AREAS")
            endif()
            get_property(dep_reach GLOBAL PROPERTY WEXLO_REACH_${dep})
            list(APPEND reach ${dep_reach})
        endif()
    endforeach()
    list(REMOVE_DUPLICATES reach)
    set_property(GLOBAL PROPERTY WEXLO_REACH_${area} "${reach}")

    file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
    file(GLOB headers CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
    foreach(file IN LISTS sources headers)
        file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[A-Za-z0-9]+/")
        foreach(line IN LISTS includes)
            string(REGEX REPLACE "^[^\"]*\"([A-Za-z0-9]+)/.*$" "\\1" used "${line}")
            if(used IN_LIST WEXLO_AREAS AND NOT used IN_LIST reach)
                message(FATAL_ERROR "${file} includes area ${used}, which area ${area} does not reach")
            endif()
        endforeach()
    endforeach()

    if(sources)
        add_library(${area} STATIC ${sources} ${headers})
        target_include_directories(${area} PUBLIC "${PROJECT_SOURCE_DIR}/Common")
        target_link_libraries(${area} PUBLIC ${ARG_DEPS} ${ARG_PUBLIC_LIBS})
    else()
        add_library(${area} INTERFACE)
        target_include_directories(${area} INTERFACE "${PROJECT_SOURCE_DIR}/Common")
        target_link_libraries(${area} INTERFACE ${ARG_DEPS} ${ARG_PUBLIC_LIBS})
    endif()
endfunction()

# wexlo_test(<name> [WHOLE] [DEPS targets...])
# One GoogleTest program per tests/<folder>/, from every .cpp in that folder. Each test runs as
# its own ctest entry; with WHOLE the program runs once as one entry, for programs whose tests
# each would start the toolkit afresh (seconds apiece) and share no state between tests.
function(wexlo_test name)
    cmake_parse_arguments(ARG "WHOLE" "" "DEPS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
    if(NOT sources)
        return()
    endif()
    add_executable(test_${name} ${sources})
    target_link_libraries(test_${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main)
    target_include_directories(test_${name} PRIVATE "${PROJECT_SOURCE_DIR}/tests")
    if(ARG_WHOLE)
        add_test(NAME ${name} COMMAND test_${name})
        set_tests_properties(${name} PROPERTIES LABELS ${name} TIMEOUT 600)
    else()
        gtest_discover_tests(test_${name}
            DISCOVERY_MODE PRE_TEST
            DISCOVERY_TIMEOUT 60
            PROPERTIES LABELS ${name} TIMEOUT 300)
    endif()
endfunction()

# wexlo_bench(<name> [DEPS targets...]): one Google Benchmark program from bench/<name>.cpp.
function(wexlo_bench name)
    cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
    add_executable(bench_${name} "${CMAKE_CURRENT_SOURCE_DIR}/${name}.cpp")
    target_link_libraries(bench_${name} PRIVATE ${ARG_DEPS} benchmark::benchmark)
endfunction()

# wxWidgets (with its GL canvas) and OpenGL as one interface target, for the program,
# the window code and the GUI tests. The QOR library areas do not link it.
function(wexlo_find_wx)
    if(TARGET wexlo_wx)
        return()
    endif()
    find_package(wxWidgets 3.2 REQUIRED COMPONENTS gl core base)
    find_package(OpenGL REQUIRED)
    add_library(wexlo_wx INTERFACE)
    target_include_directories(wexlo_wx SYSTEM INTERFACE ${wxWidgets_INCLUDE_DIRS})
    target_compile_definitions(wexlo_wx INTERFACE ${wxWidgets_DEFINITIONS})
    if(wxWidgets_CXX_FLAGS)
        separate_arguments(wx_flags UNIX_COMMAND "${wxWidgets_CXX_FLAGS}")
        target_compile_options(wexlo_wx INTERFACE ${wx_flags})
    endif()
    target_link_libraries(wexlo_wx INTERFACE ${wxWidgets_LIBRARIES} OpenGL::GL OpenGL::GLU)
endfunction()
