// The glTF reader's tracks: accessors, the double-precision keys of a sampler's extras,
// reading a channel's keys and sampling them.
#include "exchange/gltf_tracks.h"

#include "exchange/conventions.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <sstream>

namespace tavencam::exchange::gltf {

// Turns a glTF animation channel into a track of double-precision keys and gives that track's
// value at a time. read_track checks the sampler, has read_accessor decode the key times and
// values from the buffers, lets prefer_float64 swap in a finer copy that agrees, then checks that
// the times increase. sample_track relies on those checks when it finds the keys around a time and
// holds, steps or blends them, so a track must be read successfully before it is sampled. Both
// readers stop at the first problem and report it with its JSON path.
std::string number_text(double value) {
    std::ostringstream out;
    out.precision(17);
    out << value;
    return out.str();
}

namespace {

// Returned by component_value for a component type it cannot decode, so that the finite check in
// read_accessor refuses the value.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Names more types than components_of counts, because a message also names the type found in the
// file, which may be one that no track reads.
const char *type_name(int type) {
    switch (type) {
    case TINYGLTF_TYPE_SCALAR:
        return "SCALAR";
    case TINYGLTF_TYPE_VEC2:
        return "VEC2";
    case TINYGLTF_TYPE_VEC3:
        return "VEC3";
    case TINYGLTF_TYPE_VEC4:
        return "VEC4";
    case TINYGLTF_TYPE_MAT2:
        return "MAT2";
    case TINYGLTF_TYPE_MAT3:
        return "MAT3";
    case TINYGLTF_TYPE_MAT4:
        return "MAT4";
    default:
        return "unknown";
    }
}

// Counts only the shapes read_track asks for. read_accessor sizes its elements with this, so a
// type needs an entry here before it can be requested there.
int components_of(int type) {
    switch (type) {
    case TINYGLTF_TYPE_SCALAR:
        return 1;
    case TINYGLTF_TYPE_VEC3:
        return 3;
    case TINYGLTF_TYPE_VEC4:
        return 4;
    default:
        return 0;
    }
}

// One component of an accessor: a float, or a normalised integer (rotations only).
double component_value(const unsigned char *at, int component_type) {
    switch (component_type) {
    case TINYGLTF_COMPONENT_TYPE_FLOAT: {
        float f;
        // Copied rather than read through a cast pointer, since the bytes in a buffer need not be
        // aligned for the type.
        std::memcpy(&f, at, sizeof f);
        return f;
    }
    case TINYGLTF_COMPONENT_TYPE_BYTE: {
        std::int8_t v;
        std::memcpy(&v, at, sizeof v);
        // A signed byte reaches -128, and -128 / 127 is about -1.008, so the clamp brings it to
        // -1, the same as -127.
        return std::max(v / 127.0, -1.0);
    }
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
        return *at / 255.0;
    case TINYGLTF_COMPONENT_TYPE_SHORT: {
        std::int16_t v;
        std::memcpy(&v, at, sizeof v);
        // The same clamp for shorts: -32768 and -32767 both give -1.
        return std::max(v / 32767.0, -1.0);
    }
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
        std::uint16_t v;
        std::memcpy(&v, at, sizeof v);
        return v / 65535.0;
    }
    default:
        return kNaN;
    }
}

// The values of an accessor of `type`, component after component. `where` is the JSON
// path that refers to it.
bool read_accessor(const tinygltf::Model &model, int index, int type, bool allow_normalized,
                   const std::string &where, std::vector<double> &values, Problem &problem) {
    if (index < 0 || index >= static_cast<int>(model.accessors.size())) {
        problem = {where, "refers to accessor " + std::to_string(index) + ", which is missing"};
        return false;
    }
    const tinygltf::Accessor &accessor = model.accessors[index];
    const std::string path = where + " (accessors[" + std::to_string(index) + "])";
    if (accessor.sparse.isSparse) {
        problem = {path, "sparse accessors are not supported"};
        return false;
    }
    if (accessor.type != type) {
        problem = {path, std::string("type is ") + type_name(accessor.type) + ", expected " +
                             type_name(type)};
        return false;
    }
    const int ct = accessor.componentType;
    // read_track allows normalised integers only for four-component outputs, so integer key times
    // or three-component values are refused even when the file flags them as normalised.
    const bool normalized_int =
        allow_normalized && accessor.normalized &&
        (ct == TINYGLTF_COMPONENT_TYPE_BYTE || ct == TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE ||
         ct == TINYGLTF_COMPONENT_TYPE_SHORT || ct == TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT);
    if (ct != TINYGLTF_COMPONENT_TYPE_FLOAT && !normalized_int) {
        problem = {path, "component type " + std::to_string(ct) +
                             " is not supported here (5126, float" +
                             (allow_normalized ? ", or a normalised integer" : "") + ")"};
        return false;
    }
    // Refusing an empty accessor also keeps `count - 1` below from wrapping round, and gives every
    // track that is read at least one key.
    if (accessor.count == 0) {
        problem = {path, "holds no values"};
        return false;
    }
    const int components = components_of(type);
    const std::size_t count = accessor.count;
    if (accessor.bufferView < 0) {
        // Allowed by glTF (all values zero) but never a usable key track.
        problem = {path, "has no buffer view: its values are all zero"};
        return false;
    }
    if (accessor.bufferView >= static_cast<int>(model.bufferViews.size())) {
        problem = {path, "refers to buffer view " + std::to_string(accessor.bufferView) +
                             ", which is missing"};
        return false;
    }
    const tinygltf::BufferView &view = model.bufferViews[accessor.bufferView];
    const std::string view_path = "bufferViews[" + std::to_string(accessor.bufferView) + "]";
    if (view.buffer < 0 || view.buffer >= static_cast<int>(model.buffers.size())) {
        problem = {view_path,
                   "refers to buffer " + std::to_string(view.buffer) + ", which is missing"};
        return false;
    }
    const std::vector<unsigned char> &data = model.buffers[view.buffer].data;
    // Subtracts instead of adding, so that a huge offset and length cannot overflow; the first
    // test keeps the subtraction from going below zero. In a buffer of 100 bytes, offset 90 with
    // length 20 is refused because 20 > 10.
    if (view.byteOffset > data.size() || view.byteLength > data.size() - view.byteOffset) {
        problem = {view_path, "bytes " + std::to_string(view.byteOffset) + " to " +
                                  std::to_string(view.byteOffset + view.byteLength) +
                                  " lie outside its buffer of " + std::to_string(data.size()) +
                                  " bytes"};
        return false;
    }
    // tinygltf gives the tightly packed size when the view sets no stride, and a negative value
    // when the stride does not suit the component type, hence the test for `stride <= 0`.
    const int stride = accessor.ByteStride(view);
    const std::size_t component_size =
        static_cast<std::size_t>(tinygltf::GetComponentSizeInBytes(static_cast<std::uint32_t>(ct)));
    const std::size_t element_size = component_size * static_cast<std::size_t>(components);
    if (stride <= 0 || static_cast<std::size_t>(stride) < element_size) {
        problem = {view_path,
                   "byte stride " + std::to_string(view.byteStride) + " is smaller than one value"};
        return false;
    }
    // Each value takes at least a byte: a larger count or offset cannot fit (and would
    // overflow the sum below).
    const bool too_many = count > view.byteLength || accessor.byteOffset > view.byteLength;
    // The last value needs only its own bytes, not a whole stride. Three VEC3 floats from byte 4
    // at stride 16 need 4 + 16 * 2 + 12 = 48 bytes.
    const std::size_t needed =
        too_many
            ? 0
            : accessor.byteOffset + static_cast<std::size_t>(stride) * (count - 1) + element_size;
    if (too_many || needed > view.byteLength) {
        problem = {path, std::to_string(count) + " values from byte " +
                             std::to_string(accessor.byteOffset) + " do not fit in " + view_path +
                             " of " + std::to_string(view.byteLength) + " bytes"};
        return false;
    }
    // From here on `values` is overwritten, so a value that is not finite leaves it partly filled;
    // callers must not use it after false.
    values.resize(count * static_cast<std::size_t>(components));
    // The accessor's offset counts from the start of its view, and the view's from the start of
    // the buffer, so both are added.
    const unsigned char *base = data.data() + view.byteOffset + accessor.byteOffset;
    if (ct == TINYGLTF_COMPONENT_TYPE_FLOAT) {
        // The common case, without a switch per component.
        for (std::size_t k = 0; k < count; ++k) {
            const unsigned char *at = base + k * static_cast<std::size_t>(stride);
            for (int c = 0; c < components; ++c) {
                float f;
                std::memcpy(&f, at + static_cast<std::size_t>(c) * sizeof f, sizeof f);
                if (!std::isfinite(f)) {
                    problem = {path, "value " + std::to_string(k) + " is not finite"};
                    return false;
                }
                values[k * static_cast<std::size_t>(components) + static_cast<std::size_t>(c)] = f;
            }
        }
        return true;
    }
    for (std::size_t k = 0; k < count; ++k) {
        for (int c = 0; c < components; ++c) {
            const double v = component_value(base + k * static_cast<std::size_t>(stride) +
                                                 static_cast<std::size_t>(c) * component_size,
                                             ct);
            if (!std::isfinite(v)) {
                problem = {path, "value " + std::to_string(k) + " is not finite"};
                return false;
            }
            values[k * static_cast<std::size_t>(components) + static_cast<std::size_t>(c)] = v;
        }
    }
    return true;
}

// The double-precision copy of single-precision keys that the writer leaves in a
// sampler's extras, when it is there and agrees with the keys; otherwise `values` stays.
void prefer_float64(const tinygltf::Model &model, const tinygltf::Value &extras, const char *which,
                    std::vector<double> &values) {
    // Each mismatch in this function returns without a problem: the copy is optional, and the keys
    // already read can be used without it.
    if (!extras.IsObject() || !extras.Has("float64")) return;
    const tinygltf::Value &copy = extras.Get("float64");
    if (!copy.IsObject() || !copy.Has(which) || !copy.Get(which).IsInt()) return;
    const int index = copy.Get(which).GetNumberAsInt();
    if (index < 0 || index >= static_cast<int>(model.bufferViews.size())) return;
    const tinygltf::BufferView &view = model.bufferViews[index];
    if (view.buffer < 0 || view.buffer >= static_cast<int>(model.buffers.size())) return;
    const std::vector<unsigned char> &data = model.buffers[view.buffer].data;
    // The size must match exactly, which also bounds the loop and the copy below: 10 key times
    // need a view of 80 bytes.
    if (view.byteLength != values.size() * sizeof(double) || view.byteOffset > data.size() ||
        view.byteLength > data.size() - view.byteOffset) {
        return;
    }
    // Checked where it lies, then copied over the values (which it matches in number).
    const unsigned char *precise = data.data() + view.byteOffset;
    for (std::size_t i = 0; i < values.size(); ++i) {
        double v;
        std::memcpy(&v, precise + i * sizeof v, sizeof v);
        // Both sides are rounded to float before comparing, so a double 1/24 agrees with its
        // 32-bit key. If a key was changed without its copy, the two differ and the whole copy is
        // dropped, so the two sources are never mixed within one array.
        if (!std::isfinite(v) || static_cast<float>(v) != static_cast<float>(values[i])) return;
    }
    std::memcpy(values.data(), precise, view.byteLength);
}

} // namespace

