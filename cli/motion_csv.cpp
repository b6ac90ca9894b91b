// Rows of the motion table.
#include "cli/motion_csv.h"

#include <cstdio>

namespace tavencam::cli {

namespace {

constexpr double kDeg = 0.017453292519943295;

void append_number(std::string &line, double value) {
    char text[40];
    std::snprintf(text, sizeof text, ",%.10g", value);
    line += text;
}

} // namespace

const char *const kMotionCsvHeader =
    "frame,time,pos_x,pos_y,pos_z,rot_h,rot_p,rot_b,off_x,off_y,off_z,off_h,off_p,off_b\n";

std::string motion_csv_row(int frame, const host::Item &item) {
    const host::FinalMotion &f = item.final_motion;
    const host::Vec3 kp = item.keyed_position(f.time);
    const host::Vec3 kr = item.keyed_rotation(f.time);
    std::string line = std::to_string(frame);
    append_number(line, f.time);
    append_number(line, f.position.x);
    append_number(line, f.position.y);
    append_number(line, f.position.z);
    append_number(line, f.rotation.x / kDeg);
    append_number(line, f.rotation.y / kDeg);
    append_number(line, f.rotation.z / kDeg);
    append_number(line, f.position.x - kp.x);
    append_number(line, f.position.y - kp.y);
    append_number(line, f.position.z - kp.z);
    append_number(line, (f.rotation.x - kr.x) / kDeg);
    append_number(line, (f.rotation.y - kr.y) / kDeg);
    append_number(line, (f.rotation.z - kr.z) / kDeg);
    line += "\n";
    return line;
}

} // namespace tavencam::cli
