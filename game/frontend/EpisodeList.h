// The episode list: at most eight episodes, each a list of area indices.
// The front end reads it from "levels\episodes.txt"; until that reader is
// there the list is empty (tests fill it).
#pragma once

#include <cstdint>

constexpr int32_t kEpisodesMax = 8;
constexpr int32_t kEpisodeAreasMax = 16;

struct EpisodeRecord {
    int16_t areas[kEpisodeAreasMax];
    uint8_t areaCount;
};

extern EpisodeRecord* Episodes_List;
extern int32_t Episodes_Count;

// Episode index of the list; null outside it.
const EpisodeRecord* Episodes_Get(int32_t index);
// The index of the first listed area whose flag word AND mask equals value;
// -1 when none, for a null episode or one that lists no area.
int32_t Episode_FindArea(const EpisodeRecord* episode, uint32_t mask, uint32_t value);

void EpisodeListResetForTests();
