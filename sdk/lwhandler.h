/// Host interface layer: records shared by every handler class.
///
/// `LWInstanceFuncs` is filled by a handler's activation with its instance callbacks,
/// `LWItemFuncs` with its item dependency callbacks, `LWRenderFuncs` with render hooks.
/// `LWInterface` is passed to an interface server's activation.
#ifndef TAVENCAM_SDK_LWHANDLER_H
#define TAVENCAM_SDK_LWHANDLER_H

#include "lwio.h"
#include "lwtypes.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct st_LWXPanel *LWXPanelID;

typedef struct st_LWInstanceFuncs {
    void *priv; ///< private data, set by the host and passed to create
    LWInstance (*create)(void *priv, void *context, LWError *err);
    void (*destroy)(LWInstance inst);
    LWError (*copy)(LWInstance to, LWInstance from);
    LWError (*load)(LWInstance inst, const LWLoadState *load);
    LWError (*save)(LWInstance inst, const LWSaveState *save);
    const char *(*descln)(LWInstance inst);
} LWInstanceFuncs;

typedef struct st_LWItemFuncs {
    /// Items the instance depends on, ended by LWITEM_NULL; null for none.
    const LWItemID *(*useItems)(LWInstance inst);
    /// Pairs of (old id, new id), ended by a pair whose old id is null.
    void (*changeID)(LWInstance inst, const LWItemID *ids);
} LWItemFuncs;

typedef struct st_LWRenderFuncs {
    LWError (*init)(LWInstance inst, int mode);
    void (*cleanup)(LWInstance inst);
    LWError (*newTime)(LWInstance inst, LWFrame frame, LWTime time);
} LWRenderFuncs;

/// Passed to an interface server's activation; `inst` is the instance being edited.
typedef struct st_LWInterface {
    LWInstance inst;
    LWXPanelID panel;
    LWError (*options)(LWInstance inst);
    LWError (*command)(LWInstance inst, const char *command);
} LWInterface;

#ifdef __cplusplus
}
#endif

#endif
