/*
 * Records parts taken by characters instead of acting on them. Coins and counted parts have
 * separate tallies but share the last character and part, so a coin followed by a counted part
 * leaves both tallies at 1 and only the second pair.
 */
#include "game/progress/PartCollectSeams.h"

#include "davade/qocore/qoseams.h"

constinit int32_t LevelCounter_PartKind = -1;
constinit PartCollectRecord Parts_CollectRecord = {};

void Coins_CollectPart(GameObject* character, FlyingPart* part) {
    QoSeamCall("Coins_CollectPart");
    ++Parts_CollectRecord.coins;
    Parts_CollectRecord.character = character;
    Parts_CollectRecord.part = part;
}

// The part's kind is not compared with LevelCounter_PartKind here, so choosing which parts count
// is up to the caller.
void LevelCounter_AddPart(GameObject* character, FlyingPart* part) {
    QoSeamCall("LevelCounter_AddPart");
    ++Parts_CollectRecord.counted;
    Parts_CollectRecord.character = character;
    Parts_CollectRecord.part = part;
}

void PartCollectSeamsResetForTests() {
    LevelCounter_PartKind = -1;
    Parts_CollectRecord = {};
}
