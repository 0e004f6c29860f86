// Picture-quality manager of libzpq: picture settings, gamma, white balance, options.
#pragma once

#include "zpq_shapes.h"

// Picture settings per window: setX(window, apply, value, act) / getX(window).
#define ZPQ_PQ_WINDOW_APPLY(X)                              \
    X(Brightness, int, int)                                 \
    X(Contrast, int, int)                                   \
    X(Hue, int, int)                                        \
    X(Sharpness, int, int)                                  \
    X(Saturation, int, int)                                 \
    X(BlackStretch, int, int)                               \
    X(BlueStretch, int, int)                                \
    X(NR, int, int)                                         \
    X(MpegNR, int, int)                                     \
    X(DynamicContrast, int, int)                            \
    X(DeContour, int, int)                                  \
    X(ColorTemperature, int, ZPQSDK_PQ_COLOR_TMP_TYPE)      \
    X(CustWhiteBalanceEnable, int, int)                     \
    X(RGBMode, int, int)                                    \
    X(ColorEnhance, int, int)                               \
    X(ColorSpaceMode, int, int)                             \
    X(MotionClarity, int, int)                              \
    X(MemcConfig, int, ZPQSDK_VIDEO_MEMC_LEVEL)             \
    X(MemcBlur, int, int)                                   \
    X(MemcJudder, int, int)                                 \
    X(LedMotionClarity, int, int)                           \
    X(AipqEnable, int, int)                                 \
    X(DolbyApoEnable, int, int)                             \
    X(DynamicToneMapping, int, int)                         \
    X(SdrToHdr, int, int)                                   \
    X(24p, int, int)                                        \
    X(HdmiType, int, int)                                   \
    X(VideoReferenceStandard, int, int)                     \
    X(VideoEOTFMode, int, int)                              \
    X(RgbSensor, int, int)                                  \
    X(RgbContentAdpt, int, int)                             \
    X(Lowlantency, int, int)                                \
    X(DarkEnhance, int, int)                                \
    X(ToneMappingAdjust, unsigned int, int)

// Rows here carry a name and no types, so the macro given as X must take exactly one argument. A
// row moved to or from a list with types needs its arguments changed as well, or the expansion
// fails to compile.
#define ZPQ_PQ_APPLY(X) \
    X(GammaLevel)       \
    X(CustGammaCurveEnable)

// Each row is a name followed by two types. GameModeConfig is the row where neither type is int,
// so do not assume int for the first one when writing another macro for this list.
#define ZPQ_PQ_WINDOW_ACT(X)                                                       \
    X(LowBlueRay, int, int)                                                        \
    X(InputColorFormat, int, ZPQSDK_VIDEO_INPUT_COLORFORMAT_T)                     \
    X(InputColorRange, int, ZPQSDK_VIDEO_INPUT_COLORRANGE_T)                       \
    X(VrrMode, int, int)                                                           \
    X(AllmMode, int, int)                                                          \
    X(DLGMode, int, int)                                                           \
    X(DDMMode, int, int)                                                           \
    X(GamePictureModeType, int, int)                                               \
    X(GameModeConfig, ZPQSDK_INPUT_SOURCE_TYPE_T, ZPQSDK_SPECIAL_GAME_MODE_CONFIG_TYPE_T)

// These rows have the same one-argument form as the apply and value lists, so the compiler does
// not notice a row placed in the wrong list. What differs is the declaring macro each list is
// paired with in the class.
#define ZPQ_PQ_WINDOW(X) \
    X(PqDemoMode)        \
    X(BypassStatus)

#define ZPQ_PQ_VALUE(X) \
    X(ViewAngle)        \
    X(CustGammaCurvePoint)

// Result, name, parameters, argument names (for the call record).
#define ZPQ_PQ_ACTIONS(X)                                                                    \
    X(bool, resetPQFunction, (ZPQSDK_RESET_FUNC_TYPE type), (type))                          \
    X(int, getPanelFrameRate, (), ())                                                        \
    X(bool, dumpZhalParam, (int type), (type))                                               \
    X(bool, setFacPMode, (int mode), (mode))                                                 \
    X(bool, setFacWarmMode, (int mode), (mode))                                              \
    X(bool, reinitGamma, (), ())                                                             \
    X(bool, getFunctionIsSupport, (ZPQSDK_FUNCTION_SUPPORT_TYPE_T type), (type))             \
    X(int, getDolbyGameStatus, (int window), (window))                                       \
    X(bool, setStrOnOff, (int on), (on))                                                     \
    X(bool, setApplyAll, (int type), (type))                                                 \
    X(bool, setHotLoad, (int type, int value), (type, value))                                \
    X(int, getDefaultData, (int source, int mode, ZPQSDK_PIC_MODE_PARAM_TYPE_T param),       \
      (source, mode, param))

// Gathers the picture settings behind one shared instance. The regular setters and getters come
// from the lists above, and those that need extra arguments, structs or buffers are written out by
// hand. A regular setting is therefore added as a row in a list, not as a declaration in the
// class.
class TvPqManager {
public:
    static TvPqManager* GetInstance();

    int addCallBack(ZPQSDK_CALLBACK_EVENT_TYPE_T type, ZPQSDK_EVENT_CALLBACK callback);

