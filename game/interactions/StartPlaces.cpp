/*
 * Decides where the characters stand when a level starts and which way they face.
 * Level_SetStartPlaces runs through its sources in a fixed order, and a later one overwrites the
 * rows of an earlier one: start door or spline, given or builder positions or cutscene exit, then
 * the builder terrain's centre. The rows hold pointers to positions owned elsewhere, which must
 * outlive their use; only at the end are they copied into PlayerStarts. StartPlaces_Words carries
 * from level to level where the player came from, and a hub clears part of it once used.
 */
#include "game/interactions/StartPlaces.h"

#include "davade/qocore/qostr.h"
#include "game/builder/BuilderStartSeams.h"
#include "game/characters/CharacterSeams.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/flow/gameflow.h"
#include "game/frontend/EpisodeList.h"
#include "game/gizmokinds/doors/DoorSystem.h"
#include "game/gizmokinds/doors/Doors.h"
#include "game/hud/LevelPaths.h"
#include "game/interactions/GameMusic.h"
#include "game/levels/LevelBorrow.h"
#include "game/levels/LevelList.h"
#include "game/levels/LevelSeams.h"
#include "game/levels/SockChars.h"
#include "game/levels/SockResult.h"
#include "game/levels/SockSearch.h"
#include "game/levels/leveldata.h"
#include "game/maths/gamemaths.h"
#include "game/progress/ProgressSeams.h"

#include <cmath>
#include <cstring>

constinit StartPlace StartPlaces[kStartPlaceRows] = {};
// What a row points at when no source has filled it, so that row.position can be dereferenced
// without a null test.
constinit const QoVec StartPlaces_Origin = {0.0f, 0.0f, 0.0f};
int (*StartPlaces_Random)() = Rand16;

namespace {

constexpr StartPlaceWords kStartPlacesWordsStart = {-1, -1, -1, 0, 0, {}, -1};

// The episode's first area that has both "vehicle_area" and "bonus_area".
int32_t StartPlaces_episodeArea(int32_t episode) {
    return Episode_FindArea(Episodes_Get(episode), kAreaFlagVehicle | kAreaFlagBonus,
                            kAreaFlagVehicle | kAreaFlagBonus);
}

// The same index serves the name table and the world's startPoints, so it is checked against the
// table's length, counted up to the first null name. A missing table counts as empty and gives
// null.
const LevelPath* StartPlaces_spline(const WorldInfo* world) {
    if (!world || !world->startPoints || StartPoints_StartIndex < 0)
        return nullptr;
    int32_t count = 0;
    while (StartPoints_Table && StartPoints_Table[count].name)
        ++count;
    if (StartPoints_StartIndex >= count)
        return nullptr;
    return static_cast<const LevelPath*>(world->startPoints[StartPoints_StartIndex]);
}

void StartPlaces_region(const WorldInfo* world, const QoVec* at, uint32_t out[2]) {
    SockResult r = {};
    // Set to -1 before the search so that a result the search leaves alone does not read as sock
    // 0.
    r.sock = -1;
    GameCam_FindSockAtPoint(world ? world->sockSet : nullptr, at, -1, -1, &r);
    static_assert(sizeof r >= 8, "the region keeps the result's first two words");
    std::memcpy(out, &r, 8);
}

bool StartPlaces_hasArea(const AreaData* area, uint32_t flag) {
    return area && (area->flags & flag) != 0;
}

}  // namespace

constinit StartPlaceWords StartPlaces_Words = kStartPlacesWordsStart;
constinit int32_t StartPlaces_AlternativePlayMode = 0;

// Yaw in 65536ths of a turn from x and z only; height is ignored. Towards +z it is 0; towards +x
// it is 16383, because the factor lies slightly below 65536 / 2 pi and the cast truncates. Two
// equal points give 0.
int16_t StartPlaces_HeadingTowards(const QoVec* from, const QoVec* to) {
    const float dx = to->x - from->x;
    const float dz = to->z - from->z;
    // In double: the float pi lies above pi, and straight behind would give
    // 32768 (0x8000) instead of 0x7FFF.
    const double angle = std::atan2(double(dx), double(dz)) * double(10430.3779296875f);
    return int16_t(int32_t(angle));
}

