/// Host interface layer: custom viewport objects ("CustomObjHandler").
///
/// A custom object draws into the host's viewports through the access record's drawing
/// functions. Coordinate system 0 takes points as world coordinates.
#ifndef TAVENCAM_SDK_LWCUSTOBJ_H
#define TAVENCAM_SDK_LWCUSTOBJ_H

#include "lwhandler.h"

#ifdef __cplusplus
extern "C" {
#endif

#define LWCUSTOMOBJ_HCLASS  "CustomObjHandler"
#define LWCUSTOMOBJ_VERSION 7

#define LWCSYS_WORLD  0
#define LWCSYS_OBJECT 1
#define LWCSYS_ICON   2

#define LWCOF_SCHEMA_OK       1
#define LWCOF_VIEWPORT_INDEX  2
#define LWCOF_NO_DEPTH_BUFFER 4
#define LWCOF_OVERLAY         8

/// Viewport kinds passed in `view`.
#define LWVIEW_ZY    0
#define LWVIEW_XZ    1
#define LWVIEW_XY    2
#define LWVIEW_PERSP 3

typedef struct st_LWCustomObjAccess {
    int view;
    int flags;
    void *dispData;
    void (*setColor)(void *dispData, float rgba[4]);
    void (*setPattern)(void *dispData, int pattern);
    void (*point)(void *dispData, double p[3], int csys);
    void (*line)(void *dispData, double a[3], double b[3], int csys);
    void (*triangle)(void *dispData, double a[3], double b[3], double c[3], int csys);
    void (*circle)(void *dispData, double center[3], double radius, int csys);
    void (*text)(void *dispData, double p[3], const char *text, int justify, int csys);
    LWDVector viewPos;
    LWDVector viewDir;
} LWCustomObjAccess;

typedef struct st_LWCustomObjHandler {
    LWInstanceFuncs *inst;
    LWItemFuncs *item;
    LWRenderFuncs *rend;
    void (*evaluate)(LWInstance inst, const LWCustomObjAccess *access);
    unsigned int (*flags)(LWInstance inst);
} LWCustomObjHandler;

#ifdef __cplusplus
}
#endif

#endif
