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
    # Test code, most of the tree, is compiled lightly (a quarter off a cold build); the code under
    # test keeps the build type's flags.
    target_compile_options(${target} PRIVATE -O1 -g1)
    gtest_discover_tests(${target}
        DISCOVERY_MODE PRE_TEST
        PROPERTIES LABELS ${T_LABEL}
        DISCOVERY_TIMEOUT 60)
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
