// Stand-in until the motion trail object arrives: the server refuses activation.
#include "trail/trail.h"

namespace tavencam {

int trail_activate(int, GlobalFunc *, void *, void *) { return AFUNC_BADVERSION; }

} // namespace tavencam
