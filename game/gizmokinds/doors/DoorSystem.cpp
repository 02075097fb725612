/*
 * Carries door state from one level to the next: the arrival door's name, the exit camera, the
 * arrival cutscene, the last party and the words the level-select pages read. Leaving through a
 * door records its camera in theDoorSystem. In the new level Doors_FindArrivalDoor turns the
 * stored name into start places and may choose a cutscene for Doors_StartAreaEntry, while
 * ResolveExitCamera looks up a camera held by name before Doors_LevelStep starts the blend. Door
 * networks are read from a text file into linked lists owned by theDoorSystem. The menu hand-offs
 * fill Doors_LevelSelect before they push a page.
 */
#include "game/gizmokinds/doors/DoorSystem.h"

#include "davade/qo3d/qonamedinst.h"
#include "davade/qo3d/qoprimshape.h"
#include "davade/qo3d/qoscene.h"
#include "davade/qocore/qostr.h"
#include "davade/qofile/qofpar.h"
#include "dovidaz/GUI/ApiMenu.h"
#include "dovidaz/Memory/FrameworkMemory.h"
#include "dovidaz/Memory/MemoryManager.h"
#include "game/characters/CharTypes.h"
#include "game/characters/CharacterSeams.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/cutscenes/CutsceneStart.h"
#include "game/flow/GameCamera.h"
#include "game/flow/GameFlags.h"
#include "game/flow/LoadPerm.h"
#include "game/flow/gameflow.h"
#include "game/frontend/InteractiveDisplayClasses.h"
#include "game/frontend/MapLocation.h"
#include "game/gizmokinds/doors/DoorMarkers.h"
#include "game/gizmokinds/doors/Doors.h"
#include "game/gizmos/GizFind.h"
#include "game/hud/GameMessages.h"
#include "game/hud/HintSystem.h"
#include "game/hud/HudSeams.h"
#include "game/interactions/GameMusic.h"
#include "game/levels/LevelList.h"
#include "game/levels/LevelProgress.h"
#include "game/levels/LevelSeams.h"
#include "game/levels/MenuInput.h"
#include "game/levels/leveldata.h"

#include <cstring>

constinit DoorSystem theDoorSystem = {};
constinit LastPartyList LastParty = {};
constinit DoorMenuPages Doors_MenuPages = {};
constinit DoorLevelSelectWords Doors_LevelSelect = {};
constinit int32_t Doors_PlayArrivalCutscene = 0;
constinit int32_t Doors_OutroRule = 0;
// While this is null, or returns null, Doors_SetPendingLevel leaves an outro level pending.
LevelData* (*Doors_FollowOn)(const AreaData* area) = nullptr;
constinit DoorSplitState Doors_Split = {};
constinit int32_t Doors_PartyMode = 0;

namespace {

// The network-door display's colour: red 0, green 96, blue 0, alpha 128.
constexpr uint32_t kDoorSystemNetworkColour = 0x80006000u;

// Returns null when there is no pool or no room, so callers must check. Memory from here goes back
// through DoorSystem_free with the same T.
template <typename T>
T* DoorSystem_alloc() {
    if (!g_frameworkPool)
        return nullptr;
    void* block =
        g_frameworkPool->AllocMem(int32_t(sizeof(T)), int32_t(alignof(T)), "door network");
    if (!block)
        return nullptr;
    // Zeroing takes the place of a constructor: list links start null, counts at 0 and names
    // empty, which the list walks and appends in ReadNetworks depend on.
    std::memset(block, 0, sizeof(T));
    return static_cast<T*>(block);
}

// The pool is told the size through T, so T must be the type the block was allocated as. Null is
// ignored.
template <typename T>
void DoorSystem_free(T* block) {
    if (block && g_frameworkPool)
        g_frameworkPool->FreeMem(block, int32_t(sizeof(T)));
}

// Frees the entries, then the network itself. It does not unlink the network from theDoorSystem's
// list; a caller freeing a listed one must mend the list, as Clear does.
void DoorSystem_freeNetwork(DoorNetwork* n) {
    if (!n)
        return;
    for (DoorNetworkEntry* e = n->doors; e;) {
        // Read before the entry is freed, since the link lives inside the entry.
        DoorNetworkEntry* next = e->next;
        DoorSystem_free(e);
        e = next;
    }
    DoorSystem_free(n);
}

// Compares the parser's current word without regard to case, so ReadNetworks can test one word
// against several keywords in turn.
bool DoorSystem_word(QoFPar* r, const char* keyword) {
    char scratch[64];
    return QoStrICmp(QoFParWordText(r, scratch, sizeof scratch), keyword) == 0;
}

bool DoorSystem_isPlayer(const GameObject* c) {
    return c && (c->charFlags & kCharFlagPlayerControlled) != 0;
}

}  // namespace

