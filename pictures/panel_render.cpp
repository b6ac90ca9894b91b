// Showing a toolkit panel as PNG pictures of its tabs, drawn on the host's canvas.
#include "pictures/panel_render.h"

#include "pictures/picture.h"

#include <algorithm>
#include <cctype>

namespace tavencam::pictures {

using host::is_button;
using host::is_popup;
using host::is_switch;
using host::number_text;
using host::PanelControl;
using host::PanelGroup;
using host::PanelModel;
using host::PanelToolkit;
using host::popup_entry;
using host::range_text;
using host::ShownValue;
using host::XPanel;

namespace {

// Draws one tab of a panel onto a canvas made just tall enough for its lines of controls, then
// writes it as a PNG. write_panel_png finds the tab's group, loads the font, paints the title bar
// and tab strip, and hands the lines to TabPainter from top to bottom. The painter's methods take
// a top left corner and, except for draw_line, return the width they used, which is how controls
// are set side by side. Painter and caller share one Font, so the size set last governs both
// measuring and drawing.
constexpr Rgb kBackground{226, 228, 232};
constexpr Rgb kTitleBar{52, 58, 72};
constexpr Rgb kTitleText{240, 242, 246};
constexpr Rgb kTabIdle{196, 200, 208};
constexpr Rgb kText{24, 26, 30};
constexpr Rgb kFaint{110, 114, 124};
constexpr Rgb kField{255, 255, 255};
constexpr Rgb kFrame{120, 124, 134};
constexpr Rgb kButton{208, 212, 220};
constexpr Rgb kKeyed{240, 160, 40};
constexpr Rgb kCheck{30, 110, 200};

constexpr int kWidth = 640;
constexpr int kTitleHeight = 32;
constexpr int kTabTop = 40;
constexpr int kTabHeight = 26;
// The tab strip ends at 40 + 26 = 66, which leaves 18 pixels of air above the first line of
// controls.
constexpr int kContentTop = 84;
constexpr int kLineHeight = 32;
constexpr int kLabelRight = 200; // labels of single controls end here
constexpr int kWidgetLeft = 212;
constexpr int kFieldHeight = 22;
constexpr int kTextSize = 13;

// Holds references only: canvas, font and panel must outlive it, and the font must be loaded and
// set to its size beforehand, since no method here changes it.
class TabPainter {
public:
    TabPainter(Canvas &canvas, Font &font, const XPanel &panel)
        : canvas_(canvas), font_(font), panel_(panel) {}

    // A switch: a box with a check mark when on.
    int draw_switch(int x, int y, bool on) {
        canvas_.fill(x, y + 4, 16, 16, kField);
        canvas_.frame(x, y + 4, 16, 16, kFrame);
        // The mark is inset by 4 on each side: 4 + 8 + 4 fills the 16 pixel box.
        if (on) canvas_.fill(x + 4, y + 8, 8, 8, kCheck);
        return 16;
    }

    int draw_button(int x, int y, const std::string &label) {
        // The 28 pixels are 14 on each side of the label, matching the text's start at x + 14.
        const int w = font_.width(label) + 28;
        canvas_.fill(x, y, w, kFieldHeight + 2, kButton);
        canvas_.frame(x, y, w, kFieldHeight + 2, kFrame);
        canvas_.fill(x + 1, y + 1, w - 2, 1, kField); // raised edge
        canvas_.text(font_, x + 14, y + 5, label, kText);
        return w;
    }

    int draw_field(int x, int y, int w, const std::string &text) {
        canvas_.fill(x, y, w, kFieldHeight, kField);
        canvas_.frame(x, y, w, kFieldHeight, kFrame);
        // Right-aligned, 6 pixels from the edge: in a field 90 wide, text 30 wide starts at x +
        // 54.
        canvas_.text(font_, x + w - 6 - font_.width(text), y + 4, text, kText);
        return w;
    }

    int draw_popup(int x, int y, const std::string &entry) {
        // The 40 extra pixels hold 8 before the entry, 14 between it and the arrow, and 18 from
        // the arrow's left to the edge.
        const int w = std::max(170, font_.width(entry) + 40);
        canvas_.fill(x, y, w, kFieldHeight, kField);
        canvas_.frame(x, y, w, kFieldHeight, kFrame);
        canvas_.text(font_, x + 8, y + 4, entry, kText);
        // Five rows, 10, 8, 6, 4 and 2 pixels wide, each one further right, make a triangle
        // pointing down.
        for (int j = 0; j < 5; ++j) canvas_.fill(x + w - 18 + j, y + 9 + j, 10 - 2 * j, 1, kText);
        return w;
    }

    // The value part of a control (everything but its label); returns its width.
    int draw_value(int x, int y, const PanelControl &c) {
        // The control's class is tested before the kind of its value, because a switch or popup
        // also holds an integer that must not appear as a plain number. Buttons and switches
        // return early and so get no range hint.
        const ShownValue &v = panel_.shown(c.id);
        int w = 0;
        if (is_button(c)) return draw_button(x, y, c.label);
        if (is_switch(c))
            return draw_switch(x, y, v.kind == ShownValue::Kind::integer && v.integer);
        if (is_popup(c)) {
            w = draw_popup(x, y,
                           v.kind == ShownValue::Kind::integer ? popup_entry(c, v.integer) : "");
        } else if (v.kind == ShownValue::Kind::text) {
            w = canvas_.text(font_, x, y + 4, v.text, kText);
        } else if (v.kind == ShownValue::Kind::integer) {
            w = draw_field(x, y, 90, std::to_string(v.integer));
        } else if (v.kind == ShownValue::Kind::number || v.kind == ShownValue::Kind::channel) {
            w = draw_field(x, y, 90, number_text(v.number));
            if (v.kind == ShownValue::Kind::channel) {
                // The envelope button: orange when the channel is keyed.
                const int bx = x + w + 4;
                canvas_.fill(bx, y, 22, kFieldHeight, v.keyed ? kKeyed : kButton);
                canvas_.frame(bx, y, 22, kFieldHeight, kFrame);
                canvas_.text(font_, bx + 7, y + 4, "E", kText);
                // Counts the 4 pixel gap and the 22 pixel button, so a channel takes 116 pixels
                // and the range hint starts clear of the button.
                w += 26;
            }
        } else if (!c.datatype.empty()) {
            // A control that has a datatype but no value of the kinds above shows a dash; one
            // without a datatype draws nothing and keeps width 0.
            w = draw_field(x, y, 90, "-");
        }
        const std::string range = range_text(c);
        if (!range.empty()) w += 10 + canvas_.text(font_, x + w + 10, y + 4, range, kFaint);
        return w;
    }

