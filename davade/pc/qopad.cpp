/*
 * Turns the device readings of the input slots into one pad record per reader. A read refreshes
 * every slot, copies the player's slot into the record, merges further slots that player owns, and
 * then derives edges, centred sticks, axes, pressures and stick directions in the record's state.
 * Two tables tie players to devices: a player entry names a slot, and the slot names its owner.
 * The state carries the previous buttons, ramps and directions from one update to the next, so its
 * results depend on how often it is updated.
 */
#include "davade/pc/qopad.h"

#include "davade/pc/qoinput.h"

#include <algorithm>
#include <cmath>
#include <cstring>

constinit QoPad* QoPadEngine = nullptr;
constinit int32_t QoPadPortCount = 2;
// Non-zero silences the pads of every port but 0.
constinit int32_t QoPadSingleController = 0;
constinit float QoPadRampSetting = 0.1f;

namespace {

constexpr QoPlayerDevice kPadPlayerStart = {-1, 0, 0};
constexpr QoPadSlotRecord kPadSlotStart = {0, -1};
constexpr int32_t kPadRecordCount = 5;
constexpr int32_t kPadPlayers = 4;

constinit QoPad g_padRecords[kPadRecordCount] = {};
constinit int32_t g_padRecordsUsed = 0;
// Zero reads the slot the player table names; non-zero reads the slot whose number equals the
// pad's port.
constinit int32_t g_padSettingsSource = 0;
// Zero leaves a stick outside the radial zone as it is; non-zero rescales it to start from 0 at
// the zone's edge.
constinit int32_t g_padDeadZoneMode = 0;
constinit QoPadServiceHandler g_padServiceHandler = nullptr;

bool PadSlotValid(int32_t pad) { return pad >= 0 && pad < kQoInputSlots; }

void PadNeutral(QoPad* pad) {
    // 128 is the value the state update subtracts, so a neutral record yields centred sticks.
    std::memset(pad->stick, 128, sizeof pad->stick);
    std::memset(pad->pressure, 0, sizeof pad->pressure);
    pad->buttons = 0;
    pad->caps = 0;
    pad->extra = 0;
    pad->word = 0;
}

// Whether a game control feeding a pressure (accumulators 4 to 7) has a
// source on the slot.
bool PadSlotFeedsPressure(int32_t slot) {
    const QoControllerManager* m = g_qoControllerManager;
    if (!m)
        return false;
    const int32_t count = std::clamp(m->controlCount, 0, kQoInputControls);
    for (int32_t i = 0; i < count; ++i) {
        const QoInputAssignment& a = m->slots[slot].assign[i];
        const int8_t accumulator = m->controls[i].accumulator;
        if (accumulator >= 4 && accumulator < 8 && a.kind != kQoInputNotSet && a.index >= 0)
            return true;
    }
    return false;
}

// Reads every device slot into its settings block; a slot that gives nothing
// reads at rest.
void PadReadSlots() {
    for (int32_t s = 0; s < kQoInputSlots; ++s) {
        QoPadSettings& st = QoPadSlotTable[s].settings;
        st = QoPadSettings{{128, 128, 128, 128}, {0, 0, 0, 0}, 0, 0, 0, 0};
        uint8_t extraByte = 0;
        int32_t extraInt = 0;
        QoInputReadDevice(s, &st.stick[0], &st.stick[1], &st.stick[2], &st.stick[3],
                          &st.pressure[0], &st.pressure[1], &st.pressure[2], &st.pressure[3],
                          &st.buttons, &extraByte, &extraInt);
        st.extra = extraByte;
        st.word = uint32_t(extraInt);
        // Decided by the mapping, not by the values read: without a pressure source the caps stay
        // 0, and the state update builds pressures from the buttons.
        st.caps = PadSlotFeedsPressure(s) ? kQoPadCapsPressure : 0;
    }
}

// The record's copy into its state before the update. No device triggers
// reach the record, so kQoPadCapsTriggers stays clear.
void PadLoadState(const QoPad* pad, QoPadState* state) {
    // Only device data is overwritten; the previous buttons, ramps and dead-zone settings must
    // survive for the update.
    std::memcpy(state->sticks, pad->stick, sizeof state->sticks);
    state->buttons = pad->buttons;
    std::memcpy(state->devicePressure, pad->pressure, sizeof state->devicePressure);
    state->caps = pad->caps & kQoPadCapsPressure;
}

// Moves the value towards zero by the zone and stops there, without rescaling: with a zone of
// 0.25, 0.5 gives 0.25 and 1.0 gives 0.75.
float PadAxisDeadZone(float value, float deadZone) {
    if (!(deadZone > 0.0f))  // negative or not a number: none
        return value;
    if (value > 0.0f)
        return std::max(value - deadZone, 0.0f);
    if (value < 0.0f)
        return std::min(value + deadZone, 0.0f);
    return value;
}

uint8_t PadStickByte(int32_t v) { return uint8_t(std::clamp(v, 0, 255)); }

// The curve has few steps and the cast truncates, so the results are 0, 25, 63, 127 and 255.
uint8_t PadPressureByte(float ramp) { return uint8_t(QoPadPressureCurve(ramp) * 255.0f); }

// Climbs one step per update while held and falls to 0 at once on release.
float PadRamp(float ramp, bool held, float step) {
    return held ? std::min(ramp + step, 1.0f) : 0.0f;
}

uint32_t PadStickDirs(const uint8_t* sticks) {
    uint32_t dirs = 0;
    // 127.5 is the middle of the byte range, which makes the limits symmetric: 42 or less is left,
    // 213 or more is right, and 43 to 212 is neither. Small y values are up.
    const float x = float(sticks[0]) - 127.5f;
    const float y = float(sticks[1]) - 127.5f;
    if (x < -85.0f)
        dirs |= kQoPadLeft;
    else if (x > 85.0f)
        dirs |= kQoPadRight;
    if (y < -85.0f)
        dirs |= kQoPadUp;
    else if (y > 85.0f)
        dirs |= kQoPadDown;
    return dirs;
}

// A player may own further connected slots beside the one the player table
// names (the keyboard and mouse beside a pad): each adds its buttons, a stick
// pushed further from the centre replaces the record's, and the larger
// pressure and the capabilities count.
void PadMergeOwnedSlots(QoPad* pad, int32_t player, int32_t source) {
    for (int32_t s = 0; s < kQoInputSlots; ++s) {
        const QoPadSlotRecord& other = QoPadSlotTable[s];
        if (s == source || !other.active || other.owner != player || !QoInputDevicePresent(s))
            continue;
        const QoPadSettings& st = other.settings;
        for (int32_t k = 0; k < 4; ++k) {
            // Each axis is compared on its own and a tie keeps the record's value: 100 is 28 from
            // the centre and 200 is 72, so 200 wins.
            if (std::abs(st.stick[k] - 128) > std::abs(pad->stick[k] - 128))
                pad->stick[k] = st.stick[k];
            pad->pressure[k] = std::max(pad->pressure[k], st.pressure[k]);
        }
        pad->buttons |= st.buttons;
        pad->caps |= st.caps;
    }
}

}  // namespace

