// Declaration macros for the regular setter/getter pairs of the libzpq managers. Each manager's
// header lists its pairs once; the stand-in's sources expand the same lists into definitions.
#pragma once

#include "zpq_types.h"

// bool setX(Key window, apply, Value, act); int getX(Key window)
#define ZPQ_DECLARE_WINDOW_APPLY(Name, Key, Value)                                        \
    bool set##Name(Key window, ZPQSDK_VIDEO_APPLY_T apply, Value value, ZPQSDK_ACT_TYPE act); \
    int get##Name(Key window);

// bool setX(apply, int value, act); int getX()
#define ZPQ_DECLARE_APPLY(Name)                                                  \
    bool set##Name(ZPQSDK_VIDEO_APPLY_T apply, int value, ZPQSDK_ACT_TYPE act); \
    int get##Name();

// bool setX(Key window, Value value, act); int getX(Key window)
#define ZPQ_DECLARE_WINDOW_ACT(Name, Key, Value)                 \
    bool set##Name(Key window, Value value, ZPQSDK_ACT_TYPE act); \
    int get##Name(Key window);

// bool setX(int window, int value); int getX(int window)
#define ZPQ_DECLARE_WINDOW(Name)              \
    bool set##Name(int window, int value); \
    int get##Name(int window);

// bool setX(int value); int getX()
#define ZPQ_DECLARE_VALUE(Name) \
    bool set##Name(int value);  \
    int get##Name();

// Methods that only act and answer, with their parameter lists.
#define ZPQ_DECLARE_ACTION(Result, Name, Params, Args) Result Name Params;
