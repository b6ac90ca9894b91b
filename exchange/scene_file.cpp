// The scene file's text: writing it from SceneData, and parsing and checking it back.
//
// Index
//   Writing       numbers in their shortest exact form (and the non-finite words), quoted
//                 text, item types
//   Reading       refusals with their JSON path, the checks of every field (format and
//                 version, frame rate and range, items, keys, parents, modifiers and
//                 their blocks), line and column of a syntax error
//   Entry points  scene_text and parse_scene_text
#include "exchange/scene_file.h"
#include "host/value_rules.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <set>
#include <type_traits>

namespace tavencam::exchange {

using host::Block;
using host::block_id;
using host::block_tag;
using host::BlockItem;
using host::BlockStream;
using host::Key;

namespace {

using json = nlohmann::json;

// The first index is the group (0 position, 1 rotation), the second the track within it. Writer
// and reader both use these tables to address SceneItemData's arrays, so changing an entry changes
// the file format in both directions.
const char *const kTrackNames[2][3] = {{"x", "y", "z"}, {"h", "p", "b"}};
const char *const kTrackGroups[2] = {"position", "rotation"};

struct ItemTypeName {
    LWItemType type;
    const char *name;
};
// Read in both directions, by type_name() when writing and by Reader::item() when reading. A new
// item type needs a row here, or it is written as "object" and its name is refused on reading.
const ItemTypeName kItemTypes[] = {
    {LWI_OBJECT, "object"}, {LWI_LIGHT, "light"}, {LWI_CAMERA, "camera"}};

// --- writing ------------------------------------------------------------------------------

std::string non_finite_text(double v) {
    // NaN has to be tested first, as it would fail the comparison below and come out as "-inf".
    // The quotes are part of the result because JSON has no number for these values;
    // Reader::real() accepts the same three words.
    if (std::isnan(v)) return "\"nan\"";
    return v > 0 ? "\"inf\"" : "\"-inf\"";
}

/// A double in its shortest form that reads back exactly.
std::string double_text(double v) {
    if (!std::isfinite(v)) return non_finite_text(v);
    // The library writes null for a non-finite number, hence the test before this line.
    return json(v).dump();
}

/// A float in the shortest form whose value, read as a double and narrowed, is the same
/// float; the exact widened value when the shortest decimal would not come back.
std::string float_text(float f) {
    if (!std::isfinite(f)) return non_finite_text(static_cast<double>(f));
    char buf[64];
    // One byte of the buffer is held back for the terminator, which to_chars() does not write and
    // strtod() needs.
    const auto result = std::to_chars(buf, buf + sizeof buf - 1, f);
    *result.ptr = '\0';
    const double shortest = std::strtod(buf, nullptr);
    const double widened = static_cast<double>(f);
    // The signs are compared separately because -0.0 == 0.0 is true and the equality alone would
    // not notice a lost minus sign.
    const bool same =
        static_cast<float>(shortest) == f && std::signbit(shortest) == std::signbit(f);
    // For 0.1f the shortest text is 0.1, which narrows back to the same float, so the file holds
    // 0.1 and not the widened 0.10000000149011612.
    return json(same ? shortest : widened).dump();
}

std::string quoted(const std::string &s) {
    // Returns the text with its quotes and escapes. Bytes that are not valid UTF-8 become the
    // replacement character instead of making the library throw, so such a name can be saved but
    // does not read back byte for byte.
    return json(s).dump(-1, ' ', false, json::error_handler_t::replace);
}

// Builds the file text line by line in `out`. JSON allows no comma after the last element, so
// whoever walks a list decides on the comma and passes it down. items() and block() call each
// other to follow nested blocks to any depth.
class Writer {
public:
    std::string out;

    void line(int indent, const std::string &text) {
        out.append(static_cast<std::size_t>(indent) * 2, ' ');
        out += text;
        out += '\n';
    }

