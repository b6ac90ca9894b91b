// Pose conversions between the host's frame and the right-handed exchange frame.
#include "exchange/conventions.h"

#include <cmath>

namespace tavencam::exchange {

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;

Rotation multiply(const Rotation &a, const Rotation &b) {
    Rotation r{};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j];
        }
    }
    return r;
}

void apply(const Rotation &a, const double v[3], double out[3]) {
    for (int i = 0; i < 3; ++i) out[i] = a.m[i][0] * v[0] + a.m[i][1] * v[1] + a.m[i][2] * v[2];
}

Rotation transpose(const Rotation &a) {
    Rotation r{};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) r.m[i][j] = a.m[j][i];
    }
    return r;
}

// `value` moved by whole turns next to `reference`; untouched when already within half a
// turn, so that a continuous motion keeps its exact numbers, and when that would take
// more than ten thousand turns, where the move would cost the angle its precision.
double nearest_turn(double value, double reference) {
    const double turns = std::round((value - reference) / kTwoPi);
    if (turns == 0.0 || !(std::abs(turns) <= 1e4)) return value;
    return value - turns * kTwoPi;
}

// A turn by `angle` (radians) about one of the frame's axes (0 = X, 1 = Y, 2 = Z),
// counter-clockwise looking down the axis.
Rotation axis_rotation(int axis, double angle) {
    const double c = std::cos(angle), s = std::sin(angle);
    Rotation r{{{1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, {0.0, 0.0, 1.0}}};
    const int u = (axis + 1) % 3, v = (axis + 2) % 3;
    r.m[u][u] = c;
    r.m[u][v] = -s;
    r.m[v][u] = s;
    r.m[v][v] = c;
    return r;
}

} // namespace

Rotation rotation_from_hpb(const double hpb[3]) {
    // Ry(H)·Rx(P)·Rz(B) multiplied out.
    const double ch = std::cos(hpb[0]), sh = std::sin(hpb[0]);
    const double cp = std::cos(hpb[1]), sp = std::sin(hpb[1]);
    const double cb = std::cos(hpb[2]), sb = std::sin(hpb[2]);
    return Rotation{{{ch * cb + sh * sp * sb, sh * sp * cb - ch * sb, sh * cp},
                     {cp * sb, cp * cb, -sp},
                     {ch * sp * sb - sh * cb, sh * sb + ch * sp * cb, ch * cp}}};
}

void hpb_from_rotation(const Rotation &r, double hpb[3]) {
    // Forward is the third column, (sin H cos P, −sin P, cos H cos P): it gives H. Turning
    // back by H leaves Rx(P)·Rz(B), whose first row (cos B, −sin B, 0) gives B and whose
    // third column (0, −sin P, cos P) gives P, each from an arctangent that stays accurate
    // at every angle.
    const double fx = r.m[0][2], fz = r.m[2][2];
    if (fx == 0.0 && fz == 0.0) {
        // Forward straight up or down: heading and bank turn about the same axis; all of
        // it goes into the heading, read from the right axis (cos H, 0, −sin H).
        hpb[0] = std::atan2(-r.m[2][0], r.m[0][0]);
        hpb[1] = r.m[1][2] < 0.0 ? kPi / 2.0 : -kPi / 2.0;
        hpb[2] = 0.0;
        return;
    }
    const double h = std::atan2(fx, fz);
    const double ch = std::cos(h), sh = std::sin(h);
    const double row0_x = ch * r.m[0][0] - sh * r.m[2][0];
    const double row0_y = ch * r.m[0][1] - sh * r.m[2][1];
    const double cos_p = sh * fx + ch * fz;
    hpb[0] = h;
    hpb[1] = std::atan2(-r.m[1][2], cos_p);
    hpb[2] = std::atan2(-row0_y, row0_x);
}

void nearest_equivalent_hpb(double hpb[3], const double previous[3]) {
    double same[3], other[3];
    const double flipped[3] = {hpb[0] + kPi, kPi - hpb[1], hpb[2] + kPi};
    double d_same = 0.0, d_other = 0.0;
    for (int i = 0; i < 3; ++i) {
        same[i] = nearest_turn(hpb[i], previous[i]);
        other[i] = nearest_turn(flipped[i], previous[i]);
        d_same += (same[i] - previous[i]) * (same[i] - previous[i]);
        d_other += (other[i] - previous[i]) * (other[i] - previous[i]);
    }
    const double *chosen = d_other < d_same ? other : same;
    for (int i = 0; i < 3; ++i) hpb[i] = chosen[i];
}

Pose compose(const Pose &parent_world, const Pose &local) {
    const Rotation parent = rotation_from_hpb(parent_world.hpb);
    Pose world{};
    double offset[3];
    apply(parent, local.position, offset);
    for (int i = 0; i < 3; ++i) world.position[i] = parent_world.position[i] + offset[i];
    hpb_from_rotation(multiply(parent, rotation_from_hpb(local.hpb)), world.hpb);
    return world;
}

