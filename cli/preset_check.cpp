// A user preset file as the module will read it (see cli/preset_check.h).
#include "cli/preset_check.h"
#include "cli/bake.h"
#include "engine/settings.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>

namespace tavencam::cli {

namespace {

// The module reads a file in pieces of this many characters at most (and a key of at
// most 127), as its own reading does.
constexpr std::size_t kPieceChars = 511;

// Decides how the numbers after a key are judged: a value uses the first one, a count sets how
// many points of its curve are taken, and a point needs two.
enum class KeyKind { value, count, point };

struct KeyInfo {
    // Points into kSettings. Both keys of a curve carry the same row, so the row's address can tie
    // its count line to its point lines.
    const SettingRow *row = nullptr;
    KeyKind kind = KeyKind::value;
};

const std::map<std::string, KeyInfo> &preset_keys() {
    static const std::map<std::string, KeyInfo> keys = [] {
        std::map<std::string, KeyInfo> m;
        for (const SettingRow &row : kSettings) {
            if (row.kind == SettingKind::curve) {
                // A curve row gets no key under its bare name: a row named ease would give
                // ease_count and ease_pt, and a line starting with ease alone would be unknown.
                m[std::string(row.name) + "_count"] = {&row, KeyKind::count};
                m[std::string(row.name) + "_pt"] = {&row, KeyKind::point};
            } else {
                m[row.name] = {&row, KeyKind::value};
            }
        }
        return m;
    }();
    return keys;
}

std::string lower(std::string s) {
    // tolower is undefined for a negative char, hence the cast to unsigned char.
    for (char &c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::vector<std::string> words(const std::string &piece) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < piece.size()) {
        while (i < piece.size() && std::isspace(static_cast<unsigned char>(piece[i])) != 0) ++i;
        const std::size_t start = i;
        while (i < piece.size() && std::isspace(static_cast<unsigned char>(piece[i])) == 0) ++i;
        if (i > start) out.push_back(piece.substr(start, i - start));
    }
    return out;
}

std::string number_text(double v) {
    char text[40];
    // to_chars gives the shortest text that reads back as the same double, with a point in any
    // locale. It writes no terminator, so the string is cut at end.ptr.
    const auto end = std::to_chars(text, text + sizeof text, v);
    return std::string(text, end.ptr);
}

std::string quoted(const std::string &s) {
    return "\"" + s + "\"";
}

} // namespace

// Each pass takes one piece through the blank, key, number and kind checks in that order. A note
// that the line is skipped ends the pass, while a note on a taken line may be followed by others,
// so one line can give several. The line number, the continuation flag and the curve tallies carry
// over from pass to pass.
std::vector<PresetNote> check_preset_text(const std::string &text) {
    std::vector<PresetNote> notes;
    const auto &keys = preset_keys();
    std::vector<std::string> key_names;
    for (const auto &entry : keys) key_names.push_back(entry.first);
    // A curve missing from counts has had no count line yet, and its points are then not limited.
    std::map<const SettingRow *, int> counts, points; // per curve: its count, points taken

    int line = 1;
    bool continued = false; // the piece goes on a line longer than a piece
    std::size_t at = 0;
    while (at < text.size()) {
        // One piece as the module reads it: through the line break, or 511 characters.
        std::size_t end = text.find('\n', at);
        end = end == std::string::npos ? text.size() : end + 1;
        // A line of 600 characters and its break becomes pieces of 511 and 90, both reported under
        // the same line number.
        if (end - at > kPieceChars) end = at + kPieceChars;
        const std::string piece = text.substr(at, end - at);
        const bool ends_line = !piece.empty() && piece.back() == '\n';
        const int this_line = line;
        const bool is_continuation = continued;
        at = end;
        continued = !ends_line;
        if (ends_line) ++line;
        auto note = [&](bool taken, const std::string &why) {
            std::string t = why;
            if (is_continuation)
                t += " (a line longer than 511 characters: the module reads the rest as a line "
                     "of its own)";
            notes.push_back({this_line, taken, t});
        };

        char key[128] = {};
        double a = 0.0, b = 0.0;
        // The width 127 leaves room for the terminator in key. got is 1 for a key without a
        // number, 2 or 3 with numbers, and below 1 for a blank piece.
        const int got = std::sscanf(piece.c_str(), "%127s %lf %lf", key, &a, &b);
        const std::vector<std::string> w = words(piece);
        if (got < 1 || w.empty()) continue; // a blank line
        const std::string shown =
            quoted(w.size() > 3 ? w[0] + " " + w[1] + " " + w[2] + " ..."
                                : piece.substr(0, piece.find_last_not_of(" \t\r\n") + 1));
        const auto found = keys.find(key);
        if (found == keys.end()) {
            std::string why = shown + ": ";
            if (std::string(key).size() != w[0].size())
                why += "a key longer than 127 characters";
            else if (std::isalpha(static_cast<unsigned char>(key[0])) == 0)
                why += "not a setting line";
            else {
                why += "no setting has the key " + quoted(key);
                std::string same_but_case;
                for (const std::string &k : key_names)
                    if (lower(k) == lower(key)) same_but_case = k;
                why += same_but_case.empty()
                           ? nearest_text(key, key_names)
                           : " (keys are exact, in lower case: " + quoted(same_but_case) + ")";
            }
            note(false, why + "; the line is skipped");
            continue;
        }
        const KeyInfo &info = found->second;
        if (got < 2) {
            note(false, shown + ": " +
                            (w.size() < 2 ? std::string("no value after the key")
                                          : quoted(w[1]) + " is not a number") +
                            "; the line is skipped");
            continue;
        }
        // What became of the first number's word.
        char *stop = nullptr;
        // The scan does not tell where the number ended, so strtod reads the word again: where the
        // separator is a point, 0,5 stops at the comma, with a as 0 and ",5" left over.
        std::strtod(w[1].c_str(), &stop);
        const std::string rest = stop != nullptr ? std::string(stop) : "";
        if (!rest.empty())
            note(true, shown + ": " + quoted(w[1]) + " reads as " + number_text(a) +
                           (rest[0] == ',' ? " (the decimal separator is a point)"
                                           : " (the rest, " + quoted(rest) + ", is not read)"));
        // Words such as inf and nan scan as numbers. They must stop here, because a NaN would pass
        // the comparisons below and reach the cast to int, which is undefined for it.
        if (!std::isfinite(a)) {
            note(true, shown + ": " + quoted(w[1]) + " is not a finite number");
            continue;
        }
        const SettingRow &row = *info.row;
        if (info.kind == KeyKind::count) {
            const double t = std::trunc(a);
            // Clamped before the cast, so a huge number cannot overflow int: 3.7 gives 3, -2 gives
            // 0 and 40 gives 32.
            const int n = t < 0 ? 0 : t > 32 ? 32 : static_cast<int>(t);
            if (t != a || t < 0 || t > 32)
                note(true, shown + ": a curve has 0 to 32 points; the count is taken as " +
                               std::to_string(n));
            counts[&row] = n;
            // A repeated count line starts the curve's tally again.
            points[&row] = 0;
            continue;
        }
        if (info.kind == KeyKind::point) {
            if (got < 3) {
                note(false, shown + ": a point needs its x and its value; the line is skipped");
                continue;
            }
            const auto count = counts.find(&row);
            // With a count of 2, the third point line finds 2 already taken and is skipped.
            if (count != counts.end() && points[&row] >= count->second) {
                note(false, shown + ": the curve's count line gives " +
                                std::to_string(count->second) +
                                " points, and this one is past them; the line is skipped");
                continue;
            }
            ++points[&row];
            continue;
        }
        if (w.size() > 2)
            note(true, shown + ": only the first number is read; " + quoted(w[2]) +
                           (w.size() > 3 ? " and what follows are" : " is") + " not");
        // Truncation is toward zero, so 2.7 becomes 2 and -2.7 becomes -2.
        if (row.kind != SettingKind::real && a != std::trunc(a))
            note(true, shown + ": " + std::string(row.name) + " is a whole number; " +
                           number_text(a) + " is taken as " + number_text(std::trunc(a)));
        // The checks below judge the number as taken: a switch given as 1.5 counts as 1 and gets
        // no switch note, just the one on its fraction.
        const double v = row.kind != SettingKind::real ? std::trunc(a) : a;
        if (row.kind == SettingKind::flag && v != 0.0 && v != 1.0)
            note(true, shown + ": " + std::string(row.name) + " is a switch, 0 or 1");
        else if (row.range.shown && (v < row.range.min || v > row.range.max))
            note(true, shown + ": outside the panel's range " + std::to_string(row.range.min) +
                           " to " + std::to_string(row.range.max) + " (" + row.unit +
                           "); the module takes it as it is");
    }
    return notes;
}

} // namespace tavencam::cli
