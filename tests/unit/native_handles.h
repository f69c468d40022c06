// Opaque stand-ins for the Windows handle types that the public records of
// zulkan.h hold, so that the platform-free code and its unit tests build
// natively.  Given to every native compilation by the build (-include); the
// Windows build and user programs use <windows.h>.
#ifndef ZUL_NATIVE_HANDLES_H
#define ZUL_NATIVE_HANDLES_H

#ifndef _WIN32
typedef struct ZulOpaqueHandle *HWND, *HDC, *HBITMAP, *HFONT, *HINSTANCE;
typedef void *HANDLE;
#endif

#endif
