/// Host interface layer: the variant-parameter service ("LWVParmFuncs 3").
///
/// A variant parameter is a value the host can animate with envelopes (and textures).
/// Values pass as three-element vectors; a plain float parameter uses element 0.
#ifndef TAVENCAM_SDK_LWVPARM_H
#define TAVENCAM_SDK_LWVPARM_H

#include "lwio.h"
#include "lwtypes.h"

#ifdef __cplusplus
extern "C" {
#endif

#define LWVPARMFUNCS_GLOBAL "LWVParmFuncs 3"

/// Parameter type code of a plain floating-point value.
#define LWVP_FLOAT 16
/// Texture type code meaning "no texture".
#define LWVPDT_NOTXTR (-1)

typedef int LWVP_EventFunc(LWVParmID parm, void *userData, int eventCode, void *eventData);

typedef struct st_LWVParmFuncs {
    LWVParmID (*create)(int envType, int texType);
    void (*destroy)(LWVParmID parm);
    void (*setup)(LWVParmID parm, const char *channelName, LWChanGroupID group, LWTxtrContextID gc,
                  LWVP_EventFunc *eventFunc, const char *pluginName, void *userData);
    LWError (*copy)(LWVParmID to, LWVParmID from);
    LWError (*load)(LWVParmID parm, const LWLoadState *load);
    LWError (*save)(LWVParmID parm, const LWSaveState *save);
    /// Value at time t into result[0..2]; returns result[0].
    double (*getVal)(LWVParmID parm, LWTime t, LWMicropolID mp, double *result);
    /// Sets the base value from value[0..2]; returns the number of elements used.
    int (*setVal)(LWVParmID parm, double *value);
    int (*getState)(LWVParmID parm);
    void (*setState)(LWVParmID parm, int state);
    void (*editEnv)(LWVParmID parm);
    /// The parameter's envelopes (one per element, null where none).
    void (*getEnv)(LWVParmID parm, LWEnvelopeID envs[3]);
} LWVParmFuncs;

#ifdef __cplusplus
}
#endif

#endif
