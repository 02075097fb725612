/*
 * Gives AI scripts their hub conditions and actions. A condition answers a float, which is 0 when
 * its creature is missing; an action answers 1 when it is finished and 0 while it wants further
 * calls. The parse functions turn a script text into an argument ahead of time, and the gizmo
 * conditions search by name again only if that argument holds no gizmo. Only the take-over action
 * runs over several frames, so it loads its state from the instance's work words near the start of
 * a call and stores it back at the end.
 */
#include "game/ai/HubScript.h"

#include "davade/qocore/qostr.h"
#include "davade/qomath/qovec.h"
#include "dovidaz/Framework/WorldQuery.h"
#include "dovidaz/ai/AICritter.h"
#include "dovidaz/ai/AIPlugs.h"
#include "dovidaz/ai/AISys.h"
#include "dovidaz/ai/Locators.h"
#include "dovidaz/ai/MoveOrders.h"
#include "game/ai/AICondChars.h"
#include "game/ai/AICondGizmos.h"
#include "game/ai/AICondParse.h"
#include "game/ai/AIGameHooks.h"
#include "game/ai/CharAIRecord.h"
#include "game/ai/LevelScriptArgs.h"
#include "game/characters/CharTypes.h"
#include "game/characters/GameObjects.h"
#include "game/characters/LACharSeams.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/flow/autosave.h"
#include "game/flow/gameflow.h"
#include "game/gizmos/GizFind.h"
#include "game/gizmos/ProximitySeams.h"
#include "game/gizmos/gizmomanager.h"
#include "game/interactions/TakeOver.h"
#include "game/maths/gamemaths.h"

#include <cmath>
#include <cstring>

namespace {

constexpr float kHubRandomMax = 65535.0f;
constexpr float kHubFloorTopGap = 0.05f;
constexpr float kHubFloorReach = 0.35f;
constexpr float kHubFollowRange = 1.0f;

// "TakeOverObj" keeps its state in the instance's work words.
struct TakeOverScratch {
    const char* target;  // the "target=" text (a script word, lives with the script)
    uint8_t vehicle;
    uint8_t approach;
    float timer;
    QoVec point;  // the approach point
};
// LoadTakeOver and StoreTakeOver copy the whole struct, so one larger than the work words would
// read and write past them.
static_assert(sizeof(TakeOverScratch) <= sizeof(AIScriptInst::work), "fits the work words");

// Copying the bytes avoids reading the work words through a pointer of another type, which the
// aliasing rules forbid. On a first call the result means nothing until the action clears it.
TakeOverScratch LoadTakeOver(const AIScriptInst* instance) {
    TakeOverScratch s;
    std::memcpy(&s, instance->work, sizeof s);
    return s;
}
void StoreTakeOver(AIScriptInst* instance, const TakeOverScratch& s) {
    std::memcpy(instance->work, &s, sizeof s);
}

// Null counts as not controlled, so the player slots can be passed unchecked.
bool PlayerControlled(const GameObject* c) {
    return c && (c->charFlags & kCharFlagPlayerControlled);
}

bool NotTaggable(const GameObject* c) { return (c->tagByte & kCharTagExcluded) != 0; }

// Takes the partner of the character and checks the name of `who`.
bool PartnerNamed(AISys* sys, const GameObject* c, const char* text) {
    return c && c->ai.takeOver && AIGame_CharHasName(sys, c, text);
}

GizmoBase* FindGizmo(const char* name) {
    const WorldInfo* world = AICondGizmos_World();
    if (!name || !world || !world->gizmos)
        return nullptr;
    return Gizmos_FindObjectByName(world->gizmos, -1, name);
}

// The parsed gizmo, else (a name that was not found when the script linked)
// the gizmo of that name now.
GizmoBase* GizmoOf(const char* text, AIScriptArg arg) {
    // While the argument is null the name is searched on each evaluation, so a gizmo that turns up
    // later is still found.
    GizmoBase* g = static_cast<GizmoBase*>(arg.pointer);
    return g ? g : FindGizmo(text);
}

// The nearest character to own that the take-over may take: a free vehicle,
// or the AI-driven character of the name.
GameObject* TakeOverSearch(AISys* sys, const GameObject* own, const TakeOverScratch& s) {
    GameObject* best = nullptr;
    float bestDistance = 0.0f;
    // Both bits must be set, which is why the loop compares with the whole mask and does not just
    // test for non-zero.
    constexpr uint32_t kPresent = kCharFlagInUse | kCharFlagActive;
    for (int32_t i = 0; GameObjects && i < NumGameObjects; ++i) {
        GameObject* c = &GameObjects[i];
        // Leaves out the searcher itself and whoever already has a take-over partner.
        if (c == own || (c->charFlags & kPresent) != kPresent || NotTaggable(c) || c->ai.takeOver)
            continue;
        // The vehicle flag outranks the name: with both "Vehicle" and "target=" given, the name is
        // not looked at. The name branch always has a target, since the action refuses to start
        // without one of the two.
        if (s.vehicle) {
            if (!c->type || !(c->type->kindFlags & kCharTypeKindVehicle))
                continue;
        } else if (PlayerControlled(c) || !AIGame_CharHasName(sys, c, s.target)) {
            continue;
        }
        const float d = QoVecDistOnly(&own->pos, &c->pos);
        // The strict comparison keeps the lower index when two candidates are equally far away.
        if (!best || d < bestDistance) {
            best = c;
            bestDistance = d;
        }
    }
    return best;
}

void StartApproach(TakeOverScratch& s, const GameObject* target) {
    s.timer = kHubTakeOverApproach;
    // A snapshot: the point does not move with the target, so on arrival the action has to search
    // again and compare distances.
    s.point = target->centre;
    s.approach = 1;
}

// While not approaching the creature follows player 1 as the AI system
// holds it.
int32_t FollowPlayer1(AISys* sys, AICreature* creature) {
    AIBody* p1 = sys ? sys->firstPlayer : nullptr;
    if (p1 && p1->creature) {
        creature->goalRange = kHubFollowRange;
        AICreature_Follow(sys, creature, p1);
    }
    return 0;
}

}  // namespace

