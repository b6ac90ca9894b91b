/// Host interface layer: item motion handlers ("ItemMotionHandler").
///
/// A motion handler is evaluated once per item per evaluated time. Its access record
/// gives the item's keyed motion and receives the final motion.
#ifndef TAVENCAM_SDK_LWMOTION_H
#define TAVENCAM_SDK_LWMOTION_H

#include "lwhandler.h"

#ifdef __cplusplus
extern "C" {
#endif

#define LWITEMMOTION_HCLASS            "ItemMotionHandler"
#define LWITEMMOTION_ICLASS            "ItemMotionInterface"
#define LWITEMMOTION_VERSION           5
#define LWITEMMOTION_INTERFACE_VERSION 4

typedef struct st_LWItemMotionAccess {
    LWItemID item;
    LWFrame frame;
    LWTime time;
    /// The item's keyed (pre-modifier) value of a parameter at a time.
    void (*getParam)(LWItemParam param, LWTime t, LWDVector vector);
    /// Sets the item's final value of LWIP_POSITION, LWIP_ROTATION or LWIP_SCALING.
    void (*setParam)(LWItemParam param, const LWDVector vector);
} LWItemMotionAccess;

typedef struct st_LWItemMotionHandler {
    LWInstanceFuncs *inst;
    LWItemFuncs *item;
    void (*evaluate)(LWInstance inst, const LWItemMotionAccess *access);
    unsigned int (*flags)(LWInstance inst);
} LWItemMotionHandler;

#ifdef __cplusplus
}
#endif

#endif
