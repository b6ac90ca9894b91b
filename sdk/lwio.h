/// Host interface layer: the block-structured scene reader and writer.
///
/// A handler's `load` and `save` callbacks receive one of these records. Blocks are
/// identified by four-character tags; values pass as 32-bit floats and strings.
#ifndef TAVENCAM_SDK_LWIO_H
#define TAVENCAM_SDK_LWIO_H

#include "lwtypes.h"

#ifdef __cplusplus
extern "C" {
#endif

#define LWIO_OBJECT 0
#define LWIO_SCENE  1

/// One entry of a block identifier list; a list ends with an entry whose id is 0.
typedef struct st_LWBlockIdent {
    LWID id;
    const char *token;
} LWBlockIdent;

typedef struct st_LWLoadState {
    int ioMode;
    void *readData;
    /// Reads up to n floats into vals; returns how many were read (-1 at the end of data).
    int (*readFP)(void *readData, float *vals, int n);
    /// Reads a string of at most max bytes (terminator included); returns its length or -1.
    int (*readStr)(void *readData, char *buf, int max);
    /// Looks for the next block whose id is in the list; returns its id or 0 if none.
    LWID (*findBlk)(void *readData, const LWBlockIdent *list);
    /// Leaves the block entered by the last successful findBlk.
    void (*endBlk)(void *readData);
    /// Current block nesting depth.
    int (*depth)(void *readData);
} LWLoadState;

typedef struct st_LWSaveState {
    int ioMode;
    void *writeData;
    void (*writeFP)(void *writeData, const float *vals, int n);
    void (*writeStr)(void *writeData, const char *str);
    /// Opens a block; leaf is 0 for a block that may hold host-written data.
    void (*beginBlk)(void *writeData, const LWBlockIdent *id, int leaf);
    void (*endBlk)(void *writeData);
    int (*depth)(void *writeData);
} LWSaveState;

#ifdef __cplusplus
}
#endif

#endif
