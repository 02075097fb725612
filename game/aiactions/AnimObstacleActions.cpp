/*
 * Plays animations on the script's character and drives obstacle and special gizmos. An obstacle
 * handler turns its words into a gizmo and options, then works on the gizmo, its flag bits or its
 * anim set; when no gizmo is found nothing changes and the action still finishes.
 * ContextSetAnimation is the one handler that can span updates: its first call stores the target,
 * the anim and the wait flag in the instance's scratch fields, and later calls only compare these
 * with the character's state. The other handlers ignore firstCall and do their work on whichever
 * call they get.
 */
#include "game/aiactions/AnimObstacleActions.h"

#include "davade/qocore/qostr.h"
#include "dovidaz/ai/AICritter.h"
#include "game/characters/CharAnimPlayer.h"
#include "game/characters/CharAnimTable.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharContexts.h"
#include "game/characters/CharReset.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/GizDescribe.h"
#include "game/gizmokinds/GizObstacle.h"
#include "game/gizmokinds/flow/GizmoSpecial.h"
#include "game/gizmos/GizFind.h"
#include "game/gizmos/gizmomanager.h"
#include "game/levels/PropGroups.h"

namespace {

// Null while no world is loaded, so callers must test the set before searching it.
GizmoSet* AnimObstacle_gizmos() { return WorldInfo_Current ? WorldInfo_Current->gizmos : nullptr; }

GizmoObstacle* AnimObstacle_find(const char* name) {
    GizmoSet* set = AnimObstacle_gizmos();
    // A negative kind id counts as no kind at all, so it ends here with null instead of reaching
    // the lookup.
    if (!set || !name || GizKind_Obstacle < 0)
        return nullptr;
    return GizmoObstacle_From(Gizmos_FindObjectByName(set, GizKind_Obstacle, name));
}

// The obstacle the last "name=" word names and whether a word is "FALSE".
GizmoObstacle* AnimObstacle_named(char** words, int32_t count, bool* isFalse) {
    GizmoObstacle* o = nullptr;
    *isFalse = false;
    // The last "name=" wins even if it finds nothing: a good name followed by an unknown one gives
    // null. A null word list also gives null, with isFalse left false.
    for (int32_t i = 0; words && i < count; ++i) {
        if (!words[i])
            continue;
        const char* v = nullptr;
        static const char* const kKeys[] = {"name="};
        if (AIActionArgs_Key(words[i], kKeys, 1, &v) == 0)
            o = AnimObstacle_find(v);
        else if (AIActionArgs_Is(words[i], "FALSE"))
            *isFalse = true;
    }
    return o;
}

// The complement is computed as an int, so the result is cut back to the byte. With flags 0x0c,
// switching 0x08 off leaves 0x04, and the other bits are kept.
void AnimObstacle_setBit(GizmoObstacle* o, uint8_t bit, bool on) {
    o->scriptFlags = uint8_t(on ? o->scriptFlags | bit : o->scriptFlags & ~bit);
}

// Accepts null, because ResetContext passes player slots that may be empty.
bool AnimObstacle_alive(const GameObject* c) {
    return c && (c->charFlags & kCharFlagInUse) && (c->charFlags & kCharFlagActive) && !c->deadKind;
}

// The common end of both ResetContext paths; the pointer must not be null. Gizmos are let go
// first, then the state is reset.
void AnimObstacle_release(GameObject* c) {
    Char_ReleaseFromGizmos(c, 0);
    Char_ResetState(c);
}

}  // namespace

