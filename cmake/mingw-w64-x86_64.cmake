# Cross-compiling for 64-bit Windows with Debian's mingw-w64 (the posix thread model, which the
# standard library's threads and GoogleTest expect).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

# Appended to, so a folder named on the command line (the Qt built for Windows) is searched too.
list(APPEND CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Without the window, programs link the compiler's runtime statically, so they run under wine or
# on Windows with nothing beside them. With it they use the runtime DLLs that Qt's own DLLs
# use: one C++ runtime in the process, shipped beside the program.
if(DEFINED QUILLWRIGHT_WINDOW AND NOT QUILLWRIGHT_WINDOW)
  set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
endif()