Pose relative(const Pose &parent_world, const Pose &world) {
    const Rotation parent_inverse = transpose(rotation_from_hpb(parent_world.hpb));
    Pose local{};
    const double offset[3] = {world.position[0] - parent_world.position[0],
                              world.position[1] - parent_world.position[1],
                              world.position[2] - parent_world.position[2]};
    apply(parent_inverse, offset, local.position);
    hpb_from_rotation(multiply(parent_inverse, rotation_from_hpb(world.hpb)), local.hpb);
    return local;
}

void host_axes(const Pose &pose, double right[3], double up[3], double forward[3]) {
    const Rotation r = rotation_from_hpb(pose.hpb);
    for (int i = 0; i < 3; ++i) {
        right[i] = r.m[i][0];
        up[i] = r.m[i][1];
        forward[i] = r.m[i][2];
    }
}

void position_to_right_handed(const double host[3], double rh[3]) {
    rh[0] = host[0];
    rh[1] = host[1];
    rh[2] = -host[2];
}

void position_from_right_handed(const double rh[3], double host[3]) {
    // S is its own inverse.
    position_to_right_handed(rh, host);
}

Rotation mirror_z(const Rotation &r) {
    // S·R·S with S = diag(1, 1, −1): the entries of the third row and of the third column
    // change sign, the corner twice.
    Rotation out = r;
    for (int k = 0; k < 2; ++k) {
        out.m[2][k] = -r.m[2][k];
        out.m[k][2] = -r.m[k][2];
    }
    return out;
}

Rotation rotation_from_quaternion(const double q[4]) {
    const double x = q[0], y = q[1], z = q[2], w = q[3];
    return Rotation{{{1.0 - 2.0 * (y * y + z * z), 2.0 * (x * y - z * w), 2.0 * (x * z + y * w)},
                     {2.0 * (x * y + z * w), 1.0 - 2.0 * (x * x + z * z), 2.0 * (y * z - x * w)},
                     {2.0 * (x * z - y * w), 2.0 * (y * z + x * w), 1.0 - 2.0 * (x * x + y * y)}}};
}

void quaternion_from_rotation(const Rotation &r, double q[4]) {
    // Shepperd's method: divide by the largest of the four candidate terms.
    const double(&m)[3][3] = r.m;
    const double trace = m[0][0] + m[1][1] + m[2][2];
    double x, y, z, w;
    if (trace > 0.0) {
        const double s = 2.0 * std::sqrt(trace + 1.0);
        w = 0.25 * s;
        x = (m[2][1] - m[1][2]) / s;
        y = (m[0][2] - m[2][0]) / s;
        z = (m[1][0] - m[0][1]) / s;
    } else if (m[0][0] > m[1][1] && m[0][0] > m[2][2]) {
        const double s = 2.0 * std::sqrt(1.0 + m[0][0] - m[1][1] - m[2][2]);
        w = (m[2][1] - m[1][2]) / s;
        x = 0.25 * s;
        y = (m[0][1] + m[1][0]) / s;
        z = (m[0][2] + m[2][0]) / s;
    } else if (m[1][1] > m[2][2]) {
        const double s = 2.0 * std::sqrt(1.0 + m[1][1] - m[0][0] - m[2][2]);
        w = (m[0][2] - m[2][0]) / s;
        x = (m[0][1] + m[1][0]) / s;
        y = 0.25 * s;
        z = (m[1][2] + m[2][1]) / s;
    } else {
        const double s = 2.0 * std::sqrt(1.0 + m[2][2] - m[0][0] - m[1][1]);
        w = (m[1][0] - m[0][1]) / s;
        x = (m[0][2] + m[2][0]) / s;
        y = (m[1][2] + m[2][1]) / s;
        z = 0.25 * s;
    }
    const double sign = w < 0.0 ? -1.0 : 1.0;
    const double norm = sign / std::sqrt(x * x + y * y + z * z + w * w);
    q[0] = x * norm;
    q[1] = y * norm;
    q[2] = z * norm;
    q[3] = w * norm;
}

void to_right_handed(const Pose &pose, double pos_rh[3], double quat_xyzw[4]) {
    position_to_right_handed(pose.position, pos_rh);
    quaternion_from_rotation(mirror_z(rotation_from_hpb(pose.hpb)), quat_xyzw);
}

Pose from_right_handed(const double pos_rh[3], const double quat_xyzw[4]) {
    const double length = std::sqrt(quat_xyzw[0] * quat_xyzw[0] + quat_xyzw[1] * quat_xyzw[1] +
                                    quat_xyzw[2] * quat_xyzw[2] + quat_xyzw[3] * quat_xyzw[3]);
    const double unit[4] = {quat_xyzw[0] / length, quat_xyzw[1] / length, quat_xyzw[2] / length,
                            quat_xyzw[3] / length};
    Pose pose{};
    position_from_right_handed(pos_rh, pose.position);
    hpb_from_rotation(mirror_z(rotation_from_quaternion(unit)), pose.hpb);
    return pose;
}

