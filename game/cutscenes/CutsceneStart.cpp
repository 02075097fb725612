/*
 * Answers whether a cutscene can be found by name, asking the world's list first and the names
 * table second, and records start requests without playing anything.
 */
#include "game/cutscenes/CutsceneStart.h"

#include "davade/qocore/qoseams.h"
#include "davade/qocore/qostr.h"
#include "game/cutscenes/CutsceneList.h"
#include "game/flow/gameflow.h"

constinit const char* CutsceneSet_Names[kCutsceneSetNames] = {};
constinit const char* Cutscene_LastStarted = nullptr;

bool Cutscene_Exists(WorldInfo* world, const char* name) {
    if (world && Cutscene_FindByName(static_cast<const CutsceneList*>(world->cutscenes), name))
        return true;
    // Table slots may be null in any position, so the loop skips them and does not stop at the
    // first.
    for (const char* n : CutsceneSet_Names)
        if (n && name && QoStrICmp(n, name) == 0)
            return true;
    return false;
}

void Cutscene_StartNamed(WorldInfo*, const char* name) {
    QoSeamCall("Cutscene_StartNamed");
    // Keeps the pointer, not a copy, so the name must outlive its readers.
    Cutscene_LastStarted = name;
}

void CutsceneStartResetForTests() {
    for (const char*& n : CutsceneSet_Names)
        n = nullptr;
    Cutscene_LastStarted = nullptr;
}
