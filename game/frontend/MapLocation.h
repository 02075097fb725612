// A named hot spot of a pointer display (the world map, the door network
// map), and the world map's spare location.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct MapLocation {
    static constexpr int32_t kNameSize = 128;

    // The name is cut to 127 characters; tint (0, 0, 0, 1), glow 1, shown.
    constexpr MapLocation(const char* locationName, const QoVec4& where, void* door)
        : position(where), link(door) {
        int32_t i = 0;
        for (; locationName && locationName[i] && i < kNameSize - 1; ++i)
            name[i] = locationName[i];
        for (; i < kNameSize; ++i)
            name[i] = '\0';
    }

    char name[kNameSize] = {};
    QoVec4 position;
    QoVec4 tint = {0.0f, 0.0f, 0.0f, 1.0f};
    float glow = 1.0f;
    int32_t shown = 1;
    void* link;  // the door entry on the door network map, null on the world map
};

// "-spare-" at (0, 0, 0, 1): the start of a route whose two locations
// coincide.
extern MapLocation g_worldMapSpareLocation;
