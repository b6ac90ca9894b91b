/// Host interface layer: the module descriptor, server records and activation.
///
/// A module exports one data object, `_mod_descrip`, through which the host finds the
/// startup and shutdown functions and the table of servers. The host activates a server
/// by calling its activation function with the interface version, the global lookup
/// function and the handler record to fill.
#ifndef TAVENCAM_SDK_LWMODULE_H
#define TAVENCAM_SDK_LWMODULE_H

#include "lwtypes.h"

#ifdef __cplusplus
extern "C" {
#endif

#define MOD_SYSSYNC 0x04121994u ///< sync word every module descriptor starts with
#define MOD_SYSVER  3u          ///< descriptor version
#define MOD_MACHINE 0x300u      ///< machine word

/// Use flags of the global lookup.
#define GFUSE_TRANSIENT 0
#define GFUSE_ACQUIRE   1
#define GFUSE_RELEASE   2

/// Activation results.
#define AFUNC_OK         0
#define AFUNC_BADVERSION 1
#define AFUNC_BADGLOBAL  2
#define AFUNC_BADLOCAL   3
#define AFUNC_BADAPP     4

/// The host's global lookup: returns the service record for a name, or null.
typedef void *GlobalFunc(const char *serviceName, int useFlags);

/// A server's activation function.
typedef int ActivateFunc(int version, GlobalFunc *global, void *local, void *serverData);

typedef struct st_ServerTagInfo {
    const char *string;
    unsigned int tag;
} ServerTagInfo;

typedef struct st_ServerRecord {
    const char *className;
    const char *name;
    ActivateFunc *activate;
    ServerTagInfo *tagInfo;
} ServerRecord;

typedef struct st_ModuleDescriptor {
    unsigned int sysSync;
    unsigned int sysVersion;
    unsigned int sysMachine;
    void *(*startup)(void);
    void (*shutdown)(void *serverData);
    ServerRecord *serverDefs;
} ModuleDescriptor;

/// Name of the exported descriptor symbol.
#define MOD_DESCRIPTOR_SYMBOL "_mod_descrip"

#ifdef __cplusplus
}
#endif

#endif
