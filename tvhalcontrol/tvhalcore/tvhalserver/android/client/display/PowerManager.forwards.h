// PowerManager's and CQvlHalCoreDLGManger's operations: rows that hand a call to tvhalAgent
// (manager_pattern.h) and rows that only answer.
//
//   OP(pattern, entry trace, result type, name, agent operation, value, count, (types))
//   FIXED(result type, name, value, (types))
#pragma once

// Lists operations as macro rows, so that one row yields both the declaration in the class and the
// definition in its source file, and the two cannot drift apart. The count must equal the number
// of types in the parentheses, which keep the commas of the type list inside one macro argument.
// The value belongs to the row: -3 for the two suspend calls, as in setPowerOnTime, but -1 for the
// LED logo and 0 for the emitting light.
#define POWER_MANAGER_FORWARDS(OP)                                                                 \
    OP(Or, NameCommaLine, int, setLedLogoStatus, setLedLogoStatus, -1, 3,                         \
       (POWER_LED_PERIOD, POWER_LED_STATUS, uint32_t))                                            \
    OP(Or, None, int, setSuspendMode, setSuspendMode, -3, 3, (POWER_SUPPORT_MODE_T, uint32_t, uint32_t)) \
    OP(Or, None, int, setSuspend, setSuspend, -3, 0, ())                                          \
    OP(Or, NameCommaLine, int, setEmittingLightStatus, setEmittingLightStatus, 0, 5,              \
       (POWER_EMITTING_LIGHT_DEVICE, POWER_EMITTING_LIGHT_PERIOD, POWER_EMITTING_LIGHT_STATUS,    \
        uint32_t, uint32_t))

// These answer 0 whatever the argument, so a caller cannot read from the result that a setting
// took effect.
#define POWER_MANAGER_FIXED_ANSWERS(OP)                   \
    OP(int, getLedStatus, 0, (POWER_LED_PERIOD))         \
    OP(int, setPowerOff, 0, (POWER_OFF_TYPE_T))          \
    OP(int, setKeypadWakeup, 0, (POWER_KEYPAD_WAKEUP_METHOD)) \
    OP(int, setIrWakeup, 0, (POWER_IR_WAKEUP_METHOD))

// checkDLGIs120hz carries -1 where the other rows carry 0; a caller that tests its result as a
// plain truth value would take -1 for yes. setShopModeState is the row whose agent operation is
// spelled differently.
#define DLG_MANAGER_FORWARDS(OP)                                                                   \
    OP(Connected, NameLine, void, updateDlgStatus, updateDlgStatus, 0, 1, (int))                  \
    OP(Connected, NameLine, int, getDlgStatus, getDlgStatus, 0, 0, ())                            \
    OP(Connected, None, void, updateMuteFlag, updateMuteFlag, 0, 1, (int))                        \
    OP(Connected, None, int, getMuteFlag, getMuteFlag, 0, 0, ())                                  \
    OP(NoTest, NameLine, void, updateMemcBooting120hz, updateMemcBooting120hz, 0, 1, (bool))      \
    OP(Zero, None, int, setDLGDisplay, setDLGDisplay, 0, 1, (bool))                               \
    OP(Connected, NameLine, int, setDLGOnOff, setDLGOnOff, 0, 1, (bool))                          \
    OP(Or, None, int, checkDLGIs120hz, checkDLGIs120hz, -1, 0, ())                                \
    OP(Or, None, int, setShopModeState, setShopMode_state, 0, 1, (int))

// The void row leaves its value empty, since a void function can return none.
#define DLG_MANAGER_FIXED_ANSWERS(OP)              \
    OP(int, getMemc120hzOfBooting, 0, ())         \
    OP(int, setDLGModeVbyone, 0, (int, bool))     \
    OP(int, setDLGModeSetGPIO, 0, (int, bool))    \
    OP(int, getDLGMode, 0, ())                    \
    OP(void, bootFinishUpdate, , ())
