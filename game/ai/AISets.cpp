/*
 * Reaches the current level's AI system and counts its spawn locators from whichever source the
 * system has.
 */
#include "game/ai/AISets.h"

#include "dovidaz/ai/AISys.h"
#include "dovidaz/ai/NavKeeper.h"
#include "dovidaz/ai/NavPlaces.h"
#include "game/flow/gameflow.h"

AISys* AISys_Get() { return WorldInfo_Current ? WorldInfo_Current->aiSys : nullptr; }

int32_t AISys_LocatorCount(const AISys* sys) {
    if (!sys)
        return 0;
    // A manager decides alone: with an empty creature list the answer is 0, whatever creatureCount
    // holds.
    if (sys->manager) {
        // The manager numbers its creatures by their place in its list.
        int32_t count = 0;
        for (AIConvexCreature* c = sys->manager->creatures.Head(); c; c = c->Next())
            ++count;
        return count;
    }
    return sys->creatures && sys->creatureCount > 0 ? sys->creatureCount : 0;
}