constinit QoPlayerDevice QoPlayerDeviceTable[4] = {kPadPlayerStart, kPadPlayerStart,
                                                   kPadPlayerStart, kPadPlayerStart};
constinit QoPadSlotRecord QoPadSlotTable[14] = {
    kPadSlotStart, kPadSlotStart, kPadSlotStart, kPadSlotStart, kPadSlotStart,
    kPadSlotStart, kPadSlotStart, kPadSlotStart, kPadSlotStart, kPadSlotStart,
    kPadSlotStart, kPadSlotStart, kPadSlotStart, kPadSlotStart};

// ---------------------------------------------------------------------------
// Players and slots

int32_t QoPadForPlayer(int32_t player, int32_t any) {
    if (player < 0 || player >= kPadPlayers)
        return -1;
    const QoPlayerDevice& entry = QoPlayerDeviceTable[player];
    if (!entry.inUse || !PadSlotValid(entry.deviceSlot))
        return -1;
    // With any set, an assigned slot is returned even while it is not connected.
    if (!any && !QoPadSlotTable[entry.deviceSlot].active)
        return -1;
    return entry.deviceSlot;
}

// The result is the player owning the slot, or -1 when the slot is out of range or not connected.
int32_t QoPadGetSlot(int32_t pad) {
    if (!PadSlotValid(pad) || !QoPadSlotTable[pad].active)
        return -1;
    return QoPadSlotTable[pad].owner;
}