void Level_SetStartPlaces(WorldInfo* world, const QoVec* position1, const QoVec* position2,
                          const int16_t* heading1, const int16_t* heading2,
                          int32_t keepBuilderStart) {
    const AreaData* area = world ? world->area : nullptr;
    const LevelData* level = world ? world->level : nullptr;
    // 1, 2
    const bool bonus = StartPlaces_hasArea(area, kAreaFlagBonus);
    bool filled = false;
    // Every row is reset first, as the steps below may fill only the position or nothing at all.
    for (StartPlace& row : StartPlaces) {
        row.position = &StartPlaces_Origin;
        row.heading = 0;
    }
    // 3
    // A start door without entries counts as missing.
    GizmoDoor* start = Doors_StartDoor(world);
    if (start && start->entryCount <= 0)
        start = nullptr;
    const LevelPath* spline = StartPlaces_spline(world);
    // A bonus area passes over its start door and takes the spline, whose points can be grouped
    // for two players.
    if (start && !bonus) {
        if (level && LevelData_HasFlag(level, kLevelBitHubNew)) {
            theDoorSystem.hubDoorName[0] = 0;
            QoStrNCpy(theDoorSystem.hubDoorName, start->name, kDoorSystemNameSize);
        }
        start->SetStartPlaces();
        filled = true;
    } else if (spline && spline->points && spline->pointCount >= 2) {
        // A spline of fewer than two points gives no pair: it counts as missing.
        int32_t p = 0;
        // Points go in pairs, the first to stand on and the second to look at. With 5 points, rows
        // take pairs 0, 1, 0, 1 and so on: after pair 1, 2 * 2 + 2 = 6 exceeds 5, so p returns to
        // 0 and the odd last point is never used.
        for (StartPlace& row : StartPlaces) {
            row.position = &spline->points[2 * p];
            row.heading =
                StartPlaces_HeadingTowards(&spline->points[2 * p], &spline->points[2 * p + 1]);
            ++p;
            if (2 * p + 2 > spline->pointCount)
                p = 0;
        }
        filled = true;
        // 4
        if (bonus && spline->pointCount >= 4) {
            // Four points make a group: a stand and look pair for each of the first two rows. The
            // divisor keeps the pick below the group count: with 3 groups it is 21846, and the
            // highest random value, 65535, gives group 2. The other rows keep their pairs from the
            // loop above.
            const int32_t groups = spline->pointCount / 4;
            const int32_t group = int32_t(uint16_t(StartPlaces_Random())) / (0xFFFF / groups + 1);
            const QoVec* g = &spline->points[4 * group];
            StartPlaces[0].position = &g[0];
            StartPlaces[0].heading = StartPlaces_HeadingTowards(&g[0], &g[1]);
            StartPlaces[1].position = &g[2];
            StartPlaces[1].heading = StartPlaces_HeadingTowards(&g[2], &g[3]);
        }
    }
    // 5
    StartPlaceWords& w = StartPlaces_Words;
    const int32_t currentArea = world ? world->areaIndex : -1;
    // Arrival doors matter in a hub entered from a different area without a cutscene level change,
    // or after a cutscene exit in any area.
    if ((StartPlaces_hasArea(area, kAreaFlagHub) && w.previousArea != currentArea &&
         w.cutsceneLevelChange == 0) ||
        w.cutsceneExit) {
        GizmoDoor* door = nullptr;
        bool byName = false;
        // The first word that is set wins, so a return from an episode, mission or arcade hides
        // both the cutscene exit and the previous area.
        if (w.episodeReturn != -1) {
            door = Doors_FindForLevel(world, StartPlaces_episodeArea(w.episodeReturn), -1, nullptr);
        } else if (w.missionReturn != -1) {
            door = Doors_FindByName(world, "mission_door");
        } else if (w.arcadeReturn != -1) {
            door = Doors_FindByName(world, "door_to_network");
        } else if (w.cutsceneExit) {
            door = Doors_FindByName(world, "door_from_cutscene");
        } else if (w.previousArea != -1) {
            int32_t a = w.previousArea;
            const AreaData* previous = Areas_Get(a);
            // A bonus area that belongs to an episode is replaced by the episode's area that
            // StartPlaces_episodeArea finds, and the door is looked up for that one. If there is
            // none, the previous area itself is kept.
            if (previous && (previous->flags & kAreaFlagBonus) && previous->episode != -1) {
                const int32_t e = StartPlaces_episodeArea(previous->episode);
                a = e != -1 ? e : w.previousArea;
            }
            door = Doors_FindForLevel(world, a, -1, nullptr);
            byName = true;
        }
        // Without a matching door the arrival name is left as it was.
        if (door) {
            if (byName)
                theDoorSystem.SetArrivalDoorName(door->name);
            else
                QoStrNCpy(theDoorSystem.arrivalDoorName, door->name, kDoorSystemNameSize);
        }
    }
    // 6
    if (Doors_FindArrivalDoor(world))
        filled = true;
    theDoorSystem.ResolveExitCamera(world);
    // 7
    const bool builtByBuilder = level && LevelData_HasFlag(level, kLevelBitBuiltByBuilder);
    // The pick comes last in the chain, so the builder is asked only when the level and mode allow
    // it. When it succeeds its points replace the caller's, and the non-null position1 also keeps
    // step 8 from running.
    if (builtByBuilder &&
        (Music_Words.adventureMode != 0 || keepBuilderStart || currentArea == -1 ||
         !StartPlaces_hasArea(area, kAreaFlagBuilder) ||
         (StartPlaces_AlternativePlayMode == 0 &&
          StartPlaces_hasArea(area, kAreaFlagBonusBuilder))) &&
        Builder_PickStartPoints(nullptr, world)) {
        const BuilderStartPointRecord& b = Builder_StartPoints;
        position1 = &b.positions[0];
        position2 = &b.positions[1];
        heading1 = &b.headings[0];
        heading2 = &b.headings[1];
    }
    if (position1) {
        for (int32_t k = 0; k < kStartPlaceRows; ++k) {
            // Odd rows use the second position and heading, but without position2 every row uses
            // the first pair. A null heading pointer leaves the row the heading that an earlier
            // step gave it.
            const bool odd = (k & 1) && position2;
            StartPlaces[k].position = odd ? position2 : position1;
            if (const int16_t* h = odd ? heading2 : heading1)
                StartPlaces[k].heading = *h;
        }
        filled = true;
    } else if (w.cutsceneExit) {
        // Only positions change here: the rows alternate between the two exit points and keep
        // their headings.
        for (int32_t k = 0; k < kStartPlaceRows; ++k)
            StartPlaces[k].position = &w.cutsceneExitPoints[k & 1];
        filled = true;
    }
    // 8
    if (builtByBuilder && world->builderTerrain && !position1) {
        for (StartPlace& row : StartPlaces) {
            row.position = &world->builderTerrainCentre;
            row.heading = int16_t(0x8000);
        }
        filled = true;
    }
    // 9
    for (StartPlace& row : StartPlaces)
        StartPlaces_region(world, row.position, row.lightRegion);
    // 10
    if (StartPlaces_hasArea(area, kAreaFlagHub)) {
        // Cleared only after step 5 has read them; otherwise the next arrival in a hub would
        // choose the door of an old return.
        w.episodeReturn = w.missionReturn = w.arcadeReturn = -1;
        w.cutsceneLevelChange = 0;
    }
    // The characters respawn at their slot's start record: a filled table
    // gives every slot its row; with nothing to stand at the records are
    // cleared (no record: the characters keep the level's own start), so that
    // no earlier level's places are taken.
    for (int32_t k = 0; k < kStartPlaceRows; ++k)
        PlayerStarts[k] = filled ? PlayerStartRecord{*StartPlaces[k].position,
                                                     {0.0f, 0.0f},
                                                     k,
                                                     uint16_t(StartPlaces[k].heading)}
                                 : PlayerStartRecord{{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f}, -1, 0};
}

