/*
 * Turns the words of a level or character script into calls on the arcade AI, on one gizmo or on a
 * group of graph edges. An action walks its words, matches each against a small key table and
 * resolves the value through the helpers at the top, which give -1 or null for what they cannot
 * resolve. Some actions collect everything first and make one call after the loop, so word order
 * is free there. Others call out from inside the loop, where an area named earlier applies to the
 * words after it.
 */
#include "game/aiactions/TeamGoalActions.h"

#include "davade/qocore/qostr.h"
#include "dovidaz/ai/AISys.h"
#include "dovidaz/ai/ConvexGraph.h"
#include "dovidaz/ai/EdgeSets.h"
#include "dovidaz/ai/NavKeeper.h"
#include "dovidaz/ai/RouteLookups.h"
#include "game/ai/ArcadeAI.h"
#include "game/flow/gameflow.h"
#include "game/gizmos/GizFind.h"
#include "game/gizmos/gizmomanager.h"

namespace {

// A team id the script writes: its number truncated; -1 for none, a NaN or
// a number past an int's range.
int32_t TeamGoalTeam(AIScriptInst* instance, AICreature* creature, const char* text) {
    if (!text)
        return -1;
    const float v = AIActionArgs_Number(instance, creature, text);
    // Written as a negated range test so that a NaN, for which both comparisons are false, is
    // rejected too. The bounds lie just inside the int range, since converting a float beyond it
    // is undefined. Truncation goes towards zero: 2.9 gives team 2, and -0.5 gives team 0, which
    // callers accept as a valid id.
    if (!(v > -2147483520.0f && v < 2147483520.0f))
        return -1;
    return int32_t(v);
}

// Null when the word carried no name or there is no AI system, so callers need only test the
// result.
AIAREA* TeamGoalArea(AISys* sys, const char* name) {
    return name && sys ? AISys_FindTriggerArea(sys, name) : nullptr;
}

AILOCATOR* TeamGoalLocator(AISys* sys, const char* name) {
    return name && sys ? AISys_GetLocatorPos(sys, name) : nullptr;
}

// Null while no world is current; the gizmo set belongs to the world and is not kept between
// calls.
GizmoSet* TeamGoalGizmos() { return WorldInfo_Current ? WorldInfo_Current->gizmos : nullptr; }

}  // namespace

// Works only for a script that has its own character. The goals are added inside the loop, so a
// script with three "goal=" words makes three calls, in word order.
int32_t AIAction_AddArcadeAIGoal(AISys*, AIScriptInst*, AICreature* creature, char** words,
                                 int32_t count, int32_t firstCall, float) {
    const GameObject* own = AIActionArgs_Own(creature);
    if (!firstCall || !own)
        return 1;
    static const char* const kKeys[] = {"goal="};
    for (int32_t i = 0; words && i < count; ++i) {
        const char* value = nullptr;
        if (AIActionArgs_Key(words[i], kKeys, 1, &value) == 0)
            ArcadeAI_AddGoal(own, value);
    }
    return 1;
}

int32_t AIAction_SetCTFlagGoal(AISys* sys, AIScriptInst* instance, AICreature* creature,
                               char** words, int32_t count, int32_t firstCall, float) {
    if (!firstCall || count < 1 || !words)
        return 1;
    // The -1 and null starting values mean "not given". A repeated key overwrites the earlier
    // value, even when the later name is not found and resolves to null.
    int32_t team = -1, enemy = -1;
    const AILOCATOR* base = nullptr;
    const AILOCATOR* flag = nullptr;
    static const char* const kKeys[] = {"teamID=", "enemyID=", "base=", "flag="};
    for (int32_t i = 0; i < count; ++i) {
        const char* value = nullptr;
        switch (AIActionArgs_Key(words[i], kKeys, 4, &value)) {
            case 0:
                team = TeamGoalTeam(instance, creature, value);
                break;
            case 1:
                enemy = TeamGoalTeam(instance, creature, value);
                break;
            case 2:
                base = TeamGoalLocator(sys, value);
                break;
            case 3:
                flag = TeamGoalLocator(sys, value);
                break;
            default:
                break;
        }
    }
    // All four parts are needed, and a partial goal is dropped without any call. Team 0 is a valid
    // id, hence the test against 0 and not for non-zero.
    if (team >= 0 && enemy >= 0 && base && flag)
        ArcadeAI_SetCTFlagGoal(team, enemy, base, flag);
    return 1;
}

