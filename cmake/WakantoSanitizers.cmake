# Instrumented builds. Each option sets flags for every target configured
# after this file is included, so the libraries under test are instrumented
# as well as the programs that drive them.

option(WAKANTO_SANITIZE "Build everything with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(WAKANTO_BUILD_FUZZ "Build the libFuzzer targets (needs clang)" OFF)

# The fuzz targets live in the sanitizer tree: the libraries are compiled
# once, for the tests and the targets alike (fuzz/CMakeLists.txt adds the
# fuzzer's coverage to the libraries the targets reach).
if(WAKANTO_SANITIZE OR WAKANTO_BUILD_FUZZ)
  # Undefined behaviour stops the program, so a test cannot pass over it.
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined)
endif()

if(WAKANTO_BUILD_FUZZ AND NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "WAKANTO_BUILD_FUZZ needs clang (configure with CC=clang CXX=clang++)")
endif()
