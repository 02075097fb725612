/*
 * Both search forms share one seam name, one call counter and one record, so the log alone does
 * not tell them apart. The answer comes from the record, whatever the arguments are.
 */
#include "game/gizmokinds/BlowUpTargetSeams.h"

#include "davade/qocore/qoseams.h"
#include "game/gizmokinds/RubbleKeeper.h"

constinit float BlowUpManager_TargetDistance = 0.0f;
constinit BlowUpFindTargetRecord BlowUp_FindTargetRecord = {};

void* BlowUpManager::FindTarget(GameObject* character, float range, float height, uint32_t maskA,
                                uint32_t maskB, uint32_t maskC) {
    QoSeamCall("BlowUp_FindTarget");
    BlowUpFindTargetRecord& r = BlowUp_FindTargetRecord;
    ++r.calls;
    r.character = character;
    r.range = range;
    r.height = height;
    r.masks[0] = maskA;
    r.masks[1] = maskB;
    r.masks[2] = maskC;
    // A null answer leaves the distance of an earlier search in place, so read it only after a
    // hit.
    if (r.answer)
        BlowUpManager_TargetDistance = r.answerDistance;
    return r.answer;
}

BlowUp* BlowUpManager::FindTarget(GameObject* character, float range, float height, float,
                                  int32_t kind, uint32_t, uint32_t) {
    QoSeamCall("BlowUp_FindTarget");
    BlowUpFindTargetRecord& r = BlowUp_FindTargetRecord;
    ++r.calls;
    r.character = character;
    r.range = range;
    r.height = height;
    r.kind = kind;
    // The scripted answer is untyped; it must have been stored from a BlowUp pointer for this cast
    // to hold.
    return static_cast<BlowUp*>(r.answer);
}

void BlowUpFindTargetResetForTests() {
    BlowUp_FindTargetRecord = BlowUpFindTargetRecord{};
    BlowUpManager_TargetDistance = 0.0f;
}
