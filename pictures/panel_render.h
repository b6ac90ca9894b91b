/// Showing a toolkit panel (xpanel.h) as one PNG picture per tab.
///
/// A picture shows what the panel's text shows (panel_text.h), laid out as the panel:
/// the title bar, the tab strip with the tab drawn active, and the tab's lines of
/// controls with their values and range hints. Pictures are drawn on the host's canvas
/// (picture.h, text in DejaVu Sans) and written whole or not at all. Builds without
/// a picture library (Windows) leave this file out.
#ifndef TAVENCAM_PICTURES_PANEL_RENDER_H
#define TAVENCAM_PICTURES_PANEL_RENDER_H

#include "host/panel_text.h"

#include <string>

namespace tavencam::pictures {

/// Draws tab `tab` (index into the model's tabs) as a picture into `path`. False with a
/// message naming the file and the problem when the font cannot be loaded or the file
/// cannot be written; no partial file stays behind.
bool write_panel_png(host::PanelToolkit &toolkit, const host::XPanel &panel, std::size_t tab,
                     const std::string &path, std::string &error);

/// File names for the tab pictures: "<stem>-<n>-<tab label>.png" (n from 1, label in lower
/// case with spaces as dashes).
std::string tab_picture_name(const host::XPanel &panel, std::size_t tab, const std::string &stem);

} // namespace tavencam::pictures

#endif