// ---- The network file --------------------------------------------------------------

void DoorSystem::InitializePerm(const char* fileName) {
    // A null name or a file that does not open leaves the networks as they were. ReadNetworks
    // closes the parser.
    if (QoFPar* r = fileName ? QoFParOpen(fileName) : nullptr)
        ReadNetworks(r);
}

// Reads one keyword per line and takes over the parser, closing it at the end. The level list must
// be filled first, because door lines look their level up by name.
void DoorSystem::ReadNetworks(QoFPar* r) {
    if (!r)
        return;
    DoorNetwork* open = nullptr;
    bool inside = false;
    // Points at the link to fill next. Walking to the end first makes a second file add to the
    // networks already listed, and keeps file order.
    DoorNetwork** tail = &networks;
    while (*tail)
        tail = &(*tail)->next;
    while (QoFParGetLine(r)) {
        if (!QoFParGetWord(r))
            continue;
        if (DoorSystem_word(r, "door_network_start")) {
            // A second start before the end abandons the first.
            DoorSystem_freeNetwork(open);
            open = DoorSystem_alloc<DoorNetwork>();
            // Set even when the allocation failed, so the block's lines are still consumed up to
            // its door_network_end and nothing is listed for it.
            inside = true;
            continue;
        }
        if (!inside)
            continue;
        if (DoorSystem_word(r, "door_network_end")) {
            if (open) {
                *tail = open;
                // Moves on to the new last link; this has to happen before open is cleared below.
                tail = &open->next;
                ++networkCount;
            }
            open = nullptr;
            inside = false;
            continue;
        }
        if (!open)
            continue;  // its record could not be made: the lines are ignored
        if (DoorSystem_word(r, "name")) {
            QoFParCopyWord(r, open->name, sizeof open->name);
        } else if (DoorSystem_word(r, "mode")) {
            // The word fenn_hub sets bit 0; another word, or none, gives 0. DoorNetwork_HasMode
            // tests the value as a bit mask.
            open->mode = QoFParGetWord(r) && DoorSystem_word(r, "fenn_hub") ? 1 : 0;
        } else if (DoorSystem_word(r, "door")) {
            char door[kDoorNetworkDoorNameSize] = {};
            char levelName[64] = {};
            // The line's form is: door, the door's name, the word level, the level's name. The
            // conditions read the words in that order, and a line that breaks the form is skipped
            // without ending the network.
            if (!QoFParCopyWord(r, door, sizeof door) || !QoFParGetWord(r) ||
                !DoorSystem_word(r, "level") || !QoFParCopyWord(r, levelName, sizeof levelName))
                continue;
            LevelData* level = Levels_FindByName(levelName, nullptr);
            // A door whose level is not in the level list is dropped; the rest of its network
            // stays.
            if (!level)
                continue;
            auto* e = DoorSystem_alloc<DoorNetworkEntry>();
            if (!e)
                continue;
            e->level = level;
            QoStrNCpy(e->doorName, door, sizeof e->doorName);
            // Appends at the end, so the doors keep the order of the file.
            DoorNetworkEntry** at = &open->doors;
            while (*at)
                at = &(*at)->next;
            *at = e;
            ++open->doorCount;
        }
    }
    // A network without its end is never listed.
    DoorSystem_freeNetwork(open);
    QoFParClose(r);
}

// Forgets the arrival only. The networks, the recorded exit camera and the arrival cutscene's name
// stay.
void DoorSystem::Reset() {
    arrivalDoorName[0] = 0;
    hubDoorName[0] = 0;
    lastDoor = nullptr;
    arrivalMode = -1;
}