bool QoPadIsAssigned(int32_t pad) {
    if (!PadSlotValid(pad))
        return false;
    for (const QoPlayerDevice& entry : QoPlayerDeviceTable)
        if (entry.inUse && entry.deviceSlot == pad)
            return true;
    return false;
}

// Drops an entry whose slot does not name the same player as its owner. Entries beyond the port
// count are not looked at.
void QoPadUnassignStale() {
    const int32_t count = std::clamp(QoPadPortCount, 0, kPadPlayers);
    for (int32_t i = 0; i < count; ++i) {
        QoPlayerDevice& entry = QoPlayerDeviceTable[i];
        if (entry.deviceSlot < 0)
            continue;
        // A slot number that names no slot reports nobody.
        if (PadSlotValid(entry.deviceSlot) && QoPadSlotTable[entry.deviceSlot].owner == i)
            continue;
        entry.deviceSlot = -1;
        entry.inUse = 0;
    }
}

void QoPadSetConnected(int32_t pad, uint8_t connected) {
    if (PadSlotValid(pad))
        QoPadSlotTable[pad].active = connected;
}

int32_t QoPadGetSlotCount() { return QoPadPortCount; }

void QoPadSetSlotCount(int32_t count) {
    // A count outside 1 to 4 is ignored and the old one stays.
    if (count >= 1 && count <= kPadPlayers)
        QoPadPortCount = count;
}

// ---------------------------------------------------------------------------
// The settings copy

void QoPadSetSettingsSource(int32_t flag) { g_padSettingsSource = flag; }

bool QoPadCopySettings(QoPad* pad) {
    if (!pad)
        return false;
    // The port serves as the player number and, with the settings source flag set, also as the
    // slot number.
    const int32_t own = pad->port;
    const int32_t assigned = QoPadForPlayer(own, 0);
    const bool ownConnected = PadSlotValid(own) && QoPadSlotTable[own].active;
    // For port 1 assigned to slot 6, the source is slot 6 with the flag clear and slot 1 with it
    // set.
    const int32_t source = g_padSettingsSource ? own : assigned;
    if ((assigned < 0 && (!g_padSettingsSource || !ownConnected)) || !PadSlotValid(source) ||
        !QoInputDevicePresent(source)) {
        // The old sticks and buttons stay in the record here; QoPadRead neutralises them when it
        // sees false.
        pad->flags &= ~kQoPadPresent;
        pad->deviceSlot = -1;
        return false;
    }
    const QoPadSlotRecord& slot = QoPadSlotTable[source];
    const QoPadSettings& st = slot.settings;
    std::memcpy(pad->stick, st.stick, sizeof pad->stick);
    std::memcpy(pad->pressure, st.pressure, sizeof pad->pressure);
    pad->buttons = st.buttons;
    pad->caps = st.caps;
    pad->extra = st.extra;
    pad->word = st.word;
    pad->deviceSlot = source;
    pad->flags &= ~(kQoPadSettingsBit | kQoPadPresent);
    if (st.word & 1)
        pad->flags |= kQoPadSettingsBit;
    if (slot.active)
        pad->flags |= kQoPadPresent;
    // Must follow the copy, since the merge compares against the values already in the record.
    if (!g_padSettingsSource)
        PadMergeOwnedSlots(pad, own, source);
    // The pad still counts as present. Clearing the caps also keeps the copied pressures out of
    // use, as the state then ramps from buttons that are all up.
    if (QoPadSingleController && own != 0) {
        std::memset(pad->stick, 127, sizeof pad->stick);
        pad->buttons = pad->caps = pad->extra = pad->word = 0;
    }
    return (pad->flags & kQoPadPresent) != 0;
}

// ---------------------------------------------------------------------------
// State

