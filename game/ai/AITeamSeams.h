// What character creation asks of the creature groups before they exist:
// making a creature group for an AI set and adding a set member to it. Each
// call notes itself in the seam log and in AITeamSeams_Record; a made group
// is a token of the record's own.
#pragma once

#include <cstdint>

struct AISys;
struct GameObject;

// A creature group for a set from the locator's kind byte, its two group
// values and the type's group value; null when none can be made (never yet).
void* AICreatureGroup_Create(AISys* sys, uint8_t kind, const int32_t* groupValues,
                             int32_t typeGroup);
// Adds the character to the group; nothing for a null group.
void AICreatureGroup_Add(void* group, GameObject* ch);

struct AITeamSeamsRecord {
    int32_t groupsMade = 0;
    int32_t lastKind = -1;
    int32_t lastGroupValues[2] = {0, 0};
    int32_t joins = 0;
    void* lastJoinedGroup = nullptr;
    GameObject* lastJoined = nullptr;
};
extern AITeamSeamsRecord AITeamSeams_Record;
void AITeamSeamsResetForTests();
