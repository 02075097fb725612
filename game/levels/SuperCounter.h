// Super counters: named groups of up to 25 collectable things (pickup
// gizmos or characters) spread over the levels of an area, counted together,
// shown as a count of the total and remembered in the saved game. A set is
// declared in a block of a keyword file that opens with "supercounter_start"
// and ends with "supercounter_end": the game configuration's sets (game-wide)
// and each area's sets (its level text's top level, up to 10).
//
// The run-time operations work on the current area's sets (the world's area)
// or on the sets and saved states a caller hands them. Saved states keep one
// bit per entry; only bits 0 to 24 count, and a count taken from them is
// held to the set's entry count.
#pragma once

#include "davade/qo3d/qonamedinst.h"
#include "davade/qomath/qotypes.h"

#include <cstdint>

class EdStream;
struct GIZMO;
struct QoFPar;
struct WorldInfo;

constexpr int32_t kSuperCounterEntries = 25;
constexpr int32_t kSuperCounterNameSize = 32;

struct SuperCounterEntry {
    GIZMO* pickupGizmo;        // resolved at level start from the name
    GIZMO* drawAtGizmo;        // resolved at level start (kind 0)
    QoHSpecial drawAtSpecial;  // resolved at level start (kind 1)
    char name[kSuperCounterNameSize];
    char drawAtName[kSuperCounterNameSize];
    int16_t level;       // -1 none
    int16_t character;   // -1 none
    uint8_t drawAtKind;  // 1 a special of the level scene, 0 a gizmo
    uint8_t area;        // 0xFF none
};

// SuperCounterSet flags.
enum : uint8_t {
    kSuperCounterAllTogether = 0x1,
    kSuperCounterDisplay = 0x2,
    kSuperCounterNoSave = 0x4,
};

struct SuperCounterSet {
    SuperCounterEntry entries[kSuperCounterEntries];
    uint16_t entryCount;
    uint16_t collectedCount;
    uint8_t colour[3];
    uint8_t flags;
    int32_t id;  // -1 none
};

// Zeroes the set: colour white, id -1.
void SuperCounter_Init(SuperCounterSet* set);
// Handles one line of a block whose first word the caller has read (the
// reader's current word): 0 to continue, 2 at "supercounter_end" when the set
// has entries, 1 there when it is empty. Keywords: "id" n, "colour" r g b
// (each kept to 0..255), "all_together", "no_save" and "pickup" name with
// the options "in_level", "in_area", "draw_at_gizmo", "draw_at_obj" and
// "character". A pickup is taken only while the set has room and its name
// (and a draw-at name) is shorter than 32 characters; it counts only with a
// level or an area. Names not in their lists leave the field as it is; other
// words are ignored.
int32_t SuperCounter_ReadLine(SuperCounterSet* set, QoFPar* reader);

// ---- Saved state --------------------------------------------------------------
// What the saved game keeps of a set (its caller holds one per set): bit i of
// the mask for entry i collected, and the complete bit.
struct SuperCounterSaved {
    uint32_t mask;
    uint8_t flags;  // kSuperCounterComplete
};
constexpr uint8_t kSuperCounterComplete = 0x1;
// The mask bits that stand for entries.
constexpr uint32_t kSuperCounterEntryBits = (1u << kSuperCounterEntries) - 1;

// The game configuration's sets that the game steps and their saved states
// (the first 9 records of GameRules.superCounters).
constexpr int32_t kGameSuperCounterSets = 9;
extern SuperCounterSaved SuperCounters_GameSaved[kGameSuperCounterSets];

// ---- The current area's sets ------------------------------------------------------
// Collected count 0 in every set of the area; nothing for -1 or an area
// without sets.
void SuperCounters_ResetArea(int32_t area);
// Resolves the names of the world's area's sets: each entry's pickup gizmo by
// name (Gizmos_FindByName); the draw-at fields cleared, then with a draw-at
// name a special of the level scene (kind 1) or a gizmo (kind 0).
void SuperCounters_Resolve(WorldInfo* world);
// The set of the world's area with an entry of the world's level whose pickup
// gizmo is the given one: an entry without a draw-at gizmo is taken at once,
// otherwise the entry whose draw-at gizmo is nearest to the point (squared
// distance below 1.0e9; without a point the first). The entry goes to
// *entry when asked. Null when none (and for a null gizmo).
SuperCounterSet* SuperCounters_FindEntryForGizmo(WorldInfo* world, const GIZMO* gizmo,
                                                 const QoVec* point, SuperCounterEntry** entry);
// The set of the world's area with an entry of that name (without regard to
// case) in the world's level; its entry to *entry when asked. Null when none.
SuperCounterSet* SuperCounters_FindByName(const char* name, WorldInfo* world,
                                          SuperCounterEntry** entry);
