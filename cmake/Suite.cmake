# Build settings shared by every folder.
find_package(PkgConfig REQUIRED)
find_package(GTest REQUIRED)
find_package(Threads REQUIRED)
pkg_check_modules(CRYPTOPP REQUIRED IMPORTED_TARGET libcrypto++)

add_compile_options(-Wall -Wextra -fnon-call-exceptions)
if(SUITE_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()

include(GoogleTest)

# suite_add_tests(LABEL name SOURCES ... [LIBS ...])
# One GoogleTest binary for a folder's tests/, labelled after the folder so `ctest -L name` runs it.
function(suite_add_tests)
    cmake_parse_arguments(T "" "LABEL" "SOURCES;LIBS" ${ARGN})
    set(target ${T_LABEL}_tests)
    add_executable(${target} ${T_SOURCES})
    target_link_libraries(${target} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
    gtest_discover_tests(${target}
        DISCOVERY_MODE PRE_TEST
        PROPERTIES LABELS ${T_LABEL}
        DISCOVERY_TIMEOUT 60)
endfunction()
