#include "davade/pc/qopad.h"

#include "davade/pc/qoinput.h"

#include <cstring>

constinit QoPad* QoPadEngine = nullptr;
constinit int32_t QoPadPortCount = 2;

namespace {

constexpr QoPlayerDevice kPadPlayerStart = {-1, 0, 0};
constexpr QoPadSlotRecord kPadSlotStart = {0, -1};
constexpr int32_t kPadRecordCount = 5;

constinit QoPad g_padRecords[kPadRecordCount] = {};
constinit int32_t g_padRecordsUsed = 0;

void PadNeutral(QoPad* pad) {
    std::memset(pad->stick, 128, sizeof pad->stick);
    std::memset(pad->pressure, 0, sizeof pad->pressure);
    pad->buttons = 0;
}

}  // namespace

constinit QoPlayerDevice QoPlayerDeviceTable[4] = {kPadPlayerStart, kPadPlayerStart,
                                                   kPadPlayerStart, kPadPlayerStart};
constinit QoPadSlotRecord QoPadSlotTable[14] = {
    kPadSlotStart, kPadSlotStart, kPadSlotStart, kPadSlotStart, kPadSlotStart,
    kPadSlotStart, kPadSlotStart, kPadSlotStart, kPadSlotStart, kPadSlotStart,
    kPadSlotStart, kPadSlotStart, kPadSlotStart, kPadSlotStart};

int32_t QoPadForPlayer(int32_t player, int32_t any) {
    if (player < 0 || player >= 4)
        return -1;
    const QoPlayerDevice& entry = QoPlayerDeviceTable[player];
    if (!entry.inUse || entry.deviceSlot < 0 || entry.deviceSlot >= kQoInputSlots)
        return -1;
    if (!any && !QoPadSlotTable[entry.deviceSlot].active)
        return -1;
    return entry.deviceSlot;
}

QoPad* QoPadCreate(int32_t player) {
    if (player < 0 || player >= 4 || g_padRecordsUsed >= kPadRecordCount)
        return nullptr;
    QoPad* pad = &g_padRecords[g_padRecordsUsed++];
    *pad = QoPad{};
    pad->port = player;
    pad->deviceSlot = -1;
    PadNeutral(pad);
    return pad;
}

int QoPadRead(QoPad* pad) {
    if (!pad)
        return 0;
    int32_t slot = QoPadForPlayer(pad->port, 0);
    pad->deviceSlot = slot;
    QoInputPadOutput wanted{};
    bool read = false;
    for (int32_t s = 0; s < kQoInputSlots; ++s) {
        QoInputPadOutput o{};
        uint8_t extraByte = 0;
        int32_t extraInt = 0;
        QoInputReadDevice(s, &o.stick[0], &o.stick[1], &o.stick[2], &o.stick[3], &o.pressure[0],
                          &o.pressure[1], &o.pressure[2], &o.pressure[3], &o.buttons, &extraByte,
                          &extraInt);
        if (s == slot) {
            wanted = o;
            read = true;
        }
    }
    if (!read || !QoInputDevicePresent(slot)) {
        pad->flags &= ~kQoPadPresent;
        PadNeutral(pad);
        return 0;
    }
    std::memcpy(pad->stick, wanted.stick, sizeof pad->stick);
    std::memcpy(pad->pressure, wanted.pressure, sizeof pad->pressure);
    pad->buttons = wanted.buttons;
    pad->flags |= kQoPadPresent;
    return 1;
}

void QoPadResetForTests() {
    for (QoPlayerDevice& p : QoPlayerDeviceTable)
        p = kPadPlayerStart;
    for (QoPadSlotRecord& s : QoPadSlotTable)
        s = kPadSlotStart;
    for (QoPad& pad : g_padRecords)
        pad = QoPad{};
    g_padRecordsUsed = 0;
    QoPadEngine = nullptr;
    QoPadPortCount = 2;
}