int32_t AIAction_SetGotoArea(AISys* sys, AIScriptInst* instance, AICreature* creature, char** words,
                             int32_t count, int32_t firstCall, float) {
    if (!firstCall)
        return 1;
    // Stays -1 unless a usable "teamID=" is read, which later keeps a level script without a team
    // from setting anything.
    int32_t team = -1;
    const AIAREA* area = nullptr;
    const AILOCATOR* locator = nullptr;
    bool critical = false;
    static const char* const kKeys[] = {"teamID=", "area=", "locator=", "critical"};
    for (int32_t i = 0; words && i < count; ++i) {
        const char* value = nullptr;
        switch (AIActionArgs_Key(words[i], kKeys, 4, &value)) {
            case 0:
                team = TeamGoalTeam(instance, creature, value);
                break;
            case 1:
                area = TeamGoalArea(sys, value);
                break;
            case 2:
                locator = TeamGoalLocator(sys, value);
                break;
            case 3:
                critical = true;
                break;
            default:
                break;
        }
    }
    // The script's own character takes precedence: when there is one, a "teamID=" word is read but
    // has no effect. The area and the locator are passed on as they stand, so either may be null
    // if it was not named or not found.
    if (const GameObject* own = AIActionArgs_Own(creature))
        ArcadeAI_SetGotoArea(own, area, locator, critical);
    else if (team >= 0)
        ArcadeAI_SetTeamGotoArea(team, area, locator, critical);
    return 1;
}

int32_t AIAction_DisableGotoArea(AISys*, AIScriptInst* instance, AICreature* creature, char** words,
                                 int32_t count, int32_t firstCall, float) {
    if (!firstCall)
        return 1;
    // A missing "teamID=" needs no check of its own, because null text comes back as team -1.
    const int32_t team =
        TeamGoalTeam(instance, creature, AIActionArgs_Find(words, count, "teamID="));
    // Null for both area and locator, with critical off, is how a go-to area is cleared. The
    // choice between character and team follows the same order as in SetGotoArea, so the same
    // script can undo what it set.
    if (const GameObject* own = AIActionArgs_Own(creature))
        ArcadeAI_SetGotoArea(own, nullptr, nullptr, false);
    else if (team >= 0)
        ArcadeAI_SetTeamGotoArea(team, nullptr, nullptr, false);
    return 1;
}

int32_t AIAction_AddAvoidArea(AISys* sys, AIScriptInst*, AICreature* creature, char** words,
                              int32_t count, int32_t firstCall, float) {
    // A script with its own character leaves here, which is why the calls below pass null where a
    // character would go.
    if (!firstCall || AIActionArgs_Own(creature))
        return 1;
    const AIAREA* area = nullptr;
    bool fatal = false;
    static const char* const kKeys[] = {"area=", "fatal", "locator="};
    for (int32_t i = 0; words && i < count; ++i) {
        const char* value = nullptr;
        switch (AIActionArgs_Key(words[i], kKeys, 3, &value)) {
            case 0:
                area = TeamGoalArea(sys, value);
                break;
            case 1:
                fatal = true;
                break;
            case 2:
                // Uses the area read so far, so "area=" has to come before the "locator=" words
                // that belong to it. Several locators may follow one area, and each found one adds
                // a safe position.
                if (const AILOCATOR* locator = TeamGoalLocator(sys, value))
                    ArcadeAI_AddSafePosition(nullptr, area, locator);
                break;
            default:
                break;
        }
    }
    // Made once, after the loop, so "fatal" may stand before or after "area=". With several
    // "area=" words only the last one reaches this call.
    ArcadeAI_AddAvoidArea(nullptr, area, fatal);
    return 1;
}

int32_t AIAction_DisableAvoidArea(AISys* sys, AIScriptInst*, AICreature* creature, char** words,
                                  int32_t count, int32_t firstCall, float) {
    if (!firstCall || AIActionArgs_Own(creature))
        return 1;
    static const char* const kKeys[] = {"area="};
    for (int32_t i = 0; words && i < count; ++i) {
        const char* value = nullptr;
        // Each area is handled as it is read, so one action can disable several; a name that is
        // not found is skipped and the rest still run.
        if (AIActionArgs_Key(words[i], kKeys, 1, &value) == 0)
            if (const AIAREA* area = TeamGoalArea(sys, value))
                ArcadeAI_DisableAvoidArea(nullptr, area);
    }
    return 1;
}

