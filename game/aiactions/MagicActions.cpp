/*
 * Turns a script line's words into requests, button presses or direct calls on the creature's
 * character. An action returns 1 when its line is done and 0 to be called again on the next
 * update. The actions that wait on the character ("UseMagic", "MagicPush", "CycleCharacter") read
 * their words on the first call and carry the result in the instance's work words through
 * MagicActions_load and MagicActions_store, so a changed scratch must be stored before returning.
 * "PaintingShootBolt" keeps nothing and reads its words afresh in each call; the others do their
 * work in the first call alone.
 */
#include "game/aiactions/MagicActions.h"

#include "davade/qocore/qostr.h"
#include "davade/qomath/qoproj.h"
#include "davade/qomath/qovec.h"
#include "dovidaz/ai/AICritter.h"
#include "game/ai/AICapability.h"
#include "game/ai/LevelScriptArgs.h"
#include "game/characters/CharAnimPlayer.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharCreate.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/CharTypes.h"
#include "game/characters/GameObjects.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/flow/gameflow.h"
#include "game/gameplay/Bolts.h"
#include "game/gameplay/CharShoot.h"
#include "game/gizmokinds/BlowUp.h"
#include "game/gizmokinds/CondGizmoSeams.h"
#include "game/gizmokinds/GizDescribe.h"
#include "game/gizmokinds/GizmoMagic.h"
#include "game/gizmokinds/magic/MagicPush.h"
#include "game/gizmokinds/magic/MagicThrow.h"
#include "game/gizmokinds/scenes/GizmoPainting.h"
#include "game/gizmos/GizFind.h"
#include "game/gizmos/LevelProp.h"
#include "game/interactions/TakeOver.h"
#include "game/maths/gamemaths.h"
#include "game/progress/Darts.h"
#include "game/progress/GameplayLookups.h"

#include <cmath>
#include <cstring>