// Pointers to networks or entries obtained earlier, for example from DoorNetwork_FindForDoor, are
// dead after this.
void DoorSystem::Clear() {
    for (DoorNetwork* n = networks; n;) {
        DoorNetwork* next = n->next;
        DoorSystem_freeNetwork(n);
        n = next;
    }
    networks = nullptr;
    networkCount = 0;
}

// Null or an empty name means no arrival door, and Doors_FindArrivalDoor then returns 0.
void DoorSystem::SetArrivalDoorName(const char* name) {
    arrivalDoorName[0] = 0;
    if (name)
        QoStrNCpy(arrivalDoorName, name, kDoorSystemNameSize);
}

// Has three outcomes: the door's own two vectors are copied, or a camera name is kept for
// ResolveExitCamera to look up, or nothing is recorded and exitCameraValid stays 0 so that
// Doors_LevelStep starts no blend.
void DoorSystem::RecordExitCamera(const GizmoDoor* door) {
    exitCameraValid = 0;
    if (!door)
        return;
    if (door->exitCamera) {
        exitCameraVectors[0] = door->exitCamera[0];
        exitCameraVectors[1] = door->exitCamera[1];
    } else if (door->exitCameraName[0] && WorldInfo_Current && WorldInfo_Current->level &&
               door->level != WorldInfo_Current->level->index) {
        QoStrNCpy(exitCameraName, door->exitCameraName, sizeof exitCameraName);
    } else {
        return;
    }
    // Set only after one of the two camera sources was taken; the blend values below are
    // meaningful only with it.
    exitCameraValid = 1;
    exitBlendValue = exitBlendValueCopy = door->exitBlendValue;
    exitBlendTime = door->exitBlendTime;
    // With this flag Doors_LevelStep passes 0 in place of the blend value.
    exitCameraFlag = door->HasFlag(kDoorExitCameraFlag) ? 1 : 0;
}

// Turns a kept camera name into vectors. With no name kept, the vectors and exitCameraValid from
// RecordExitCamera stand unchanged. The name is used up either way, so a second call cannot
// resolve it again.
void DoorSystem::ResolveExitCamera(WorldInfo* world) {
    exitCamera = nullptr;
    if (exitCameraName[0]) {
        // The record needs the camera's position and target: a camera of
        // fewer keys counts as missing.
        const QoSceneNamedArray* camera = Doors_FindSceneCamera(world, exitCameraName);
        QoVec position, target;
        if (QoSceneCameraKey(camera, 0, &position) && QoSceneCameraKey(camera, 1, &target)) {
            // Points into the scene's own data, so it lasts no longer than that scene; the two
            // vectors below are copies.
            exitCamera = static_cast<const QoVec*>(camera->data);
            exitCameraVectors[0] = position;
            exitCameraVectors[1] = target;
        } else {
            exitCameraValid = 0;
        }
    }
    exitCameraName[0] = 0;
}

const QoSceneNamedArray* Doors_FindSceneCamera(const WorldInfo* world, const char* name) {
    if (!world)
        return nullptr;
    // The camera scene is searched first, so its camera wins over one of the same name in the
    // level scene.
    const QoSceneNamedArray* camera = QoSceneFindCamera(world->camScene, name);
    return camera ? camera : QoSceneFindCamera(world->levelScene, name);
}

void DoorSystem_InitializePerm(const char* fileName) { theDoorSystem.InitializePerm(fileName); }

// ---- Networks --------------------------------------------------------------------

DoorNetwork* DoorNetwork_FindForDoor(const GizmoDoor* door) {
    // A door belongs to a network when an entry names both the running level and the door,
    // ignoring case. The level is part of the test because doors in different levels may share a
    // name. The first match in list order wins.
    WorldInfo* world = door ? Gizmo_GetWorld(door) : nullptr;
    const int32_t current = world && world->level ? world->level->index : -1;
    for (DoorNetwork* n = door ? theDoorSystem.networks : nullptr; n; n = n->next)
        for (const DoorNetworkEntry* e = n->doors; e; e = e->next)
            if (e->level && e->level->index == current && QoStrICmp(e->doorName, door->name) == 0)
                return n;
    return nullptr;
}

bool DoorNetwork_HasDoor(const GizmoDoor* door) { return DoorNetwork_FindForDoor(door) != nullptr; }

