// The renderer's per-frame counters, shown and zeroed by the render
// statistics (QoRenderStatsDraw, davade/qocore/qooverlay.h). The scene draw
// counts the objects it submits and draws on the main thread; the render
// thread counts the geometries and draw calls it replays. The words are
// atomic so that the display may read them while either side counts.
#pragma once

#include <atomic>
#include <cstdint>

enum : int32_t {
    kQoCountObjectsSubmitted,  // scene objects handed to the object draw
    kQoCountObjectsDrawn,      // of those, found visible and drawn
    kQoCountOpaqueGeoms,       // meshes replayed in the opaque sort layer
    kQoCountTransGeoms,        // meshes replayed in the other layers
    kQoCountGeoms,             // all meshes replayed with something to draw
    kQoCountIndexedDraws,      // indexed draw calls to the device
    kQoCountDraws,             // non-indexed draw calls to the device
    kQoCountBlankGeoms,        // mesh draws replayed with nothing to draw
    kQoRndrCounterWords = 18,  // the rest are not counted
};

extern std::atomic<int32_t> QoRndrCounters[kQoRndrCounterWords];

inline void QoRndrCount(int32_t which) {
    QoRndrCounters[which].fetch_add(1, std::memory_order_relaxed);
}
inline int32_t QoRndrCounterGet(int32_t which) {
    return QoRndrCounters[which].load(std::memory_order_relaxed);
}
// Every word back to 0.
void QoRndrCountersClear();
