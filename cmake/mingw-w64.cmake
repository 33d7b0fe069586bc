# 64-bit Windows from Debian's mingw-w64. The posix thread model is the variant with std::thread;
# -static leaves executables that import only system DLLs. Tests run under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(QUILLMERE_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${QUILLMERE_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QUILLMERE_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${QUILLMERE_MINGW}-windres)

# Libraries and headers come from the cross root only; programs from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${QUILLMERE_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

# Every test and test discovery runs through tools/wine-run.sh, which keeps the Wine prefix in
# the build folder so that nothing outside it is touched.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../tools/wine-run.sh)
