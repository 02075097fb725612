#include "game/characters/CharInteractions.h"

#include "davade/qocore/qoseams.h"
#include "davade/qocore/qostr.h"
#include "game/characters/gameobject.h"
#include "game/interactions/CharInteractHelpers.h"

#include <cstring>

namespace {
constexpr char kCharInteractionsSuperPath[] = "chars\\super_characters";
}

constinit char SuperChars_Path[kSuperCharsPathSize] = "chars\\super_characters";
constinit DoorHandOffRecord Door_HandOffRecord = {};

void SuperChars_SetPath(const char* path) {
    if (path && std::strlen(path) < kSuperCharsPathSize)
        QoStrNCpy(SuperChars_Path, path, kSuperCharsPathSize);
}

void Door_TakeDoomed(GameObject* ch, int32_t health) {
    QoSeamCall("Door_TakeDoomed");
    ++Door_HandOffRecord.calls;
    Door_HandOffRecord.character = ch;
    Door_HandOffRecord.health = health;
}

void CharInteractionsResetForTests() {
    Sfx_PlayRecord = SfxPlayRecord{};
    Rumble_Record = RumbleRecord{};
    Sfx_VolumeRecord = SfxVolumeRecord{};
    Chars_RepelRecord = RepelRecord{};
    QoStrNCpy(SuperChars_Path, kCharInteractionsSuperPath, kSuperCharsPathSize);
    Door_HandOffRecord = DoorHandOffRecord{};
}