void QoPadRadialDeadZone(int32_t* x, int32_t* y, int32_t deadZone) {
    if (!x || !y)
        return;
    // A centred axis can reach 128 or -128, just past full scale, hence the clamp.
    const float fx = std::clamp(float(*x) / 127.0f, -1.0f, 1.0f);
    const float fy = std::clamp(float(*y) / 127.0f, -1.0f, 1.0f);
    const float fd = float(deadZone) / 127.0f;
    const float sum = fx * fx + fy * fy;
    const float r = sum > 0.0f ? std::sqrt(sum) : 0.0f;
    if (r < fd) {
        *x = *y = 0;
        return;
    }
    if (!g_padDeadZoneMode || fd <= 0.0f)
        return;
    // Outside the zone: the length from [zone, 1] to [0, 1], the direction
    // kept. A zone of the whole range leaves nothing.
    if (fd >= 1.0f) {
        *x = *y = 0;
        return;
    }
    // The zone is above 0 and r is at least as large, so neither division is by zero. With a zone
    // of 32, (100, 0) becomes (91, 0). Capping r at 1 keeps diagonals within the circle: (127,
    // 127) becomes (90, 90).
    const float scale = (std::min(r, 1.0f) - fd) / (1.0f - fd) / r;
    *x = int32_t(std::lround(fx * scale * 127.0f));
    *y = int32_t(std::lround(fy * scale * 127.0f));
}

void QoPadSetDeadZoneMode(int32_t alternative) { g_padDeadZoneMode = alternative; }

float QoPadPressureCurve(float ramp) {
    struct Pair {
        float threshold, value;
    };
    static constexpr Pair kCurve[] = {
        {0.0f, 0.0f}, {0.5f, 0.1f}, {0.75f, 0.25f}, {0.85f, 0.5f}, {1.0f, 1.0f}};
    // A NaN would fail every comparison below and come out as full pressure.
    if (std::isnan(ramp))
        return 0.0f;
    ramp = std::min(ramp, 1.0f);
    // Takes the first threshold at or above the ramp, with no interpolation: 0.5 gives 0.1 and 0.6
    // gives 0.25.
    for (const Pair& p : kCurve)
        if (p.threshold >= ramp)
            return p.value;
    return 1.0f;
}

