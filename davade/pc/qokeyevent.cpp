/*
 * Records which keys are held and keeps recent presses in a ring, pushed by the window side and
 * popped by text entry.
 */
#include "davade/pc/qokeyevent.h"

constinit uint8_t QoKeyDown[256] = {};

namespace {

struct KeyEventQueue {
    uint8_t keys[256];
    uint8_t modifiers[256];
    // Byte indices wrap from 255 to 0 on their own, matching the 256 entries; equal indices mean
    // empty, so one entry stays unused.
    uint8_t read;
    uint8_t write;
};

constinit KeyEventQueue g_keyEventQueue = {};

bool KeyEventIsModifier(int32_t key) {
    return key == 29 || key == 42 || key == 54 || key == 56 || key == 157 || key == 184;
}

}  // namespace

int32_t QoKeyEventFromWindow(int32_t keyCode) {
    const uint8_t key = uint8_t(keyCode);
    QoKeyDown[key] = 1;
    // The press is marked first, so a modifier counts in its own bits: 42 pressed alone returns 1
    // and queues nothing.
    int32_t bits = 0;
    if (QoKeyDown[42] || QoKeyDown[54])
        bits |= kQoKeyModShift;
    if (QoKeyDown[29] || QoKeyDown[157])
        bits |= kQoKeyModControl;
    if (QoKeyDown[184])
        bits |= kQoKeyModRightAlt;
    KeyEventQueue& q = g_keyEventQueue;
    // A full ring keeps what it holds: the write index never runs onto the read index.
    if (!KeyEventIsModifier(key) && uint8_t(q.write + 1) != q.read) {
        q.keys[q.write] = key;
        q.modifiers[q.write] = uint8_t(bits);
        ++q.write;
    }
    return bits;
}

int32_t QoKeyEventPop(int32_t* modifiers) {
    KeyEventQueue& q = g_keyEventQueue;
    if (q.read == q.write)
        return -1;
    if (modifiers)
        *modifiers = q.modifiers[q.read];
    return q.keys[q.read++];
}

void QoKeyEventFlush() { g_keyEventQueue.read = g_keyEventQueue.write; }

void QoKeyEventResetForTests() {
    for (uint8_t& down : QoKeyDown)
        down = 0;
    g_keyEventQueue = KeyEventQueue{};
}
