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

# velqor_add_fuzzer(<name> SOURCES <files...> LIBS <targets...>)
# With VELQOR_FUZZ (clang) a libFuzzer binary; otherwise a test that replays the target on a
# fixed set of pseudo-random inputs, so every build exercises it.
function(velqor_add_fuzzer name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    if(VELQOR_FUZZ)
        add_executable(${name} ${ARG_SOURCES})
        target_link_libraries(${name} PRIVATE ${ARG_LIBS})
        target_link_options(${name} PRIVATE -fsanitize=fuzzer)
        add_dependencies(velqor_fuzzers ${name})
    else()
        velqor_add_test(${name}_replay SOURCES ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/tests/fuzz/FuzzReplay.cpp
            LIBS ${ARG_LIBS})
    endif()
endfunction()
