# How Zarnik's own code is compiled, as targets that each of its targets
# links, so that third-party code built alongside (GoogleTest from source)
# keeps its own settings.
#
#   zarnik_warnings         the warning set of the compiler in use
#   zarnik_instrumentation  the sanitizers that ZARNIK_SANITIZE or ZARNIK_FUZZ ask for
#   zarnik_compiler_config  both: what every target of Zarnik links

option(ZARNIK_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(ZARNIK_FUZZ "Build the libraries and the libFuzzer targets only, instrumented for fuzzing (clang)" OFF)

add_library(zarnik_warnings INTERFACE)
if(MSVC)
  # /utf-8: the sources are UTF-8, whatever the system's code page.
  target_compile_options(zarnik_warnings INTERFACE /W4 /permissive- /utf-8)
elseif(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  # GCC and Clang, MinGW's GCC included.
  target_compile_options(zarnik_warnings INTERFACE -Wall -Wextra -Wpedantic -Wconversion -Wshadow -Wold-style-cast)
endif()

add_library(zarnik_instrumentation INTERFACE)
if(ZARNIK_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "libFuzzer needs clang (the fuzz preset configures with clang++)")
  endif()
  # The fuzz targets add the fuzzer's main at link time (tests/fuzz).
  target_compile_options(zarnik_instrumentation INTERFACE -g -O1 -fno-omit-frame-pointer
                         -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all)
  target_link_options(zarnik_instrumentation INTERFACE -fsanitize=address,undefined)
elseif(ZARNIK_SANITIZE)
  target_compile_options(zarnik_instrumentation INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
                         -fno-sanitize-recover=all)
  target_link_options(zarnik_instrumentation INTERFACE -fsanitize=address,undefined)
endif()

add_library(zarnik_compiler_config INTERFACE)
target_link_libraries(zarnik_compiler_config INTERFACE zarnik_warnings zarnik_instrumentation)
if(WIN32)
  # The Unicode (W) forms of the Windows calls, and no min/max macros.
  target_compile_definitions(zarnik_compiler_config INTERFACE UNICODE _UNICODE NOMINMAX WIN32_LEAN_AND_MEAN)
endif()
