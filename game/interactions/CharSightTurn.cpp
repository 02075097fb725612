/*
 * A collection of largely independent character helpers: turning round, line of sight, path
 * choice, type checks and filling the player list. CharSight_listTakes and CharSight_namedSpline
 * hold the tests behind the player list and the path lookup. The rest share little beyond the
 * game's global records, and the pointer arguments are checked for null before use.
 */
#include "game/interactions/CharInteractHelpers.h"

#include "dovidaz/Framework/WorldQuery.h"
#include "game/characters/CharLeapCommon.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/CharTypes.h"
#include "game/characters/Cheats.h"
#include "game/characters/GameObjects.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/flow/AreaLoadSeams.h"
#include "game/flow/GameFlags.h"
#include "game/flow/gameflow.h"
#include "game/hud/HintSystem.h"
#include "game/hud/LevelPaths.h"
#include "game/interactions/StartPlaces.h"
#include "game/levels/CharLists.h"
#include "game/levels/LevelBorrow.h"
#include "game/levels/LevelSeams.h"
#include "game/levels/leveldata.h"
#include "game/progress/CollectionSeams.h"

namespace {

constexpr uint32_t kCharSightHoverPaths = 0x4000;  // type flag word 3: a hovering path user
constexpr uint32_t kCharSightFloatPaths = 0x2000;  // type flag word 3: a floating path user

// A type the player list may take: set, no vehicle, unlocked and available.
bool CharSight_listTakes(int32_t type) {
    if (type < 0)
        return false;
    const CharTypeInfo* t = CharList_Get(type);
    // The pointer test comes first because kindFlags is read through it.
    return t && !(t->kindFlags & kCharTypeKindVehicle) &&
           Collection_IsCharacterUnlocked(type, -1) && CharList_IsAvailable(type);
}

// Entry index of the world's named-spline table; null outside the table,
// for a world without one or a dropped entry.
const LevelPath* CharSight_namedSpline(const WorldInfo* world, int32_t index) {
    if (!world || !world->startPoints || !StartPoints_Table || index < 0)
        return nullptr;
    // The first entry without a name ends the table, so the walk starts at 0: reading the entry at
    // index directly could go past that end.
    for (int32_t i = 0; i <= index; ++i)
        if (!StartPoints_Table[i].name)
            return nullptr;
    return static_cast<const LevelPath*>(world->startPoints[index]);
}

}  // namespace

constinit CharPathSplineIndices Char_PathSplineIndices = kCharPathSplineIndicesDefault;
constinit uint8_t PartyOrder_Mode = 0;

void Char_TurnAround(GameObject* character) {
    if (!character)
        return;
    GameObject& c = *character;
    // Half a turn in 16-bit angles, wrapping: 0x4000 becomes 0xC000 and 0xC000 becomes 0x4000.
    const uint16_t turned = uint16_t(c.heading + 0x8000);
    c.heading2 = turned;
    if (!(c.modeFlags & kModeFlagHeadingLocked))
        c.targetHeading = turned;
    // Taken from the target, not from the turned value: with a locked heading the character faces
    // its unchanged target and just heading2 is reversed.
    c.heading = c.targetHeading;
    const int32_t segments = c.segmentCount < kCharSegmentsMax ? c.segmentCount : kCharSegmentsMax;
    for (int32_t i = 0; i < segments; ++i) {
        c.segmentAngles[i][0] = uint16_t(c.segmentAngles[i][0] + 0x8000);
        // The second angle is mirrored instead of shifted: 0x1000 becomes 0x7000, and a second
        // call brings back 0x1000.
        c.segmentAngles[i][1] = uint16_t(0x8000 - c.segmentAngles[i][1]);
    }
    c.turnPoseBits &= ~(kCharTurnPoseBitA | kCharTurnPoseBitB);
    c.turnPoseBlend = 1.0f;
    c.turnPoseAngles[0] = c.turnPoseAngles[1] = c.turnPoseAngles[2] = 0;
}

