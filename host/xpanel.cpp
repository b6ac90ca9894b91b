// The panel toolkit: panel records, hint decoding, value reading and driving.
//
// Index
//   The record's functions   the panel function table the module calls, forwarding to
//                            the current toolkit
//   Hint and text helpers    hint words and arguments, known tags, number parsing
//   Model                    control and group lookup, a panel's data and shown values
//   Toolkit                  panel creation and destruction, hint decoding, data and
//                            instance exchange, refresh and reading values back
//   Driving                  popup entries, setting integers and numbers, choosing a
//                            popup entry, pressing a button
#include "host/xpanel.h"

#include "host/value_rules.h"

#include "host/host.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace tavencam::host {

// Plays the host's side of a module's panels: it records what the module declares, then operates
// the controls by reference and text. The module's calls arrive through free functions that reach
// the toolkit through `current_`. Creating, describing and hinting a panel, in that order, fill
// the PanelModel that later lookups use. Giving the panel an instance reads its described controls
// through the module's get function into `shown_`. Driving finds a control, calls the module's set
// or click function and, after a set, reads values back.
PanelToolkit *PanelToolkit::current_ = nullptr;

namespace {

// Null while no toolkit exists; the functions below then do nothing, or return null or 0.
PanelToolkit *toolkit() {
    return PanelToolkit::current();
}

// --- the record's functions -----------------------------------------------------------
void xp_destroy(LWXPanelID panel) {
    if (PanelToolkit *t = toolkit()) t->destroy(panel);
}
LWXPanelID xp_create(int type, LWXPanelControl *controls) {
    PanelToolkit *t = toolkit();
    return t != nullptr ? t->create(type, controls) : nullptr;
}
void xp_describe(LWXPanelID panel, LWXPanelDataDesc *data, LWXPanelGetFunc *get,
                 LWXPanelSetFunc *set) {
    if (PanelToolkit *t = toolkit()) t->describe(panel, data, get, set);
}
void xp_hint(LWXPanelID panel, unsigned long id, LWXPanelHint *hints) {
    if (PanelToolkit *t = toolkit()) t->hint(panel, id, hints);
}
void *xp_get_data(LWXPanelID panel, unsigned long id) {
    PanelToolkit *t = toolkit();
    return t != nullptr ? t->get_data(panel, id) : nullptr;
}
void xp_set_data(LWXPanelID panel, unsigned long id, void *data) {
    if (PanelToolkit *t = toolkit()) t->set_data(panel, id, data);
}
// There is no form panel to ask, because create refuses that type, so the call is reported and
// answered with null.
void *xp_form_get(LWXPanelID, unsigned long) {
    if (PanelToolkit *t = toolkit()) t->unsupported("formGet");
    return nullptr;
}
void xp_form_set(LWXPanelID, unsigned long, void *) {
    if (PanelToolkit *t = toolkit()) t->unsupported("formSet");
}
void xp_view_inst(LWXPanelID panel, void *inst) {
    if (PanelToolkit *t = toolkit()) t->view_inst(panel, inst);
}
void xp_view_refresh(LWXPanelID panel) {
    if (PanelToolkit *t = toolkit()) t->view_refresh(panel);
}
int xp_post(LWXPanelID) {
    if (PanelToolkit *t = toolkit()) t->unsupported("post");
    return 0;
}
int xp_open(LWXPanelID) {
    if (PanelToolkit *t = toolkit()) t->unsupported("open");
    return 0;
}

// --- hint and text helpers ---------------------------------------------------------------
std::string hex(unsigned long long value) {
    // A 64-bit value needs at most 19 bytes here: the prefix, sixteen digits and the terminator.
    char text[32];
    std::snprintf(text, sizeof text, "0x%llX", value);
    return text;
}

// A hint array is a run of pointer-sized words in which tags, identifiers and integers travel as
// pointers. These three helpers turn a word back into the number it carries.
std::uintptr_t word(LWXPanelHint hint) {
    return reinterpret_cast<std::uintptr_t>(hint);
}
// Going through the signed type keeps negative arguments, so a range minimum stored as -5 comes
// back as -5.
int int_arg(LWXPanelHint hint) {
    return static_cast<int>(reinterpret_cast<std::intptr_t>(hint));
}
unsigned long id_arg(LWXPanelHint hint) {
    return static_cast<unsigned long>(word(hint));
}

// decode_hints stops at a tag outside this set instead of taking a length from it. A tag added
// here also needs a case in that function's switch, or it is stepped over without effect.
bool known_tag(std::uintptr_t tag) {
    switch (tag) {
    case XPTAG_LABEL:
    case XPTAG_POPFUNCS:
    case XPTAG_LEFT:
    case XPTAG_GROUP:
    case XPTAG_TABS:
    case XPTAG_RANGE:
    case XPTAG_BUTNOTIFY:
        return true;
    default:
        return false;
    }
}

// Parses a whole number (decimal or 0x hexadecimal) filling the whole text.
bool parse_long(const std::string &text, long &out) {
    if (text.empty()) return false;
    errno = 0;
    char *end = nullptr;
    // Base 0 lets the prefix choose the base: "16" and "0x10" both give 16, while "010" gives 8.
    const long value = std::strtol(text.c_str(), &end, 0);
    // `end` must have reached the terminator, so "12px" is refused, and `out` is written only on
    // success; choose relies on that for its -1.
    if (errno != 0 || end == text.c_str() || *end != '\0') return false;
    out = value;
    return true;
}

bool parse_double(const std::string &text, double &out) {
    if (text.empty()) return false;
    errno = 0;
    char *end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // An overflow such as "1e999" sets errno and is refused here, whereas "inf" and "nan" parse
    // and are left to set_value's finite test.
    if (errno != 0 || end == text.c_str() || *end != '\0') return false;
    out = value;
    return true;
}

PanelOutcome failure(std::string text) {
    PanelOutcome out;
    out.error = std::move(text);
    return out;
}

// Calls into the module on behalf of the panel's instance, so that channels the module
// creates meanwhile are attributed to it.
class ServingPanel {
public:
    ServingPanel(Host &host, void *instance) : host_(host) {
        host_.channels().set_current_owner(instance);
    }
    // Clears the owner rather than restoring an earlier one, so each scope is kept to the module
    // call it wraps and ends before values are read back.
    ~ServingPanel() { host_.channels().set_current_owner(nullptr); }
    ServingPanel(const ServingPanel &) = delete;
    ServingPanel &operator=(const ServingPanel &) = delete;

private:
    Host &host_;
};

} // namespace

