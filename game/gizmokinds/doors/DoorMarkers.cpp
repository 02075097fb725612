/*
 * Shows arrows over the doors of a level and keeps the lookup tables that tie hub areas and
 * episodes to objects in the scene. For the arrows, the level start clears the list and finds the
 * models, AddMarker then fills it, and each frame Update moves the timers and picks an arrow which
 * Draw renders. DoorMarker_GetState is asked anew in both, and its result indexes the locators,
 * angles and messages of a marker. The tables are installed once and resolved against a world,
 * after which the find functions read the stored pointers.
 */
#include "game/gizmokinds/doors/DoorMarkers.h"

#include "davade/qo3d/qoinsthandle.h"
#include "davade/qo3d/qonamedinst.h"
#include "davade/qomath/qomtx.h"
#include "dovidaz/ai/Locators.h"
#include "dovidaz/ai/RouteLookups.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/flow/LevelCompletion.h"
#include "game/flow/gameflow.h"
#include "game/flow/savegamedata.h"
#include "game/frontend/EpisodeList.h"
#include "game/gizmokinds/doors/DoorSystem.h"
#include "game/gizmokinds/doors/Doors.h"
#include "game/gizmos/GizFind.h"
#include "game/gizmos/MessageBoard.h"
#include "game/levels/AreaList.h"
#include "game/levels/leveldata.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

// Stays null when the permanent arena had no room, so the free functions below test it before use.
constinit DoorMarkerManager* DoorMarkers = nullptr;

namespace {

// The order is the arrow index held in a marker's flags: 0 green, 1 gold, 2 red.
constexpr const char* kDoorMarkersArrowNames[3] = {"arrow_green", "arrow_gold", "arrow_red"};
// The AI locators the markers stand at keep no radius of their own: they
// take the AI locators' default.
constexpr float kDoorMarkersLocatorRadius = 0.25f;
// Seconds for half a bob: the timer climbs to this value and runs back to 0, so a full bob takes
// one second.
constexpr float kDoorMarkersBobTime = 0.5f;

constinit DoorAreaRecord* g_doorMarkersAreas = nullptr;
constinit DoorEpisodeRecord* g_doorMarkersEpisodes = nullptr;

// The flags word is packed: bit 0 is the bob direction, bits 1 to 3 the arrow, 4 to 6 the always
// mode, 7 and 8 the blink phase, 9 to 15 the bob count. Each setter clears and writes its own bits
// only.
void DoorMarkers_setArrow(DoorMarker& m, int32_t arrow) {
    m.markerFlags = uint16_t((m.markerFlags & ~0x000E) | ((arrow & 7) << 1));
}
void DoorMarkers_setPhase(DoorMarker& m, int32_t phase) {
    m.markerFlags = uint16_t((m.markerFlags & ~0x0180) | ((phase & 3) << 7));
}
void DoorMarkers_setBobCount(DoorMarker& m, int32_t n) {
    m.markerFlags = uint16_t((m.markerFlags & ~0xFE00) | ((n & 0x7F) << 9));
}

// Converts degrees to 16-bit angle units, 65536 to the circle, with the sign turned. 90 gives
// -16384, which wraps to 0xC000; the step through int32_t is needed because converting a negative
// float straight to an unsigned type is undefined.
uint16_t DoorMarkers_tilt(float degrees) { return uint16_t(int32_t(-(degrees * 182.04445f))); }

// Advances the blink; true when it entered phase 3.
bool DoorMarkers_blink(DoorMarker& m, float dt) {
    // Phase 0 is rest with the timer at 0, phase 1 fades out over 0.25 s, phase 2 stays invisible
    // for 0.1 s and phase 3 fades in over 0.5 s. Update starts a blink by setting phase 1 and its
    // time.
    bool enteredThree = false;
    if (m.blinkTimer > 0.0f) {
        m.blinkTimer -= dt;
        if (m.blinkTimer <= 0.0f) {
            static constexpr float kNext[4] = {0.25f, 0.1f, 0.5f, 0.0f};
            const int32_t phase = (m.BlinkPhase() + 1) & 3;
            DoorMarkers_setPhase(m, phase);
            // The table is indexed by the phase just left, which is (phase + 3) & 3. Entering
            // phase 1, 2 or 3 gives 0.25, 0.1 or 0.5 s; returning to phase 0 gives 0, which stops
            // the blink.
            m.blinkTimer = kNext[(phase + 3) & 3];
            enteredThree = phase == 3;
        }
    }
    // The factors 4 and 2 are the inverse of the phase lengths: 0.25 * 4 starts the fade-out at 1,
    // and 1 - 0.5 * 2 starts the fade-in at 0.
    float a = 1.0f;
    switch (m.BlinkPhase()) {
        case 1:
            a = m.blinkTimer * 4.0f;
            break;
        case 2:
            a = 0.0f;
            break;
        case 3:
            a = 1.0f - m.blinkTimer * 2.0f;
            break;
        default:
            break;
    }
    // The clamp matters because a frame can take the timer past the end of its phase.
    m.blinkAlpha = a < 0.0f ? 0.0f : (a > 1.0f ? 1.0f : a);
    return enteredThree;
}

}  // namespace

