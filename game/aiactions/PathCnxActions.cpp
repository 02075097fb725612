/*
 * Runs the script lines that move characters between AI routes and that attach controllers or
 * helper links to route connections. An action reads its words into locals, resolves the names to
 * routes, links or gizmos, and then makes its change, so the words may come in any order. A return
 * of 1 ends the script line and 0 has it called again, which the two GoTo actions use to wait. The
 * route in sys->paths.levelPath is the shared state: SetLevelPath replaces it, while SetPath,
 * CnxHelper and the GoTo actions read it when they run.
 */
#include "game/aiactions/PathCnxActions.h"

#include "davade/qocore/qostr.h"
#include "dovidaz/ai/AIPaths.h"
#include "dovidaz/ai/AIPlugs.h"
#include "dovidaz/ai/AISys.h"
#include "dovidaz/ai/RouteJoin.h"
#include "dovidaz/ai/RouteLookups.h"
#include "dovidaz/ai/RouteMove.h"
#include "game/ai/AIPathControl.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/flow/gameflow.h"
#include "game/gizmos/GizFind.h"
#include "game/gizmos/GizTypes.h"
#include "game/interactions/PathCnxHelpers.h"

#include <cmath>
#include <cstdlib>

namespace {

// Puts the character on the route and has it follow it.
void PathCnxFollow(AISys* sys, GameObject* c, AIPath* route) {
    // The route is set even without an AI system or a body; just the following step needs both.
    AICreature_SetRoute(&c->ai, route);
    if (sys && c->ai.body)
        AICreature_FollowRoute(sys, c->ai.body, &c->ai, kPathCnxFollowSteps, true);
}

// One end of a frame range: "lastframe" -1, "lastframe-1" -2, else the
// number (0 for none).
int32_t PathCnxFrame(const char* text) {
    // The two names become negative marks because the real last frame is not known here; the
    // controller gets the mark in place of a number.
    if (QoStrICmp(text, "lastframe") == 0)
        return -1;
    if (QoStrICmp(text, "lastframe-1") == 0)
        return -2;
    // Text without digits gives 0. Numbers above kPathCtlMaxSteps are cut to it and those below -2
    // become 0, so "-5" gives 0, while a written "-1" or "-2" passes through and means the same as
    // the name.
    const long v = std::strtol(text, nullptr, 10);
    return v > kPathCtlMaxSteps ? kPathCtlMaxSteps : v < -2 ? 0 : int32_t(v);
}

// "on_frames=<first>to<last>": the range added to the controller's open
// steps when it runs forwards (or ends at the last frames).
void PathCnxFrames(AIPathController* controller, const char* value) {
    // Works on a copy, since the split below writes a terminator into the text and the script's
    // own words must stay whole.
    char text[64];
    AIActionArgs_CopyName(text, int32_t(sizeof text), value);
    char* to = QoStrIStr(text, "to");
    if (!to)
        return;
    *to = 0;
    // "10to25" is now "10" and, two characters past the split, "25", giving 10 and 25.
    const int32_t first = PathCnxFrame(text);
    const int32_t last = PathCnxFrame(to + 2);
    // The end marks are negative and would fail the plain comparison, so they are let through by
    // name: "10tolastframe" gives 10 and -1 and is added, whereas "25to10" is dropped.
    if (last >= first || last == -1 || last == -2)
        AIPathController_SetOpenSteps(controller, first, last);
}

}  // namespace

