/// baked.json: our scene file with the final motion of every modified item as one key per
/// frame and the modifiers removed, so that the shot plays the same where the module is
/// not installed. Loading it and evaluating a frame gives that frame's final motion back,
/// bit for bit (a key track evaluated at a key's own time answers the key's value).
///
/// Memory stays flat whatever the frame count, and the text is made as the frames come: up
/// to four readers of the bake's feed (cli/frame_feed.h), each with the modified items dealt
/// to it, write every key of every track of their items, its numbers in their shortest exact
/// form, to a spool file of the track's own; `finish` then writes the scene around the
/// tracks' texts, copied from the spools.
/// The file reads back with exchange/scene_file's reader like any scene file. Cameras keep
/// their lens: a keyed field of view as one key per frame, like the motion.
#ifndef TAVENCAM_CLI_BAKED_SCENE_H
#define TAVENCAM_CLI_BAKED_SCENE_H

#include "cli/frame_feed.h"
#include "host/host.h"

#include <atomic>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace tavencam::cli {

class BakedSceneWriter {
public:
    /// For the host's scene as it stands, over frames `first` to `last` of its frame rate,
    /// their motion read from `feed`, whose items are the scene's.
    BakedSceneWriter(host::Host &host, int first, int last, FrameFeed &feed);
    ~BakedSceneWriter();
    BakedSceneWriter(const BakedSceneWriter &) = delete;
    BakedSceneWriter &operator=(const BakedSceneWriter &) = delete;

    /// Writes the scene text into `out` (left open), once the feed has given every frame.
    /// False with a message when a spool could not be made or read back.
    bool finish(std::FILE *out, std::string &error);

private:
    static constexpr int kTracks = 6;          ///< position X, Y, Z and rotation H, P, B
    static constexpr std::size_t kReaders = 4; ///< most readers making the keys
    /// The text of one track's keys, "[t, v], [t, v], ...".
    struct TrackText {
        std::FILE *file = nullptr; ///< the text so far; null: kept in `held`
        std::string held;          ///< the text when no spool file could be made
        std::string pending;       ///< text not yet written to `file`
    };
    struct Spool {
        const host::Item *item; ///< a modified item
        std::size_t scene;      ///< its index among the scene's items
        TrackText tracks[kTracks];
    };
    /// A reader's time of the frame it last keyed, in its shortest exact form.
    struct TimeText {
        long long frame = -1; ///< index from `first`
        std::string text;
    };
    /// Adds a batch's keys to the tracks of spools `from`, `from + step`, ... (on a reader).
    void add_keys(const FeedBatch &batch, std::size_t from, std::size_t step, TimeText &time);
    /// Moves a track's pending text into its spool; `force` even when it is short.
    void flush(TrackText &track, bool force);
    /// Appends a camera's lens entry to the item's text.
    void lens(std::string &text, const host::Lens &lens) const;

    host::Host &host_;
    int first_, last_;                ///< frame numbers
    std::vector<Spool> spools_;       ///< one per modified item, in scene order
    std::atomic<bool> failed_{false}; ///< a spool write failed (set on a reader)
};

} // namespace tavencam::cli

#endif