    // Keys stay on one line, as in [[0.0, 1.0], [10.0, 2.5]]; a track without keys gives [].
    static std::string keys_text(const std::vector<Key> &keys) {
        std::string t = "[";
        for (std::size_t i = 0; i < keys.size(); ++i) {
            if (i > 0) t += ", ";
            // Appended piece by piece: GCC 12 at -O3 reports a false -Wrestrict on
            // "literal" + std::string temporaries.
            t += '[';
            t += double_text(keys[i].time);
            t += ", ";
            t += double_text(keys[i].value);
            t += ']';
        }
        return t + "]";
    }

    static std::string floats_text(const std::vector<float> &floats) {
        std::string t = "[";
        for (std::size_t i = 0; i < floats.size(); ++i) {
            if (i > 0) t += ", ";
            t += float_text(floats[i]);
        }
        return t + "]";
    }

    // The three kinds are told apart in the file by their JSON type alone: a list is floats, a
    // string is text, an object is a nested block. Reader::stream() relies on the same mapping.
    void items(int indent, const BlockStream &stream) {
        for (std::size_t i = 0; i < stream.size(); ++i) {
            const char *comma = i + 1 < stream.size() ? "," : "";
            const BlockItem &item = stream[i];
            switch (item.kind) {
            case BlockItem::Kind::Floats:
                line(indent, floats_text(item.floats) + comma);
                break;
            case BlockItem::Kind::Text:
                line(indent, quoted(item.text) + comma);
                break;
            case BlockItem::Kind::Nested:
                // A nested item must hold its block in `nested`, since front() on an empty
                // container is undefined. The reader ensures this by adding one before it parses.
                block(indent, item.nested.front(), comma);
                break;
            }
        }
    }

    void block(int indent, const Block &b, const char *comma) {
        std::string head = "{\"tag\": " + quoted(block_tag(b.id));
        // The leaf entry is written only when it is not zero, and the reader treats it as
        // optional.
        if (b.leaf != 0) head += ", \"leaf\": " + std::to_string(b.leaf);
        head += ", \"data\": [";
        // A block with a single list or string fits on one line, for example {"tag": "ABCD",
        // "data": [[1.0, 2.0]]}. Nested or multiple items get a line each, indented one level
        // deeper. The layout has no meaning to the reader.
        const bool simple = b.items.size() == 1 && b.items[0].kind != BlockItem::Kind::Nested;
        if (b.items.empty()) {
            line(indent, head + "]}" + comma);
        } else if (simple) {
            const BlockItem &only = b.items[0];
            const std::string value =
                only.kind == BlockItem::Kind::Floats ? floats_text(only.floats) : quoted(only.text);
            line(indent, head + value + "]}" + comma);
        } else {
            line(indent, head);
            items(indent + 1, b.items);
            line(indent, std::string("]}") + comma);
        }
    }
};

/// A camera's lens entry: a field of view without keys or with one as a number, keyed
/// ones as a list of keys.
std::string lens_text(const SceneLensData &lens) {
    // A single key is written as its bare value, so its time is not kept: a key at time 5 with
    // value 40 goes out as 40.0, and Reader::lens() gives it back at time 0. With no keys the
    // default field of view is written out explicitly.
    const std::vector<Key> &fov = lens.vertical_fov_deg;
    std::string t = "{\"vertical_fov\": ";
    if (fov.size() > 1)
        t += Writer::keys_text(fov);
    else
        t += double_text(fov.empty() ? host::Lens::kDefaultVerticalFovDeg : fov[0].value);
    t += ", \"aspect_ratio\": " + double_text(lens.aspect_ratio);
    t += ", \"near\": " + double_text(lens.near_plane);
    t += ", \"far\": " + double_text(lens.far_plane) + "}";
    return t;
}

const char *type_name(LWItemType type) {
    for (const ItemTypeName &t : kItemTypes)
        if (t.type == type) return t.name;
    // A type without a row in the table is written as an object, so the file always carries a type
    // the reader knows.
    return "object";
}

// --- reading ------------------------------------------------------------------------------

/// A number as a message shows it: shortest form, "nan", "inf", "-inf".
std::string message_number(double v) {
    // The shortest form of a double fits well within 64 characters. The string is built from the
    // end pointer because to_chars() adds no terminator.
    char buf[64];
    const auto result = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, result.ptr);
}

/// A refusal: where (a JSON pointer) and what.
struct Fault {
    std::string place;
    std::string problem;
};

// Walks the parsed JSON from scene() down. A method takes a value, its path `at` and a place for
// the result, and returns false once fail() has noted the fault, so callers only pass the false
// on. Results may be partly filled by then; parse_scene_text() therefore reads into a local
// SceneData.
class Reader {
public:
    explicit Reader(std::vector<Fault> &faults) : faults_(faults) {}