GizmoDoor* DoorNetworkEntry_FindDoor(const DoorNetworkEntry* entry, WorldInfo* world) {
    // An entry can be turned into a door only while its own level is the running one; for another
    // level the result is null.
    if (!entry || !world || entry->level != world->level)
        return nullptr;
    return Doors_FindByName(world, entry->doorName);
}

bool DoorNetwork_HasMode(const DoorNetwork* network, uint16_t mask) {
    return network && (network->mode & mask) != 0;
}

const DoorNetworkEntry* DoorNetworkDisplay_GetEntry(const InteractiveDisplay* display) {
    // A display of another class, or one with nothing hot, gives null. The link's cast is
    // unchecked, so the hot item must link to a DoorNetworkEntry.
    const auto* map = dynamic_cast<const PointerDisplay*>(display);
    return map && map->hot ? static_cast<const DoorNetworkEntry*>(map->hot->link) : nullptr;
}

// ---- Arrival --------------------------------------------------------------------

int32_t Doors_FindArrivalDoor(WorldInfo* world) {
    DoorSystem& s = theDoorSystem;
    if (!s.arrivalDoorName[0])
        return 0;
    GizmoDoor* door = Doors_FindByName(world, s.arrivalDoorName);
    if (!door) {
        // A name that matches no door here is dropped, so later calls return 0 at once.
        s.arrivalDoorName[0] = 0;
        return 0;
    }
    const LevelData* current = world ? world->level : nullptr;
    const bool hubNew = current && LevelData_HasFlag(current, kLevelBitHubNew);
    if (hubNew)
        QoStrNCpy(s.hubDoorName, door->name, kDoorSystemNameSize);
    // A requested exit cutscene survives only in a new-hub level, for a door whose level is this
    // one and whose cutscene exists. Otherwise the request is cancelled here.
    if (s.cutsceneExit && hubNew && door->level == current->index &&
        Cutscene_Exists(world, door->cutsceneName))
        QoStrNCpy(s.arrivalCutsceneName, door->cutsceneName, sizeof s.arrivalCutsceneName);
    else
        s.cutsceneExit = 0;
    const bool hubCut = current && ((QoStrICmp(current->file, "MorvaneHub_A") == 0 &&
                                     QoStrICmp(door->name, "door3CUT") == 0) ||
                                    (QoStrICmp(current->file, "HarnwellHub_A") == 0 &&
                                     QoStrICmp(door->name, "door4CUT") == 0));
    // Comes after the test above because it must override a cancelled request. Existence is not
    // checked here; Doors_StartAreaEntry checks it before starting the cutscene.
    if (hubCut) {
        QoStrNCpy(s.arrivalCutsceneName, door->cutsceneName, sizeof s.arrivalCutsceneName);
        Doors_PlayArrivalCutscene = 1;
        s.cutsceneExit = 1;
    }
    door->SetStartPlaces();
    return 1;
}

void Doors_DrawNetworkDoor(GizmoDoor* door) {
    if (!door || !door->network)
        return;
    QoVec corners[4], centre;
    door->EntryArea(corners, &centre);
    // The entry area filled in the display colour (0, 0.75, 0, 1) x 128.
    QoPrimTri3d(&corners[0], &corners[1], &corners[3], kDoorSystemNetworkColour, nullptr, nullptr);
    // The triangles 0-1-3 and 1-2-3 share the edge from corner 1 to corner 3 and together cover
    // the four-cornered area.
    QoPrimTri3d(&corners[1], &corners[2], &corners[3], kDoorSystemNetworkColour, nullptr, nullptr);
    // Room for kGizmoNameSize characters, a dash at each end and the terminator.
    char text[kGizmoNameSize + 3];
    if (door->touchBits & 1) {
        text[0] = '-';
        QoStrNCpy(text + 1, door->name, kGizmoNameSize);
        QoStrCat(text, "-");
    } else {
        QoStrNCpy(text, door->name, sizeof text);
    }
    if (GameMessage* m =
            GameMessages_AddText(text, &centre, 0.75f, nullptr, 0.75f, 128, 128, 128, 0, 0.0f))
        m->currentAlpha = m->baseAlpha = 135;
}

