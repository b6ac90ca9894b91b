/// The motion table `tavencam demo` and `tavencam render` write: one row per evaluated
/// frame with an item's final position (scene units) and rotation (degrees), and its
/// offsets from the item's keyed motion at that time.
#ifndef TAVENCAM_CLI_MOTION_CSV_H
#define TAVENCAM_CLI_MOTION_CSV_H

#include "host/scene.h"

#include <string>

namespace tavencam::cli {

/// The header line, with its line break.
extern const char *const kMotionCsvHeader;

/// The row of `frame` from the item's last evaluated final motion, with its line break.
std::string motion_csv_row(int frame, const host::Item &item);

} // namespace tavencam::cli

#endif