    bool fail(const std::string &place, const std::string &problem) {
        // Only the first fault is kept: it is the innermost one, and callers that add their own
        // while returning cannot replace it. The constant false lets a check end in "return
        // fail(...)". An empty place stands for the whole document and is shown as "/".
        if (faults_.empty()) faults_.push_back(Fault{place.empty() ? "/" : place, problem});
        return false;
    }

    // `j` has to be an object, which callers check first. Refusing unknown entries turns a
    // misspelled optional entry such as "positon" into a message instead of a track that is
    // silently missing.
    bool only_keys(const json &j, const std::string &at, std::initializer_list<const char *> keys) {
        for (auto it = j.begin(); it != j.end(); ++it) {
            bool known = false;
            for (const char *k : keys) known = known || it.key() == k;
            if (!known) return fail(at + "/" + it.key(), "unknown entry \"" + it.key() + "\"");
        }
        return true;
    }

    bool integer(const json &j, const std::string &at, long long lo, long long hi, long long &out) {
        // A number written with a decimal point or exponent is no integer to the library, so 24.0
        // is refused here.
        if (!j.is_number_integer()) return fail(at, "expected a whole number");
        const long long v = j.get<long long>();
        // Unsigned values are compared before the signed one is trusted: 18446744073709551615
        // turns into -1 as long long and would pass as a frame number. The cast of `hi` requires
        // an upper limit that is not negative.
        if (j.is_number_unsigned() &&
            j.get<unsigned long long>() > static_cast<unsigned long long>(hi))
            return fail(at, "number out of range");
        if (v < lo || v > hi) return fail(at, "number out of range");
        out = v;
        return true;
    }

    /// A number, or one of the strings "nan", "inf", "-inf".
    bool real(const json &j, const std::string &at, double &out) {
        if (j.is_number()) {
            out = j.get<double>();
            return true;
        }
        if (j.is_string()) {
            const std::string &s = j.get_ref<const std::string &>();
            // Whether a non-finite value is acceptable is left to the caller: key times and lens
            // entries refuse it, while floats in block data let it through.
            if (s == "nan")
                out = std::nan("");
            else if (s == "inf")
                out = HUGE_VAL;
            else if (s == "-inf")
                out = -HUGE_VAL;
            else
                return fail(at, "expected a number, got the text \"" + s + "\"");
            return true;
        }
        return fail(at, "expected a number");
    }

    bool single(const json &j, const std::string &at, float &out) {
        double d = 0.0;
        if (!real(j, at, d)) return false;
        // Non-finite values skip the range test and narrow as they are.
        if (std::isfinite(d) && std::fabs(d) > static_cast<double>(FLT_MAX)) {
            // Up to half a step above the largest float the value still rounds to it.
            if (std::fabs(d) >= 3.4028235677973366e38)
                return fail(at, "number too large for a 32-bit float");
            // The value is clamped because C++ does not define narrowing a double outside the
            // float range. This matters for the writer's own output: the largest float is written
            // as 3.4028235e+38, which as a double lies slightly above FLT_MAX.
            d = std::copysign(static_cast<double>(FLT_MAX), d);
        }
        out = static_cast<float>(d);
        return true;
    }