namespace {

constexpr int32_t kMagicActionsNameSize = 64;  // longer names are cut
// Compared with squared distances, so the searches below find nobody further away than about
// 31,623 units, the square root of 1e9.
constexpr float kMagicActionsFar = 1e9f;

// What a line keeps between its updates, in the instance's work words.
struct MagicScratch {
    void* object;            // "UseMagic": the chosen magic object
    GameObject* pushTarget;  // "MagicPush": the push target
    GameObject* victim;      // "MagicPush": the remembered victim
    float interval;          // "CycleCharacter": "time"
    float minSpeed;          // "CycleCharacter": "min_speed="
    float timer;             // "CycleCharacter": the cycle timer
    uint8_t throwable;       // "UseMagic"
    uint8_t inRange;         // "UseMagic": read by nothing
    uint8_t highlight;       // "MagicPush": "forcepush_highlight_only"
    uint8_t ability;         // "CycleCharacter": 255 none
};
// Load and store copy sizeof(MagicScratch) bytes to and from the work words, so a field added
// above must still fit in them.
static_assert(sizeof(MagicScratch) <= sizeof(AIScriptInst::work));

// Copying the bytes avoids reading the work words through a pointer of another type. On a first
// call the result may be left over from other use, which is why the actions overwrite it with an
// empty MagicScratch before filling it in.
MagicScratch MagicActions_load(const AIScriptInst* instance) {
    MagicScratch s;
    std::memcpy(&s, instance->work, sizeof s);
    return s;
}

// The actions change a local copy, so whatever is not stored here is lost at the end of the
// update. MagicScratch has to stay a plain struct for the byte copy to be valid.
void MagicActions_store(AIScriptInst* instance, const MagicScratch& s) {
    std::memcpy(instance->work, &s, sizeof s);
}

// Null while no world is loaded; the lookups are handed that null as it is.
GizmoSet* MagicActions_gizmos() { return WorldInfo_Current ? WorldInfo_Current->gizmos : nullptr; }

GameObject* MagicActions_opponent(AICreature* creature) {
    return creature && creature->opponent ? AIActionArgs_Own(creature->opponent) : nullptr;
}

// The squared distance is enough for finding the nearest and saves the square root: offsets of 3,
// 0 and 4 give 25, not 5.
float MagicActions_distSq(const QoVec& a, const QoVec& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

// Of the player table's characters, the one whose centre is nearest to c's
// (strictly nearer wins); c itself never counts. Null for none.
GameObject* MagicActions_nearestParty(const GameObject* c) {
    GameObject* best = nullptr;
    float bestSq = kMagicActionsFar;
    for (GameObject* o : PlayerCharacters) {
        if (!o || o == c)
            continue;
        const float d = MagicActions_distSq(o->centre, c->centre);
        if (d < bestSq) {
            best = o;
            bestSq = d;
        }
    }
    return best;
}

// The same over the player-controlled characters of the character array.
GameObject* MagicActions_nearestPlayer(const GameObject* c) {
    GameObject* best = nullptr;
    float bestSq = kMagicActionsFar;
    for (int32_t i = 0; GameObjects && i < NumGameObjects; ++i) {
        GameObject* o = &GameObjects[i];
        // The array also holds slots not in use, so the in-use bit is tested along with the player
        // bit.
        if (o == c || !(o->charFlags & kCharFlagInUse) ||
            !(o->charFlags & kCharFlagPlayerControlled))
            continue;
        const float d = MagicActions_distSq(o->centre, c->centre);
        if (d < bestSq) {
            best = o;
            bestSq = d;
        }
    }
    return best;
}

// The buttons are added to those already pressed, so other presses made in the same update
// survive. A character without an input is left alone.
void MagicActions_press(GameObject* c, uint32_t buttons) {
    if (c->input)
        c->input->pressed |= buttons;
}

// "CycleCharacter"'s timer step: the cycle buttons once the interval has
// passed.
void MagicActions_cycleStep(GameObject* c, MagicScratch* s, float dt) {
    s->timer += dt;
    // The interval must be exceeded, not just reached, and the excess is dropped. With an interval
    // of 0.5 and steps of 0.2 the timer runs 0.2, 0.4, 0.6, presses on the third step and starts
    // again from 0, not from 0.1.
    if (s->timer > s->interval) {
        s->timer = 0.0f;
        MagicActions_press(c, kPadInputCycle);
    }
}

// The casts are unchecked, so the class flag and the kind have to be tested first. A negative kind
// index means there is no such kind, and the result is null, as it is for a null gizmo.
BlowUp* MagicActions_blowUp(GIZMO* g) {
    const int32_t kind = Gizmo_LinkedKindIndex[2];
    if (!g || kind < 0 || !g->classFlag || g->kindIndex != kind)
        return nullptr;
    return static_cast<BlowUp*>(static_cast<GizmoBase*>(g));
}

}  // namespace

// The object is chosen once, on the first call, and later calls go on with the stored one. The
// line ends at once if no name gave a usable candidate.
int32_t AIAction_UseMagic(AISys*, AIScriptInst* instance, AICreature* creature, char** words,
                          int32_t count, int32_t firstCall, float) {
    GameObject* c = AIActionArgs_Own(creature);
    if (!c || !instance)
        return 1;
    MagicScratch s = MagicActions_load(instance);
    bool triggering = false;
    if (firstCall) {
        s = MagicScratch{};
        GizmoMagic* candidates[kUseMagicNames];
        int32_t n = 0, names = 0;
        for (int32_t i = 0; i < count; ++i) {
            const char* w = LevelScriptArgs_Word(words, i);
            if (AIActionArgs_Is(w, "throwable")) {
                s.throwable = 1;
            } else if (AIActionArgs_Is(w, "inrange")) {
                s.inRange = 1;
            } else if (AIActionArgs_Is(w, "triggered_by_hit")) {
                triggering = true;
            } else if (names < kUseMagicNames) {
                // Names are counted whether or not they are found, so words past the sixteenth
                // name are ignored and the candidate array cannot overflow.
                ++names;
                // Both spellings work: "name=Rock" gives "Rock" by skipping the key and one
                // character, and a bare "Rock" has no key and is taken whole.
                const char* v = AIActionArgs_ValueAfterKey(w, "name");
                char name[kMagicActionsNameSize];
                AIActionArgs_CopyName(name, kMagicActionsNameSize, v ? v : w);
                GizmoMagic* m = GizKind_Magic >= 0
                                    ? GizmoMagic_From(Gizmos_FindByName(MagicActions_gizmos(),
                                                                        GizKind_Magic, name))
                                    : nullptr;
                if (m && (m->flags & kGizmoVisible) && !(m->runFlags & kUseMagicNotChosen))
                    candidates[n++] = m;
            }
        }
        // Dividing by a rounded-up share keeps the index below n. With 3 candidates the share is
        // 65535 / 3 + 1 = 21846, so a random value of 65535 gives index 2 and one of 21845 gives
        // index 0.
        if (n > 0)
            s.object = candidates[Rand16() / (65535 / n + 1)];
        MagicActions_store(instance, s);
    }
    // The scratch holds an untyped pointer. It was stored from a GizmoMagic pointer, so it must be
    // cast back to exactly that type.
    auto* m = static_cast<GizmoMagic*>(s.object);
    if (!m)
        return 1;
    // An object that is not active keeps the line waiting, with nothing pressed and no facing set.
    if (!(m->flags & kGizmoActive))
        return 0;
    // The word is not kept in the scratch, so this branch can be taken on the first call only;
    // later calls go on to the request below.
    if (triggering) {
        m->runFlags |= kUseMagicTriggered;
        return 0;
    }
    // This is the address of the object's own position, not a copy, so the creature goes on facing
    // the object if it moves.
    creature->faceTarget = &m->position;
    c->magicRequest |= kMagicRequestUse;
    c->magicTarget = m;
    if (s.throwable) {
        // The request was set just above, so without an opponent both the bit and the target are
        // taken back. The line ends after this one update either way.
        if (!creature->nearestOpponent) {
            c->magicRequest &= ~kMagicRequestUse;
            c->magicTarget = nullptr;
        }
        return 1;
    }
    return GizmoMagic_CanUse(m) ? 1 : 0;
}

// The line ends in two stages: first it waits until the push has a victim and remembers it, then
// it waits until the character's context target is no longer that victim.
int32_t AIAction_MagicPush(AISys* sys, AIScriptInst* instance, AICreature* creature, char** words,
                           int32_t count, int32_t firstCall, float) {
    GameObject* c = AIActionArgs_Own(creature);
    if (!c || !instance)
        return 1;
    MagicScratch s = MagicActions_load(instance);
    // Without the test for a negative id, a character whose context id held the same negative
    // value would count as pushing.
    const bool inPush = CharContextId_MagicPush >= 0 && c->ctx.contextId == CharContextId_MagicPush;
    if (firstCall) {
        s = MagicScratch{};
        for (int32_t i = 0; i < count; ++i) {
            const char* w = LevelScriptArgs_Word(words, i);
            const char* v = nullptr;
            // The three whole words come before the general "target=", which would match them too
            // and look up "opponent" as a character's name.
            if (AIActionArgs_Is(w, "target=opponent")) {
                s.pushTarget = MagicActions_opponent(creature);
                // A missing opponent or named character ends the line before anything is stored or
                // pressed. The two nearest searches differ: finding nobody, they leave the target
                // as it was and the line carries on.
                if (!s.pushTarget)
                    return 1;
            } else if (AIActionArgs_Is(w, "target=nearestplayer")) {
                if (GameObject* o = MagicActions_nearestPlayer(c))
                    s.pushTarget = o;
            } else if (AIActionArgs_Is(w, "target=nearestparty")) {
                if (GameObject* o = MagicActions_nearestParty(c))
                    s.pushTarget = o;
            } else if ((v = LevelScriptArgs_Value(w, "target="))) {
                s.pushTarget = AIActionArgs_Character(sys, v);
                if (!s.pushTarget)
                    return 1;
            } else if (AIActionArgs_Is(w, "forcepush_highlight_only")) {
                s.highlight = 1;
            }
        }
        // A push already under way when the line starts, with a target of its own and none named
        // by the line, has its animation reset first. A highlight-only line leaves it running.
        if (inPush && !s.highlight && c->ctx.ctxTarget && !s.pushTarget)
            CharAnimCtrl_Reset(&c->stateBlock, -1);
        MagicActions_store(instance, s);
    }
    // Request, button, target and highlight bit are set again in each update, before the test for
    // the end, so the update that ends the line still presses once more. The highlight bit is
    // cleared as well as set, so one left by an earlier line does not carry over.
    c->magicRequest |= kMagicRequestPush;
    MagicActions_press(c, kPadInputCarry);
    c->pushTarget = s.pushTarget;
    c->powerFlags = s.highlight ? c->powerFlags | kCharPowerHighlightOnly
                                : c->powerFlags & ~kCharPowerHighlightOnly;
    // Losing the target counts as a change too. If the victim is A, the line returns 0 while the
    // context target is A, and 1 once it is B or null.
    if (s.victim)
        return c->ctx.ctxTarget != s.victim ? 1 : 0;
    if (inPush && c->ctx.ctxTarget) {
        s.victim = c->ctx.ctxTarget;
        MagicActions_store(instance, s);
    }
    return 0;
}

// The target and the words other than "special=" are optional, but without a special object that
// is found nothing is thrown. The line ends in the first call in either case.
int32_t AIAction_ThrowPart(AISys*, AIScriptInst* instance, AICreature* creature, char** words,
                           int32_t count, int32_t firstCall, float) {
    GameObject* c = AIActionArgs_Own(creature);
    if (!c || !firstCall)
        return 1;
    float speed = kThrowPartSpeed;
    QoVec offset = {0.0f, 0.0f, 0.0f};
    GameObject* target = nullptr;
    ZuboSpecial* special = nullptr;
    auto* list =
        WorldInfo_Current ? static_cast<ZuboSpecialList*>(WorldInfo_Current->specialList) : nullptr;
    for (int32_t i = 0; i < count; ++i) {
        const char* w = LevelScriptArgs_Word(words, i);
        const char* v = nullptr;
        if ((v = LevelScriptArgs_Value(w, "special="))) {
            if (list) {
                char name[kMagicActionsNameSize];
                AIActionArgs_CopyName(name, kMagicActionsNameSize, v);
                // Each "special=" replaces the one before, even when its name is not found, so the
                // last one decides.
                special = list->FindByName(name);
            }
        } else if ((v = LevelScriptArgs_Value(w, "speed="))) {
            speed = AIActionArgs_Number(instance, creature, v);
        } else if (AIActionArgs_Is(w, "target=opponent")) {
            target = MagicActions_opponent(creature);
        } else if ((v = LevelScriptArgs_Value(w, "yOffset="))) {
            offset.y = AIActionArgs_Number(instance, creature, v);
        }
    }
    if (special)
        Char_ThrowPart(c, target, special->GetHandle(), kThrowPartType, speed, &offset);
    return 1;
}

// The words build up a taker and a target from left to right, starting from the creature's own
// character and its ai.takeOver. The tests that follow decide whether the mount may go ahead.
int32_t AIAction_TakeOver(AISys* sys, AIScriptInst*, AICreature* creature, char** words,
                          int32_t count, int32_t firstCall, float) {
    if (!firstCall)
        return 1;
    GameObject* taker = AIActionArgs_Own(creature);
    GameObject* target = taker ? taker->ai.takeOver : nullptr;
    bool release = false, instant = false;
    for (int32_t i = 0; i < count; ++i) {
        const char* w = LevelScriptArgs_Word(words, i);
        const char* v = nullptr;
        if ((v = LevelScriptArgs_Value(w, "character="))) {
            taker = AIActionArgs_Character(sys, v);
        } else if ((v = LevelScriptArgs_Value(w, "player="))) {
            const int32_t n = QoAToI(v);
            // Players are numbered from 1 here, so "player=1" is slot 0. A number out of range
            // leaves the taker as it was. "PaintingShootBolt" counts its players from 0 instead.
            if (n >= 1 && n <= Players_Count && n <= kPlayerSlots)
                taker = PlayerCharacters[n - 1];
        } else if ((v = LevelScriptArgs_Value(w, "target="))) {
            // The keys with values are tested before the bare words, which match anywhere in a
            // word: "target=Blaster" also contains "last".
            target = AIActionArgs_Character(sys, v);
        } else if (LevelScriptArgs_WordHas(w, "last")) {
            // This reads the taker as it stands at this word, so "character=" or "player=" has to
            // come before "last" to have an effect on it.
            target = taker ? taker->lastMount : nullptr;
        } else if (LevelScriptArgs_WordHas(w, "Opponent")) {
            if (GameObject* o = MagicActions_opponent(creature))
                target = o;
        } else if (LevelScriptArgs_WordHas(w, "release")) {
            release = true;
        } else if (LevelScriptArgs_WordHas(w, "instant")) {
            instant = true;
        }
    }
    if (!taker)
        return 1;
    // "release" wins over a target: the taker is released and nobody is mounted. Without a target
    // or "release" the line just ends.
    if (!target || release) {
        if (release)
            Player_ReleaseTakeOver(taker, 0, nullptr);
        return 1;
    }
    // A character without a type counts as having no type bits, so neither type test can stop it.
    const uint32_t targetKind = target->type ? target->type->kindFlags : 0;
    const uint32_t takerKind = taker->type ? taker->type->kindFlags : 0;
    const int16_t state = target->ctx.contextId;
    if ((targetKind & kTakeOverTypeBusyInStates) &&
        (state == kTakeOverBusyStates[0] || state == kTakeOverBusyStates[1]))
        return 0;
    const CharTypeData* data = CharType_Data(target->type);
    // Either is enough: the target is registered for take-over itself, or its type's data has the
    // ability bit.
    const bool canBeTaken =
        target->takeOverRegistered || (data && (data->abilities & kTakeOverGameDataCanBeTaken));
    if (target->rider || !canBeTaken || (takerKind & kTakeOverTypeCannotTake))
        return 1;
    if (!(target->charFlags & kCharFlagActive))
        return 0;
    // The mount runs with the block flag at 0, whatever it was before, and the old value is put
    // back afterwards. An early return added between these lines would leave the flag cleared.
    const int32_t blocked = TakeOverBlockFlag;
    TakeOverBlockFlag = 0;
    Char_MountRider(taker, target, 1, instant ? 1 : 0);
    TakeOverBlockFlag = blocked;
    return 1;
}

int32_t AIAction_CycleCharacter(AISys*, AIScriptInst* instance, AICreature* creature, char** words,
                                int32_t count, int32_t firstCall, float dt) {
    GameObject* c = AIActionArgs_Own(creature);
    // These tests run in each call, so a waiting line also ends when cycling stops being allowed
    // or the character no longer has a player index. The cast makes an index of -1 count as 255,
    // the mark for none.
    if (!c || !instance || !Players_CycleAllowed || uint8_t(c->playerIndex) == 255)
        return 1;
    MagicScratch s = MagicActions_load(instance);
    bool single = false;
    if (firstCall) {
        s = MagicScratch{};
        // The empty scratch would leave 0 here, so the mark for "no ability" has to be set by
        // hand. An ability name that is not known gives no bits and keeps the mark.
        s.ability = 255;
        for (int32_t i = 0; i < count; ++i) {
            const char* w = LevelScriptArgs_Word(words, i);
            const char* v = nullptr;
            if ((v = AIActionArgs_ValueAfterKey(w, "time"))) {
                s.interval = AIActionArgs_Number(instance, creature, v);
            } else if ((v = AIActionArgs_ValueAfterKey(w, "ability"))) {
                if (const uint32_t bits = Capability_FromName(v))
                    s.ability = uint8_t(bits & 0xFF);
            } else if ((v = LevelScriptArgs_Value(w, "min_speed="))) {
                s.minSpeed = AIActionArgs_Number(instance, creature, v);
            } else if (AIActionArgs_Is(w, "SingleSwitch")) {
                single = true;
            }
        }
    }
    const CharTypeData* data = CharType_Data(c->type);
    // This is the run speed from the type's data, not how fast the character is moving now.
    // Without data it is 0, which is too slow for any positive "min_speed=".
    const float speed = data ? data->runSpeed : 0.0f;
    int32_t done = 1;
    // Without an ability the line ends in this same call; only the branch with an ability can keep
    // it waiting.
    if (s.ability == 255) {
        if (s.minSpeed != 0.0f) {
            if (!(s.minSpeed <= speed))
                MagicActions_cycleStep(c, &s, dt);
        } else if (single) {
            MagicActions_press(c, kPadInputCycle);
        }
    } else {
        const bool tooSlow = s.minSpeed != 0.0f && s.minSpeed > speed;
        // One shared bit in the low byte is enough: ability 0x04 against a mask of 0x0C gives
        // 0x04, so the character has it, while a mask of 0x08 gives 0 and the cycling goes on.
        const bool lacks = (s.ability & uint8_t(c->capabilityMask & 0xFF)) == 0;
        if (tooSlow || lacks) {
            MagicActions_cycleStep(c, &s, dt);
            done = 0;
        }
    }
    // Stored in each call, not just the first, because the timer moves on.
    MagicActions_store(instance, s);
    return done;
}

int32_t AIAction_SetAmmo(AISys*, AIScriptInst*, AICreature* creature, char** words, int32_t count,
                         int32_t firstCall, float) {
    GameObject* c = AIActionArgs_Own(creature);
    if (!firstCall || count <= 0 || !c)
        return 1;
    // If there are words but no "name=" among them, -1 is still written to the character. A line
    // with no words leaves the bolt type alone.
    int32_t type = -1;
    for (int32_t i = 0; i < count; ++i)
        if (const char* v = LevelScriptArgs_Value(LevelScriptArgs_Word(words, i), "name=")) {
            char name[kMagicActionsNameSize];
            AIActionArgs_CopyName(name, kMagicActionsNameSize, v);
            type = BoltType_FindByName(name, WorldInfo_Current);
        }
    c->scriptBoltType = int16_t(type);
    return 1;
}

// The words are read again in each call, so a painting or target that turns up later is still
// found, and the aim uses the target's position at the moment of firing.
int32_t AIAction_PaintingShootBolt(AISys* sys, AIScriptInst*, AICreature* creature, char** words,
                                   int32_t count, int32_t, float) {
    GameObject* own = AIActionArgs_Own(creature);
    GizmoPainting* painting = nullptr;
    GameObject* source = own ? own->self : nullptr;
    QoVec target = {};
    bool aimed = false;
    GizmoSet* set = MagicActions_gizmos();
    char name[kMagicActionsNameSize];
    for (int32_t i = 0; i < count; ++i) {
        const char* w = LevelScriptArgs_Word(words, i);
        const char* v = nullptr;
        if ((v = AIActionArgs_ValueAfterKey(w, "painting"))) {
            AIActionArgs_CopyName(name, kMagicActionsNameSize, v);
            // The checked cast gives null if the object found is of another class, and the line
            // then keeps waiting.
            painting = GizKind_Painting >= 0 ? dynamic_cast<GizmoPainting*>(Gizmos_FindObjectByName(
                                                   set, GizKind_Painting, name))
                                             : nullptr;
        } else if ((v = AIActionArgs_ValueAfterKey(w, "sourceobject"))) {
            source = AIActionArgs_Character(sys, v);
        } else if ((v = AIActionArgs_ValueAfterKey(w, "targetobject"))) {
            if (GameObject* o = AIActionArgs_Character(sys, v)) {
                target = o->centre;
                aimed = true;
            }
        } else if ((v = AIActionArgs_ValueAfterKey(w, "targetplayer"))) {
            const int32_t n = QoAToI(v);
            if (GameObject* p = n >= 0 && n < kPlayerSlots ? PlayerCharacters[n] : nullptr) {
                target = p->centre;
                aimed = true;
            }
        } else if ((v = AIActionArgs_ValueAfterKey(w, "targetgizmo"))) {
            AIActionArgs_CopyName(name, kMagicActionsNameSize, v);
            // The name is looked up among all kinds, first as an object with its own position,
            // then as a plain gizmo whose position comes from Gizmo_GetPosition.
            if (GizmoBase* g = Gizmos_FindObjectByName(set, -1, name)) {
                target = g->position;
                aimed = true;
            } else if (const QoVec* at = Gizmo_GetPosition(Gizmos_FindByName(set, -1, name))) {
                target = *at;
                aimed = true;
            }
        }
    }
    if (!painting || !source || !aimed)
        return 0;
    QoVec muzzle;
    Bolt_DefaultMuzzle(source, &muzzle);
    QoVec from;
    // A source outside the picture fires from the picture's view point.
    if (!painting->MapToSurface(&muzzle, &from))
        painting->GetViewPoint(&from);
    // Direction and start point are worked out in turn: from (0, 0, 0) to a target at (0, 0, 4)
    // the unit direction is (0, 0, 1), and the bolt starts at (0, 0, 0.01). The step must follow
    // the normalising, or its length would grow with the distance.
    QoVec toward = {target.x - from.x, target.y - from.y, target.z - from.z};
    QoVecNorm(&toward, &toward);
    from = {from.x + toward.x * kPaintingBoltStep, from.y + toward.y * kPaintingBoltStep,
            from.z + toward.z * kPaintingBoltStep};
    // An up vector parallel to the direction would leave the look-at matrix without a sideways
    // axis. Within about 8 degrees of straight up or down, the z axis is used instead.
    const QoVec up =
        std::fabs(toward.y) > 0.99f ? QoVec{0.0f, 0.0f, 1.0f} : QoVec{0.0f, 1.0f, 0.0f};
    const QoVec ahead = {from.x + toward.x, from.y + toward.y, from.z + toward.z};
    QoMtx heading;
    QoMtxLookAtInv(&heading, &from, &ahead, &up);
    // A null bolt is not retried; the line ends after this one attempt.
    if (Bolt* bolt = Bolt_Fire(source, &from, &heading, Character_GetBoltType(source),
                               kPaintingBoltFireFlags))
        bolt->flags |= kPaintingBoltMade;
    return 1;
}

int32_t AIAction_TriggerBlowUp(AISys*, AIScriptInst*, AICreature*, char** words, int32_t count,
                               int32_t firstCall, float) {
    if (!firstCall || count <= 0)
        return 1;
    BlowUp* found = nullptr;
    GizmoSet* set = MagicActions_gizmos();
    const int32_t kind = Gizmo_LinkedKindIndex[2];
    for (int32_t i = 0; i < count; ++i)
        if (const char* v = LevelScriptArgs_Value(LevelScriptArgs_Word(words, i), "name=")) {
            char name[kMagicActionsNameSize];
            AIActionArgs_CopyName(name, kMagicActionsNameSize, v);
            // A name that is not found leaves the earlier match in place, so the last blow-up
            // found is the one that is hit, and only that one.
            if (BlowUp* b =
                    kind >= 0 ? MagicActions_blowUp(Gizmos_FindByName(set, kind, name)) : nullptr)
                found = b;
        }
    if (found && !found->IsBlownUp())
        found->Hit(WorldInfo_Current);
    return 1;
}