void QoPadUpdateState(QoPadState* s) {
    if (!s)
        return;
    // Edges.
    s->pressed = s->buttons & ~s->previous;
    s->released = s->previous & ~s->buttons;
    // Must come after both edges, which need the old buttons: going from 3 to 6 presses 4 and
    // releases 1.
    s->previous = s->buttons;

    // Centred sticks, y up.
    s->leftX = int32_t(s->sticks[0]) - 128;
    // The raw byte grows downwards, so the subtraction is reversed; y spans -127 to 128 where x
    // spans -128 to 127.
    s->leftY = 128 - int32_t(s->sticks[1]);
    s->rightX = int32_t(s->sticks[2]) - 128;
    s->rightY = 128 - int32_t(s->sticks[3]);
    if (s->radialDeadZone) {
        QoPadRadialDeadZone(&s->leftX, &s->leftY, s->radialDeadZone);
        QoPadRadialDeadZone(&s->rightX, &s->rightY, s->radialDeadZone);
        // Written back because the stick directions below are taken from these bytes and should
        // respect the dead zone.
        s->sticks[0] = PadStickByte(s->leftX + 128);
        s->sticks[1] = PadStickByte(128 - s->leftY);
        s->sticks[2] = PadStickByte(s->rightX + 128);
        s->sticks[3] = PadStickByte(128 - s->rightY);
    }

    // Axis dead zones.
    constexpr float kUnit = 1.0f / 128.0f;
    s->leftXf = PadAxisDeadZone(float(s->leftX) * kUnit, s->deadZoneLX);
    s->leftYf = PadAxisDeadZone(float(s->leftY) * kUnit, s->deadZoneLY);
    s->rightXf = PadAxisDeadZone(float(s->rightX) * kUnit, s->deadZoneRX);
    s->rightYf = PadAxisDeadZone(float(s->rightY) * kUnit, s->deadZoneRY);

    // Pressures: the device's, or synthesised from how long each is held.
    if (s->caps & kQoPadCapsPressure) {
        std::memcpy(s->pressure, s->devicePressure, sizeof s->pressure);
    } else {
        // At the default 0.1 the step is 1/300, so a button takes about 300 updates to reach full
        // pressure. A setting of 0 or less adds nothing.
        const float step = QoPadRampSetting > 0.0f ? QoPadRampSetting / 30.0f : 0.0f;
        s->ramp1000 = PadRamp(s->ramp1000, s->buttons & kQoPadUp, step);
        s->ramp4000 = PadRamp(s->ramp4000, s->buttons & kQoPadDown, step);
        s->ramp8000 = PadRamp(s->ramp8000, s->buttons & kQoPadLeft, step);
        s->ramp2000 = PadRamp(s->ramp2000, s->buttons & kQoPadRight, step);
        // The pressures are ordered left, right, up, down, unlike the ramps above.
        s->pressure[0] = PadPressureByte(s->ramp8000);
        s->pressure[1] = PadPressureByte(s->ramp2000);
        s->pressure[2] = PadPressureByte(s->ramp1000);
        s->pressure[3] = PadPressureByte(s->ramp4000);
    }

    // Triggers.
    if (s->caps & kQoPadCapsTriggers) {
        std::memcpy(s->triggers, s->deviceTriggers, sizeof s->triggers);
    } else {
        s->triggers[0] = s->triggers[1] = 127;
    }

    // The left stick as directions, with the bits that came on at this update.
    const uint32_t dirs = PadStickDirs(s->sticks);
    // stickDirs still holds the last update's directions for these two lines, so it is replaced
    // last.
    s->stickDirsPrevious = s->stickDirs;
    s->stickDirsPressed = dirs & ~s->stickDirs;
    s->stickDirs = dirs;
}

void QoPadSetServiceHandler(QoPadServiceHandler handler) { g_padServiceHandler = handler; }

void QoPadService(const QoPadState* state) {
    if (state && g_padServiceHandler)
        g_padServiceHandler(state);
}

// ---------------------------------------------------------------------------
// Records

QoPad* QoPadCreate(int32_t player) {
    // Records are never handed back, so after five successful calls this gives null until the test
    // reset, even for a player who already has one.
    if (player < 0 || player >= kPadPlayers || g_padRecordsUsed >= kPadRecordCount)
        return nullptr;
    QoPad* pad = &g_padRecords[g_padRecordsUsed++];
    *pad = QoPad{};
    pad->port = player;
    pad->deviceSlot = -1;
    PadNeutral(pad);
    // Zeroed bytes would read as a stick pushed fully left and up.
    std::memset(pad->state.sticks, 128, sizeof pad->state.sticks);
    pad->state.triggers[0] = pad->state.triggers[1] = 127;
    return pad;
}

int QoPadRead(QoPad* pad) {
    if (!pad)
        return 0;
    // All slots are refreshed, not just the player's own, because the merge may draw on others.
    PadReadSlots();
    const bool present = QoPadCopySettings(pad);
    // The state update still runs on the neutral record, so buttons held when the device went are
    // reported as released.
    if (!present)
        PadNeutral(pad);
    PadLoadState(pad, &pad->state);
    QoPadUpdateState(&pad->state);
    return present ? 1 : 0;
}

void QoPadResetForTests() {
    for (QoPlayerDevice& p : QoPlayerDeviceTable)
        p = kPadPlayerStart;
    for (QoPadSlotRecord& s : QoPadSlotTable)
        s = kPadSlotStart;
    // Pointers from QoPadCreate refer to these records, which will be handed out again after the
    // reset.
    for (QoPad& pad : g_padRecords)
        pad = QoPad{};
    g_padRecordsUsed = 0;
    g_padSettingsSource = 0;
    g_padDeadZoneMode = 0;
    g_padServiceHandler = nullptr;
    QoPadEngine = nullptr;
    QoPadPortCount = 2;
    QoPadSingleController = 0;
    QoPadRampSetting = 0.1f;
}
