// Per-player pad records: what the controllers give the game each frame, the
// processed pad state (button edges, centred sticks with dead zones, pressures,
// triggers and stick directions), and the tables that say which device slot
// each player uses.
#pragma once

#include <cstdint>

// Record flags.
constexpr uint32_t kQoPadSettingsBit = 0x2;  // bit 0 of the copied settings word
constexpr uint32_t kQoPadPresent = 0x4;      // flag: the player's device is there

// Pad state capability bits.
constexpr uint32_t kQoPadCapsPressure = 0x1;  // the device reports button pressures
constexpr uint32_t kQoPadCapsTriggers = 0x2;  // the device reports analogue triggers

// The buttons that carry pressures, and the stick directions given as the
// same bits. Pressure bytes are kept in the order left, right, up, down.
constexpr uint32_t kQoPadUp = 0x1000;
constexpr uint32_t kQoPadRight = 0x2000;
constexpr uint32_t kQoPadDown = 0x4000;
constexpr uint32_t kQoPadLeft = 0x8000;

// The processed state of one pad. The raw sticks, held buttons, device
// pressures, device triggers and caps are filled before each update; the
// dead zones are the owner's settings; the rest is written by the update.
struct QoPadState {
    uint8_t sticks[4];                     // left x, left y, right x, right y; 128 centre, y down
    uint32_t buttons;                      // held now
    uint32_t pressed;                      // went down at the last update
    uint32_t released;                     // went up at the last update
    uint32_t previous;                     // held at the update before
    uint32_t caps;                         // kQoPadCaps*
    int32_t leftX, leftY, rightX, rightY;  // x - 128 and 128 - y (y up)
    int32_t radialDeadZone;                // stick units, 0 off
    float leftXf, leftYf;                  // -1 to 1 after the axis dead zones
    float deadZoneLX, deadZoneLY, deadZoneRX, deadZoneRY;
    float rightXf, rightYf;
    float ramp1000, ramp4000, ramp8000, ramp2000;  // hold ramps 0 to 1 of those bits
    uint8_t pressure[4];                           // 0-255, order 0x8000, 0x2000, 0x1000, 0x4000
    uint8_t devicePressure[4];                     // as the device reports them, same order
    uint8_t deviceTriggers[2];
    uint8_t triggers[2];         // the device's, or 127 without kQoPadCapsTriggers
    uint32_t stickDirs;          // left stick as kQoPadLeft/Right/Up/Down
    uint32_t stickDirsPrevious;  // stickDirs of the update before
    uint32_t stickDirsPressed;   // direction bits set at the last update
};

// The settings block of a device slot: what the frame's read of the slot gave,
// copied into a player's record by QoPadCopySettings. Four stick bytes, four
// pressure bytes, then four words.
struct QoPadSettings {
    uint8_t stick[4];     // raw sticks, 128 at rest
    uint8_t pressure[4];  // device pressures, order as QoPadState::pressure
    uint32_t buttons;     // held
    uint32_t caps;        // kQoPadCapsPressure when the slot feeds pressures
    uint32_t extra;       // the read's extra byte
    uint32_t word;        // the read's extra int; its bit 0 becomes kQoPadSettingsBit
};

// A player's controller record. The fields from `stick` to `word` are the
// settings block copied from the device slot, in the same order.
struct QoPad {
    uint32_t flags;
    int32_t port;        // the player whose device the record reads, 0 to 3
    int32_t deviceSlot;  // the slot copied from, 0 to 13; -1 none
    uint8_t active;
    uint8_t stick[4];
    uint8_t pressure[4];
    uint32_t buttons;
    uint32_t caps;
    uint32_t extra;
    uint32_t word;
    QoPadState state;
    // Rumble: addressed by its pad number (port) unless the direct-index mode
    // is on and this is set (davade/pc/qopadrumble.h).
    uint8_t direct;
};

// The engine's own pad record 0, made by the hardware start-up for the frame
// end; null until then.
extern QoPad* QoPadEngine;
// Player slots in use for player assignment (2 unless the start-up options say).
extern int32_t QoPadPortCount;
// With the single-controller override on, every record but player 0's reads
// its sticks at 127 and its four settings words 0. Off at start.
extern int32_t QoPadSingleController;
// The pressure ramp setting: a held button's ramp grows by this / 30 each
// update (a value below 0 counts as 0). 0.1 at start.
extern float QoPadRampSetting;

