/// The Win32/GDI layer for non-Windows builds: the subset of the platform's windowing
/// and drawing interface the module uses, with the platform's names and values.
#ifndef TAVENCAM_WIN32_WINDOWS_H
#define TAVENCAM_WIN32_WINDOWS_H

#ifdef __cplusplus
extern "C" {
#endif

#define MB_OK 0x00000000L
#define MB_ICONINFORMATION 0x00000040L
#define MB_TOPMOST 0x00040000L

typedef struct HWND__ *HWND;

int MessageBoxA(HWND owner, const char *text, const char *caption, unsigned int type);

#ifdef __cplusplus
}
#endif

#endif
