# Shared part of the MinGW-w64 toolchain files; TARNEX_MINGW_TRIPLE and
# CMAKE_SYSTEM_PROCESSOR are set by the file that includes this one.
set(CMAKE_SYSTEM_NAME Windows)

set(CMAKE_C_COMPILER ${TARNEX_MINGW_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${TARNEX_MINGW_TRIPLE}-g++)
set(CMAKE_RC_COMPILER ${TARNEX_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${TARNEX_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The program and tarnex.dll must run on a bare Windows: the C++ and GCC
# runtimes go into the .exe and the .dll, leaving only system DLLs to
# import. No link time goes into the PE header, so that two builds of one
# tree give the same bytes.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -Wl,--no-insert-timestamp")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -Wl,--no-insert-timestamp")
