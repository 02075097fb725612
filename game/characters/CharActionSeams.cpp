#include "game/characters/CharActionSeams.h"

#include "davade/qocore/qoseams.h"
#include "game/characters/TorpedoRack.h"
#include "game/characters/gameobject.h"
#include "game/flow/gameflow.h"
#include "game/levels/leveldata.h"

constinit CharActionRecord CharAction_Record;

namespace {
// The level flag under which a hit character keeps its packet's items.
constexpr uint32_t kCharActionLevelKeepsItems = 0x4;
}  // namespace

int32_t Char_TakeHit(GameObject* attacker, GameObject* victim, float damage, uint32_t hitKind,
                     int32_t, int32_t) {
    QoSeamCall("Char_TakeHit");
    ++CharAction_Record.hits;
    CharAction_Record.hitAttacker = attacker;
    CharAction_Record.hitAttackerFlags = attacker ? attacker->charFlags : 0u;
    CharAction_Record.hitVictim = victim;
    CharAction_Record.hitKind = hitKind;
    CharAction_Record.hitDamage = damage;
    const LevelData* level = WorldInfo_Current ? WorldInfo_Current->level : nullptr;
    if (CharAction_Record.hitAnswer == 1 && victim && victim->torpedoStock &&
        !(level && (level->flags & kCharActionLevelKeepsItems))) {
        auto* packet = static_cast<TorpedoPacket*>(victim->torpedoStock);
        TorpedoPacket_DropItems(packet, packet->count);
    }
    return CharAction_Record.hitAnswer;
}

void Char_Kill(GameObject* attacker, GameObject* victim, int32_t, int32_t death, int32_t, int32_t) {
    QoSeamCall("Char_Kill");
    ++CharAction_Record.kills;
    CharAction_Record.killAttacker = attacker;
    CharAction_Record.killVictim = victim;
    CharAction_Record.killDeath = death;
}

GameObject* Char_FindTarget(GameObject*, float) {
    QoSeamCall("Char_FindTarget");
    ++CharAction_Record.targetSearches;
    return CharAction_Record.targetAnswer;
}

bool Char_InSafeZone(const GameObject*) {
    ++CharAction_Record.safeZoneTests;
    return CharAction_Record.safeZoneAnswer != 0;
}

void CharActionSeamsResetForTests() { CharAction_Record = CharActionRecord{}; }