// --- tracks ----------------------------------------------------------------------------

bool read_track(const tinygltf::Model &model, int animation, int channel, int components,
                Track &track, Problem &problem) {
    // `animation` and `channel` are used unchecked, so the caller must pass indices that exist;
    // the sampler index comes from the file and is checked below.
    const tinygltf::Animation &anim = model.animations[animation];
    const std::string anim_path = "animations[" + std::to_string(animation) + "]";
    const int s = anim.channels[channel].sampler;
    if (s < 0 || s >= static_cast<int>(anim.samplers.size())) {
        problem = {anim_path + ".channels[" + std::to_string(channel) + "].sampler",
                   "refers to sampler " + std::to_string(s) + ", which is missing"};
        return false;
    }
    const tinygltf::AnimationSampler &sampler = anim.samplers[s];
    const std::string path = anim_path + ".samplers[" + std::to_string(s) + "]";
    // An empty interpolation is accepted and acts as LINEAR, because it sets neither `step` nor
    // `cubic`.
    if (sampler.interpolation != "LINEAR" && sampler.interpolation != "STEP" &&
        sampler.interpolation != "CUBICSPLINE" && !sampler.interpolation.empty()) {
        problem = {path + ".interpolation", "'" + sampler.interpolation +
                                                "' is not an interpolation (LINEAR, STEP or "
                                                "CUBICSPLINE)"};
        return false;
    }
    // The track is filled in as reading goes on, so after a false return it may hold only part of
    // a sampler.
    track.components = components;
    track.step = sampler.interpolation == "STEP";
    track.cubic = sampler.interpolation == "CUBICSPLINE";
    if (!read_accessor(model, sampler.input, TINYGLTF_TYPE_SCALAR, false, path + ".input",
                       track.times, problem) ||
        !read_accessor(model, sampler.output,
                       components == 3 ? TINYGLTF_TYPE_VEC3 : TINYGLTF_TYPE_VEC4, components == 4,
                       path + ".output", track.values, problem)) {
        return false;
    }
    const std::size_t keys = track.times.size();
    const std::size_t outputs = track.values.size() / static_cast<std::size_t>(components);
    // Five spline keys need 15 output values, counted as whole vectors or quaternions rather than
    // single numbers.
    if (track.cubic && outputs != 3 * keys) {
        problem = {path, "a CUBICSPLINE sampler holds an in-tangent, a value and an "
                         "out-tangent for each key: its " +
                             std::to_string(keys) + " key times need " + std::to_string(3 * keys) +
                             " output values, it has " + std::to_string(outputs)};
        return false;
    }
    if (!track.cubic && outputs != keys) {
        problem = {path, "mismatched lengths: the input has " + std::to_string(keys) +
                             " key times, the output " + std::to_string(outputs) + " values"};
        return false;
    }
    // Swapped in before the order check, because these are the times that get sampled. Two close
    // times that round to the same float would fail that check, but pass once their distinct
    // doubles are in place.
    prefer_float64(model, sampler.extras, "input", track.times);
    prefer_float64(model, sampler.extras, "output", track.values);
    for (std::size_t k = 1; k < keys; ++k) {
        // Equal times fail too. Strict increase keeps `t1 - t0` above zero where sample_track
        // divides by it.
        if (!(track.times[k] > track.times[k - 1])) {
            problem = {path + ".input", "key times do not increase at key " + std::to_string(k) +
                                            " (" + number_text(track.times[k]) + " s after " +
                                            number_text(track.times[k - 1]) + " s)"};
            return false;
        }
    }
    if (components == 4) {
        // Each key's value is a rotation. A spline keeps its values and tangents as they
        // are and is normalised after (sample_track); other keys are normalised here.
        const std::size_t stride = track.cubic ? 3 : 1, offset = track.cubic ? 1 : 0;
        for (std::size_t k = 0; k < keys; ++k) {
            double *q = &track.values[4 * (stride * k + offset)];
            const double length = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
            // Only a length too small to normalise is refused; a quaternion of length 0.5 passes
            // and is scaled to 1 later.
            if (!(length > 1e-6)) {
                problem = {path + ".output", "rotation " + std::to_string(k) +
                                                 " is not a unit quaternion (length " +
                                                 number_text(length) + ")"};
                return false;
            }
            // sample_track takes the dot product of two such keys as the cosine of the angle
            // between them, which holds only for unit lengths.
            if (!track.cubic) {
                for (int c = 0; c < 4; ++c) q[c] /= length;
            }
        }
    }
    return true;
}

