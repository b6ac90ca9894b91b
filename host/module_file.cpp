// Loading, checking, activating and unloading a plug-in module.
#include "host/module_file.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace tavencam::host {

namespace {

// Pads to eight digits, so 0x1F reads 0x0000001F; with a 32-bit unsigned int that is ten
// characters and a terminator, within the buffer.
std::string hex32(unsigned int value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", value);
    return text;
}

} // namespace

std::unique_ptr<ModuleFile> ModuleFile::open(const std::string &path, std::string &error) {
    // With an error code the filesystem queries report failure by returning false instead of
    // throwing, so a path that cannot be examined is refused with a message too.
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
        error = path + ": no such module file";
        return nullptr;
    }
    if (!std::filesystem::is_regular_file(path, ec)) {
        error = path + ": not a module file (not a regular file)";
        return nullptr;
    }
    std::string reason;
    platform::LibraryHandle library = platform::open_library(path, reason);
    if (library == nullptr) {
        error = path + ": not a loadable module (" + reason + ")";
        return nullptr;
    }
    auto *descriptor = static_cast<const ModuleDescriptor *>(
        platform::find_symbol(library, MOD_DESCRIPTOR_SYMBOL));
    // From here on the library is loaded, so every refusal must close it before returning null.
    if (descriptor == nullptr) {
        platform::close_library(library);
        error = path + ": not a module (it does not export " MOD_DESCRIPTOR_SYMBOL ")";
        return nullptr;
    }
    if (descriptor->sysSync != MOD_SYSSYNC) {
        // The descriptor lies in the library's own memory, so the value is copied before
        // unloading; reading it afterwards for the message would touch unmapped memory. The
        // version check below does the same.
        const unsigned int sync = descriptor->sysSync;
        platform::close_library(library);
        error = path + ": not a module (wrong sync word " + hex32(sync) + ", expected " +
                hex32(MOD_SYSSYNC) + ")";
        return nullptr;
    }
    if (descriptor->sysVersion != MOD_SYSVER) {
        const unsigned int version = descriptor->sysVersion;
        platform::close_library(library);
        error = path + ": unsupported module descriptor version " + std::to_string(version) +
                " (expected " + std::to_string(MOD_SYSVER) + ")";
        return nullptr;
    }
    // The table walks in servers and find_server do not test this pointer, so they rely on this
    // check.
    if (descriptor->serverDefs == nullptr) {
        platform::close_library(library);
        error = path + ": not a module (its descriptor has no server table)";
        return nullptr;
    }
    void *server_data = nullptr;
    // Startup is optional: without one the server data stays null and the module still opens. When
    // there is one, a null result means failure, and the library is unloaded without calling
    // shutdown.
    if (descriptor->startup != nullptr) {
        server_data = descriptor->startup();
        if (server_data == nullptr) {
            platform::close_library(library);
            error = path + ": the module's startup failed";
            return nullptr;
        }
    }
    // The constructor is private, so std::make_unique could not call it. The object is created
    // only after every check has passed, so its destructor never runs shutdown for a module that
    // did not start.
    std::unique_ptr<ModuleFile> module(new ModuleFile());
    module->path_ = path;
    module->library_ = library;
    module->descriptor_ = descriptor;
    module->server_data_ = server_data;
    return module;
}

ModuleFile::~ModuleFile() {
    close();
}

// The pointers refer to the table inside the library and must not be used after close. The entry
// with a null class name ends the walk.
std::vector<const ServerRecord *> ModuleFile::servers() const {
    std::vector<const ServerRecord *> list;
    if (library_ == nullptr) return list;
    for (const ServerRecord *s = descriptor_->serverDefs; s->className != nullptr; ++s)
        list.push_back(s);
    return list;
}

const ServerRecord *ModuleFile::find_server(const char *class_name, const char *server_name) const {
    if (library_ == nullptr || class_name == nullptr || server_name == nullptr) return nullptr;
    for (const ServerRecord *s = descriptor_->serverDefs; s->className != nullptr; ++s) {
        // An entry without a name can never match, and skipping it keeps null away from strcmp. If
        // entries repeat a class and name, the first one wins.
        if (s->name != nullptr && std::strcmp(s->className, class_name) == 0 &&
            std::strcmp(s->name, server_name) == 0)
            return s;
    }
    return nullptr;
}

int ModuleFile::activate(const char *class_name, const char *server_name, int version,
                         GlobalFunc *global, void *local) const {
    const ServerRecord *server = find_server(class_name, server_name);
    // A server listed without an activation function is treated like a missing one.
    if (server == nullptr || server->activate == nullptr) return -1;
    return server->activate(version, global, local, server_data_);
}

// The library handle doubles as the open flag: clearing it makes a second call, or the destructor
// after an explicit close, return at once.
void ModuleFile::close() {
    if (library_ == nullptr) return;
    // Shutdown is code inside the library, so it must run before the unloading, and it gets back
    // the value startup returned.
    if (descriptor_->shutdown != nullptr) descriptor_->shutdown(server_data_);
    platform::close_library(library_);
    library_ = nullptr;
    descriptor_ = nullptr;
    server_data_ = nullptr;
}

} // namespace tavencam::host