bool parse_chan_order(const std::string &text, ChanOrder &out) {
    if (text.size() != 3) return false;
    ChanOrder order;
    bool seen[3] = {false, false, false};
    for (int i = 0; i < 3; ++i) {
        const char c = text[static_cast<std::size_t>(i)];
        const int axis = c >= 'x' && c <= 'z' ? c - 'x' : c >= 'X' && c <= 'Z' ? c - 'X' : -1;
        if (axis < 0 || seen[axis]) return false;
        seen[axis] = true;
        order.axes[i] = axis;
    }
    out = order;
    return true;
}

std::string chan_order_name(const ChanOrder &order) {
    std::string name;
    for (int axis : order.axes) name += static_cast<char>('X' + axis);
    return name;
}

bool is_default_chan_order(const ChanOrder &order) {
    return order.axes[0] == 2 && order.axes[1] == 0 && order.axes[2] == 1;
}

Rotation rotation_from_chan_angles(const ChanOrder &order, const double xyz_rad[3]) {
    // Applied first to last: R = R_last · R_middle · R_first.
    Rotation r = axis_rotation(order.axes[0], xyz_rad[order.axes[0]]);
    r = multiply(axis_rotation(order.axes[1], xyz_rad[order.axes[1]]), r);
    return multiply(axis_rotation(order.axes[2], xyz_rad[order.axes[2]]), r);
}

void chan_angles_from_rotation(const ChanOrder &order, const Rotation &r, double xyz_rad[3]) {
    // R = R_k(c)·R_j(b)·R_i(a) with i, j, k the axes applied first, second, last. With
    // e = +1 when (i, j, k) is a cyclic order of (X, Y, Z) and −1 otherwise:
    // R[k][i] = −e·sin b, and the first column's other entries, R[i][i] and R[j][i], give
    // cos b; R[k][j] and R[k][k] give a, R[j][i] and R[i][i] give c. Where cos b is 0 the
    // first and last axes coincide: all of the turn goes into a, read from row j.
    const int i = order.axes[0], j = order.axes[1], k = order.axes[2];
    const double e = j == (i + 1) % 3 ? 1.0 : -1.0;
    const double(&m)[3][3] = r.m;
    const double cos_b = std::hypot(m[i][i], m[j][i]);
    double a = 0.0, c = 0.0;
    const double b = std::atan2(-e * m[k][i], cos_b);
    if (cos_b > 1e-12) {
        a = std::atan2(e * m[k][j], m[k][k]);
        c = std::atan2(e * m[j][i], m[i][i]);
    } else {
        a = std::atan2(-e * m[j][k], m[j][j]);
    }
    xyz_rad[i] = a;
    xyz_rad[j] = b;
    xyz_rad[k] = c;
}

void to_chan(const Pose &pose, const ChanOrder &order, double pos_rh[3], double rot_deg_xyz[3]) {
    if (is_default_chan_order(order)) {
        to_chan(pose, pos_rh, rot_deg_xyz);
        return;
    }
    position_to_right_handed(pose.position, pos_rh);
    double xyz[3];
    chan_angles_from_rotation(order, mirror_z(rotation_from_hpb(pose.hpb)), xyz);
    for (int a = 0; a < 3; ++a) rot_deg_xyz[a] = xyz[a] / kDeg;
}

Pose from_chan(const double pos_rh[3], const double rot_deg_xyz[3], const ChanOrder &order) {
    if (is_default_chan_order(order)) return from_chan(pos_rh, rot_deg_xyz);
    const double xyz[3] = {rot_deg_xyz[0] * kDeg, rot_deg_xyz[1] * kDeg, rot_deg_xyz[2] * kDeg};
    Pose pose{};
    position_from_right_handed(pos_rh, pose.position);
    hpb_from_rotation(mirror_z(rotation_from_chan_angles(order, xyz)), pose.hpb);
    return pose;
}

void to_chan(const Pose &pose, double pos_rh[3], double rot_deg_xyz[3]) {
    position_to_right_handed(pose.position, pos_rh);
    rot_deg_xyz[0] = -pose.hpb[1] / kDeg;
    rot_deg_xyz[1] = -pose.hpb[0] / kDeg;
    rot_deg_xyz[2] = pose.hpb[2] / kDeg;
}

Pose from_chan(const double pos_rh[3], const double rot_deg_xyz[3]) {
    Pose pose{};
    position_from_right_handed(pos_rh, pose.position);
    pose.hpb[0] = -rot_deg_xyz[1] * kDeg;
    pose.hpb[1] = -rot_deg_xyz[0] * kDeg;
    pose.hpb[2] = rot_deg_xyz[2] * kDeg;
    return pose;
}

} // namespace tavencam::exchange