// Gathers the words in one pass, creates the controller, and then makes a second pass for the
// frame ranges, which need a controller to be added to. Each path returns 1, so the line does not
// wait.
int32_t AIAction_CnxController(AISys* sys, AIScriptInst*, AICreature*, char** words, int32_t count,
                               int32_t, float) {
    WorldInfo* world = WorldInfo_Current;
    if (!words || count < 1)
        return 1;
    // These values are indexes into kKeys, so the two lists must keep the same order. kObjects is
    // 9, the place of "obj="; "lift=" at 12 therefore takes row 3 of kObjectKinds, kPathCtlLift.
    enum : int32_t {
        kOnFrames,
        kFrom,
        kTo,
        kEdgeGroup,
        kPathName,
        kCheckVisible,
        kBothWays,
        kOnFlag,
        kOffFlag,
        kObjects,  // the object keys follow, in kObjectKinds' order
    };
    static const char* const kKeys[] = {
        "on_frames", "from=",   "to=",         "edgegroup=",    "pathname=", "CheckVisible",
        "bothways",  "on_flag", "off_flag",    "obj=",          "cutscene=", "buildit=",
        "lift=",     "digfix=", "fakeanimid=", "gizmo_output=", "gizmo=",    "flowbox=",
        "blowup=",   "force=",  "obstacle=",   "zipup=",        "grapple=",  "xzrange="};
    // The controller kind of each object key; -1 for "gizmo_output=".
    static const int32_t kObjectKinds[] = {kPathCtlSpecial,
                                           kPathCtlSecondSpecial,
                                           kPathCtlBuildIt,
                                           kPathCtlLift,
                                           kPathCtlDig,
                                           kPathCtlCounter,
                                           -1,
                                           kPathCtlGizmoOutput,
                                           kPathCtlFlowBox,
                                           kPathCtlBlowUp,
                                           kPathCtlMagic,
                                           kPathCtlObstacle,
                                           kPathCtlGiven,
                                           kPathCtlGrapple,
                                           kPathCtlRange};
    constexpr int32_t kKeyCount = int32_t(sizeof kKeys / sizeof kKeys[0]);
    // Holds now as 24 = 9 + 15. It stops the build when a key is added without its kind, but it
    // compares sizes alone and does not notice two swapped entries.
    static_assert(kKeyCount == kObjects + int32_t(sizeof kObjectKinds / sizeof kObjectKinds[0]));
    const char* from = nullptr;
    const char* to = nullptr;
    const char* edgeGroup = nullptr;
    const char* objectName = nullptr;
    AIPath* route = nullptr;
    int32_t kind = 0, output = 0;
    float index = 0.0f;
    uint32_t onFlags = 0, offFlags = 0;
    uint16_t flags = 0;
    for (int32_t i = 0; i < count; ++i) {
        const char* word = words[i];
        const char* v = nullptr;
        const int32_t key = AIActionArgs_Key(word, kKeys, kKeyCount, &v);
        switch (key) {
            case kFrom:
                from = v;
                break;
            case kTo:
                to = v;
                break;
            case kEdgeGroup:
                edgeGroup = v;
                break;
            case kPathName:
                route = AISys_FindPath(sys, v);
                break;
            case kCheckVisible:
                flags |= kPathCtlCheckUsable;
                break;
            case kBothWays:
                flags |= kPathCtlBothWays;
                break;
            // Both keys share this branch and differ in the length skipped, the obstacle bit and
            // the mask they fill.
            case kOnFlag:
            case kOffFlag: {
                // The value after "on_flag=" or "off_flag=".
                const char* value = AIActionArgs_After(word, key == kOnFlag ? 8 : 9);
                // The two obstacle words act on a bit of the controller's flags, not on the masks.
                // As flags starts at 0, "OBSTACLE_CLOSED" has an effect just when an earlier word
                // of the same key set the bit. Other names are combined, so several "on_flag="
                // words add up in onFlags.
                const uint16_t bit = key == kOnFlag ? kPathCtlObstacleOpen : kPathCtlObstacleShut;
                if (QoStrIStr(value, "OBSTACLE_OPEN"))
                    flags |= bit;
                else if (QoStrIStr(value, "OBSTACLE_CLOSED"))
                    flags &= uint16_t(~bit);
                else
                    (key == kOnFlag ? onFlags : offFlags) |= AIPathController_FlagsFromNames(value);
                break;
            }
            default:
                // "on_frames" also arrives here, with key 0, and is passed over until the second
                // loop.
                if (key >= kObjects) {
                    const int32_t objectKind = kObjectKinds[key - kObjects];
                    if (objectKind < 0) {
                        // Leaves kind alone, so the output number can stand before or after the
                        // "gizmo=" word it belongs to.
                        output = int32_t(std::strtol(v, nullptr, 10));
                        break;
                    }
                    kind = objectKind;
                    // These two kinds take a number, not an object: "xzrange=2.5" sets index to
                    // 2.5 and leaves objectName as it was.
                    if (objectKind == kPathCtlCounter || objectKind == kPathCtlRange)
                        index = float(std::strtod(v, nullptr));
                    else
                        objectName = v;
                }
                break;
        }
    }
    // Names that were not given are passed as null, as is the route when there was no "pathname=".
    AIPathController* controller =
        AIPathController_Create(world, route, from, to, edgeGroup, kind, objectName, index, output,
                                (flags & kPathCtlBothWays) ? 1 : 0, nullptr);
    if (!controller)
        return 1;
    // The masks are assigned, but flags is combined, so bits the controller already has from its
    // creation are kept.
    controller->openMask = onFlags;
    controller->closedMask = offFlags;
    controller->flags |= flags;
    if (kind == kPathCtlRange)
        controller->value = index;
    // Each "on_frames" word is applied in turn, so a line can give several ranges. The 10 is the
    // length of "on_frames=".
    for (int32_t i = 0; i < count; ++i)
        if (AIActionArgs_Key(words[i], kKeys, kKeyCount, nullptr) == kOnFrames)
            PathCnxFrames(controller, AIActionArgs_After(words[i], 10));
    return 1;
}

