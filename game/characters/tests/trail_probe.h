// The motion trails as the character tests see them: pools reserved in a
// buffer of the probe's own (no streak materials, nothing drawn) and what a
// character's trail variables hold.
#pragma once

#include "game/characters/gameobject.h"
#include "game/interactions/MotionTrails.h"

#include <cstdint>
#include <vector>

struct TrailSeen {
    int32_t points = 0;  // the samples its trails hold, all together
    int32_t slot = -1;   // the highest trails[] index that owns a trail
    QoVec a{}, b{};      // that trail's newest sample
    float life = 0.0f;
    uint32_t colour = 0;
};

class TrailProbe {
public:
    TrailProbe() {
        uintptr_t cursor = reinterpret_cast<uintptr_t>(block.data());
        uintptr_t end = cursor + block.size();
        InitStreaks(nullptr, &cursor, &end);
    }
    ~TrailProbe() { MotionTrailsResetForTests(); }
    TrailProbe(const TrailProbe&) = delete;
    TrailProbe& operator=(const TrailProbe&) = delete;

    // Empty pools; the character's variables emptied too.
    static void Clear(GameObject& ch) {
        Trail_ResetAll();
        for (TrailRecord*& t : ch.trails)
            t = nullptr;
    }
    static TrailSeen Seen(const GameObject& ch) {
        TrailSeen seen;
        for (int32_t k = 0; k < int32_t(sizeof ch.trails / sizeof ch.trails[0]); ++k) {
            TrailRecord* const* slot = &ch.trails[k];
            const TrailRecord* t = *slot;
            if (!t || t->ownerSlot != slot)
                continue;
            for (const TrailPoint* p = t->points; p; p = p->next)
                ++seen.points;
            seen.slot = k;
            seen.colour = t->colour;
            if (t->points) {
                seen.a = t->points->edgeA;
                seen.b = t->points->edgeB;
                seen.life = t->points->life;
            }
        }
        return seen;
    }

private:
    std::vector<uint8_t> block = std::vector<uint8_t>(kTrailBlockBytes + 16);
};
