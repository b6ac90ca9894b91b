/// The host's panel toolkit "LWXPanel 2": view panels that read and write a module's
/// instance through the module's get and set functions.
///
/// A `PanelToolkit` serves the `LWXPanelFuncs` record under "LWXPanel 2" in its host's
/// globals for as long as it lives; the service functions reach the most recently built
/// toolkit (a lookup record carries no context). A panel handle (LWXPanelID) is the address
/// of an `XPanel`; a handle the toolkit never gave out, or one already destroyed, is
/// reported in the host's diagnostics and ignored.
///
/// `create` copies the control list, `describe` the data descriptions and the get and set
/// functions, `hint` decodes a hint array into the panel's model (title, groups, tabs,
/// rows, ranges, popups, buttons): each tag's low byte is its number of fixed arguments,
/// bit 0x80 marks a trailing list ended by 0. An unknown tag, a list longer than
/// `kMaxHintList` entries or an array longer than `kMaxHintWords` words stops the
/// decoding with a problem naming the tag and its position (`PanelModel::problems`, also
/// reported as diagnostics under `kPanelCheck`).
///
/// The toolkit keeps the value each control shows, read through the module's get function:
/// integers, doubles, texts, and for "float-env" controls the channel's value at the
/// toolkit's current time through the host's variant-parameter service, with whether its
/// envelope has keys. Driving a panel (set a value, choose a popup entry, press a button)
/// calls the module as a user's edit would and then honours the set function's refresh
/// code: 0 and 1 re-read the control, 4 (LWXPRC_FULL) re-reads every control. Rendering as
/// text is panel_text.h, as pictures panel_render.h.
#ifndef TAVENCAM_HOST_XPANEL_H
#define TAVENCAM_HOST_XPANEL_H

#include "sdk/lwxpanel.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tavencam::host {

class Host;

/// Diagnostics check of the panel toolkit (hint problems, bad panel handles).
inline constexpr const char *kPanelCheck = "panel";
/// Longest trailing list of a hint, and longest hint array, the decoder reads.
inline constexpr std::size_t kMaxHintList = 4096;
inline constexpr std::size_t kMaxHintWords = 65536;

/// One control of a panel, with everything its hints said about it.
struct PanelControl {
    unsigned long id = 0;
    std::string label;
    std::string ctrl_class; ///< "iBoolean", "float-env", "iPopChoice", "vButton", ...
    std::string datatype;   ///< from the data descriptions; empty for controls without a value
    bool has_range = false;
    int range_min = 0, range_max = 0, range_step = 0;
    LWXPanelPopCntFunc *pop_count = nullptr;
    LWXPanelPopNameFunc *pop_name = nullptr;
    LWXPanelBtnClickFunc *click = nullptr;
    int row = -1;            ///< index into `PanelModel::rows`, -1 when on a line of its own
    unsigned long group = 0; ///< the group that lists it, 0 for none
};

struct PanelGroup {
    unsigned long id = 0;
    std::string label;
    std::vector<unsigned long> members; ///< controls (or groups), in order
};

/// What the panel's tables and hints describe.
struct PanelModel {
    std::string title;
    unsigned long tab_set = 0;
    std::vector<unsigned long> tabs;              ///< groups shown as tabs, in order
    std::vector<PanelGroup> groups;               ///< in order of first mention
    std::vector<std::vector<unsigned long>> rows; ///< controls side by side, in hint order
    std::vector<PanelControl> controls;           ///< in control list order
    std::vector<std::string> problems;            ///< what the decoder refused, in order

    const PanelControl *control(unsigned long id) const;
    PanelControl *control(unsigned long id);
    const PanelGroup *group(unsigned long id) const;
    /// The tab group that lists the control, or null.
    const PanelGroup *tab_of(unsigned long control_id) const;
};

/// The value a control shows, as last read through the module's get function.
struct ShownValue {
    enum class Kind { none, integer, number, channel, text };
    Kind kind = Kind::none; ///< none: no value (a button, or get answered null)
    int integer = 0;
    double number = 0.0; ///< "float", or a channel's value at the toolkit's time
    bool keyed = false;  ///< channel: its envelope has keys
    std::string text;
};

/// One panel. Its address is the LWXPanelID handed to the module.
class XPanel {
public:
    LWXPanelID id() { return reinterpret_cast<LWXPanelID>(this); }
    int type() const { return type_; }
    bool destroyed() const { return destroyed_; }
    const PanelModel &model() const { return model_; }
    void *instance() const { return instance_; }
    /// The data stored under an identifier with setData (null when none).
    void *data(unsigned long id) const;
    /// The value a control shows now.
    const ShownValue &shown(unsigned long id) const;
    /// The module's get and set functions given by `describe` (null before).
    LWXPanelGetFunc *get_function() const { return get_; }
    LWXPanelSetFunc *set_function() const { return set_; }

