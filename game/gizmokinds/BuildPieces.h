// The build-it arrays the gizmo kinds hand to the level builder's preview:
// a named array of entries, each a level object shown at a matrix with a
// second matrix (the gizmo's own placement). Arrays are plain heap records.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

class ZuboSpecial;

struct GizBuildItEntry {
    const ZuboSpecial* object;  // shown; null none
    QoMtx matrix;               // where it is shown
    QoMtx second;               // the owner's own placement
};

class GizBuildItArray {
public:
    // An array of count cleared entries (identity matrices) named after its
    // owner (cut to 31 characters); null for a count below 1 or above
    // kGizBuildItMax, or without memory.
    static GizBuildItArray* Create(int32_t count, const char* ownerName);
    ~GizBuildItArray();
    GizBuildItArray(const GizBuildItArray&) = delete;
    GizBuildItArray& operator=(const GizBuildItArray&) = delete;

    static constexpr int32_t kGizBuildItMax = 256;
    int32_t count = 0;
    char owner[32] = {};
    GizBuildItEntry* entries = nullptr;

private:
    GizBuildItArray() = default;
};
