// The level's bug pits as the script actions reach them: the critter pit's
// list of named bug pits, each with its attribute record, and the requests
// that release, draw in and spawn bugs. The swarms themselves are not built
// yet: a pit takes every spawn request offered to it and records it, and
// the other requests are recorded, so that the callers can be shown.
#pragma once

#include "dovidaz/Maths/vumtx.h"
#include "dovidaz/Maths/vuvec.h"

#include <cstdint>

struct CritterPit;

constexpr int32_t kBugPitNameSize = 32;

struct BugPitAttribs {
    uint8_t killOutsideSpline;  // bugs that leave the pit's spline die
};

struct BugPit {
    char name[kBugPitNameSize];
    BugPitAttribs attribs;
};

// What a script asks bugs to do: where they come from and go, how long they
// live, how fast they flow, how they drop, and who they belong to.
struct BugSpawnRequest {
    VuVec source;       // w 1.0
    VuVec destination;  // w 1.0
    uint8_t hasDestination;
    float life;
    float flowRate;
    float drop;
    int32_t specialDestination;
    int32_t teamId;
    int32_t groupId;
    uint8_t immortal;
    uint8_t maintainIdeal;
    int32_t reserved;
};

// The pit of that name (any case) among the critter pit's; null for none,
// a null critter pit or name.
BugPit* CritterPit_FindPit(CritterPit* critters, const char* name);
// The pit's attribute record; null without a pit.
BugPitAttribs* CritterPit_GetPitAttribs(CritterPit* critters, BugPit* pit);
// Offers the request to the bug pits in list order (BugPit_SpawnBugs with
// flag 1) until one takes it; nothing without bug pits.
void CritterPit_SpawnBugs(CritterPit* critters, const BugSpawnRequest* request, uint32_t* handle);
// The pit releases bugs for the request and writes a handle into the slot;
// true when it took the request (a pit takes every request).
bool BugPit_SpawnBugs(BugPit* pit, const BugSpawnRequest* request, uint32_t* handle, int32_t flag);
// Draws the bugs within the range of the point towards it; nothing without
// bug pits.
void CritterPit_SuckBugs(CritterPit* critters, const VuVec* point, float range, float strength);
// A bug character spawned at the matrix's position.
void CritterPit_SpawnBugChar(CritterPit* critters, const VuMtx* matrix);

// The requests seen so far: how many of each, the last spawn request with
// the pit that took it and its flag, the last suck's point, range and
// strength, and the last bug character's position.
struct BugPitsRecord {
    int32_t spawns;
    BugSpawnRequest lastRequest;
    const BugPit* lastPit;
    int32_t lastFlag;
    int32_t sucks;
    VuVec suckPoint;
    float suckRange;
    float suckStrength;
    int32_t bugChars;
    QoVec bugCharAt;
};
extern BugPitsRecord BugPits_Record;

void BugPitsResetForTests();
