/// Message-cracking helpers of the Win32/GDI layer, as the platform's <windowsx.h> has them.
#ifndef TAVENCAM_WIN32_WINDOWSX_H
#define TAVENCAM_WIN32_WINDOWSX_H

#include <windows.h>

/// Signed 16-bit client coordinates packed into a mouse message's lParam.
#define GET_X_LPARAM(lp) ((int)(short)LOWORD(lp))
#define GET_Y_LPARAM(lp) ((int)(short)HIWORD(lp))

#endif