// Story until the door's level is completed, then free play until the free play level is completed
// too, then replay. A level index outside the progress table counts as not completed, so a door
// without a free play level stays in the free play state.
int32_t DoorMarker_GetState(const DoorMarker* m) {
    if (!m || !m->door)
        return kDoorMarkerHidden;
    const GizmoDoor* d = m->door;
    const auto done = [](int32_t level) {
        return level >= 0 && level < LevelProgress_Count &&
               (LevelProgress_Table[level].flags & kLevelProgressCompleted) != 0;
    };
    int32_t state = kDoorMarkerStory;
    if (LevelProgress_Table && done(d->level))
        state = done(d->freePlayLevel) ? kDoorMarkerReplay : kDoorMarkerFreePlay;
    // A message below 0.5 hides the marker in that state; a state with no message is not gated.
    if (m->messages[state] && m->messages[state]->value < 0.5f)
        return kDoorMarkerHidden;
    return state;
}

DoorMarkerManager* DoorMarkerManager::InitializePerm(uintptr_t* cursor, uintptr_t* end) {
    if (!cursor || !end)
        return nullptr;
    const uintptr_t at = (*cursor + 15) & ~uintptr_t(15);
    // The first test catches the rounding-up wrapping round, and the second has to precede the
    // subtraction, which is unsigned and would otherwise give a huge size. On failure the cursor
    // is left where it was.
    if (at < *cursor || at > *end || *end - at < sizeof(DoorMarkerManager))
        return nullptr;
    std::memset(reinterpret_cast<void*>(at), 0, sizeof(DoorMarkerManager));
    *cursor = at + sizeof(DoorMarkerManager);
    return new (reinterpret_cast<void*>(at)) DoorMarkerManager;
}

void DoorMarkerManager::Reset() {
    for (DoorMarker& m : markers)
        m = DoorMarker{};
    markerCount = 0;
}

void DoorMarkerManager::FindArrows(WorldInfo* world) {
    for (int32_t i = 0; i < 3; ++i) {
        // Cleared first so that a model the new scene lacks does not keep the handle of the
        // previous level.
        QoSpecialClear(&arrows[i]);
        if (world && world->levelScene)
            QoSpecialFind(world->levelScene, &arrows[i], kDoorMarkersArrowNames[i]);
    }
}

