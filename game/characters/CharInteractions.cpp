#include "game/characters/CharInteractions.h"

#include "davade/qocore/qoseams.h"
#include "davade/qocore/qostr.h"

#include <cstring>

namespace {
constexpr char kCharInteractionsSuperPath[] = "chars\\super_characters";
}

constinit char SuperChars_Path[kSuperCharsPathSize] = "chars\\super_characters";
constinit SfxVolumeRecord Sfx_VolumeRecord = {};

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

void CharInteractionsResetForTests() {
    QoStrNCpy(SuperChars_Path, kCharInteractionsSuperPath, kSuperCharsPathSize);
    Sfx_VolumeRecord = SfxVolumeRecord{};
}
