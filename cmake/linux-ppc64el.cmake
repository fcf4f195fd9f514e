# 64-bit little-endian POWER (ppc64el) Linux, run under qemu-ppc64le:
#   cmake -S . -B build-ppc64el -DCMAKE_TOOLCHAIN_FILE=cmake/linux-ppc64el.cmake
set(TARNEX_CROSS_TRIPLE powerpc64le-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR ppc64le)
# The tests run on a POWER8, the baseline of Debian's ppc64el.
set(QEMU qemu-ppc64le -cpu power8)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
