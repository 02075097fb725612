/*
 * Turns the words of a script line into a change to the running level. Typically the words are
 * read in a loop into locals, the named thing is looked up in the current world or the AI system,
 * and the change is made after the loop, so a switch word counts on either side of the name. The
 * return value steers the script: 1 lets it go on, 0 has the action called again. Node positions
 * and link flags are written between AIThread_Lock and AIThread_Unlock, because the AI thread
 * shares them.
 */
#include "game/aiactions/GizmoDoorActions.h"

#include "davade/qocore/qostr.h"
#include "dovidaz/ai/AIPaths.h"
#include "dovidaz/ai/AISys.h"
#include "dovidaz/ai/RouteLookups.h"
#include "game/ai/AICapability.h"
#include "game/ai/AIGameLevel.h"
#include "game/ai/NamedRoutes.h"
#include "game/characters/CharAnimPlayer.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/RemoteControl.h"
#include "game/characters/gameobject.h"
#include "game/flow/GameCamera.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/GizTechno.h"
#include "game/gizmokinds/LAGizmoKindSeams.h"
#include "game/gizmokinds/doors/Doors.h"
#include "game/gizmokinds/flocks/Flocks.h"
#include "game/gizmos/GizFind.h"
#include "game/gizmos/GizTypes.h"
#include "game/gizmos/KindSet.h"
#include "game/gizmos/gizmomanager.h"
#include "game/hud/LevelPaths.h"
#include "game/hud/TrackedPairs.h"
#include "game/levels/LevelScriptParams.h"

#include <cstring>

namespace {

// Null while no world is current, so callers test the result before they search it.
GizmoSet* GizmoDoorGizmos() { return WorldInfo_Current ? WorldInfo_Current->gizmos : nullptr; }

// "GizmoActivate" and "GizmoSetVisibility": the gizmo the words name and
// the value they give, switched or shown.
void GizmoDoorSwitch(AICreature* creature, char** words, int32_t count, bool visibility) {
    GizmoSet* gizmos = GizmoDoorGizmos();
    if (!gizmos || !words)
        return;
    GIZMO* gizmo = nullptr;
    int32_t value = 1;
    static const char* const kKeys[] = {"name=", "my_gizmo"};
    // Each lookup runs as its word is read, so the last word that names a gizmo decides. A "name="
    // that finds nothing also replaces an earlier hit, while "my_gizmo" without an own gizmo
    // leaves it.
    for (int32_t i = 0; i < count; ++i) {
        const char* v = nullptr;
        switch (AIActionArgs_Key(words[i], kKeys, 2, &v)) {
            case 0:
                // -1 limits the search to no kind, so a gizmo of any kind can match.
                gizmo = Gizmos_FindByName(gizmos, -1, v);
                break;
            case 1:
                if (GameObject* own = AIActionArgs_Own(creature); own && own->myGizmo)
                    gizmo = own->myGizmo;
                break;
            default:
                // "name=FALSE" is caught by the key above and names a gizmo; the bare word is what
                // turns the value from 1 to 0.
                if (AIActionArgs_Is(words[i], "FALSE"))
                    value = 0;
                break;
        }
    }
    if (!gizmo)
        return;
    if (visibility)
        Gizmo_SetVisibility(gizmos, gizmo, value);
    else
        Gizmo_Activate(gizmos, gizmo, value);
}

}  // namespace

// Later calls return 1 without parsing, so the gizmo is switched once per run of the line.
int32_t AIAction_GizmoActivate(AISys*, AIScriptInst*, AICreature* creature, char** words,
                               int32_t count, int32_t firstCall, float) {
    if (firstCall && count > 0)
        GizmoDoorSwitch(creature, words, count, false);
    return 1;
}

// Shares its parser with GizmoActivate; the last argument alone decides which of the two gizmo
// calls is made.
int32_t AIAction_GizmoSetVisibility(AISys*, AIScriptInst*, AICreature* creature, char** words,
                                    int32_t count, int32_t firstCall, float) {
    if (firstCall && count > 0)
        GizmoDoorSwitch(creature, words, count, true);
    return 1;
}

// "FALSE" is one of the keys here, not a whole-word test as in GizmoDoorSwitch. The door is
// switched after the loop, so "FALSE" may come before or after the name.
int32_t AIAction_ActivateDoor(AISys*, AIScriptInst*, AICreature*, char** words, int32_t count,
                              int32_t firstCall, float) {
    if (!firstCall || count < 1 || !words || !WorldInfo_Current)
        return 1;
    GizmoDoor* door = nullptr;
    int32_t value = 1;
    static const char* const kKeys[] = {"name=", "FALSE"};
    for (int32_t i = 0; i < count; ++i) {
        const char* v = nullptr;
        switch (AIActionArgs_Key(words[i], kKeys, 2, &v)) {
            case 0:
                door = Doors_FindByName(WorldInfo_Current, v);
                break;
            case 1:
                value = 0;
                break;
            default:
                break;
        }
    }
    if (door)
        door->SetActive(value);
    return 1;
}

