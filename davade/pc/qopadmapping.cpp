// Controller mappings: the built-in table, the custom tables and their file,
// applying and building records, the dump, the virtual controls and the
// per-player assignment tables with their checksum and conflict checks.
#include "davade/pc/qopadmapping.h"

#include "davade/pc/qoinput.h"
#include "davade/pc/qoinputseams.h"
#include "davade/pc/qopad.h"
#include "davade/pc/qoreport.h"
#include "davade/pc/qouser.h"
#include "davade/qocore/qostr.h"
#include "platform/os_file.h"

#include <algorithm>
#include <bit>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

// Turns pad mapping records into assignment tables and back, with g_qoControllerManager holding
// the shared state. Registered virtual controls give the order: a control's position in that list
// is its index in the slot and player assignment tables, so controls have to be registered before
// a record is applied or built. ApplyMapping spreads a record's accumulator and bit entries over
// the controls, and BuildMapping gathers them into a record again. Built records go into table A,
// which is saved to and loaded from the user's file as one block. The look-ups search table B,
// then table A, then the built-in table.
const char kQoPadMappingFileName[] = "PadMappings.dat";

// Pad records carry the product-GUID form "\0\0PIDVID" in GUID bytes 8 to 15.
// Each record: name, product id, GUID fields 2 and 3, GUID bytes, buttons, hats,
// axes, pad value, keyboard value, variant, two zeros; analogue entries
// {kind, first, second} for accumulators 0-7; digital entries {kind, index}
// for button bits 0-15.
// clang-format off
const QoPadMapping g_qoPadMappingBuiltIn[kQoPadMappingBuiltInCount] = {
    // 0
    {"USB Joystick     ", 0x00030E8F, 0, 0, {0, 0, 'P', 'I', 'D', 'V', 'I', 'D'},
     12, 1, 4, 32, 0, 0, {0, 0},
     {{2, 0, 0}, {2, 1, 1}, {2, 5, 5}, {2, 2, 2}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
     {{1, 4}, {1, 5}, {1, 6}, {1, 7}, {1, 0}, {1, 1}, {1, 2}, {1, 3},
      {1, 8}, {1, 10}, {1, 11}, {1, 9}, {1, 128}, {1, 129}, {1, 130}, {1, 131}}},
    // 1
    {"XBOX 360 For Windows (Controller)", 0x028E045E, 0, 0, {0, 0, 'P', 'I', 'D', 'V', 'I', 'D'},
     10, 1, 5, 32, 0, 0, {0, 0},
     {{2, 0, 0}, {2, 1, 1}, {2, 3, 3}, {2, 4, 4}, {0, 0, 0}, {2, 6, 6}, {0, 0, 0}, {2, 7, 7}},
     {{0, 0}, {0, 0}, {1, 4}, {1, 5}, {1, 3}, {1, 1}, {1, 0}, {1, 2},
      {1, 6}, {1, 8}, {1, 9}, {1, 7}, {1, 128}, {1, 129}, {1, 130}, {1, 131}}},
    // 2
    {"Controller (Xbox 360 Wireless Receiver for Windows)", 0x0719045E, 0, 0, {0, 0, 'P', 'I', 'D', 'V', 'I', 'D'},
     10, 1, 5, 32, 0, 0, {0, 0},
     {{2, 0, 0}, {2, 1, 1}, {2, 3, 3}, {2, 4, 4}, {0, 0, 0}, {2, 6, 6}, {0, 0, 0}, {2, 7, 7}},
     {{0, 0}, {0, 0}, {1, 4}, {1, 5}, {1, 3}, {1, 1}, {1, 0}, {1, 2},
      {1, 6}, {1, 8}, {1, 9}, {1, 7}, {1, 128}, {1, 129}, {1, 130}, {1, 131}}},
    // 3
    {"PS Vibration Feedback Converter ", 0x00050C12, 0, 0, {0, 0, 'P', 'I', 'D', 'V', 'I', 'D'},
     12, 1, 4, 32, 0, 0, {0, 0},
     {{2, 0, 0}, {2, 1, 1}, {2, 5, 5}, {2, 2, 2}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
     {{1, 4}, {1, 5}, {1, 6}, {1, 7}, {1, 0}, {1, 1}, {1, 2}, {1, 3},
      {1, 11}, {1, 9}, {1, 10}, {1, 8}, {1, 128}, {1, 129}, {1, 130}, {1, 131}}},
    // 4
    {"Rockfire PSX\\USB Bridge", 0x20500583, 0, 0, {0, 0, 'P', 'I', 'D', 'V', 'I', 'D'},
     12, 1, 4, 32, 0, 0, {0, 0},
     {{2, 0, 0}, {2, 1, 1}, {2, 5, 5}, {2, 6, 6}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
     {{1, 6}, {1, 7}, {1, 4}, {1, 5}, {1, 3}, {1, 1}, {1, 0}, {1, 2},
      {1, 10}, {1, 8}, {1, 9}, {1, 11}, {1, 128}, {1, 129}, {1, 130}, {1, 131}}},
    // 5
    {"Logic3 12 button vibration", 0x031207B5, 0, 0, {0, 0, 'P', 'I', 'D', 'V', 'I', 'D'},
     12, 1, 4, 32, 0, 0, {0, 0},
     {{2, 0, 0}, {2, 1, 1}, {2, 5, 5}, {2, 2, 2}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
     {{1, 5}, {1, 7}, {1, 4}, {1, 6}, {1, 1}, {1, 3}, {1, 2}, {1, 0},
      {1, 8}, {1, 10}, {1, 11}, {1, 9}, {1, 128}, {1, 129}, {1, 130}, {1, 131}}},
    // 6
    {"Interact Gaming Device", 0x262A05FD, 0, 0, {0, 0, 'P', 'I', 'D', 'V', 'I', 'D'},
     10, 1, 4, 32, 0, 0, {0, 0},
     {{2, 0, 0}, {2, 1, 1}, {2, 2, 2}, {2, 5, 5}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
     {{1, 8}, {1, 9}, {1, 6}, {1, 7}, {1, 1}, {1, 4}, {1, 3}, {1, 0},
      {1, 10}, {1, 2}, {1, 5}, {1, 11}, {1, 128}, {1, 129}, {1, 130}, {1, 131}}},
    // 7
    {"Keyboard", 0x00000001, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0},
     255, 0, 0, 0, 5, 0, {0, 0},
     {{10, 30, 32}, {10, 17, 31}, {10, 203, 205}, {10, 208, 200}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
     {{7, 16}, {7, 73}, {7, 2}, {7, 55}, {4, 2}, {4, 1}, {4, 0}, {7, 82},
      {7, 59}, {7, 29}, {7, 157}, {7, 60}, {7, 200}, {7, 205}, {7, 208}, {7, 203}}},
    // 8
    {"Keyboard", 0x00000002, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0},
     255, 0, 0, 0, 5, 1, {0, 0},
     {{10, 30, 32}, {10, 17, 31}, {10, 203, 205}, {10, 208, 200}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
     {{7, 16}, {7, 73}, {7, 2}, {7, 55}, {4, 2}, {4, 1}, {4, 0}, {7, 82},
      {7, 59}, {7, 29}, {7, 157}, {7, 60}, {7, 200}, {7, 205}, {7, 208}, {7, 203}}},
    // 9
    {"Keyboard", 0x00000003, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0},
     255, 0, 0, 0, 5, 0, {0, 0},
     {{10, 30, 32}, {10, 17, 31}, {10, 203, 205}, {10, 208, 200}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
     {{7, 16}, {7, 18}, {7, 2}, {7, 4}, {7, 72}, {7, 77}, {7, 80}, {7, 75},
      {7, 59}, {7, 29}, {7, 157}, {7, 60}, {7, 20}, {7, 35}, {7, 34}, {7, 33}}},
    // 10
    {"Keyboard", 0x00000004, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0},
     255, 0, 0, 0, 5, 1, {0, 0},
     {{10, 30, 32}, {10, 17, 31}, {10, 203, 205}, {10, 208, 200}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
     {{7, 16}, {7, 73}, {7, 2}, {7, 55}, {4, 2}, {4, 1}, {4, 0}, {7, 82},
      {7, 59}, {7, 29}, {7, 157}, {7, 60}, {7, 200}, {7, 205}, {7, 208}, {7, 203}}},
    // 11
    {"PLAYSTATION(R)3 Controller", 0x0268054C, 0, 0, {0, 0, 'P', 'I', 'D', 'V', 'I', 'D'},
     12, 1, 2, 32, 0, 0, {0, 0},
     {{2, 0, 0}, {2, 1, 1}, {0, 5, 5}, {0, 2, 2}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
     {{1, 8}, {1, 9}, {1, 10}, {1, 11}, {1, 12}, {1, 13}, {1, 14}, {1, 15},
      {1, 0}, {1, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 5}, {1, 6}, {1, 7}}},
    // 12
    {"Saitek P2900 Wireless Pad", 0x040C06A3, 0, 0, {0, 0, 'P', 'I', 'D', 'V', 'I', 'D'},
     14, 1, 4, 32, 0, 0, {0, 0},
     {{2, 0, 0}, {2, 1, 1}, {2, 5, 5}, {2, 2, 2}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
     {{1, 6}, {1, 7}, {1, 4}, {1, 5}, {1, 3}, {1, 2}, {1, 1}, {1, 0},
      {1, 9}, {1, 10}, {1, 11}, {1, 8}, {1, 128}, {1, 129}, {1, 130}, {1, 131}}},
    // 13
    {"4 axis 16 button joystick", 0x06676666, 0, 0, {0, 0, 'P', 'I', 'D', 'V', 'I', 'D'},
     16, 0, 4, 32, 0, 0, {0, 0},
     {{2, 0, 0}, {2, 1, 1}, {2, 2, 2}, {2, 5, 5}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
     {{1, 4}, {1, 5}, {1, 6}, {1, 7}, {1, 0}, {1, 1}, {1, 2}, {1, 3},
      {1, 8}, {1, 9}, {1, 10}, {1, 11}, {1, 12}, {1, 13}, {1, 14}, {1, 15}}},
    // 14
    {"MP-8888 USB Joypad", 0x88880925, 0, 0, {0, 0, 'P', 'I', 'D', 'V', 'I', 'D'},
     12, 1, 4, 32, 0, 0, {0, 0},
     {{2, 0, 0}, {2, 1, 1}, {2, 2, 2}, {2, 5, 5}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
     {{1, 4}, {1, 5}, {1, 6}, {1, 7}, {1, 0}, {1, 1}, {1, 2}, {1, 3},
      {1, 9}, {1, 10}, {1, 11}, {1, 8}, {1, 128}, {1, 129}, {1, 130}, {1, 131}}},
    // 15
    {"2 in 1 DT", 0xB320044F, 0, 0, {0, 0, 'P', 'I', 'D', 'V', 'I', 'D'},
     12, 1, 4, 32, 0, 0, {0, 0},
     {{2, 0, 0}, {2, 1, 1}, {2, 5, 5}, {2, 6, 6}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
     {{1, 5}, {1, 7}, {1, 4}, {1, 6}, {1, 3}, {1, 2}, {1, 0}, {1, 1},
      {1, 8}, {1, 10}, {1, 11}, {1, 9}, {1, 128}, {1, 129}, {1, 130}, {1, 131}}},
    // 16
    {"Logitech RumblePad 2 USB", 0xC218046D, 0, 0, {0, 0, 'P', 'I', 'D', 'V', 'I', 'D'},
     12, 1, 4, 10, 0, 0, {0, 0},
     {{2, 0, 0}, {2, 1, 1}, {2, 2, 2}, {2, 5, 5}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
     {{1, 6}, {1, 7}, {1, 4}, {1, 5}, {1, 3}, {1, 2}, {1, 1}, {1, 0},
      {1, 8}, {1, 10}, {1, 11}, {1, 9}, {1, 128}, {1, 129}, {1, 130}, {1, 131}}},
    // 17
    {"Logitech Dual Action", 0xC216046D, 0, 0, {0, 0, 'P', 'I', 'D', 'V', 'I', 'D'},
     12, 1, 4, 8, 0, 0, {0, 0},
     {{2, 0, 0}, {2, 1, 1}, {2, 2, 2}, {2, 5, 5}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
     {{1, 6}, {1, 7}, {1, 4}, {1, 5}, {1, 3}, {1, 2}, {1, 1}, {1, 0},
      {1, 8}, {1, 10}, {1, 11}, {1, 9}, {1, 128}, {1, 129}, {1, 130}, {1, 131}}},
    // 18
    {"Dual Analog Rumble Pad", 0x01100F30, 0, 0, {0, 0, 'P', 'I', 'D', 'V', 'I', 'D'},
     12, 1, 4, 16, 0, 0, {0, 0},
     {{2, 0, 0}, {2, 1, 1}, {2, 5, 5}, {2, 2, 2}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
     {{1, 5}, {1, 7}, {1, 4}, {1, 6}, {1, 1}, {1, 3}, {1, 2}, {1, 0},
      {1, 8}, {1, 10}, {1, 11}, {1, 9}, {1, 128}, {1, 129}, {1, 130}, {1, 131}}},
    // 19
    {"Thrustmaster vibrating gamepad", 0xB312044F, 0, 0, {0, 0, 'P', 'I', 'D', 'V', 'I', 'D'},
     12, 1, 4, 32, 0, 0, {0, 0},
     {{2, 0, 0}, {2, 1, 1}, {2, 5, 5}, {2, 6, 6}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
     {{1, 5}, {1, 7}, {1, 4}, {1, 6}, {1, 3}, {1, 2}, {1, 0}, {1, 1},
      {1, 8}, {1, 10}, {1, 11}, {1, 9}, {1, 128}, {1, 129}, {1, 130}, {1, 131}}},
    // 20
    {"4-Axis,12-Button with POV", 0xA0090583, 0, 0, {0, 0, 'P', 'I', 'D', 'V', 'I', 'D'},
     12, 1, 4, 32, 0, 0, {0, 0},
     {{2, 0, 0}, {2, 1, 1}, {2, 5, 5}, {2, 6, 6}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
     {{1, 5}, {1, 7}, {1, 4}, {1, 6}, {1, 3}, {1, 2}, {1, 0}, {1, 1},
      {1, 8}, {1, 10}, {1, 11}, {1, 9}, {1, 128}, {1, 129}, {1, 130}, {1, 131}}},
    // 21
    {"Saitek P2600 Rumble Force Pad", 0x5F0D06A3, 0, 0, {0, 0, 'P', 'I', 'D', 'V', 'I', 'D'},
     12, 1, 4, 32, 0, 0, {0, 0},
     {{2, 0, 0}, {2, 1, 1}, {2, 5, 5}, {2, 2, 2}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
     {{1, 6}, {1, 7}, {1, 4}, {1, 5}, {1, 3}, {1, 2}, {1, 1}, {1, 0},
      {1, 9}, {1, 10}, {1, 11}, {1, 8}, {1, 128}, {1, 129}, {1, 130}, {1, 131}}},
    // 22
    {"T Mini", 0xD001044F, 0, 0, {0, 0, 'P', 'I', 'D', 'V', 'I', 'D'},
     12, 1, 4, 32, 0, 0, {0, 0},
     {{2, 0, 0}, {2, 1, 1}, {2, 5, 5}, {2, 6, 6}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
     {{1, 5}, {1, 7}, {1, 4}, {1, 6}, {1, 3}, {1, 2}, {1, 0}, {1, 1},
      {1, 8}, {1, 10}, {1, 11}, {1, 9}, {1, 128}, {1, 129}, {1, 130}, {1, 131}}},
    // 23
    {"Dual Analog Pad", 0x01120F30, 0, 0, {0, 0, 'P', 'I', 'D', 'V', 'I', 'D'},
     12, 1, 4, 32, 0, 0, {0, 0},
     {{2, 0, 0}, {2, 1, 1}, {2, 5, 5}, {2, 2, 2}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
     {{1, 5}, {1, 7}, {1, 4}, {1, 6}, {1, 1}, {1, 3}, {1, 2}, {1, 0},
      {1, 8}, {1, 10}, {1, 11}, {1, 9}, {1, 128}, {1, 129}, {1, 130}, {1, 131}}},
    // 24
    {"Dual Trigger 3-in-1", 0xB323044F, 0, 0, {0, 0, 'P', 'I', 'D', 'V', 'I', 'D'},
     12, 1, 6, 32, 0, 0, {0, 0},
     {{2, 0, 0}, {2, 1, 1}, {2, 2, 2}, {2, 5, 5}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
     {{0, 6}, {0, 7}, {1, 4}, {1, 5}, {1, 3}, {1, 2}, {1, 1}, {1, 0},
      {0, 8}, {0, 10}, {0, 11}, {1, 9}, {1, 128}, {1, 129}, {1, 130}, {1, 131}}},
    // 25
    {"FireStorm Dual Power 2 ", 0xB304044F, 0, 0, {0, 0, 'P', 'I', 'D', 'V', 'I', 'D'},
     12, 1, 6, 32, 0, 0, {0, 0},
     {{2, 0, 0}, {2, 1, 1}, {2, 5, 5}, {2, 6, 6}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
     {{0, 5}, {0, 7}, {1, 4}, {1, 6}, {1, 3}, {1, 2}, {1, 0}, {1, 1},
      {0, 8}, {0, 10}, {0, 11}, {1, 9}, {1, 128}, {1, 129}, {1, 130}, {1, 131}}},
};
// clang-format on

namespace {

// Null while no manager exists; the callers test for that and fall back to a neutral result, so
// these functions may be called before start-up.
QoControllerManager* PadMapManager() { return g_qoControllerManager; }

bool PadMapSlotValid(int32_t slot) { return slot >= 0 && slot < kQoInputSlots; }
bool PadMapPlayerValid(int32_t player) { return player >= 0 && player < 4; }
// Keyboard slots are the last ones in the slot range. QoPadForPlayer's -1 for a player without a
// device fails this test too, so callers can pass its result straight in.
bool PadMapKeyboardSlot(int32_t slot) {
    return slot >= kQoInputFirstKeyboardSlot && slot < kQoInputSlots;
}

// Both parts must be empty: a record with a name but product id 0 still counts as used.
// BuildMapping for an invalid slot leaves both empty, so such a record reads as free.
bool PadMapFree(const QoPadMapping& r) { return r.name[0] == '\0' && r.productId == 0; }

// The assignment table the switch selects; null when out of range or there
// is no manager.
QoInputAssignment* PadMapTable(int32_t slot, int32_t playerSwitch, int32_t player) {
    // With the switch set the slot is ignored, and without it the player is ignored, so the unused
    // argument may hold any value.
    QoControllerManager* m = PadMapManager();
    if (!m)
        return nullptr;
    if (playerSwitch)
        return PadMapPlayerValid(player) ? m->playerAssign[player] : nullptr;
    return PadMapSlotValid(slot) ? m->slots[slot].assign : nullptr;
}

// Whether the record is one the slot's device can use.
bool PadMapFits(const QoPadMapping& r, const QoInputDeviceSlot& s, int32_t variant) {
    // A variant of -1 accepts any variant. GUID bytes 8 to 15 are not compared, so product id and
    // the two GUID fields decide the match, and a free record is refused even for a device whose
    // product id is 0.
    return !PadMapFree(r) && r.productId == s.product.data1 && r.guidField2 == s.product.data2 &&
           r.guidField3 == s.product.data3 && (variant == -1 || r.variant == variant);
}

// The largest index a kind accepts (analogue and digital entries alike).
int32_t PadMapIndexLimit(int32_t kind) {
    // The limit is inclusive, so callers refuse an index with a plain greater-than. A mouse
    // movement index of 2 passes and 3 does not.
    switch (kind) {
        case kQoInputPadDigital:
        case kQoInputPadAnaloguePair:
            return kQoInputButtons - 1;
        case kQoInputPadAnaloguePos:
        case kQoInputPadAnalogueNeg:
            return kQoInputAxes - 1;
        case kQoInputMouseDigital:
            return 7;
        case kQoInputMouseMovePos:
        case kQoInputMouseMoveNeg:
            return 2;
        default:
            return 255;  // keys, the forced mouse and unset entries
    }
}

// An empty list, one whose first entry is negative, stands for every control. The bound runs one
// past the last control because a full list keeps its terminator at index kQoInputControls.
bool PadMapInList(const int8_t* list, int32_t control) {
    if (list[0] < 0)
        return true;
    for (int32_t i = 0; i <= kQoInputControls && list[i] >= 0; ++i)
        if (list[i] == control)
            return true;
    return false;
}

uint32_t PadMapRotl(uint32_t h) { return (h << 1) | (h >> 31); }

// Appends to the dump's buffer, cutting at the capacity.
struct PadMapText {
    // The buffer must already hold a terminated text of `length` characters. `length` stays at
    // capacity - 1 or below, which leaves room for the terminator.
    char* buffer;
    int32_t capacity;
    int32_t length;

    void Add(const char* format, ...) __attribute__((format(printf, 2, 3))) {
        // Once the text has filled the buffer, later calls do nothing, so the dump can go on
        // adding without testing for room after each part.
        if (length >= capacity - 1)
            return;
        va_list args;
        va_start(args, format);
        int n = std::vsnprintf(buffer + length, size_t(capacity - length), format, args);
        va_end(args);
        // vsnprintf returns the length the whole text would have had, not what it wrote. With
        // capacity 16 and length 10, a text of 9 characters writes 5 and returns 9; the minimum of
        // 19 and 15 keeps the length on the terminator. A negative result, an encoding error,
        // leaves the length alone.
        if (n > 0)
            length = std::min(length + n, capacity - 1);
    }
};

}  // namespace

// ---------------------------------------------------------------------------
// Applying and building

void QoControllerManager::ApplyMapping(const QoPadMapping* record, int32_t slot,
                                       int32_t playerSwitch, int32_t player) {
    // With playerSwitch set the record goes into the player's table and the slot is noted as that
    // player's device; otherwise it goes into the slot's own table and updates its mapped and new
    // marks. A null record clears the chosen table, and in the slot case also marks the slot as
    // not mapped.
    QoInputAssignment* target;
    if (playerSwitch) {
        if (!PadMapPlayerValid(player))
            return;
        target = playerAssign[player];
        playerDevice[player] = slot;
    } else {
        if (!PadMapSlotValid(slot))
            return;
        target = slots[slot].assign;
        slots[slot].mapped = record ? 1 : 0;
        slots[slot].isNew = 0;
    }
    // The table has to be emptied first: the digital step below fills a control only while its
    // kind is unset, so an entry left from an earlier mapping would block the new one.
    for (int32_t i = 0; i < kQoInputControls; ++i)
        target[i] = QoInputAssignment{0, 0};
    if (!record)
        return;
    // The player path has not checked the slot yet, so a player table can be filled with a slot
    // outside the range; the slot's own fields are then left alone.
    if (PadMapSlotValid(slot)) {
        QoInputDeviceSlot& s = slots[slot];
        s.everMapped = 1;
        if (!playerSwitch) {
            s.padValue = uint8_t(record->padValue);
            // A keyboard value already set on the slot is kept; the record supplies one just while
            // it is still 0.
            if (PadMapKeyboardSlot(slot) && s.keyboardValue == 0)
                s.keyboardValue = uint8_t(record->keyboardValue);
        }
    }
    for (int32_t i = 0; i < kQoInputControls; ++i) {
        const QoVirtualControl& c = controls[i];
        if (c.type == kQoControlEmpty)
            continue;
        QoInputAssignment& a = target[i];
        // The accumulator entry is tried before the bit entry. In built-in record 1 bits 0 and 1
        // are {0, 0}, so a control with accumulator 5 and bit 0 takes its input from {2, 6, 6},
        // that is kind 2 with index 6.
        if (c.accumulator >= 0 && c.accumulator < 8) {
            const QoPadMappingAnalogue& e = record->analogue[c.accumulator];
            // A pair entry holds one input for each direction. For {10, 30, 32} in built-in record
            // 7 the positive control gets index 32 and the negative one index 30.
            const int16_t pairIndex = c.type == kQoControlPositive ? e.second : e.first;
            switch (e.kind) {
                case kQoInputPadAnaloguePos:
                case kQoInputPadAnalogueNeg:
                case kQoInputMouseMovePos:
                case kQoInputMouseMoveNeg:
                case kQoInputForcedMouseX:
                case kQoInputForcedMouseY:
                    // An axis or mouse entry serves both directions, so the kind is copied as it
                    // stands and the index is read from `second`; valid and built records of these
                    // kinds can differ in `first` without any effect here.
                    a = QoInputAssignment{e.kind, e.second};
                    break;
                case kQoInputKeyAnaloguePair:
                    // A pair is a form for records. In the assignment table each direction becomes
                    // an ordinary key or button, so pair kinds are not written there from these
                    // entries.
                    a = QoInputAssignment{kQoInputKeyDigital, pairIndex};
                    break;
                case kQoInputPadAnaloguePair:
                    a = QoInputAssignment{kQoInputPadDigital, pairIndex};
                    break;
                default:
                    break;
            }
        }
        // The bit entry is used just where the accumulator gave nothing. Kinds from pad digital to
        // key digital are taken, a range test that relies on the order of the kind values; an
        // entry of another kind leaves the control unset.
        if (c.bit >= 0 && c.bit < 16 && a.kind == kQoInputNotSet) {
            const QoPadMappingDigital& d = record->digital[c.bit];
            if (d.kind >= kQoInputPadDigital && d.kind <= kQoInputKeyDigital)
                a = QoInputAssignment{d.kind, d.index};
        }
    }
}

// Works on the player's table or the slot's own, while the device description is read from the
// slot in both cases. The result is a full record that QoInputStoreMapping can copy; the caller
// picks the variant.
void QoControllerManager::BuildMapping(int32_t slot, QoPadMapping* out, int32_t playerSwitch,
                                       int32_t player, int32_t variant) {
    if (!out)
        return;
    std::memset(out, 0, sizeof *out);
    // 255 marks a side that no control has filled yet. The pass after the loop looks for that mark
    // to find incomplete entries.
    for (QoPadMappingAnalogue& e : out->analogue)
        e = QoPadMappingAnalogue{0, 255, 255};
    // An invalid player or slot gives a null source. The loop is then skipped, the analogue
    // entries go back to zero and the digital ones stay unset.
    const QoInputAssignment* source =
        playerSwitch ? (PadMapPlayerValid(player) ? playerAssign[player] : nullptr)
                     : (PadMapSlotValid(slot) ? slots[slot].assign : nullptr);
    const int32_t count = std::clamp(controlCount, 0, kQoInputControls);
    for (int32_t i = 0; source && i < count; ++i) {
        const QoVirtualControl& c = controls[i];
        const QoInputAssignment& a = source[i];
        if (a.kind == kQoInputNotSet)
            continue;
        const uint8_t index = uint8_t(a.index);
        if (c.accumulator >= 0 && c.accumulator < 8) {
            QoPadMappingAnalogue& e = out->analogue[c.accumulator];
            // Pressure controls count as positive here, so their button or key goes into `second`.
            const bool positive = c.type == kQoControlPositive || c.type == kQoControlPressure;
            switch (a.kind) {
                case kQoInputPadDigital:
                case kQoInputKeyDigital:
                    // The two controls of an accumulator each fill one side. Keys 30 for negative
                    // and 32 for positive turn {0, 255, 255} into {10, 30, 255} and then {10, 30,
                    // 32}, whichever is met first. A lone pressure control fills just `second`, so
                    // its entry is dropped later and its button is kept through the bit entry, if
                    // it has a bit from 0 to 15.
                    e.kind = a.kind == kQoInputPadDigital ? kQoInputPadAnaloguePair
                                                          : kQoInputKeyAnaloguePair;
                    (positive ? e.second : e.first) = index;
                    break;
                case kQoInputPadAnaloguePos:
                case kQoInputPadAnalogueNeg:
                case kQoInputMouseMovePos:
                case kQoInputMouseMoveNeg: {
                    // This case admits four kinds, so one comparison tells the pad axes from the
                    // mouse movements; it needs the pad kinds to be numbered below the mouse ones.
                    const bool pad = a.kind <= kQoInputPadAnalogueNeg;
                    const uint8_t pos = pad ? kQoInputPadAnaloguePos : kQoInputMouseMovePos;
                    const uint8_t neg = pad ? kQoInputPadAnalogueNeg : kQoInputMouseMoveNeg;
                    // A positive or pressure control stores its own sign, a negative control the
                    // opposite one, and the remaining types the negative sign. Controls that share
                    // an accumulator write the same entry, so the one later in the list decides
                    // the kind.
                    if (positive)
                        e.kind = a.kind;
                    else if (c.type == kQoControlNegative)
                        e.kind = a.kind == pos ? neg : pos;
                    else
                        e.kind = neg;
                    // Both sides take the same index, so a single control completes the entry and
                    // it passes the 255 test below.
                    e.first = e.second = index;
                    break;
                }
                case kQoInputForcedMouseX:
                case kQoInputForcedMouseY:
                    e = QoPadMappingAnalogue{a.kind, index, index};
                    break;
                default:
                    break;
            }
        }
        // The range also takes in the pad axes and mouse movements, so a control with both an
        // accumulator and a bit is recorded in both places. Forced mouse kinds are written to the
        // bit entry as well, but ApplyMapping takes them back from the analogue entry alone.
        const bool digitalKind = (a.kind >= kQoInputPadDigital && a.kind <= kQoInputKeyDigital) ||
                                 a.kind == kQoInputForcedMouseX || a.kind == kQoInputForcedMouseY;
        if (c.bit >= 0 && c.bit < 16 && digitalKind)
            out->digital[c.bit] = QoPadMappingDigital{a.kind, index};
    }
    // An entry with one side missing is not a usable pair, so it goes back to unset as a whole.
    // With a key for the negative direction alone, {10, 30, 255} becomes {0, 0, 0}.
    for (QoPadMappingAnalogue& e : out->analogue)
        if (e.first == 255 || e.second == 255)
            e = QoPadMappingAnalogue{0, 0, 0};
    // The product id and GUID fields are what PadMapFits compares later, so a record built from a
    // valid slot can be found again for the same device.
    if (PadMapSlotValid(slot)) {
        const QoInputDeviceSlot& s = slots[slot];
        // Copies the full size of the record's name, so the slot's name field must be at least
        // that long. The last byte is then forced to zero, because QoPadMappingValid refuses a
        // name without a terminator.
        std::memcpy(out->name, s.name, sizeof out->name);
        out->name[sizeof out->name - 1] = '\0';
        out->productId = s.product.data1;
        out->guidField2 = s.product.data2;
        out->guidField3 = s.product.data3;
        std::memcpy(out->guidBytes, s.product.data4, sizeof out->guidBytes);
        out->buttons = s.buttons;
        out->hats = s.hats;
        out->axes = s.axes;
        out->padValue = s.padValue;
        out->keyboardValue = s.keyboardValue;
    }
    out->variant = int16_t(variant);
}

// ---------------------------------------------------------------------------
// Look-ups

const QoPadMapping* QoPadMappingFindByName(int32_t flags, const char* name) {
    // Names need not be unique: the first match in a table wins. Four built-in records are named
    // "Keyboard", and a search of that table returns the one at index 7.
    if (!name)
        return nullptr;
    auto search = [name](const QoPadMapping* table, int32_t count) -> const QoPadMapping* {
        for (int32_t i = 0; i < count; ++i)
            if (!PadMapFree(table[i]) && QoStrICmp(table[i].name, name) == 0)
                return &table[i];
        return nullptr;
    };
    // Without a manager tables A and B are passed over, but the built-in table can still be
    // searched.
    QoControllerManager* m = PadMapManager();
    const QoPadMapping* found = nullptr;
    if ((flags & kQoMappingTableB) && m)
        found = search(m->customB, kQoPadMappingCustomCount);
    if (!found && (flags & kQoMappingTableA) && m)
        found = search(m->customA, kQoPadMappingCustomCount);
    if (!found && (flags & kQoMappingBuiltIn))
        found = search(g_qoPadMappingBuiltIn, kQoPadMappingBuiltInCount);
    return found;
}

// The variant must be equal; -1 is not a wildcard here, unlike in QoInputFindMappingFor. The name
// and the other GUID fields play no part.
int32_t QoPadMappingFindByProduct(const QoPadMapping* table, int32_t count,
                                  const QoPadMapping* record) {
    if (!table || !record)
        return -1;
    for (int32_t i = 0; i < count; ++i)
        if (table[i].productId == record->productId && table[i].variant == record->variant)
            return i;
    return -1;
}

// The one-argument form looks in table A, and gives -1 as well when there is no manager.
int32_t QoPadMappingFindByProduct(const QoPadMapping* record) {
    QoControllerManager* m = PadMapManager();
    return m ? QoPadMappingFindByProduct(m->customA, kQoPadMappingCustomCount, record) : -1;
}

// The result points into the table itself and is not a copy, so a later change to that table entry
// shows through it.
const QoPadMapping* QoInputFindMappingFor(int32_t flags, int32_t slot, int32_t variant) {
    QoControllerManager* m = PadMapManager();
    if (!m || !PadMapSlotValid(slot))
        return nullptr;
    const QoInputDeviceSlot& s = m->slots[slot];
    auto search = [&](const QoPadMapping* table, int32_t count) -> const QoPadMapping* {
        for (int32_t i = 0; i < count; ++i)
            if (PadMapFits(table[i], s, variant))
                return &table[i];
        return nullptr;
    };
    const QoPadMapping* found = nullptr;
    // A record in table B hides one in table A for the same device, and both hide the built-in
    // one. Within a table the lowest index wins.
    if (flags & kQoMappingTableB)
        found = search(m->customB, kQoPadMappingCustomCount);
    if (!found && (flags & kQoMappingTableA))
        found = search(m->customA, kQoPadMappingCustomCount);
    if (!found && (flags & kQoMappingBuiltIn))
        found = search(g_qoPadMappingBuiltIn, kQoPadMappingBuiltInCount);
    return found;
}

// Returns 1 when a record was found and handed to ApplyMapping, 0 when nothing was changed.
int QoInputApplyMappingFor(int32_t flags, int32_t slot, int32_t variant, int32_t playerSwitch,
                           int32_t player, int32_t fallback) {
    QoControllerManager* m = PadMapManager();
    if (!m)
        return 0;
    const QoPadMapping* record = QoInputFindMappingFor(flags, slot, variant);
    // The exact variant is preferred, and the fallback takes a record of any variant. A device
    // matching built-in record 1, asked for with variant 2, finds no built-in record at first and
    // then gets record 1, whose variant is 0.
    if (!record && fallback)
        record = QoInputFindMappingFor(flags, slot, -1);
    if (!record)
        return 0;
    m->ApplyMapping(record, slot, playerSwitch, player);
    return 1;
}

// Covers the slots ahead of the first DirectInput one. The record is chosen by the XInput product
// id, not by what the slot reports, and the custom tables are not consulted, so this resets such a
// slot to the built-in layout.
void QoInputApplyDefaultPadMapping(int32_t slot) {
    QoControllerManager* m = PadMapManager();
    if (!m || slot < 0 || slot >= kQoInputFirstDInputSlot)
        return;
    for (const QoPadMapping& r : g_qoPadMappingBuiltIn)
        if (r.productId == kQoXInputProductId) {
            m->ApplyMapping(&r, slot, 0, 0);
            return;
        }
}

// ---------------------------------------------------------------------------
// Table A and its file

int32_t QoInputStoreMapping(const QoPadMapping* record) {
    // Changes the table in memory alone; the caller saves it. Returns the index used, or -1 when
    // there is no manager, no record or no room.
    QoControllerManager* m = PadMapManager();
    if (!m || !record)
        return -1;
    int32_t at = -1;
    // Looks through the whole table for the same product and variant before taking a free entry.
    // With a single pass, a free entry ahead of the existing record would be filled and leave two
    // records for one device and variant.
    for (int32_t i = 0; i < kQoPadMappingCustomCount && at < 0; ++i) {
        const QoPadMapping& r = m->customA[i];
        if (!PadMapFree(r) && r.productId == record->productId && r.variant == record->variant)
            at = i;
    }
    for (int32_t i = 0; i < kQoPadMappingCustomCount && at < 0; ++i)
        if (PadMapFree(m->customA[i]))
            at = i;
    if (at < 0)
        return -1;
    m->customA[at] = *record;
    return at;
}

// Checks a record read from disk before it reaches table A. The name has to end inside its field
// because the look-ups compare it as a C string, and kinds and indices must lie in the ranges that
// the assignment tables work with.
bool QoPadMappingValid(const QoPadMapping& r) {
    if (std::memchr(r.name, '\0', sizeof r.name) == nullptr)
        return false;
    for (const QoPadMappingAnalogue& e : r.analogue) {
        if (e.kind >= kQoInputKindCount)
            return false;
        // An unset entry may hold any index, since nothing uses it. For the other kinds both sides
        // must be in range, also where ApplyMapping reads just `second`.
        if (e.kind != kQoInputNotSet &&
            (e.first > PadMapIndexLimit(e.kind) || e.second > PadMapIndexLimit(e.kind)))
            return false;
    }
    for (const QoPadMappingDigital& d : r.digital) {
        if (d.kind >= kQoInputKindCount)
            return false;
        if (d.kind != kQoInputNotSet && d.index > PadMapIndexLimit(d.kind))
            return false;
    }
    return true;
}

void QoInputLoadMappings() {
    QoControllerManager* m = PadMapManager();
    if (!m)
        return;
    // The file must hold table A exactly: a read of one byte more must fail
    // and a read of the table succeed. Reading never creates the folder.
    static_assert(sizeof m->customA == kQoPadMappingCustomCount * sizeof(QoPadMapping));
    // The spare byte gives the longer read somewhere to go. A char needs no alignment, so it
    // follows the records directly and the read of one byte more stays inside the struct.
    struct {
        QoPadMapping records[kQoPadMappingCustomCount];
        char extra;
    } file;
    // Success here means the file holds more than the table, so the whole file is ignored and
    // table A stays as it was.
    if (QoReadUserFile(kQoPadMappingFileName, "", 1, &file, sizeof file.records + 1)) {
        QoWarning("%s: longer than %d records, ignored", kQoPadMappingFileName,
                  kQoPadMappingCustomCount);
        return;
    }
    // A missing or short file ends the load with table A unchanged. The records are read again
    // from the start, as the failed longer read is not relied on for its contents.
    if (!QoReadUserFile(kQoPadMappingFileName, "", 1, file.records, sizeof file.records))
        return;
    for (int32_t i = 0; i < kQoPadMappingCustomCount; ++i) {
        // Each record is judged by itself, so one damaged record does not cost the others. The
        // entry at its index keeps what table A held before; a free record in the file is valid
        // and clears its entry.
        if (QoPadMappingValid(file.records[i]))
            m->customA[i] = file.records[i];
        else
            QoWarning("%s: record %d is damaged, dropped", kQoPadMappingFileName, i);
    }
}

// Writes a temporary file in the save folder and renames it over the real one, so a failed write
// leaves the earlier mappings file untouched. Returns 1 when the rename went through.
int32_t QoInputSaveMappings() {
    QoControllerManager* m = PadMapManager();
    if (!m)
        return 0;
    char folder[kQoUserPathMax];
    if (!QoGetSaveFolder(folder, sizeof folder))
        return 0;
    std::string temp;
    const int fd = plat::os::createTempFile(folder, "PadMappings", &temp);
    if (fd < 0)
        return 0;
    const bool written =
        plat::os::fileWrite(fd, m->customA, sizeof m->customA) == int64_t(sizeof m->customA);
    // The close has its own statement so that it runs even after a short write; inside the
    // condition below it would be skipped and the descriptor left open.
    const bool closed = plat::os::fileClose(fd);
    // No separator is added, so the folder text must already end in one.
    const std::string path = std::string(folder) + kQoPadMappingFileName;
    if (written && closed && plat::os::fileRename(temp.c_str(), path.c_str()))
        return 1;
    // Reached when the write, the close or the rename failed; the temporary file is removed in
    // each of these cases.
    plat::os::fileDelete(temp.c_str());
    return 0;
}

// Saves the slot's own table, not the player's, as variant 0. The result 1 says that table A took
// the record; the outcome of the file write is not part of it.
int32_t QoInputSavePlayerMapping(int32_t player) {
    QoControllerManager* m = PadMapManager();
    const int32_t slot = QoPadForPlayer(player, 0);
    if (!m || slot < 0)
        return 0;
    QoPadMapping record;
    m->BuildMapping(slot, &record, 0, 0, 0);
    if (QoInputStoreMapping(&record) < 0)
        return 0;
    QoInputSaveMappings();
    return 1;
}

// Claims the first slot that has a device, is not held by another player and has a fitting record.
// Returns 1 when a slot was claimed and 0 when none qualified.
int32_t QoInputSetupPlayer(int32_t player) {
    QoControllerManager* m = PadMapManager();
    if (!m || !PadMapPlayerValid(player))
        return 0;
    // Links both directions: the slot learns its owner and the player entry its slot.
    // QoPadForPlayer needs the entry in use and the slot active, so both marks are set together.
    // QoPadSlotTable has 14 entries, which kQoInputSlots must not exceed.
    auto take = [player](int32_t slot) {
        QoPadSlotTable[slot].active = 1;
        QoPadSlotTable[slot].owner = int8_t(player);
        QoPlayerDeviceTable[player].deviceSlot = slot;
        QoPlayerDeviceTable[player].inUse = 1;
    };
    for (int32_t slot = 0; slot < kQoInputSlots; ++slot) {
        if (m->slots[slot].kind == kQoInputKindNone)
            continue;
        const QoPadSlotRecord& st = QoPadSlotTable[slot];
        // A slot this player already owns stays eligible, so calling again for the same player can
        // return the same slot.
        if (st.active && st.owner != player)
            continue;
        // A record whose variant equals the player number counts as the player's own; the slot is
        // claimed and no assignment table is written here.
        if (QoInputFindMappingFor(3, slot, player)) {
            take(slot);
            return 1;
        }
        if (const QoPadMapping* any = QoInputFindMappingFor(3, slot, -1)) {
            // Makes a copy of another variant's record for this player by applying it to the
            // player's table and building it again with the player number as variant. Player 1 on
            // a pad known just by a variant 0 record gets a second record with variant 1. `any`
            // may point into table A, so it is used before the store below changes that table.
            m->ApplyMapping(any, slot, 1, player);
            QoPadMapping built;
            m->BuildMapping(slot, &built, 1, player, player);
            const int32_t at = QoInputStoreMapping(&built);
            QoInputSaveMappings();
            // When table A is full the local record is used instead. ApplyMapping copies the
            // values out, so the record need not outlive this call.
            m->ApplyMapping(at >= 0 ? &m->customA[at] : &built, slot, 0, 0);
            take(slot);
            return 1;
        }
    }
    return 0;
}

// ---------------------------------------------------------------------------
// The dump

const char* QoPadMappingKindName(int32_t kind) {
    // Indexed by kind, so the order must follow the kind constants. A new kind needs its name
    // here: a missing one leaves a null pointer at the end of the array.
    static constexpr const char* kNames[kQoInputKindCount] = {
        "NOTSET",          "PADDIGITAL",      "PADANALOGUEPOS", "PADANALOGUENEG", "MOUSEDIGITAL",
        "MOUSEMOVEPOS",    "MOUSEMOVENEG",    "KEYDIGITAL",     "KEYDIGITALPOS",  "KEYDIGITALNEG",
        "KEYANALOGUEPAIR", "PADANALOGUEPAIR", "FORCEDMOUSEX",   "FORCEDMOUSEY",
    };
    return kind >= 0 && kind < kQoInputKindCount ? kNames[kind] : "?";
}

// Adds the record to the text already in the buffer, which lets several records be dumped one
// after another. The result is the length of the whole text, not of the part added; a null record
// adds nothing.
int32_t QoPadMappingDump(char* buffer, int32_t capacity, const QoPadMapping* record) {
    if (!buffer || capacity <= 0)
        return 0;
    const size_t start = strnlen(buffer, size_t(capacity));
    // No terminator was found within the capacity, so the buffer counts as full. The last byte is
    // made the terminator, and the record is not written.
    if (start >= size_t(capacity)) {
        buffer[capacity - 1] = '\0';
        return capacity - 1;
    }
    PadMapText t{buffer, capacity, int32_t(start)};
    if (!record)
        return t.length;
    // The copy is one byte longer than the field and starts zeroed, so a record whose name lacks a
    // terminator still prints within bounds.
    char name[sizeof record->name + 1] = {};
    std::memcpy(name, record->name, sizeof record->name);
    t.Add("\t\"%s\",\t0x%x,%d,%d, {", name, record->productId, int32_t(record->guidField2),
          int32_t(record->guidField3));
    for (int32_t i = 0; i < 8; ++i) {
        const uint8_t b = record->guidBytes[i];
        // Bytes below 32 are printed as numbers and the rest as quoted characters, so the usual
        // pad bytes come out as 0,0,'P','I','D','V','I','D', the form the built-in table uses.
        if (b >= 32)
            t.Add("'%c'", char(b));
        else
            t.Add("%d", b);
        t.Add(i < 7 ? "," : "}, //Guid stuff\n");
    }
    t.Add("\t%d,%d,%d,%d,%d,%d,0,0,\t//NumButtons etc.\n", record->buttons, record->hats,
          record->axes, record->padValue, record->keyboardValue, record->variant);
    // Accumulators 0 to 3 go on the first line and 4 to 7 on the second.
    for (int32_t line = 0; line < 2; ++line) {
        t.Add("\t");
        for (int32_t i = line * 4; i < line * 4 + 4; ++i) {
            const QoPadMappingAnalogue& e = record->analogue[i];
            t.Add("%s,%d,%d, ", QoPadMappingKindName(e.kind), e.first, e.second);
        }
        t.Add(line == 0 ? "//analogue thumb sticks\n" : "//analogue shoulder buttons\n");
    }
    // Each label names four bits in rising order, so the groups must follow the order of the
    // digital entries. The last covers bits 12 to 15, which match kQoPadUp (0x1000), right, down
    // and left (0x8000).
    static constexpr const char* kGroups[4] = {"//l2,r2,l1,r1\n", "//rup,rright,rdown,rleft\n",
                                               "//select,l3,r3,start\n",
                                               "//lup,lright,ldown,lleft\n"};
    for (int32_t line = 0; line < 4; ++line) {
        t.Add("\t");
        for (int32_t i = line * 4; i < line * 4 + 4; ++i) {
            const QoPadMappingDigital& d = record->digital[i];
            t.Add("%s,%d, ", QoPadMappingKindName(d.kind), d.index);
        }
        t.Add("%s", kGroups[line]);
    }
    return t.length;
}

// Keeps ASCII letters, digits and underscores, so "Logitech Dual Action" gives
// "LogitechDualAction". At most 63 characters are read, so `out` needs 64 bytes. A leading digit
// is kept, as in "2in1DT", and a null record gives an empty text.
void QoPadMappingIdentifier(const QoPadMapping* record, char* out) {
    if (!out)
        return;
    int32_t n = 0;
    for (int32_t i = 0; record && i < 63 && record->name[i]; ++i) {
        const char c = record->name[i];
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')
            out[n++] = c;
    }
    out[n] = '\0';
}

// ---------------------------------------------------------------------------
// Checksum and conflicts

uint32_t QoInputHashStep(uint32_t h, int32_t value) {
    // The rotation before mixing makes the result depend on the order of the values. From 0, a
    // value of 0 gives 0x12345678; a value of 1 then rotates that to 0x2468ACF0 and gives
    // 0x365CFA89.
    return PadMapRotl(h) ^ uint32_t(value) ^ 0x12345678u;
}

// Covers the four player tables, not the slots' own. Index goes in before kind and players before
// controls; changing that order would change the checksum of unchanged tables.
uint32_t QoInputMappingChecksum() {
    QoControllerManager* m = PadMapManager();
    uint32_t h = 0;
    for (int32_t p = 0; p < 4; ++p)
        for (int32_t c = 0; c < kQoInputControls; ++c) {
            // Without a manager each assignment counts as unset, which gives the same checksum as
            // a manager whose player tables are cleared.
            const QoInputAssignment a = m ? m->playerAssign[p][c] : QoInputAssignment{0, 0};
            h = QoInputHashStep(h, a.index);
            h = QoInputHashStep(h, a.kind);
        }
    return h;
}

// The result is 1 when the input may be used and 0 when it is taken or excluded. A player without
// a keyboard slot gets 1, because just keyboard players are compared with each other.
int32_t QoInputKeyConflict(int32_t player, int32_t players, int32_t kind, int32_t index) {
    QoControllerManager* m = PadMapManager();
    if (!m || !PadMapPlayerValid(player) || !PadMapKeyboardSlot(QoPadForPlayer(player, 0)))
        return 1;
    if (kind == kQoInputKeyDigital)
        for (int32_t i = 0; i < int32_t(sizeof m->excludedKeys) && m->excludedKeys[i]; ++i)
            if (m->excludedKeys[i] == index)
                return 0;
    // The count is capped at 4, the number of player tables.
    for (int32_t other = 0; other < std::min(players, 4); ++other) {
        if (other == player || !PadMapKeyboardSlot(QoPadForPlayer(other, 0)))
            continue;
        for (int32_t c = 0; c < kQoInputControls; ++c) {
            const QoInputAssignment& a = m->playerAssign[other][c];
            // A clash on one of the other player's controls outside the control list is ignored,
            // so inputs there can be shared.
            if (PadMapInList(m->controlList, c) && a.kind == kind && a.index == index)
                return 0;
        }
    }
    return 1;
}

// The player passed in is the one who gives way: if players 0 and 1 both use key 200, a call for
// player 1 clears it from player 1's table and leaves player 0's. The result is 1 when a listed
// control is then without an input, including one that was unset before the call.
int32_t QoInputResolveConflicts(int32_t player, int32_t players) {
    QoControllerManager* m = PadMapManager();
    if (!m || !PadMapPlayerValid(player))
        return 0;
    const int32_t slot = QoPadForPlayer(player, 0);
    if (!PadMapKeyboardSlot(slot))
        return 0;
    QoInputAssignment* mine = m->playerAssign[player];
    for (int32_t other = 0; other < std::min(players, 4); ++other) {
        if (other == player || !PadMapKeyboardSlot(QoPadForPlayer(other, 0)))
            continue;
        for (int32_t c = 0; c < kQoInputControls; ++c) {
            // Unset controls are passed over, since two unset entries would otherwise compare as
            // equal.
            if (!PadMapInList(m->controlList, c) || mine[c].kind == kQoInputNotSet)
                continue;
            // The other player's whole table is searched, not just the listed controls, which is
            // stricter than QoInputKeyConflict.
            for (const QoInputAssignment& theirs : m->playerAssign[other])
                if (theirs.kind == mine[c].kind && theirs.index == mine[c].index) {
                    mine[c] = QoInputAssignment{0, 0};
                    break;
                }
        }
    }
    // The filter can excuse controls that the slot does not need; without one, each listed control
    // that is unset counts.
    const QoInputControlFilter filter = QoInputGetControlFilter();
    for (int32_t c = 0; c < kQoInputControls; ++c)
        if (PadMapInList(m->controlList, c) && mine[c].kind == kQoInputNotSet &&
            (!filter || filter(slot, c)))
            return 1;
    return 0;
}

// ---------------------------------------------------------------------------
// Virtual controls and assignments

void QoInputRegisterControl(int32_t type, int32_t accumulator, int32_t bit, int32_t extra) {
    // The control's number is its place in the order of registration, and the assignment tables
    // and control masks use that number. Registering in another order therefore changes what
    // existing assignments mean. A call when the list is full is ignored.
    QoControllerManager* m = PadMapManager();
    if (!m || m->controlCount < 0 || m->controlCount >= kQoInputControls)
        return;
    // The values are narrowed to the small fields. A negative accumulator or bit means the control
    // has none, as the range tests elsewhere begin at 0.
    m->controls[m->controlCount++] =
        QoVirtualControl{uint8_t(type), int8_t(accumulator), int8_t(bit), int16_t(extra)};
}

// Registration starts again at control 0 after this; the assignment tables are not touched.
void QoInputClearControls() {
    if (QoControllerManager* m = PadMapManager())
        m->controlCount = 0;
}

// An unknown table or control is ignored silently. Kind and index are stored as given, without the
// range checks of QoPadMappingValid.
void QoInputSetAssignment(int32_t control, int32_t slot, int32_t playerSwitch, int32_t player,
                          int32_t kind, int32_t index) {
    QoInputAssignment* table = PadMapTable(slot, playerSwitch, player);
    if (table && control >= 0 && control < kQoInputControls)
        table[control] = QoInputAssignment{uint8_t(kind), int16_t(index)};
}

// Sets the first registered control that carries the bit and returns its number, or
// kQoInputControls when there is none. The number comes back even if the slot or player was
// invalid and nothing was stored.
int32_t QoInputAssignByBit(int32_t bit, int32_t slot, int32_t playerSwitch, int32_t player,
                           int32_t kind, int32_t index) {
    QoControllerManager* m = PadMapManager();
    const int32_t count = m ? std::clamp(m->controlCount, 0, kQoInputControls) : 0;
    for (int32_t c = 0; c < count; ++c)
        if (m->controls[c].bit == bit) {
            QoInputSetAssignment(c, slot, playerSwitch, player, kind, index);
            return c;
        }
    return kQoInputControls;
}

// The type is needed as well because the two directions of a stick share one accumulator. The
// result follows QoInputAssignByBit.
int32_t QoInputAssignByAccumulator(int32_t accumulator, int32_t type, int32_t slot,
                                   int32_t playerSwitch, int32_t player, int32_t kind,
                                   int32_t index) {
    QoControllerManager* m = PadMapManager();
    const int32_t count = m ? std::clamp(m->controlCount, 0, kQoInputControls) : 0;
    for (int32_t c = 0; c < count; ++c)
        if (m->controls[c].accumulator == accumulator && m->controls[c].type == type) {
            QoInputSetAssignment(c, slot, playerSwitch, player, kind, index);
            return c;
        }
    return kQoInputControls;
}

// A bit can belong to controls of several types, and this finds the one of pressure type. Not
// found is -1 here, not kQoInputControls as in the assign functions.
int32_t QoInputFindPressureControl(int32_t bit) {
    QoControllerManager* m = PadMapManager();
    const int32_t count = m ? std::clamp(m->controlCount, 0, kQoInputControls) : 0;
    for (int32_t c = 0; c < count; ++c)
        if (m->controls[c].type == kQoControlPressure && m->controls[c].bit == bit)
            return c;
    return -1;
}

int32_t QoInputFindControl(int32_t type, int32_t accumulator) {
    QoControllerManager* m = PadMapManager();
    const int32_t count = m ? std::clamp(m->controlCount, 0, kQoInputControls) : 0;
    for (int32_t c = 0; c < count; ++c)
        if (m->controls[c].type == type && m->controls[c].accumulator == accumulator)
            return c;
    return -1;
}

// Collects what the player's set controls can drive. A control counts when it is registered, not
// empty and has an assignment. Both results are 0 without a manager or for an invalid player, and
// either pointer may be null.
void QoInputUsedBits(int32_t player, uint32_t* bits, uint32_t* accumulators) {
    uint32_t b = 0, a = 0;
    QoControllerManager* m = PadMapManager();
    if (m && PadMapPlayerValid(player)) {
        const int32_t count = std::clamp(m->controlCount, 0, kQoInputControls);
        for (int32_t c = 0; c < count; ++c) {
            const QoVirtualControl& v = m->controls[c];
            if (v.type == kQoControlEmpty || m->playerAssign[player][c].kind == kQoInputNotSet)
                continue;
            if (v.bit >= 0 && v.bit < 32)
                b |= 1u << v.bit;
            if (v.accumulator >= 0 && v.accumulator < 8)
                a |= 1u << v.accumulator;
        }
    }
    if (bits)
        *bits = b;
    if (accumulators)
        *accumulators = a;
}

// Bit c of the mask stands for control c, so kQoInputControls may not be more than 32.
uint32_t QoInputAssignedControls(int32_t player) {
    QoControllerManager* m = PadMapManager();
    uint32_t mask = 0;
    if (m && PadMapPlayerValid(player))
        for (int32_t c = 0; c < kQoInputControls; ++c)
            if (m->playerAssign[player][c].kind != kQoInputNotSet)
                mask |= 1u << c;
    return mask;
}

// The request must name exactly one bit or one accumulator. The negative results tell the failures
// apart: -2 for nothing asked, -3 for both, -4 for several bits, -5 for several accumulators and
// -1 when no registered control matches.
int32_t QoInputControlFromRequest(uint32_t bits, uint32_t accumulators) {
    if (bits && accumulators)
        return -3;
    if (!bits && !accumulators)
        return -2;
    const uint32_t v = bits ? bits : accumulators;
    // Clearing the lowest set bit leaves something just when more than one was set: 0x3000 &
    // 0x2FFF is 0x2000 and is refused, while 0x1000 & 0x0FFF is 0. For 0x1000 the count of
    // trailing zeros below then gives bit 12.
    if (v & (v - 1))
        return bits ? -4 : -5;
    const int32_t which = std::countr_zero(v);
    QoControllerManager* m = PadMapManager();
    const int32_t count = m ? std::clamp(m->controlCount, 0, kQoInputControls) : 0;
    for (int32_t c = 0; c < count; ++c)
        if ((bits ? m->controls[c].bit : m->controls[c].accumulator) == which)
            return c;
    return -1;
}

// An invalid table or control gives 0, the same answer as an unset control.
int32_t QoInputAssignmentKind(int32_t slot, int32_t playerSwitch, int32_t player, int32_t control) {
    const QoInputAssignment* table = PadMapTable(slot, playerSwitch, player);
    return table && control >= 0 && control < kQoInputControls ? table[control].kind : 0;
}

// Clears the assignments alone; the slot's mapped mark stays, whereas ApplyMapping with a null
// record also resets it.
void QoInputClearAssignments(int32_t slot, int32_t playerSwitch, int32_t player) {
    if (QoInputAssignment* table = PadMapTable(slot, playerSwitch, player))
        for (int32_t c = 0; c < kQoInputControls; ++c)
            table[c] = QoInputAssignment{0, 0};
}

// Resets the analogue values of each slot and leaves the assignments alone.
void QoInputClearAnalogueValues() {
    if (QoControllerManager* m = PadMapManager())
        for (QoInputDeviceSlot& s : m->slots)
            for (QoInputAnalogue& a : s.analogue)
                a.value = 0;
}

// Drops the direction bits that the four controls from firstControl already take from the hat, as
// found in the slot's own table. Without a manager or a valid slot the buttons come back
// unchanged.
uint32_t QoInputHatFilter(int32_t slot, int32_t firstControl, uint32_t buttons) {
    QoControllerManager* m = PadMapManager();
    if (!m || !PadMapSlotValid(slot))
        return buttons;
    for (int32_t i = 0; i < 4; ++i) {
        const int32_t c = firstControl + i;
        if (c < 0 || c >= kQoInputControls)
            continue;
        const QoInputAssignment& a = m->slots[slot].assign[c];
        // Hat indices 128 to 131 match button bits 12 to 15. With one control on index 131,
        // buttons 0x9000 lose 0x8000 and come out as 0x1000.
        if (a.kind == kQoInputPadDigital && a.index >= 128 && a.index <= 131)
            buttons &= ~(1u << (12 + (a.index - 128)));
    }
    return buttons;
}

void QoInputSetControlList(const int8_t* list) {
    QoControllerManager* m = PadMapManager();
    if (!m)
        return;
    int32_t n = 0;
    // The copy stops at the first negative entry or after kQoInputControls entries, so the
    // manager's list needs one place more for the terminator. A null or empty list stores just the
    // terminator, which PadMapInList takes as every control.
    while (list && n < kQoInputControls && list[n] >= 0) {
        m->controlList[n] = list[n];
        ++n;
    }
    m->controlList[n] = -1;
}
