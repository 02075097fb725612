// The level layer's resets that the level start runs before the level layer
// builds them: terrain states, the level's effect
// sections, animation sets and resource lists, its further reset and the
// terrain grid's start. Each call notes itself in the seam log
// (davade/qocore/qoseams.h); null worlds are accepted.
#pragma once

#include <cstdint>

struct WorldInfo;

void TerrainStates_Reset(WorldInfo* world);
// One of the level's effect sections back to its start; the sections are
// numbered in the order the level start resets them (0 to 7). The sections
// reset so far are kept in order in LevelStartSeams_Sections.
void LevelFx_ResetSection(int32_t section);
void LevelAnimSets_Reset(WorldInfo* world);
void LevelResources_Reset(WorldInfo* world);
// The level layer's last reset of the level start's reset run.
void Level_ResetFurther(WorldInfo* world);
void TerrainGrid_Start(WorldInfo* world);

constexpr int32_t kLevelFxStartSections = 8;
struct LevelStartSeamsRecord {
    int32_t sections[kLevelFxStartSections];
    int32_t sectionCount;
};
extern LevelStartSeamsRecord LevelStartSeams_Record;

void LevelStartSeamsResetForTests();