    // Appends to `out` in file order, one key per list entry. lens() depends on that to match keys
    // with their JSON entries by index.
    bool keys(const json &j, const std::string &at, std::vector<Key> &out) {
        if (!j.is_array()) return fail(at, "expected a list of [time, value] keys");
        for (std::size_t i = 0; i < j.size(); ++i) {
            const std::string here = at + "/" + std::to_string(i);
            const json &k = j[i];
            if (!k.is_array() || k.size() != 2) return fail(here, "expected a key [time, value]");
            Key key{};
            if (!real(k[0], here + "/0", key.time) || !real(k[1], here + "/1", key.value))
                return false;
            if (!std::isfinite(key.time)) return fail(here + "/0", "a key's time must be finite");
            // The host's own rule decides which values a key may have, so the file accepts what
            // the host accepts. "nan" and "inf" get past real() and are judged here.
            if (!host::key_value_allowed(key.value))
                return fail(here + "/1",
                            "a key's value must be finite, not " + message_number(key.value));
            out.push_back(key);
        }
        return true;
    }

    // Reads the content of a block, or a modifier's top level. `depth` counts the blocks around
    // this list: modifier() starts at 0 and each nested block adds one. An empty list is allowed
    // here, though an empty list of numbers inside it is not.
    bool stream(const json &j, const std::string &at, int depth, BlockStream &out) {
        if (!j.is_array()) return fail(at, "expected a list of block data");
        for (std::size_t i = 0; i < j.size(); ++i) {
            const std::string here = at + "/" + std::to_string(i);
            const json &e = j[i];
            BlockItem item;
            if (e.is_array()) {
                item.kind = BlockItem::Kind::Floats;
                if (e.empty()) return fail(here, "a list of numbers may not be empty");
                for (std::size_t v = 0; v < e.size(); ++v) {
                    float f = 0.0f;
                    if (!single(e[v], here + "/" + std::to_string(v), f)) return false;
                    item.floats.push_back(f);
                }
            } else if (e.is_string()) {
                item.kind = BlockItem::Kind::Text;
                item.text = e.get<std::string>();
                if (item.text.find('\0') != std::string::npos)
                    return fail(here, "a string may not hold a zero character");
            } else if (e.is_object()) {
                item.kind = BlockItem::Kind::Nested;
                item.nested.emplace_back();
                if (!block(e, here, depth + 1, item.nested.front())) return false;
            } else {
                return fail(here, "expected a list of numbers, a string or a block");
            }
            out.push_back(std::move(item));
        }
        return true;
    }

    bool block(const json &j, const std::string &at, int depth, Block &out) {
        // The limit also bounds the recursion between block() and stream(), so a deeply nested
        // file ends in a message and not in an exhausted stack. Blocks at a modifier's top level
        // have depth 1, which leaves kMaxBlockDepth usable levels.
        if (depth > kMaxBlockDepth)
            return fail(at, "blocks nested deeper than " + std::to_string(kMaxBlockDepth));
        if (!only_keys(j, at, {"tag", "leaf", "data"})) return false;
        if (!j.contains("tag") || !j["tag"].is_string())
            return fail(at, "a block needs a \"tag\" of four characters");
        const std::string tag = j["tag"].get<std::string>();
        // Size and characters are checked before block_id() sees the tag. A space is refused as
        // well: "AB C" has four characters but does not pass. Bytes beyond ASCII fail whether char
        // is signed or not.
        bool printable = tag.size() == 4;
        for (char c : tag) printable = printable && c > ' ' && c < 127;
        if (!printable)
            return fail(at + "/tag", "a tag is four printable characters, not \"" + tag + "\"");
        out.id = block_id(tag);
        if (j.contains("leaf")) {
            long long leaf = 0;
            // The leaf flag is 0 or 1; true and false are not whole numbers to the library and are
            // refused.
            if (!integer(j["leaf"], at + "/leaf", 0, 1, leaf)) return false;
            out.leaf = static_cast<int>(leaf);
        }
        if (!j.contains("data")) return fail(at, "a block needs its \"data\"");
        return stream(j["data"], at + "/data", depth, out.items);
    }

    bool modifier(const json &j, const std::string &at, SceneModifierData &out) {
        if (!j.is_object()) return fail(at, "expected a modifier object");
        if (!only_keys(j, at, {"server", "blocks"})) return false;
        // The server name may not be empty. Whether a server of that name exists is not checked
        // here.
        if (!j.contains("server") || !j["server"].is_string() ||
            j["server"].get<std::string>().empty())
            return fail(at, "a modifier needs its \"server\" name");
        out.server = j["server"].get<std::string>();
        if (!j.contains("blocks")) return fail(at, "a modifier needs its \"blocks\"");
        return stream(j["blocks"], at + "/blocks", 0, out.blocks);
    }

