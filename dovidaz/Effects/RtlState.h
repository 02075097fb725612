// The RTL light module's state, shared by the table code and the search.
#pragma once

#include "davade/qocore/qoutil.h"
#include "dovidaz/Effects/RtlLights.h"

#include <cstdint>

struct QoFixedBlockPool;

struct RtlModuleState {
    // Null until rtlInitDynamic succeeds; while it is null no handle resolves to a light.
    QoFixedBlockPool* pool = nullptr;
    int32_t poolCapacity = 0;
    int32_t dynamicCount = 0;
    int32_t dynamicOn = 1;
    // Goes from 0xFFFF back to 1, so 0 is not handed out.
    uint16_t nextSerial = 1;
    RTL_TABLE* current = nullptr;
    float frameTime = 0.0f;
    // Wraps at 65536; rtlTick adds 2500 per second of frame time.
    uint16_t wobble = 0;
    // 0 turns the platform filter in rtlUpdateLights off.
    uint8_t platformMask = 0;
    // Reciprocal of the blend time in seconds, so 2.0 means half a second.
    float shadowBlendRate = 2.0f;
    float shadowJitter[3] = {0.1f, 0.1f, 0.1f};
    const float* modifierWeights = nullptr;  // null: the built-in table
    const char* const* modifierNames = nullptr;
    // Bounds the index in rtlModifierWeight; 1 matches the built-in table.
    int32_t modifierCount = 1;
    float builtinWeight[1] = {1.0f};
    const char* builtinNames[1] = {"default"};
    const char* channelNames[16] = {"ID 0",  "ID 1",  "ID 2",  "ID 3", "ID 4",  "ID 5",
                                    "ID 6",  "ID 7",  "ID 8",  "ID 9", "ID 10", "ID 11",
                                    "ID 12", "ID 13", "ID 14", "ID 15"};
    const char* groupNames[16] = {"NO ID", "ID 1",  "ID 2",  "ID 3", "ID 4",  "ID 5",
                                  "ID 6",  "ID 7",  "ID 8",  "ID 9", "ID 10", "ID 11",
                                  "ID 12", "ID 13", "ID 14", "ID 15"};
    int32_t perPixel = 0;
    int32_t overflow = 0;
    QoProfileEntry searchProfile = {};
};
extern RtlModuleState g_rtl;
