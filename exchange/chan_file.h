/// Camera moves in the .chan text format of compositing and 3D packages: one line per
/// sample, the frame number, translate x y z, rotate x y z in degrees and, optionally, the
/// vertical field of view in degrees, separated by blanks. Blank lines and `#` comments
/// are allowed when reading. Poses in the file are world poses in the right-handed
/// exchange frame (exchange/conventions.h); these functions hand the command host poses.
///
/// The bake command imports a move with `read_chan_file` (each sample becomes a key of a
/// camera item) and writes each baked item's world motion through a `ChanWriter` on a
/// file it stages (files/staged_files.h). Written numbers are the shortest text that reads
/// back to the same double, so a written file read back gives the same motion.
#ifndef TAVENCAM_EXCHANGE_CHAN_FILE_H
#define TAVENCAM_EXCHANGE_CHAN_FILE_H

#include "exchange/conventions.h"

#include <cstdio>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace tavencam::exchange {

/// One line of a .chan file, in the host's frame.
struct ChanSample {
    double frame;            ///< frame number (not necessarily whole)
    Pose pose;               ///< world pose: scene units, radians
    double vertical_fov_deg; ///< vertical field of view in degrees; NaN when the line has none
};

/// Reads a .chan file. On failure returns false, leaves `out` unchanged and sets `error`
/// to one line naming the file, the line and the problem: a line with too few or too many
/// fields, a field that is not a finite number, a field of view outside (0, 180) degrees,
/// a frame not after the frame before it, or a file without samples. The rotations are
/// applied in `order` (ZXY unless told otherwise).
bool read_chan_file(const std::string &path, std::vector<ChanSample> &out, std::string &error,
                    const ChanOrder &order = ChanOrder{});

/// Parses .chan text; `name` stands for the file in messages. Same contract as
/// `read_chan_file`.
bool parse_chan(std::string_view text, const std::string &name, std::vector<ChanSample> &out,
                std::string &error, const ChanOrder &order = ChanOrder{});

/// Writes .chan lines to a file as they come (nothing is held back). Each line is
/// "frame tx ty tz rx ry rz" with an eighth field, the vertical field of view, when one is
/// given; fields are separated by tabs. Rotations are kept continuous from line to line
/// (whole turns, or the other set of angles of the same rotation, whichever is nearer the
/// line before), so interpolating between lines never turns the long way round.
class ChanWriter {
public:
    /// Writes to `out`, which stays owned by the caller, rotations in `order`.
    explicit ChanWriter(std::FILE *out, const ChanOrder &order = ChanOrder{});
    /// One line for `frame` and the item's world pose (host frame). False once a write to
    /// the file has failed.
    /// A field of view that is not finite (the default, NaN) leaves the eighth field out.
    bool write(double frame, const Pose &world,
               double vertical_fov_deg = std::numeric_limits<double>::quiet_NaN());

private:
    std::FILE *out_;                           ///< the file written to
    ChanOrder order_;                          ///< the rotations' order
    bool failed_ = false;                      ///< a write has failed
    bool has_previous_ = false;                ///< a line has been written
    double previous_hpb_[3] = {0.0, 0.0, 0.0}; ///< rotation of the last line, radians
    /// The last line's angles (radians) in the order's first, middle and last axis.
    double previous_angles_[3] = {0.0, 0.0, 0.0};
};

} // namespace tavencam::exchange

#endif
