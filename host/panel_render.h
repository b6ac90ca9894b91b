/// Showing a toolkit panel (xpanel.h): as text, and as one PNG picture per tab.
///
/// Both show what the panel model says and the values the panel shows now (as last read
/// through the module's get function; the toolkit re-reads them on refresh): every tab in
/// order, its controls line by line, controls of one row side by side, each with its value
/// (switches on/off, numbers, popup entries by name, "float-env" channels with their value
/// at the toolkit's time and whether they are keyed), its range hint and, for buttons, the
/// button itself. Pictures are drawn with FreeType (DejaVu Sans) and written with libpng;
/// a file is written whole or not at all.
#ifndef TAVENCAM_HOST_PANEL_RENDER_H
#define TAVENCAM_HOST_PANEL_RENDER_H

#include "host/xpanel.h"

#include <string>
#include <vector>

namespace tavencam::host {

/// The font the pictures are drawn with (Debian package fonts-dejavu-core).
inline constexpr const char *kPanelFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

/// The panel as text: the title, then per tab a heading and one line per row of controls.
/// Controls outside every tab follow under "(no tab)". Problems of the model end the text.
std::string panel_text(PanelToolkit &toolkit, const XPanel &panel);

/// How one control reads in the text (label, value, kind, range), e.g.
/// `Shake Amount = 1.000 (channel, not keyed) [0..10 step 1]`.
std::string control_text(PanelToolkit &toolkit, const XPanel &panel, const PanelControl &control);

/// Draws tab `tab` (index into the model's tabs) as a picture into `path`. False with a
/// message naming the file and the problem when the font cannot be loaded or the file
/// cannot be written; no partial file stays behind.
bool write_panel_png(PanelToolkit &toolkit, const XPanel &panel, std::size_t tab,
                     const std::string &path, std::string &error);

/// File names for the tab pictures: "<stem>-<n>-<tab label>.png" (n from 1, label in lower
/// case with spaces as dashes).
std::string tab_picture_name(const XPanel &panel, std::size_t tab, const std::string &stem);

} // namespace tavencam::host

#endif