GameObject* HubScript_FirstControlledPlayer() {
    for (GameObject* p : CurrentPlayerChar)
        if (PlayerControlled(p))
            return p;
    return nullptr;
}

// True tells the caller that the word was taken as a move mode, so it need not be read as anything
// else. Without the host's hook no word is one.
bool HubScript_MoveModeWord(AICreature* creature, const char* word) {
    return creature && word && AIHost_MoveModeWord &&
           AIHost_MoveModeWord(word, &creature->moveMode);
}

void HubScript_OfferMoveModes(AICreature* creature, char** words, int32_t count) {
    for (int32_t i = 0; words && i < count; ++i)
        HubScript_MoveModeWord(creature, words[i]);
}

// ---- Conditions -------------------------------------------------------------------

AIScriptArg HubScript_ParseGizmo(AISys*, const char* text, AIScript*) {
    // Counts the attempt whether or not a gizmo is found.
    if (text)
        ++AICondGizmos_Lookups;
    return AICond_Pointer(FindGizmo(text));
}

AIScriptArg HubScript_ParseRandomInterval(AISys*, const char* text, AIScript*) {
    AIScriptArg out{};
    if (!text) {
        out.number = 1.0f;
        return out;
    }
    float v = QoAToF(text);
    if (std::isnan(v))  // digits beyond float range on both sides of the point
        v = 0.0f;
    // Drawn once, when the text is parsed, so HubCond_RandomTimer compares with the same interval
    // each time it uses this argument.
    const float r = float(Rand16()) / kHubRandomMax;
    // Spreads the interval from half to the full value: for "10" a draw of 0 gives 5 and a draw of
    // 65535 gives 10.
    out.number = (v + r * v) * 0.5f;
    return out;
}

float HubCond_ProximityTriggered(AISys*, AIScriptInst*, AICreature* creature, const char* text,
                                 AIScriptArg arg) {
    if (!creature)
        return 0.0f;
    return AICond_Flag(Gizmo_ProximityTriggerer(GizmoOf(text, arg)) != nullptr);
}

float HubCond_TakenOverObj(AISys* sys, AIScriptInst*, AICreature* creature, const char* text,
                           AIScriptArg) {
    const GameObject* own = AICond_Own(creature);
    if (!own || !text || QoStrICmp(text, "anything") == 0)
        return 0.0f;
    // A creature without a partner leaves c as own, whose null link then makes the answer 0.
    const GameObject* c = own->ai.takeOver ? own->ai.takeOver : own;
    return AICond_Flag(c->ai.takeOver && AIGame_CharHasName(sys, c->ai.takeOver, text));
}

