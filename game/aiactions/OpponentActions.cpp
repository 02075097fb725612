#include "game/aiactions/OpponentActions.h"

#include "davade/qocore/qostr.h"
#include "game/ai/CharAIRecord.h"
#include "game/ai/LevelScriptArgs.h"
#include "game/aiactions/AIActionArgs.h"
#include "game/characters/CharTypes.h"
#include "game/characters/GameObjects.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/SuperCarry.h"
#include "game/characters/gameobject.h"
#include "game/levels/CharLists.h"

#include <cmath>
#include <cstdlib>

int32_t OpponentActions_MekkinCounter = 0;

namespace {

constexpr float kOppNone = 1e9f;
constexpr uint32_t kOppNotWithParty = 1u << 30;  // statusFlags: not with the party

bool Opp_inUse(const GameObject* c) { return c && (c->charFlags & kCharFlagInUse); }
bool Opp_active(const GameObject* c) { return Opp_inUse(c) && (c->charFlags & kCharFlagActive); }
// Not dead, or dead with its death still playing.
bool Opp_notGone(const GameObject* c) { return !c->dying || c->respawnTime > 0.0f; }
bool Opp_player(const GameObject* c) { return (c->charFlags & kCharFlagPlayerControlled) != 0; }

float Opp_distSq(const QoVec& a, const QoVec& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

GameObject* Opp_mekkin() {
    GameObject* candidates[kPlayerSlots];
    int32_t n = 0;
    for (GameObject* p : PlayerCharacters)
        if (Opp_active(p) && Opp_notGone(p) && !(p->statusFlags & kOppNotWithParty) && p->type &&
            (p->type->flags & kCharTypeRobotKind))
            candidates[n++] = p;
    if (n <= 0)
        return nullptr;
    OpponentActions_MekkinCounter = (OpponentActions_MekkinCounter + 1) % n;
    return candidates[OpponentActions_MekkinCounter];
}

GameObject* Opp_nearestPlayer(const GameObject* own) {
    GameObject* best = nullptr;
    float bestDist = kOppNone;
    for (GameObject* p : PlayerCharacters) {
        if (!Opp_active(p) || !Opp_player(p) || !Opp_notGone(p) ||
            (p->statusFlags & kOppNotWithParty))
            continue;
        const float d = std::sqrt(Opp_distSq(p->centre, own->centre));
        if (d < bestDist) {
            bestDist = d;
            best = p;
        }
    }
    return best;
}

GameObject* Opp_superCarrier() {
    GameObject* last = nullptr;
    for (GameObject* p : PlayerCharacters)
        if (Opp_active(p) && Opp_notGone(p) && SuperCarry_IsCarrying(p))
            last = p;
    return last;
}

GameObject* Opp_firstOfType(int32_t type) {
    for (int32_t i = 0; type >= 0 && GameObjects && i < NumGameObjects; ++i)
        if (Opp_inUse(&GameObjects[i]) && GameObjects[i].typeIndex == type)
            return &GameObjects[i];
    return nullptr;
}

}  // namespace

GameObject* Chars_NearestPlayer(const QoVec* point) {
    if (!point)
        return nullptr;
    GameObject* best = nullptr;
    float bestSq = kOppNone;
    for (GameObject* p : PlayerCharacters) {
        if (!Opp_active(p) || p->dying || !Opp_player(p))
            continue;
        const float d = Opp_distSq(p->pos, *point);
        if (d < bestSq) {
            bestSq = d;
            best = p;
        }
    }
    return best;
}

GameObject* Chars_NearestNonPlayer(const GameObject* character, float radius) {
    if (!character || !GameObjects)
        return nullptr;
    GameObject* best = nullptr;
    float bestSq = radius * radius;
    for (int32_t i = 0; i < NumGameObjects; ++i) {
        GameObject* c = &GameObjects[i];
        if (c == character || !Opp_active(c) || c->dying || Opp_player(c))
            continue;
        const float d = Opp_distSq(c->pos, character->pos);
        if (d < bestSq) {
            bestSq = d;
            best = c;
        }
    }
    return best;
}

int32_t AIAction_SetOpponent(AISys* sys, AIScriptInst*, AICreature* creature, char** words,
                             int32_t count, int32_t firstCall, float) {
    GameObject* own = AIActionArgs_Own(creature);
    if (!firstCall || !own)
        return 1;
    GameObject* chosen = nullptr;
    for (int32_t i = 0; i < count; ++i) {
        const char* w = words[i];
        if (!w)
            continue;
        if (QoStrIStr(w, "opponent=mekkin")) {
            chosen = Opp_mekkin();
        } else if (QoStrIStr(w, "opponent=nearest_enemy")) {
            chosen = nullptr;
        } else if (QoStrIStr(w, "opponent=nearest_player")) {
            if (GameObject* p = Opp_nearestPlayer(own))
                chosen = p;
        } else if (const char* r = LevelScriptArgs_Value(w, "nearest_nonplayer=")) {
            chosen = Chars_NearestNonPlayer(own, float(std::atof(r)));
        } else if (QoStrIStr(w, "opponent=nearest")) {
            chosen = nullptr;
        } else if (QoStrIStr(w, "opponent=greeter")) {
            chosen = own->greeter;
        } else if (!AIActionArgs_Is(w, "opponent=opponent")) {
            if (const char* name = LevelScriptArgs_Value(w, "opponent=")) {
                chosen = AIActionArgs_Character(sys, name);
            } else if (QoStrIStr(w, "super_carrying")) {
                chosen = Opp_superCarrier();
            } else if (!AIActionArgs_Is(w, "last_attacker")) {
                if (const char* t = LevelScriptArgs_Value(w, "opponentType"))
                    chosen = Opp_firstOfType(CharList_FindByName(t));
            } else {
                chosen = own->lastAttacker;
            }
        } else if (creature->opponent) {
            GameObject* now = static_cast<CharAIRecord*>(creature->opponent)->character;
            if (Opp_inUse(now))
                chosen = now;
        }
    }
    own->ai.opponent = chosen ? &chosen->ai : nullptr;
    return 1;
}

int32_t AIAction_SetOnlyAttackSet(AISys*, AIScriptInst* instance, AICreature* creature,
                                  char** words, int32_t count, int32_t firstCall, float) {
    GameObject* own = AIActionArgs_Own(creature);
    if (!firstCall || !own)
        return 1;
    own->onlyAttackSet = 255;
    for (int32_t i = 0; i < count; ++i) {
        const char* w = words[i];
        if (const char* p = LevelScriptArgs_Value(w, "scriptparam=")) {
            const int32_t index = std::atoi(p);
            if (index >= 0 && index < 4 && instance)
                own->onlyAttackSet = AIActionArgs_Byte(std::trunc(instance->params[index]));
        } else if (QoStrIStr(w, "all")) {
            own->onlyAttackSet = 255;
        } else {
            own->onlyAttackSet = AIActionArgs_Byte(AIActionArgs_Number(instance, creature, w));
        }
    }
    return 1;
}

int32_t AIAction_SetShootAccuracy(AISys* sys, AIScriptInst* instance, AICreature* creature,
                                  char** words, int32_t count, int32_t firstCall, float) {
    if (!firstCall)
        return 1;
    GameObject* target = AIActionArgs_Own(creature);
    float x = 100.0f;
    for (int32_t i = 0; i < count; ++i) {
        if (const char* name = LevelScriptArgs_Value(words[i], "character="))
            target = AIActionArgs_Character(sys, name);
        else
            x = AIActionArgs_Number(instance, creature, words[i]);
    }
    if (!target)
        return 1;
    x = x >= 100.0f ? 100.0f : x < 0.0f ? 0.0f : x;
    if (std::isnan(x))
        x = 0.0f;
    target->shotInaccuracy = uint8_t(255 - int32_t(x * 2.55f + 0.5f));
    return 1;
}

int32_t AIAction_ClearGreeter(AISys*, AIScriptInst*, AICreature* creature, char**, int32_t, int32_t,
                              float) {
    if (GameObject* own = AIActionArgs_Own(creature); own && own->greeter)
        own->greeter = nullptr;
    return 1;
}

void OpponentActionsResetForTests() { OpponentActions_MekkinCounter = 0; }