    /// A lens entry: finite and positive, a field of view below 180 degrees.
    bool lens_value(const json &j, const std::string &at, double limit, double &out) {
        if (!real(j, at, out)) return false;
        // Both bounds are exclusive, so 0 and 180 degrees are refused. A limit of HUGE_VAL means
        // no upper bound, and the message then leaves out the part about degrees.
        if (!(std::isfinite(out) && out > 0.0 && out < limit))
            return fail(at, "a lens entry must be a finite positive number" +
                                std::string(limit < HUGE_VAL ? " below 180 (degrees)" : "") +
                                ", not " + message_number(out));
        return true;
    }

    bool lens(const json &j, const std::string &at, SceneLensData &out) {
        if (!j.is_object()) return fail(at, "expected a lens object");
        if (!only_keys(j, at, {"vertical_fov", "aspect_ratio", "near", "far"})) return false;
        if (j.contains("vertical_fov")) {
            const json &fov = j["vertical_fov"];
            const std::string here = at + "/vertical_fov";
            if (fov.is_array()) {
                if (!keys(fov, here, out.vertical_fov_deg)) return false;
                // keys() checked only the general key rule, so each value is checked again against
                // the narrower range of a lens. The index k addresses both lists, which requires
                // `vertical_fov_deg` to have been empty before.
                for (std::size_t k = 0; k < out.vertical_fov_deg.size(); ++k) {
                    double v = 0.0;
                    if (!lens_value(fov[k][1], here + "/" + std::to_string(k) + "/1", 180.0, v))
                        return false;
                }
            } else {
                double v = 0.0;
                if (!lens_value(fov, here, 180.0, v)) return false;
                // A plain number becomes one key at time 0, the counterpart of lens_text() writing
                // a single key as a number.
                out.vertical_fov_deg = {host::Key{0.0, v}};
            }
        }
        // The three plain numbers share one rule, so a table pairs each name with its field. An
        // entry that is absent leaves the field's default in place.
        const struct {
            const char *name;
            double *into;
        } planes[] = {{"aspect_ratio", &out.aspect_ratio},
                      {"near", &out.near_plane},
                      {"far", &out.far_plane}};
        for (const auto &p : planes) {
            if (j.contains(p.name) && !lens_value(j[p.name], at + "/" + p.name, HUGE_VAL, *p.into))
                return false;
        }
        return true;
    }

