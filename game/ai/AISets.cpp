#include "game/ai/AISets.h"

#include "davade/qocore/qoseams.h"
#include "davade/qocore/qostr.h"
#include "game/ai/CharAIRecord.h"
#include "game/characters/GameObjects.h"
#include "game/characters/gameobject.h"
#include "game/flow/gameflow.h"

constinit AISetsRecord AISets_Record;

namespace {

// The least engine's script instances: one per character record.
AISetsScript AISets_insts[kGameObjectCount];

AISetsScript* AISets_instFor(CharAIRecord* ai) {
    if (!ai)
        return nullptr;
    if (ai->scriptInst)
        return static_cast<AISetsScript*>(ai->scriptInst);
    const GameObject* ch = ai->character;
    if (!ch || ch->index < 0 || ch->index >= kGameObjectCount)
        return nullptr;
    ai->scriptInst = &AISets_insts[ch->index];
    return &AISets_insts[ch->index];
}

void AISets_setState(AISetsScript* inst, const char* state) {
    if (!inst)
        return;
    QoStrNCpy(inst->state, state, kAIScriptStateChars);
}

}  // namespace

AISet* AISys_Get() { return WorldInfo_Current ? WorldInfo_Current->aiSets : nullptr; }

AISetLocator* AISys_GetLocatorByIndex(AISet* sys, int32_t index) {
    if (!sys || !sys->locators || index < 0 || index >= sys->locatorCount)
        return nullptr;
    return &sys->locators[index];
}

int32_t AISys_LocatorCount(const AISet* sys) {
    return sys && sys->locators && sys->locatorCount > 0 ? sys->locatorCount : 0;
}

int32_t AIScriptInst_Start(AISet*, CharAIRecord* ai, const AISetLocator* entry, const char* script,
                           const char* state, int32_t) {
    QoSeamCall("AIScriptInst_Start");
    AISetsRecord& r = AISets_Record;
    ++r.starts;
    r.startScript = script;
    r.startState = state;
    r.startEntry = entry;
    if (AISetsScript* inst = AISets_instFor(ai)) {
        inst->script = script;
        AISets_setState(inst, r.enteredState ? r.enteredState : state ? state : "Base");
    }
    return r.startAnswer;
}

int32_t AIScriptInst_SetState(AISet*, GameObject*, CharAIRecord* ai, const char* state) {
    QoSeamCall("AIScriptInst_SetState");
    AISetsRecord& r = AISets_Record;
    ++r.setStates;
    r.setState = state;
    if (r.setStateAnswer)
        AISets_setState(AISets_instFor(ai), state);
    return r.setStateAnswer;
}

AISetsScript* AIScriptInst_Get(const CharAIRecord* ai) {
    return ai ? static_cast<AISetsScript*>(ai->scriptInst) : nullptr;
}

int32_t AIScriptInst_Update(AISet*, GameObject*, CharAIRecord* ai, float) {
    QoSeamCall("AIScriptInst_Update");
    ++AISets_Record.updates;
    const AISetsScript* inst = AIScriptInst_Get(ai);
    QoStrNCpy(AISets_Record.updatedState, inst ? inst->state : "", kAIScriptStateChars);
    return 1;
}

int32_t AICreature_FollowRoute(AISet*, GameObject*, CharAIRecord*, int32_t route, int32_t steps) {
    QoSeamCall("AICreature_FollowRoute");
    ++AISets_Record.follows;
    AISets_Record.followRoute = route;
    AISets_Record.followSteps = steps;
    return 0;
}

void AIExt_Reset() {
    QoSeamCall("AIExt_Reset");
    ++AISets_Record.extResets;
}

bool AIExt_Exists() { return AISets_Record.extExists; }

void AISetsResetForTests() {
    AISets_Record = AISetsRecord{};
    for (AISetsScript& inst : AISets_insts)
        inst = AISetsScript{};
}
