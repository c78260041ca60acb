# Cross build for Debian armel (ARMv5TE, soft-float, little-endian), the nearest Debian port to the
# console's ARM920T: Debian's arm-linux-gnueabi compilers against the system root that
# scripts/arm-sysroot makes. Tests and test discovery run under qemu-arm in that root.
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/arm-linux-gnueabi.cmake -DQORV_HOST_BUILD=<native build> ...
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(CMAKE_C_COMPILER arm-linux-gnueabi-gcc)
set(CMAKE_CXX_COMPILER arm-linux-gnueabi-g++)

if(NOT QORV_ARM_SYSROOT)
  get_filename_component(QORV_ARM_SYSROOT "${CMAKE_CURRENT_LIST_DIR}/../build-arm/sysroot" ABSOLUTE)
endif()
set(QORV_ARM_SYSROOT "${QORV_ARM_SYSROOT}" CACHE PATH "The armel system root (scripts/arm-sysroot)")
set(CMAKE_SYSROOT "${QORV_ARM_SYSROOT}")
set(CMAKE_FIND_ROOT_PATH "${QORV_ARM_SYSROOT}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_LIBRARY_ARCHITECTURE arm-linux-gnueabi)

# pkg-config reads the root's .pc files and prefixes their paths with it.
set(ENV{PKG_CONFIG_SYSROOT_DIR} "${QORV_ARM_SYSROOT}")
set(ENV{PKG_CONFIG_LIBDIR}
    "${QORV_ARM_SYSROOT}/usr/lib/arm-linux-gnueabi/pkgconfig:${QORV_ARM_SYSROOT}/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

set(CMAKE_CROSSCOMPILING_EMULATOR qemu-arm -L "${QORV_ARM_SYSROOT}")

# GCC notes every function whose argument passing changed in GCC 7.1 on ARM: nothing of ours
# crosses that line, and the notes would bury the build's own warnings.
set(CMAKE_CXX_FLAGS_INIT "-Wno-psabi")
