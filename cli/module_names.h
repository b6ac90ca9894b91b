/// What the command knows of the module by name, each read from the module's own headers:
/// the server name of its motion modifier, the settings panel's controls the command
/// drives by identifier, and the folder of user presets.
#ifndef TAVENCAM_CLI_MODULE_NAMES_H
#define TAVENCAM_CLI_MODULE_NAMES_H

#include "panel/panel_tables.h"
#include "plugin/instance.h"
#include "presets/preset_folder.h"

#include <cstdio>
#include <string>

namespace tavencam::cli {

/// Name of the module's motion modifier servers (handler and interface).
inline constexpr const char *kMotionServerName = tavencam::kServerName;

/// Identifiers of the settings panel's preset controls.
inline constexpr unsigned long kBuiltinPresetPopup = tavencam::kCtlBuiltinPreset;
inline constexpr unsigned long kUserPresetPopup = tavencam::kCtlUserPreset;
inline constexpr unsigned long kLoadPresetButton = tavencam::kCtlLoadPreset;

/// The folder the module keeps user presets in, under the host's content directory.
inline constexpr const char *kPresetFolder = tavencam::kPresetFolderName;

/// A control's identifier as the panel toolkit takes it in place of a label ("0x8500").
inline std::string control_identifier(unsigned long id) {
    char text[24];
    std::snprintf(text, sizeof text, "0x%lx", id);
    return text;
}

} // namespace tavencam::cli

#endif
