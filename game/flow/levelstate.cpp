/*
 * Stores the state of levels the player leaves in keyed slots of the save buffer and reads it back
 * on return. A slot is found by level name, or made on the first save, and its two areas are then
 * written or read through a bit-mode stream opened over that memory. One content routine per area
 * fixes the order of the parts, so saving and loading must visit the same objects in the same
 * order. Level data is guarded by a valid mark and a checksum, which the save sets and the load
 * tests before any byte is used. The extra data also carries the teleport point name, which is
 * kept in a global and, on loading, may place the party at a door.
 */
#include "game/flow/levelstate.h"

#include "davade/pc/qoreport.h"
#include "davade/qocore/qostr.h"
#include "davade/qocore/qostrhash.h"
#include "davade/qofile/qofile.h"
#include "davade/qofile/qomemfile.h"
#include "dovidaz/Serialise/EdStream.h"
#include "game/flow/gameflow.h"
#include "game/flow/savegamedata.h"
#include "game/gizmokinds/doors/DoorSystem.h"
#include "game/gizmos/gizmomanager.h"
#include "game/interactions/StartPlaces.h"
#include "game/levels/LevelSeams.h"
#include "game/levels/SuperCounter.h"
#include "game/levels/leveldata.h"
#include "game/progress/AreaProgress.h"

#include <cstring>

constinit char LevelState_TeleportName[kLevelStateTeleportSize] = {};
constinit char LevelState_SecondTeleportName[kLevelStateTeleportSize] = {};
constinit PlayerLevelRecord g_playerLevelRecord = {};

namespace {

constexpr int32_t kLevelStateWords = kLevelStateDataSize / 4;

// The key's text when it ends within its 32 bytes, else null.
const char* LevelState_keyText(const LevelStateSlot* slot) {
    // The key comes from a file and may have no zero byte. The search stops at 32 bytes, so no
    // string function ever runs on into the level data behind it.
    return std::memchr(slot->key, 0, kLevelStateKeySize) ? slot->key : nullptr;
}

// The name as a key keeps it: its first 31 characters.
void LevelState_asKey(const char* levelName, char (&key)[kLevelStateKeySize]) {
    QoStrNCpy(key, levelName, kLevelStateKeySize);
}

LevelData* LevelState_level(WorldInfo* world) { return world ? world->level : nullptr; }

// Opens a bit-mode stream over a slot area, lets the body use it, closes it
// and returns the position the stream ended at (-1 when no memory file could
// be opened).
template <class Stream, class Body>
int64_t LevelState_overMemory(uint8_t* area, int32_t size, int32_t fileMode, Body body) {
    // The callers pass mode 1 to write the area and 0 to read it. A zero handle means that none
    // was opened.
    const int32_t handle = QoMemFileOpen(area, size, fileMode);
    if (!handle) {
        QO_WARNING("level state: no memory file is free");
        return -1;
    }
    Stream stream;
    stream.SetBitMode(1);
    stream.Open(handle);
    body(stream);
    stream.Close();
    // The position is asked for after the stream is closed, so that anything the close still
    // writes is counted, and before the handle is given up.
    const int64_t end = QoFileTell(handle);
    QoFileClose(handle);
    return end;
}

bool LevelState_readable(const LevelStateSlot* slot, const char* what) {
    // The mark must be exactly 1, and it is tested first, so the checksum is not worked out for a
    // slot that holds no level data.
    if (slot->valid == 1 && uint32_t(slot->dataChecksum) == LevelState_Checksum(slot->data))
        return true;
    QO_WARNING(
        "level state: the %s of \"%.31s\" is not valid or fails its checksum; the "
        "level starts without it",
        what, LevelState_keyText(slot) ? slot->key : "?");
    return false;
}

}  // namespace

LevelStateSlot* LevelStateSlot_At(SaveGameData* buffer, int32_t index) {
    if (!buffer || index < 0 || index >= kLevelStateSlots)
        return nullptr;
    // The pointer steps in whole slots: index 2 is byte 253,096 + 2 * 46,044 = 345,184.
    return reinterpret_cast<LevelStateSlot*>(buffer->bytes + kLevelStateSlotsAt) + index;
}