void Doors_SetPendingLevel(int32_t index) {
    // Must come first: the outro test below reads nextLevel, which this call sets.
    Levels_SetNext(index);
    if (!Doors_OutroRule || !nextLevel || !LevelData_HasFlag(nextLevel, kLevelBitOutro))
        return;
    const AreaData* area = WorldInfo_Current ? WorldInfo_Current->area : nullptr;
    LevelData* follow = Doors_FollowOn ? Doors_FollowOn(area) : nullptr;
    if (!follow)
        return;  // the pending level stays the outro level
    Levels_SetNext(follow->index);
    if (Music_Words.gameState != 0)
        Music_Words.gameState = 4;
}

void Doors_LevelStep(WorldInfo*) {
    DoorSystem& s = theDoorSystem;
    if (!s.exitCameraValid)
        return;
    // Cleared before the blend starts, so each recorded exit blends once, not on every step.
    s.exitCameraValid = 0;
    GameCam_BlendFromCurrent(&GameCam_Main, s.exitBlendTime,
                             s.exitCameraFlag ? 0.0f : s.exitBlendValue, 1);
}

// Runs after Doors_FindArrivalDoor, which sets the requests and the name. Both requests are
// cleared even when no cutscene starts, so a later call does not play it by surprise.
void Doors_StartAreaEntry(WorldInfo* world) {
    DoorSystem& s = theDoorSystem;
    const bool wanted = Doors_PlayArrivalCutscene || s.cutsceneExit;
    Doors_PlayArrivalCutscene = 0;
    s.cutsceneExit = 0;
    if (wanted && s.arrivalCutsceneName[0] && Cutscene_Exists(world, s.arrivalCutsceneName))
        Cutscene_StartNamed(world, s.arrivalCutsceneName);
}

// ---- The last party ------------------------------------------------------------

void LastParty_Clear() { LastParty.count = 0; }

void LastParty_Add(const GameObject* c) {
    if (!c || LastParty.count >= kLastPartyMax)
        return;
    // A character riding a taken-over partner counts as the partner; types
    // of kinds 0x40002000 are left out.
    int16_t type = c->typeIndex;
    // The rider test comes first, so a ridden character is recorded under its rider's type even if
    // its own kind has one of the excluded bits. Either bit alone is enough to exclude.
    if (c->rider)
        type = c->rider->typeIndex;
    else if (c->type && (c->type->kindFlags & 0x40002000u))
        return;
    LastPartyEntry& e = LastParty.entries[LastParty.count];
    // A type of -1 is stored as 0xFFFF. LastParty_Find refuses ids with bit 15 set, so such an
    // entry is never matched.
    e.typeId = uint16_t(type);
    e.playerIndex = c->playerIndex;
    ++LastParty.count;
}

// Records at most two characters, players before followers. With a follower in slot 0 and a player
// in slot 1, pass 0 takes slot 1 and pass 1 then takes slot 0.
void LastParty_Record() {
    LastParty.count = 0;
    for (int32_t pass = 0; pass < 2 && LastParty.count < 2; ++pass)
        for (int32_t i = 0; i < kPlayerSlots && LastParty.count < 2; ++i) {
            const GameObject* c = PlayerCharacters[i];
            if (!c || c->inactive)
                continue;
            if (DoorSystem_isPlayer(c) != (pass == 0))
                continue;
            // Followers count when they follow in the party, or when no one
            // follows.
            if (pass == 1 && !(BusStop_GetOrder(c) > 0 || BusStopCount == 0))
                continue;
            // May leave the character out, in which case the count does not move and the loops go
            // on to the next candidate.
            LastParty_Add(c);
        }
}

int32_t LastParty_Find(int32_t typeId, int32_t* outPlayerIndex) {
    // Rejects -1 and other ids with bit 15 set. When nothing is found, outPlayerIndex is left
    // untouched.
    if (typeId & 0x8000)
        return 0;
    for (int32_t i = 0; i < LastParty.count && i < kLastPartyMax; ++i)
        if (LastParty.entries[i].typeId == typeId) {
            if (outPlayerIndex)
                *outPlayerIndex = LastParty.entries[i].playerIndex;
            return 1;
        }
    return 0;
}

// ---- The menu hand-offs -------------------------------------------------------

