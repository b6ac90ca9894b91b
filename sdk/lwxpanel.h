/// Host interface layer: the panel toolkit ("LWXPanel 2").
///
/// A view panel holds no values: the toolkit reads and writes them through the
/// handler's get and set functions on the instance bound with `viewInst`. Panels are
/// described by three arrays: controls {id, label, class}, data descriptions
/// {id, name, type} and hints. A hint is a tag followed by its arguments: the tag's low
/// byte holds the number of fixed arguments, and bit 0x80 marks a trailing list of
/// identifiers ended by 0. A hint array ends with the tag XpEND (0).
#ifndef TAVENCAM_SDK_LWXPANEL_H
#define TAVENCAM_SDK_LWXPANEL_H

#include "lwhandler.h"
#include "lwtypes.h"

#ifdef __cplusplus
extern "C" {
#endif

#define LWXPANELFUNCS_GLOBAL  "LWXPanel 2"
#define LWXPANELS_API_VERSION 2

#define LWXP_VIEW 1
#define LWXP_FORM 2

/// Refresh codes returned by a set function.
#define LWXPRC_NONE 0 ///< value not accepted
#define LWXPRC_DFLT 1 ///< value stored; default refresh
#define LWXPRC_DRAW 2 ///< redraw the changed control
#define LWXPRC_FULL 4 ///< refresh every control of the panel

typedef void *LWXPanelHint;

typedef struct st_LWXPanelControl {
    unsigned long cid;
    const char *label;
    const char *ctrlclass;
} LWXPanelControl;

typedef struct st_LWXPanelDataDesc {
    unsigned long vid;
    const char *name;
    const char *datatype;
} LWXPanelDataDesc;

typedef void *LWXPanelGetFunc(void *inst, unsigned long vid);
typedef int LWXPanelSetFunc(void *inst, unsigned long vid, void *value);
typedef int LWXPanelPopCntFunc(void *userData);
typedef const char *LWXPanelPopNameFunc(void *userData, int index);
typedef void LWXPanelBtnClickFunc(LWXPanelID panel, int cid);

typedef struct st_LWXPanelFuncs {
    int version;
    void (*destroy)(LWXPanelID panel);
    LWXPanelID (*create)(int type, LWXPanelControl *controls);
    void (*describe)(LWXPanelID panel, LWXPanelDataDesc *data, LWXPanelGetFunc *get,
                     LWXPanelSetFunc *set);
    void (*hint)(LWXPanelID panel, unsigned long id, LWXPanelHint *hints);
    void *(*getData)(LWXPanelID panel, unsigned long id);
    void (*setData)(LWXPanelID panel, unsigned long id, void *data);
    void *(*formGet)(LWXPanelID panel, unsigned long cid);
    void (*formSet)(LWXPanelID panel, unsigned long cid, void *value);
    void (*viewInst)(LWXPanelID panel, void *inst);
    void (*viewRefresh)(LWXPanelID panel);
    int (*post)(LWXPanelID panel);
    int (*open)(LWXPanelID panel);
} LWXPanelFuncs;

/// Hint tags.
#define XPTAG_END       0x00000000u
#define XPTAG_LABEL     0x3D000B03u ///< identifier, text, 0
#define XPTAG_POPFUNCS  0x3D016203u ///< control, count function, name function
#define XPTAG_LEFT      0x3D021280u ///< list of controls on one row
#define XPTAG_GROUP     0x3D01FE81u ///< group identifier, list of member controls
#define XPTAG_TABS      0x3D020A81u ///< tab set identifier, list of groups
#define XPTAG_RANGE     0x3D014304u ///< control, minimum, maximum, step
#define XPTAG_BUTNOTIFY 0x3D015F02u ///< control, click function

/// Number of fixed arguments of a tag, and whether a 0-ended list follows them.
#define XPTAG_NARGS(tag)   ((int)((tag)&0x7Fu))
#define XPTAG_HASLIST(tag) (((tag)&0x80u) != 0)

#define XpH(x)            ((LWXPanelHint)(intptr_t)(x))
#define XpEND             XpH(XPTAG_END)
#define XpLABEL(id, text) XpH(XPTAG_LABEL), XpH(id), (LWXPanelHint)(text), XpH(0)
#define XpPOPFUNCS(cid, cnt, nam)                                                                  \
    XpH(XPTAG_POPFUNCS), XpH(cid), (LWXPanelHint)(cnt), (LWXPanelHint)(nam)
#define XpLEFT_                    XpH(XPTAG_LEFT)
#define XpGROUP_(gid)              XpH(XPTAG_GROUP), XpH(gid)
#define XpTABS_(tid)               XpH(XPTAG_TABS), XpH(tid)
#define XpRANGE(cid, lo, hi, step) XpH(XPTAG_RANGE), XpH(cid), XpH(lo), XpH(hi), XpH(step)
#define XpBUTNOTIFY(cid, fn)       XpH(XPTAG_BUTNOTIFY), XpH(cid), (LWXPanelHint)(fn)

#ifdef __cplusplus
}
#endif

#endif