// firstCall is ignored on purpose of the waiting: after a 0 the next call parses the line afresh
// and looks for the station again. Nothing is changed before the station is found, so a waiting
// call leaves no trace.
int32_t AIAction_ChangeTechnoTgt(AISys*, AIScriptInst*, AICreature*, char** words, int32_t count,
                                 int32_t, float) {
    if (count < 1 || !words)
        return 0;
    static const struct {
        const char* word;
        int32_t value;
    } kModes[] = {{"Move_Waggle", 1},
                  {"Move_Spin", 2},
                  {"Move_Horizontal", 4},
                  {"Move_Vertical", 3},
                  {"Move_Hold", 0}},
      kKinds[] = {{"GIZMO", kTechnoTargetGizmo},
                  {"HSPECIAL", kTechnoTargetSpecial},
                  {"CREATURE", kTechnoTargetCharacter},
                  {"NO_TARGET", -1}};
    const char* technoName = nullptr;
    const char* targetName = nullptr;
    // A mode of -1 means no move word was given, which keeps that case apart from "Move_Hold",
    // whose value is 0. For the kind, -1 is a real choice ("NO_TARGET") and 0 is the default
    // without a kind word.
    int32_t mode = -1, kind = 0;
    static const char* const kKeys[] = {"techno=", "target="};
    for (int32_t i = 0; i < count; ++i) {
        const char* v = nullptr;
        switch (AIActionArgs_Key(words[i], kKeys, 2, &v)) {
            case 0:
                technoName = v;
                continue;
            case 1:
                targetName = v;
                continue;
            default:
                break;
        }
        // Words with a key have already left through continue, so a station or target that happens
        // to be called "GIZMO" cannot change the kind here.
        for (const auto& m : kModes)
            if (AIActionArgs_Is(words[i], m.word))
                mode = m.value;
        for (const auto& k : kKinds)
            if (AIActionArgs_Is(words[i], k.word))
                kind = k.value;
    }
    // "techno=a Move_Spin" stops here with 0, before the mode is applied: the kind is still 0 and
    // there is no target name. With "NO_TARGET" added the kind is -1 and the line goes on.
    if (!technoName || (!targetName && kind != -1))
        return 0;
    GizmoSet* gizmos = GizmoDoorGizmos();
    const int32_t technoKind = GizmoKinds_IndexByName("Techno");
    // Both guards must hold before the search: a world with gizmos, and a kind index that is not
    // negative.
    TechnoGizmo* techno =
        gizmos && technoKind >= 0
            ? TechnoGizmo_Of(Gizmos_FindObjectByName(gizmos, technoKind, technoName))
            : nullptr;
    if (!techno)
        return 0;
    // Applied before the target search, so the new move style stays even when no target is found.
    if (mode >= 0)
        TechnoGizmo_SetMoveStyle(techno, mode);
    if (kind == -1) {
        // The release hands back the object the station was controlling, if there was one, and its
        // animation control is reset here. Starting from null makes the test below valid when
        // nothing is handed back.
        GameObject* controlled = nullptr;
        TechnoTarget_Release(techno, 0, &controlled);
        if (controlled)
            CharAnimCtrl_Reset(&controlled->stateBlock, -1);
        // Emptied before the copies below are taken, so a failed search after "NO_TARGET" falls
        // back to no target and not to the old one.
        techno->target = nullptr;
        techno->targetName[0] = 0;
        techno->linkFlags = uint8_t(techno->linkFlags & ~0x02);
        techno->targetKind = 0;
        // "NO_TARGET" is accepted without "target=", so the pointer may still be null here and
        // must be replaced before the name is copied.
        targetName = "";
    }
    // The name needs a real copy, not a pointer, because the station's own buffer is overwritten
    // with the new name before the search.
    void* savedTarget = techno->target;
    char savedName[kTechnoTargetNameSize];
    AIActionArgs_CopyName(savedName, kTechnoTargetNameSize, techno->targetName);
    const uint8_t savedBit = uint8_t(techno->linkFlags & 0x02);
    // The kind is stored in 8 bits, so -1 is passed as 255.
    const uint8_t requested = kind == -1 ? 255 : uint8_t(kind);
    techno->target = nullptr;
    AIActionArgs_CopyName(techno->targetName, 16, targetName);
    techno->linkFlags = uint8_t(techno->linkFlags & ~0x02);
    techno->targetKind = requested;
    // The blend starts from the current view and before the search, so it runs whether or not a
    // target is found.
    GameCam_BlendFromCurrent(&GameCam_Main, kChangeTechnoBlend, 0.0f, 0);
    if (TechnoTarget_Resolve(WorldInfo_Current, techno))
        return 1;
    // Second try with the same name but kind 0: a name given with "HSPECIAL" that is not found as
    // that kind gets another chance here.
    techno->targetKind = 0;
    if (TechnoTarget_Resolve(WorldInfo_Current, techno))
        return 1;
    AIActionArgs_CopyName(techno->targetName, kTechnoTargetNameSize, savedName);
    techno->linkFlags = uint8_t(techno->linkFlags | savedBit);
    techno->target = savedTarget;
    techno->targetKind = requested;
    return 1;
}