void Doors_CheckAreaLevelSelect(WorldInfo* world, GizmoDoor*, LevelData** pending) {
    // Leaving *pending alone lets the level change go on; setting it to null holds the change
    // back, either because a page opens in its place or because a different area is already
    // selected.
    if (!pending || !*pending)
        return;
    const AreaData* area = (*pending)->area;
    const int32_t a = area ? area->index : -1;
    if (a == -1)
        return;
    DoorLevelSelectWords& w = Doors_LevelSelect;
    // Here -1 means no area is selected yet. The area is taken only if it has a record, its hub is
    // elsewhere and it is unlocked.
    if (w.selectedArea == -1) {
        // The area's hub gizmo standing in this level means its hub is here:
        // the level change goes on.
        const DoorAreaRecord* r = DoorTables_FindArea(a);
        const bool hubHere =
            r && r->hubGizmoName && world && Gizmos_FindByName(world->gizmos, -1, r->hubGizmoName);
        if (!r || hubHere || !DoorTables_IsAreaUnlocked(world, r))
            return;
        w.selectedArea = a;
    } else if (w.selectedArea != a) {
        *pending = nullptr;
        return;
    }
    const int32_t page = (area->flags & kAreaFlagBonus) ? Doors_MenuPages.areaLevelSelectVehicle
                                                        : Doors_MenuPages.areaLevelSelect;
    // With no page id set, *pending is kept and the level change goes on.
    if (page == -1)
        return;
    Players_SaveCurrentTypes();
    // Preselects the area's first level, or -1 for an area without levels.
    w.selectedLevel = area->levelCount > 0 ? area->levels[0] : -1;
    w.alternativeLevel = -1;
    *pending = nullptr;
    SetScreenGrabPending(1);
    RandomDrift_Reset();
    Hint_Dismiss();
    ApiMenu_PushPage(page, 0);
}

void Doors_OpenLevelSelect(WorldInfo*, int32_t level, int32_t alternativeLevel) {
    const LevelData* l = level >= 0 ? Levels_Get(level) : nullptr;
    // Nothing is saved or changed unless the level exists, belongs to an area and the page id is
    // set.
    if (!l || !l->area || Doors_MenuPages.doorLevelSelect == -1)
        return;
    Players_SaveCurrentTypes();
    DoorLevelSelectWords& w = Doors_LevelSelect;
    w.selectedArea = l->area->index;
    w.selectedLevel = level;
    w.alternativeLevel = alternativeLevel;
    Hint_Dismiss();
    ApiMenu_PushPage(Doors_MenuPages.doorLevelSelect, 0);
}

void Doors_OpenContentUnlocked(const int32_t* values, int32_t count) {
    if (Doors_MenuPages.contentUnlocked == -1 || !values || count < 1)
        return;
    Players_SaveCurrentTypes();
    Hint_Dismiss();
    DoorLevelSelectWords& w = Doors_LevelSelect;
    w.contentUnlocked = 1;
    // The value array is filled up to 8 entries; given 10 values, the first 8 are kept.
    w.contentCount = count < 8 ? count : 8;
    for (int32_t i = 0; i < w.contentCount; ++i)
        w.contentValues[i] = values[i];
    ApiMenu_PushPage(Doors_MenuPages.contentUnlocked, 0);
}

bool Doors_IsLevelSelectPage(int32_t id) { return id == 22 || id == 24 || id == 25 || id == 21; }

bool Doors_IsHubMenuPage(int32_t id) {
    // Level-select pages count as hub pages too, so 13, 18 to 22, 24 and 25 pass, while 23 does
    // not.
    return Doors_IsLevelSelectPage(id) || id == 18 || id == 19 || id == 20 || id == 13;
}

// ---- Door presence ----------------------------------------------------------------

namespace {
bool DoorSystem_bothPlayers() {
    return DoorSystem_isPlayer(PlayerCharacters[0]) && DoorSystem_isPlayer(PlayerCharacters[1]);
}
// Null when there is no manager, the slot is empty or the character stands within no door.
GizmoDoor* DoorSystem_doorOf(GizmoDoorManager* m, int32_t slot) {
    const GameObject* c = PlayerCharacters[slot];
    return m && c ? m->FindWithin(&c->pos) : nullptr;
}
}  // namespace

