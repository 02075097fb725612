/*
 * Answers two arcade questions, noting each call in the seam log: one answer is fixed, the other
 * read from a record the reset clears.
 */
#include "game/gameplay/ArcadeSeams.h"

#include "davade/qocore/qoseams.h"

ArcadeSeamRecord Arcade_SeamRecord;
ArcadeAIFlags Arcade_AIFlags;

bool Arcade_RefusesNewCharacter() {
    QoSeamCall("Arcade_RefusesNewCharacter");
    return false;
}

bool ArcadeCombo_RulesOn(const GameObject*) {
    QoSeamCall("ArcadeCombo_RulesOn");
    return Arcade_SeamRecord.comboRules;
}

void ArcadeSeamsResetForTests() {
    Arcade_SeamRecord = ArcadeSeamRecord{};
    Arcade_AIFlags = ArcadeAIFlags{};
}
