// Where a destructible object's decal lies: found by a ray from the
// object's middle point in the direction its kind names (and a short one
// downward when that finds nothing), lifted off the surface and turned to
// its normal.
#pragma once

#include <cstdint>

struct BlowUp;
struct WorldInfo;

constexpr float kBlowUpDecalReach = 2.0f;
constexpr float kBlowUpDecalDrop = 1.0f;

// Places the decal of the object (see the .cpp for the steps); with
// newRandom also draws its turn and size jitter. Sets both placed bits of
// the object's data. Nothing for a null object or one without data.
void BlowUp_PlaceDecal(BlowUp* object, int32_t newRandom);
// Whether the world's level was built by the level builder.
bool BlowUp_InBuilderLevel(const WorldInfo* world);