// --- model ------------------------------------------------------------------------------

const PanelControl *PanelModel::control(unsigned long id) const {
    for (const PanelControl &c : controls)
        if (c.id == id) return &c;
    return nullptr;
}

PanelControl *PanelModel::control(unsigned long id) {
    for (PanelControl &c : controls)
        if (c.id == id) return &c;
    return nullptr;
}

const PanelGroup *PanelModel::group(unsigned long id) const {
    for (const PanelGroup &g : groups)
        if (g.id == id) return &g;
    return nullptr;
}

// Looks only at the direct members of each tab's group, in tab order, and the first tab holding
// the control wins. Null means the control is on no tab.
const PanelGroup *PanelModel::tab_of(unsigned long control_id) const {
    for (unsigned long tab : tabs) {
        const PanelGroup *g = group(tab);
        // XPTAG_TABS keeps identifiers that have no group, after reporting them, so a missing one
        // is passed over here.
        if (g == nullptr) continue;
        for (unsigned long m : g->members)
            if (m == control_id) return g;
    }
    return nullptr;
}

void *XPanel::data(unsigned long id) const {
    auto it = data_.find(id);
    return it != data_.end() ? it->second : nullptr;
}

const ShownValue &XPanel::shown(unsigned long id) const {
    // Static, so the returned reference stays valid for a control that has never been read.
    static const ShownValue kNone{};
    auto it = shown_.find(id);
    return it != shown_.end() ? it->second : kNone;
}

// --- toolkit ------------------------------------------------------------------------------