int32_t Doors_PlayersAtDoor(GizmoDoorManager* manager) {
    GizmoDoor* a = DoorSystem_doorOf(manager, 0);
    GizmoDoor* b = DoorSystem_doorOf(manager, 1);
    if (Doors_PartyMode == 1 && Party_Count > 1)
        return a == b ? 1 : 0;
    // Outside that party mode, or with a party of one, a single player at a door is enough.
    return a || b ? 1 : 0;
}

// Returns 1 when the two players are at different doors, which includes one at a door and the
// other at none. The prompt may be null. Hub areas return 0 and leave the remembered state as it
// is.
int32_t Doors_PlayersSplitAtDoors(GizmoDoorManager* manager, DoorSplitPrompt* prompt) {
    WorldInfo* world = manager ? manager->GetWorld() : nullptr;
    if (world && world->area && (world->area->flags & kAreaFlagHub))
        return 0;
    DoorSplitState& st = Doors_Split;
    if (!DoorSystem_bothPlayers()) {
        // Forgets the remembered doors when either slot is not player-controlled, so the prompt
        // can start afresh once both are.
        st = DoorSplitState{};
        return 0;
    }
    GizmoDoor* at[2] = {DoorSystem_doorOf(manager, 0), DoorSystem_doorOf(manager, 1)};
    const int32_t split = at[0] != at[1] ? 1 : 0;
    for (int32_t i = 0; i < 2; ++i) {
        // Restarts the prompt once per arrival. If player 0 reaches a door while player 1 is at
        // none, shown[0] becomes 1 and the timer 0. On the next call the door equals the
        // remembered one, so the timer runs on; leaving the door clears shown[0].
        if (split && !(prompt && (prompt->flags & 1)) && at[i] && at[i] != st.doors[i] &&
            !st.shown[i]) {
            st.shown[i] = 1;
            if (prompt)
                prompt->timer = 0.0f;
        }
        if (!at[i])
            st.shown[i] = 0;
        st.doors[i] = at[i];
    }
    return split;
}

void Doors_ShowTypeIcons(int32_t typeId, int32_t icon, const QoVec* position, float scale) {
    if (!position)
        return;
    GameMessageRequest r = GameMessageDefaultRequest;
    QoVec at = *position;
    const GameObject* first = PlayerCharacters[0];
    // The type played in slot 0 gets blue icons and a small lift; others get green. Two types
    // shown at one position therefore do not land on exactly the same point.
    if (first && first->typeIndex == typeId) {
        r.red = 0, r.green = 127, r.blue = 255;
        at.y += 0.002f;
    } else {
        r.red = 63, r.green = 255, r.blue = 0;
    }
    r.alpha = 128;
    r.position = &at;
    // Start and end scale are equal, so the size does not change over time; a scale of 2 gives
    // 0.32.
    r.scale = r.endScale = scale * 0.16f;
    r.flags = 0x11087;
    r.kind = 3;
    // An id outside the type table gives no type icon, but the icon passed in is still shown.
    const CharTypeInfo* type = PermCharTypes && typeId >= 0 && typeId < PermCharTypeCount
                                   ? &PermCharTypes[typeId]
                                   : nullptr;
    // Each icon is a model of the level's model table.
    const auto add = [&r](int32_t model) {
        // The request is shared by both calls, so the second icon keeps the first one's colour,
        // place and scale. A model the level lacks is skipped.
        r.model = WorldInfo_GetSpecial(WorldInfo_Current, model);
        r.modelIndex = int16_t(model);
        if (r.model)
            GameMessages_Add(&r);
    };
    if (type && type->iconIndex >= 0)
        add(type->iconIndex);
    if (icon != -1)
        add(icon);
}

void DoorSystemResetForTests() {
    Doors_OutroRule = 0;
    Doors_FollowOn = nullptr;
    Doors_Split = {};
    Doors_PartyMode = 0;
    // Must come before the assignment below, which overwrites the list head and would lose the
    // networks without freeing them.
    theDoorSystem.Clear();
    theDoorSystem = DoorSystem{};
    LastParty = {};
    Doors_MenuPages = {};
    Doors_LevelSelect = {};
    Doors_PlayArrivalCutscene = 0;
}
