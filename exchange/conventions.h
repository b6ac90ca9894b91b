/// The one place where a pose changes between the host's frame and the right-handed frame
/// of the exchange files (glTF and .chan). The readers and writers of chan_file.h,
/// gltf_reader.h and gltf_writer.h, and the bake command, convert through these functions
/// only, in both directions, so an export read back gives the same motion.
///
/// Host frame: left-handed, Y up, X right, +Z forward at heading 0. Positions in scene
/// units; a rotation is heading, pitch, bank (H, P, B) in radians with the matrix
/// M = Ry(H)·Rx(P)·Rz(B), where Rx, Ry, Rz are the usual axis matrices
/// (Rx(a) = [1 0 0; 0 cos a −sin a; 0 sin a cos a] and so on). M's columns are the item's
/// right, up and forward axes, as the item service answers them: forward
/// (sin H cos P, −sin P, cos H cos P), so a positive pitch tilts forward down and bank
/// turns about forward.
///
/// Exchange frame: right-handed, Y up, X right, −Z forward: a camera looks down its own
/// −Z with +Y up. Positions in the same scene units; rotations as unit quaternions
/// (x, y, z, w) for glTF and as Euler angles in degrees for .chan.
///
/// Mapping: with S = diag(1, 1, −1) (a mirror of Z, its own inverse),
///   position  p_rh = S·p_host, i.e. (x, y, z) -> (x, y, −z);
///   rotation  R_rh = S·M·S.
/// Then R_rh's columns are S·right, S·up and −S·forward: the exchange camera's −Z
/// axis is the host's forward mirrored, its +Y the host's up mirrored. The same two
/// formulas go back (S·S = 1), and det R_rh = det M = 1, so R_rh is a proper rotation.
///
/// .chan rotations: rotate x y z in degrees, applied in the order Z, then X, then Y
/// (the matrix Ry(ry)·Rx(rx)·Rz(rz), rotations counter-clockwise in the right-handed
/// frame). As S·Ry(a)·S = Ry(−a), S·Rx(a)·S = Rx(−a) and S·Rz(a)·S = Rz(a), the host's
/// order is the same order and the angles map one to one:
///   rx = −P, ry = −H, rz = B (converted to degrees), and back H = −ry, P = −rx, B = rz.
///
/// Other .chan rotation orders (`ChanOrder`): the same angles rx, ry, rz about the exchange
/// frame's X, Y and Z, applied in the order named, first letter first ("XYZ" is the matrix
/// Rz·Ry·Rx). They go through the rotation matrix R_rh; ZXY keeps the one-to-one mapping
/// above, so its numbers are those of `to_chan` and `from_chan`.
///
/// Poses in the exchange files are world poses; `compose` and `relative` move a pose
/// between an item's parent space and the world (rigid parents, no scaling).
#ifndef TAVENCAM_EXCHANGE_CONVENTIONS_H
#define TAVENCAM_EXCHANGE_CONVENTIONS_H

#include <string>

namespace tavencam::exchange {

/// Radians per degree (pi / 180): what the host's radians and the degrees of .chan files,
/// the demo scene and the tests are converted with.
constexpr double kDeg = 0.017453292519943295;

/// An item's position and rotation in the host's frame.
struct Pose {
    double position[3]; ///< X, Y, Z in scene units
    double hpb[3];      ///< heading, pitch, bank in radians
};

/// A 3×3 rotation matrix, m[row][column].
struct Rotation {
    double m[3][3]; ///< unitless; columns are the rotated X, Y, Z axes
};

// --- host frame ----------------------------------------------------------------------

/// M = Ry(H)·Rx(P)·Rz(B) of a heading, pitch and bank (radians).
Rotation rotation_from_hpb(const double hpb[3]);
/// Heading, pitch and bank of a rotation matrix: P in [−π/2, π/2], H and B in [−π, π].
/// Accurate at every pitch (no arcsine); at P = ±π/2 the bank and heading share one
/// angle and the bank is taken as 0.
void hpb_from_rotation(const Rotation &r, double hpb[3]);
/// The angles equal to `hpb` as a rotation that lie nearest `previous` (whole turns
/// added, or the other solution (H + π, π − P, B + π)): keeps a sampled motion
/// continuous so that interpolating its keys does not turn the long way round. Angles
/// more than ten thousand turns apart keep their turns.
void nearest_equivalent_hpb(double hpb[3], const double previous[3]);

/// World pose of an item from its parent's world pose and its parent-space pose.
Pose compose(const Pose &parent_world, const Pose &local);
/// Parent-space pose of an item from its parent's world pose and its own world pose.
Pose relative(const Pose &parent_world, const Pose &world);

/// The right (+X), up (+Y) and forward (+Z) axes of a host pose, in the host's frame.
void host_axes(const Pose &pose, double right[3], double up[3], double forward[3]);

// --- exchange frame ------------------------------------------------------------------

/// Host pose to exchange position and unit quaternion (x, y, z, w), w >= 0.
void to_right_handed(const Pose &pose, double pos_rh[3], double quat_xyzw[4]);
/// Exchange position and quaternion (normalised here; must not be zero) to a host pose,
/// angles as `hpb_from_rotation` gives them.
Pose from_right_handed(const double pos_rh[3], const double quat_xyzw[4]);

/// Host pose to .chan translate x y z and rotate x y z (degrees).
void to_chan(const Pose &pose, double pos_rh[3], double rot_deg_xyz[3]);
/// .chan translate and rotate (degrees) to a host pose; angles keep their turns.
Pose from_chan(const double pos_rh[3], const double rot_deg_xyz[3]);

/// The order in which a .chan file's three rotations are applied.
struct ChanOrder {
    int axes[3] = {2, 0, 1}; ///< axes applied first, second, last (0 = X, 1 = Y, 2 = Z): ZXY
};
/// "XYZ", "XZY", "YXZ", "YZX", "ZXY" or "ZYX", in either case; false for anything else.
bool parse_chan_order(const std::string &text, ChanOrder &out);
/// The order's name, "ZXY" and so on.
std::string chan_order_name(const ChanOrder &order);
/// Whether the order is ZXY, the default.
bool is_default_chan_order(const ChanOrder &order);

/// Host pose to .chan translate and rotate (degrees, about X, Y and Z) in `order`. The
/// angles are those of the rotation whose middle angle lies in [−90°, 90°]; where it is
/// ±90° the last angle is 0.
void to_chan(const Pose &pose, const ChanOrder &order, double pos_rh[3], double rot_deg_xyz[3]);
/// .chan translate and rotate (degrees) in `order` to a host pose.
Pose from_chan(const double pos_rh[3], const double rot_deg_xyz[3], const ChanOrder &order);

/// Rotation matrix of .chan angles (radians, about X, Y, Z) applied in `order`, and back.
Rotation rotation_from_chan_angles(const ChanOrder &order, const double xyz_rad[3]);
void chan_angles_from_rotation(const ChanOrder &order, const Rotation &r, double xyz_rad[3]);

/// Host position (scene units) to the exchange frame and back: (x, y, z) -> (x, y, −z).
void position_to_right_handed(const double host[3], double rh[3]);
void position_from_right_handed(const double rh[3], double host[3]);

/// Rotation matrix of a unit quaternion (x, y, z, w), and back (w >= 0).
Rotation rotation_from_quaternion(const double quat_xyzw[4]);
void quaternion_from_rotation(const Rotation &r, double quat_xyzw[4]);

/// S·R·S: a rotation matrix carried between the host's frame and the exchange frame.
Rotation mirror_z(const Rotation &r);

} // namespace tavencam::exchange

#endif
