// The terrain surface and layer types: every polygon of a level's terrain
// carries one of 32 surface types and every water or volume region one of 17
// layer types; a row gives its name, friction, flag bits, debris particle
// type and phobia keys. The boot keeps copies of both tables; a level's
// "terrain" section gives the level its own copies, which its start makes the
// tables until the next level starts.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int32_t kSurfaceTypeCount = 32;
constexpr int32_t kLayerTypeCount = 17;

// Flag bits of surface and layer rows.
enum : uint32_t {
    kSurfaceFlagKill = 0x1,
    kSurfaceFlagReflect = 0x2,  // reflective floor
    kSurfaceFlagDust = 0x4,
    kSurfaceFlagWater = 0x8,
    kSurfaceFlagRipple = 0x10,
    kSurfaceFlagHot = 0x20,
    kSurfaceFlagUnsafe = 0x40,
    kSurfaceFlagDamage = 0x80,
    kSurfaceFlagConveyor = 0x100,
    kSurfaceFlagGrabber = 0x200,
    kSurfaceFlagSlippy = 0x400,
    kSurfaceFlagDeflecto = 0x800,
    kSurfaceFlagDetonator = 0x1000,
    kSurfaceFlagInstantPush = 0x2000,
    kSurfaceFlagKillNonMekors = 0x4000,
    kSurfaceFlagKillNonParty = 0x8000,
    kSurfaceFlagClimb = 0x10000,
    kSurfaceFlagPush = 0x20000,
    kSurfaceFlagTrampoline = 0x40000,
    kSurfaceFlagPhobiaKill = 0x80000,
    kSurfaceFlagDeep = 0x100000,
    // Bolts glance off it (no keyword of the terrain section sets it; the
    // row tables may).
    kSurfaceFlagRicochet = 0x200000,
    kSurfaceFlagNoWallShuffle = 0x800000,
    kSurfaceFlagShop = 0x1000000,
    kSurfaceFlagCustomiser = 0x2000000,
    kSurfaceFlagMissions = 0x4000000,
    kSurfaceFlagLevels = 0x8000000,
    kSurfaceFlagCharacters = 0x10000000,
    kSurfaceFlagCutscenes = 0x20000000,
    kSurfaceFlagExtras = 0x40000000,
    kSurfaceFlagCodes = 0x80000000,
};

// Layer rows the character code names.
enum : int32_t {
    kLayerWater = 1,
    kLayerMudKill = 6,
    kLayerHover = 7,
    kLayerSwamp = 9,
    kLayerHover2 = 16,
};

struct SurfaceType {
    char name[16];   // NUL-padded
    float friction;  // 1.0 = normal
    uint32_t flags;
    int16_t debris;      // debris particle type, -1 none
    uint8_t phobiaKeys;  // one bit per phobia
};
static_assert(sizeof(SurfaceType) == 28 && offsetof(SurfaceType, flags) == 20);

extern SurfaceType SurfaceTypeTable[kSurfaceTypeCount];
// The layer rows share the surface row's layout.
extern SurfaceType LayerTypeTable[kLayerTypeCount];

struct GameObject;

// The type flag (flag word 4, "no_slide") of characters that never slip.
constexpr uint32_t kCharTypeNoSlide = 0x80000;
// The "magnet" surface, whose slipperiness the game's magnet hook may veto.
constexpr int32_t kSurfaceMagnet = 5;

// 1 when the surface row is slippy for the character (null: for anyone): 0
// for a type with kCharTypeNoSlide, an index outside the table, a row
// without kSurfaceFlagSlippy, or the magnet surface when the game's magnet
// hook (CharHook_MagnetVeto) answers non-zero when asked with the character
// (null when none is given).
int32_t Surfaces_IsSlippyFor(int32_t surface, const GameObject* character);
// Whether the surface row has kSurfaceFlagClimb; false outside the table.
bool Surface_IsClimbable(int32_t surface);

// The row of the surface or layer table with that name (without regard to
// case); -1 for none or a null name.
int32_t Surfaces_FindSurface(const char* name);
int32_t Surfaces_FindLayer(const char* name);

// The bit of the flag word ("kill", "push", "pushslippy", ... without regard
// to case); 0 for any other word and for null.
uint32_t Surfaces_FlagForName(const char* word);

// ---- Boot copies and level copies -------------------------------------------
// The boot step after the game configuration: the boot copies of both tables
// go to the permanent region at *cursor (each 4-byte aligned), the cursor
// moved past them. Nothing is copied (with a warning) when they would pass
// *end, or without a cursor.
void Surfaces_SaveOriginals(uintptr_t* cursor, uintptr_t* end);
// Once at game set-up: the AI's terrain-type registry (game/ai/
// TerrainRegistrySeams.h) is cleared, told of 16 layer types and given every
// surface row with the values 3 and 0.0; the two surface masks are built.
void Surfaces_Register();
// Bit i set: surface row i has kSurfaceFlagDust (Surfaces_DustMask), or has
// it not (Surfaces_OtherMask); built by Surfaces_Register.
extern uint32_t Surfaces_DustMask;
extern uint32_t Surfaces_OtherMask;

struct WorldInfo;
// Reads the level's "terrain" section from its level text
// (world->levelTextLength bytes). Its lines choose a row and edit it:
//   surface <name> | layer <name>  then edits, in order:
//   turn_on <flag word>, turn_off <flag word>, phobia_on <phobia>,
//   phobia_off <phobia>, friction <number> (its absolute value),
//   debris <particle type> (-1 when there is none of the name).
// The first line for a table copies its boot copy (not the table as it stands)
// into the level's arena (4-byte aligned) and keeps the copy in the world
// info; later lines edit that copy. Words compare without regard to case and
// are read up to 31 characters; lines of other words, unknown names and
// unknown edits are skipped, an edit without its argument ends its line, and
// a friction that is not a finite number is skipped with a warning. The world
// info's copies are cleared first and stay null without boot copies, section,
// or room in the arena. Runs on the level load's thread: reads only the boot
// copies and writes only the world info and its arena.
void Surfaces_ReadTerrainSection(WorldInfo* world, const char* levelText);
// The level start: both tables become their boot copies, then the level's
// copies (when it has them). Nothing happens until the boot copies exist.
void Surfaces_ApplyLevel(const WorldInfo* world);

// ---- Friction ------------------------------------------------------------------
// The move flags (moveFlags5) the friction reads: in mud (no friction), and
// exempt from the low-friction cheat.
constexpr uint32_t kCharMoveInMud = 0x1;
constexpr uint32_t kCharMoveKeepsFriction = 0x2;
// The cheat flag (bit 30 of flag word 1) that makes every floor slippery
// outside vehicle areas, and the friction it gives.
constexpr uint32_t kCheatSlipperyFloors = 1u << 30;
constexpr float kSurfaceCheatFriction = 0.05f;
struct QoVec;
// Scales the velocity's x and z by the friction of the surface the character
// stands on: only on the ground, on a surface row of the table, not in mud,
// and for a type without kCharTypeNoSlide. Outside vehicle areas, with the
// slippery-floors cheat on and without kCharMoveKeepsFriction, the friction
// is kSurfaceCheatFriction. A friction of exactly 1 changes nothing.
void Surfaces_ScaleByFriction(const GameObject* character, QoVec* velocity);

// Both tables back at their compiled-in rows; no boot copies, no masks.
void SurfaceTypesResetForTests();
