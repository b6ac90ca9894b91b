/// Host interface layer: basic types shared by every record of the host interface.
///
/// These are our own declarations of the host's plug-in interface. The module, the
/// stand-in host and the tests all include them; nothing here has behaviour.
/// Units: time in seconds, positions in scene units, rotations in radians (H, P, B).
#ifndef TAVENCAM_SDK_LWTYPES_H
#define TAVENCAM_SDK_LWTYPES_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef void *LWInstance;           ///< A handler's instance record, owned by the handler.
typedef const char *LWError;        ///< Null for success, else a message owned by the callee.
typedef double LWTime;              ///< Seconds.
typedef int LWFrame;                ///< Frame number.
typedef unsigned int LWID;          ///< Four-character block identifier.
typedef struct st_LWItem *LWItemID; ///< A scene item; null means none.
typedef struct st_LWChanGroup *LWChanGroupID;
typedef struct st_LWChannel *LWChannelID;
typedef struct st_LWEnvelope *LWEnvelopeID;
typedef struct st_LWVParm *LWVParmID;
typedef struct st_LWTxtrContext *LWTxtrContextID;
typedef struct st_LWMicropol *LWMicropolID;
typedef double LWDVector[3];
typedef float LWFVector[3];

#define LWITEM_NULL ((LWItemID)0)

/// Builds a block identifier from four characters, the first in the most significant byte.
#define LWID_(a, b, c, d)                                                                          \
    ((((LWID)(unsigned char)(a)) << 24) | (((LWID)(unsigned char)(b)) << 16) |                     \
     (((LWID)(unsigned char)(c)) << 8) | ((LWID)(unsigned char)(d)))

/// Item types, as enumerated by the item service.
typedef int LWItemType;
#define LWI_OBJECT 0
#define LWI_LIGHT  1
#define LWI_CAMERA 2
#define LWI_BONE   3

/// Parameter codes for the item service's `param` and the motion access record.
/// Every code yields three reals.
typedef int LWItemParam;
#define LWIP_POSITION   1 ///< position in parent space, scene units
#define LWIP_RIGHT      2 ///< world +X axis of the item (unit vector)
#define LWIP_UP         3 ///< world +Y axis of the item (unit vector)
#define LWIP_FORWARD    4 ///< world +Z axis of the item (unit vector)
#define LWIP_ROTATION   5 ///< heading, pitch, bank in parent space, radians
#define LWIP_SCALING    6 ///< scale factors
#define LWIP_PIVOT      7 ///< pivot point
#define LWIP_W_POSITION 8 ///< position in world space, scene units
#define LWIP_W_RIGHT    9
#define LWIP_W_UP       10
#define LWIP_W_FORWARD  11

#ifdef __cplusplus
}
#endif

#endif