PanelToolkit::PanelToolkit(Host &host) : previous_(current_), host_(host) {
    funcs_.version = LWXPANELS_API_VERSION;
    funcs_.destroy = xp_destroy;
    funcs_.create = xp_create;
    funcs_.describe = xp_describe;
    funcs_.hint = xp_hint;
    funcs_.getData = xp_get_data;
    funcs_.setData = xp_set_data;
    funcs_.formGet = xp_form_get;
    funcs_.formSet = xp_form_set;
    funcs_.viewInst = xp_view_inst;
    funcs_.viewRefresh = xp_view_refresh;
    funcs_.post = xp_post;
    funcs_.open = xp_open;
    // Toolkits stack: the newest serves the module's calls, and previous_ remembers the one to
    // return to.
    current_ = this;
    // The module gets the address of a member, so the table lives only as long as this toolkit;
    // the destructor withdraws it.
    host_.globals().provide(LWXPANELFUNCS_GLOBAL, &funcs_);
}

PanelToolkit::~PanelToolkit() {
    host_.globals().provide(LWXPANELFUNCS_GLOBAL, nullptr);
    // Restored without checking that this toolkit is the current one, so toolkits must be
    // destroyed in the reverse order of their construction.
    current_ = previous_;
}

// The quiet lookup: an unknown or destroyed panel gives null with no report, unlike live.
XPanel *PanelToolkit::panel_from(LWXPanelID id) const {
    for (const auto &p : panels_)
        if (p->id() == id && !p->destroyed_) return p.get();
    return nullptr;
}

// Resolves the handle of a module call. A bad handle is reported under the name of the call in
// `what` and gives null, on which the callers do nothing or return null.
XPanel *PanelToolkit::live(LWXPanelID id, const char *what) {
    for (const auto &p : panels_) {
        if (p->id() != id) continue;
        if (p->destroyed_) {
            host_.diagnostics().report(check::kBadHandle,
                                       std::string(what) + " on a destroyed panel");
            return nullptr;
        }
        return p.get();
    }
    host_.diagnostics().report(check::kBadHandle,
                               std::string(what) + " on a panel the toolkit never created");
    return nullptr;
}

void PanelToolkit::unsupported(const char *what) {
    host_.diagnostics().report(check::kOutOfOrder,
                               std::string(what) + ": the toolkit serves view panels only");
}

void PanelToolkit::problem(XPanel &panel, std::string text) {
    // The report comes first because the next line moves the text away.
    host_.diagnostics().report(kPanelCheck, text);
    panel.model_.problems.push_back(std::move(text));
}

LWXPanelID PanelToolkit::create(int type, const LWXPanelControl *controls) {
    if (type != LWXP_VIEW) {
        unsupported("create of a form panel");
        return nullptr;
    }
    auto panel = std::make_unique<XPanel>();
    panel->type_ = type;
    // A null list skips the loop and gives a panel without controls.
    for (std::size_t i = 0; controls != nullptr; ++i) {
        // Tested before the entry is read, so a list lacking its terminator is read no further
        // than kMaxHintList entries; those already taken are kept.
        if (i >= kMaxHintList) {
            problem(*panel, "control list does not end within " + std::to_string(kMaxHintList) +
                                " entries");
            break;
        }
        const LWXPanelControl &c = controls[i];
        // The list ends at an entry with all three fields empty. An entry with identifier 0 but a
        // label or class is still a control.
        if (c.cid == 0 && c.label == nullptr && c.ctrlclass == nullptr) break;
        PanelControl pc;
        pc.id = c.cid;
        // Null texts become empty strings, so later comparisons and messages need no null test.
        pc.label = c.label != nullptr ? c.label : "";
        pc.ctrl_class = c.ctrlclass != nullptr ? c.ctrlclass : "";
        panel->model_.controls.push_back(std::move(pc));
    }
    panels_.push_back(std::move(panel));
    return panels_.back()->id();
}

void PanelToolkit::destroy(LWXPanelID id) {
    // The record is only marked and stays in panels_, which lets live tell a destroyed panel from
    // one never created. A second destroy is reported for the same reason.
    if (XPanel *p = live(id, "destroy")) p->destroyed_ = true;
}

