// Rows of the motion table.
#include "cli/motion_csv.h"

#include <charconv>

namespace tavencam::cli {

namespace {

constexpr double kDeg = 0.017453292519943295;

void append_field(std::string &line, double value) {
    line += ',';
    append_shortest(line, value);
}

} // namespace

const char *const kMotionCsvHeader =
    "frame,time,pos_x,pos_y,pos_z,rot_h,rot_p,rot_b,off_x,off_y,off_z,off_h,off_p,off_b\n";

void append_shortest(std::string &line, double value) {
    char text[32];
    const std::to_chars_result r = std::to_chars(text, text + sizeof text, value);
    line.append(text, r.ptr);
}

void append_motion_csv_row(std::string &line, int frame, const host::Item &item) {
    const host::FinalMotion &f = item.final_motion;
    const host::Vec3 kp = item.keyed_position(f.time);
    const host::Vec3 kr = item.keyed_rotation(f.time);
    char text[16];
    const std::to_chars_result r = std::to_chars(text, text + sizeof text, frame);
    line.append(text, r.ptr);
    append_field(line, f.time);
    append_field(line, f.position.x);
    append_field(line, f.position.y);
    append_field(line, f.position.z);
    append_field(line, f.rotation.x / kDeg);
    append_field(line, f.rotation.y / kDeg);
    append_field(line, f.rotation.z / kDeg);
    append_field(line, f.position.x - kp.x);
    append_field(line, f.position.y - kp.y);
    append_field(line, f.position.z - kp.z);
    append_field(line, (f.rotation.x - kr.x) / kDeg);
    append_field(line, (f.rotation.y - kr.y) / kDeg);
    append_field(line, (f.rotation.z - kr.z) / kDeg);
    line += '\n';
}

} // namespace tavencam::cli
