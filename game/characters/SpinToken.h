// Thrown coins that fly as parts: the spawn of one and its draw callback.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct FlyingPart;

// Behaviour flags of a flying coin.
constexpr uint32_t kCoinPartBehaviour = 598;
constexpr float kCoinPartSizeScale = 4.0f;
constexpr float kCoinPartFloatLife = 5.0f;
constexpr float kCoinPartDrawScale = 4.0f;

// Spawns one flying coin of the game's coin pickup type at a position with
// a velocity: nothing without a coin type, a special for it, or that
// special in the current level. `scale`, `time` and `unused` are not read:
// the pool steps the part by the frame time.
void CoinPart_Spawn(const QoVec* position, const QoVec* velocity, float scale, float time,
                    int32_t unused);
// The draw callback: draws the coin model (the special of CoinPart_ModelSlot)
// at the part's matrix scaled by 4 when the part shows this frame and the
// level has the special. Returns the blink state.
int32_t CoinPart_Draw(FlyingPart* part);
