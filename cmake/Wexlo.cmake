# Helpers shared by the library, test and benchmark folders.

# Unity (jumbo) builds: with WEXLO_UNITY on, each library area and test program compiles its
# .cpp files in batches, one translation unit per batch, so the heavy shared headers (GoogleTest,
# the toolkit, the sanitizer instrumentation of their inline code) are parsed once per batch
# instead of once per file. test.sh turns it on; ordinary development builds keep it off, so an
# edited file recompiles alone.
# Files of one target then share a translation unit: their file-local names (anonymous
# namespaces, static functions, constants) must differ across the target's files, else they
# collide or, worse, silently become overloads of each other. scripts/unity-names.py lists such
# names; give them file-specific names, or keep a file out of its batch with
#   set_source_files_properties(File.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
option(WEXLO_UNITY "Compile each library area and test program in unity batches" OFF)
# Files per batch. Test files are heavy (GoogleTest under the sanitizers), library files lighter;
# a target may set its own size with WEXLO_UNITY_BATCH_<target> (e.g. -DWEXLO_UNITY_BATCH_test_Shell=4).
set(WEXLO_UNITY_BATCH_LIBRARY 16 CACHE STRING "Unity batch size of the library areas")
set(WEXLO_UNITY_BATCH_TEST 16 CACHE STRING "Unity batch size of the test programs")