// Registers a marker for a door of the current world. The door and the story locator are required,
// and without them, or with the list full, the call does nothing. It has to come after
// DoorMarkers_LevelStart, which empties the list.
void DoorMarkerManager::AddMarker(const char* doorName, const char* storyLocator,
                                  const char* storyMessage, float storyTilt,
                                  const char* freePlayLocator, const char* freePlayMessage,
                                  float freePlayTilt, const char* replayLocator,
                                  const char* replayMessage, float replayTilt, uint32_t flags) {
    WorldInfo* world = WorldInfo_Current;
    if (!world || !Doors_Manager(world) || !Game_MessageSys || markerCount >= kDoorMarkersMax)
        return;
    GizmoDoor* door = Doors_FindByName(world, doorName);
    AILOCATOR* story = storyLocator ? AISys_GetLocatorPos(world->aiSys, storyLocator) : nullptr;
    if (!door || !story)
        return;
    const auto message = [](const char* name) -> ZUBOMessage* {
        return name ? ZUBOMessageSys::FindOrAdd(Game_MessageSys, {name, 0, nullptr}) : nullptr;
    };
    DoorMarker& m = markers[markerCount];
    m = DoorMarker{};
    m.door = door;
    m.locators[0] = story;
    m.messages[0] = message(storyMessage);
    m.angles[0] = DoorMarkers_tilt(storyTilt);
    // If several flags are set, story wins over free play and free play over exit. Mode 3 means
    // the arrow follows the state.
    const int32_t mode = (flags & kDoorMarkerAlwaysStory)      ? 0
                         : (flags & kDoorMarkerAlwaysFreePlay) ? 1
                         : (flags & kDoorMarkerAlwaysExit)     ? 2
                                                               : 3;
    m.markerFlags = uint16_t((m.markerFlags & ~0x0070) | (mode << 4));
    const char* locators[2] = {freePlayLocator, replayLocator};
    const char* messages[2] = {freePlayMessage, replayMessage};
    const float tilts[2] = {freePlayTilt, replayTilt};
    // A state without a locator of its own takes the one before it, so replay may fall back
    // through free play to story. The angle follows the locator: a tilt given for a locator that
    // isn't found is ignored. Messages fall back separately, when their name is null.
    for (int32_t s = 1; s < 3; ++s) {
        AILOCATOR* l =
            locators[s - 1] ? AISys_GetLocatorPos(world->aiSys, locators[s - 1]) : nullptr;
        m.locators[s] = l ? l : m.locators[s - 1];
        m.angles[s] = l ? DoorMarkers_tilt(tilts[s - 1]) : m.angles[s - 1];
        m.messages[s] = messages[s - 1] ? message(messages[s - 1]) : m.messages[s - 1];
    }
    ++markerCount;
}

void DoorMarkerManager::Update(float dt) {
    for (int32_t i = 0; i < markerCount && i < kDoorMarkersMax; ++i) {
        DoorMarker& m = markers[i];
        // A hidden marker is skipped whole, so its bob and blink timers stand still until it shows
        // again.
        const int32_t s = DoorMarker_GetState(&m);
        if (s == kDoorMarkerHidden || !m.locators[s])
            continue;
        // Bobbing.
        if (m.markerFlags & 1) {
            m.bobTimer -= dt;
            if (m.bobTimer <= 0.0f) {
                m.bobTimer = 0.0f;
                m.markerFlags &= uint16_t(~1);
                if (s == kDoorMarkerReplay && (m.BlinkPhase() == 0 || m.BlinkPhase() == 3)) {
                    DoorMarkers_setBobCount(m, m.BobCount() + 1);
                    // Bobs are counted at the bottom and only while phase 1 or 2 is not running,
                    // so the count can't restart a blink that is still fading out.
                    if (m.BobCount() >= 2) {
                        // A blink starts after every second bob.
                        DoorMarkers_setPhase(m, (m.BlinkPhase() + 1) & 3);
                        // From rest this enters phase 1 with its 0.25 s; from phase 3 it returns
                        // to phase 0, which needs no time.
                        m.blinkTimer = m.BlinkPhase() == 1 ? 0.25f : 0.0f;
                        DoorMarkers_setBobCount(m, 0);
                    }
                }
            }
        } else {
            m.bobTimer += dt;
            if (m.bobTimer >= kDoorMarkersBobTime) {
                m.bobTimer = kDoorMarkersBobTime;
                m.markerFlags |= 1;
            }
        }
        // The arrow.
        if (m.AlwaysMode() < 3) {
            DoorMarkers_setArrow(m, m.AlwaysMode());
        } else if (s != kDoorMarkerReplay) {
            DoorMarkers_setArrow(m, s);
        } else if (DoorMarkers_blink(m, dt)) {
            // The blink has just entered phase 3, where alpha starts at 0, so the swap between
            // green and gold is not seen. The bob is put at its top and sent down to start
            // together with the fade-in.
            DoorMarkers_setArrow(m, m.Arrow() == 0 ? 1 : 0);
            m.markerFlags |= 1;
            m.bobTimer = kDoorMarkersBobTime;
        }
        // Fading as a player walks up.
        const QoVec& at = m.locators[s]->position;
        // With no player under control this stays large and the marker is drawn at full strength.
        // Distances are squared and leave out height.
        float nearest = 1e9f;
        for (const GameObject* c : PlayerCharacters)
            if (c && (c->charFlags & kCharFlagPlayerControlled)) {
                const float dx = c->pos.x - at.x, dz = c->pos.z - at.z;
                nearest = std::fmin(nearest, dx * dx + dz * dz);
            }
        const float r = kDoorMarkersLocatorRadius;
        if (nearest >= (r + 1.0f) * (r + 1.0f)) {
            m.distanceFade = 1.0f;
        } else {
            const float d = std::sqrt(nearest);
            // Invisible within 0.25 of the locator and full from 1.25 on; at 0.75 the fade is 0.5.
            m.distanceFade = d <= r ? 0.0f : std::fmin(d - r, 1.0f);
        }
    }
}