// Players: the device slot each uses (-1 none), whether the entry is in use,
// and a further word.
struct QoPlayerDevice {
    int32_t deviceSlot;
    int32_t inUse;
    int32_t extra;
};
extern QoPlayerDevice QoPlayerDeviceTable[4];

// Device slots: `active` is the slot's connected byte, set when a player is
// set up on it; `owner` the player the slot reports (-1 none); `settings`
// what the slot read this frame.
struct QoPadSlotRecord {
    uint8_t active;
    int8_t owner;
    QoPadSettings settings = {};
};
extern QoPadSlotRecord QoPadSlotTable[14];

// The device slot of a player 0 to 3 whose entry is in use and whose slot is
// active (the activity is not asked when `any` is set); -1 otherwise and for
// players 4 and above.
int32_t QoPadForPlayer(int32_t player, int32_t any);

// The player a connected slot reports; -1 when it is not connected or outside
// 0 to 13.
int32_t QoPadGetSlot(int32_t pad);
// Whether one of the 4 player entries is in use and holds the slot.
bool QoPadIsAssigned(int32_t pad);
// Drops each player entry in use (the first QoPadPortCount) whose slot now
// reports another player: slot -1, not in use.
void QoPadUnassignStale();
// Writes the slot's connected byte (nothing outside 0 to 13).
void QoPadSetConnected(int32_t pad, uint8_t connected);
// The player slots in use; the setter takes 1 to 4 and refuses the rest.
int32_t QoPadGetSlotCount();
void QoPadSetSlotCount(int32_t count);

// When set, QoPadCopySettings reads the slot of the record's own number (its
// port) rather than the one assigned to its player.
void QoPadSetSettingsSource(int32_t flag);
// Copies the chosen slot's settings block into the record: the slot assigned
// to its player, or its own (see QoPadSetSettingsSource). Without one, or
// when the slot has no device, kQoPadPresent is cleared, nothing is copied and
// the result is false. Otherwise the flags take kQoPadSettingsBit from the
// settings word and kQoPadPresent from the slot's connected byte, and the
// result is that bit. Unless the record reads its own slot, every other
// connected slot its player owns (QoPadSlotTable's owner) is merged in: its
// buttons added, a stick pushed further from the centre taken, the larger
// pressure kept.
bool QoPadCopySettings(QoPad* pad);

// One update of a pad state: edges, centred sticks, the radial dead zone
// (written back into the raw sticks), the axis dead zones, pressures,
// triggers and stick directions. Run once a frame.
void QoPadUpdateState(QoPadState* state);
// Zeroes both stick values when their length lies inside the dead zone (all
// in stick units). The alternative routine (QoPadSetDeadZoneMode) also
// rescales a length outside the zone from [zone, 127] to [0, 127], so that the
// stick rises smoothly from the zone's edge.
void QoPadRadialDeadZone(int32_t* x, int32_t* y, int32_t deadZone);
void QoPadSetDeadZoneMode(int32_t alternative);
// The synthesised pressure for a hold ramp 0 to 1: 0.0 at 0 and below, 0.1 up
// to 0.5, 0.25 up to 0.75, 0.5 up to 0.85, 1.0 above.
float QoPadPressureCurve(float ramp);

// The pad service: the GUI hands it the state of each pad whose input it
// takes, once it has worked out the pad's repeat and before it sends that
// pad's events. The record is left as it is (the frame's read has already
// run its state update, and the game reads the same records after the GUI);
// the handler installed, if any, sees each record handed in. None at start.
using QoPadServiceHandler = void (*)(const QoPadState* state);
void QoPadSetServiceHandler(QoPadServiceHandler handler);
void QoPadService(const QoPadState* state);

// A pad record for the player (0 to 3), from five records kept for the
// engine's and the four ports' records; null for another player or when all
// five are taken.
QoPad* QoPadCreate(int32_t player);

// The frame's read: reads every device slot into its settings block (each
// device is read once a frame), copies the player's (QoPadCopySettings) and
// runs the state update on the copy. Returns 1 with kQoPadPresent when the
// device is there, else 0 with kQoPadPresent clear and a pad at rest (sticks
// 128, nothing held). Call once a frame per record.
int QoPadRead(QoPad* pad);

// The player tables, the switches, the pad records and the service handler
// back to their start.
void QoPadResetForTests();