void PanelToolkit::describe(LWXPanelID id, const LWXPanelDataDesc *data, LWXPanelGetFunc *get,
                            LWXPanelSetFunc *set) {
    XPanel *p = live(id, "describe");
    if (p == nullptr) return;
    // Both functions are replaced on each call, also by null. Without a get function read shows
    // nothing, and without a set function set_value and choose fail.
    p->get_ = get;
    p->set_ = set;
    for (std::size_t i = 0; data != nullptr; ++i) {
        if (i >= kMaxHintList) {
            problem(*p, "data description list does not end within " +
                            std::to_string(kMaxHintList) + " entries");
            break;
        }
        const LWXPanelDataDesc &d = data[i];
        if (d.vid == 0 && d.name == nullptr && d.datatype == nullptr) break;
        // Descriptions are matched to controls by identifier, so their order need not follow the
        // control list.
        PanelControl *c = p->model_.control(d.vid);
        if (c == nullptr) {
            problem(*p, "data description " + std::to_string(i) + " names " + hex(d.vid) +
                            ", which is not a control");
            // Only this entry is dropped; the rest of the list still applies.
            continue;
        }
        // An empty type marks a control that holds no value: read skips it and set_value refuses
        // it.
        c->datatype = d.datatype != nullptr ? d.datatype : "";
    }
}

void PanelToolkit::hint(LWXPanelID id, unsigned long, LWXPanelHint *hints) {
    XPanel *p = live(id, "hint");
    // The identifier argument is not used, so the hints always apply to the panel as a whole.
    if (p != nullptr && hints != nullptr) decode_hints(*p, hints);
}

