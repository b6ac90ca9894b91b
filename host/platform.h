/// Platform layer of the stand-in host: loading a shared library and finding a symbol in
/// it, and asking whether standard input is a terminal.
///
/// Everything the host needs from the operating system beyond the C++ library goes
/// through these few functions, so that the rest of the host builds unchanged on POSIX
/// (dlopen/dlsym) and on Windows (LoadLibrary/GetProcAddress).
#ifndef TAVENCAM_HOST_PLATFORM_H
#define TAVENCAM_HOST_PLATFORM_H

#include <string>

namespace tavencam::host::platform {

/// An opened shared library; null when none.
using LibraryHandle = void *;

/// Opens the library at `path`. Returns null on failure and puts the loader's reason
/// into `error`.
LibraryHandle open_library(const std::string &path, std::string &error);
/// Address of the exported symbol `name`, or null when the library does not define it.
void *find_symbol(LibraryHandle library, const char *name);
/// Closes a library opened by open_library; a null handle is ignored.
void close_library(LibraryHandle library);

/// True when standard input is an interactive terminal.
bool stdin_is_terminal();

} // namespace tavencam::host::platform

#endif