// The value of a track at time t: the key itself at a key time, held before the first and
// after the last key, else interpolated (spherically, the short way, for rotations).
void sample_track(const Track &track, double t, double out[4]) {
    // Changes the track's own hint although the track is const, so threads sharing a track should
    // use the overload below, each with its own hint.
    sample_track(track, t, out, track.hint);
}

// Finds the first key after t, returns a key's value where no blending is needed, and otherwise
// blends the two keys around t. The hint is checked before it is trusted, so a stale one costs
// only a search; it is updated for the next call. For three components, `out[3]` is left
// untouched.
void sample_track(const Track &track, double t, double out[4], std::size_t &hint) {
    const std::size_t n = track.times.size();
    // `after` is the first key after t: the hint's segment or the next, else a search.
    const auto ends_segment = [&](std::size_t h) {
        // Position 0 stands for the time before the first key. Position n never matches, so times
        // at or past the last key go to the search.
        return h < n && (h == 0 || !(t < track.times[h - 1])) && t < track.times[h];
    };
    std::size_t after = hint;
    // The second test moves on by one key, so sampling forward in small steps rarely needs the
    // search.
    if (!ends_segment(after) && !ends_segment(++after)) {
        // upper_bound finds a key strictly later than t. With keys at 0, 1 and 2, t = 1 gives 2, t
        // = -1 gives 0 and t = 5 gives 3, which is n.
        after = static_cast<std::size_t>(
            std::upper_bound(track.times.begin(), track.times.end(), t) - track.times.begin());
    }
    hint = after;
    const int c = track.components;
    const std::size_t cs = static_cast<std::size_t>(c);
    // A key's value; a CUBICSPLINE key holds in-tangent, value, out-tangent.
    const auto key = [&](std::size_t k) {
        return &track.values[track.cubic ? (3 * k + 1) * cs : k * cs];
    };
    // `after == 0` has to be tested first, or `after - 1` would index before the first key.
    // Returning on an exact key time gives the key without rounding from a blend.
    if (after == 0 || after == n || track.step || track.times[after - 1] == t) {
        const double *v = key(after == 0 ? 0 : after - 1);
        for (int i = 0; i < c; ++i) out[i] = v[i];
        if (track.cubic && c == 4) {
            // Spline rotations were left at their own length by read_track, which refused lengths
            // of 1e-6 or less, so this does not divide by zero.
            const double length =
                std::sqrt(out[0] * out[0] + out[1] * out[1] + out[2] * out[2] + out[3] * out[3]);
            for (int i = 0; i < 4; ++i) out[i] /= length;
        }
        return;
    }
    const double t0 = track.times[after - 1], t1 = track.times[after];
    // Runs from 0 at the earlier key to 1 at the later: keys at 2 s and 4 s with t = 2.5 give
    // 0.25.
    const double u = (t - t0) / (t1 - t0);
    const double *a = key(after - 1), *b = key(after);
    if (track.cubic) {
        // p(u) = (2u³ − 3u² + 1)·v0 + d·(u³ − 2u² + u)·b0 + (−2u³ + 3u²)·v1 + d·(u³ − u²)·a1
        // with d = t1 − t0, b0 the first key's out-tangent and a1 the second's in-tangent.
        const double d = t1 - t0, u2 = u * u, u3 = u2 * u;
        // Tangents are slopes per second, so their weights carry the factor d. Halfway, at u =
        // 0.5, the values weigh 0.5 each and the tangents d/8 and -d/8.
        const double h00 = 2 * u3 - 3 * u2 + 1, h10 = d * (u3 - 2 * u2 + u);
        const double h01 = -2 * u3 + 3 * u2, h11 = d * (u3 - u2);
        // `a` and `b` point at the middle of their triples, so the out-tangent lies one element
        // further on and the in-tangent one element back.
        const double *out_tangent = a + cs, *in_tangent = b - cs;
        double length = 0.0;
        for (int i = 0; i < c; ++i) {
            out[i] = h00 * a[i] + h10 * out_tangent[i] + h01 * b[i] + h11 * in_tangent[i];
            length += out[i] * out[i];
        }
        if (c == 4) {
            length = std::sqrt(length);
            // Opposite values with zero tangents cancel out at u = 0.5, and dividing by that
            // length would give NaN.
            if (length > 0.0) {
                for (int i = 0; i < 4; ++i) out[i] /= length;
            } else {
                for (int i = 0; i < 4; ++i) out[i] = a[i];
            }
        }
        return;
    }
    if (c == 3) {
        for (int i = 0; i < 3; ++i) out[i] = a[i] + u * (b[i] - a[i]);
        return;
    }
    double dot = a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3];
    // q and -q are the same rotation, so a negative dot product means the blend would go the long
    // way round. Flipping the second key turns a dot of -0.8 into 0.8 and takes the short way.
    const double sign = dot < 0.0 ? -1.0 : 1.0;
    dot *= sign;
    // These linear weights stay for nearly equal keys (less than about 1.8 degrees between the
    // quaternions), where the sine that the spherical weights divide by nears zero.
    double wa = 1.0 - u, wb = u;
    if (dot < 0.9995) {
        const double angle = std::acos(std::min(dot, 1.0));
        const double s = std::sin(angle);
        // With a dot of 0 the angle is 90 degrees, and at u = 0.5 both weights are sin 45 / sin
        // 90, about 0.707, which keeps the result at unit length.
        wa = std::sin((1.0 - u) * angle) / s;
        wb = std::sin(u * angle) / s;
    }
    double length = 0.0;
    for (int i = 0; i < 4; ++i) {
        out[i] = wa * a[i] + wb * sign * b[i];
        length += out[i] * out[i];
    }
    // Linear weights cut across the arc and come out slightly short, so the length is restored. It
    // cannot be near zero, since the flip leaves no negative dot product.
    length = std::sqrt(length);
    for (int i = 0; i < 4; ++i) out[i] /= length;
}

} // namespace tavencam::exchange::gltf
