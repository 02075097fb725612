/*
 * Looks up bug pits by name and keeps the requests made of them in one global record. Spawn
 * requests pass from the critter pit to its pits, while the suck and bug-character requests are
 * recorded directly.
 */
#include "game/creatures/BugPits.h"

#include "davade/qocore/qostr.h"
#include "game/creatures/crittersystem.h"

#include <cstring>

BugPitsRecord BugPits_Record{};

namespace {

bool BugPits_have(const CritterPit* critters) {
    return critters && critters->pits && critters->pitCount > 0;
}

}  // namespace

BugPit* CritterPit_FindPit(CritterPit* critters, const char* name) {
    if (!BugPits_have(critters) || !name)
        return nullptr;
    for (int32_t i = 0; i < critters->pitCount; ++i) {
        // A name may fill all 32 bytes without a terminator, so it is compared through a copy
        // whose 33rd byte is zero.
        char own[kBugPitNameSize + 1] = {};
        std::memcpy(own, critters->pits[i].name, kBugPitNameSize);
        if (QoStrICmp(own, name) == 0)
            return &critters->pits[i];
    }
    return nullptr;
}

BugPitAttribs* CritterPit_GetPitAttribs(CritterPit*, BugPit* pit) {
    return pit ? &pit->attribs : nullptr;
}

void CritterPit_SpawnBugs(CritterPit* critters, const BugSpawnRequest* request, uint32_t* handle) {
    if (!BugPits_have(critters) || !request)
        return;
    // A pit takes any non-null request, so the first pit in the list ends the loop.
    for (int32_t i = 0; i < critters->pitCount; ++i)
        if (BugPit_SpawnBugs(&critters->pits[i], request, handle, 1))
            return;
}

bool BugPit_SpawnBugs(BugPit* pit, const BugSpawnRequest* request, uint32_t* handle, int32_t flag) {
    if (!pit || !request)
        return false;
    ++BugPits_Record.spawns;
    BugPits_Record.lastRequest = *request;
    BugPits_Record.lastPit = pit;
    BugPits_Record.lastFlag = flag;
    // The handle is the running spawn count, so the first one after a reset is 1.
    if (handle)
        *handle = uint32_t(BugPits_Record.spawns);
    return true;
}

void CritterPit_SuckBugs(CritterPit* critters, const VuVec* point, float range, float strength) {
    if (!BugPits_have(critters) || !point)
        return;
    ++BugPits_Record.sucks;
    BugPits_Record.suckPoint = *point;
    BugPits_Record.suckRange = range;
    BugPits_Record.suckStrength = strength;
}

void CritterPit_SpawnBugChar(CritterPit* critters, const VuMtx* matrix) {
    // Unlike the spawn and suck requests, this one needs no pit in the list, only the critter pit.
    if (!critters || !matrix)
        return;
    ++BugPits_Record.bugChars;
    const VuVec* at = matrix->GetTranslation();
    BugPits_Record.bugCharAt = {at->x, at->y, at->z};
}

void BugPitsResetForTests() { BugPits_Record = BugPitsRecord{}; }
