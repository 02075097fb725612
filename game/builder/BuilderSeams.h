// What the game's top level asks of the level builder before it exists:
// whether a level allows the builder, and the builder's test record.
#pragma once

#include <cstdint>

struct LevelData;

// True when the level (null: the current one) carries the builder flag and
// the current area may use the builder; false while there are no builder
// areas (always).
bool Builder_LevelAllowsBuilder(LevelData* level);

// The builder's test record while a built level is tried out; null when
// none is.
struct BuilderTestRecord {
    uint32_t flags;  // 0x20, 0x80, 0x20000 are read
};
constexpr uint32_t kBuilderTestAnimates = 0x20000;  // flow and counters run while testing
extern BuilderTestRecord* Builder_TestRecord;

void BuilderSeamsResetForTests();
