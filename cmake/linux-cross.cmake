# Shared part of the Linux cross toolchain files: Debian's cross compiler for
# TARNEX_CROSS_TRIPLE, and qemu's user emulation (QEMU names the program) to
# run what it builds, so that the tests run on the target's instructions.
# TARNEX_CROSS_TRIPLE, CMAKE_SYSTEM_PROCESSOR and QEMU are set by the file
# that includes this one.
set(CMAKE_SYSTEM_NAME Linux)

set(CMAKE_C_COMPILER ${TARNEX_CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${TARNEX_CROSS_TRIPLE}-g++)

set(CMAKE_FIND_ROOT_PATH /usr/${TARNEX_CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# -L: the target's dynamic loader and libraries are those of the cross
# compiler's tree.
set(CMAKE_CROSSCOMPILING_EMULATOR ${QEMU} -L /usr/${TARNEX_CROSS_TRIPLE})
