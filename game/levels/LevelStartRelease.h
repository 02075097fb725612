// A level's start and its release: the start brings every subsystem's
// per-level state into its starting condition when a loaded world-info
// record becomes the current level; the release frees what the level load
// made, users before what they use. Beside them, the small world-info
// helpers the loaders and the game use: the physics holder, the editor
// scenes, the ready buffer, the level's anims, the equivalent objects, the
// faders' visibility and the scene's specials. Main thread only.
#pragma once

#include "davade/qo3d/qonamedinst.h"

#include <cstdint>

class EdStream;
class PholmManager;
class PholmWorld;
struct WorldInfo;

// ---- Start and release ---------------------------------------------------------
// Runs once when a loaded record becomes the current level: the physics
// counters, the game words, the player start, lights and pickups, sound,
// particles, world queries, a first update, gizmos and doors, characters,
// the ready buffer and surfaces, the level's start hook and critter pit, the
// menu page, the HUD, the level anims, the overlay, displays, gizmos and
// super counters, and the physics reservation, in that order. Nothing for
// null.
void WorldInfo_StartLevel(WorldInfo* world);
// Frees the record's level; each step only when its object exists, and
// every pointer freed is set to null. `shared` is kept for the callers that
// pass it (the release frees the same either way). Nothing for null.
void WorldInfo_Release(WorldInfo* world, int32_t shared);

// Entering the record's level: its thing manager is made active (updated and
// drawn from now on), then the framework's listeners and things hear event
// 0x4002 with that manager. Leaving it: they hear 0x4003, then the manager
// is parked until the level is entered again or freed. Nothing for null.
void Levels_EnterWorld(WorldInfo* world);
void Levels_UnloadWorld(WorldInfo* world);

// The current record is the variable WorldInfo_Current (game/flow/gameflow.h).

// ---- Physics ---------------------------------------------------------------------
// The record's physics manager (the level thing manager's), which holds the
// level's physics world; null for a null record or without a manager.
PholmManager* WorldInfo_PhysicsHolder(WorldInfo* world);
// WorldInfo_PhysicsWorld (game/levels/LevelPhysics.h) is the holder's world.

// ---- Editor scenes, particles, ready buffer --------------------------------------
// Releases the level's GUI pages, then removes each of the record's three
// level-editor scene slots that is set (levelSceneSlot, camSceneSlot, ledId)
// from the level editor and sets it to -1.
void WorldInfo_RemoveEditorScenes(WorldInfo* world);
// Sets up the particle systems of the level scene and binds them to the
// camera scene.
void WorldInfo_SetUpSceneParticles(WorldInfo* world);
// Ready byte 1, the buffer pointer on the 256-byte buffer, the buffer
// cleared; unless keep is set, one byte per special of the level scene (at
// most 256) set to 1.
constexpr int32_t kWorldReadyBufferSize = 256;
void WorldInfo_ResetReadyBuffer(WorldInfo* world, int32_t keep);

// ---- Sound -----------------------------------------------------------------------
// Copies the sound interface's 200-byte state block into its second copy.
constexpr int32_t kSoundStateBlockSize = 200;
struct SoundStateBlocks {
    uint8_t current[kSoundStateBlockSize];
    uint8_t saved[kSoundStateBlockSize];
};
extern SoundStateBlocks SoundInterface_State;
void SoundInterface_SaveState();

// ---- Level anims -----------------------------------------------------------------
// When the record's anim set index is -1 and "<levelPath>.anm" exists, loads
// it into the level's anim set; the index becomes the loader's result.
// Nothing when the index is set.
void WorldInfo_LoadLevelAnims(WorldInfo* world);

// ---- Equivalent objects ----------------------------------------------------------
// A group of equivalent specials as it lies in the level's memory: the
// member count, the group's size in bytes (header and members), then the
// members.
// The header is padded to 8 bytes so that the members (which hold pointers)
// stay aligned; size is 8 plus the members' bytes.
struct EquivalentGroup {
    uint16_t count;
    uint16_t size;
    uint32_t padding;
    // QoHSpecial members[count] follow.
    QoHSpecial* Members() { return reinterpret_cast<QoHSpecial*>(this + 1); }
    const QoHSpecial* Members() const { return reinterpret_cast<const QoHSpecial*>(this + 1); }
};
static_assert(sizeof(EquivalentGroup) == 8);
// Reads the "equivalentobjects" section of the level text: each line whose
// first word is "equivalentobjects" lists object names; the names found in
// the level scene form a group (at most kEquivalentGroupMax members, so that
// its size fits 16 bits); groups with a member are stored one after another
// in the level arena (cursor aligned to 8 first, to 16 after the last
// group); a group without room in the arena is dropped with a warning. Without a group the list
// stays null and the count 0.
constexpr int32_t kEquivalentGroupMax =
    (UINT16_MAX - int32_t(sizeof(EquivalentGroup))) / int32_t(sizeof(QoHSpecial));
