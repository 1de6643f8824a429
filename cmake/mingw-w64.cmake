# Cross-compiles for 64-bit Windows with Debian's mingw-w64 (the posix thread
# model, which std::thread needs). WAKANTO_WIN_PREFIX names the folder of the
# cross-built libraries (scripts/windows/build-deps.sh).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(WAKANTO_MINGW x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${WAKANTO_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${WAKANTO_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${WAKANTO_MINGW}-windres)
set(CMAKE_AR ${WAKANTO_MINGW}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${WAKANTO_MINGW}-gcc-ranlib-posix CACHE FILEPATH "")

if(NOT WAKANTO_WIN_PREFIX AND DEFINED ENV{WAKANTO_WIN_PREFIX})
  set(WAKANTO_WIN_PREFIX $ENV{WAKANTO_WIN_PREFIX})
endif()
set(CMAKE_FIND_ROOT_PATH /usr/${WAKANTO_MINGW} ${WAKANTO_WIN_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config looks only into the cross prefix, never at the build machine's .pc files.
if(WAKANTO_WIN_PREFIX)
  set(ENV{PKG_CONFIG_LIBDIR} ${WAKANTO_WIN_PREFIX}/lib/pkgconfig:${WAKANTO_WIN_PREFIX}/share/pkgconfig)
  set(ENV{PKG_CONFIG_PATH} "")
  set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
endif()

# Programs run under Wine where a build step or a test must run them.
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
