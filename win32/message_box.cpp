// MessageBoxA of the non-Windows layer: prints the box on standard error and answers OK.
#include <windows.h>

#include <cstdio>

extern "C" int MessageBoxA(HWND, const char *text, const char *caption, unsigned int) {
    std::fprintf(stderr, "[%s]\n%s\n", caption != nullptr ? caption : "", text != nullptr ? text : "");
    return 1;
}