// Walks the array one tag at a time. Each tag word is followed by its fixed arguments and, for
// some tags, a list of identifiers ending in zero. The walk ends at XPTAG_END or at the first word
// it cannot follow, and what was decoded before that stays in the model.
void PanelToolkit::decode_hints(XPanel &panel, LWXPanelHint *hints) {
    PanelModel &m = panel.model_;
    // For tags whose target must be a control. XPTAG_LABEL and XPTAG_GROUP look controls up
    // directly instead, since their identifiers may name something else.
    auto control_at = [&](unsigned long cid, std::size_t pos,
                          std::uintptr_t tag) -> PanelControl * {
        PanelControl *c = m.control(cid);
        if (c == nullptr)
            problem(panel, "hint tag " + hex(tag) + " at position " + std::to_string(pos) +
                               " names " + hex(cid) + ", which is not a control");
        return c;
    };
    // Creates the group on first mention, so its label and its members can arrive in either order.
    // The reference holds only until the next new group, because push_back may move the vector.
    auto group_for = [&](unsigned long gid) -> PanelGroup & {
        for (PanelGroup &g : m.groups)
            if (g.id == gid) return g;
        m.groups.push_back(PanelGroup{gid, "", {}});
        return m.groups.back();
    };

    std::size_t pos = 0;
    for (;;) {
        // This bounds where a tag may start; the length of a list has its own limit below.
        if (pos >= kMaxHintWords) {
            problem(panel,
                    "hint array does not end within " + std::to_string(kMaxHintWords) + " words");
            return;
        }
        const std::uintptr_t tag = word(hints[pos]);
        if (tag == XPTAG_END) return;
        if (!known_tag(tag)) {
            problem(panel, "unknown hint tag " + hex(static_cast<unsigned long>(tag)) +
                               " at position " + std::to_string(pos));
            return;
        }
        // The tag word itself encodes how many arguments follow and whether a list comes after
        // them.
        const std::size_t nargs = static_cast<std::size_t>(XPTAG_NARGS(tag));
        LWXPanelHint *args = hints + pos + 1;
        std::vector<unsigned long> list;
        // Counts the words to step over. A tag with one argument and a list of two identifiers
        // uses 1 + 1, then 2 + 1 for the list and its zero, so the next tag is 5 words on.
        std::size_t used = 1 + nargs;
        if (XPTAG_HASLIST(tag)) {
            std::size_t n = 0;
            // Zero ends the list, so identifier 0 can never be a list member.
            while (n < kMaxHintList && word(args[nargs + n]) != 0) {
                list.push_back(id_arg(args[nargs + n]));
                ++n;
            }
            // Reaching the limit means no zero was found, so the position of the next tag is
            // unknown and decoding has to stop.
            if (n == kMaxHintList) {
                problem(panel, "the list of hint tag " + hex(static_cast<unsigned long>(tag)) +
                                   " at position " + std::to_string(pos) + " does not end within " +
                                   std::to_string(kMaxHintList) + " entries");
                return;
            }
            used += n + 1;
        }

        switch (tag) {
        case XPTAG_LABEL: {
            const unsigned long target = id_arg(args[0]);
            const char *text = static_cast<const char *>(args[1]);
            const std::string label = text != nullptr ? text : "";
            // Target 0 is the panel's title. Any other identifier is tried as a control first and
            // otherwise names a group, which is created if needed, so an unknown identifier is not
            // reported here.
            if (target == 0)
                m.title = label;
            else if (PanelControl *c = m.control(target))
                c->label = label;
            else
                group_for(target).label = label;
            break;
        }
        case XPTAG_POPFUNCS:
            if (PanelControl *c = control_at(id_arg(args[0]), pos, tag)) {
                c->pop_count = reinterpret_cast<LWXPanelPopCntFunc *>(args[1]);
                c->pop_name = reinterpret_cast<LWXPanelPopNameFunc *>(args[2]);
            }
            break;
        case XPTAG_LEFT: {
            // Taken before the push, so it equals the index the list is about to get: the first
            // XPTAG_LEFT makes row 0.
            const int row = static_cast<int>(m.rows.size());
            m.rows.push_back(list);
            for (unsigned long cid : list)
                if (PanelControl *c = control_at(cid, pos, tag)) c->row = row;
            break;
        }
        case XPTAG_GROUP: {
            const unsigned long gid = id_arg(args[0]);
            // A later hint for the same group replaces its members instead of adding to them.
            // Identifiers that are not controls stay in the list without a report.
            group_for(gid).members = list;
            for (unsigned long cid : list)
                if (PanelControl *c = m.control(cid)) c->group = gid;
            break;
        }
        case XPTAG_TABS:
            m.tab_set = id_arg(args[0]);
            m.tabs = list;
            // Checked as the tag is met, so a group must be labelled or filled earlier in the
            // hints to avoid the report. The tab list is kept either way, and tab_of looks the
            // groups up later.
            for (unsigned long gid : list)
                if (m.group(gid) == nullptr)
                    problem(panel, "hint tag " + hex(static_cast<unsigned long>(tag)) +
                                       " at position " + std::to_string(pos) + " lists " +
                                       hex(gid) + ", which is not a group");
            break;
        case XPTAG_RANGE:
            // The range is only recorded in the model; set_int passes the module values outside it
            // unchanged.
            if (PanelControl *c = control_at(id_arg(args[0]), pos, tag)) {
                c->has_range = true;
                c->range_min = int_arg(args[1]);
                c->range_max = int_arg(args[2]);
                c->range_step = int_arg(args[3]);
            }
            break;
        case XPTAG_BUTNOTIFY:
            if (PanelControl *c = control_at(id_arg(args[0]), pos, tag))
                c->click = reinterpret_cast<LWXPanelBtnClickFunc *>(args[1]);
            break;
        default:
            break;
        }
        pos += used;
    }
}

void *PanelToolkit::get_data(LWXPanelID id, unsigned long data_id) {
    XPanel *p = live(id, "getData");
    return p != nullptr ? p->data(data_id) : nullptr;
}

void PanelToolkit::set_data(LWXPanelID id, unsigned long data_id, void *data) {
    // Stores the pointer alone, without refreshing the panel; what it points to remains the
    // module's concern.
    if (XPanel *p = live(id, "setData")) p->data_[data_id] = data;
}

void PanelToolkit::view_inst(LWXPanelID id, void *instance) {
    XPanel *p = live(id, "viewInst");
    if (p == nullptr) return;
    p->instance_ = instance;
    // The module's get function therefore runs before its viewInst call returns.
    refresh(*p);
}

void PanelToolkit::view_refresh(LWXPanelID id) {
    if (XPanel *p = live(id, "viewRefresh")) refresh(*p);
}

void PanelToolkit::set_time(double seconds) {
    // Set before the refresh, because read evaluates channels at time_.
    time_ = seconds;
    for (const auto &p : panels_)
        if (!p->destroyed_ && p->instance_ != nullptr) refresh(*p);
}

