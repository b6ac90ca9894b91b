/// Host interface layer: the envelope service ("Animation Envelopes 3").
///
/// Channel groups form a tree under each item's own group; envelopes are keyed
/// one-dimensional curves of time.
#ifndef TAVENCAM_SDK_LWENVEL_H
#define TAVENCAM_SDK_LWENVEL_H

#include "lwtypes.h"

#ifdef __cplusplus
extern "C" {
#endif

#define LWENVELOPEFUNCS_GLOBAL "Animation Envelopes 3"

typedef struct st_LWEnvKey *LWEnvKeyframeID;

#define LWET_FLOAT 2

typedef struct st_LWEnvelopeFuncs {
    LWEnvelopeID (*create)(LWChanGroupID group, const char *name, int type);
    void (*destroy)(LWEnvelopeID env);
    LWChanGroupID (*createGroup)(LWChanGroupID parent, const char *name);
    void (*destroyGroup)(LWChanGroupID group);
    double (*evaluate)(LWEnvelopeID env, LWTime t);
    LWEnvKeyframeID (*createKey)(LWEnvelopeID env, LWTime t, double value);
    void (*destroyKey)(LWEnvelopeID env, LWEnvKeyframeID key);
    LWEnvKeyframeID (*nextKey)(LWEnvelopeID env, LWEnvKeyframeID key);
} LWEnvelopeFuncs;

#ifdef __cplusplus
}
#endif

#endif
