/// Host interface layer: messages, directories and instance update.
#ifndef TAVENCAM_SDK_LWHOST_H
#define TAVENCAM_SDK_LWHOST_H

#include "lwtypes.h"

#ifdef __cplusplus
extern "C" {
#endif

#define LWMESSAGEFUNCS_GLOBAL "Info Messages 3"
#define LWDIRINFOFUNC_GLOBAL  "Directory Info"
#define LWINSTUPDATE_GLOBAL   "Instance Update"

/// Message service. Text arguments are two lines; the second may be null.
typedef struct st_LWMessageFuncs {
    void (*info)(const char *line1, const char *line2);
    void (*error)(const char *line1, const char *line2);
    void (*warning)(const char *line1, const char *line2);
    int (*okCancel)(const char *title, const char *line1, const char *line2);
    /// Non-zero for yes.
    int (*yesNo)(const char *title, const char *line1, const char *line2);
    int (*yesNoCan)(const char *title, const char *line1, const char *line2);
    /// Asks for a line of text; returns the entered text (valid until the next call) or
    /// null when the user cancels.
    const char *(*askText)(const char *title, const char *prompt, const char *initial);
} LWMessageFuncs;

/// Directory service: the path of a directory kind ("Content", "Plugins", ...), or null.
typedef const char *LWDirInfoFunc(const char *kind);

/// Instance update: tells the host that an instance of a handler class changed, so that
/// it evaluates the instance's item again.
typedef int LWInstUpdate(const char *className, void *instance);

#ifdef __cplusplus
}
#endif

#endif