void DoorMarkerManager::Draw() {
    if (!QoSpecialExists(&arrows[0]) || !QoSpecialExists(&arrows[1]))
        return;
    for (int32_t i = 0; i < markerCount && i < kDoorMarkersMax; ++i) {
        DoorMarker& m = markers[i];
        const int32_t s = DoorMarker_GetState(&m);
        if (s == kDoorMarkerHidden || !m.locators[s])
            continue;
        // The tilt is applied before the turn, so the arrow leans in the direction its locator
        // faces.
        QoMtx tilt, turn, matrix;
        QoMtxSetRotX(&tilt, m.angles[s]);
        QoMtxSetRotY(&turn, m.locators[s]->yaw & 0xFFFF);
        QoMtxMul(&matrix, &tilt, &turn);
        const QoVec& at = m.locators[s]->position;
        // Rises by up to 0.2 at the full timer of 0.5. The offset runs along the matrix's second
        // row, the arrow's own up axis, so a tilted arrow bobs along its tilt.
        const float lift = m.bobTimer * 2.0f * 0.2f;
        matrix.m[3][0] = at.x + matrix.m[1][0] * lift;
        matrix.m[3][1] = at.y + matrix.m[1][1] * lift;
        matrix.m[3][2] = at.z + matrix.m[1][2] * lift;
        // The flags have three bits for the arrow and could hold up to 7, while there are three
        // models.
        const int32_t arrow = m.Arrow() < 3 ? m.Arrow() : 0;
        QoRndrDrawInstanceFaded(&arrows[arrow], &matrix, m.blinkAlpha * m.distanceFade);
    }
}

void DoorMarkerManager_InitializePerm(uintptr_t* cursor, uintptr_t* end) {
    DoorMarkers = DoorMarkerManager::InitializePerm(cursor, end);
}

void DoorMarkers_LevelStart(WorldInfo* world) {
    if (!DoorMarkers)
        return;
    // Markers hold plain pointers to doors and locators of a level, so they have to be dropped
    // before the next one runs.
    DoorMarkers->Reset();
    DoorMarkers->FindArrows(world);
}

void DoorMarkers_Update(float dt) {
    if (DoorMarkers)
        DoorMarkers->Update(dt);
}

void DoorMarkers_Draw() {
    if (DoorMarkers)
        DoorMarkers->Draw();
}

// ---- The hub display tables -----------------------------------------------------

