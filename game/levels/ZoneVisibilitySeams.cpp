/*
 * Keeps a 64 by 64 bit table of which character may not see which, derived from the visibility of
 * the zones they stand in. Zones_UpdateVisibility clears the rows of the listed characters and
 * refills them in both directions; Zones_Allows then tests a single bit.
 */
#include "game/levels/ZoneVisibilitySeams.h"

constinit const uint8_t* Level_ZoneVisibility = nullptr;
constinit int32_t Level_ZoneCount = 0;

bool Level_ZoneVisible(int32_t zone) {
    if (!Level_ZoneVisibility || zone < 0 || zone >= Level_ZoneCount)
        return true;
    return Level_ZoneVisibility[zone] != 0;
}

#include "game/characters/gameobject.h"

namespace {

// One bit per character in a uint64_t row, so rows and columns share this limit.
constexpr int32_t kZoneRows = 64;

// Keeps both the row subscript and the shift count within 0..63.
bool ZoneRowOk(const GameObject* c) { return c && c->index >= 0 && c->index < kZoneRows; }

// Blocks, in the rows of list A, the characters of list B outside visible zones.
void ZoneFill(int32_t countA, GameObject** listA, int32_t countB, GameObject** listB) {
    for (int32_t i = 0; i < countA; ++i) {
        GameObject* a = listA[i];
        if (!ZoneRowOk(a))
            continue;
        const bool aVisible = Level_ZoneVisible(a->zoneIndex);
        for (int32_t j = 0; j < countB; ++j) {
            GameObject* b = listB[j];
            if (ZoneRowOk(b) && !(aVisible && Level_ZoneVisible(b->zoneIndex)))
                Zones_SightBlocked[a->index] |= uint64_t{1} << b->index;
        }
    }
}

}  // namespace

constinit uint64_t Zones_SightBlocked[64] = {};

// Both lists are cleared before either fill, since a character may be in both. If character 3 is
// in a visible zone and 5 is not, row 3 gets bit 5 and row 5 gets bit 3. Rows of unlisted
// characters keep their old bits.
void Zones_UpdateVisibility(void*, int32_t, int32_t countA, GameObject** listA, int32_t countB,
                            GameObject** listB, uint8_t) {
    for (int32_t i = 0; i < countA; ++i)
        if (ZoneRowOk(listA[i]))
            Zones_SightBlocked[listA[i]->index] = 0;
    for (int32_t i = 0; i < countB; ++i)
        if (ZoneRowOk(listB[i]))
            Zones_SightBlocked[listB[i]->index] = 0;
    ZoneFill(countA, listA, countB, listB);
    ZoneFill(countB, listB, countA, listA);
}

bool Zones_Allows(const GameObject* watcher, const GameObject* other) {
    if (!ZoneRowOk(watcher) || !ZoneRowOk(other))
        return true;
    return !((Zones_SightBlocked[watcher->index] >> other->index) & 1u);
}

void ZoneVisibilityResetForTests() {
    for (uint64_t& row : Zones_SightBlocked)
        row = 0;
}
