# 32-bit ARM with soft float (armel: ARMv5TE, no NEON) Linux, run under qemu-arm:
#   cmake -S . -B build-armel -DCMAKE_TOOLCHAIN_FILE=cmake/linux-armel.cmake
set(TARNEX_CROSS_TRIPLE arm-linux-gnueabi)
set(CMAKE_SYSTEM_PROCESSOR arm)
# The tests run on an ARM926, a processor of armel's baseline (ARMv5TE).
set(QEMU qemu-arm -cpu arm926)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