# wexlo_unity(<target> <default batch size>): unity-builds the target when WEXLO_UNITY is on.
function(wexlo_unity target size)
    if(NOT WEXLO_UNITY)
        return()
    endif()
    if(DEFINED WEXLO_UNITY_BATCH_${target})
        set(size ${WEXLO_UNITY_BATCH_${target}})
    endif()
    if(NOT size GREATER 1)
        return()
    endif()
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${size})
    # GCC takes the batched .cpp files for headers and warns about their lambdas and types that
    # hold anonymous-namespace types; within one target that is what such a file means.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
    # A file that defines a feature macro before its system includes (GL_GLEXT_PROTOTYPES for
    # the OpenGL extension prototypes) needs it before any file of its batch includes the header,
    # GLEW's header must come before any other file's gl.h, and GTK's header would hand its macros
    # on: such a file keeps its own translation unit.
    get_target_property(sources ${target} SOURCES)
    foreach(file IN LISTS sources)
        if(file MATCHES "\\.cpp$" AND EXISTS "${file}")
            file(STRINGS "${file}" feature_macros REGEX
                 "^[ \t]*#[ \t]*define[ \t]+(GL_GLEXT_PROTOTYPES|EGL_EGLEXT_PROTOTYPES|_GNU_SOURCE|_USE_MATH_DEFINES|_FILE_OFFSET_BITS)")
            # clang refuses a whole-class explicit instantiation in a translation unit that
            # already instantiated some of that class's members (another file of the batch does
            # that where the member is defined): such a file keeps its own unit under clang.
            set(class_instances)
            if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
                file(STRINGS "${file}" class_instances REGEX "^template (class|struct) [A-Za-z0-9_:]+<")
            endif()
            file(STRINGS "${file}" glew_includes REGEX "^[ \t]*#[ \t]*include[ \t]*<GL/glew\\.h>")
            # GTK's headers define GLib's macros (TRUE, MIN, MAX, CLAMP) for every file after them.
            file(STRINGS "${file}" gtk_includes REGEX "^[ \t]*#[ \t]*include[ \t]*<gtk/")
            if(feature_macros OR class_instances OR glew_includes OR gtk_includes)
                set_source_files_properties("${file}" TARGET_DIRECTORY ${target}
                                            PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
            endif()
        endif()
    endforeach()
endfunction()

# The library's fast kernels (row loops written for the vectoriser, the AVX2 clones) reach their
# speed only with the optimiser's full loop work: -O2 vectorises just the loops it finds cheap
# and leaves the median and convolution kernels scalar, many times slower. So every optimised
# build type compiles the library areas at -O3, whatever its own level (RelWithDebInfo's -O2 of
# ./run.sh, MinSizeRel's -Os); the unoptimised and sanitizer builds (Debug) keep theirs. The
# evaluation order is untouched (-ffp-contract=off, no -ffast-math): the results are the same
# bits at every level.
# (-DWEXLO_LIBRARY_OPTIMISATION= leaves the build type's own level, to measure the difference.)
if(NOT DEFINED WEXLO_LIBRARY_OPTIMISATION)
    set(WEXLO_LIBRARY_OPTIMISATION "$<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-O3>")
endif()

# The test programs' own code: the sanitizer build compiles it at -O0 (test.sh), where the
# GoogleTest macros compile several times faster than at -O1 and the time is spent in the library
# anyway. Empty: the build type's level.
set(WEXLO_TEST_OPTIMISATION "" CACHE STRING "Optimisation option of the test programs' own code")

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
        target_compile_options(${area} PRIVATE ${WEXLO_LIBRARY_OPTIMISATION} ${WEXLO_COVERAGE_OPTIONS})
        wexlo_unity(${area} ${WEXLO_UNITY_BATCH_LIBRARY})
    else()
        add_library(${area} INTERFACE)
        target_include_directories(${area} INTERFACE "${PROJECT_SOURCE_DIR}/Common")
        target_link_libraries(${area} INTERFACE ${ARG_DEPS} ${ARG_PUBLIC_LIBS})
    endif()
endfunction()

# The number of ctest entries a test program runs as (GoogleTest shards, each one process).
set(WEXLO_TEST_SHARDS 4 CACHE STRING "ctest entries (GoogleTest shards) per test program")

# wexlo_test(<name> [EACH | WHOLE] [SHARDS n] [SERIAL] [COST seconds] [DEPS targets...]
#            [ENVIRONMENT VAR=value...])
# One GoogleTest program per tests/<folder>/, from every .cpp in that folder. The program runs as
# WEXLO_TEST_SHARDS ctest entries (or SHARDS n), each one process running its share of the tests
# (GoogleTest's sharding): a process per test would start the program, its sanitizer runtime and
# often the toolkit once for every test, which costs more than most tests take. WHOLE runs the
# program as one entry. EACH runs every test as its own entry and process, for programs whose
# tests leave state behind in the process that a later test must not meet (a loaded device SDK).
# SERIAL runs the program's entries one at a time, for tests that need something only one process
# may hold; files are no such thing: every process has a folder of its own for the user's folders
# and the settings file (tests/TestProcess.h). ENVIRONMENT is set on every entry. COST
# gives each entry's expected time: ctest starts the costliest entries first where it has no times
# of an earlier run (a fresh clone in CI), so a long entry does not start last and run alone.
# A failing shard's output names the failing test; run it alone with the program's --gtest_filter.
function(wexlo_test name)
    cmake_parse_arguments(ARG "EACH;WHOLE;SERIAL" "SHARDS;COST" "DEPS;ENVIRONMENT" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
    if(NOT sources)
        return()
    endif()
    # Every process keeps its own folder for the user's folders' files (tests/TestProcess.h), and
    # the programs of the windows keep their settings file there.
    list(APPEND sources "${PROJECT_SOURCE_DIR}/tests/TestProcess.cpp")
    if("WexloApp" IN_LIST ARG_DEPS)
        list(APPEND sources "${PROJECT_SOURCE_DIR}/tests/TestSettingFile.cpp")
    endif()
    add_executable(test_${name} ${sources})
    target_link_libraries(test_${name} PRIVATE ${ARG_DEPS} wexlo_solid_audit GTest::gtest GTest::gtest_main)
    target_include_directories(test_${name} PRIVATE "${PROJECT_SOURCE_DIR}/tests")
    target_compile_options(test_${name} PRIVATE ${WEXLO_TEST_OPTIMISATION})
    wexlo_unity(test_${name} ${WEXLO_UNITY_BATCH_TEST})
    set(lock)
    if(ARG_SERIAL)
        set(lock RESOURCE_LOCK test_${name})
    endif()
    if(ARG_COST)
        list(APPEND lock COST ${ARG_COST})
    endif()
    if(ARG_EACH)
        set(environment)
        if(ARG_ENVIRONMENT)
            set(environment ENVIRONMENT "${ARG_ENVIRONMENT}")
        endif()
        gtest_discover_tests(test_${name}
            DISCOVERY_MODE PRE_TEST
            DISCOVERY_TIMEOUT 60
            PROPERTIES LABELS ${name} TIMEOUT 300 ${lock} ${environment})
        return()
    endif()
    set(shards ${WEXLO_TEST_SHARDS})
    if(ARG_SHARDS)
        set(shards ${ARG_SHARDS})
    endif()
    if(ARG_WHOLE OR shards LESS 2)
        add_test(NAME ${name} COMMAND test_${name})
        set_tests_properties(${name} PROPERTIES LABELS ${name} TIMEOUT 900 ${lock})
        if(ARG_ENVIRONMENT)
            set_tests_properties(${name} PROPERTIES ENVIRONMENT "${ARG_ENVIRONMENT}")
        endif()
        return()
    endif()
    math(EXPR last "${shards} - 1")
    foreach(index RANGE ${last})
        add_test(NAME ${name}.shard${index} COMMAND test_${name})
        set(environment GTEST_TOTAL_SHARDS=${shards} GTEST_SHARD_INDEX=${index} ${ARG_ENVIRONMENT})
        set_tests_properties(${name}.shard${index} PROPERTIES
                             LABELS ${name} TIMEOUT 900 ${lock}
                             ENVIRONMENT "${environment}")
    endforeach()
endfunction()

# wexlo_bench(<name> [DEPS targets...]): one Google Benchmark program from bench/<name>.cpp.
function(wexlo_bench name)
    cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
    add_executable(bench_${name} "${CMAKE_CURRENT_SOURCE_DIR}/${name}.cpp")
    target_link_libraries(bench_${name} PRIVATE ${ARG_DEPS} benchmark::benchmark)
    add_dependencies(bench_all bench_${name})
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