int32_t Char_CanSeePoint(const GameObject* character, const QoVec* point) {
    if (!character || !point)
        return 0;
    // The eye height is the mean of the position's height and boxMax.y: with 2 and 4 it is 3.
    const QoVec eye = {character->pos.x, (character->pos.y + character->boxMax.y) * 0.5f,
                       character->pos.z};
    // Spans the exact distance from the eye to the point, not a unit direction.
    QoVec disp = {point->x - eye.x, point->y - eye.y, point->z - eye.z};
    // The character's own body is no wall between its eyes and the point.
    return WorldRayCast(&eye, &disp, 0.0f, nullptr, 0, kCharSightRayGroups, character->entity) ==
                   kWorldRayMiss
               ? 1
               : 0;
}

void Char_GetPathSplines(const GameObject* character, const WorldInfo* world,
                         const LevelPath** first, const LevelPath** second) {
    int32_t a = -1, b = -1;
    if (character) {
        const CharPathSplineIndices& k = Char_PathSplineIndices;
        // A hovering type whose hoverHeight is not above zero falls through to the floating test.
        // Indices left at -1 come out as null splines.
        if (leap::TypeFlag(character, 3, kCharSightHoverPaths) &&
            leap::D(character).hoverHeight > 0.0f) {
            a = k.hoverFirst;
            b = k.hoverSecond;
        } else if (leap::TypeFlag(character, 3, kCharSightFloatPaths)) {
            a = k.floatFirst;
            b = k.floatSecond;
        } else {
            a = k.other;
        }
    }
    if (first)
        *first = CharSight_namedSpline(world, a);
    if (second)
        *second = CharSight_namedSpline(world, b);
}

int32_t CharType_IsUsable(int32_t type) {
    const CharTypeData* d = CharType_Data(CharList_Get(type));
    // Unlike CharSight_listTakes, this makes no vehicle or availability test, but it refuses a
    // type with this ability bit even when it is unlocked.
    if (!d || (d->abilities & kCharTypeAlreadyGotHat))
        return 0;
    return Collection_IsCharacterUnlocked(type, -1) ? 1 : 0;
}

void PartyOrder_Reset(uint8_t mode) {
    // Stored before the two calls, so whatever they run sees the new mode.
    PartyOrder_Mode = mode;
    BusStop_Reset();
    BusStop_Assign();
}

void DisplayRecord_Init(DisplayRecord* record) {
    if (!record)
        return;
    *record = DisplayRecord{{-1, -1, -1}, {128, 255, 255, 255}, 0.0f};
}

// The marker is set by Char_UpdateWheelie on a player character that could start a wheelie. A
// pending record or a hub area answers 0 before any object is looked at.
int32_t Players_AnyWheelieMarked(HintRecord* record) {
    if (!record || record->pending || (Areas_CurrentFlags() & kAreaFlagHub))
        return 0;
    const int32_t n = NumGameObjects < kPlayerSlots ? NumGameObjects : kPlayerSlots;
    for (int32_t i = 0; GameObjects && i < n; ++i)
        if (GameObjects[i].charFlags3 & kCharWheelieMarker)
            return 1;
    return 0;
}

void Char_ClearTargetLink(GameObject* character) {
    if (!character)
        return;
    character->targetLink = nullptr;
    character->targetLinkValue = 0.0f;
}

void PlayerList_AddUnlockedTypes(PlayerListRecord* list, const int16_t* types, int32_t force) {
    // These conditions block the change even when force is set; force skips just the level test
    // below.
    if (!list || !types || StartPlaces_Words.cutsceneExit || Cheats_VehicleArea || Game_ListLock)
        return;
    if (!force) {
        const WorldInfo* w = WorldInfo_Current;
        const uint32_t f = w && w->level ? w->level->flags : 0u;
        if (!(f & kLevelFlagPlay) || (f & kPlayerListLevelsKept))
            return;
    }
    // types is indexed alongside the records, so it must hold at least list->count values.
    for (int32_t i = 0; i < list->count; ++i) {
        const int32_t t = types[i];
        if (t == list->records[i].curType || !CharSight_listTakes(t))
            continue;
        bool held = false;
        // Reads the list as already changed by earlier turns of the loop. With types 7, 7 and
        // records 1, 2, the first record becomes 7 and the second keeps 2, so no type is added
        // twice.
        for (int32_t j = 0; j < list->count; ++j)
            held = held || list->records[j].curType == t;
        if (held)
            continue;
        list->records[i].curType = t;
    }
    if (list == &PlayerList)
        PlayerList_RefreshForms();
}
