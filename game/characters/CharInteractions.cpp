#include "game/characters/CharInteractions.h"

#include "davade/qocore/qoseams.h"
#include "davade/qocore/qostr.h"

#include <cstring>

namespace {
constexpr char kCharInteractionsSuperPath[] = "chars\\super_characters";
}

constinit char SuperChars_Path[kSuperCharsPathSize] = "chars\\super_characters";
constinit SfxVolumeRecord Sfx_VolumeRecord = {};
constinit SfxPlayRecord Sfx_PlayRecord = {};
constinit RumbleRecord Rumble_Record = {};
constinit RepelRecord Chars_RepelRecord = {};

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
    Sfx_PlayRecord.sound = sound;
    Sfx_PlayRecord.hasPosition = position != nullptr;
    Sfx_PlayRecord.position = position ? *position : QoVec{};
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

void Rumble_CharacterFalloff(GameObject*, float strength, int32_t) {
    QoSeamCall("Rumble_CharacterFalloff");
    ++Rumble_Record.falloffCalls;
    Rumble_Record.falloffStrength = strength;
}

void Chars_RepelFromPoint(const QoVec* point, float radius, GameObject* const*, int32_t,
                          int32_t mode, int32_t) {
    QoSeamCall("Chars_RepelFromPoint");
    ++Chars_RepelRecord.calls;
    Chars_RepelRecord.point = point ? *point : QoVec{};
    Chars_RepelRecord.radius = radius;
    Chars_RepelRecord.mode = mode;
}

void CharInteractionsResetForTests() {
    Sfx_PlayRecord = SfxPlayRecord{};
    Rumble_Record = RumbleRecord{};
    Chars_RepelRecord = RepelRecord{};
    QoStrNCpy(SuperChars_Path, kCharInteractionsSuperPath, kSuperCharsPathSize);
    Sfx_VolumeRecord = SfxVolumeRecord{};
}
