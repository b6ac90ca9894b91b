/// The motion table a bake writes: one row per evaluated frame with an item's final
/// position (scene units) and rotation (degrees), and its offsets from the item's keyed
/// motion at that time. Every number is in the shortest form that reads back to the same
/// double, so two tables of the same motion compare byte for byte.
#ifndef TAVENCAM_CLI_MOTION_CSV_H
#define TAVENCAM_CLI_MOTION_CSV_H

#include "host/scene.h"

#include <string>

namespace tavencam::cli {

/// The header line, with its line break.
extern const char *const kMotionCsvHeader;

/// The numbers of one row: the time (seconds), the final and the keyed position (scene
/// units) and rotation (H, P, B radians), in the item's parent space.
struct MotionRow {
    double time;         ///< seconds
    double position[3];  ///< final position, scene units
    double rotation[3];  ///< final heading, pitch, bank, radians
    double keyed_pos[3]; ///< keyed position at `time`, scene units
    double keyed_rot[3]; ///< keyed heading, pitch, bank at `time`, radians
};

/// The row's numbers from the item's last evaluated final motion.
MotionRow motion_row(const host::Item &item);
/// Appends the row of `frame` from its numbers, with its line break, to `line` (whose
/// capacity a caller reuses from row to row).
void append_motion_csv_row(std::string &line, int frame, const MotionRow &row);

/// Appends `value` in its shortest round-trip form.
void append_shortest(std::string &line, double value);

} // namespace tavencam::cli

#endif
