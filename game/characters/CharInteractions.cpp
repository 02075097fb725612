#include "game/characters/CharInteractions.h"

#include "davade/qocore/qoseams.h"
#include "davade/qocore/qostr.h"
#include "game/characters/gameobject.h"

#include <cstring>

namespace {
constexpr char kCharInteractionsSuperPath[] = "chars\\super_characters";
}

constinit char SuperChars_Path[kSuperCharsPathSize] = "chars\\super_characters";
constinit RepelRecord Chars_RepelRecord = {};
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

void Chars_RepelFromPoint(const QoVec* point, float radius, GameObject* const*, int32_t,
                          int32_t mode, int32_t, float strength, int32_t filter) {
    QoSeamCall("Chars_RepelFromPoint");
    ++Chars_RepelRecord.calls;
    Chars_RepelRecord.point = point ? *point : QoVec{};
    Chars_RepelRecord.radius = radius;
    Chars_RepelRecord.mode = mode;
    Chars_RepelRecord.strength = strength;
    Chars_RepelRecord.filter = filter;
}

void CharInteractionsResetForTests() {
    Sfx_PlayRecord = SfxPlayRecord{};
    Rumble_Record = RumbleRecord{};
    Sfx_VolumeRecord = SfxVolumeRecord{};
    Chars_RepelRecord = RepelRecord{};
    QoStrNCpy(SuperChars_Path, kCharInteractionsSuperPath, kSuperCharsPathSize);
    Door_HandOffRecord = DoorHandOffRecord{};
}