int32_t AIAction_ContextSetAnimation(AISys* sys, AIScriptInst* instance, AICreature* creature,
                                     char** words, int32_t count, int32_t firstCall, float) {
    if (!instance)
        return 1;
    // A reference into the instance, so the wait flag set on the first call is still there on
    // later calls.
    uint8_t& wait = instance->scratchCounters[0];
    if (firstCall) {
        GameObject* target = AIActionArgs_Own(creature);
        int32_t anim = -1;
        float cycles = 0.0f;
        bool infinite = false, blend = false;
        wait = 0;
        // The position of a key here is its case number in the switch below, so the two must
        // change together.
        static const char* const kKeys[] = {"action=",
                                            "anim=",
                                            "ncycles=",
                                            "infinite",
                                            "character=rideobject",
                                            "wait_until_finished",
                                            "allow_blend"};
        for (int32_t i = 0; words && i < count; ++i) {
            const char* v = nullptr;
            switch (AIActionArgs_Key(words[i], kKeys, 7, &v)) {
                // Both spellings go through the same lookup by name, and the later word on the
                // line replaces the earlier one.
                case 0:
                case 1:
                    anim = CharAnim_FindIdByName(v);
                    break;
                case 2:
                    cycles = AIActionArgs_Number(instance, creature, v);
                    break;
                case 3:
                    infinite = true;
                    break;
                case 4:
                    // Moves from the current target through its rider link. Without one the target
                    // becomes null and no animation is started.
                    target = target ? target->rider : nullptr;
                    break;
                case 5:
                    wait = 1;
                    break;
                case 6:
                    blend = true;
                    break;
                default:
                    break;
            }
        }
        (void)sys;
        // Stored even when the target is null or the anim unknown, so that the check at the end
        // reads this call's values. An anim of -1 is kept as 65535 and turns back into -1 when
        // that check casts it to int16_t.
        instance->scratchLocator = target;
        instance->scratchIndex = uint16_t(anim);
        // The player is given the anim directly unless "allow_blend" was given; the context is
        // entered in both cases.
        if (target && anim >= 0 && CharContextId_AIScriptAnimation >= 0) {
            if (!blend)
                CharAnimPlayer_SetAnim(&target->anim, anim);
            Char_EnterContext(target, CharContextId_AIScriptAnimation, anim);
            const float length = CharAnim_GetDuration(target->typeIndex, anim, 0.0f, 0.0f, 0);
            // Set after the context is entered, so this duration is the one that stands.
            // "infinite" beats "ncycles=", and 0 cycles means one length: an anim of 1.2 s with
            // ncycles=2.5 gets 3 s, without it 1.2 s.
            target->stateTimer = infinite         ? kContextAnimForever
                                 : cycles != 0.0f ? length * cycles
                                                  : length;
        }
    }
    // Later calls run only from here on. The action waits while the character is in the scripted
    // context with the stored anim, so another context or a newer anim ends the wait too, as does
    // a null target.
    const auto* target = static_cast<const GameObject*>(instance->scratchLocator);
    if (wait && target && CharContextId_AIScriptAnimation >= 0 &&
        target->ctx.contextId == CharContextId_AIScriptAnimation &&
        target->ctx.ctxAnim == int16_t(instance->scratchIndex))
        return 0;
    return 1;
}

int32_t AIAction_AIScriptAnimContextReset(AISys*, AIScriptInst*, AICreature* creature, char**,
                                          int32_t, int32_t, float) {
    if (GameObject* c = AIActionArgs_Own(creature))
        CharAnimCtrl_Reset(&c->stateBlock, CharContextId_AIScriptAnimation);
    return 1;
}

int32_t AIAction_AnimTimeRandom(AISys*, AIScriptInst*, AICreature* creature, char**, int32_t,
                                int32_t, float) {
    if (GameObject* c = AIActionArgs_Own(creature))
        CharAnimPlayer_RandomFrame(c->model, &c->anim);
    return 1;
}

int32_t AIAction_ResetContext(AISys* sys, AIScriptInst*, AICreature* creature, char** words,
                              int32_t count, int32_t, float) {
    // "allPlayers" is looked for in the whole line before anything happens, so wherever it stands
    // it overrides a named target.
    bool all = false;
    for (int32_t i = 0; words && i < count; ++i)
        if (words[i] && QoStrIStr(words[i], "allPlayers"))
            all = true;
    if (!all) {
        if (GameObject* target = AIActionArgs_Target(sys, creature, words, count))
            AnimObstacle_release(target);
        return 1;
    }
    // Empty slots and players who are out of play or dead are skipped; the single target above is
    // not tested this way.
    for (GameObject* player : PlayerCharacters)
        if (AnimObstacle_alive(player))
            AnimObstacle_release(player);
    return 1;
}

int32_t AIAction_AlwaysTriggerObstacle(AISys*, AIScriptInst*, AICreature*, char** words,
                                       int32_t count, int32_t, float) {
    // Switches only the stay-open bit; a stay-shut bit that is already set stays as it was.
    bool isFalse = false;
    if (GizmoObstacle* o = AnimObstacle_named(words, count, &isFalse))
        AnimObstacle_setBit(o, kObstacleStayOpen, !isFalse);
    return 1;
}

int32_t AIAction_CanTriggerObstacle(AISys*, AIScriptInst*, AICreature*, char** words, int32_t count,
                                    int32_t, float) {
    bool isFalse = false;
    // The sense is turned round compared with AlwaysTriggerObstacle, because the bit forbids:
    // "FALSE" sets stay-shut and a line without it clears the bit.
    if (GizmoObstacle* o = AnimObstacle_named(words, count, &isFalse))
        AnimObstacle_setBit(o, kObstacleStayShut, isFalse);
    return 1;
}

int32_t AIAction_StopObstacleLooping(AISys*, AIScriptInst*, AICreature*, char** words,
                                     int32_t count, int32_t, float) {
    bool isFalse = false;
    if (GizmoObstacle* o = AnimObstacle_named(words, count, &isFalse)) {
        // The flag and the anim set get opposite values: without "FALSE" the stop bit is set and
        // looping becomes 0. An obstacle without an anim set still keeps the flag.
        AnimObstacle_setBit(o, kObstacleStopLooping, !isFalse);
        if (o->animSet)
            GameAnimSet_SetLooping(o->animSet, isFalse ? 1 : 0);
    }
    return 1;
}

int32_t AIAction_StopObstacle(AISys*, AIScriptInst*, AICreature*, char** words, int32_t count,
                              int32_t, float) {
    // Needed only as the out parameter of the word reader; "FALSE" makes no difference here.
    bool isFalse = false;
    if (GizmoObstacle* o = AnimObstacle_named(words, count, &isFalse))
        o->PauseAnim();
    return 1;
}

