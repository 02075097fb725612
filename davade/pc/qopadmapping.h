// Controller mappings: which physical source drives each accumulator and each
// of the 16 lower button bits of a virtual pad, for one kind of controller.
//
// The program carries a built-in table of 26 records (known pads and four
// keyboard layouts); the controller manager keeps two custom tables of 64
// records (table A is stored in the per-user folder, table B is only
// searched). A record is applied to a device slot or to a player's
// assignment table, and built back from assignments.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

// Assignment kinds beyond those of the controller manager (qoinput.h), and
// the two pair kinds that only analogue entries of records use.
enum : uint8_t {
    kQoInputKeyDigitalPos = 8,
    kQoInputKeyDigitalNeg = 9,
    kQoInputKeyAnaloguePair = 10,  // first index: key of the negative direction
    kQoInputPadAnaloguePair = 11,  // the same with buttons
    kQoInputForcedMouseX = 12,
    kQoInputForcedMouseY = 13,
    kQoInputKindCount = 14,
};

constexpr int32_t kQoPadMappingCustomCount = 64;
constexpr int32_t kQoPadMappingBuiltInCount = 26;

// Table flags of the look-ups.
constexpr int32_t kQoMappingBuiltIn = 1;
constexpr int32_t kQoMappingTableA = 2;
constexpr int32_t kQoMappingTableB = 4;

struct QoPadMappingAnalogue {
    uint8_t kind;
    uint8_t first;
    uint8_t second;
};

struct QoPadMappingDigital {
    uint8_t kind;
    uint8_t index;
};

// The 156-byte record, the same in memory and in the custom mapping file
// (little-endian).
struct QoPadMapping {
    char name[64];
    uint32_t productId;  // vendor + 65536 x product; keyboard records 1 to 4
    uint32_t guidField2;
    uint32_t guidField3;
    uint8_t guidBytes[8];
    int16_t buttons;
    int16_t hats;
    int16_t axes;
    int16_t padValue;
    int16_t keyboardValue;
    int16_t variant;  // the owning player, or 0/1 in the built-in table
    int16_t zero[2];
    QoPadMappingAnalogue analogue[8];  // accumulators 0 to 7
    QoPadMappingDigital digital[16];   // button bits 0 to 15
};
static_assert(sizeof(QoPadMapping) == 156);
static_assert(offsetof(QoPadMapping, productId) == 64);
static_assert(offsetof(QoPadMapping, guidField2) == 68);
static_assert(offsetof(QoPadMapping, guidField3) == 72);
static_assert(offsetof(QoPadMapping, guidBytes) == 76);
static_assert(offsetof(QoPadMapping, buttons) == 84);
static_assert(offsetof(QoPadMapping, hats) == 86);
static_assert(offsetof(QoPadMapping, axes) == 88);
static_assert(offsetof(QoPadMapping, padValue) == 90);
static_assert(offsetof(QoPadMapping, keyboardValue) == 92);
static_assert(offsetof(QoPadMapping, variant) == 94);
static_assert(offsetof(QoPadMapping, zero) == 96);
static_assert(offsetof(QoPadMapping, analogue) == 100);
static_assert(offsetof(QoPadMapping, digital) == 124);
// The record is stored as it lies in memory.
static_assert(std::endian::native == std::endian::little);

extern const QoPadMapping g_qoPadMappingBuiltIn[kQoPadMappingBuiltInCount];

// The file name of table A below the per-user folder.
extern const char kQoPadMappingFileName[];  // "PadMappings.dat"

// ---------------------------------------------------------------------------
// Look-ups

// Searches table B (flag 4), then table A (flag 2), then the built-in table
// (flag 1) for a record of that name, without regard to case; null when none
// (or without a controller manager for the custom tables).
const QoPadMapping* QoPadMappingFindByName(int32_t flags, const char* name);
// The index of the first of `count` records whose product id and variant
// equal the record's, else -1; the second form searches table A.
int32_t QoPadMappingFindByProduct(const QoPadMapping* table, int32_t count,
                                  const QoPadMapping* record);
