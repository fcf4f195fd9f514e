# 64-bit little-endian MIPS (mips64el) Linux, run under qemu-mips64el:
#   cmake -S . -B build-mips64el -DCMAKE_TOOLCHAIN_FILE=cmake/linux-mips64el.cmake
set(TARNEX_CROSS_TRIPLE mips64el-linux-gnuabi64)
set(CMAKE_SYSTEM_PROCESSOR mips64)
set(QEMU qemu-mips64el)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