void PanelToolkit::refresh(XPanel &panel) {
    for (const PanelControl &c : panel.model_.controls) read(panel, c);
}

void PanelToolkit::read(XPanel &panel, const PanelControl &control) {
    // Starts empty and is stored at the end on every path, so a control whose value is now null
    // loses what it showed before.
    ShownValue v;
    if (panel.get_ != nullptr && !control.datatype.empty()) {
        void *value = nullptr;
        {
            ServingPanel serving(host_, panel.instance_);
            // What the pointer refers to depends on the described type: an int, a double, a
            // channel handle or a terminated string. The branches below must cast accordingly.
            value = panel.get_(panel.instance_, control.id);
        }
        if (value == nullptr) {
            // nothing shown
        } else if (control.datatype == "integer") {
            v.kind = ShownValue::Kind::integer;
            v.integer = *static_cast<const int *>(value);
        } else if (control.datatype == "float") {
            v.kind = ShownValue::Kind::number;
            v.number = *static_cast<const double *>(value);
        } else if (control.datatype == "float-env") {
            LWVParmFuncs *vp = host_.channels().vparm_funcs();
            LWEnvelopeFuncs *env = host_.channels().envelope_funcs();
            auto parm = static_cast<LWVParmID>(value);
            // The channel functions work on vectors of up to three components, so three slots are
            // provided although a panel control uses only the first.
            double result[3] = {0.0, 0.0, 0.0};
            vp->getVal(parm, time_, nullptr, result);
            LWEnvelopeID envs[3] = {nullptr, nullptr, nullptr};
            vp->getEnv(parm, envs);
            v.kind = ShownValue::Kind::channel;
            v.number = result[0];
            // An envelope without keys counts as unkeyed: nextKey given null asks for the first
            // key. set_number makes the same test to decide between a key and the base value.
            v.keyed = envs[0] != nullptr && env->nextKey(envs[0], nullptr) != nullptr;
        } else if (control.datatype == "string") {
            v.kind = ShownValue::Kind::text;
            v.text = static_cast<const char *>(value);
        } else {
            problem(panel, "control " + hex(control.id) + " has the data type \"" +
                               control.datatype + "\", which the toolkit does not show");
        }
    }
    panel.shown_[control.id] = v;
}

// --- driving ----------------------------------------------------------------------------

std::vector<std::string> PanelToolkit::popup_entries(const PanelControl &control) {
    std::vector<std::string> entries;
    if (control.pop_count == nullptr || control.pop_name == nullptr) return entries;
    // Calls into the module without naming an owner, so callers wrap this function in a
    // ServingPanel.
    const int count = control.pop_count(nullptr);
    // A negative count gives no entries, and a huge one is cut at kMaxHintList.
    for (int i = 0; i < count && static_cast<std::size_t>(i) < kMaxHintList; ++i) {
        const char *name = control.pop_name(nullptr, i);
        // A null name still takes its place, since an entry's position is the value later sent to
        // the module.
        entries.emplace_back(name != nullptr ? name : "");
    }
    return entries;
}

const PanelControl *PanelToolkit::find_control(const XPanel &panel, const std::string &ref,
                                               std::string &error) const {
    const PanelModel &m = panel.model_;
    long number = 0;
    // A reference that reads as a number is always an identifier. A control labelled "2" on a tab
    // "Main" has to be named "Main/2".
    if (parse_long(ref, number)) {
        if (const PanelControl *c = m.control(static_cast<unsigned long>(number))) return c;
        error = "the panel has no control " + ref;
        return nullptr;
    }
    std::string tab, label = ref;
    // Only the first slash separates tab from label. "Main/Size" looks for "Size" on the tab
    // "Main", while "/In/Out" leaves the tab empty and finds the label "In/Out" on any tab.
    const std::size_t slash = ref.find('/');
    if (slash != std::string::npos) {
        tab = ref.substr(0, slash);
        label = ref.substr(slash + 1);
    }
    std::vector<const PanelControl *> found;
    for (const PanelControl &c : m.controls) {
        if (c.label != label) continue;
        if (!tab.empty()) {
            const PanelGroup *g = m.tab_of(c.id);
            if (g == nullptr || g->label != tab) continue;
        }
        found.push_back(&c);
    }
    if (found.size() == 1) return found.front();
    if (found.empty()) {
        error = "the panel has no control \"" + ref + "\"";
        return nullptr;
    }
    // Several controls share the label, so the message lists each with its tab, or "?" when it has
    // none, and its identifier in the 0x form that parse_long reads.
    error = "\"" + ref + "\" names " + std::to_string(found.size()) + " controls:";
    for (const PanelControl *c : found) {
        const PanelGroup *g = m.tab_of(c->id);
        error += " " + (g != nullptr ? g->label : std::string("?")) + "/" + c->label + " (" +
                 hex(c->id) + ")";
    }
    error += "; name one by tab or identifier";
    return nullptr;
}

