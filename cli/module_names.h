/// What the command knows of the module by name, each read from the module's own headers:
/// the server name of its motion modifier.
#ifndef TAVENCAM_CLI_MODULE_NAMES_H
#define TAVENCAM_CLI_MODULE_NAMES_H

#include "plugin/instance.h"

namespace tavencam::cli {

/// Name of the module's motion modifier servers (handler and interface).
inline constexpr const char *kMotionServerName = tavencam::kServerName;

} // namespace tavencam::cli

#endif
