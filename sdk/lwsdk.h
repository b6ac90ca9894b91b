/// Host interface layer: every declaration of the host's plug-in interface in one include.
#ifndef TAVENCAM_SDK_LWSDK_H
#define TAVENCAM_SDK_LWSDK_H

#include "lwtypes.h"
#include "lwmodule.h"
#include "lwio.h"
#include "lwhandler.h"
#include "lwmotion.h"
#include "lwcustobj.h"
#include "lwrender.h"
#include "lwenvel.h"
#include "lwvparm.h"
#include "lwhost.h"
#include "lwxpanel.h"

#endif
