# Cross build of the Windows programs (x86_64) with mingw-w64 on Debian:
#   cmake -S . -B build-windows -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
# The posix variants of the compilers give std::thread and std::mutex through winpthread.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(JANTREL_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${JANTREL_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${JANTREL_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${JANTREL_MINGW_PREFIX}-windres)
set(CMAKE_AR ${JANTREL_MINGW_PREFIX}-ar CACHE FILEPATH "The archiver of the Windows build")
set(CMAKE_RANLIB ${JANTREL_MINGW_PREFIX}-ranlib
    CACHE FILEPATH "The archive indexer of the Windows build")

# Libraries and headers come from the mingw-w64 sysroot only, never from the Linux system;
# programs that run during the build (llvm-rc, lld-link, bash) are the build machine's.
set(CMAKE_FIND_ROOT_PATH /usr/${JANTREL_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# libstdc++, libgcc and winpthread are linked into each program, so that a program imports
# system DLLs only and runs from a folder without the compiler's DLLs beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
