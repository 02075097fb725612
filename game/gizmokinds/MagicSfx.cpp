// The magic sound block of the level text: magic objects named there get
// their process, complete and return samples unless they have them already.
#include "davade/pc/qoreport.h"
#include "davade/qocore/qostr.h"
#include "davade/qofile/qofpar.h"
#include "dovidaz/Sound/SoundInterface.h"
#include "game/flow/CameraRecords.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/GizmoMagic.h"
#include "game/levels/LevelText.h"

#include <algorithm>
#include <cstdio>

namespace {

// The reader's state while a block is read (one reader at a time, on the
// game thread).
constinit WorldInfo* MagicSfx_world = nullptr;
constinit GizmoMagic* MagicSfx_object = nullptr;
constinit int32_t MagicSfx_found = 0;

constexpr int32_t kMagicSfxWordChars = 128;

// The line's next word as a sample: sets it while it is still -1 (a name
// not in the sample table stores -1, so a later line may set it).
void MagicSfx_setSample(QoFPar* reader, int16_t GizmoMagic::*sample) {
    char word[kMagicSfxWordChars];
    if (!MagicSfx_object || !QoFParCopyWord(reader, word, sizeof word) || !word[0])
        return;
    int16_t& slot = MagicSfx_object->*sample;
    if (slot != -1)
        return;
    const int32_t s = g_soundInterface ? g_soundInterface->FindSample(word) : -1;
    slot = int16_t(s >= 0 && s < 0x8000 ? s : -1);
}

const QoFParCommand kMagicSfxCommands[] = {
    {"magicname", MagicSfx_SetName},        {"forcename", MagicSfx_SetName},
    {"processsfx", MagicSfx_SetProcessSfx}, {"completesfx", MagicSfx_SetCompleteSfx},
    {"returnsfx", MagicSfx_SetReturnSfx},   {nullptr, nullptr},
};

bool MagicSfx_is(const char* word, const char* a, const char* b) {
    return QoStrICmp(word, a) == 0 || QoStrICmp(word, b) == 0;
}

}  // namespace

void MagicSfx_SetName(QoFPar* reader) {
    MagicSfx_object = nullptr;
    char word[kMagicSfxWordChars];
    if (!QoFParCopyWord(reader, word, sizeof word) || !word[0])
        return;
    MagicSfx_object = GizmoMagic_FindByName(MagicSfx_world, word);
    if (MagicSfx_object)
        ++MagicSfx_found;
}

void MagicSfx_SetProcessSfx(QoFPar* reader) {
    MagicSfx_setSample(reader, &GizmoMagic::processSample);
}

void MagicSfx_SetCompleteSfx(QoFPar* reader) {
    MagicSfx_setSample(reader, &GizmoMagic::completeSample);
}

void MagicSfx_SetReturnSfx(QoFPar* reader) {
    MagicSfx_setSample(reader, &GizmoMagic::returnSample);
}

GizmoMagic* MagicSfx_Current() { return MagicSfx_object; }

int32_t MagicSfx_ReadSection(WorldInfo* world, const char* levelText) {
    if (!world || !levelText)
        return 0;
    const int32_t length = world->levelTextLength > 0
                               ? std::min(world->levelTextLength, kLevelTextSectionLength)
                               : kLevelTextSectionLength;
    QoFPar* r = LevelText_OpenSection("magicsfx", levelText, length);
    if (!r)
        return 0;
    MagicSfx_world = world;
    MagicSfx_object = nullptr;
    MagicSfx_found = 0;
    QoFParPushCommands(r, kMagicSfxCommands);
    bool inBlock = false;
    char scratch[kMagicSfxWordChars];
    while (QoFParGetLine(r)) {
        if (!QoFParGetWord(r))
            continue;
        const char* word = QoFParWordText(r, scratch, sizeof scratch);
        if (!inBlock) {
            // Lines outside the block are passed over.
            inBlock = MagicSfx_is(word, "magicsfx_start", "forcesfx_start");
            continue;
        }
        if (MagicSfx_is(word, "magicsfx_end", "forcesfx_end")) {
            inBlock = false;
            MagicSfx_object = nullptr;
            continue;
        }
        QoFParInterpretWord(r);
    }
    QoFParClose(r);
    const int32_t found = MagicSfx_found;
    if (GameCam_RecordsOn()) {
        char line[96];
        std::snprintf(line, sizeof line, "magic sound block read: %d objects named, %s\n",
                      int(found),
                      GizmoMagic_GetManager(world) ? "magic manager" : "no magic manager");
        QoDebugPrint(line);
    }
    MagicSfx_world = nullptr;
    MagicSfx_object = nullptr;
    MagicSfx_found = 0;
    return found;
}