    // Name and type are required; everything else is optional and keeps the value SceneItemData
    // starts with. `count` is the length of the whole items list, needed to check the parent index
    // before all items have been read.
    bool item(const json &j, const std::string &at, std::size_t count, SceneItemData &out) {
        if (!j.is_object()) return fail(at, "expected an item object");
        if (!only_keys(j, at,
                       {"name", "type", "parent", "position", "rotation", "lens", "modifiers"}))
            return false;
        if (!j.contains("name") || !j["name"].is_string())
            return fail(at, "an item needs a \"name\"");
        out.name = j["name"].get<std::string>();
        if (out.name.find('\0') != std::string::npos)
            return fail(at + "/name", "a name may not hold a zero character");
        if (!j.contains("type") || !j["type"].is_string())
            return fail(at, "an item needs a \"type\": \"object\", \"light\" or \"camera\"");
        const std::string type = j["type"].get<std::string>();
        bool known = false;
        for (const ItemTypeName &t : kItemTypes) {
            if (type == t.name) {
                out.type = t.type;
                known = true;
            }
        }
        if (!known) return fail(at + "/type", "unknown item type \"" + type + "\"");
        // A missing parent and an explicit null both mean that the item has none.
        if (j.contains("parent") && !j["parent"].is_null()) {
            long long parent = 0;
            // The limit is the full list and not the items read so far, so a child may come before
            // its parent: in a list of 3, indices 0 to 2 are accepted. An item naming itself
            // passes here and is caught by the cycle check in scene().
            if (!integer(j["parent"], at + "/parent", 0, static_cast<long long>(count) - 1, parent))
                return fail(at + "/parent", "the parent is not the index of an item");
            out.parent = static_cast<int>(parent);
        }
        for (int g = 0; g < 2; ++g) {
            if (!j.contains(kTrackGroups[g])) continue;
            const json &group = j[kTrackGroups[g]];
            const std::string here = at + "/" + kTrackGroups[g];
            if (!group.is_object()) return fail(here, "expected an object of key tracks");
            if (!only_keys(group, here, {kTrackNames[g][0], kTrackNames[g][1], kTrackNames[g][2]}))
                return false;
            for (int t = 0; t < 3; ++t) {
                // Tracks that are absent stay without keys, which matches scene_text() leaving out
                // empty ones.
                if (!group.contains(kTrackNames[g][t])) continue;
                std::vector<Key> &track = g == 0 ? out.position[t] : out.rotation[t];
                if (!keys(group[kTrackNames[g][t]], here + "/" + kTrackNames[g][t], track))
                    return false;
            }
        }
        if (j.contains("lens")) {
            if (!lens(j["lens"], at + "/lens", out.lens)) return false;
        }
        if (j.contains("modifiers")) {
            const json &mods = j["modifiers"];
            if (!mods.is_array()) return fail(at + "/modifiers", "expected a list of modifiers");
            for (std::size_t i = 0; i < mods.size(); ++i) {
                SceneModifierData m;
                if (!modifier(mods[i], at + "/modifiers/" + std::to_string(i), m)) return false;
                out.modifiers.push_back(std::move(m));
            }
        }
        return true;
    }