int32_t AIAction_SetFlockAntinodeActive(AISys*, AIScriptInst*, AICreature*, char** words,
                                        int32_t count, int32_t firstCall, float) {
    if (!firstCall || count < 1 || !words)
        return 1;
    FlockAntinode* node = nullptr;
    int32_t value = 1;
    static const char* const kKeys[] = {"name="};
    for (int32_t i = 0; i < count; ++i) {
        const char* v = nullptr;
        if (AIActionArgs_Key(words[i], kKeys, 1, &v) == 0)
            node = FlockAntinode_FindByName(v);
        else if (AIActionArgs_Is(words[i], "FALSE"))
            value = 0;
    }
    // The node is null when no name was given or the last one matched nothing; the line then
    // finishes without a change.
    if (node)
        FlockAntinode_SetActive(node, value);
    return 1;
}

int32_t AIAction_MoveNode(AISys* sys, AIScriptInst* instance, AICreature* creature, char** words,
                          int32_t count, int32_t firstCall, float) {
    if (!firstCall || count < 1 || !words || !sys)
        return 1;
    // Marks a coordinate the line did not give; a node cannot be sent to exactly this value.
    constexpr float kUnset = 1e9f;
    const char* name = nullptr;
    float at[3] = {kUnset, kUnset, kUnset};
    static const char* const kKeys[] = {"node=", "x=", "y=", "z="};
    for (int32_t i = 0; i < count; ++i) {
        const char* v = nullptr;
        // Key 0 is the node's name and keys 1 to 3 are the axes, so key - 1 is the array index:
        // "y=" is key 2 and fills at[1].
        const int32_t key = AIActionArgs_Key(words[i], kKeys, 4, &v);
        if (key == 0)
            name = v;
        else if (key > 0)
            at[key - 1] = AIActionArgs_Number(instance, creature, v);
    }
    AIPath* path = sys->paths.levelPath;
    AIPathNode* node = name ? AIPath_FindNode(sys, path, name) : nullptr;
    if (!node)
        return 1;
    // The route search reads node positions on the AI thread.
    AIThread_Lock();
    // With "node=a y=5" x and z keep their present values and only y becomes 5. The reads of the
    // old position are inside the lock too.
    node->position.Set(at[0] != kUnset ? at[0] : node->position.x,
                       at[1] != kUnset ? at[1] : node->position.y,
                       at[2] != kUnset ? at[2] : node->position.z, 1.0f);
    AIThread_Unlock();
    // Must follow the write above, since the links are brought in line with the node's new
    // position.
    AIPath_UpdateConnections(path, node);
    return 1;
}

