# The fuzz build (SUITE_FUZZ, ./fuzz): clang with libFuzzer's coverage instrumentation and the
# address and undefined-behaviour sanitizers on every library; only fuzz/ links the fuzzer itself.
if(SUITE_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "SUITE_FUZZ needs clang (CMAKE_CXX_COMPILER=clang++)")
    endif()
    if(SUITE_SANITIZE)
        message(FATAL_ERROR "SUITE_FUZZ brings its own sanitizers; leave SUITE_SANITIZE off")
    endif()
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                        -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()