// Finishes a set by reading back from the module, so shown values are what it kept, not what was
// sent: if it limits 150 to 100, the panel shows 100. `code` is the set function's result;
// LWXPRC_FULL rereads every control and any other code only this one.
PanelOutcome PanelToolkit::after_set(XPanel &panel, const PanelControl &control, int code) {
    panel.last_refresh_ = code;
    if (code == LWXPRC_FULL) {
        ++panel.full_refreshes_;
        refresh(panel);
    } else {
        read(panel, control);
    }
    PanelOutcome out;
    out.ok = true;
    out.refresh = code;
    out.control = control.id;
    return out;
}

PanelOutcome PanelToolkit::set_int(XPanel &panel, const PanelControl &control, int value) {
    int code = 0;
    {
        ServingPanel serving(host_, panel.instance_);
        // The module gets the address of a local, good only during the call. panel.set_ must not
        // be null; set_value and choose test that beforehand.
        code = panel.set_(panel.instance_, control.id, &value);
    }
    return after_set(panel, control, code);
}

PanelOutcome PanelToolkit::set_number(XPanel &panel, const PanelControl &control, double value) {
    if (control.datatype == "float-env") {
        // The control edits the channel itself: its base value, or a key at the current
        // time once it is keyed (keys rule the channel's value).
        void *handle = nullptr;
        {
            ServingPanel serving(host_, panel.instance_);
            handle = panel.get_(panel.instance_, control.id);
        }
        // Without a channel there is nothing to edit here, and the value goes only to the set
        // function below.
        if (handle != nullptr) {
            auto parm = static_cast<LWVParmID>(handle);
            LWVParmFuncs *vp = host_.channels().vparm_funcs();
            LWEnvelopeID envs[3] = {nullptr, nullptr, nullptr};
            vp->getEnv(parm, envs);
            LWEnvelopeFuncs *env = host_.channels().envelope_funcs();
            if (envs[0] != nullptr && env->nextKey(envs[0], nullptr) != nullptr) {
                // With time_ at 2.0 and a value of 5 this puts a key of 5 at 2 seconds; changing
                // the base value would not show, as the keys decide.
                env->createKey(envs[0], time_, value);
            } else {
                double v3[3] = {value, 0.0, 0.0};
                vp->setVal(parm, v3);
            }
        }
    }
    int code = 0;
    {
        ServingPanel serving(host_, panel.instance_);
        // Runs for channels too, after the edit, so the module finds its channel already changed.
        // It receives a pointer to the number, not the channel handle.
        code = panel.set_(panel.instance_, control.id, &value);
    }
    return after_set(panel, control, code);
}