float HubCond_PlayerTakenOverObj(AISys* sys, AIScriptInst*, AICreature* creature, const char* text,
                                 AIScriptArg) {
    if (!creature)
        return 0.0f;
    // The second slot counts only if the first is not player controlled. A controlled first player
    // who fails the test gives 0 even if the second would pass; HubCond_EitherPlayerTakenOverObj
    // tries both.
    const GameObject* p = PlayerControlled(CurrentPlayerChar[0])   ? CurrentPlayerChar[0]
                          : PlayerControlled(CurrentPlayerChar[1]) ? CurrentPlayerChar[1]
                                                                   : nullptr;
    return AICond_Flag(PartnerNamed(sys, p, text));
}

float HubCond_EitherPlayerTakenOverObj(AISys* sys, AIScriptInst*, AICreature* creature,
                                       const char* text, AIScriptArg) {
    if (!creature)
        return 0.0f;
    for (const GameObject* p : CurrentPlayerChar)
        if (PlayerControlled(p) && PartnerNamed(sys, p, text))
            return 1.0f;
    return 0.0f;
}

float HubCond_ObstacleDone(AISys*, AIScriptInst*, AICreature* creature, const char* text,
                           AIScriptArg arg) {
    if (!creature)
        return 0.0f;
    const GizmoBase* g = GizmoOf(text, arg);
    return AICond_Flag(g && (g->flags & kGizmoActive));
}

float HubCond_DestPosRange(AISys*, AIScriptInst*, AICreature* creature, const char*, AIScriptArg) {
    const GameObject* own = AICond_Own(creature);
    // This 0 cannot be told from a distance of 0, so a script that tests for a small range sees it
    // as arrived.
    if (!own)
        return 0.0f;
    const QoVec goal = creature->goalPoint;
    return QoVecDistOnly(&own->pos, &goal);
}

float HubCond_RandomTimer(AISys*, AIScriptInst* inst, AICreature* creature, const char* text,
                          AIScriptArg arg) {
    if (!creature || !inst)
        return 0.0f;
    const float interval = text ? arg.number : 1.0f;
    // The timer must pass the interval: with 5, a timer of exactly 5 still answers 0.
    if (inst->stateTimer <= interval)
        return 0.0f;
    // Restarts the count, so the condition fires repeatedly. The timer belongs to the instance, so
    // whatever else reads stateTimer also sees it start from zero.
    inst->stateTimer = 0.0f;
    return 1.0f;
}

float HubCond_SpecialAttachActive(AISys*, AIScriptInst*, AICreature* creature, const char*,
                                  AIScriptArg) {
    const GameObject* own = AICond_Own(creature);
    return AICond_Flag(own && own->attachIndex != 0);
}

float HubCond_OnFloor(AISys*, AIScriptInst*, AICreature* creature, const char*, AIScriptArg) {
    const GameObject* own = AICond_Own(creature);
    if (!own)
        return 0.0f;
    QoVec start = own->centre;
    // The ray starts just under the top of the character and runs its full height plus the reach.
    // With offsets 0.5 and -0.5 it starts 0.45 above the centre, is 1.35 long and ends 0.9 below
    // the centre, which is 0.4 under the bottom.
    start.y += own->topOffset - kHubFloorTopGap;
    QoVec down = {0.0f, -(own->topOffset - own->bottomOffset + kHubFloorReach), 0.0f};
    return AICond_Flag(WorldRayCast(&start, &down, 0.0f, nullptr, 0, 0xFFFF, own->entity) !=
                       kWorldRayMiss);
}

// ---- Actions --------------------------------------------------------------------------

