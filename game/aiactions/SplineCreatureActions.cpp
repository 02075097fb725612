/*
 * Spawns characters that follow a spline, or a driver that is attached to the level's rails. For
 * splines, the words are first collected into a SplineCreatureOrder; then the group size,
 * distance, spline and type are settled once, and the members are spawned and placed in a loop.
 * For rails, the words name a driver, an optional passenger and a track object, and one driver is
 * spawned and given a slot. Both resolve type names through the roster look-ups and do nothing
 * after their first call.
 */
#include "davade/qo3d/qoinsthandle.h"
#include "davade/qo3d/qonamedinst.h"
#include "davade/qocore/qostr.h"
#include "davade/qomath/qorand.h"
#include "davade/qomath/qovec.h"
#include "dovidaz/ai/AIPlugs.h"
#include "dovidaz/ai/AISys.h"
#include "dovidaz/ai/Locators.h"
#include "dovidaz/ai/RouteLookups.h"
#include "game/aiactions/AIActionArgs.h"
#include "game/aiactions/CreatureActions.h"
#include "game/characters/CharGround.h"
#include "game/characters/CharPlacement.h"
#include "game/characters/CharSpawn.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/flow/gameflow.h"
#include "game/hud/LevelPaths.h"
#include "game/interactions/TakeOver.h"
#include "game/levels/TrackRide.h"
#include "game/maths/gamemaths.h"
#include "game/maths/gamepath.h"

#include <cstring>

namespace {

constexpr int32_t kSplineCreatureTypesMax = 10;
constexpr int32_t kSplineCreatureSplinesMax = 32;
constexpr int32_t kSplineCreatureScriptSize = 64;

// The roster type of the name: -1 when the roster lacks it, or when the
// game's two roster look-ups are not both installed.
int32_t SplineCreatureRosterType(const char* name, bool* listed) {
    // The flag is cleared before any early return, so the caller gets a defined answer on failure
    // too. It tells a name missing from the roster apart from a listed name whose type is itself
    // -1.
    if (listed)
        *listed = false;
    if (!AIHost_KindMaskByName || !AIHost_KindType || !name)
        return -1;
    const uint32_t index = AIHost_KindMaskByName(name);
    // 255 is the look-up's answer for an unknown name, so it must not be passed on as an index.
    if (index == 255)
        return -1;
    if (listed)
        *listed = true;
    return AIHost_KindType(int32_t(index));
}

const QoScene* SplineCreatureScene() {
    return WorldInfo_Current ? WorldInfo_Current->levelScene : nullptr;
}

// The defaults describe one character with the "default" script, no offset and no set. A minimum
// of -1 means that no size range was given, and kSpawnNoBound does the same for the two distance
// bounds.
struct SplineCreatureOrder {
    int32_t groupSize = 1;
    int32_t minimum = -1;
    int32_t maximum = -1;
    int16_t types[kSplineCreatureTypesMax] = {};
    int32_t typeCount = 0;
    char script[kSplineCreatureScriptSize] = "default";
    float minDistance = kSpawnNoBound;
    float maxDistance = kSpawnNoBound;
    float distance = 0.0f;
    bool useSelected = false;
    const LevelPath* splines[kSplineCreatureSplinesMax] = {};
    int32_t splineCount = 0;
    QoVec offset = {};
    bool looping = false;
    int32_t setNumber = 0;
    bool relativeToPlayer = false;
    AILOCATOR* relativeTo = nullptr;
    GameObject* rider = nullptr;

