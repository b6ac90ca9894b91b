// Rows of the motion table.
#include "cli/motion_csv.h"

#include <charconv>

namespace tavencam::cli {

namespace {

// Radians in one degree: dividing by it turns radians into degrees, so 0.785398 becomes about 45.
constexpr double kDeg = 0.017453292519943295;

// The comma goes before the value, so a row must start with a field written without this function:
// the frame number.
void append_field(std::string &line, double value) {
    line += ',';
    append_shortest(line, value);
}

} // namespace

// The column order must match the order of appends in append_motion_csv_row.
const char *const kMotionCsvHeader =
    "frame,time,pos_x,pos_y,pos_z,rot_h,rot_p,rot_b,off_x,off_y,off_z,off_h,off_p,off_b\n";

void append_shortest(std::string &line, double value) {
    // The longest shortest-form double takes 24 characters, so the conversion fits. to_chars
    // writes no terminator, hence the append by end pointer.
    char text[32];
    const std::to_chars_result r = std::to_chars(text, text + sizeof text, value);
    line.append(text, r.ptr);
}

MotionRow motion_row(const host::Item &item) {
    const host::FinalMotion &f = item.final_motion;
    // Keyed values are sampled at the final motion's own time, so the offsets compare the same
    // instant.
    const host::Vec3 kp = item.keyed_position(f.time);
    const host::Vec3 kr = item.keyed_rotation(f.time);
    return MotionRow{f.time,
                     {f.position.x, f.position.y, f.position.z},
                     {f.rotation.x, f.rotation.y, f.rotation.z},
                     {kp.x, kp.y, kp.z},
                     {kr.x, kr.y, kr.z}};
}

void append_motion_csv_row(std::string &line, int frame, const MotionRow &row) {
    char text[16];
    const std::to_chars_result r = std::to_chars(text, text + sizeof text, frame);
    line.append(text, r.ptr);
    append_field(line, row.time);
    for (int a = 0; a < 3; ++a) append_field(line, row.position[a]);
    for (int a = 0; a < 3; ++a) append_field(line, row.rotation[a] / kDeg);
    for (int a = 0; a < 3; ++a) append_field(line, row.position[a] - row.keyed_pos[a]);
    // Subtracted in radians, then converted, without wrapping: a full-turn difference shows as
    // 360.
    for (int a = 0; a < 3; ++a) append_field(line, (row.rotation[a] - row.keyed_rot[a]) / kDeg);
    line += '\n';
}

} // namespace tavencam::cli
