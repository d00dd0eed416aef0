# Shared build helpers.

if(VELQOR_SANITIZE)
    add_compile_options(-fsanitize=${VELQOR_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
    add_link_options(-fsanitize=${VELQOR_SANITIZE})
endif()

# Adds each listed subdirectory that exists, in the given order (dependencies first).
function(velqor_add_existing_subdirectories)
    foreach(dir IN LISTS ARGN)
        if(EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt")
            add_subdirectory(${dir})
        endif()
    endforeach()
endfunction()

# velqor_add_test(<name> SOURCES <files...> LIBS <targets...> [LABELS <labels...>])
# A GoogleTest executable whose cases are discovered when ctest runs; UI tests run offscreen.
# The label "threads" marks suites that CI also runs under ThreadSanitizer.
function(velqor_add_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
    gtest_discover_tests(${name}
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 60
        PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" LABELS "${ARG_LABELS}")
endfunction()

# velqor_add_fuzzer(<name> SOURCES <files...> LIBS <targets...> [MAX_LEN <bytes>]
#                   [SEEDS <files...>])
# With VELQOR_FUZZ (clang) a libFuzzer binary; otherwise a test that replays the target on a
# fixed set of pseudo-random inputs and on its seeds, so every build exercises it.
# MAX_LEN (default 4096) is the longest input the fuzz run makes; let a whole file through.
# SEEDS are the sources of a program (linked with LIBS, and given the corpus folder as its one
# argument) that writes the seed corpus at build time, into <build>/<name>_seeds. The fuzz run's
# arguments go to <name>.args beside the binary: "-max_len=<bytes> [<seed folder>]".
function(velqor_add_fuzzer name)
    cmake_parse_arguments(ARG "" "MAX_LEN" "SOURCES;LIBS;SEEDS" ${ARGN})
    if(NOT ARG_MAX_LEN)
        set(ARG_MAX_LEN 4096)
    endif()
    set(seeds "")
    if(ARG_SEEDS)
        set(seeds "${CMAKE_CURRENT_BINARY_DIR}/${name}_seeds")
        add_executable(${name}_seed_maker ${ARG_SEEDS})
        target_link_libraries(${name}_seed_maker PRIVATE ${ARG_LIBS})
        add_custom_command(OUTPUT "${seeds}/.made"
            COMMAND ${CMAKE_COMMAND} -E rm -rf "${seeds}"
            COMMAND ${CMAKE_COMMAND} -E make_directory "${seeds}"
            COMMAND ${name}_seed_maker "${seeds}"
            COMMAND ${CMAKE_COMMAND} -E touch "${seeds}/.made"
            DEPENDS ${name}_seed_maker
            COMMENT "Making the seed corpus of ${name}")
        add_custom_target(${name}_corpus DEPENDS "${seeds}/.made")
    endif()
    if(VELQOR_FUZZ)
        add_executable(${name} ${ARG_SOURCES})
        target_link_libraries(${name} PRIVATE ${ARG_LIBS})
        target_compile_definitions(${name} PRIVATE VELQOR_LIBFUZZER)
        target_link_options(${name} PRIVATE -fsanitize=fuzzer)
        add_dependencies(velqor_fuzzers ${name})
        set(target ${name})
    else()
        set(target ${name}_replay)
        velqor_add_test(${target} SOURCES ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/tests/fuzz/FuzzReplay.cpp
            LIBS ${ARG_LIBS})
        if(seeds)
            target_compile_definitions(${target} PRIVATE VELQOR_FUZZ_SEEDS="${seeds}")
        endif()
    endif()
    if(seeds)
        add_dependencies(${target} ${name}_corpus)
    endif()
    file(GENERATE OUTPUT "$<TARGET_FILE_DIR:${target}>/${name}.args"
        CONTENT "-max_len=${ARG_MAX_LEN} ${seeds}\n")
endfunction()
