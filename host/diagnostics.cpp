// Collection of host diagnostics.
#include "host/diagnostics.h"

namespace tavencam::host {

// Keeps findings in the order they are reported and counts them by the characters of the check
// name, because `check` is a std::string and no pointers are compared.
void Diagnostics::report(const char *check_name, std::string text) {
    list_.push_back(Diagnostic{check_name, std::move(text)});
}

std::size_t Diagnostics::count(const char *check_name) const {
    std::size_t n = 0;
    for (const Diagnostic &d : list_)
        if (d.check == check_name) ++n;
    return n;
}

std::string Diagnostics::summary() const {
    std::string text;
    for (const Diagnostic &d : list_) text += d.check + ": " + d.text + "\n";
    return text;
}

} // namespace tavencam::host