LevelStateSlot* LevelStateSlot_Find(SaveGameData* buffer, const char* levelName) {
    if (!levelName || !*levelName)
        return nullptr;
    char wanted[kLevelStateKeySize];
    // The wanted name is cut just as the stored key was. Without this a 40-character name would
    // never equal its own 31-character key, and each save would take another slot.
    LevelState_asKey(levelName, wanted);
    for (int32_t i = 0; i < kLevelStateSlots; ++i) {
        LevelStateSlot* slot = LevelStateSlot_At(buffer, i);
        const char* key = slot ? LevelState_keyText(slot) : nullptr;
        if (key && *key && QoStrICmp(key, wanted) == 0)
            return slot;
    }
    return nullptr;
}

LevelStateSlot* LevelStateSlot_Alloc(SaveGameData* buffer, const char* levelName) {
    if (!levelName || !*levelName)
        return nullptr;
    for (int32_t i = 0; i < kLevelStateSlots; ++i) {
        LevelStateSlot* slot = LevelStateSlot_At(buffer, i);
        // The first byte alone decides that a slot is free; what its data areas hold does not
        // matter.
        if (slot && slot->key[0] == '\0') {
            std::memset(slot->key, 0, kLevelStateKeySize);
            LevelState_asKey(levelName, slot->key);
            return slot;
        }
    }
    return nullptr;
}

// Only the key is wiped. The old level data, checksum and valid mark stay until the slot is used
// again, but LevelStateSlot_Find can no longer reach them.
void LevelStateSlot_Clear(LevelData* level, SaveGameData* buffer) {
    LevelStateSlot* slot = level ? LevelStateSlot_Find(buffer, level->file) : nullptr;
    if (slot)
        std::memset(slot->key, 0, kLevelStateKeySize);
}

uint32_t LevelState_Checksum(const uint8_t* data) {
    uint32_t sum = kLevelStateChecksumSeed;
    for (int32_t i = 0; i < kLevelStateWords; ++i) {
        uint32_t word;
        // Copying the word makes no demand on the alignment of the byte pointer.
        std::memcpy(&word, data + 4 * i, 4);
        sum += word;
    }
    return sum;
}

bool LevelState_SaveData(WorldInfo* world, LevelStateSlot* slot) {
    if (!slot)
        return false;
    const int64_t end = LevelState_overMemory<EdFileOutputStream>(
        slot->data, kLevelStateDataSize, 1, [&](EdStream& stream) {
            if (world && world->stateObject)
                world->stateObject->Serialise(&stream);
            // Then the level's progress record, when it has one.
            if (LevelProgress* progress = Progress_GetLevel(world, 0))
                progress->Serialise(&stream);
        });
    // An end of 41,999 is the last one accepted. A stream that ends at 42,000 has filled the area
    // and may have been cut short, so it is refused, as is the -1 of a missing memory file. The
    // mark is cleared because the area may already be partly overwritten.
    if (end < 0 || end > kLevelStateDataSize - 1) {
        slot->valid = 0;
        return false;
    }
    slot->valid = 1;
    // The sum covers the whole area, including bytes behind the stream's end that an earlier save
    // left there, so it must be taken after the last write to the area.
    slot->dataChecksum = int32_t(LevelState_Checksum(slot->data));
    return true;
}

bool LevelState_LoadData(WorldInfo* world, LevelStateSlot* slot) {
    if (!slot || !LevelState_readable(slot, "level data"))
        return false;
    // The parts are read in the order LevelState_SaveData wrote them. The stream's position is all
    // that tells them apart.
    const int64_t end = LevelState_overMemory<EdFileInputStream>(
        slot->data, kLevelStateDataSize, 0, [&](EdStream& stream) {
            if (world && world->stateObject)
                world->stateObject->Serialise(&stream);
            // Then the level's progress record, when it has one.
            if (LevelProgress* progress = Progress_GetLevel(world, 0))
                progress->Serialise(&stream);
        });
    return end >= 0;
}

void LevelState_SaveForLevel(WorldInfo* world, SaveGameData* buffer) {
    LevelData* level = LevelState_level(world);
    if (!level || !(level->flags & kLevelFlag19))
        return;
    // Looking for the level's slot before making one keeps a level from holding two of the six.
    LevelStateSlot* slot = LevelStateSlot_Find(buffer, level->file);
    if (!slot)
        slot = LevelStateSlot_Alloc(buffer, level->file);
    if (slot)
        LevelState_SaveData(world, slot);
}