// Where the level shows an entry: its draw-at gizmo, else its draw-at
// special, else its pickup gizmo. False (out untouched) when none of them
// is placed in the level.
bool SuperCounter_EntryPoint(const SuperCounterEntry& entry, QoVec* out);
// 1 when any entry's name is in its level's list of collected pickups, else 0.
int32_t SuperCounter_IsListed(const SuperCounterSet* set, WorldInfo* world);
// Clears the display bit of every set of the world's area.
void SuperCounters_ClearDisplayBits(WorldInfo* world);
// Clears the display bit and the collected count of the set that
// SuperCounters_FindByName gives for the name in the current world.
void SuperCounter_ResetByName(const char* name);
// Collects a pickup gizmo: finds its entry for the players' centre (else the
// camera's position), switches the gizmo off and hides it, counts one more
// below the entry count (and the progress counter of area x 7 + id for a set
// with an id), switches the gizmo on and shows it again once the set is full,
// shows "%i/%i" at the draw-at gizmo, else the draw-at special, else the
// gizmo (colour of the set, scale 0.75), tells the HUD's collection display
// for a set with an id and plays game sound 126. The pickup record is not
// read. 1 when an entry was found, else 0.
int32_t SuperCounter_CollectPickup(WorldInfo* world, GIZMO* gizmo, const void* pickup);
// Passes each set's collected count of the current area through the stream
// as an unsigned 16-bit value; a writer passes 0 for a "no_save" set, and a
// count read back is held to the set's entry count.
void SuperCounters_Serialise(EdStream* stream);

// ---- Sets with saved states ---------------------------------------------------------
// Each set's collected count from its saved state: the entry count when the
// complete bit is set, else the entry bits set, at most the entry count.
void SuperCounters_CountSaved(SuperCounterSet* sets, const SuperCounterSaved* saved, int32_t count);
// For every collected entry naming a character: every in-use character of
// that type loses its in-use bit and is made inactive.
void SuperCounters_RemoveCollectedCharacters(const SuperCounterSet* sets,
                                             const SuperCounterSaved* saved, int32_t count);
// Counts the first uncollected entry of the character type in the level in
// a set below its entry count: its bit, one more collected, the complete bit
// at the entry count, "%i/%i" at the point (scale 0.75) and game sound 126.
// 1 when something was counted, else 0.
int32_t SuperCounters_CollectCharacter(int32_t character, const QoVec* point, int32_t level,
                                       SuperCounterSet* sets, SuperCounterSaved* saved,
                                       int32_t count);
// The same for the entry of an area: 2 when newly counted, 1 when its entries
// are already counted or their sets are full, 0 when no entry names the area.
int32_t SuperCounters_CollectArea(const QoVec* point, int32_t area, SuperCounterSet* sets,
                                  SuperCounterSaved* saved, int32_t count);
// The entry of the area in the set: 3 collected, 1 not collected, 0 none.
int32_t SuperCounters_EntryState(int32_t area, const SuperCounterSet* set, uint32_t mask);
// Every set full: collected = entry count, complete bit, mask all ones.
void SuperCounters_CompleteAll(SuperCounterSaved* saved, SuperCounterSet* sets, int32_t count);
// For every entry naming a character whose level is one of the area's levels
// or the given level: the level message "supercount_" + the character's name
// (cut to 26 characters) gets 1.0 when the entry is collected, else 0, with
// its set flag, value type 2 and a cleared second byte.
void SuperCounters_UpdateMessages(int32_t area, int32_t level, const SuperCounterSet* sets,
                                  const SuperCounterSaved* saved, int32_t count);

// ---- The game's steps -------------------------------------------------------------
// The level messages of the game configuration's sets (at most count of the
// game's sets) for an area and a level.
void SuperCounter_UpdateFor(int32_t area, int32_t level, int32_t count);
// The same for the world's area and level; run every frame of level play.
void SuperCounter_Refresh(WorldInfo* world);

// ---- What the pickups ask ----------------------------------------------------------
// The current world's set with an entry of that name (SuperCounters_FindByName).
SuperCounterSet* SuperCounter_FindByName(const char* name);
// 1 when an item of the set is already collected: its collected count is not
// 0 or an entry is in its level's list of collected pickups.
int32_t SuperCounter_AnyCollected(const SuperCounterSet* set);
// Prepares the current world's sets for a frame of the pickups: their
// display bits cleared (the pickups set them again).
void SuperCounter_BeginFrame();
// A pickup gizmo of the current world was switched on (collected 0) or a
// counted pickup was collected (collected 1: SuperCounter_CollectPickup).
void SuperCounter_Notify(GIZMO* gizmo, int32_t collected);

// Clears the game's saved states.
void SuperCounterResetForTests();
