/*
 * Defines the shared x-lane constants as constinit, so each is set before any dynamic initialiser
 * can read it. Including the header is needed: its extern declarations give these const objects
 * external linkage, which const at namespace scope would otherwise lose.
 */
#include "davade/qomath/qoxlane.h"

#include <bit>
#include <cstdint>
#include <limits>

constinit const QoVec4 QoXLaneFloatMax = {std::numeric_limits<float>::max(), 0.0f, 0.0f, 0.0f};
constinit const QoVec4 QoXLaneFloatEpsilon = {std::numeric_limits<float>::epsilon(), 0.0f, 0.0f,
                                              0.0f};
constinit const QoVec4 QoXLaneSmall = {0.0001f, 0.0f, 0.0f, 0.0f};
constinit const QoVec4 QoXLaneTiny = {std::bit_cast<float>(uint32_t(0x322BCC76u)), 0.0f, 0.0f,
                                      0.0f};
constinit const QoVec4 QoXLaneIrradianceHalf = {0.5f, 0.0f, 0.0f, 0.0f};
constinit const QoVec4 QoXLaneIrradianceThird = {1.0f / 3.0f, 0.0f, 0.0f, 0.0f};
constinit const QoVec4 QoXLaneIrradiance51st = {1.0f / 51.0f, 0.0f, 0.0f, 0.0f};