void LevelState_LoadForLevel(WorldInfo* world, SaveGameData* buffer) {
    LevelData* level = LevelState_level(world);
    if (!level || !(level->flags & kLevelFlag19))
        return;
    if (LevelStateSlot* slot = LevelStateSlot_Find(buffer, level->file))
        LevelState_LoadData(world, slot);
}

void LevelState_SerialiseExtra(WorldInfo* world, SaveGameData* buffer, EdStream* stream) {
    LevelData* level = LevelState_level(world);
    if (GizmoManager* gizmos =
            Gizmos_GetManager(world ? world->gizmos : nullptr, kLevelStateGizmoKind))
        gizmos->Serialise(stream);
    SuperCounters_Serialise(stream);
    if (!stream->IsReading()) {
        stream->SerialiseStringBuf(LevelState_TeleportName, kLevelStateTeleportSize);
        // The level's own save record gets a hash of the name too, so the exit can be looked up
        // without opening the slot's stream.
        if (buffer && level)
            buffer->SetLevelTeleportHash(level->index, QoStrHash(LevelState_TeleportName));
        return;
    }
    char teleport[kLevelStateTeleportSize] = {};
    // The name is read into a local copy because the tests below still need it after the global
    // may have been emptied.
    stream->SerialiseStringBuf(teleport, kLevelStateTeleportSize);
    std::memcpy(LevelState_TeleportName, teleport, sizeof teleport);
    LevelState_SecondTeleportName[0] = '\0';
    if (!level)
        return;
    if (QoStrICmp(level->file, "MorvaneHub_A") == 0 && QoStrICmp(teleport, "CANNON_TELI") == 0) {
        LevelState_TeleportName[0] = '\0';
        LevelState_SecondTeleportName[0] = '\0';
    } else if ((level->flags & kLevelFlagPlay) && g_playerLevelRecord.level != level) {
        std::memcpy(g_playerLevelRecord.entryPoint, teleport, sizeof teleport);
        g_playerLevelRecord.entryCounter = 0;
        // The party stands at the door of that name.
        theDoorSystem.SetArrivalDoorName(g_playerLevelRecord.entryPoint);
        Level_SetStartPlaces(world, nullptr, nullptr, nullptr, nullptr, 0);
    }
}

bool LevelState_SaveExtraForLevel(WorldInfo* world, SaveGameData* buffer) {
    LevelData* level = LevelState_level(world);
    if (!level || !level->area || !(level->area->flags & kAreaFlag28))
        return false;
    LevelStateSlot* slot = LevelStateSlot_Find(buffer, level->file);
    if (!slot)
        slot = LevelStateSlot_Alloc(buffer, level->file);
    if (!slot)
        return false;
    const int64_t end = LevelState_overMemory<EdFileOutputStream>(
        slot->extra, kLevelStateExtraSize, 1,
        [&](EdStream& stream) { LevelState_SerialiseExtra(world, buffer, &stream); });
    if (end < 0 || end >= kLevelStateExtraSize)
        return false;
    // This copies the checksum the last LevelState_SaveData left in the slot, so the level data
    // has to be saved before the extra data for the two to belong together.
    slot->acceptedChecksum = slot->dataChecksum;
    return true;
}

void LevelState_LoadExtraForLevel(WorldInfo* world, SaveGameData* buffer) {
    LevelData* level = LevelState_level(world);
    LevelStateSlot* slot = level ? LevelStateSlot_Find(buffer, level->file) : nullptr;
    if (slot)
        LevelState_overMemory<EdFileInputStream>(
            slot->extra, kLevelStateExtraSize, 0,
            [&](EdStream& stream) { LevelState_SerialiseExtra(world, buffer, &stream); });
    // The refresh runs whether or not the level had a slot.
    GameRules_Refresh();
}

void LevelStateResetForTests() {
    LevelState_TeleportName[0] = '\0';
    LevelState_SecondTeleportName[0] = '\0';
    g_playerLevelRecord = PlayerLevelRecord{};
}
