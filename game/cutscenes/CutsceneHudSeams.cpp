/*
 * Holds two shared counters and finds a special by walking two parallel arrays.
 */
#include "game/cutscenes/CutsceneHudSeams.h"

#include "davade/qocore/qoseams.h"

#include "davade/qocore/qostr.h"

constinit int32_t Cutscene_HintBlock = 0;
constinit int32_t Cutscene_GuiPlayingCount = 0;

void Cutscene_ClearPlaying() {
    QoSeamCall("Cutscene_ClearPlaying");
    Cutscene_GuiPlayingCount = 0;
}

void Cutscene_DrawOverlay() { QoSeamCall("Cutscene_DrawOverlay"); }

const QoHSpecial* SpecialSet_FindByName(const CutsceneSpecialSet* set, const char* name) {
    // The arrays share one index, so a match at names[2] yields &specials[2], a pointer into the
    // set's own array.
    if (!set || !name || !set->names || !set->specials)
        return nullptr;
    for (int32_t i = 0; i < set->count; ++i)
        if (set->names[i] && QoStrICmp(set->names[i], name) == 0)
            return &set->specials[i];
    return nullptr;
}

void CutsceneHudSeamsResetForTests() { Cutscene_HintBlock = Cutscene_GuiPlayingCount = 0; }