PanelOutcome PanelToolkit::set_value(XPanel &panel, const std::string &ref,
                                     const std::string &text) {
    std::string error;
    const PanelControl *c = find_control(panel, ref, error);
    if (c == nullptr) return failure(error);
    // Comes before the type checks because a popup's text is an entry's name or index, which
    // choose turns into the integer to send.
    if (c->pop_count != nullptr) return choose(panel, ref, text);
    if (panel.set_ == nullptr) return failure("the panel has no set function");
    if (c->datatype == "integer") {
        // "on" and "off" are words for iBoolean controls only. The range test matters where long
        // has 64 bits: 3000000000 parses there but does not fit an int, and is refused.
        long value = 0;
        if (c->ctrl_class == "iBoolean" && (text == "on" || text == "off"))
            value = text == "on";
        else if (!parse_long(text, value) || value < INT32_MIN || value > INT32_MAX)
            return failure("\"" + c->label + "\" takes a whole number, not \"" + text + "\"");
        return set_int(panel, *c, static_cast<int>(value));
    }
    if (c->datatype == "float" || c->datatype == "float-env") {
        double value = 0.0;
        if (!parse_double(text, value))
            return failure("\"" + c->label + "\" takes a number, not \"" +
                           cut_for_message(text, 40) + "\"");
        // A setting's value is finite wherever it comes from.
        if (!std::isfinite(value))
            return failure("\"" + c->label + "\" takes a finite number, not \"" + text + "\"");
        return set_number(panel, *c, value);
    }
    if (c->datatype.empty())
        return failure("\"" + c->label + "\" (" + c->ctrl_class + ") holds no value");
    // Any other type (the "string" of a vString included) goes to the module as text.
    std::string copy = text;
    int code = 0;
    {
        ServingPanel serving(host_, panel.instance_);
        // The set function takes a writable pointer, so it gets a copy; a change it makes there
        // never reaches the caller's text.
        code = panel.set_(panel.instance_, c->id, copy.data());
    }
    return after_set(panel, *c, code);
}

// Settles a label shared by several controls by asking which popup offers the entry. The whole
// reference is compared with the label, so a tab prefix is not split off here.
const PanelControl *PanelToolkit::popup_with_entry(XPanel &panel, const std::string &label,
                                                   const std::string &entry) {
    const PanelControl *match = nullptr;
    for (const PanelControl &c : panel.model_.controls) {
        if (c.label != label || c.pop_count == nullptr || c.pop_name == nullptr) continue;
        std::vector<std::string> entries;
        {
            ServingPanel serving(host_, panel.instance_);
            entries = popup_entries(c);
        }
        if (std::find(entries.begin(), entries.end(), entry) == entries.end()) continue;
        // With no single answer, choose falls back to the message find_control left in `error`.
        if (match != nullptr) return nullptr; // two popups have it
        match = &c;
    }
    return match;
}

PanelOutcome PanelToolkit::choose(XPanel &panel, const std::string &ref, const std::string &entry) {
    std::string error;
    const PanelControl *c = find_control(panel, ref, error);
    if (c == nullptr) c = popup_with_entry(panel, ref, entry);
    if (c == nullptr) return failure(error);
    if (c->pop_count == nullptr || c->pop_name == nullptr)
        return failure("\"" + c->label + "\" is not a popup");
    if (panel.set_ == nullptr) return failure("the panel has no set function");
    std::vector<std::string> entries;
    {
        ServingPanel serving(host_, panel.instance_);
        entries = popup_entries(*c);
    }
    long index = -1;
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i] == entry) {
            index = static_cast<long>(i);
            break;
        }
    if (index < 0 && parse_long(entry, index)) {
        // Parsing may have produced a negative number, so both ends are tested; indexes count from
        // 0.
        if (index < 0 || index >= static_cast<long>(entries.size()))
            return failure("\"" + c->label + "\" has " + std::to_string(entries.size()) +
                           " entries; there is no entry " + entry);
    } else if (index < 0) {
        std::string list;
        for (const std::string &e : entries) list += (list.empty() ? "\"" : ", \"") + e + "\"";
        return failure("\"" + c->label + "\" has no entry \"" + entry + "\" (entries: " + list +
                       ")");
    }
    // The module receives the entry's index, whatever data type the control was described with.
    return set_int(panel, *c, static_cast<int>(index));
}

PanelOutcome PanelToolkit::press(XPanel &panel, const std::string &ref) {
    std::string error;
    const PanelControl *c = find_control(panel, ref, error);
    if (c == nullptr) return failure(error);
    if (c->click == nullptr) return failure("\"" + c->label + "\" is not a button");
    {
        ServingPanel serving(host_, panel.instance_);
        // The click function is not given the instance, and nothing is read back afterwards. Shown
        // values change only if the module itself asks for a refresh, for example through
        // viewRefresh.
        c->click(panel.id(), static_cast<int>(c->id));
    }
    PanelOutcome out;
    out.ok = true;
    out.control = c->id;
    return out;
}

} // namespace tavencam::host
