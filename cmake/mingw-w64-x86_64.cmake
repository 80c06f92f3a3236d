# Cross-builds for 64-bit Windows with Debian's mingw-w64. The win32 thread
# model needs no libwinpthread DLL beside the program.
#
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DCMAKE_PREFIX_PATH=<libraries> ...
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(MW_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${MW_MINGW}-gcc-win32)
set(CMAKE_CXX_COMPILER ${MW_MINGW}-g++-win32)
set(CMAKE_RC_COMPILER ${MW_MINGW}-windres)

# GCC's own runtime goes into each program and DLL, so that they import
# nothing but each other and Windows' own DLLs.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++")

# Libraries, headers and packages come from the mingw sysroot and the prefix
# of the libraries built for Windows, never from the host; programs from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${MW_MINGW} ${CMAKE_PREFIX_PATH})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Should a package search fall back to pkg-config, it sees the prefix alone.
list(TRANSFORM CMAKE_PREFIX_PATH APPEND /lib/pkgconfig OUTPUT_VARIABLE MW_PKG_CONFIG_DIRS)
string(JOIN ":" MW_PKG_CONFIG_LIBDIR ${MW_PKG_CONFIG_DIRS})
set(ENV{PKG_CONFIG_LIBDIR} "${MW_PKG_CONFIG_LIBDIR}")
