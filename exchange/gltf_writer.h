/// Baked shots in glTF 2.0 (the reader of camera moves is gltf_reader.h).
///
/// `GltfShotWriter` (JSON by nlohmann-json): every scene item becomes a node
/// under its parent; cameras are perspective cameras looking down their −Z. Animation 0,
/// "Hand-held", moves modified items along their final motion and the others along their
/// keyed motion; animation 1, "Keyed", moves the modified items along their keyed motion
/// (left out when no item is modified). Each is LINEAR translation and rotation with one
/// key per frame, at frame / fps seconds. The binary buffer is written while the frames
/// come, each stream straight into its place in the file, so memory stays the same
/// whatever the frame count; the JSON is written at the end. glTF keeps keys in single
/// precision; the writer adds the same keys in double precision as buffer views named in
/// each sampler's "extras" ({"float64": {"input": view, "output": view}}), which the
/// reader prefers when they match the single-precision keys, so an exported motion reads
/// back to double precision. Other readers ignore them. A camera's lens goes out as its
/// perspective camera's yfov, aspectRatio, znear and zfar. The shot is a .gltf with its
/// .bin (`finish`) or one .glb (`finish_glb`).
#ifndef TAVENCAM_EXCHANGE_GLTF_WRITER_H
#define TAVENCAM_EXCHANGE_GLTF_WRITER_H

#include "exchange/conventions.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace tavencam::exchange {

/// One scene item of a shot.
struct ShotItem {
    std::string name; ///< node name
    int parent;       ///< index of the parent item in the list, or -1
    bool camera;      ///< written as a perspective camera
    double yfov_rad;  ///< camera's vertical field of view in radians; outside (0, π): 40°
    bool modified;    ///< carries the modifier: final motion in "Hand-held", keyed in "Keyed"
    double aspect_ratio = 0; ///< camera's width over height; not finite and positive: 16:9
    double znear = 0;        ///< near plane, scene units; not finite and positive: 0.01
    double zfar = 0;         ///< far plane, scene units; not finite and positive: 1000
};

/// Writes a shot: the frames into `bin` as they come, the JSON at `finish`.
class GltfShotWriter {
public:
    /// `items` in any order (a parent may come after its child); `frame_count` frames
    /// will be given (at least one); `bin` is written at known places (it must be a
    /// file that can seek) and stays owned by the caller; `bin_uri` is its name as the
    /// JSON refers to it (relative to the .gltf). Bad arguments (no item, a parent out of
    /// range or a cycle, fps not positive) make `frame` fail and `finish` say why.
    GltfShotWriter(std::vector<ShotItem> items, double fps, std::int64_t frame_count,
                   std::FILE *bin, std::string bin_uri);
    ~GltfShotWriter();
    GltfShotWriter(const GltfShotWriter &) = delete;
    GltfShotWriter &operator=(const GltfShotWriter &) = delete;

    /// One frame, frames in increasing order. `final_local` and `keyed_local` hold one
    /// pose per item, in the item's parent space and the host's frame. False when the
    /// frame is one too many, not after the last one, the arguments were bad or a write
    /// failed (then `finish` says which).
    bool frame(double frame, const Pose *final_local, const Pose *keyed_local);
    /// Writes what is left of the buffer and the JSON into `gltf`. False with a message
    /// when fewer frames came than announced, a frame failed, or a write fails.
    bool finish(std::FILE *gltf, std::string &error);
    /// Instead of `finish`: writes the shot as one binary .glb into `glb`, the JSON and then
    /// the buffer, read back from `bin` (which must then be open for reading too, and is
    /// left as a scratch file). Same failures, and a shot too large for the format (4 GiB).
    bool finish_glb(std::FILE *glb, std::string &error);

private:
    struct Stream;
    /// Checks the frames and flushes the buffer; false with the message.
    bool complete(std::string &error);
    /// The JSON, with the buffer named by its URI or, for a .glb, by none.
    std::string json_text(bool binary) const;
    bool fail(const std::string &problem);
    bool flush_streams();

    std::vector<ShotItem> items_;       ///< the scene items, as given
    double fps_;                        ///< frames per second
    std::int64_t frame_count_;          ///< frames announced
    std::int64_t frames_done_ = 0;      ///< frames given so far
    std::FILE *bin_;                    ///< the binary buffer file
    std::string bin_uri_;               ///< its name in the JSON
    std::string error_;                 ///< first problem met; empty while all is well
    double last_frame_ = 0.0;           ///< frame of the last call
    float last_time_ = 0.0f;            ///< its time in single precision, seconds
    std::vector<Stream> streams_;       ///< every stream of the buffer
    std::vector<int> hand_held_stream_; ///< per item: first of its two streams
    std::vector<int> keyed_stream_;     ///< per item: first of its two streams, or -1
    std::vector<Pose> first_pose_;      ///< per item: "Hand-held" pose of the first frame
    std::uint64_t buffer_length_ = 0;   ///< bytes of the whole buffer
};

} // namespace tavencam::exchange

#endif
