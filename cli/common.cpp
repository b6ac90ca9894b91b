// What the subcommands share: their messages and the module they load.
#include "cli/commands.h"
#include "host/value_rules.h"
#include "host/host.h"

#include <CLI/CLI.hpp>

#include <cstdlib>
#include <iostream>

namespace tavencam::cli {

// Copies the text byte by byte, so the escape character 0x1B comes out as the four characters
// "\x1b". A backslash already in the text stays as it is, so the result is for reading and cannot
// be turned back.
std::string printable(const std::string &text) {
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Unsigned, because a plain char may be signed: bytes from 0x80 up would then be negative
        // and pass the test for control characters.
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7F) {
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 15];
            continue;
        }
#ifndef _WIN32
        const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0u;
        if (c == 0xC2 && next >= 0x80 && next <= 0x9F) {
            out += "\\u00";
            out += kHex[next >> 4];
            out += kHex[next & 15];
            ++i;
            continue;
        }
#endif
        out += static_cast<char>(c);
    }
    return out;
}

bool split_assignment(const std::string &text, std::string &control, std::string &value) {
    // "A=B=3" gives the control "A=B" and the value "3". On false neither output is touched.
    const std::size_t eq = text.rfind('=');
    if (eq == std::string::npos || eq == 0) return false;
    control = text.substr(0, eq);
    value = text.substr(eq + 1);
    return true;
}

std::string cut_quoted(const std::string &message) {
    constexpr std::size_t kLongest = 120;
    std::string out;
    std::size_t at = 0;
    while (at < message.size()) {
        const std::size_t open = message.find('"', at);
        const std::size_t close =
            open == std::string::npos ? std::string::npos : message.find('"', open + 1);
        // Without a closing quote there is no value to measure, so the rest is copied uncut.
        if (close == std::string::npos) {
            out.append(message, at, std::string::npos);
            break;
        }
        out.append(message, at, open + 1 - at);
        out += host::cut_for_message(message.substr(open + 1, close - open - 1), kLongest);
        out += '"';
        at = close + 1;
    }
    return out;
}

int command_failed(const char *name, const std::string &message) {
    // Cutting comes first, so the limit counts the bytes of the value itself and no escape is
    // split.
    std::cerr << "tavencam " << name << ": " << printable(cut_quoted(message)) << "\n";
    return kExitFailure;
}

int command_refused(const char *name, const std::string &message) {
    return message.rfind("--", 0) == 0 ? command_usage_error(name, message)
                                       : command_failed(name, message);
}

int command_usage_error(const char *name, const std::string &message) {
    std::cerr << "tavencam " << name << ": " << printable(cut_quoted(message)) << "\nRun 'tavencam "
              << name << " --help' for its options.\n";
    return kExitUsage;
}

void add_module_option(CLI::App &command, std::string &module) {
    command
        .add_option(
            "--module", module,
            "module file to load (default: $TAVENCAM_MODULE, else the one installed with the "
            "command)")
        ->type_name("FILE");
}

std::string module_path(const std::string &given) {
    if (!given.empty()) return given;
    const char *env = std::getenv("TAVENCAM_MODULE");
    // A variable that is set but empty counts as not set.
    if (env != nullptr && *env != '\0') return env;
    return installed_module_path();
}

int run_with_module(const char *name, host::Host &host, const std::string &module,
                    const std::function<int()> &body) {
    std::string error;
    if (!host.load_module(module_path(module), error)) return command_failed(name, error);
    const int status = body();
    host.unload_module();
    // Read after the unload, so that checks the unload itself raises are printed too. They do not
    // change the exit status.
    for (const host::Diagnostic &d : host.diagnostics().all())
        std::cerr << "tavencam " << name << ": host check " << d.check << ": " << printable(d.text)
                  << "\n";
    return status;
}

} // namespace tavencam::cli
