// The preview page's plot from a bake's offset plot.
#include "cli/preview_plot.h"

namespace tavencam::cli {

exchange::PreviewPlot preview_plot(const pictures::OffsetPlot &plot, int first_frame,
                                   int last_frame, std::string png) {
    exchange::PreviewPlot p;
    p.png = std::move(png);
    p.width = plot.width();
    p.height = plot.height();
    p.first_x = plot.frame_to_x(first_frame);
    p.last_x = plot.frame_to_x(last_frame);
    return p;
}

} // namespace tavencam::cli
