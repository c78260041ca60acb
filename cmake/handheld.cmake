# Cross build for the handhelds that run ports from an SD card: aarch64 or armhf (ARMv7, hard-float)
# Linux with glibc 2.30 or later. Bullseye's own cross compilers (GCC 10) against bullseye's system
# root, both made by scripts/handheld-sysroot; tests and test discovery run under qemu in that root.
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/handheld.cmake -DQORV_HANDHELD_ARCH=aarch64 \
#         -DQORV_HANDHELD_SYSROOT=<root> -DQORV_HANDHELD_TOOLCHAIN=<toolchain> -DQORV_HOST_BUILD=<native build>
# The programs carry libstdc++ and libgcc inside them: a device's own libstdc++ may be older than
# GCC 10's, and its glibc is all they ask of it.
set(QORV_HANDHELD_ARCH "aarch64" CACHE STRING "aarch64 or armhf")
set(QORV_HANDHELD_SYSROOT "" CACHE PATH "The target's system root (scripts/handheld-sysroot)")
set(QORV_HANDHELD_TOOLCHAIN "" CACHE PATH "Bullseye's cross compilers (scripts/handheld-sysroot)")
# CMake's checks of the compilers read this file again in projects of their own.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES QORV_HANDHELD_ARCH QORV_HANDHELD_SYSROOT QORV_HANDHELD_TOOLCHAIN)
if(QORV_HANDHELD_ARCH STREQUAL "aarch64")
  set(triple aarch64-linux-gnu)
  set(CMAKE_SYSTEM_PROCESSOR aarch64)
  set(qemu qemu-aarch64)
elseif(QORV_HANDHELD_ARCH STREQUAL "armhf")
  set(triple arm-linux-gnueabihf)
  set(CMAKE_SYSTEM_PROCESSOR arm)
  set(qemu qemu-arm)
else()
  message(FATAL_ERROR "QORV_HANDHELD_ARCH is aarch64 or armhf, not ${QORV_HANDHELD_ARCH}")
endif()
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER "${QORV_HANDHELD_TOOLCHAIN}/usr/bin/${triple}-gcc-10")
set(CMAKE_CXX_COMPILER "${QORV_HANDHELD_TOOLCHAIN}/usr/bin/${triple}-g++-10")
set(CMAKE_AR "/usr/bin/${triple}-ar" CACHE FILEPATH "")
set(CMAKE_RANLIB "/usr/bin/${triple}-ranlib" CACHE FILEPATH "")

set(CMAKE_SYSROOT "${QORV_HANDHELD_SYSROOT}")
set(CMAKE_FIND_ROOT_PATH "${QORV_HANDHELD_SYSROOT}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_LIBRARY_ARCHITECTURE ${triple})

set(ENV{PKG_CONFIG_SYSROOT_DIR} "${QORV_HANDHELD_SYSROOT}")
set(ENV{PKG_CONFIG_LIBDIR}
    "${QORV_HANDHELD_SYSROOT}/usr/lib/${triple}/pkgconfig:${QORV_HANDHELD_SYSROOT}/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

set(CMAKE_CROSSCOMPILING_EMULATOR ${qemu} -L "${QORV_HANDHELD_SYSROOT}")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static-libstdc++ -static-libgcc")
# Notes of argument passing changed in GCC 7.1 on ARM: nothing of ours crosses that line.
set(CMAKE_CXX_FLAGS_INIT "-Wno-psabi")
# Bullseye's GoogleTest is older than the tests ask for: this machine's sources of it (Debian's
# googletest package) are built with the tests.
set(QORV_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's sources, built with the tests")