    void AddSpline(const LevelPath* spline) {
        // A spline name that was not found arrives as null and is ignored; splines beyond the 32nd
        // are dropped.
        if (spline && splineCount < kSplineCreatureSplinesMax)
            splines[splineCount++] = spline;
    }
};

void SplineCreatureReadWord(SplineCreatureOrder& o, AISys* sys, AIScriptInst* inst,
                            AICreature* creature, const char* w) {
    auto number = [&](const char* text) { return AIActionArgs_Number(inst, creature, text); };
    const char* v = nullptr;
    // Keys that contain a shorter key are tested before it: mingroupsize before groupsize,
    // mindistance before distance. The same holds for the fixed values below, such as
    // "addtoset=myset" before the general "addtoset=". Keep that order when adding a key, or the
    // general branch takes the word.
    if ((v = AIActionArgs_ValueAfterKey(w, "mingroupsize", 1))) {
        o.minimum = int32_t(number(v));
    } else if ((v = AIActionArgs_ValueAfterKey(w, "maxgroupsize", 1))) {
        o.maximum = int32_t(number(v));
    } else if ((v = AIActionArgs_ValueAfterKey(w, "groupsize", 1))) {
        o.groupSize = int32_t(number(v));
    } else if ((v = AIActionArgs_ValueAfterKey(w, "type", 1))) {
        const int32_t type = SplineCreatureRosterType(v, nullptr);
        // The type is stored in 16 bits. An unknown name adds nothing, so the list holds no -1
        // entries.
        if (type != -1 && o.typeCount < kSplineCreatureTypesMax)
            o.types[o.typeCount++] = int16_t(type);
    } else if ((v = AIActionArgs_ValueAfterKey(w, "script", 1))) {
        AIActionArgs_CopyName(o.script, kSplineCreatureScriptSize, v);
    } else if ((v = AIActionArgs_ValueAfterKey(w, "mindistance", 1))) {
        o.minDistance = number(v);
    } else if ((v = AIActionArgs_ValueAfterKey(w, "maxdistance", 1))) {
        o.maxDistance = number(v);
    } else if ((v = AIActionArgs_ValueAfterKey(w, "distance", 1))) {
        o.distance = number(v);
    } else if (LevelPaths_Selected && AIActionArgs_Is(w, "use_selected_spline")) {
        o.useSelected = true;
    } else if ((v = AIActionArgs_ValueAfterKey(w, "splines=", 0))) {
        // Several "splines=" words add to one list. With 30 splines already stored, the search is
        // told that there is room for 2 more and writes from entry 30 on.
        const int32_t room = kSplineCreatureSplinesMax - o.splineCount;
        o.splineCount +=
            Level_FindSplinesByPrefix(SplineCreatureScene(), v, o.splines + o.splineCount, room);
    } else if (QoStrIStr(w, "spline=myspline")) {
        // A script processor's own spline; the level scripts' processors
        // carry none yet.
    } else if ((v = AIActionArgs_ValueAfterKey(w, "spline=", 0))) {
        o.AddSpline(Level_FindSplineByName(SplineCreatureScene(), v));
    } else if ((v = AIActionArgs_ValueAfterKey(w, "x_offset=", 0))) {
        o.offset.x = number(v);
    } else if ((v = AIActionArgs_ValueAfterKey(w, "y_offset=", 0))) {
        o.offset.y = number(v);
    } else if ((v = AIActionArgs_ValueAfterKey(w, "z_offset=", 0))) {
        o.offset.z = number(v);
    } else if (AIActionArgs_Is(w, "looping")) {
        o.looping = true;
    } else if (QoStrIStr(w, "addtoset=myset")) {
        if (const GameObject* own = AIActionArgs_Own(creature))
            o.setNumber = own->setNumber;
    } else if ((v = AIActionArgs_ValueAfterKey(w, "addtoset=", 0))) {
        o.setNumber = int32_t(number(v));
    } else if (AIActionArgs_Is(w, "relative_to_player")) {
        o.relativeToPlayer = true;
    } else if ((v = AIActionArgs_ValueAfterKey(w, "relative_to_locator=", 0))) {
        o.relativeTo = AISys_GetLocatorPos(sys, v);
    } else if (QoStrIStr(w, "ridden_by=myself")) {
        if (GameObject* own = AIActionArgs_Own(creature))
            o.rider = own;
    } else if ((v = AIActionArgs_ValueAfterKey(w, "ridden_by=", 0))) {
        o.rider = AIActionArgs_Character(sys, v);
    }
}

// A character made on the spline: restarted nearest to player 1 or the
// locator, then moved the distance along it.
void SplineCreaturePlace(const SplineCreatureOrder& o, GameObject* ch, const PointPath* path) {
    // Without a path follower there is nothing to move, and the character stays where the spawn
    // put it.
    PathFollower* f = ch->pathFollower;
    if (!f)
        return;
    const GameObject* p1 = CurrentPlayerChar[0];
    const QoVec* near = nullptr;
    // The player takes precedence over a locator. If player 1 does not exist, the locator is not
    // tried and the follower keeps its starting place.
    if (o.relativeToPlayer)
        near = p1 ? &p1->centre : nullptr;
    else if (o.relativeTo)
        near = &o.relativeTo->position;
    // A path needs two points to have a stretch between them. A looping path of 5 points also
    // joins the last to the first and has 5 stretches, while an open one has 4, which is the last
    // argument.
    if (near && path->count >= 2)
        PathFollowerInitNearest(near, f, path, o.looping ? 1 : 0, 0,
                                o.looping ? path->count : path->count - 1);
    if (o.distance == 0.0f)
        return;
    // The follower must advance before the path is evaluated, because the evaluation reads its
    // updated fraction.
    PathFollowerAdvance(f, o.distance);
    QoVec point = {};
    uint16_t yaw = 0, pitch = 0;
    PathEvalAtFraction(path, f->fraction, &point, &yaw, &pitch, f->looping);
    // A locked heading is kept in place of the path's yaw. The other heading fields are then set
    // to the same value, so the character has no turn left to make.
    if (!(ch->modeFlags & kModeFlagHeadingLocked))
        ch->heading = yaw;
    ch->targetHeading = ch->heading2 = ch->heading;
    // The negated angle wraps within 16 bits: a path pitch of 1000 becomes 64536.
    ch->pitch = uint16_t(-pitch);
    if (o.offset.x != 0.0f || o.offset.y != 0.0f || o.offset.z != 0.0f) {
        QoVec tilted, turned;
        // The offset is relative to the character's direction, so it is tilted by the pitch and
        // then turned by the heading before being added. Rotations about different axes do not
        // commute, so the order matters. The heading used is the character's own, which differs
        // from the path's yaw when it is locked.
        QoVecRotateX(&tilted, &o.offset, -int32_t(pitch));
        QoVecRotateY(&turned, &tilted, ch->heading);
        QoVecAddInPlace(&point, &turned);
    }
    Char_Warp(ch, &point);
    // Current and previous positions are all set to the new point, so the jump does not read as
    // movement since the last frame.
    ch->centre = ch->prevCentre = CharSpawn_LastPoint = point;
    Char_UpdateCentre(ch);
    ch->prevPos = ch->recordedPos = point;
}

}  // namespace

