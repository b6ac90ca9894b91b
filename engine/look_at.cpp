// Look-at target: the heading, pitch and bank that point the item's forward axis (+Z at
// heading 0) at the target, expressed in the item's parent space.
#include "engine/look_at.h"

#include <cmath>

#include "engine/motion_math.h"

namespace tavencam {
namespace {

double dot(const double a[3], const double b[3]) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

void cross(const double a[3], const double b[3], double out[3]) {
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

/// Divides v by its length when that exceeds 1e-12; leaves a shorter v as it is.
void normalise(double v[3]) {
    const double len = std::sqrt(dot(v, v));
    if (len > 1e-12) {
        for (int i = 0; i < 3; ++i) v[i] /= len;
    }
}

/// v expressed in the frame of the three axes: (v.right, v.up, v.forward).
void to_frame(const double v[3], const double right[3], const double up[3], const double fwd[3],
              double out[3]) {
    out[0] = dot(v, right);
    out[1] = dot(v, up);
    out[2] = dot(v, fwd);
}

} // namespace

void aim_at_target(const AimInputs &aim, const double wpos[3], double rot[3]) {
    const double *T = aim.target;
    double D[3] = {T[0] - wpos[0], T[1] - wpos[1], T[2] - wpos[2]};
    const double d = std::sqrt(dot(D, D));
    if (d < 1e-9) return;
    double F[3] = {D[0] / d, D[1] / d, D[2] / d};
    // Near the vertical the world up is parallel to the forward axis; use +Z instead.
    const double world_up[3] = {0.0, 1.0, 0.0};
    const double world_fwd[3] = {0.0, 0.0, 1.0};
    const double *up_ref = std::fabs(F[1]) > 0.999 ? world_fwd : world_up;
    double R[3], U[3];
    cross(up_ref, F, R);
    normalise(R);
    cross(F, R, U);
    normalise(U);

    if (aim.has_parent != 0) {
        double PR[3], PU[3], PF[3];
        copy3(PR, aim.parent_right);
        copy3(PU, aim.parent_up);
        copy3(PF, aim.parent_forward);
        normalise(PR);
        normalise(PU);
        normalise(PF);
        double Fp[3], Rp[3], Up[3];
        to_frame(F, PR, PU, PF, Fp);
        to_frame(R, PR, PU, PF, Rp);
        to_frame(U, PR, PU, PF, Up);
        for (int i = 0; i < 3; ++i) {
            F[i] = Fp[i];
            R[i] = Rp[i];
            U[i] = Up[i];
        }
    }

    if (std::fabs(F[1]) < 0.99999) {
        rot[0] = std::atan2(F[0], F[2]);
        rot[1] = std::asin(clamp_nan_low(-F[1], -1.0, 1.0));
        rot[2] = std::atan2(R[1], U[1]);
    } else {
        // Forward straight up or down: the heading comes from the right axis.
        rot[0] = std::atan2(-R[2], R[0]);
        rot[1] = F[1] < 0.0 ? kHalfPi : -kHalfPi;
        rot[2] = 0.0;
    }
}

} // namespace tavencam
