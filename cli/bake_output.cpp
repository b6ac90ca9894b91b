// What a bake's outputs share: the context's paths, file names made of item names, the
// items' poses, and the list of outputs a set of formats asks for.
#include "cli/bake_output.h"

#include "pictures/offset_plot.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <sstream>

namespace tavencam::cli {

std::string BakeContext::path_of(const std::string &file) const {
    // The path library's `/` drops `out_dir` when `file` is absolute, so callers pass names
    // relative to the folder.
    return (std::filesystem::path(out_dir) / file).string();
}

std::string BakeContext::stem(const std::string &usual) const {
    return name.empty() ? usual : name;
}

std::string BakeContext::frames_text() const {
    std::ostringstream s;
    // The stream prints the rate with six significant digits and no trailing zeros: 48 frames at
    // 30000/1001 read "48 frames at 29.97 fps".
    s << frame_count << " frame" << (frame_count == 1 ? "" : "s") << " at " << fps << " fps";
    if (!frame_rate_note.empty()) s << " (" << frame_rate_note << ")";
    return s.str();
}

std::string safe_name(const std::string &name) {
    std::string safe;
    for (char ch : name) {
        // isalnum is undefined for negative values, which a plain char can hold for bytes above
        // 127. Each byte is judged alone: "Cam (1)" becomes "Cam__1_".
        const unsigned char u = static_cast<unsigned char>(ch);
        safe += std::isalnum(u) != 0 || ch == '-' || ch == '_' || ch == '.' ? ch : '_';
    }
    if (safe.empty() || safe.find_first_not_of('.') == std::string::npos) safe = "item" + safe;
    return safe;
}

std::string unique_file(std::set<std::string> &taken, const std::string &stem,
                        const std::string &ext) {
    std::string file = stem + ext;
    // Different item names can clean to the same stem: "a b" and "a_b" both give "a_b", so the
    // second file gets "a_b_2". Numbered names are checked against `taken` too, so an item really
    // called "a_b_2" cannot collide.
    for (int n = 2; taken.count(file) != 0; ++n) file = stem + "_" + std::to_string(n) + ext;
    taken.insert(file);
    return file;
}

std::vector<std::size_t> scene_places(const BakeContext &c) {
    std::vector<std::size_t> places;
    // Items are matched by pointer, not by name, since names may repeat. An item missing from
    // `scene_items` would yield the list's size, one past the last valid place.
    for (const host::Item *item : c.items)
        places.push_back(static_cast<std::size_t>(
            std::find(c.scene_items.begin(), c.scene_items.end(), item) - c.scene_items.begin()));
    return places;
}

std::vector<int> scene_parents(const BakeContext &c) {
    std::vector<int> parents;
    // The list stays in scene order, so a parent's place can be greater than its child's.
    for (const host::Item *item : c.scene_items)
        parents.push_back(item->parent == nullptr
                              ? -1
                              : static_cast<int>(std::find(c.scene_items.begin(),
                                                           c.scene_items.end(), item->parent) -
                                                 c.scene_items.begin()));
    return parents;
}

namespace {

exchange::Pose pose_of(const host::Vec3 &p, const host::Vec3 &hpb) {
    return exchange::Pose{{p.x, p.y, p.z}, {hpb.x, hpb.y, hpb.z}};
}

} // namespace

exchange::Pose local_motion(const host::Item &item, double time) {
    // The final motion is whatever the host evaluated last and `time` does not select it, so the
    // scene must already be evaluated at `time`.
    if (!item.modifiers.empty() && item.final_motion.evaluated)
        return pose_of(item.final_motion.position, item.final_motion.rotation);
    return keyed_motion(item, time);
}

exchange::Pose keyed_motion(const host::Item &item, double time) {
    return pose_of(item.keyed_position(time), item.keyed_rotation(time));
}

exchange::Pose world_motion(const host::Item &item, double time) {
    const exchange::Pose local = local_motion(item, time);
    if (item.parent == nullptr) return local;
    // Recursion climbs to the root and composes parent before child on the way back, so parent
    // links must not form a cycle.
    return exchange::compose(world_motion(*item.parent, time), local);
}

BakeOutputList format_outputs(unsigned formats, std::size_t item_count,
                              std::vector<std::string> &notes) {
    BakeOutputList list;
    // The order of these tests is the order in which the outputs open, take frames, finish and
    // report.
    if (formats & kFormatCsv) list.push_back(csv_output());
    if (formats & kFormatChan) list.push_back(chan_output());
    if (formats & kFormatGltf) list.push_back(gltf_output());
    if (formats & kFormatGlb) list.push_back(glb_output());
    if (formats & kFormatPlot) {
        const std::size_t most = static_cast<std::size_t>(pictures::OffsetPlot::max_items());
        if (!pictures::offset_plot_available())
            notes.push_back("left out plot.png and plot.svg: this build has no cairo to draw them");
        else if (item_count > most)
            notes.push_back("left out plot.png and plot.svg: one plot shows at most " +
                            std::to_string(most) + " items, and " + std::to_string(item_count) +
                            " are baked (--item bakes one)");
        else
            list.push_back(plot_output());
    }
    if (formats & kFormatScene) list.push_back(baked_scene_output());
    return list;
}

} // namespace tavencam::cli