void DoorTables_SetAreaTable(DoorAreaRecord* table) { g_doorMarkersAreas = table; }
DoorAreaRecord* DoorTables_GetAreaTable() { return g_doorMarkersAreas; }
void DoorTables_SetEpisodeTable(DoorEpisodeRecord* table) { g_doorMarkersEpisodes = table; }
DoorEpisodeRecord* DoorTables_GetEpisodeTable() { return g_doorMarkersEpisodes; }

namespace {
GIZMO* DoorMarkers_tableGizmo(WorldInfo* world, const char* name) {
    return world && name ? Gizmos_FindByName(world->gizmos, -1, name) : nullptr;
}
void DoorMarkers_tableSpecial(WorldInfo* world, QoHSpecial* out, const char* name) {
    QoSpecialClear(out);
    if (world && world->levelScene && name)
        QoSpecialFind(world->levelScene, out, name);
}
}  // namespace

// Rewrites each resolved field, with null where a lookup fails, so running it for a new world
// leaves no pointer to the old one. The table ends at the first record without an area name.
void DoorTables_ResolveAreas(WorldInfo* world) {
    for (DoorAreaRecord* r = g_doorMarkersAreas; r && r->areaName; ++r) {
        r->hubGizmo = DoorMarkers_tableGizmo(world, r->hubGizmoName);
        r->unlockGizmo = DoorMarkers_tableGizmo(world, r->unlockGizmoName);
        r->camera = DoorMarkers_tableGizmo(world, r->cameraName);
        r->sceneCamera = nullptr;
        if (r->cameraName) {
            char name[80];
            std::snprintf(name, sizeof name, "cam_%s", r->cameraName);
            const QoSceneNamedArray* camera = Doors_FindSceneCamera(world, name);
            // A scene camera counts only with at least two entries in its named array; with fewer
            // the field stays null.
            if (camera && camera->count >= 2)
                r->sceneCamera = camera;
        }
        r->area = Areas_FindByName(r->areaName, nullptr);
        DoorMarkers_tableSpecial(world, &r->special, r->specialName);
    }
}

const DoorAreaRecord* DoorTables_FindArea(int32_t a) {
    // Matches on the resolved area, so nothing is found before DoorTables_ResolveAreas has run.
    for (const DoorAreaRecord* r = g_doorMarkersAreas; r && r->areaName; ++r)
        if (r->area && r->area->index == a)
            return r;
    return nullptr;
}

bool DoorTables_IsAreaUnlocked(WorldInfo* world, const DoorAreaRecord* r) {
    if (!r)
        return false;
    // Any one of three is enough: the save game, a non-zero output 0 of the unlock gizmo, or the
    // record's own flag, which must be exactly 1.
    if (r->area && SaveGame_IsCategoryUnlocked(r->area->index))
        return true;
    if (r->unlockGizmo && world && Gizmo_GetOutput(world->gizmos, r->unlockGizmo, 0, 0))
        return true;
    return r->alwaysUnlocked == 1;
}

void DoorTables_ResolveEpisodes(WorldInfo* world) {
    for (DoorEpisodeRecord* r = g_doorMarkersEpisodes; r && r->episode != -1; ++r) {
        r->episodeRecord = const_cast<EpisodeRecord*>(Episodes_Get(r->episode));
        r->gizmo = DoorMarkers_tableGizmo(world, r->gizmoName);
        DoorMarkers_tableSpecial(world, &r->lockSpecial, r->lockSpecialName);
        DoorMarkers_tableSpecial(world, &r->selectSpecial, r->selectSpecialName);
        r->camera = DoorMarkers_tableGizmo(world, r->cameraName);
    }
}

const DoorEpisodeRecord* DoorTables_FindEpisode(int32_t e) {
    if (e < 0)
        return nullptr;
    for (const DoorEpisodeRecord* r = g_doorMarkersEpisodes; r && r->episode != -1; ++r) {
        const auto* own = static_cast<const EpisodeRecord*>(r->episodeRecord);
        // A record resolved to an episode must still match the current list. One without an
        // episode passes only if its id lies past the list, as with special entries such as 102;
        // an ordinary id not yet resolved is skipped.
        if (own ? own != Episodes_Get(r->episode) : r->episode < Episodes_Count)
            continue;
        if (r->episode == e)
            return r;
    }
    return nullptr;
}

