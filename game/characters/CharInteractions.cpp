#include "game/characters/CharInteractions.h"

#include "davade/qocore/qoseams.h"
#include "davade/qocore/qostr.h"
#include "game/characters/gameobject.h"

#include <cstring>

namespace {
constexpr char kCharInteractionsSuperPath[] = "chars\\super_characters";
}

constinit char SuperChars_Path[kSuperCharsPathSize] = "chars\\super_characters";
constinit SfxVolumeRecord Sfx_VolumeRecord = {};
constinit SfxPlayRecord Sfx_PlayRecord = {};
constinit RumbleRecord Rumble_Record = {};
constinit RepelRecord Chars_RepelRecord = {};
constinit SfxLoopRecord Sfx_LoopRecord = {};
constinit DoorHandOffRecord Door_HandOffRecord = {};

void SuperChars_SetPath(const char* path) {
    if (path && std::strlen(path) < kSuperCharsPathSize)
        QoStrNCpy(SuperChars_Path, path, kSuperCharsPathSize);
}

void Sfx_PlayAtVolume(int32_t sound, const void*, float volume) {
    QoSeamCall("Sfx_PlayAtVolume");
    ++Sfx_VolumeRecord.calls;
    Sfx_VolumeRecord.sound = sound;
    Sfx_VolumeRecord.volume = volume;
}

void Sfx_Play(int32_t sound, const QoVec* position, int32_t) {
    QoSeamCall("Sfx_Play");
    if (Sfx_PlayRecord.calls < kSfxPlayHistory)
        Sfx_PlayRecord.history[Sfx_PlayRecord.calls] = sound;
    ++Sfx_PlayRecord.calls;
    if (sound >= 0 && sound < kGameSfxCount)
        ++Sfx_PlayRecord.byId[sound];
    Sfx_PlayRecord.sound = sound;
    Sfx_PlayRecord.hasPosition = position != nullptr;
    Sfx_PlayRecord.position = position ? *position : QoVec{};
}

void Sfx_PlayEx(int32_t sound, const QoVec*, int32_t* loopSlot, int32_t, int32_t) {
    QoSeamCall("Sfx_PlayEx");
    SfxLoopRecord& r = Sfx_LoopRecord;
    ++r.calls;
    if (sound >= 0 && sound < kGameSfxCount)
        ++r.byId[sound];
    r.sound = sound;
    r.slot = loopSlot;
    if (!loopSlot)
        return;
    constexpr int32_t kSlots = int32_t(sizeof(r.slotSound) / sizeof(r.slotSound[0]));
    const int32_t held = *loopSlot;
    if (held > 0 && held > r.nextHandle - kSlots && r.slotSound[held % kSlots] == sound)
        return;
    ++r.starts;
    *loopSlot = ++r.nextHandle;
    r.slotSound[r.nextHandle % kSlots] = sound;
}

void Door_TakeDoomed(GameObject* ch, int32_t health) {
    QoSeamCall("Door_TakeDoomed");
    ++Door_HandOffRecord.calls;
    Door_HandOffRecord.character = ch;
    Door_HandOffRecord.health = health;
}

int32_t Char_PlayerBit(const GameObject* c) {
    const bool player = c && (c->charFlags & kCharFlagPlayerControlled);
    return player && c->playerIndex >= 0 && c->playerIndex < 32 ? int32_t(1u << c->playerIndex) : 0;
}

void Rumble_Pad(int32_t pad, float strength) {
    QoSeamCall("Rumble_Pad");
    ++Rumble_Record.padCalls;
    Rumble_Record.pad = pad;
    Rumble_Record.strength = strength;
}

void Rumble_PadForTicks(int32_t pad, int32_t ticks) {
    QoSeamCall("Rumble_PadForTicks");
    ++Rumble_Record.tickCalls;
    Rumble_Record.tickPad = pad;
    Rumble_Record.ticks = ticks;
}

void Rumble_AllPlayers(float strength, int32_t ticks) {
    QoSeamCall("Rumble_AllPlayers");
    ++Rumble_Record.allCalls;
    Rumble_Record.allStrength = strength;
    Rumble_Record.allTicks = ticks;
}

void Rumble_CharacterLight(GameObject*) {
    QoSeamCall("Rumble_CharacterLight");
    ++Rumble_Record.lightCalls;
}

void Rumble_CharacterShort(GameObject*) {
    QoSeamCall("Rumble_CharacterShort");
    ++Rumble_Record.shortCalls;
}

void Rumble_CharacterMedium(GameObject*) {
    QoSeamCall("Rumble_CharacterMedium");
    ++Rumble_Record.mediumCalls;
}

void Rumble_CharacterFalloff(GameObject*, float strength, float) {
    QoSeamCall("Rumble_CharacterFalloff");
    ++Rumble_Record.falloffCalls;
    Rumble_Record.falloffStrength = strength;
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
    Chars_RepelRecord = RepelRecord{};
    QoStrNCpy(SuperChars_Path, kCharInteractionsSuperPath, kSuperCharsPathSize);
    Sfx_VolumeRecord = SfxVolumeRecord{};
    Sfx_LoopRecord = SfxLoopRecord{};
    Door_HandOffRecord = DoorHandOffRecord{};
}
