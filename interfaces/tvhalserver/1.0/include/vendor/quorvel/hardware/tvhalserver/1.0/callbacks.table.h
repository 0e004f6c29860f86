// The operation tables of the two callback interfaces, in the row form of ITvhalServer.table.h.
#pragma once

#define TVHAL_CALLBACK_OPERATIONS(TVHAL_OP)                       \
    TVHAL_OP(1, onHandleCallback, 0, (), Void, 0, ())             \
    TVHAL_OP(2, notifyCallback, 3, (I32, VecI32, VecStr), Oneway, 0, ())

#define TVHAL_AUDIO_CALLBACK_OPERATIONS(TVHAL_OP) \
    TVHAL_OP(1, DispatchCmdToSystem, 2, (VecU32, VecStr), Callback, 3, (I32, VecU32, VecStr))
