# Cross-building for 64-bit Windows with Debian's mingw-w64 (tools/windows.sh):
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/windows-toolchain.cmake \
#     -DFATHOMDRIFT_WINDOWS_DEPS=<the libraries' prefix>
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(host x86_64-w64-mingw32)
# The posix threading flavour has std::thread and std::mutex.
set(CMAKE_C_COMPILER ${host}-gcc-posix)
set(CMAKE_CXX_COMPILER ${host}-g++-posix)
set(CMAKE_RC_COMPILER ${host}-windres)
set(CMAKE_AR ${host}-gcc-ar-posix)
set(CMAKE_RANLIB ${host}-gcc-ranlib-posix)

# SDL and its libraries, cross-built from Debian's sources.
set(CMAKE_TRY_COMPILE_PLATFORM_VARIABLES FATHOMDRIFT_WINDOWS_DEPS)
set(CMAKE_FIND_ROOT_PATH /usr/${host} ${FATHOMDRIFT_WINDOWS_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(ENV{PKG_CONFIG_LIBDIR} ${FATHOMDRIFT_WINDOWS_DEPS}/lib/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")

# The C++ runtime and the threads inside the executables: no DLLs of the
# compiler's to ship. No time stamps, no paths of this machine in them.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++ -Wl,--no-insert-timestamp")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-Wl,--no-insert-timestamp")
# Stripped as it links (strip afterwards would stamp the time again).
set(CMAKE_EXE_LINKER_FLAGS_RELEASE_INIT "-s")

# Test programs run under wine.
find_program(FATHOMDRIFT_WINE wine)
if(FATHOMDRIFT_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${FATHOMDRIFT_WINE})
endif()