int32_t AIAction_AddTriggeredArea(AISys* sys, AIScriptInst*, AICreature*, char** words,
                                  int32_t count, int32_t firstCall, float) {
    if (!firstCall)
        return 1;
    // Carries the current area from word to word. In "area=A switch=S1 switch=S2 area=B
    // switch=S3", S1 and S2 are bound to A and S3 to B.
    const AIAREA* area = nullptr;
    static const char* const kKeys[] = {"area=", "switch="};
    for (int32_t i = 0; words && i < count; ++i) {
        const char* value = nullptr;
        switch (AIActionArgs_Key(words[i], kKeys, 2, &value)) {
            case 0:
                area = TeamGoalArea(sys, value);
                // An unknown name has also reset the current area to null, so the switches after
                // it are ignored and not bound to the previous area.
                if (area)
                    ArcadeAI_AddTriggeredArea(area);
                break;
            case 1: {
                // The kind -1 searches gizmos of every kind, as a switch may be any of them.
                GIZMO* gizmo = Gizmos_FindByName(TeamGoalGizmos(), -1, value);
                if (gizmo && area)
                    ArcadeAI_AddAreaSwitch(area, gizmo);
                break;
            }
            default:
                break;
        }
    }
    return 1;
}

int32_t AIAction_AddDefendPos(AISys* sys, AIScriptInst* instance, AICreature* creature,
                              char** words, int32_t count, int32_t firstCall, float) {
    if (!firstCall || count < 1 || !words)
        return 1;
    int32_t team = -1;
    const AILOCATOR* locator = nullptr;
    static const char* const kKeys[] = {"teamID=", "locator="};
    for (int32_t i = 0; i < count; ++i) {
        const char* value = nullptr;
        switch (AIActionArgs_Key(words[i], kKeys, 2, &value)) {
            case 0:
                team = TeamGoalTeam(instance, creature, value);
                break;
            case 1:
                locator = TeamGoalLocator(sys, value);
                break;
            default:
                break;
        }
    }
    // Both parts are required; the check waits until after the loop so that they may come in
    // either order.
    if (team >= 0 && locator)
        ArcadeAI_AddDefendPos(team, locator);
    return 1;
}

int32_t AIAction_SetGizmoAvoid(AISys*, AIScriptInst*, AICreature*, char** words, int32_t count,
                               int32_t firstCall, float) {
    GizmoSet* gizmos = TeamGoalGizmos();
    if (!firstCall || !gizmos || count < 1 || !words)
        return 1;
    const char* name = nullptr;
    // On unless the word "FALSE" appears, at any position among the words.
    int32_t value = 1;
    static const char* const kKeys[] = {"name="};
    for (int32_t i = 0; i < count; ++i) {
        const char* v = nullptr;
        if (AIActionArgs_Key(words[i], kKeys, 1, &v) == 0)
            name = v;
        else if (AIActionArgs_Is(words[i], "FALSE"))
            value = 0;
    }
    // A missing name and a name that matches no gizmo both end as null here and change nothing.
    if (GizmoBase* gizmo = name ? Gizmos_FindObjectByName(gizmos, -1, name) : nullptr)
        gizmo->SetAnimUpdating(value);
    return 1;
}

int32_t AIAction_BlockEdgeGroup(AISys* sys, AIScriptInst*, AICreature*, char** words, int32_t count,
                                int32_t firstCall, float) {
    if (!firstCall)
        return 1;
    const char* name = nullptr;
    int32_t value = 1;
    // "permanent" is listed so that it is recognised as a key, but neither branch below acts on
    // it.
    static const char* const kKeys[] = {"name", "permanent"};
    for (int32_t i = 0; words && i < count; ++i) {
        const char* v = nullptr;
        const int32_t key = AIActionArgs_Key(words[i], kKeys, 2, &v);
        if (key == 0)
            name = v;
        else if (key < 0 && AIActionArgs_Is(words[i], "FALSE"))
            value = 0;
    }
    // Checks the system, its manager and the name in that order before the lookup, so a level
    // without a manager simply finds no group.
    Game_ConvexEdgePtrList* group =
        sys && sys->manager && name ? sys->manager->FindEdgeGroupByName(name) : nullptr;
    if (!group)
        return 1;
    // The same flag is set and cleared, so running the action again with "FALSE" reopens the
    // group, whether or not "permanent" was written.
    if (value)
        group->SetEdgeFlags(kConvexEdgePermBlock);
    else
        group->ClearEdgeFlags(kConvexEdgePermBlock);
    return 1;
}
