// A level gizmo set for tests whose kind entries live in the object: Put
// places a manager at a kind index (the set then has at least that many
// kinds). Not copyable: the set points into the object.
#pragma once

#include "game/gizmos/GizTypes.h"
#include "game/gizmos/gizmomanager.h"

#include <cstdint>

struct TestKindSet {
    TestKindSet() = default;
    TestKindSet(const TestKindSet&) = delete;
    TestKindSet& operator=(const TestKindSet&) = delete;

    void Put(int32_t kind, GizmoManager* manager) {
        entries[kind].manager = manager;
        set.kinds = entries;
        if (set.kindCount <= kind)
            set.kindCount = kind + 1;
    }
    GizmoSet* get() { return &set; }

    GizmoSet set = {};
    GizmoKindEntry entries[kGizTypeMaxKinds] = {};
};
