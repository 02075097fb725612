// The key-event queue that text entry reads: the window procedure hands it
// every key press; keys come out in the order pressed with the modifier keys
// held at the time.
//
// Key codes are scan codes with bit 7 set for extended keys (left Shift 42,
// right Shift 54, left Control 29, right Control 157, left Alt 56, right Alt
// 184; the up arrow 200).
#pragma once

#include <cstdint>

// Modifier bits.
constexpr int32_t kQoKeyModShift = 1;     // key 42 or 54 down
constexpr int32_t kQoKeyModControl = 2;   // key 29 or 157 down
constexpr int32_t kQoKeyModRightAlt = 4;  // key 184 down

// 1 while a key is down, by key code; the window procedure clears a key when
// it is released.
extern uint8_t QoKeyDown[256];

// Marks the key down and, unless it is a modifier key (29, 42, 54, 56, 157,
// 184), queues it with the modifier bits. Returns the bits. A key pressed
// while the queue holds 255 unread keys is not queued.
int32_t QoKeyEventFromWindow(int32_t keyCode);
// The next key code, its modifier bits written to `modifiers` when given;
// -1 when the queue is empty.
int32_t QoKeyEventPop(int32_t* modifiers);
// Empties the queue.
void QoKeyEventFlush();

// No key down, the queue empty.
void QoKeyEventResetForTests();
