/// The module's one door to the operating system: the "About..." message box and the file
/// system services the user preset folder needs.
///
/// Panel and preset code call these instead of <windows.h>, <filesystem> or the C
/// library's file calls, so that each platform's detail lives in this one pair of files:
/// the message box goes through the Win32 API (the platform's own on Windows, our layer
/// in win32/ elsewhere), the file system through std::filesystem with error codes and,
/// where a file must be created safely, through the platform's own calls. No call throws;
/// each reports by its result.
#ifndef TAVENCAM_PLUGIN_PLATFORM_H
#define TAVENCAM_PLUGIN_PLATFORM_H

#include <cstddef>
#include <cstdio>

namespace tavencam::platform {

/// The platform's folder separator.
#if defined(_WIN32)
inline constexpr char kSeparator = '\\';
#else
inline constexpr char kSeparator = '/';
#endif

/// Longest path the platform's file calls take, in characters: the Win32 calls that take
/// the host's ANSI text stop at MAX_PATH (260, terminator included).
#if defined(_WIN32)
inline constexpr int kPathMax = 259;
#else
inline constexpr int kPathMax = 4095;
#endif

/// Shows a modal, always-on-top information box with no owner window.
void show_about_box(const char *title, const char *text);

/// Writes the process's working directory into `out`: at most `size` - 1 characters,
/// terminated (a longer one is cut). False, with `out` empty, when it cannot be found.
bool current_directory(char *out, std::size_t size);

/// Creates the directory; an existing one, or a failure, is left for the caller's next
/// step to notice.
void make_directory(const char *path);

/// Calls `visit` with each entry's file name and whether it is a directory, in the order
/// the file system lists them, until `visit` returns false. False when the directory
/// cannot be listed (entries already visited stay visited).
bool list_directory(const char *path,
                    bool (*visit)(const char *file_name, bool directory, void *user), void *user);

/// True when nothing at all is at the path: no file, no directory, no link (a link is
/// not followed, so a dangling one counts as something). An error other than "not found"
/// counts as something too.
bool path_is_free(const char *path);

/// Creates a new file for writing in text mode, only if nothing at all is at the path: an
/// existing file, folder or link (dangling or not) makes it fail, and a link is never
/// followed. Null when the file could not be created.
std::FILE *create_new_file(const char *path);

/// Opens an existing file for reading in text mode; null when it cannot be opened.
std::FILE *open_for_reading(const char *path);

/// Renames a file, replacing what has the new name (a link there is replaced, not
/// followed). False when the system refuses.
bool rename_file(const char *from, const char *to);

/// Removes a file (a link itself, not its target). False when the system refuses.
bool remove_file(const char *path);

/// A number that differs between processes running at the same time.
unsigned long process_id();

} // namespace tavencam::platform

#endif