int32_t QoPadMappingFindByProduct(const QoPadMapping* record);
// The record for the slot's device from the tables the flags select, whose
// variant equals `variant` (-1: any), searched in the order of the name
// look-up; null when the slot has no device record or nothing matches.
const QoPadMapping* QoInputFindMappingFor(int32_t flags, int32_t slot, int32_t variant);

// Stores the record in table A: over the record of the same product id and
// variant, else in the first free entry; -1 when table A is full or there is
// no manager, else the entry.
int32_t QoInputStoreMapping(const QoPadMapping* record);
// Writes table A to the per-user folder through a temporary file renamed
// into place; 1 when written. Nothing is written without the per-user folder.
int32_t QoInputSaveMappings();
// Builds a record with variant 0 from the assignments of the slot the
// player's device occupies, stores it in table A and writes table A; 0 when
// the player has no active device.
int32_t QoInputSavePlayerMapping(int32_t player);
// Gives the player the first free slot with a record; 1 when one was found.
int32_t QoInputSetupPlayer(int32_t player);

// Whether a record read from a file can be applied: its name ends within 64
// bytes, kinds are 0 to 13 and indexes lie in their kind's range.
bool QoPadMappingValid(const QoPadMapping& record);

// Appends the record's text, in the layout of an initialiser of the built-in
// table, to the text in `buffer` (capacity bytes in all; the text is cut to
// fit). Returns the new length.
int32_t QoPadMappingDump(char* buffer, int32_t capacity, const QoPadMapping* record);
// The record's name as an identifier: its first 63 characters without
// anything but letters, digits and underscores (out: 64 bytes).
void QoPadMappingIdentifier(const QoPadMapping* record, char* out);
// The dump's kind names: "NOTSET" ... "FORCEDMOUSEY"; "?" outside 0 to 13.
const char* QoPadMappingKindName(int32_t kind);

// ---------------------------------------------------------------------------
// Assignments, checksum and conflicts

uint32_t QoInputHashStep(uint32_t h, int32_t value);
uint32_t QoInputMappingChecksum();
int32_t QoInputKeyConflict(int32_t player, int32_t players, int32_t kind, int32_t index);
int32_t QoInputResolveConflicts(int32_t player, int32_t players);

// Virtual controls.
void QoInputRegisterControl(int32_t type, int32_t accumulator, int32_t bit, int32_t extra);
void QoInputClearControls();
// Sets one control's assignment: in the player's table with the player
// switch, else in the slot's; out-of-range controls, slots or players do
// nothing.
void QoInputSetAssignment(int32_t control, int32_t slot, int32_t playerSwitch, int32_t player,
                          int32_t kind, int32_t index);
// The first control with that bit (or accumulator and type) gets the
// assignment; returns its index, 32 when none matches.
int32_t QoInputAssignByBit(int32_t bit, int32_t slot, int32_t playerSwitch, int32_t player,
                           int32_t kind, int32_t index);
int32_t QoInputAssignByAccumulator(int32_t accumulator, int32_t type, int32_t slot,
                                   int32_t playerSwitch, int32_t player, int32_t kind,
                                   int32_t index);
int32_t QoInputFindPressureControl(int32_t bit);                // -1 none
int32_t QoInputFindControl(int32_t type, int32_t accumulator);  // -1 none
void QoInputUsedBits(int32_t player, uint32_t* bits, uint32_t* accumulators);
uint32_t QoInputAssignedControls(int32_t player);
int32_t QoInputControlFromRequest(uint32_t bits, uint32_t accumulators);
int32_t QoInputAssignmentKind(int32_t slot, int32_t playerSwitch, int32_t player, int32_t control);
void QoInputClearAssignments(int32_t slot, int32_t playerSwitch, int32_t player);
void QoInputClearAnalogueValues();
uint32_t QoInputHatFilter(int32_t slot, int32_t firstControl, uint32_t buttons);
// The control list: indexes ended by the first negative value (at most 32
// are kept); an empty list means all 32 controls.
void QoInputSetControlList(const int8_t* list);