const DoorEpisodeRecord* DoorTables_NearestEpisode(uint32_t playerMask) {
    const DoorEpisodeRecord* best = nullptr;
    // Squared reach: only records closer than 5 units count, height included. The strict
    // comparison below keeps the earlier record on a tie.
    float bestSq = 25.0f;
    for (const DoorEpisodeRecord* r = g_doorMarkersEpisodes; r && r->episode != -1; ++r) {
        const QoMtx* m =
            QoSpecialExists(&r->selectSpecial) ? QoSpecialGetMtx(&r->selectSpecial) : nullptr;
        if (!m)
            continue;
        // The slot is capped at 32 because shifting a 32-bit mask by that much or more is
        // undefined.
        for (int32_t slot = 0; slot < kPlayerSlots && slot < 32; ++slot) {
            const GameObject* c = PlayerCharacters[slot];
            if (!c || !((playerMask >> slot) & 1))
                continue;
            const float dx = c->pos.x - m->m[3][0], dy = c->pos.y - m->m[3][1],
                        dz = c->pos.z - m->m[3][2];
            const float sq = dx * dx + dy * dy + dz * dz;
            if (sq < bestSq) {
                bestSq = sq;
                best = r;
            }
        }
    }
    return best;
}

// Not const, since resolving writes the found pointers into these records. The loops stop at the
// record with episode -1, so new entries have to go before it.
constinit DoorEpisodeRecord DoorTables_GameEpisodes[9] = {
    {0,
     1,
     "DE_1",
     "lock_1_on",
     "herolevselect1_on",
     "level_cam1",
     0,
     nullptr,
     nullptr,
     {},
     {},
     nullptr},
    {1,
     1,
     "DE_2",
     "lock_2_on",
     "herolevselect2_on",
     "level_cam2",
     0,
     nullptr,
     nullptr,
     {},
     {},
     nullptr},
    {2,
     1,
     "DE_3",
     "lock_3_on",
     "herolevselect3_on",
     "level_cam3",
     0,
     nullptr,
     nullptr,
     {},
     {},
     nullptr},
    {3,
     1,
     "DE_4",
     "lock_4_on",
     "villevselect1_on",
     "level_cam4",
     0,
     nullptr,
     nullptr,
     {},
     {},
     nullptr},
    {4,
     1,
     "DE_5",
     "lock_5_on",
     "villevselect2_on",
     "level_cam5",
     0,
     nullptr,
     nullptr,
     {},
     {},
     nullptr},
    {5,
     1,
     "DE_6",
     "lock_6_on",
     "villevselect3_on",
     "level_cam6",
     0,
     nullptr,
     nullptr,
     {},
     {},
     nullptr},
    {102, 1, "DE_7", "lock_7_on", nullptr, nullptr, 1, nullptr, nullptr, {}, {}, nullptr},
    {100, 2, "stats", nullptr, nullptr, nullptr, 1, nullptr, nullptr, {}, {}, nullptr},
    {-1, 0, nullptr, nullptr, nullptr, nullptr, 0, nullptr, nullptr, {}, {}, nullptr},
};
// The single empty record is the end mark itself, so walks over the areas find nothing.
constinit DoorAreaRecord DoorTables_GameAreas[1] = {};

// Only sets the pointers; the resolve functions have to run afterwards, once a world exists.
void DoorTables_Install() {
    DoorTables_SetAreaTable(DoorTables_GameAreas);
    DoorTables_SetEpisodeTable(DoorTables_GameEpisodes);
}

void DoorMarkersResetForTests() {
    // Nothing is freed, as the manager lives in the arena passed to InitializePerm.
    DoorMarkers = nullptr;
    g_doorMarkersAreas = nullptr;
    g_doorMarkersEpisodes = nullptr;
}