    /// The refresh code of the last set, and how many full refreshes happened.
    int last_refresh_code() const { return last_refresh_; }
    int full_refreshes() const { return full_refreshes_; }

private:
    friend class PanelToolkit;
    static constexpr std::uint32_t kMagic = 0x5850414Eu;
    std::uint32_t magic_ = kMagic;
    int type_ = 0;
    bool destroyed_ = false;
    PanelModel model_;
    LWXPanelGetFunc *get_ = nullptr;
    LWXPanelSetFunc *set_ = nullptr;
    void *instance_ = nullptr;
    std::map<unsigned long, void *> data_;
    std::map<unsigned long, ShownValue> shown_;
    int last_refresh_ = 0;
    int full_refreshes_ = 0;
};

/// Result of driving a panel: `ok` false with a message for a request the panel cannot
/// take (no such control, not a popup, entry out of range, not a number...).
struct PanelOutcome {
    bool ok = false;
    std::string error;
    int refresh = 0;           ///< the refresh code the set function returned (sets only)
    unsigned long control = 0; ///< the control that was set or pressed (when ok)
};

class PanelToolkit {
public:
    /// Builds the toolkit and serves it as "LWXPanel 2" in the host's globals.
    explicit PanelToolkit(Host &host);
    /// Withdraws "LWXPanel 2" and destroys the panels left.
    ~PanelToolkit();
    PanelToolkit(const PanelToolkit &) = delete;
    PanelToolkit &operator=(const PanelToolkit &) = delete;

    static PanelToolkit *current() { return current_; }
    LWXPanelFuncs *funcs() { return &funcs_; }
    Host &host() { return host_; }

    /// The time (seconds) at which "float-env" controls show and edit their channels.
    /// Changing it re-reads every live panel.
    double time() const { return time_; }
    void set_time(double seconds);

    /// The live panel behind a handle, or null (foreign or destroyed handles).
    XPanel *panel_from(LWXPanelID id) const;
    /// Every panel created, destroyed ones included, in creation order.
    const std::vector<std::unique_ptr<XPanel>> &panels() const { return panels_; }

    // --- driving, as a user does ------------------------------------------------------
    /// Finds a control by identifier ("0x8100" or "33024"), by label ("Shake Amount"), or
    /// by tab and label ("User/Preset"); a label that several controls share must be
    /// qualified by its tab. Null with a message when there is no single such control.
    const PanelControl *find_control(const XPanel &panel, const std::string &ref,
                                     std::string &error) const;
    /// Types a value into a control: a whole number for "integer" controls (0/1, "on"/"off"
    /// for switches), a number for "float" and "float-env" controls, an entry (name or
    /// index) for popups. A "float-env" edit goes to the channel first (its base value, or
    /// a key at the current time when the channel is keyed), then to the set function.
    PanelOutcome set_value(XPanel &panel, const std::string &ref, const std::string &text);
    /// Chooses a popup entry by its name or its index. A label that several popups share
    /// needs no tab when exactly one of them has an entry of that name.
    PanelOutcome choose(XPanel &panel, const std::string &ref, const std::string &entry);
    /// Presses a button: calls its click function with the panel and the control.
    PanelOutcome press(XPanel &panel, const std::string &ref);
    /// The entries of a popup now (its count and name functions).
    std::vector<std::string> popup_entries(const PanelControl &control);
    /// Re-reads every control of the panel.
    void refresh(XPanel &panel);

    // --- service entries (the record's functions forward here) ----------------------------
    LWXPanelID create(int type, const LWXPanelControl *controls);
    void destroy(LWXPanelID panel);
    void describe(LWXPanelID panel, const LWXPanelDataDesc *data, LWXPanelGetFunc *get,
                  LWXPanelSetFunc *set);
    void hint(LWXPanelID panel, unsigned long id, LWXPanelHint *hints);
    void *get_data(LWXPanelID panel, unsigned long id);
    void set_data(LWXPanelID panel, unsigned long id, void *data);
    void view_inst(LWXPanelID panel, void *instance);
    void view_refresh(LWXPanelID panel);
    /// Form panels and modal opening are not served: reported, answering null or 0.
    void unsupported(const char *what);

private:
    XPanel *live(LWXPanelID id, const char *what);
    void decode_hints(XPanel &panel, LWXPanelHint *hints);
    void read(XPanel &panel, const PanelControl &control);
    PanelOutcome set_int(XPanel &panel, const PanelControl &control, int value);
    PanelOutcome set_number(XPanel &panel, const PanelControl &control, double value);
    PanelOutcome after_set(XPanel &panel, const PanelControl &control, int code);
    /// The one popup labelled `label` that lists `entry` by name; null for none or several.
    const PanelControl *popup_with_entry(XPanel &panel, const std::string &label,
                                         const std::string &entry);
    void problem(XPanel &panel, std::string text);

    static PanelToolkit *current_;
    PanelToolkit *previous_ = nullptr;
    Host &host_;
    LWXPanelFuncs funcs_{};
    double time_ = 0.0;
    std::vector<std::unique_ptr<XPanel>> panels_;
};

} // namespace tavencam::host

#endif