int32_t AIAction_CreateSplineCreatures(AISys* sys, AIScriptInst* instance, AICreature* creature,
                                       char** words, int32_t count, int32_t first, float) {
    if (!first)
        return 1;
    SplineCreatureOrder o;
    for (int32_t i = 0; words && i < count; ++i)
        if (words[i])
            SplineCreatureReadWord(o, sys, instance, creature, words[i]);

    int32_t groupSize = o.groupSize;
    // The + 1 makes the upper bound reachable: with a minimum of 2 and a maximum of 5, the
    // remainder is 0 to 3 and the size 2 to 5.
    if (count > 0 && o.minimum >= 0 && o.minimum < o.maximum)
        groupSize = o.minimum + QoRandMinStd(nullptr) % (o.maximum - o.minimum + 1);
    // One distance for the whole group.
    float distance = o.distance;
    // Both bounds are needed; with just one, the plain distance stands. For bounds 10 and 30, a
    // random value of 0.25 gives 0.75 * 10 + 0.25 * 30 = 15.
    if (o.minDistance != kSpawnNoBound && o.maxDistance != kSpawnNoBound) {
        const float r = QoRandFloat();
        distance = (1.0f - r) * o.minDistance + r * o.maxDistance;
    }
    // Stored back because SplineCreaturePlace reads the distance from the order.
    o.distance = distance;
    // These checks also protect the divisions below, which divide by the spline count and by the
    // type count.
    if ((!o.useSelected && o.splineCount == 0) || o.typeCount == 0 || groupSize <= 0)
        return 1;

    // Scales a 16-bit random number to an index. For 3 splines the divisor is 65535 / 3 + 1 =
    // 21846, so even 65535 gives index 2; without the + 1 it would give 3, one past the last
    // spline. A selected spline skips the division, as the count may then be 0.
    const LevelPath* spline =
        o.useSelected ? LevelPaths_Selected : o.splines[Rand16() / (65535 / o.splineCount + 1)];
    const PointPath* path = LevelPath_Points(spline);
    if (!path)
        return 1;
    // Drawn once before the loop, so the whole group has the same type.
    const int32_t type = o.types[QoRandMinStd(nullptr) % o.typeCount];
    for (int32_t k = 0; k < groupSize; ++k) {
        CharSpawnArgs args;
        args.type = type;
        args.script = o.script;
        args.path = path;
        args.pathOffset = &o.offset;
        args.pathLooping = o.looping ? 1 : 0;
        args.setNumber = o.setNumber;
        args.item = CharSpawnItem::Default;
        GameObject* ch = Char_Spawn(args);
        // A failed spawn costs one member, and the loop goes on to the next.
        if (!ch)
            continue;
        SplineCreaturePlace(o, ch, path);
        if (o.rider)
            Char_MountRider(o.rider, ch, 0, 1);
    }
    return 1;
}

