// The level's AI system as the character code sees it before the AI
// navigation and script engine exist: the AI set locators (set entries) from
// which the spawner makes characters and which place them when their set
// wakes them, the set's route record, and the least script-instance calls
// (they answer 1) and route follower (answers 0). The least calls note
// themselves in the seam log (davade/qocore/qoseams.h) and in AISets_Record.
//
// The level's AI sets are WorldInfo_Current->aiSets (AISys_Get); tests fill
// an AISet and its locators themselves.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct CharAIRecord;
struct GameObject;

// An AI set locator: one entry of the level's AI sets. The spawner creates
// `count` characters of `typeId` from it; the activation places them in a
// formation at `pos`, turned by `heading`.
struct AISetLocator {
    int16_t typeId;          // the character type of its members (0 to 499)
    uint8_t count;           // how many characters the spawner makes: the set's member count
    uint8_t kind;            // the kind byte handed to the creature group
    float formation;         // the formation value: 0 for grouped sets
    int32_t groupValues[2];  // handed to the creature group
    float aiValues[3];       // copied into the members' AI records
    int16_t value16;         // copied into the members' AI records
    uint32_t flags;          // the set's flag word, copied into the members' AI records
    QoVec pos;               // where the formation stands
    uint16_t heading;        // the formation's heading
    float columnSpacing;     // the distance between two columns
    float rowSpacing;        // the distance between two rows
    const char* script;      // the AI script its members run (null: the default)
    int32_t itemKind;        // 0 to 4: the type's item slot its members get; else none
    float reach;             // the members' AI reach distance
    uint32_t entryFlags;     // bit 0: the members get AI flag 0x80
    float spare[4];          // the members' four spare floats
    uint8_t startByte;       // 0 the set starts its members; 2 the script holds them back
    int32_t minProgress;     // the story progress the set waits for
    float delay;             // seconds between two columns of a delayed start
    float idleValue;         // the members' idle counter at activation
};

// The route record of an AI system: which characters follow its routes (bit
// = array index) and, per formation row, the slot its column-0 member
// leads.
constexpr int32_t kAIRouteRows = 16;
struct AIRouteSlot {
    QoVec pos;
    uint32_t bookkeeping[7];
    uint16_t heading;
    uint8_t flag;
};
struct AIRouteRecord {
    uint64_t members;
    AIRouteSlot rows[kAIRouteRows];
};

// AISet::respawnFlags bits.
enum : uint32_t {
    kAISetRespawnPending = 0x1,  // cleared once the spawner has made the set's characters
};

// The AI system record of a level.
struct AISet {
    AISetLocator* locators;  // locatorCount entries
    int32_t locatorCount;
    uint8_t ran;            // AISet_Start has run for this system
    uint8_t refresh;        // members start with their idle counter at 0
    uint8_t second;         // the second AI system: the spawner copies no flag word
    uint32_t respawnFlags;  // kAISetRespawn... bits
    AIRouteRecord route;
    const int32_t* excluded;  // the level's characters (array indices) that stay out
    int32_t excludedCount;
};

// The current level's AI sets (WorldInfo_Current->aiSets), null none.
AISet* AISys_Get();
// Locator `index` of the system; null for a null system or an index outside
// its locators.
AISetLocator* AISys_GetLocatorByIndex(AISet* sys, int32_t index);
// How many locators the system has (0 for null).
int32_t AISys_LocatorCount(const AISet* sys);

// A character's AI script instance (what the least script engine keeps):
// the script's name and the state it is in.
constexpr int32_t kAIScriptStateChars = 32;
struct AISetsScript {
    const char* script;
    char state[kAIScriptStateChars];
};

// Starts the script on the creature's script instance (the character's own
// instance of the least engine) and enters the state `state`, or "Base" when
// null. Recorded; answers the record's startAnswer (1 at start). When
// enteredState is set the instance enters that state instead (a script that
// lacks the state asked for).
int32_t AIScriptInst_Start(AISet* sys, CharAIRecord* ai, const AISetLocator* entry,
                           const char* script, const char* state, int32_t flag);
// Switches the creature's running script to the named state: the record's
// setStateAnswer (1 at start); on 1 the instance's state becomes the name.
// Recorded.
int32_t AIScriptInst_SetState(AISet* sys, GameObject* ch, CharAIRecord* ai, const char* state);
// The creature's script instance, null when it has none.
AISetsScript* AIScriptInst_Get(const CharAIRecord* ai);
// One step of the creature's running script with the frame time (the least
// engine has no actions to run): 1. Recorded with the state it stepped in.
int32_t AIScriptInst_Update(AISet* sys, GameObject* ch, CharAIRecord* ai, float frameTime);
// Advances the creature along its route (255: its own): 0, no action.
// Recorded.
int32_t AICreature_FollowRoute(AISet* sys, GameObject* ch, CharAIRecord* ai, int32_t route,
                               int32_t steps);
// Resets the AI script extension. Recorded.
void AIExt_Reset();
// Whether the AI script extension exists (the record's answer, true at start).
bool AIExt_Exists();

struct AISetsRecord {
    int32_t starts = 0;
    const char* startScript = nullptr;
    const char* startState = nullptr;
    const AISetLocator* startEntry = nullptr;
    int32_t startAnswer = 1;
    const char* enteredState = nullptr;  // non-null: Start enters this state instead
    int32_t setStates = 0;
    const char* setState = nullptr;
    int32_t setStateAnswer = 1;
    int32_t updates = 0;
    char updatedState[kAIScriptStateChars] = {};  // the instance's state at the last step
    int32_t follows = 0;
    int32_t followRoute = -1;
    int32_t followSteps = -1;
    int32_t extResets = 0;
    bool extExists = true;
};
extern AISetsRecord AISets_Record;
void AISetsResetForTests();
