// The block writer and reader behind LWSaveState and LWLoadState.
#include "host/block_io.h"

#include <cstring>

namespace tavencam::host {

namespace {

// Turns the SDK's plain function pointers into calls on a BlockWriter or BlockReader: each record
// carries the object's address in its data field, and the small functions here cast it back. The
// writer keeps a stack of open blocks and appends to the innermost one's items, or to the stream
// itself when none is open. The reader keeps a stack of places, one for the stream and one for
// each block entered, and leaves the stream unchanged. Nesting faults are reported and passed
// over; finish() checks what is still open after save or load returns.
BlockWriter &writer(void *data) {
    return *static_cast<BlockWriter *>(data);
}
BlockReader &reader(void *data) {
    return *static_cast<BlockReader *>(data);
}

void save_write_fp(void *data, const float *vals, int n) {
    writer(data).write_floats(vals, n);
}
void save_write_str(void *data, const char *str) {
    writer(data).write_text(str);
}
void save_begin(void *data, const LWBlockIdent *id, int leaf) {
    writer(data).begin(id, leaf);
}
void save_end(void *data) {
    writer(data).end();
}
int save_depth(void *data) {
    return writer(data).depth();
}

int load_read_fp(void *data, float *vals, int n) {
    return reader(data).read_floats(vals, n);
}
int load_read_str(void *data, char *buf, int max) {
    return reader(data).read_text(buf, max);
}
LWID load_find(void *data, const LWBlockIdent *list) {
    return reader(data).find(list);
}
void load_end(void *data) {
    reader(data).end();
}
int load_depth(void *data) {
    return reader(data).depth();
}

bool listed(const LWBlockIdent *list, LWID id) {
    // An entry with id 0 ends the list, so a block whose id is 0 can never match.
    if (list == nullptr) return false;
    for (const LWBlockIdent *e = list; e->id != 0; ++e)
        if (e->id == id) return true;
    return false;
}

} // namespace

bool BlockItem::operator==(const BlockItem &other) const {
    if (kind != other.kind) return false;
    switch (kind) {
    // Comparing bits also makes 0.0 and -0.0 differ. The empty test keeps memcmp away from the
    // null pointer an empty vector may give.
    case Kind::Floats:
        // Bit for bit: a NaN equals the same NaN.
        return floats.size() == other.floats.size() &&
               (floats.empty() || std::memcmp(floats.data(), other.floats.data(),
                                              floats.size() * sizeof(float)) == 0);
    case Kind::Text:
        return text == other.text;
    case Kind::Nested:
        return nested == other.nested;
    }
    return false;
}

std::string block_tag(LWID id) {
    std::string tag(4, ' ');
    // The shift runs 24, 16, 8, 0, so the id 0x41424344 gives "ABCD".
    for (int i = 0; i < 4; ++i)
        tag[static_cast<std::size_t>(i)] = static_cast<char>((id >> (24 - 8 * i)) & 0xFFu);
    return tag;
}

LWID block_id(const std::string &tag) {
    // 0 can serve as "no id" because it also ends id lists and begin() refuses it.
    if (tag.size() != 4) return 0;
    return LWID_(tag[0], tag[1], tag[2], tag[3]);
}

// ---------------------------------------------------------------------------------------

BlockWriter::BlockWriter(Diagnostics &diagnostics, std::string context)
    : diagnostics_(diagnostics), context_(std::move(context)) {
    state_.ioMode = LWIO_SCENE;
    state_.writeData = this;
    state_.writeFP = save_write_fp;
    state_.writeStr = save_write_str;
    state_.beginBlk = save_begin;
    state_.endBlk = save_end;
    state_.depth = save_depth;
}

BlockStream &BlockWriter::current() {
    return open_.empty() ? stream_ : open_.back()->items;
}

void BlockWriter::write_floats(const float *vals, int n) {
    // An empty run leaves no item in the stream. This test comes before the null check, so a null
    // pointer with a count of 0 is not reported.
    if (n <= 0) return;
    if (vals == nullptr) {
        diagnostics_.report(check::kBadHandle, context_ + ": writeFP given no values");
        return;
    }
    BlockItem item;
    item.kind = BlockItem::Kind::Floats;
    item.floats.assign(vals, vals + n);
    current().push_back(std::move(item));
}

void BlockWriter::write_text(const char *text) {
    if (text == nullptr) {
        diagnostics_.report(check::kBadHandle, context_ + ": writeStr given no string");
        return;
    }
    BlockItem item;
    item.kind = BlockItem::Kind::Text;
    item.text = text;
    current().push_back(std::move(item));
}

void BlockWriter::begin(const LWBlockIdent *id, int leaf) {
    if (id == nullptr || id->id == 0) {
        diagnostics_.report(check::kBadHandle, context_ + ": beginBlk given no block id");
        return;
    }
    BlockItem item;
    item.kind = BlockItem::Kind::Nested;
    item.nested.push_back(Block{id->id, leaf, {}});
    // Taken before the push onto open_, so the new block lands in its parent. While it is open,
    // writes go inside it and the parent's list cannot grow, which keeps the stored pointer valid
    // until end().
    BlockStream &into = current();
    into.push_back(std::move(item));
    open_.push_back(&into.back().nested.front());
}

void BlockWriter::end() {
    if (open_.empty()) {
        diagnostics_.report(check::kUnbalancedBlocks, context_ + ": endBlk without an open block");
        return;
    }
    open_.pop_back();
}

BlockStream BlockWriter::finish() {
    if (!open_.empty()) {
        diagnostics_.report(check::kUnbalancedBlocks, context_ + ": save left " +
                                                          std::to_string(open_.size()) +
                                                          " block(s) open, the innermost \"" +
                                                          block_tag(open_.back()->id) + "\"");
        // Only the pointers are dropped: the items of an unclosed block are already in the stream
        // and are handed over with it.
        open_.clear();
    }
    // Moves the stream out of the writer, so this is the last call in a writer's use.
    return std::move(stream_);
}

// ---------------------------------------------------------------------------------------

BlockReader::BlockReader(const BlockStream &stream, Diagnostics &diagnostics, std::string context)
    : diagnostics_(diagnostics), context_(std::move(context)) {
    state_.ioMode = LWIO_SCENE;
    state_.readData = this;
    state_.readFP = load_read_fp;
    state_.readStr = load_read_str;
    state_.findBlk = load_find;
    state_.endBlk = load_end;
    state_.depth = load_depth;
    // The stream's own level is never popped, so levels_.back() is valid in every read.
    levels_.push_back(Level{&stream, 0, 0});
}

int BlockReader::read_floats(float *vals, int n) {
    if (n <= 0 || vals == nullptr) return n == 0 ? 0 : -1;
    Level &level = levels_.back();
    int got = 0;
    // A request may span several runs. With the runs {1, 2} and {3, 4, 5}, asking for 3 gives 1,
    // 2, 3 and leaves float_pos at 1 in the second run; asking for 4 more gives 4, 5 and returns
    // 2.
    while (got < n && level.next < level.items->size()) {
        const BlockItem &item = (*level.items)[level.next];
        if (item.kind != BlockItem::Kind::Floats) break;
        while (got < n && level.float_pos < item.floats.size())
            vals[got++] = item.floats[level.float_pos++];
        // Also steps over a run without values, which would otherwise keep the loop from moving
        // on.
        if (level.float_pos == item.floats.size()) {
            ++level.next;
            level.float_pos = 0;
        }
    }
    return got > 0 ? got : -1;
}

int BlockReader::read_text(char *buf, int max) {
    if (buf == nullptr || max <= 0) return -1;
    Level &level = levels_.back();
    if (level.next >= level.items->size() || level.float_pos != 0) return -1;
    const BlockItem &item = (*level.items)[level.next];
    if (item.kind != BlockItem::Kind::Text) return -1;
    std::size_t n = item.text.size();
    // One byte is kept for the terminator: with max 4, "camera" is read as "cam" and 3 is
    // returned. The item counts as read, so the cut part is not served by the next call.
    if (n > static_cast<std::size_t>(max - 1)) n = static_cast<std::size_t>(max - 1);
    std::memcpy(buf, item.text.data(), n);
    buf[n] = '\0';
    ++level.next;
    return static_cast<int>(n);
}

LWID BlockReader::find(const LWBlockIdent *list) {
    Level &level = levels_.back();
    // The scan uses its own index, so a failed search leaves the place alone, even halfway through
    // a float run.
    for (std::size_t i = level.next; i < level.items->size(); ++i) {
        const BlockItem &item = (*level.items)[i];
        if (item.kind != BlockItem::Kind::Nested || !listed(list, item.nested.front().id)) continue;
        // The place at this level moves past the block; reading goes on inside it.
        level.next = i + 1;
        // Any unread rest of a float run before the block is given up here. Both fields of level
        // are set before the push below, which may move the levels and leave this reference
        // dangling.
        level.float_pos = 0;
        const Block &block = item.nested.front();
        levels_.push_back(Level{&block.items, 0, 0});
        return block.id;
    }
    return 0;
}

void BlockReader::end() {
    if (levels_.size() <= 1) {
        diagnostics_.report(check::kUnbalancedBlocks, context_ + ": endBlk without an open block");
        return;
    }
    levels_.pop_back();
}

void BlockReader::finish() {
    if (levels_.size() > 1) {
        diagnostics_.report(check::kUnbalancedBlocks, context_ + ": load left " +
                                                          std::to_string(levels_.size() - 1) +
                                                          " block(s) open");
        // Drops the places inside blocks left open and returns to the stream's own level.
        levels_.resize(1);
    }
}

} // namespace tavencam::host