int32_t AIAction_CreateRailCreature(AISys*, AIScriptInst* instance, AICreature* creature,
                                    char** words, int32_t count, int32_t first, float) {
    if (!first)
        return 1;
    int32_t driverType = -1;
    int32_t passengerType = -1;
    QoHSpecial special = {};
    char script[kSplineCreatureScriptSize] = "default";
    int32_t setNumber = -1;
    for (int32_t i = 0; words && i < count; ++i) {
        const char* w = words[i];
        if (!w)
            continue;
        const char* v = nullptr;
        if ((v = AIActionArgs_ValueAfterKey(w, "driver_type", 1))) {
            bool listed = false;
            const int32_t type = SplineCreatureRosterType(v, &listed);
            // An unlisted driver name leaves an earlier driver_type in force. The passenger is
            // handled differently: an unknown name sets it back to -1, which means no passenger.
            if (listed)
                driverType = type;
        } else if ((v = AIActionArgs_ValueAfterKey(w, "passenger_type", 1))) {
            passengerType = SplineCreatureRosterType(v, nullptr);
        } else if ((v = AIActionArgs_ValueAfterKey(w, "obj", 1))) {
            QoScene* scene = WorldInfo_Current ? WorldInfo_Current->levelScene : nullptr;
            // Emptied before the search, so a failed look-up cannot leave the object of an earlier
            // word in place.
            special = QoHSpecial{};
            QoSpecialFind(scene, &special, v);
        } else if ((v = AIActionArgs_ValueAfterKey(w, "scriptname", 1))) {
            AIActionArgs_CopyName(script, kSplineCreatureScriptSize, v);
        } else if ((v = AIActionArgs_ValueAfterKey(w, "addtoset=", 0))) {
            setNumber = int32_t(AIActionArgs_Number(instance, creature, v));
        }
    }
    // The track object is checked before anything is spawned, so a wrong name leaves no driver
    // behind.
    if (driverType == -1 || !QoSpecialExists(&special))
        return 1;
    // The driver is spawned at the world origin, since the words carry no position. The arguments
    // hold the address of this local, which therefore has to live until Char_Spawn returns.
    const QoVec origin = {};
    CharSpawnArgs args;
    args.type = driverType;
    args.position = &origin;
    args.script = script;
    args.setNumber = setNumber;
    args.item = CharSpawnItem::Default;
    GameObject* driver = Char_Spawn(args);
    RailsRecord* rails = WorldInfo_Current ? WorldInfo_Current->rails : nullptr;
    if (!driver || !rails)
        return 1;
    // A driver without a passenger type rides alone: the slot makes no
    // passenger instance of an invalid type.
    const int32_t slot = Rails_Attach(rails, driver, passengerType);
    // A slot of -1 means that the driver was not attached, so there is no slot to give the track
    // to.
    if (slot != -1)
        Rails_SetTrack(rails, slot, &special);
    return 1;
}
