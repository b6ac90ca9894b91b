/// A loaded plug-in module: the shared library, its descriptor and its server table.
///
/// `ModuleFile::open` loads a module file with the platform loader, reads the exported
/// `_mod_descrip`, checks its sync word and version and calls the module's startup.
/// The host then finds servers by class and name and activates them with a version
/// number, its global lookup function and a handler record it owns. `close` calls the
/// module's shutdown with the value startup returned and unloads the library. A file
/// that cannot serve as a module is refused with a message naming the file and why.
#ifndef TAVENCAM_HOST_MODULE_FILE_H
#define TAVENCAM_HOST_MODULE_FILE_H

#include "host/platform.h"
#include "sdk/lwmodule.h"

#include <memory>
#include <string>
#include <vector>

namespace tavencam::host {

class ModuleFile {
public:
    /// Loads and starts the module at `path`. On failure returns null and sets `error`
    /// to a message of the form "<path>: <reason>"; nothing stays loaded.
    static std::unique_ptr<ModuleFile> open(const std::string &path, std::string &error);

    ~ModuleFile();
    ModuleFile(const ModuleFile &) = delete;
    ModuleFile &operator=(const ModuleFile &) = delete;

    const std::string &path() const { return path_; }
    const ModuleDescriptor &descriptor() const { return *descriptor_; }
    /// The value the module's startup returned.
    void *server_data() const { return server_data_; }
    bool is_open() const { return library_ != nullptr; }

    /// Every entry of the server table, in table order (the null terminator excluded).
    std::vector<const ServerRecord *> servers() const;
    /// The server of a class and name, or null when the table has none.
    const ServerRecord *find_server(const char *class_name, const char *server_name) const;

    /// Calls the activation function of a server with the module's server data. Returns
    /// the activation result, or -1 when the module has no such server (or is closed).
    int activate(const char *class_name, const char *server_name, int version, GlobalFunc *global,
                 void *local) const;

    /// Calls the module's shutdown and unloads the library. Idempotent.
    void close();

private:
    ModuleFile() = default;

    std::string path_;
    platform::LibraryHandle library_ = nullptr;
    const ModuleDescriptor *descriptor_ = nullptr;
    void *server_data_ = nullptr;
};

} // namespace tavencam::host

#endif
