#include "game/progress/PartCollectSeams.h"

#include "davade/qocore/qoseams.h"

constinit BlastAddRecord Blasts_AddRecord = {};
constinit int32_t LevelCounter_PartKind = -1;
constinit PartCollectRecord Parts_CollectRecord = {};

void Blasts_Add(const QoVec* position, float radius, float strength, GameObject* owner,
                int32_t flags, int32_t kind, int32_t extra) {
    QoSeamCall("Blasts_Add");
    BlastAddRecord& r = Blasts_AddRecord;
    ++r.calls;
    r.position = position ? *position : QoVec{};
    r.radius = radius;
    r.strength = strength;
    r.owner = owner;
    r.flags = flags;
    r.kind = kind;
    r.extra = extra;
}

void Coins_CollectPart(GameObject* character, LoosePart* part) {
    QoSeamCall("Coins_CollectPart");
    ++Parts_CollectRecord.coins;
    Parts_CollectRecord.character = character;
    Parts_CollectRecord.part = part;
}

void LevelCounter_AddPart(GameObject* character, LoosePart* part) {
    QoSeamCall("LevelCounter_AddPart");
    ++Parts_CollectRecord.counted;
    Parts_CollectRecord.character = character;
    Parts_CollectRecord.part = part;
}

void PartCollectSeamsResetForTests() {
    Blasts_AddRecord = {};
    LevelCounter_PartKind = -1;
    Parts_CollectRecord = {};
}
