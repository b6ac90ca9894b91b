/// The preview page's plot (exchange/preview_page.h) from a bake's offset plot
/// (pictures/offset_plot.h): the picture's size and where its first and last frame lie.
#ifndef TAVENCAM_CLI_PREVIEW_PLOT_H
#define TAVENCAM_CLI_PREVIEW_PLOT_H

#include "exchange/preview_page.h"
#include "pictures/offset_plot.h"

#include <string>

namespace tavencam::cli {

/// The page's plot from the bake's offset plot (for its size and where its frames lie)
/// and the bytes of the PNG file it wrote, for frames `first_frame` to `last_frame`.
exchange::PreviewPlot preview_plot(const pictures::OffsetPlot &plot, int first_frame,
                                   int last_frame, std::string png);

} // namespace tavencam::cli

#endif
