# Cross-builds a 64-bit Windows Marvek with Debian's MinGW-w64 (g++-mingw-w64-x86-64-posix)
# and runs what it builds under Wine: cmake -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

# The posix flavour: its libstdc++ has std::thread and std::mutex (the win32 flavour has not).
set(MARVEK_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${MARVEK_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MARVEK_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${MARVEK_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${MARVEK_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# An exe that needs nothing beside it but the system's own DLLs: the compiler's runtime and
# winpthread (which the posix flavour's threads use) are linked in.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Every program built here runs under Wine: ctest's tests, test discovery and custom
# commands alike. The wrapper keeps one Wine prefix per build directory and ends Wine's
# server before it returns.
set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_CURRENT_LIST_DIR}/wine-run;${CMAKE_BINARY_DIR}/wine-prefix")
