/// The host's block-structured scene writer and reader: the `LWSaveState` and
/// `LWLoadState` records handed to an instance's `save` and `load`.
///
/// What an instance writes is kept as a `BlockStream`: a list of items, each a run of
/// floats (one `writeFP` call), a string (one `writeStr` call) or a block (`beginBlk` ..
/// `endBlk`) holding items of its own. The scene file (scene_file.h) stores streams as
/// they are, so that the reader meets exactly what the writer was given.
///
/// Reading follows the writer's order. `findBlk` looks forward from the current place at
/// the current level, passing over data and blocks of other tags; when none of the
/// listed tags is there it returns 0 and leaves the place where it was, so that a missing
/// block never hides the ones after it. Inside a block, `readFP` reads up to n floats
/// across consecutive float runs (stopping at a string or a block) and returns how many
/// it read, -1 when there is none; `readStr` reads the next string, cut to fit, and
/// returns its length, -1 when the next item is not a string. `endBlk` leaves the block
/// whatever was left unread in it.
///
/// Nesting faults are reported to the host's diagnostics as "unbalanced-blocks": an
/// `endBlk` without an open block, and blocks still open when the instance returns.
#ifndef TAVENCAM_HOST_BLOCK_IO_H
#define TAVENCAM_HOST_BLOCK_IO_H

#include "host/diagnostics.h"
#include "sdk/lwio.h"

#include <string>
#include <vector>

namespace tavencam::host {

struct Block;

struct BlockItem {
    enum class Kind { Floats, Text, Nested };
    Kind kind = Kind::Floats;
    std::vector<float> floats; ///< Floats: the values of one writeFP call
    std::string text;          ///< Text: the string of one writeStr call
    std::vector<Block> nested; ///< Nested: exactly one block

    bool operator==(const BlockItem &other) const;
};

struct Block {
    LWID id = 0;
    int leaf = 0; ///< the flag given to beginBlk
    std::vector<BlockItem> items;

    bool operator==(const Block &other) const {
        return id == other.id && leaf == other.leaf && items == other.items;
    }
};

using BlockStream = std::vector<BlockItem>;

/// The four characters of a block id, first character from the most significant byte.
std::string block_tag(LWID id);
/// The id of a four-character tag (LWID_ of its characters); 0 unless `tag` has 4.
LWID block_id(const std::string &tag);

/// Collects what one `save` call writes. `context` names the instance in diagnostics.
class BlockWriter {
public:
    BlockWriter(Diagnostics &diagnostics, std::string context);
    BlockWriter(const BlockWriter &) = delete;
    BlockWriter &operator=(const BlockWriter &) = delete;

    /// The record to hand to `save`; valid while the writer lives.
    const LWSaveState *state() const { return &state_; }
    /// Ends the writing (reporting blocks still open, which are closed) and hands over
    /// the stream.
    BlockStream finish();

    // Record entries (the record's functions forward here).
    void write_floats(const float *vals, int n);
    void write_text(const char *text);
    void begin(const LWBlockIdent *id, int leaf);
    void end();
    int depth() const { return static_cast<int>(open_.size()); }

private:
    BlockStream &current();

    Diagnostics &diagnostics_;
    std::string context_;
    LWSaveState state_{};
    BlockStream stream_;
    std::vector<Block *> open_; ///< innermost last; each points into its parent's items
};

/// Serves one `load` call from a stream. The stream must outlive the reader.
class BlockReader {
public:
    BlockReader(const BlockStream &stream, Diagnostics &diagnostics, std::string context);
    BlockReader(const BlockReader &) = delete;
    BlockReader &operator=(const BlockReader &) = delete;

    const LWLoadState *state() const { return &state_; }
    /// Ends the reading, reporting blocks the instance left open.
    void finish();

    // Record entries.
    int read_floats(float *vals, int n);
    int read_text(char *buf, int max);
    LWID find(const LWBlockIdent *list);
    void end();
    int depth() const { return static_cast<int>(levels_.size()) - 1; }

private:
    struct Level {
        const std::vector<BlockItem> *items;
        std::size_t next;      ///< item at the read position
        std::size_t float_pos; ///< values of items[next] already read (a float run)
    };

    Diagnostics &diagnostics_;
    std::string context_;
    LWLoadState state_{};
    std::vector<Level> levels_; ///< the stream's own level first
};

} // namespace tavencam::host

#endif
