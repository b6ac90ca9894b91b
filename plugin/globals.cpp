// The module-wide cache of host globals. Every slot starts null and is filled by the
// server activations; nothing ever clears it.
#include "plugin/globals.h"

namespace tavencam {

HostGlobals host_globals{};

} // namespace tavencam
