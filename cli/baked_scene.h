/// baked.json: our scene file with the final motion of every modified item as one key per
/// frame and the modifiers removed, so that the shot plays the same where the module is
/// not installed. Loading it and evaluating a frame gives that frame's final motion back,
/// bit for bit (a key track evaluated at a key's own time answers the key's value).
///
/// Memory stays flat whatever the frame count: while the frames come, each modified
/// item's six values per frame go to a spool file of its own; `finish` then writes the
/// scene text track after track from the spools, every number in its shortest exact form.
/// The file reads back with exchange/scene_file's reader like any scene file. Cameras keep
/// their lens: a keyed field of view as one key per frame, like the motion.
#ifndef TAVENCAM_CLI_BAKED_SCENE_H
#define TAVENCAM_CLI_BAKED_SCENE_H

#include "host/host.h"

#include <cstdio>
#include <string>
#include <vector>

namespace tavencam::cli {

class BakedSceneWriter {
public:
    /// For the host's scene as it stands, over frames `first` to `last` of its frame rate.
    BakedSceneWriter(host::Host &host, int first, int last);
    ~BakedSceneWriter();
    BakedSceneWriter(const BakedSceneWriter &) = delete;
    BakedSceneWriter &operator=(const BakedSceneWriter &) = delete;

    /// Records the final motion of every modified item at the frame just evaluated;
    /// frames in order, from `first` on.
    void frame();
    /// Writes the scene text into `out` (left open). False with a message when a spool
    /// could not be made or read back.
    bool finish(std::FILE *out, std::string &error);

private:
    /// A key time as text, made once per frame for every track.
    struct TimeText {
        unsigned char length = 0; ///< characters used
        char text[31] = {};       ///< the shortest exact text of the time in seconds
    };
    struct Spool {
        const host::Item *item;    ///< a modified item
        std::FILE *file = nullptr; ///< six doubles per frame; null: kept in `held`
        std::vector<double> held;  ///< the values when no spool file could be made
    };
    /// Appends a camera's lens entry to the item's text.
    void lens(std::string &text, const host::Lens &lens) const;
    /// Reads `count` frames of a spool from frame index `from` on, with their times.
    bool read_block(Spool &spool, long long from, std::size_t count, std::vector<double> &values,
                    std::vector<TimeText> &times);

    host::Host &host_;
    int first_, last_;                 ///< frame numbers
    long long frames_ = 0;             ///< frames recorded
    std::vector<Spool> spools_;        ///< one per modified item, in scene order
    std::FILE *times_;                 ///< one TimeText per frame; null: kept in `held_times_`
    std::vector<TimeText> held_times_; ///< the times when no spool file could be made
    bool failed_ = false;              ///< a spool write failed
};

} // namespace tavencam::cli

#endif