// Averages the player-controlled characters among the first slot, or the first two with a second
// player active: x of 2 and 6 gives 4, and a single one gives its own position. Returns 1 on
// success.
int32_t Players_GetCentre(QoVec* outCentre, uint32_t* outLightRegion) {
    QoVec sum = {};
    int32_t n = 0;
    const int32_t count = Player2_Active ? 2 : 1;
    for (int32_t i = 0; i < count && i < kPlayerSlots; ++i) {
        const GameObject* c = PlayerCharacters[i];
        if (c && (c->charFlags & kCharFlagPlayerControlled)) {
            sum.x += c->pos.x;
            sum.y += c->pos.y;
            sum.z += c->pos.z;
            ++n;
        }
    }
    // A null outCentre counts as failure even when players were found, and the region output then
    // says none.
    if (n == 0 || !outCentre) {
        if (outLightRegion) {
            outLightRegion[0] = 0;
            // Written after the zeroing, which would otherwise wipe the -1 out of the first byte.
            reinterpret_cast<int8_t*>(outLightRegion)[0] = -1;  // no region
        }
        return 0;
    }
    const float inv = 1.0f / float(n);
    const QoVec centre = {sum.x * inv, sum.y * inv, sum.z * inv};
    *outCentre = centre;
    if (outLightRegion)
        StartPlaces_region(WorldInfo_Current, &centre, outLightRegion);
    return 1;
}

void StartPlacesResetForTests() {
    for (StartPlace& row : StartPlaces)
        row = {&StartPlaces_Origin, {0, 0}, 0};
    StartPlaces_Words = kStartPlacesWordsStart;
    StartPlaces_Random = Rand16;
    StartPlaces_AlternativePlayMode = 0;
}
