# Build settings shared by every folder.
find_package(PkgConfig REQUIRED)
find_package(GTest REQUIRED)
find_package(Threads REQUIRED)
pkg_check_modules(CRYPTOPP REQUIRED IMPORTED_TARGET libcrypto++)

add_compile_options(-Wall -Wextra -fnon-call-exceptions)
# g++ 12 at -O2 and above reports -Wrestrict inside libstdc++ (char_traits::copy under
# std::basic_string::_M_replace, inlined from operator+, insert and the assignment of a short literal)
# for copies of 2^63 bytes or more that no path reaches: the compiler's known false report (GCC bug
# 105329). Silenced for that compiler only; every other warning stays.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12
   AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wno-restrict>)
endif()
# A warning in the project's own code fails the build when SUITE_WERROR is on (./test, and so CI, turn
# it on). The headers of the system and of the libraries found through find_package and pkg-config are
# system headers, whose warnings the compiler does not report.
option(SUITE_WERROR "Fail the build on a compiler warning in the project's code" OFF)
if(SUITE_WERROR)
    add_compile_options(-Werror)
endif()
if(SUITE_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
    # The sanitized build is the test build: optimised lightly, with line tables for the reports.
    set(CMAKE_C_FLAGS_RELWITHDEBINFO "-O1 -g1 -DNDEBUG")
    set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "-O1 -g1 -DNDEBUG")
endif()

# Test binaries compile their sources in batches (one translation unit per batch), so that the
# GoogleTest templates and the project headers are parsed, instantiated and compiled once a batch,
# not once a file. So the names a test file declares outside functions (in its anonymous namespace,
# static, or brought in by a using-directive) must not clash with another test file's of the same
# binary. Off, each file is its own unit (quicker to rebuild one changed file); a source that cannot
# share a unit is marked SKIP_UNITY_BUILD_INCLUSION in its folder.
option(SUITE_UNITY_TESTS "Compile each test binary's sources in batches" ON)
set(SUITE_UNITY_BATCH_SIZE 8 CACHE STRING "Test sources per batch when SUITE_UNITY_TESTS is on")

# suite_register_tests(TARGET LABEL): a GoogleTest binary's build settings and CTest entries.
# Every test binary links the shared helpers (testsupport/). Test code is compiled unoptimised over
# precompiled GoogleTest headers. The binary's tests run in shards of about SUITE_CASES_PER_SHARD
# (default 20; GoogleTest's sharding), a process each, since a sanitized process takes longer to
# start than most tests take to run; each shard writes its results to gtest-results/.
function(suite_register_tests target label)
    target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/testsupport/UnshardedChildren.cpp)
    target_link_libraries(${target} PRIVATE testsupport)
    target_compile_options(${target} PRIVATE -O0 -g1)
    target_precompile_headers(${target} PRIVATE <gtest/gtest.h> <gmock/gmock.h>)
    if(SUITE_UNITY_TESTS)
        set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${SUITE_UNITY_BATCH_SIZE})
    endif()
    get_target_property(sources ${target} SOURCES)
    set(count 0)
    foreach(source IN LISTS sources)
        get_filename_component(path ${source} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
        if(EXISTS ${path})
            file(STRINGS ${path} tests REGEX "^[ \t]*(TEST|TEST_F|TEST_P|TYPED_TEST)[ \t]*\\(")
            list(LENGTH tests n)
            math(EXPR count "${count} + ${n}")
        endif()
    endforeach()
    set(per_shard 20)
    if(SUITE_CASES_PER_SHARD)
        set(per_shard ${SUITE_CASES_PER_SHARD})
    endif()
    math(EXPR shards "(${count} + ${per_shard} - 1) / ${per_shard}")
    if(shards LESS 1)
        set(shards 1)
    endif()
    math(EXPR last "${shards} - 1")
    foreach(index RANGE ${last})
        set(name ${target}/${index})
        add_test(NAME ${name}
                 COMMAND ${target} --gtest_output=xml:${CMAKE_BINARY_DIR}/gtest-results/${target}.${index}.xml)
        set_tests_properties(${name} PROPERTIES LABELS ${label}
            ENVIRONMENT "GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${index};QT_QPA_PLATFORM=offscreen")
    endforeach()
endfunction()

# suite_add_tests(LABEL name SOURCES ... [LIBS ...])
# One GoogleTest binary for a folder's tests/, labelled after the folder so `ctest -L name` runs it.
function(suite_add_tests)
    cmake_parse_arguments(T "" "LABEL" "SOURCES;LIBS" ${ARGN})
    set(target ${T_LABEL}_tests)
    add_executable(${target} ${T_SOURCES})
    target_link_libraries(${target} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
    suite_register_tests(${target} ${T_LABEL})
endfunction()

# suite_add_library(NAME name [LABEL label] [LIBS ...])
# A folder's library from the .cpp files beside its CMakeLists.txt, and its tests/ binary.
# Headers are included by their path below the source root ("foundation/Thread.h").
function(suite_add_library)
    cmake_parse_arguments(L "" "NAME;LABEL" "LIBS" ${ARGN})
    if(NOT L_LABEL)
        get_filename_component(L_LABEL ${CMAKE_CURRENT_SOURCE_DIR} NAME)
    endif()
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    if(sources)
        add_library(${L_NAME} STATIC ${sources})
    else()
        add_library(${L_NAME} INTERFACE)
    endif()
    get_target_property(kind ${L_NAME} TYPE)
    if(kind STREQUAL "INTERFACE_LIBRARY")
        target_include_directories(${L_NAME} INTERFACE ${PROJECT_SOURCE_DIR})
        target_link_libraries(${L_NAME} INTERFACE ${L_LIBS})
    else()
        target_include_directories(${L_NAME} PUBLIC ${PROJECT_SOURCE_DIR})
        target_link_libraries(${L_NAME} PUBLIC ${L_LIBS})
    endif()
    file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
    if(tests)
        suite_add_tests(LABEL ${L_LABEL} SOURCES ${tests} LIBS ${L_NAME})
    endif()
endfunction()

# suite_split_sources(UNITS unit... LISTED var OTHERS var)
# For a folder of two libraries: the .cpp files beside its CMakeLists.txt whose names (without the
# extension) are among UNITS into LISTED, the others into OTHERS.
function(suite_split_sources)
    cmake_parse_arguments(S "" "LISTED;OTHERS" "UNITS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    set(listed)
    set(others)
    foreach(source ${sources})
        get_filename_component(unit ${source} NAME_WE)
        if(unit IN_LIST S_UNITS)
            list(APPEND listed ${source})
        else()
            list(APPEND others ${source})
        endif()
    endforeach()
    set(${S_LISTED} ${listed} PARENT_SCOPE)
    set(${S_OTHERS} ${others} PARENT_SCOPE)
endfunction()