// Finds the route's link by its two end names and ties one kind of object to it. Later calls do
// nothing, so a repeated line does not add the link again.
int32_t AIAction_CnxHelper(AISys* sys, AIScriptInst* instance, AICreature* creature, char** words,
                           int32_t count, int32_t firstCall, float) {
    if (!firstCall || !words || count < 1 || !sys)
        return 1;
    // The case numbers below are positions in this list, and its length is written out as 10 in
    // the lookup; a new key has to change all three places.
    static const char* const kKeys[] = {"pathname=",    "bothways",      "from=",  "to=",
                                        "jump_off_dy=", "grapple=",      "ledge1", "ledge2",
                                        "ledge_dir",    "climb_locator="};
    AIPath* route = sys->paths.levelPath;
    const char* from = nullptr;
    const char* to = nullptr;
    const char* grapple = nullptr;
    const char* ledges[2] = {};
    const char* climb = nullptr;
    bool bothWays = false;
    float jumpOff = 0.0f, ledgeDirection = -1.0f;
    for (int32_t i = 0; i < count; ++i) {
        const char* v = nullptr;
        const int32_t key = AIActionArgs_Key(words[i], kKeys, 10, &v);
        switch (key) {
            case 0:
                // The result replaces the level's route even when it is null, in which case the
                // action ends at the check after the loop and does not fall back to the level's
                // route.
                route = AISys_FindPath(sys, v);
                break;
            case 1:
                bothWays = true;
                break;
            case 2:
                from = v;
                break;
            case 3:
                to = v;
                break;
            case 4:
                jumpOff = AIActionArgs_Number(instance, creature, v);
                break;
            case 5:
                grapple = v;
                break;
            case 6:
            case 7:
                // The ledge's name follows its key and one character.
                ledges[key - 6] = v;
                break;
            case 8:
                ledgeDirection = AIActionArgs_Number(instance, creature, v);
                break;
            case 9:
                climb = v;
                break;
            default:
                break;
        }
    }
    // Both end names are required, since the link is looked up by the pair.
    if (!from || !to || !route)
        return 1;
    int32_t direction = 0;
    AIPathConnection* link = AIPath_FindConnectionByNames(sys, route, from, to, &direction);
    if (!link)
        return 1;
    // Has to follow the lookup, which writes the direction it found into the same variable.
    if (bothWays)
        direction = kCnxHelperBothWays;
    WorldInfo* world = WorldInfo_Current;
    GizmoSet* gizmos = world ? world->gizmos : nullptr;
    // Gives null for a missing gizmo set, an unknown kind (a negative number) or an empty name, so
    // the callers below can pass names on unchecked.
    auto find = [gizmos](const char* kindName, const char* name) -> void* {
        const int32_t kind = GizmoTypes_FindByName(kindName);
        return gizmos && kind >= 0 && name && *name ? Gizmos_FindObjectByName(gizmos, kind, name)
                                                    : nullptr;
    };
    if (grapple) {
        // The entry can be null, so the height is set just when there is one. An infinite or NaN
        // height becomes 0.
        if (AIPathCnxHelperEntry* e = GrappleLink_Add(world, link, direction,
                                                      find("Grapple", grapple), kCnxHelperGrapple))
            e->jumpOffDy = std::isfinite(jumpOff) ? jumpOff : 0.0f;
    } else if (climb) {
        // Neither direction nor "bothways" reaches a climb link; the ledge request below likewise
        // has its direction fixed to both ways.
        ClimbLink_Add(world, link, AISys_GetLocatorPos(sys, climb));
    } else if (ledges[0] || ledges[1]) {
        // The range test keeps the conversion to int within bounds, and truncation goes towards
        // zero: 1.7 gives 1, -0.5 gives 0. A value of 3 or NaN fails the test and gives -1, the
        // same as when "ledge_dir" is left out.
        const LedgeLinkRequest request = {
            world,
            link,
            kCnxHelperBothWays,
            ledges[0] ? find("Ledge", ledges[0]) : nullptr,
            ledges[1] ? find("Ledge", ledges[1]) : nullptr,
            ledgeDirection > -2.0f && ledgeDirection < 2.0f ? int32_t(ledgeDirection) : -1};
        LedgeLink_Add(&request);
    }
    return 1;
}

int32_t AIAction_SetPath(AISys* sys, AIScriptInst*, AICreature* creature, char** words,
                         int32_t count, int32_t, float) {
    if (!sys || !sys->paths.paths)
        return 1;
    // The script's own character is the default; "character=" replaces it, even with null, and
    // then nothing is moved.
    GameObject* target = AIActionArgs_Own(creature);
    AIPath* route = nullptr;
    static const char* const kKeys[] = {"character=", "path=LevelPath", "path"};
    for (int32_t i = 0; words && i < count; ++i) {
        const char* v = nullptr;
        switch (AIActionArgs_Key(words[i], kKeys, 3, &v)) {
            case 0:
                target = AIActionArgs_Character(sys, v);
                break;
            case 1:
                route = sys->paths.levelPath;
                break;
            case 2:
                route = AISys_FindPath(sys, v);
                break;
            default:
                break;
        }
    }
    if (target && route)
        PathCnxFollow(sys, target, route);
    return 1;
}

