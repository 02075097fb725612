/*
 * Collects the sound ids of a level's cutscenes into one static array, which the next call
 * overwrites, so callers should finish with the result first. Answers installed by tests take
 * precedence over the list.
 */
#include "game/cutscenes/CutsceneSoundSeams.h"

#include "game/cutscenes/CutsceneList.h"

namespace {

CutsceneSoundIds g_ids[kCutsceneListMax];

}  // namespace

constinit CutsceneSoundAnswers CutsceneSound_Answers = {};

const CutsceneSoundIds* CutsceneSet_SoundIds(const void* set, int32_t* count) {
    const CutsceneSoundAnswers& a = CutsceneSound_Answers;
    if (!a.records) {
        const auto* list = static_cast<const CutsceneList*>(set);
        const int32_t n =
            list ? (list->count < kCutsceneListMax ? list->count : kCutsceneListMax) : 0;
        // Widening the 16-bit ids keeps the sign, so a free slot's -1 is still -1 in the result.
        for (int32_t i = 0; i < n; ++i)
            for (int32_t k = 0; k < kCutsceneSoundIds; ++k)
                g_ids[i].ids[k] = list->records[i]->sounds[k].id;
        if (count)
            *count = n;
        return n > 0 ? g_ids : nullptr;
    }
    // Installed answers still need a non-null set, though its contents are not read.
    const bool any = set && a.records && a.count > 0;
    if (count)
        *count = any ? a.count : 0;
    return any ? a.records : nullptr;
}

void CutsceneSoundSeamsResetForTests() { CutsceneSound_Answers = {}; }
