// The preview page's settings block: what the page's engine needs to evaluate every baked
// item over the shot as the module does (see cli/preview_settings.h).
#include "cli/preview_settings.h"

#include "cli/module_names.h"
#include "engine/pipeline.h"

#include "host/block_io.h"
#include "exchange/preview_page.h"
#include "host/xpanel.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>

namespace tavencam::cli {

namespace {

using json = nlohmann::json;

// The look-at target popup, whose entries are item names.
constexpr unsigned long kTargetPopup = 0x8207;

std::string hex(unsigned long id) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%lX", id);
    return text;
}

// Doubles as base64 of their little-endian bytes (the page reads them into a
// Float64Array).
std::string doubles_base64(const std::vector<double> &values) {
    std::string bytes(values.size() * sizeof(double), '\0');
    for (std::size_t i = 0; i < values.size(); ++i) {
        std::uint64_t word;
        std::memcpy(&word, &values[i], sizeof word);
        for (std::size_t k = 0; k < sizeof word; ++k)
            bytes[i * sizeof word + k] = static_cast<char>((word >> (8 * k)) & 0xFF);
    }
    return exchange::base64_encode(bytes);
}

void push3(std::vector<double> &out, const double v[3]) {
    out.insert(out.end(), v, v + 3);
}

// The blocks the instance saves, as the scene file writes them: the tag and the values of
// each writeFP call (text and nested blocks left out; the page reads only numbers).
json saved_blocks(host::Host &host, host::MotionModifier &modifier) {
    host::BlockWriter writer(host.diagnostics(), modifier.item->name);
    host.save(modifier, *writer.state());
    json blocks = json::array();
    for (const host::BlockItem &item : writer.finish()) {
        if (item.kind != host::BlockItem::Kind::Nested) continue;
        for (const host::Block &block : item.nested) {
            json data = json::array();
            for (const host::BlockItem &values : block.items)
                if (values.kind == host::BlockItem::Kind::Floats) data.push_back(values.floats);
            blocks.push_back({{"tag", host::block_tag(block.id)}, {"data", data}});
        }
    }
    return blocks;
}

// The item's node in the shot: the shot holds every item in scene order.
std::size_t node_of(const host::Scene &scene, const host::Item &item) {
    std::size_t index = 0;
    for (const auto &i : scene.items()) {
        if (i.get() == &item) return index;
        ++index;
    }
    return index;
}

// The frame the module's runs start from in a scene whose first frame is `first`: the
// first frame when it lies before 0 or further after 0 than half the longest run, else 0.
int run_origin(int first) {
    return first < 0 || first > kRunFrameLimit / 2 ? first : 0;
}

struct OpenPanel {
    host::PanelToolkit &toolkit;
    LWXPanelID id = nullptr;
    ~OpenPanel() {
        if (id != nullptr) toolkit.destroy(id);
    }
};

} // namespace

bool preview_settings_block(host::Host &host, const std::vector<host::Item *> &items,
                            int first_frame, int last_frame, json &block, std::string &error) {
    // The run: the shot's frames and, when the shot starts after the scene's origin, the
    // frames from the origin on, which the module's state replays before its first frame.
    const int scene_first = host.scene_info().frameStart;
    const int origin = run_origin(scene_first);
    const int run_first = origin < first_frame ? origin : first_frame;
    const int count = last_frame - run_first + 1;
    block = {{"scene_first_frame", scene_first},
             {"first_frame", run_first},
             {"count", count},
             {"played_from", first_frame - run_first}};
    json out_items = json::array();
    host::Scene &scene = host.scene();
    host::PanelToolkit toolkit(host);
    for (host::Item *item : items) {
        host::MotionModifier *modifier = nullptr;
        for (host::MotionModifier *m : item->modifiers)
            if (m->server == kMotionServerName) modifier = m;
        if (modifier == nullptr) {
            error = "\"" + item->name + "\" carries no " + kMotionServerName + " modifier";
            return false;
        }
        // What the settings panel shows: every setting's control, and the target.
        LWInterface ui{};
        const int opened = host.open_settings(*modifier, ui);
        OpenPanel open{toolkit, ui.panel};
        host::XPanel *panel = toolkit.panel_from(ui.panel);
        if (opened != AFUNC_OK || panel == nullptr) {
            error = "the settings panel of \"" + item->name + "\" does not open";
            return false;
        }
        json controls = json::object();
        const host::Item *target = nullptr;
        for (const host::PanelControl &c : panel->model().controls) {
            const host::ShownValue &v = panel->shown(c.id);
            if (v.kind == host::ShownValue::Kind::integer) {
                controls[hex(c.id)] = v.integer;
                if (c.id == kTargetPopup && v.integer > 0) {
                    const std::vector<std::string> names = toolkit.popup_entries(c);
                    if (static_cast<std::size_t>(v.integer) < names.size())
                        target = scene.find(names[static_cast<std::size_t>(v.integer)]);
                }
            } else if (v.kind == host::ShownValue::Kind::number ||
                       v.kind == host::ShownValue::Kind::channel) {
                controls[hex(c.id)] = v.number;
            }
        }
        // The animatable settings as the module samples them, from the channels it made
        // in its group: the value at every frame of the run when the channel is keyed,
        // else its value.
        const host::ChanGroup *group =
            item->group != nullptr ? host.channels().find_group(item->group, kMotionServerName)
                                   : nullptr;
        json channel_values = json::object();
        if (group != nullptr) {
            for (const host::Channel *c : group->channels) {
                if (!host.channels().find_channel(group, c->name)) continue; // destroyed
                if (!c->keyed()) {
                    channel_values[c->name] = c->value(0.0);
                    continue;
                }
                std::vector<double> values;
                values.reserve(static_cast<std::size_t>(count));
                for (int f = run_first; f <= last_frame; ++f)
                    values.push_back(c->value(host.frame_time(f)));
                channel_values[c->name] = {{"keys", doubles_base64(values)}};
            }
        }
        // The keyed motion and the look-at inputs at every frame of the run, as the
        // module reads them from the scene.
        std::vector<double> keyed, aim;
        keyed.reserve(static_cast<std::size_t>(count) * 9);
        for (int f = run_first; f <= last_frame; ++f) {
            const double t = host.frame_time(f);
            double v[3];
            scene.param(*item, LWIP_POSITION, t, v);
            push3(keyed, v);
            scene.param(*item, LWIP_ROTATION, t, v);
            push3(keyed, v);
            scene.param(*item, LWIP_W_POSITION, t, v);
            push3(keyed, v);
            if (target == nullptr) continue;
            scene.param(*target, LWIP_W_POSITION, t, v);
            push3(aim, v);
            const host::Item *parent = item->parent;
            aim.push_back(parent != nullptr ? 1.0 : 0.0);
            for (LWItemParam axis : {LWIP_RIGHT, LWIP_UP, LWIP_FORWARD}) {
                double a[3] = {0.0, 0.0, 0.0};
                if (parent != nullptr) scene.param(*parent, axis, t, a);
                push3(aim, a);
            }
        }
        json entry = {{"name", item->name},
                      {"node", node_of(scene, *item)},
                      {"controls", controls},
                      {"channels", channel_values},
                      {"blocks", saved_blocks(host, *modifier)},
                      {"keyed", doubles_base64(keyed)}};
        entry["aim"] = target != nullptr ? json(doubles_base64(aim)) : json(nullptr);
        out_items.push_back(entry);
    }
    block["items"] = out_items;
    return true;
}

} // namespace tavencam::cli
