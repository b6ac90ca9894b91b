/// What `bake` (and `preview`) add around the bake itself: the controls' values and keys
/// through the module's panel and channels, the check of a user preset file, and the
/// report for scripts.
#ifndef TAVENCAM_CLI_BAKE_EXTRAS_H
#define TAVENCAM_CLI_BAKE_EXTRAS_H

#include "cli/controls.h"
#include "host/host.h"

#include <string>
#include <vector>

namespace tavencam::cli {

/// Types each "CONTROL=VALUE" of `sets`, then keys each "CONTROL=V@F,..." of `keys`, on
/// every item of `items` through its settings panel and channels (set_control,
/// key_control). `applied` gets one line per item and request. A refused name or value
/// is `usage`.
Outcome apply_control_values(host::Host &host, const std::vector<host::Item *> &items,
                             const std::vector<std::string> &sets,
                             const std::vector<std::string> &keys,
                             std::vector<std::string> &applied, std::string &error);

/// One setting of an item as the report gives it.
struct SettingValue {
    std::string key;  ///< preset key
    std::string json; ///< its value as JSON text (number, true/false, or a popup's entry)
    bool keyed = false;
};
/// The settings of `item` now, read through its panel (time 0) and its channels.
std::vector<SettingValue> item_settings(host::Host &host, host::Item &item);

/// Everything `bake --report` writes.
struct BakeReport {
    std::string command; ///< "bake" or "preview"
    std::string input;
    std::vector<std::string> items; ///< the items the settings and per-item files are for
    int first = 0, last = 0;        ///< the frames baked
    long long frames = 0;
    double frame_rate = 0.0;
    std::vector<std::string> applied;                ///< what the command line set
    std::vector<std::vector<SettingValue>> settings; ///< per item
    std::vector<std::string> lines;                  ///< the "Wrote PATH: ..." lines
    std::vector<std::string> warnings;
    double seconds = 0.0;
};

/// Writes the report as JSON to `path` (complete or not at all): every output's path, size
/// and SHA-256 read back from the files written.
bool write_bake_report(const std::string &path, const BakeReport &report, std::string &error);

} // namespace tavencam::cli

#endif