int32_t AIAction_SetPathCnxFlag(AISys* sys, AIScriptInst*, AICreature*, char** words, int32_t count,
                                int32_t firstCall, float) {
    if (!firstCall || count < 1 || !words || !sys || !sys->paths.levelPath)
        return 1;
    // Looked up by name so that the loop can recognise this pair and collect the partner of each
    // in opposite.
    const uint32_t jumpNow = Capability_FromName("JumpNow");
    const uint32_t dontJumpNow = Capability_FromName("DontJumpNow");
    const char* from = nullptr;
    const char* to = nullptr;
    uint32_t flags = 0, opposite = 0;
    bool set = true, bothWays = false;
    static const char* const kKeys[] = {"from", "to"};
    for (int32_t i = 0; i < count; ++i) {
        const char* v = nullptr;
        const int32_t key = AIActionArgs_Key(words[i], kKeys, 2, &v);
        if (key == 0) {
            from = v;
            continue;
        }
        if (key == 1) {
            to = v;
            continue;
        }
        // Zero means the word is no flag name; only then is it tried as "bothways" or "FALSE".
        if (const uint32_t bit = Capability_FromName(words[i])) {
            flags |= bit;
            if (bit == jumpNow)
                opposite |= dontJumpNow;
            else if (bit == dontJumpNow)
                opposite |= jumpNow;
            // This flag implies "bothways", and it does so for the whole line: other flags named
            // beside it are changed in both directions as well.
            if (bit & kPathCnxBothWaysFlag)
                bothWays = true;
        } else if (AIActionArgs_Is(words[i], "bothways")) {
            bothWays = true;
        } else if (AIActionArgs_Is(words[i], "FALSE")) {
            set = false;
        }
    }
    if (!from || !to)
        return 1;
    int32_t direction = 0;
    // The link is found from its two end names; direction reports which end the start name
    // matched, and so which of the two flag words leads away from it.
    AIPathConnection* link =
        AIPath_FindConnectionByNames(sys, sys->paths.levelPath, from, to, &direction);
    if (!link)
        return 1;
    // direction 1: the start node is node B, so the way from it is kindA.
    uint32_t* ahead = direction ? &link->kindA : &link->kindB;
    uint32_t* back = direction ? &link->kindB : &link->kindA;
    AIThread_Lock();
    // Without "bothways" the second entry is null and skipped, so the way back keeps its flags.
    for (uint32_t* word : {ahead, bothWays ? back : nullptr}) {
        if (!word)
            continue;
        // Setting "JumpNow" on a word that holds "DontJumpNow" adds the first and removes the
        // second. Clearing removes just the named flags and does not set the partner.
        if (set)
            *word = (*word | flags) & ~opposite;
        else
            *word &= ~flags;
    }
    AIThread_Unlock();
    return 1;
}

// Everything is looked up first and a slot is taken only afterwards, so a line without a valid
// script, or with no slot left, leaves the slot table as it was.
int32_t AIAction_AddScriptProcessor(AISys* sys, AIScriptInst* instance, AICreature* creature,
                                    char** words, int32_t count, int32_t firstCall, float) {
    if (!firstCall || count < 1 || !words || !sys)
        return 1;
    AIScript* script = nullptr;
    const char* name = nullptr;
    AILOCATORSET* locatorSet = nullptr;
    AILOCATOR* locator = nullptr;
    AIAREA* area = nullptr;
    const LevelPath* spline = nullptr;
    int32_t setNumber = 0;
    // The name points into the text of the same element, so an element must stay where it is once
    // filled. A null name marks one that holds no usable parameter.
    struct {
        char text[kScriptProcessorParamText + 1];
        const char* name;
        float value;
    } params[kScriptProcessorParams] = {};
    int32_t paramCount = 0;
    static const char* const kKeys[] = {
        "script=", "name=", "area=", "locator_set=", "locator=", "set=", "spline=", "param"};
    for (int32_t i = 0; i < count; ++i) {
        const char* v = nullptr;
        switch (AIActionArgs_Key(words[i], kKeys, 8, &v)) {
            case 0:
                script = AIScript_Find(sys, v, false, true, true);
                break;
            case 1:
                name = v;
                break;
            case 2:
                area = AISys_FindTriggerArea(sys, v);
                break;
            case 3:
                locatorSet = AISys_FindLocatorSet(sys, v);
                break;
            case 4:
                locator = AISys_GetLocatorPos(sys, v);
                break;
            case 5: {
                const float set = AIActionArgs_Number(instance, creature, v);
                // The range is tested on the float, because converting an out-of-range float to an
                // integer is undefined. Values outside 0 to kAIActionSets become 0, and fractions
                // are cut off.
                setNumber = set >= 0.0f && set <= float(kAIActionSets) ? int32_t(set) : 0;
                break;
            }
            case 6:
                spline = WorldInfo_Current
                             ? Level_FindSplineByName(WorldInfo_Current->levelScene, v)
                             : nullptr;
                break;
            case 7: {
                // Further "param" words are ignored once the array is full.
                if (paramCount >= kScriptProcessorParams)
                    break;
                auto& p = params[paramCount++];
                AIActionArgs_CopyName(p.text, int32_t(sizeof p.text), v);
                // The text is split in place: "speed=2.5" becomes the name "speed", and "2.5" is
                // read as the number. Without "=" the element still uses up a place but keeps its
                // null name.
                if (char* equals = std::strchr(p.text, '=')) {
                    *equals = 0;
                    p.name = p.text;
                    p.value = AIActionArgs_Number(instance, creature, equals + 1);
                }
                break;
            }
            default:
                break;
        }
    }
    AIGameLevelScripts& slots = AIGame_LevelScripts;
    if (!script || slots.count < 0 || slots.count >= kAIGameLevelSlots)
        return 1;
    AIGameLevelSlot& slot = slots.slots[slots.count];
    // Resets the whole slot first, so nothing from an earlier use shows through in fields this
    // line does not set.
    slot = AIGameLevelSlot{};
    AIScriptInst_Start(sys, nullptr, &slot.instance, nullptr, nullptr, nullptr, false, script,
                       nullptr);
    slot.locatorSet = locatorSet;
    slot.setNumber = setNumber;
    slot.locator = locator;
    slot.area = area;
    slot.spline = spline;
    if (name) {
        AIActionArgs_CopyName(slot.name, int32_t(sizeof slot.name), name);
        // Level values go in first and the "param" words after them, so a "param" wins where both
        // set the same parameter.
        if (const LevelScriptParam* levelParams = LevelScriptParams_Find(name))
            for (int32_t p = 0; p < 4; ++p)
                slot.instance.params[p] = levelParams->values[p];
    }
    for (int32_t i = 0; i < paramCount; ++i)
        for (int32_t p = 0; params[i].name && p < 4; ++p)
            if (script->params[p].name && QoStrICmp(script->params[p].name, params[i].name) == 0)
                slot.instance.params[p] = params[i].value;
    // Counted only once the slot is filled, and before the relink below, which therefore runs with
    // the new slot included.
    ++slots.count;
    if (WorldInfo* world = WorldInfo_Current)
        Gizmos_RelinkAll(world->gizmos, world->gizFlow, world);
    return 1;
}