void WorldInfo_ReadEquivalentObjects(WorldInfo* world, char* levelText);
// When the handle is set and names a member of a group, it becomes the
// group's first member that currently exists; 1 when replaced, else 0 (the
// handle unchanged).
int32_t WorldInfo_FindEquivalent(WorldInfo* world, QoHSpecial* handle);

// ---- Faders ----------------------------------------------------------------------
// A fader of the level: its special, the specials its fade follows and is
// drawn at (zero when none), its flag byte, and the value and limit the
// visibility test reads.
enum : uint8_t {
    kFaderFadeUp = 0x1,  // visible while the value is at least the limit
    kFaderShown = 0x2,   // the special was last shown
    kFaderHidden = 0x4,  // the special was last hidden
};
struct LevelFader {
    QoHSpecial special;
    QoHSpecial whileAnimating;
    QoHSpecial drawAt;
    uint8_t flags;
    float value;
    float limit;
};
// For each fader whose special exists: visible while its value is at least
// its limit (fade-up) or above 1 (otherwise); the special's visibility is
// switched only when that changes, kFaderShown / kFaderHidden record it.
void WorldInfo_UpdateFaderVisibility(WorldInfo* world);

// ---- Scene specials --------------------------------------------------------------
// When the level has a special list, adds every special of the framework's
// current special scene whose kind is not 2 to it. The scene's entries carry
// no kind of their own: LevelSpecials_KindOf gives it (null: kind 0).
void WorldInfo_RegisterSceneSpecials(WorldInfo* world);
extern int32_t (*LevelSpecials_KindOf)(const QoHSpecial* special);

// ---- Small records ---------------------------------------------------------------
// A small list: count 0, capacity 512, its data directly behind the header.
struct LevelSmallList {
    int32_t count;
    int32_t capacity;
    uint8_t* data;
};
constexpr int32_t kLevelSmallListCapacity = 512;
void LevelSmallList_Init(LevelSmallList* list);

// The blow-up gizmo kind's records, taken from the framework memory manager
// (null when it has no room or does not exist yet), each with its free
// (nothing for null). The object is aligned to 16.
struct BlowUpDef {
    QoHSpecial decalSpecial;
    uint32_t decalWord;  // bits 0-2 direction code, bits 3-4 flags
    float decalSize;
    float decalLift;
    uint32_t flags;  // bit 0 "No Decal"
};
struct BlowUp;
void* BlowUpDef_Alloc();
void BlowUpDef_Free(void* block);
void* BlowUp_Alloc();
void BlowUp_Free(void* block);
void* BlowUpManager_Alloc(int32_t bytes);
void BlowUpManager_Free(void* block, int32_t bytes);

// The framework's current special scene, whose specials
// WorldInfo_RegisterSceneSpecials adds (null: none).
extern QoScene* Framework_CurrentSpecialScene;

// ---- The game's words and hooks of the level start -------------------------------
struct LevelData;
struct LevelStartGame {
    int32_t words[2] = {};       // cleared by the start
    int32_t counter = 0;         // 30 after the start
    float clipDistance = 0.0f;   // the level's character clip distance (0 without a level)
    uint32_t levelFlags = 0;     // bit 0 set by the start
    int32_t areaWords[2] = {};   // 1 in a "bonus_area" area, 0 in a "hub_area" one
    int32_t renderFlag = 0;      // 1 once the level is ready
    float overlay[4] = {};       // the colour overlay: three cleared, the fourth 1.0
    int32_t overlayWord = 0;     // 1 after the start
    float layerDistance = 0.0f;  // 25.0 after the start
    int32_t pendingLevel = 0;    // cleared by the start of a level that is no cut-scene level
    int32_t pendingPage = -1;    // a pending menu page request (-1 none) and its parameter
    int32_t pendingParam = -1;
    uint8_t noDefaultPlayerStart = 0;    // set: the default player start is not taken
    void* defaultPlayerStart = nullptr;  // the framework's default player-start record
};
extern LevelStartGame LevelStart_Game;
// The game's hooks (null: none): the optional start hook, the menu hook that
// may name a page and its parameter, the HUD hook (0: the second smoothed
// value is reset), the colour-overlay reset and the second start hook.
struct LevelStartHooks {
    void (*start)(WorldInfo* world) = nullptr;
    void (*menu)(WorldInfo* world, int32_t* page, int32_t* parameter) = nullptr;
    int32_t (*hud)(int32_t pendingLevel, LevelData* level) = nullptr;
    void (*colourOverlayReset)() = nullptr;
    void (*start2)(WorldInfo* world) = nullptr;
};
extern LevelStartHooks LevelStart_Hooks;

void LevelStartReleaseResetForTests();
