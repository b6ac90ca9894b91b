// Platform calls of the stand-in host: the module loader and the terminal test.
#include "host/platform.h"

#ifdef _WIN32
#include <io.h>
#include <stdio.h>
#include <windows.h>
#else
#include <dlfcn.h>
#include <unistd.h>
#endif

namespace tavencam::host::platform {

#ifdef _WIN32

// Loads shared libraries, looks up their symbols and tests standard input, with one set of
// functions built for Windows and a matching one for POSIX. The handle from open_library goes to
// find_symbol and at last to close_library, and addresses found in a library hold only while it
// stays open.
LibraryHandle open_library(const std::string &path, std::string &error) {
    HMODULE module = LoadLibraryA(path.c_str());
    if (module == nullptr) {
        error = "the system loader refused it (error " + std::to_string(GetLastError()) + ")";
        return nullptr;
    }
    return reinterpret_cast<LibraryHandle>(module);
}

void *find_symbol(LibraryHandle library, const char *name) {
    if (library == nullptr) return nullptr;
    return reinterpret_cast<void *>(GetProcAddress(reinterpret_cast<HMODULE>(library), name));
}

void close_library(LibraryHandle library) {
    if (library != nullptr) FreeLibrary(reinterpret_cast<HMODULE>(library));
}

bool stdin_is_terminal() {
    return _isatty(_fileno(stdin)) != 0;
}

#else

LibraryHandle open_library(const std::string &path, std::string &error) {
    // Drops any older message, so that the one read below belongs to this dlopen.
    dlerror();
    // RTLD_NOW makes a library with unresolved functions fail here instead of at a later call;
    // RTLD_LOCAL keeps its symbols from serving libraries loaded afterwards.
    void *library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        const char *reason = dlerror();
        // Assigning a null pointer to a std::string is undefined, hence the fallback text.
        error = reason != nullptr ? reason : "the system loader refused it";
    }
    return library;
}

void *find_symbol(LibraryHandle library, const char *name) {
    if (library == nullptr) return nullptr;
    dlerror();
    return dlsym(library, name);
}

void close_library(LibraryHandle library) {
    if (library != nullptr) dlclose(library);
}

bool stdin_is_terminal() {
    return isatty(STDIN_FILENO) != 0;
}

#endif

} // namespace tavencam::host::platform
