/// Host interface layer: the item and scene services ("LW Item Info 8", "LW Scene Info 11").
#ifndef TAVENCAM_SDK_LWRENDER_H
#define TAVENCAM_SDK_LWRENDER_H

#include "lwtypes.h"

#ifdef __cplusplus
extern "C" {
#endif

#define LWITEMINFO_GLOBAL  "LW Item Info 8"
#define LWSCENEINFO_GLOBAL "LW Scene Info 11"

typedef struct st_LWItemInfo {
    /// First item of a type (LWI_OBJECT, LWI_LIGHT, LWI_CAMERA, LWI_BONE); for bones the
    /// second argument is the owning object. Null when there is none.
    LWItemID (*first)(LWItemType type, LWItemID owner);
    /// Next item of the same type, null at the end.
    LWItemID (*next)(LWItemID item);
    LWItemID (*firstChild)(LWItemID parent);
    LWItemID (*nextChild)(LWItemID parent, LWItemID prevChild);
    LWItemID (*parent)(LWItemID item);
    LWItemID (*target)(LWItemID item);
    LWItemID (*goal)(LWItemID item);
    LWItemType (*type)(LWItemID item);
    const char *(*name)(LWItemID item);
    /// Writes three reals for the parameter code at time t (keyed motion).
    void (*param)(LWItemID item, LWItemParam param, LWTime t, LWDVector vector);
    unsigned int (*limits)(LWItemID item, LWItemParam param, LWDVector min, LWDVector max);
    LWChanGroupID (*chanGroup)(LWItemID item);
} LWItemInfo;

typedef struct st_LWSceneInfo {
    const char *name;
    const char *filename;
    int numPoints;
    int numPolygons;
    int renderType;
    int renderOpts;
    LWFrame frameStart;
    LWFrame frameEnd;
    LWFrame frameStep;
    double framesPerSecond;
    int frameWidth;
    int frameHeight;
    double pixelAspect;
} LWSceneInfo;

#ifdef __cplusplus
}
#endif

#endif