    // Each list is expanded with the declaring macro for its row shape, and the pairs must stay
    // matched. Names are joined to a prefix, which is why 24p can be a row although it is no valid
    // identifier alone. The action list wraps its parameters in parentheses so that their commas
    // do not split the row: (int type, int value) of setHotLoad travels as one macro argument.
    ZPQ_PQ_WINDOW_APPLY(ZPQ_DECLARE_WINDOW_APPLY)
    ZPQ_PQ_APPLY(ZPQ_DECLARE_APPLY)
    ZPQ_PQ_WINDOW_ACT(ZPQ_DECLARE_WINDOW_ACT)
    ZPQ_PQ_WINDOW(ZPQ_DECLARE_WINDOW)
    ZPQ_PQ_VALUE(ZPQ_DECLARE_VALUE)
    ZPQ_PQ_ACTIONS(ZPQ_DECLARE_ACTION)

    // Picture mode: the four-argument form per window, the five-argument form per picture type.
    bool setPictureMode(int window, int mode, ZPQSDK_PICTURE_MODE_PRIORITY_T priority,
                        ZPQSDK_ACT_TYPE act);
    // The overloads are told apart by argument count. Here apply comes second and mode moves to
    // third place, so check the order when changing a call from one form to the other.
    bool setPictureMode(int window, ZPQSDK_VIDEO_APPLY_T apply, int mode,
                        ZPQSDK_PICTURE_MODE_PRIORITY_T priority, ZPQSDK_ACT_TYPE act);
    // Takes no window, unlike both setters, so a caller cannot choose whose mode is returned.
    int getPictureMode();

    bool setWhiteBalanceGain(int window, ZPQSDK_VIDEO_APPLY_T apply,
                             ZPQSDK_VIDEO_COLOR_INFO_ST gain, ZPQSDK_ACT_TYPE act);
    // Takes no apply argument, so a caller cannot ask for the gain of a particular picture type,
    // although the setter names one.
    ZPQSDK_VIDEO_COLOR_INFO_ST getWhiteBalanceGain(int window);
    bool setWhiteBalanceOffset(int window, ZPQSDK_VIDEO_APPLY_T apply,
                               ZPQSDK_VIDEO_COLOR_INFO_ST offset, ZPQSDK_ACT_TYPE act);
    ZPQSDK_VIDEO_COLOR_INFO_ST getWhiteBalanceOffset(int window);
    // Space and index together pick the entry, with the data standing between them here. Both are
    // ints, so swapping them in the getter, where they are neighbours, still compiles.
    bool setColorSpaceData(int window, ZPQSDK_VIDEO_APPLY_T apply, int space,
                           ZPQSDK_VIDEO_COLOR_INFO_ST data, int index, ZPQSDK_ACT_TYPE act);
    ZPQSDK_VIDEO_COLOR_INFO_ST getColorSpaceData(int window, int space, int index);

    // Custom gamma curves: `count` entries of the caller's buffer; the getters fill as many
    // entries as getCustGammaPoints reports.
    int getCustGammaPoints();
    // The pointer carries no length, so count must not exceed the entries the buffer really holds.
    bool setCustGammaCurveData(ZPQSDK_VIDEO_APPLY_T apply, ZPQSDK_VIDEO_COLOR_INFO_ST* data,
                               int count, ZPQSDK_ACT_TYPE act);
    // No count is passed, so call getCustGammaPoints() first and size the buffer from it: if it
    // reports 20, data needs room for 20 entries.
    bool getCustGammaCurveData(ZPQSDK_VIDEO_COLOR_INFO_ST* data);
    bool setIpqCustGammaCurveData(ZPQSDK_VIDEO_COLOR_INFO_ST* data, int count,
                                  ZPQSDK_ACT_TYPE act);
    // Unlike getCustGammaCurveData(), this one is told the count by the caller.
    bool getIpqCustGammaCurveData(ZPQSDK_VIDEO_COLOR_INFO_ST* data, int count);

    // The curve is passed whole, so to change one point, read the curve of that type, edit the
    // copy and pass it back.
    bool setPqFivePointCurve(ZPQSDK_PQ_FIVE_POINT_TYPE type, ZPQSDK_VIDEO_ADJUSTMENT_ITEM_ST curve);
    ZPQSDK_VIDEO_ADJUSTMENT_ITEM_ST getPqFivePointCurve(ZPQSDK_PQ_FIVE_POINT_TYPE type);

    float getVrrRefreshRate();
    bool setCountry(const char* country);
    bool setGammaDirectly(ZPQSDK_VIDEO_GAMMA_DATA_ST gamma);
    // `size` bytes of 12-byte entries (three unsigned 32-bit values each).
    bool set3DlutRGB(int window, ZPQSDK_VIDEO_STATUS_T status, int size, unsigned int* data);

    // Options addressed by group and id; getOption writes a NUL-terminated text of at most
    // ZPQSDK_OPTION_BUFFER_SIZE bytes, NUL included.
    bool setOption(int group, int id, const char* value);
    // There is no parameter for the size of value, so the caller must provide
    // ZPQSDK_OPTION_BUFFER_SIZE bytes even when a short text is expected. A buffer of that size
    // holds one character less than its size, because the NUL counts.
    int getOption(int group, int id, const char* extra, char* value);
    // The length is passed next to the path, so the two must be kept in step when the path
    // changes.
    bool setDolbyCfgPath(int type, const char* path, unsigned int length);

private:
    TvPqManager() = default;
};