// Runs without a firstCall test; a repeated call would write the same values again.
int32_t AIAction_ChangeSpecialRoute(AISys*, AIScriptInst*, AICreature*, char** words, int32_t count,
                                    int32_t, float) {
    if (count < 1 || !words)
        return 1;
    SpecialRoute* route = nullptr;
    int32_t index = 0;
    bool clear = false, restore = false;
    static const char* const kKeys[] = {"route_name=", "clear_users", "restore_users"};
    for (int32_t i = 0; i < count; ++i) {
        const char* v = nullptr;
        switch (AIActionArgs_Key(words[i], kKeys, 3, &v)) {
            case 0:
                route = SpecialRoute_FindByName(v, &index);
                break;
            case 1:
                clear = true;
                break;
            case 2:
                restore = true;
                break;
            default:
                break;
        }
    }
    if (!route || (!clear && !restore))
        return 1;
    // "clear_users" wins when both words are given.
    if (clear) {
        route->current[0] = route->current[1] = 0;
    } else {
        route->current[0] = route->stored[0];
        route->current[1] = route->stored[1];
        // A negative second stored word makes both current words -1: stored 5 and -1 gives -1 and
        // -1, not 5 and -1.
        if (route->stored[1] < 0)
            route->current[0] = route->current[1] = -1;
    }
    // One bit per route in a 16-bit mask, so the index has to be 0 to 15; route 3 is 0x0008.
    const uint16_t bit = uint16_t(1u << index);
    for (GameObject* c : PlayerCharacters) {
        // Empty slots and characters lacking either flag are passed over and keep their mask.
        if (!c || !(c->charFlags & kCharFlagInUse) || !(c->charFlags & kCharFlagActive))
            continue;
        if (clear) {
            // Taking the permission away is not enough for a character already on this route, so
            // its current route is dropped too. Restoring gives the permission back but puts
            // nobody on the route.
            c->ai.specialRouteMask = uint16_t(c->ai.specialRouteMask & ~bit);
            if (c->ai.specialRoute == index)
                c->ai.specialRoute = kSpecialRouteNone;
        } else {
            c->ai.specialRouteMask = uint16_t(c->ai.specialRouteMask | bit);
        }
    }
    return 1;
}

// A script without an own object gets 1 and moves on.
int32_t AIAction_ProbeMekkin(AISys*, AIScriptInst*, AICreature* creature, char**, int32_t, int32_t,
                             float) {
    return AIActionArgs_Own(creature) ? 0 : 1;
}

int32_t AIAction_ResetMonkeyBanana(AISys*, AIScriptInst*, AICreature* creature, char**, int32_t,
                                   int32_t firstCall, float) {
    if (firstCall)
        TrackedPairs_Reset(AIActionArgs_Own(creature));
    return 1;
}