    bool scene(const json &j, SceneData &out) {
        if (!j.is_object()) return fail("", "expected a scene object");
        if (!only_keys(j, "", {"format", "version", "frame_rate", "frame_range", "items"}))
            return false;
        // An entry that is not a string compares unequal to the name, so it needs no type check of
        // its own.
        if (!j.contains("format") || j["format"] != kSceneFormatName)
            return fail("/format", std::string("not a scene file (\"format\" is not \"") +
                                       kSceneFormatName + "\")");
        long long version = 0;
        if (!j.contains("version")) return fail("", "the file has no \"version\"");
        // The upper limit only keeps the number reasonable; a version between this host's own and
        // the limit gets the clearer message below.
        if (!integer(j["version"], "/version", 1, 1000000, version)) return false;
        if (version > kSceneFormatVersion)
            return fail("/version", "version " + std::to_string(version) +
                                        " is newer than this host reads (" +
                                        std::to_string(kSceneFormatVersion) + ")");
        if (!j.contains("frame_rate")) return fail("", "the file has no \"frame_rate\"");
        if (!real(j["frame_rate"], "/frame_rate", out.frame_rate)) return false;
        const std::string rate_problem = host::frame_rate_problem(out.frame_rate);
        if (!rate_problem.empty()) return fail("/frame_rate", rate_problem);
        if (!j.contains("frame_range")) return fail("", "the file has no \"frame_range\"");
        const json &range = j["frame_range"];
        if (!range.is_array() || range.size() != 2)
            return fail("/frame_range", "expected [first, last]");
        long long first = 0, last = 0;
        // The 32-bit limits make the later casts to int exact and keep the frame count, computed
        // in long long, from overflowing.
        if (!integer(range[0], "/frame_range/0", INT32_MIN, INT32_MAX, first) ||
            !integer(range[1], "/frame_range/1", INT32_MIN, INT32_MAX, last))
            return false;
        // Both ends count, so [0, 24] holds 25 frames.
        if (last - first + 1 > kMaxSceneFrames)
            return fail("/frame_range",
                        "the range [" + std::to_string(first) + ", " + std::to_string(last) +
                            "] holds " + std::to_string(last - first + 1) +
                            " frames; a scene holds at most " + std::to_string(kMaxSceneFrames));
        out.frame_start = static_cast<int>(first);
        out.frame_end = static_cast<int>(last);
        if (!j.contains("items") || !j["items"].is_array())
            return fail("", "the file has no \"items\" list");
        const json &items = j["items"];
        for (std::size_t i = 0; i < items.size(); ++i) {
            SceneItemData item_data;
            if (!item(items[i], "/items/" + std::to_string(i), items.size(), item_data))
                return false;
            out.items.push_back(std::move(item_data));
        }
        // Parents must not form a cycle.
        for (std::size_t i = 0; i < out.items.size(); ++i) {
            int p = out.items[i].parent;
            // Follows the parents upwards until an item has none. This runs after all items are
            // read, because a parent may come later in the list.
            for (std::size_t steps = 0; p >= 0; ++steps) {
                // Coming back to item i shows a cycle through it. The step limit catches a cycle
                // further up that never returns to i: with parents 0 to 1, 1 to 2 and 2 to 1, the
                // walk from 0 circles between 1 and 2 until more than 3 steps are taken.
                if (static_cast<std::size_t>(p) == i || steps > out.items.size())
                    return fail("/items/" + std::to_string(i) + "/parent",
                                "the parents form a cycle");
                p = out.items[static_cast<std::size_t>(p)].parent;
            }
        }
        return true;
    }

private:
    std::vector<Fault> &faults_;
};

// The library's document builder, keeping the place and text of the first fault instead
// of throwing, so that a number too large for a double is reported by its line and column
// as a syntax error is.
class LocatingDomParser : public nlohmann::detail::json_sax_dom_parser<json> {
public:
    // The false turns off the base class's own throwing. parse_error() below hides the base's
    // function and is not virtual, so sax_parse() has to be given this type itself, not the base.
    explicit LocatingDomParser(json &doc) : json_sax_dom_parser(doc, false) {}
    template <class Exception>
    bool parse_error(std::size_t position, const std::string &token, const Exception &ex) {
        // A syntax error is placed at the character that broke it (the last one read); a
        // number out of range at its first character.
        const bool whole_token = std::is_same_v<Exception, json::out_of_range>;
        // For the text [1e999] the library reports position 6 and a token of 5 characters, giving
        // offset 1, where the number starts. The size and zero tests keep the unsigned subtraction
        // from wrapping around.
        fault_offset = whole_token && position >= token.size() ? position - token.size()
                       : position > 0                          ? position - 1
                                                               : 0;
        fault_text = ex.what();
        return false;
    }
    std::size_t fault_offset = 0; ///< byte offset of the fault in the text
    std::string fault_text;       ///< the library's message
};

/// Line and column (from 1) of a byte offset.
void line_and_column(const std::string &text, std::size_t offset, std::size_t &line,
                     std::size_t &column) {
    line = 1;
    column = 1;
    for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
}

} // namespace

// --- entry points -------------------------------------------------------------------------

