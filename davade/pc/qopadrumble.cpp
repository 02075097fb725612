/*
 * Finds the device slot of a player or a pad record and drives that slot's two motors, and keeps
 * the prompt player with its stack. Player and pad-record calls both end in QoPadSetMotors, which
 * refuses slots outside the XInput pads. The player queries share one slot lookup that gives -1
 * for none. The prompt state is separate from the rumble state.
 */
#include "davade/pc/qopadrumble.h"

#include "davade/pc/qoinput.h"
#include "davade/pc/qoinputseams.h"
#include "davade/pc/qopad.h"
#include "platform/input.h"

namespace {

constinit int8_t g_promptPlayer = -1;
constinit int8_t g_promptStack[kQoPromptStackDepth] = {};
constinit int32_t g_promptDepth = 0;

int32_t RumblePlayerSlot(int32_t player) {
    return player >= 0 && player < 4 ? QoPadForPlayer(player, 0) : -1;
}

}  // namespace

uint32_t QoPadSetMotors(int32_t slot, int32_t on, int32_t strength) {
    if (slot < 0 || slot >= kQoInputFirstDInputSlot)
        return 1;
    int32_t low = 0, high = 0;
    if (QoControllerManager* m = g_qoControllerManager) {
        const QoInputDeviceSlot& s = m->slots[slot];
        // The product is taken in 64 bits because a gain of 65535 with strength 40000 would pass
        // the int32_t range; a gain of 40000 with strength 128 gives 20000. This speed ignores
        // `on`, so a full stop needs strength 0 as well.
        low = int32_t(int64_t(s.motorLowGain) * strength / 256);
        high = on ? s.motorHighGain : 0;
    }
    return plat::input::padSetMotors(uint32_t(slot), low, high);
}

constinit QoPad* QoPadRumbleSlots[2] = {};
constinit int32_t QoPadDirectIndexMode = 0;
constinit int32_t QoPadUserIndex[4] = {0, 1, 2, 3};

int32_t QoPadDeviceForPad(const QoPad* pad) {
    if (!pad || pad->port < 0 || pad->port > 3)
        return -1;
    // With port 2 and QoPadUserIndex[2] at 3, a direct pad gives 2 in this mode and 3 otherwise.
    if (QoPadDirectIndexMode && pad->direct)
        return pad->port;
    return QoPadUserIndex[pad->port];
}

int32_t QoPadSetMotorsForPad(const QoPad* pad, int32_t on, int32_t level) {
    const int32_t device = QoPadDeviceForPad(pad);
    if (device < 0)
        return -1;
    return int32_t(QoPadSetMotors(device, on, level));
}

int32_t QoPlayerRumble(int32_t player, int32_t strength, int32_t on) {
    if (QoInputPlayerIsXInput(player))
        return int32_t(QoPadSetMotors(RumblePlayerSlot(player), on, strength));
    // The second argument 1 also accepts an inactive device; a slot past the pads then yields 1
    // from QoPadSetMotors, not -1.
    const int32_t slot = player >= 0 && player < 4 ? QoPadForPlayer(player, 1) : -1;
    if (slot < 0)
        return -1;
    return int32_t(QoPadSetMotors(slot, on, strength));
}

void QoInputSetPromptDevice(int32_t player) { g_promptPlayer = int8_t(player); }

int32_t QoInputGetPromptDevice() { return g_promptPlayer; }

int32_t QoInputPushPromptDevice(int32_t player) {
    const int32_t previous = g_promptPlayer;
    if (g_promptDepth < kQoPromptStackDepth) {
        // With player 0 current, pushing 2 stores 0, and the matching pop brings 0 back.
        g_promptStack[g_promptDepth++] = g_promptPlayer;
        g_promptPlayer = int8_t(player);
    }
    return previous;
}

int32_t QoInputPopPromptDevice() {
    if (g_promptDepth > 0)
        g_promptPlayer = g_promptStack[--g_promptDepth];
    return g_promptPlayer;
}

int32_t QoInputPlayerIsXInput(int32_t player) {
    const int32_t slot = RumblePlayerSlot(player);
    return slot >= 0 && slot < kQoInputFirstDInputSlot;
}

int32_t QoInputPlayerIsKeyboard(int32_t player) {
    const int32_t slot = RumblePlayerSlot(player);
    return slot >= kQoInputFirstKeyboardSlot && slot < kQoInputSlots;
}

int32_t QoInputPlayerIsMouseKeyboard(int32_t player) {
    const int32_t slot = RumblePlayerSlot(player);
    return slot == 10 || slot == 12;
}

int32_t QoInputPlayerUsesMouse(int32_t player) { return QoInputPlayerIsMouseKeyboard(player); }

void QoPadRumbleResetForTests() {
    g_promptPlayer = -1;
    g_promptDepth = 0;
    for (int8_t& p : g_promptStack)
        p = 0;
    QoPadRumbleSlots[0] = QoPadRumbleSlots[1] = nullptr;
    QoPadDirectIndexMode = 0;
    for (int32_t i = 0; i < 4; ++i)
        QoPadUserIndex[i] = i;
}