    // A line with one control uses the fixed label and widget columns, so that such lines align
    // down the tab; a line with several runs x along from 152 instead.
    void draw_line(int y, const std::vector<const PanelControl *> &line) {
        if (line.size() == 1) {
            const PanelControl &c = *line.front();
            // A button carries its label on its face, and a vString gets no label here or in the
            // loop below.
            if (!is_button(c) && c.ctrl_class != "vString")
                canvas_.text(font_, kLabelRight - font_.width(c.label), y + 4, c.label, kText);
            draw_value(kWidgetLeft, y, c);
            return;
        }
        // Side by side: switches with their label after the box, others label first.
        int x = kWidgetLeft - 60;
        for (const PanelControl *c : line) {
            if (is_switch(*c)) {
                // draw_value returns the box's width without the label, so the two are added one
                // after the other: with a label 40 wide, x moves by 16 + 6 + 40 + 28 = 90.
                x += draw_value(x, y, *c) + 6;
                x += canvas_.text(font_, x, y + 4, c->label, kText) + 28;
            } else if (is_button(*c) || c->ctrl_class == "vString") {
                x += draw_value(x, y, *c) + 28;
            } else {
                x += canvas_.text(font_, x, y + 4, c->label, kText) + 8;
                x += draw_value(x, y, *c) + 28;
            }
        }
    }

private:
    Canvas &canvas_;
    Font &font_;
    const XPanel &panel_;
};

} // namespace

// The label stays "tab" when the index is out of range or the tab's group is not found. Stem
// "cam", tab 0 and label "Key Frames" give "cam-1-key-frames.png"; the number keeps tabs with
// equal labels apart.
std::string tab_picture_name(const XPanel &panel, std::size_t tab, const std::string &stem) {
    const PanelModel &m = panel.model();
    std::string label = "tab";
    if (tab < m.tabs.size())
        if (const PanelGroup *g = m.group(m.tabs[tab])) label = g->label;
    // The cast to unsigned char is needed because std::tolower is undefined for negative values,
    // which bytes above 127 may be as plain char.
    for (char &ch : label)
        ch = ch == ' ' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return stem + "-" + std::to_string(tab + 1) + "-" + label + ".png";
}

bool write_panel_png(PanelToolkit &, const XPanel &panel, std::size_t tab, const std::string &path,
                     std::string &error) {
    const PanelModel &m = panel.model();
    // The index is checked before m.tabs is read; a bad index and a missing group both end in the
    // same message.
    const PanelGroup *group = tab < m.tabs.size() ? m.group(m.tabs[tab]) : nullptr;
    if (group == nullptr) {
        error = "the panel has no tab " + std::to_string(tab + 1);
        return false;
    }
    Font font;
    if (!font.load(kPictureFontFile, error)) return false;

    // The lines are laid out before the canvas exists because their number sets its height: three
    // lines give 84 + 3 * 32 + 16 = 196 pixels.
    const auto lines = tab_lines(m, group->members);
    Canvas canvas(kWidth, kContentTop + static_cast<int>(lines.size()) * kLineHeight + 16,
                  kBackground);

    // Title bar and tab strip.
    canvas.fill(0, 0, kWidth, kTitleHeight, kTitleBar);
    font.size(15);
    canvas.text(font, 12, 8, m.title, kTitleText);
    // Back to the control size before the tabs are measured; TabPainter relies on this size too.
    font.size(kTextSize);
    int x = 12;
    for (std::size_t i = 0; i < m.tabs.size(); ++i) {
        const PanelGroup *g = m.group(m.tabs[i]);
        const std::string label = g != nullptr ? g->label : "?";
        const int w = font.width(label) + 28;
        const bool active = i == tab;
        canvas.fill(x, kTabTop, w, kTabHeight + (active ? 1 : 0), active ? kBackground : kTabIdle);
        canvas.frame(x, kTabTop, w, kTabHeight, kFrame);
        // Must follow the frame: it paints over the bottom border between the side borders, so the
        // active tab opens into the content below.
        if (active) canvas.fill(x + 1, kTabTop + kTabHeight - 1, w - 2, 1, kBackground);
        canvas.text(font, x + 14, kTabTop + 6, label, active ? kText : kFaint);
        x += w + 2;
    }
    canvas.fill(0, kTabTop + kTabHeight - 1, 12, 1, kFrame);
    // Together with the line before, carries the strip's bottom border on to both edges of the
    // picture. When the tabs run past the right edge the width is not positive and fill draws
    // nothing.
    canvas.fill(x, kTabTop + kTabHeight - 1, kWidth - x, 1, kFrame);

    TabPainter painter(canvas, font, panel);
    int y = kContentTop;
    for (const auto &line : lines) {
        painter.draw_line(y, line);
        y += kLineHeight;
    }

    return canvas.write_png(path, error);
}

} // namespace tavencam::pictures