int32_t HubAction_TakeOverObj(AISys* sys, AIScriptInst* instance, AICreature* creature,
                              char** words, int32_t count, int32_t firstCall, float dt) {
    GameObject* own = AICond_Own(creature);
    if (!own || !instance)
        return 1;
    TakeOverScratch s = LoadTakeOver(instance);
    // The cleared state replaces whatever the work words held, and the script words are read only
    // on this call.
    if (firstCall) {
        s = TakeOverScratch{};
        for (int32_t i = 0; words && i < count; ++i) {
            const char* w = words[i];
            // A move mode word takes effect on the creature at once and is then skipped.
            if (!w || HubScript_MoveModeWord(creature, w))
                continue;
            if (const char* value = LevelScriptArgs_Value(w, "target="))
                s.target = value;
            else if (QoStrICmp(w, "Vehicle") == 0)
                s.vehicle = 1;
        }
        // Nothing to look for, so the action ends without storing any state.
        if (!s.target && !s.vehicle)
            return 1;
        s.timer = kHubTakeOverFirstSearch;
    }
    int32_t result = 0;
    // A running timer means either an approach or a wait behind player 1. When it runs out, the
    // next call searches afresh, so an approach that takes too long is aimed again at the nearest
    // candidate.
    if (s.timer > 0.0f) {
        s.timer -= dt;
        if (s.approach) {
            const VuVec point(s.point);
            AICreature_SetMoveTarget(creature, &point, 0.0f, nullptr, 1);
            if (QoVecDistOnly(&own->pos, &s.point) < kHubTakeOverReach) {
                // No pointer to the target is kept between frames. Searching again here covers one
                // that has been taken or has left, and may settle on another that is now nearer.
                GameObject* target = TakeOverSearch(sys, own, s);
                if (!target) {
                    // With the timer at 0 the next call goes straight to a search, and starts a
                    // wait if that finds nothing either.
                    s.approach = 0;
                    s.timer = 0.0f;
                } else if (QoVecDistOnly(&own->pos, &target->centre) >= kHubTakeOverReach) {
                    // The target has moved away from the stored point, so the approach restarts
                    // with its full time.
                    StartApproach(s, target);
                } else if (target->charFlags & kCharFlagActive) {
                    Char_BeginGetIn(own, target);
                    result = 1;
                }
            }
        } else {
            FollowPlayer1(sys, creature);
        }
    } else if (GameObject* target = TakeOverSearch(sys, own, s)) {
        StartApproach(s, target);
    } else {
        s.approach = 0;
        s.timer = kHubTakeOverWait;
        FollowPlayer1(sys, creature);
    }
    // Reached by every path after the set-up, so changes to the timer, the point and the approach
    // flag last until the next call.
    StoreTakeOver(instance, s);
    return result;
}

int32_t HubAction_ProcCratePurchase(AISys*, AIScriptInst*, AICreature*, char**, int32_t, int32_t,
                                    float) {
    return 1;
}

int32_t HubAction_SetTimeBase(AISys* sys, AIScriptInst*, AICreature* creature, char** words,
                              int32_t count, int32_t firstCall, float) {
    GameObject* own = AICond_Own(creature);
    if (!own || !firstCall)
        return 1;
    GameObject* c = own;
    // A name that matches nobody gives null and ends the action; it does not fall back to the
    // script's own creature.
    if (const char* name = LevelScriptArgs_Find(words, count, "creature="))
        c = AISys_FindCharByName(sys, name);
    if (!c)
        return 1;
    for (int32_t i = 0; words && i < count; ++i) {
        // The words run opposite to the flag: "disable" sets it and "enable" clears it. If both
        // are given, the later one wins.
        if (LevelScriptArgs_IsWord(words[i], "disable"))
            c->scheduleFlags |= kCharScheduleForceFull;
        else if (LevelScriptArgs_IsWord(words[i], "enable"))
            c->scheduleFlags &= ~kCharScheduleForceFull;
    }
    return 1;
}

int32_t HubAction_ActivateChar(AISys*, AIScriptInst*, AICreature* creature, char** words,
                               int32_t count, int32_t firstCall, float) {
    if (!AICond_Own(creature) || !firstCall)
        return 1;
    // Each "creature=" word activates its own character, so one action can name several; an empty
    // name is skipped.
    for (int32_t i = 0; words && i < count; ++i)
        if (const char* name = LevelScriptArgs_Value(words[i], "creature="))
            if (*name)
                Char_ActivateByName(name, nullptr, 0, 0);
    return 1;
}

int32_t HubAction_TriggerAutoSave(AISys*, AIScriptInst*, AICreature* creature, char**, int32_t,
                                  int32_t, float) {
    // There is no first-call test here, so each call with a valid creature makes a request.
    if (AICond_Own(creature))
        AutoSave_Request(WorldInfo_Current, 0);
    return 1;
}
