# MELOTRAX_SANITIZER=address: AddressSanitizer and UndefinedBehaviorSanitizer on every target.
# MELOTRAX_SANITIZER=thread: ThreadSanitizer on every target.
# MELOTRAX_SANITIZER=fuzzer: ASan+UBSan with libFuzzer's coverage (clang only), and the fuzz
# targets of tests/fuzz.
# Each goes into its own build folder (`./dev sanitize`); a library built this way only loads
# into a JVM that has the runtime preloaded (MELOTRAX_SANITIZER_RUNTIME).
set(MELOTRAX_SANITIZER "" CACHE STRING "address, thread or empty")
set_property(CACHE MELOTRAX_SANITIZER PROPERTY STRINGS "" address thread fuzzer)

if(MELOTRAX_SANITIZER STREQUAL "address")
    set(sanitizer_flags -fsanitize=address,undefined -fno-sanitize-recover=undefined
        -fno-omit-frame-pointer)
    set(runtime_name libasan.so)
elseif(MELOTRAX_SANITIZER STREQUAL "thread")
    set(sanitizer_flags -fsanitize=thread -fno-omit-frame-pointer)
    set(runtime_name libtsan.so)
elseif(MELOTRAX_SANITIZER STREQUAL "fuzzer")
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "MELOTRAX_SANITIZER=fuzzer needs clang (CMAKE_CXX_COMPILER=clang++-14)")
    endif()
    set(sanitizer_flags -fsanitize=fuzzer-no-link,address,undefined
        -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
elseif(NOT MELOTRAX_SANITIZER STREQUAL "")
    message(FATAL_ERROR "MELOTRAX_SANITIZER must be address, thread, fuzzer or empty")
endif()

set(MELOTRAX_SANITIZER_RUNTIME "")
if(sanitizer_flags AND runtime_name)
    add_compile_options(${sanitizer_flags})
    add_link_options(${sanitizer_flags})
    # The runtime the JVM needs in LD_PRELOAD: the compiler's own, so versions match.
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${runtime_name}
                    OUTPUT_VARIABLE runtime OUTPUT_STRIP_TRAILING_WHITESPACE)
    file(REAL_PATH ${runtime} MELOTRAX_SANITIZER_RUNTIME)
elseif(sanitizer_flags)
    add_compile_options(${sanitizer_flags})
    add_link_options(-fsanitize=address,undefined)
endif()
