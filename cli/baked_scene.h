/// baked.json: our scene file with the final motion of every modified item as one key per
/// frame and the modifiers removed, so that the shot plays the same where the module is
/// not installed. Loading it and evaluating a frame gives that frame's final motion back,
/// bit for bit (a key track evaluated at a key's own time answers the key's value).
///
/// Memory stays flat whatever the frame count, and the text is made as the frames come: the
/// loop hands each modified item's six values per frame to a thread, which writes every key
/// of every track, its numbers in their shortest exact form, to a spool file of the track's
/// own; `finish` then writes the scene around the tracks' texts, copied from the spools.
/// The file reads back with exchange/scene_file's reader like any scene file. Cameras keep
/// their lens: a keyed field of view as one key per frame, like the motion.
#ifndef TAVENCAM_CLI_BAKED_SCENE_H
#define TAVENCAM_CLI_BAKED_SCENE_H

#include "cli/handoff.h"
#include "host/host.h"

#include <cstdio>
#include <memory>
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
    /// Stops the thread once the last frame is recorded (`finish` does too).
    void end_frames();
    /// Writes the scene text into `out` (left open). False with a message when a spool
    /// could not be made or read back.
    bool finish(std::FILE *out, std::string &error);

private:
    static constexpr int kTracks = 6; ///< position X, Y, Z and rotation H, P, B
    /// The text of one track's keys, "[t, v], [t, v], ...".
    struct TrackText {
        std::FILE *file = nullptr; ///< the text so far; null: kept in `held`
        std::string held;          ///< the text when no spool file could be made
        std::string pending;       ///< text not yet written to `file`
    };
    struct Spool {
        const host::Item *item; ///< a modified item
        TrackText tracks[kTracks];
    };
    /// One item's values at one frame, as the loop hands them over.
    struct Values {
        long long frame; ///< index from `first`
        double time;     ///< seconds
        std::size_t spool;
        double v[kTracks];
    };
    /// Adds a batch of values to the tracks' texts (on the thread).
    void add_keys(const std::vector<Values> &batch);
    /// Moves a track's pending text into its spool; `force` even when it is short.
    void flush(TrackText &track, bool force);
    /// Appends a camera's lens entry to the item's text.
    void lens(std::string &text, const host::Lens &lens) const;

    host::Host &host_;
    int first_, last_;          ///< frame numbers
    long long frames_ = 0;      ///< frames recorded
    std::vector<Spool> spools_; ///< one per modified item, in scene order
    std::unique_ptr<Handoff<Values>> keys_;
    long long time_frame_ = -1; ///< the frame whose time `time_text_` holds
    std::string time_text_;     ///< its time in its shortest exact form
    bool failed_ = false;       ///< a spool write failed (set on the thread)
};

} // namespace tavencam::cli

#endif