int32_t AIAction_SetObstacleToEnd(AISys*, AIScriptInst*, AICreature*, char** words, int32_t count,
                                  int32_t, float) {
    bool isFalse = false;
    GizmoObstacle* o = AnimObstacle_named(words, count, &isFalse);
    // Works on the anim set directly, so an obstacle without one is left alone.
    if (o && o->animSet)
        GameAnimSet_SnapToEnd(o->animSet);
    return 1;
}

int32_t AIAction_PlayGizObstacle(AISys*, AIScriptInst*, AICreature* creature, char** words,
                                 int32_t count, int32_t, float) {
    if (!words || count < 1)
        return 1;
    GizmoObstacle* o = nullptr;
    bool backwards = false, stayOpen = false, stayShut = false, snap = false, reset = false;
    for (int32_t i = 0; i < count; ++i) {
        const char* w = words[i];
        if (!w)
            continue;
        const char* v = nullptr;
        static const char* const kKeys[] = {"name=", "my_gizmo"};
        switch (AIActionArgs_Key(w, kKeys, 2, &v)) {
            case 0:
                o = AnimObstacle_find(v);
                continue;
            case 1:
                // The cast needs a gizmo with its class flag set. If the character has no such
                // gizmo, an obstacle named earlier on the line stays chosen.
                if (const GameObject* own = AIActionArgs_Own(creature);
                    own && own->myGizmo && own->myGizmo->classFlag)
                    o = GizmoObstacle_From(static_cast<GizmoBase*>(own->myGizmo));
                continue;
            default:
                break;
        }
        // Each option stays true once seen, so the order of the option words does not matter.
        backwards = backwards || AIActionArgs_Is(w, "backwards");
        stayOpen = stayOpen || AIActionArgs_Is(w, "stayopen");
        stayShut = stayShut || AIActionArgs_Is(w, "stayshut");
        snap = snap || AIActionArgs_Is(w, "SNAP");
        reset = reset || AIActionArgs_Is(w, "RESET");
    }
    if (!o)
        return 1;
    // Done before the direction is chosen, so a forward play with "RESET" runs from the start.
    if (reset && o->animSet)
        GameAnimSet_SnapToStart(o->animSet);
    // "stayshut" implies the backward direction, so the obstacle closes even without the word
    // "backwards".
    if (backwards || stayShut) {
        if (snap) {
            if (o->animSet)
                GameAnimSet_SnapToStart(o->animSet);
        } else {
            o->PlayBackward();
        }
    } else if (snap) {
        o->SnapToEnd();
    } else {
        o->PlayForward();
    }
    // Both bits are rewritten on each call, so a line without the stay words also clears what
    // AlwaysTriggerObstacle or CanTriggerObstacle set before.
    AnimObstacle_setBit(o, kObstacleStayShut, stayShut);
    AnimObstacle_setBit(o, kObstacleStayOpen, stayOpen);
    return 1;
}

int32_t AIAction_PlayGizmoSpecial(AISys*, AIScriptInst*, AICreature*, char** words, int32_t count,
                                  int32_t, float) {
    if (!words || count < 1)
        return 1;
    GizmoSpecial* special = nullptr;
    bool backwards = false, snap = false, restart = false;
    GizmoSet* set = AnimObstacle_gizmos();
    for (int32_t i = 0; i < count; ++i) {
        const char* w = words[i];
        if (!w)
            continue;
        const char* v = nullptr;
        static const char* const kKeys[] = {"name="};
        if (AIActionArgs_Key(w, kKeys, 1, &v) == 0) {
            GizmoBase* g = set && GizKind_Special >= 0
                               ? Gizmos_FindObjectByName(set, GizKind_Special, v)
                               : nullptr;
            // The lookup is limited to the special kind, which is what makes the downcast valid; a
            // null result stays null.
            special = static_cast<GizmoSpecial*>(g);
            continue;
        }
        backwards = backwards || AIActionArgs_Is(w, "backwards");
        snap = snap || AIActionArgs_Is(w, "SNAP");
        restart = restart || AIActionArgs_Is(w, "Restart");
    }
    GameAnimSet* anims = special ? special->animSet : nullptr;
    if (!anims)
        return 1;
    if (backwards) {
        if (snap) {
            GameAnimSet_SnapToStart(anims);
            return 1;
        }
        // "Restart" jumps to the end that the chosen direction starts from: the last frame when
        // playing at -1, the first when playing at 1. "SNAP" returns earlier, so "Restart" has no
        // effect beside it.
        if (restart)
            GameAnimSet_SnapToEnd(anims);
        GameAnimSet_Play(anims, -1.0f, 0);
    } else {
        if (snap) {
            GameAnimSet_SnapToEnd(anims);
            return 1;
        }
        if (restart)
            GameAnimSet_SnapToStart(anims);
        GameAnimSet_Play(anims, 1.0f, 0);
    }
    return 1;
}
