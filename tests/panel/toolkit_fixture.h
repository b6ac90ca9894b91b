// A small panel described here rather than by the module, and a fixture that builds it
// with the host's panel toolkit: shared by the toolkit's tests and its picture tests.
#ifndef TAVENCAM_TESTS_PANEL_TOOLKIT_FIXTURE_H
#define TAVENCAM_TESTS_PANEL_TOOLKIT_FIXTURE_H

#include "host/host.h"
#include "host/xpanel.h"

#include <gtest/gtest.h>

namespace panel_test {

namespace host = tavencam::host;

// A tiny instance and its get and set functions.
struct Toy {
    int flag = 1;
    int choice = 0;
    double speed = 2.5;
    // Counts calls of toy_set, including those with an identifier it does not know.
    int sets = 0;
};

// Returns the address of the live field, so the caller must read it with the type kToyData gives.
// Identifier 5 is listed there but has no case here, so it reads as null.
inline void *toy_get(void *inst, unsigned long vid) {
    Toy *t = static_cast<Toy *>(inst);
    switch (vid) {
    case 1:
        return &t->flag;
    case 2:
        return &t->speed;
    case 3:
        return &t->choice;
    default:
        return nullptr;
    }
}

// The result is the refresh code: 0 for nothing stored, 1 to re-read this control, 4 to re-read
// all of them. Level returns 4 so that tests can tell the two kinds of refresh apart.
inline int toy_set(void *inst, unsigned long vid, void *value) {
    Toy *t = static_cast<Toy *>(inst);
    ++t->sets;
    switch (vid) {
    case 1:
        t->flag = *static_cast<int *>(value);
        return 1;
    case 2:
        t->speed = *static_cast<double *>(value);
        return 1;
    case 3:
        t->choice = *static_cast<int *>(value);
        return 4;
    default:
        return 0;
    }
}

inline int toy_count(void *) {
    return 3;
}
inline const char *toy_name(void *, int i) {
    static const char *names[] = {"Low", "Mid", "High"};
    return i >= 0 && i < 3 ? names[i] : "";
}

// One counter for the whole test program, not reset between tests, so compare it with its value
// before the press.
inline int clicks = 0;
inline void toy_click(LWXPanelID, int) {
    ++clicks;
}

inline LWXPanelControl kToyControls[] = {
    {1, "Flag", "iBoolean"}, {2, "Speed", "float"},   {3, "Level", "iPopChoice"},
    {4, "Go", "vButton"},    {5, "Flag", "iBoolean"}, {0, nullptr, nullptr},
};
// Control 4 has no row because a button carries no value; its datatype stays empty in the model.
inline LWXPanelDataDesc kToyData[] = {
    {1, "", "integer"}, {2, "", "float"},      {3, "", "integer"},
    {5, "", "integer"}, {0, nullptr, nullptr},
};

#define FN(f) reinterpret_cast<LWXPanelHint>(f)
inline LWXPanelHint kToyHints[] = {
    XpLABEL(0, "Toy"),
    XpPOPFUNCS(3, FN(toy_count), FN(toy_name)),
    XpLEFT_,
    XpH(2),
    XpH(4),
    XpH(0),
    XpGROUP_(0x100),
    XpH(1),
    XpH(2),
    XpH(3),
    XpH(4),
    XpH(0),
    XpLABEL(0x100, "First"),
    XpGROUP_(0x101),
    XpH(5),
    XpH(0),
    XpLABEL(0x101, "Second"),
    XpTABS_(0x200),
    XpH(0x100),
    XpH(0x101),
    XpH(0),
    XpRANGE(2, 0, 10, 1),
    XpBUTNOTIFY(4, FN(toy_click)),
    XpEND,
};
#undef FN

class Toolkit : public ::testing::Test {
protected:
    LWXPanelFuncs *xp() {
        return static_cast<LWXPanelFuncs *>(host_.lookup_global(LWXPANELFUNCS_GLOBAL, 0));
    }
    // The panel is created first, since the other calls need its handle, and the instance comes
    // last, once the controls and functions to read it are known.
    host::XPanel &toy_panel() {
        LWXPanelID id = xp()->create(LWXP_VIEW, kToyControls);
        xp()->describe(id, kToyData, toy_get, toy_set);
        xp()->hint(id, 0, kToyHints);
        xp()->viewInst(id, &toy_);
        return *toolkit_.panel_from(id);
    }

    // Must stay above toolkit_, which is constructed from it and destroyed before it.
    host::Host host_;
    host::PanelToolkit toolkit_{host_};
    Toy toy_;
};

} // namespace panel_test

#endif
