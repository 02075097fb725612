// Saved level state: the state of up to six levels the player has left, kept
// in fixed slots at the end of the save buffer so that a level returned to
// finds its objects as they were.
//
// Slots: six of 46,044 bytes from byte 253,096 to the buffer's end at
// 529,360:
//   offset  size    field
//        0      32  key: the level's name, zero-terminated; empty: a free slot
//       32  42,000  level data: an editor stream in bit mode ("StreamInfo",
//                   then what the level's state object writes)
//   42,032       4  accepted checksum (int32)
//   42,036       4  checksum of the level data (int32)
//   42,040       4  valid (int32): 1 when the level data fitted
//   42,044   4,000  extra data: an editor stream in bit mode ("StreamInfo",
//                   one gizmo kind's manager state, the collectable counters,
//                   the teleport point the player left through, as a string
//                   read into 64 bytes)
// The checksum of the level data starts from kLevelStateChecksumSeed and adds
// (wrapping) each of its 10,500 little-endian int32 words. The save buffer
// comes from a file: level data is read only from a slot marked valid whose
// checksum matches its data, and a key is only a name when it ends within its
// 32 bytes.
#pragma once

#include <cstdint>

class EdStream;
struct LevelData;
struct SaveGameData;
struct WorldInfo;

constexpr int32_t kLevelStateSlots = 6;
constexpr int32_t kLevelStateSlotsAt = 253096;
constexpr int32_t kLevelStateKeySize = 32;
constexpr int32_t kLevelStateDataSize = 42000;
constexpr int32_t kLevelStateExtraSize = 4000;
constexpr int32_t kLevelStateTeleportSize = 64;
// The seed of the level-data checksum. Saves carry checksums made with it:
// it never changes.
constexpr uint32_t kLevelStateChecksumSeed = 0x5A3C96E1u;
// The gizmo kind whose manager keeps its state in the extra data.
constexpr int32_t kLevelStateGizmoKind = 0;

struct LevelStateSlot {
    char key[kLevelStateKeySize];
    uint8_t data[kLevelStateDataSize];
    int32_t acceptedChecksum;
    int32_t dataChecksum;
    int32_t valid;
    uint8_t extra[kLevelStateExtraSize];
};
static_assert(sizeof(LevelStateSlot) == 46044);
static_assert(__builtin_offsetof(LevelStateSlot, data) == 32);
static_assert(__builtin_offsetof(LevelStateSlot, acceptedChecksum) == 42032);
static_assert(__builtin_offsetof(LevelStateSlot, dataChecksum) == 42036);
static_assert(__builtin_offsetof(LevelStateSlot, valid) == 42040);
static_assert(__builtin_offsetof(LevelStateSlot, extra) == 42044);
static_assert(kLevelStateSlotsAt + kLevelStateSlots * int32_t(sizeof(LevelStateSlot)) == 529360);

// The slot at index 0 to 5 of the buffer.
LevelStateSlot* LevelStateSlot_At(SaveGameData* buffer, int32_t index);
// The slot whose key equals the name (without regard to case; a name is kept
// to its first 31 characters, as keys are); null for none or an empty name.
LevelStateSlot* LevelStateSlot_Find(SaveGameData* buffer, const char* levelName);
// The first slot with an empty key, keyed with the name (at most 31
// characters); null when all six are taken or the name is empty.
LevelStateSlot* LevelStateSlot_Alloc(SaveGameData* buffer, const char* levelName);
// Empties the key of the level's slot.
void LevelStateSlot_Clear(LevelData* level, SaveGameData* buffer);

// The checksum of a slot's level data.
uint32_t LevelState_Checksum(const uint8_t* data);

// Writes the level's state into the slot's level data: valid 1 and the
// checksum set when the stream ends before byte 42,000, valid 0 otherwise.
// True when it fitted.
bool LevelState_SaveData(WorldInfo* world, LevelStateSlot* slot);
// Reads the level's state from a slot that is valid and whose checksum
// matches; anything else is refused (warning) and the level keeps no saved
// state. True when read.
bool LevelState_LoadData(WorldInfo* world, LevelStateSlot* slot);

// For a level flagged 19: its slot (found or made), and its state written.
void LevelState_SaveForLevel(WorldInfo* world, SaveGameData* buffer);
// For a level flagged 19 that has a slot: its state read.
void LevelState_LoadForLevel(WorldInfo* world, SaveGameData* buffer);
// For a level whose area is flagged 28: its slot (found or made) and the
// extra data written; on success the accepted checksum takes the data
// checksum. True when written.
bool LevelState_SaveExtraForLevel(WorldInfo* world, SaveGameData* buffer);
// The extra data of the level's slot read when it has one; then the game
// rules are refreshed.
void LevelState_LoadExtraForLevel(WorldInfo* world, SaveGameData* buffer);
// The extra data's content, in either direction.
void LevelState_SerialiseExtra(WorldInfo* world, SaveGameData* buffer, EdStream* stream);

// The teleport point the player left the level through, and a second one.
extern char LevelState_TeleportName[kLevelStateTeleportSize];
extern char LevelState_SecondTeleportName[kLevelStateTeleportSize];

// The player's record of the level it entered: the level, the entry point's
// name and the entry counter.
struct PlayerLevelRecord {
    LevelData* level;
    char entryPoint[kLevelStateTeleportSize];
    int32_t entryCounter;
};
extern PlayerLevelRecord g_playerLevelRecord;

void LevelStateResetForTests();