int32_t AIAction_GoToLevelPath(AISys* sys, AIScriptInst*, AICreature* creature, char**, int32_t,
                               int32_t, float) {
    GameObject* own = AIActionArgs_Own(creature);
    if (!own)
        return 1;
    const AIPath* route = creature->path.path;
    // Returning 0 repeats the check on the next call, until the creature has a route with nodes.
    if (!sys || !route || !route->nodes)
        return 0;
    // A creature already on the level's route is left undisturbed. If the level has no route the
    // action still finishes, without moving it.
    if (route != sys->paths.levelPath && sys->paths.levelPath)
        PathCnxFollow(sys, own, sys->paths.levelPath);
    return 1;
}

// Works in two stages across calls: the first sets up the walk to the joining point, the second
// tests for arrival and switches routes. The joining place is worked out anew on each call and not
// stored, because the level's route may differ by then.
int32_t AIAction_GoToOriginalPath(AISys* sys, AIScriptInst* instance, AICreature* creature,
                                  char** words, int32_t count, int32_t firstCall, float) {
    GameObject* own = AIActionArgs_Own(creature);
    AIPath* original = own ? creature->originalRoute : nullptr;
    if (!original || !instance)
        return 0;
    AIPath* level = sys ? sys->paths.levelPath : nullptr;
    AIPathConnection* link = AIRoute_FirstJoiningLink(original);
    AIRouteJoin join{};
    // scratchCounters[0]: the walk to the joining point has begun.
    if (firstCall || !instance->scratchCounters[0]) {
        // While this stays 0, later calls come back into this branch, so a waiting creature has
        // its gait words and route conditions read again each time.
        instance->scratchCounters[0] = 0;
        if (creature->path.path == original)
            return 1;
        for (int32_t i = 0; words && i < count; ++i)
            if (AIHost_MoveModeWord && words[i])
                AIHost_MoveModeWord(words[i], &creature->moveMode);
        // Drops the earlier move target before the tests below, so a creature that has to wait is
        // not left with an old goal.
        AICreature_SetMoveTarget(creature, nullptr, 0.0f, nullptr, 0);
        if (!level || !level->nodes || creature->path.path != level ||
            !(original->routeFlags & kAIRouteJoinable))
            return 0;
        // Without a joining place there is nothing to wait for, so the action ends here, unlike
        // the test above.
        if (!link || !AIRoute_JoinLevelPath(level, original, link, &join))
            return 1;
        // Puts the creature's path state at the joining place on the level's route, to match the
        // point it is sent to. The counter is set after that, and the next call then goes straight
        // to the arrival test.
        AIPathState& s = creature->path;
        s.connection = join.levelLink;
        s.progress = join.progress;
        s.sideways = join.sideways;
        instance->scratchCounters[0] = 1;
        AICreature_SetMoveTarget(creature, &join.point, 0.0f, nullptr, 1);
        return 0;
    }
    // The level's route can change under a running line ("SetLevelPath"):
    // with no joining place left the walk ends.
    if (!link || !AIRoute_JoinLevelPath(level, original, link, &join))
        return 1;
    // Height is ignored, and squares are compared to save the root: with a radius of 2, offsets of
    // 1 and 1.5 give 3.25, which is within 4.
    const float dx = creature->position.x - join.point.x;
    const float dz = creature->position.z - join.point.z;
    if (dx * dx + dz * dz <= join.radius * join.radius) {
        // The route is changed before the link is entered, since the link belongs to the original
        // route.
        creature->goalFacing = nullptr;
        AICreature_SetRoute(creature, original);
        AICreature_EnterRouteLink(creature, creature->position, link, 0);
        return 1;
    }
    // Given again on each call, so the creature follows the joining point if it has moved.
    AICreature_SetMoveTarget(creature, &join.point, 0.0f, nullptr, 1);
    return 0;
}

int32_t AIAction_SetLevelPath(AISys* sys, AIScriptInst*, AICreature*, char** words, int32_t count,
                              int32_t, float) {
    const char* name = AIActionArgs_Find(words, count, "name");
    // When the name selects no route the players are left on the one they have.
    if (!sys || !name || !AISys_SelectPath(sys, name))
        return 1;
    // Slots can be empty, and a character needs both flags to be moved. levelPath is read after
    // the selection, so it is the new route.
    for (GameObject* c : PlayerCharacters)
        if (c && (c->charFlags & kCharFlagInUse) && (c->charFlags & kCharFlagActive))
            PathCnxFollow(sys, c, sys->paths.levelPath);
    return 1;
}