std::string scene_text(const SceneData &scene) {
    // The text is put together by hand to keep a fixed order of entries and one key track per line
    // group, which a plain dump of a JSON object would not give. Numbers and names still go
    // through the library for exact digits and escapes.
    Writer w;
    w.line(0, "{");
    w.line(1, std::string("\"format\": ") + quoted(kSceneFormatName) + ",");
    w.line(1, "\"version\": " + std::to_string(kSceneFormatVersion) + ",");
    w.line(1, "\"frame_rate\": " + double_text(scene.frame_rate) + ",");
    w.line(1, "\"frame_range\": [" + std::to_string(scene.frame_start) + ", " +
                  std::to_string(scene.frame_end) + "],");
    if (scene.items.empty()) {
        w.line(1, "\"items\": []");
    } else {
        w.line(1, "\"items\": [");
        for (std::size_t i = 0; i < scene.items.size(); ++i) {
            const SceneItemData &item = scene.items[i];
            w.line(2, "{");
            // The entries are collected first because several are optional: only when all are
            // known is it clear which one goes without a comma.
            std::vector<std::string> fields;
            fields.push_back("\"name\": " + quoted(item.name));
            fields.push_back(std::string("\"type\": \"") + type_name(item.type) + "\"");
            // Any negative parent means none and is left out.
            if (item.parent >= 0) fields.push_back("\"parent\": " + std::to_string(item.parent));
            for (int g = 0; g < 2; ++g) {
                const std::vector<Key> *tracks = g == 0 ? item.position : item.rotation;
                std::string group;
                for (int t = 0; t < 3; ++t) {
                    if (tracks[t].empty()) continue;
                    if (!group.empty()) group += ", ";
                    group += std::string("\"") + kTrackNames[g][t] +
                             "\": " + Writer::keys_text(tracks[t]);
                }
                if (!group.empty())
                    fields.push_back(std::string("\"") + kTrackGroups[g] + "\": {" + group + "}");
            }
            // Only cameras get a lens entry, although the reader accepts and checks one on any
            // item.
            if (item.type == LWI_CAMERA) fields.push_back("\"lens\": " + lens_text(item.lens));
            const bool has_mods = !item.modifiers.empty();
            // Modifiers span several lines and are written after the other fields, so the last
            // field still needs a comma when modifiers follow.
            for (std::size_t f = 0; f < fields.size(); ++f)
                w.line(3, fields[f] + (f + 1 < fields.size() || has_mods ? "," : ""));
            if (has_mods) {
                w.line(3, "\"modifiers\": [");
                for (std::size_t m = 0; m < item.modifiers.size(); ++m) {
                    const SceneModifierData &mod = item.modifiers[m];
                    w.line(4, "{");
                    w.line(5, "\"server\": " + quoted(mod.server) + ",");
                    if (mod.blocks.empty()) {
                        w.line(5, "\"blocks\": []");
                    } else {
                        w.line(5, "\"blocks\": [");
                        w.items(6, mod.blocks);
                        w.line(5, "]");
                    }
                    w.line(4, m + 1 < item.modifiers.size() ? "}," : "}");
                }
                w.line(3, "]");
            }
            w.line(2, i + 1 < scene.items.size() ? "}," : "}");
        }
        w.line(1, "]");
    }
    w.line(0, "}");
    return w.out;
}

// Works in two passes: the library checks the syntax and builds the document, then Reader checks
// its meaning. Syntax faults are reported by line and column, faults of meaning by JSON path.
// `out` is assigned only when both succeed.
bool parse_scene_text(const std::string &text, const std::string &file_name, SceneData &out,
                      std::string &error) {
    json doc;
    LocatingDomParser sax(doc);
    bool parsed_ok = false;
    // Faults in the text arrive through the handler and a false result; the catch turns an
    // exception that still escapes into an ordinary failure.
    try {
        parsed_ok = json::sax_parse(text, &sax);
    } catch (const std::exception &e) {
        error = file_name + ": " + e.what();
        return false;
    }
    if (!parsed_ok) {
        std::size_t line = 1, column = 1;
        line_and_column(text, sax.fault_offset, line, column);
        // The library's text is "[json.exception.KIND] parse error at line L, column C:
        // PROBLEM" or "[json.exception.KIND] PROBLEM"; keep the problem.
        std::string what = sax.fault_text;
        const std::size_t at_column = what.find("column");
        // "column" is looked for first, since a syntax message also holds the "] " of its prefix
        // and would be cut too early. Both separators are two characters long.
        // "[json.exception.out_of_range.406] number overflow parsing '1e999'" is reduced to
        // "number overflow parsing '1e999'".
        const std::size_t cut =
            at_column != std::string::npos ? what.find(": ", at_column) : what.find("] ");
        if (cut != std::string::npos) what = what.substr(cut + 2);
        error = file_name + ": line " + std::to_string(line) + ", column " +
                std::to_string(column) + ": " + what;
        return false;
    }
    std::vector<Fault> faults;
    Reader reader(faults);
    SceneData parsed;
    if (!reader.scene(doc, parsed)) {
        // front() is valid because the reader returns false only after fail() has stored a fault.
        error = file_name + ": at " + faults.front().place + ": " + faults.front().problem;
        return false;
    }
    out = std::move(parsed);
    return true;
}

} // namespace tavencam::exchange
