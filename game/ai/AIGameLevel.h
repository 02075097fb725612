// The level's own AI work that belongs to no one character: the level
// scripts started at the level start and run every frame, the upkeep of the
// route network's per-frame node marks and obstacle nodes, and the trigger
// areas' occupancy (one area refreshed per frame, by the AI system's area
// cursor). AIGame_StartLevel runs from the level start, AIGame_UpdateFrame
// once a frame from the level update before the characters. Main thread.
#pragma once

#include "dovidaz/ai/AICritter.h"

#include <cstdint>

struct AIAREA;
struct AILOCATOR;
struct AILOCATORSET;
struct AISys;
struct LevelPath;

// Level script slots: one for each of the scripts "Level", "Level1" ...
// "Level31" the level's own script list holds, in that order.
constexpr int32_t kAIGameLevelSlots = 32;
constexpr int32_t kAIGameLevelSlotName = 16;
// AIGameLevelSlot::flags: the slot does not run.
constexpr uint8_t kAIGameLevelSlotStopped = 0x2;

struct AIGameLevelSlot {
    char name[kAIGameLevelSlotName + 1];
    AIScriptInst instance;
    uint8_t flags;
    // What a slot a script starts ("AddScriptProcessor") is given: its
    // locator set, set number (0 none), locator, trigger area and spline;
    // null (0) for the level's own scripts.
    AILOCATORSET* locatorSet;
    int32_t setNumber;
    AILOCATOR* locator;
    AIAREA* area;
    const LevelPath* spline;
};
struct AIGameLevelScripts {
    AIGameLevelSlot slots[kAIGameLevelSlots];
    int32_t count;
};
// The level's script slots (live from one level start to the next).
extern AIGameLevelScripts AIGame_LevelScripts;

// Trigger-area occupancy bits (AIAREA::typeFlags 0 to 2): a player-controlled
// character, a goody (neither baddy nor neutral), a baddy is inside.
enum : uint8_t {
    kAIGameAreaPlayerInside = 0x1,
    kAIGameAreaGoodyInside = 0x2,
    kAIGameAreaBaddyInside = 0x4,
};

// The level's AI start: the first route made current, the message system's
// level start, the level script slots (each with the parameters of the level
// parameter table's entry of its name), the game's set-up step, the path
// controllers' reset, the character action list emptied, the level-start
// route hook, the spawn locators' characters created and started, the
// scripts linked again (so that their lines find the characters just made),
// with level scripts the gizmo kinds' level start, the generic goons
// cleared; last the set counts recounted. For a null system the last
// level's slots end and the sets are recounted.
void AIGame_StartLevel(AISys* sys);

// Once a frame: every route's per-frame node marks cleared and its current
// occupied marks moved to its previous ones, the obstacle nodes at the ends
// of every link refreshed, one trigger area's occupancy refreshed (the
// cursor's; it wraps at the area count), then every level script slot that
// is not stopped runs one frame. Nothing for a null system.
void AIGame_UpdateFrame(AISys* sys);

// Refreshes one trigger area: its occupancy bits, and its bit in the area
// mask of every character in play (a dying character only while it waits to
// respawn or is player-controlled; others keep their bits). Nothing for null.
void AIGame_UpdateAreaOccupancy(AIAREA* area);

void AIGameLevelResetForTests();
