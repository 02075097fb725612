/*
 * Keeps a fixed table of display kinds that grows by registration, and finds a creator by
 * searching it from the front. FindActive does not use the table: it looks only at the current
 * pointer, which no method here sets.
 */
#include "game/frontend/DisplayManagerSeams.h"

#include "davade/qocore/qostr.h"
#include "game/frontend/InteractiveDisplayClasses.h"

constinit InteractiveDisplayManager theInteractiveDisplayManager;

DisplayCreator InteractiveDisplayManager::RegisterType(const char* typeName, const char* shortName,
                                                       DisplayCreator creator) {
    // Checked before typeCount moves, so a refused call leaves the table as it was.
    if (typeCount >= uint32_t(kMaxTypes) || !typeName || !typeName[0] || !shortName ||
        !shortName[0] || !creator)
        return nullptr;
    DisplayTypeEntry& entry = types[typeCount++];
    QoStrNCpy(entry.typeName, typeName, DisplayTypeEntry::kTypeNameSize);
    QoStrNCpy(entry.shortName, shortName, DisplayTypeEntry::kShortNameSize);
    entry.creator = creator;
    return creator;
}

DisplayCreator InteractiveDisplayManager::FindCreator(const char* word) const {
    if (!word)
        return nullptr;
    // The second bound keeps the scan inside types even if the public typeCount exceeds 8.
    for (uint32_t i = 0; i < typeCount && i < uint32_t(kMaxTypes); ++i)
        if (QoStrICmp(types[i].typeName, word) == 0 || QoStrICmp(types[i].shortName, word) == 0)
            return types[i].creator;
    return nullptr;
}

InteractiveDisplay* InteractiveDisplayManager::FindActive(const char* name) const {
    if (!current || !current->IsActive())
        return nullptr;
    // The condition groups as (!name || names equal), so a null name accepts whichever display is
    // active.
    return !name || QoStrICmp(current->name, name) == 0 ? current : nullptr;
}

void DisplayManagerSeamsResetForTests() { theInteractiveDisplayManager = {}; }
