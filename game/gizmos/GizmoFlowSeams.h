// What the game's top level asks of the gizmo core before its own code
// exists: the level's message system (named messages with a set flag, a float value
// and a value type), the carryable items' step, the reset of the gizmo-kind hooks and the gizmo
// steps of the level load. Step bodies
// note their calls in the seam log; a null world is accepted.
#pragma once

#include <cstdint>

struct QoFPar;
struct WorldInfo;


// A level message: its name (at most 31 characters), set flag, value type,
// a second byte and the value.
struct ZUBOMessage {
    char name[32];
    uint8_t set;
    uint8_t type;
    uint8_t second;
    float value;
};

// The level's message system: a fixed table of named messages.
class ZUBOMessageSys {
public:
    static constexpr int32_t kMessages = 64;
    // The message of that name, added when missing (cleared, name copied);
    // null for a null or empty name, a name too long to keep, or a full table.
    static ZUBOMessage* FindOrAdd(ZUBOMessageSys* system, const char* name);
    // The message of that name, or null.
    ZUBOMessage* Find(const char* name);
    // Clears the message's set flag and value (nothing when it is missing).
    void ClearMessage(const char* name);
    // Forgets every message.
    void Clear();
    // A message line of a level text ("AIMessage" or "Message" and its
    // words) for the world being loaded (null: none): recorded for now (the
    // calls, the world and the line's first word).
    static void ReadLine(ZUBOMessageSys* system, WorldInfo* world, QoFPar* reader);
    static int32_t readLineCalls;
    static WorldInfo* readLineWorld;
    static char readLineKeyword[32];

    ZUBOMessage messages[kMessages] = {};
    int32_t count = 0;
};
extern ZUBOMessageSys Game_MessageSys;

void CarryItems_Step();
void GizmoKindHooks_Reset();

// The level load's gizmo steps (the set itself is made by CreateGizmoSys,
// KindSet.h, the gizmo file by LoadGizmoSys, GizDisk.h, and the flow graph by
// LoadGizFlow, FlowBoxes.h): the gizmo-hack section of the level text. Noted
// in the seam log.
void GizmoHack_ReadSection(WorldInfo* world, char* levelText);

void GizmoFlowSeamsResetForTests();
