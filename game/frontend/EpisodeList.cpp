/*
 * Finds episodes by index and an episode's areas by flag bits, in a list held through two globals.
 */
#include "game/frontend/EpisodeList.h"

#include "game/levels/LevelSeams.h"
#include "game/levels/leveldata.h"

constinit EpisodeRecord* Episodes_List = nullptr;
constinit int32_t Episodes_Count = 0;

const EpisodeRecord* Episodes_Get(int32_t index) {
    // A count above kEpisodesMax does not widen the range.
    if (!Episodes_List || index < 0 || index >= Episodes_Count || index >= kEpisodesMax)
        return nullptr;
    return &Episodes_List[index];
}

int32_t Episode_FindArea(const EpisodeRecord* episode, uint32_t mask, uint32_t value) {
    const int32_t n = episode ? episode->areaCount : 0;
    for (int32_t i = 0; i < n && i < kEpisodeAreasMax; ++i) {
        const AreaData* area = Areas_Get(episode->areas[i]);
        // With mask 6 and value 2, flags 3 match (3 & 6 = 2) but flags 7 do not (7 & 6 = 6).
        if (area && (area->flags & mask) == value)
            return episode->areas[i];
    }
    return -1;
}

void EpisodeListResetForTests() {
    Episodes_List = nullptr;
    Episodes_Count = 0;
}
