// A world's grapple gizmos for tests: a grapple manager added after the
// kinds the world's gizmo set already has (a set of its own when it has
// none) as GizKind_Grapple while it lasts, and grapples hung at a point,
// shown and on.
#pragma once

#include "game/flow/gameflow.h"
#include "game/gizmokinds/GizDescribe.h"
#include "game/gizmokinds/GizmoGrapple.h"
#include "game/gizmos/gizmomanager.h"
#include "game/gizmos/tests/blowup_world.h"

struct GrappleTestSet {
    explicit GrappleTestSet(WorldInfo& w) : world(w), savedSet(w.gizmos) {
        savedKind = GizKind_Grapple;
        int32_t n = 0;
        if (savedSet) {
            set = *savedSet;
            for (; n < savedSet->kindCount && n < kKinds - 1; ++n)
                entries[n] = savedSet->kinds[n];
        }
        GizKind_Grapple = n;
        manager = static_cast<GizmoGrappleManager*>(GizmoGrapple_CreateManager(nullptr));
        entries[n].manager = manager;
        set.kinds = entries;
        set.kindCount = n + 1;
        world.gizmos = &set;
    }
    ~GrappleTestSet() {
        world.gizmos = savedSet;
        delete manager;
        GizmoGrappleResetForTests();
        GizKind_Grapple = savedKind;
    }
    GrappleTestSet(const GrappleTestSet&) = delete;
    GrappleTestSet& operator=(const GrappleTestSet&) = delete;
    // A grapple hooked at the point (a rope when `rope`), shown and on.
    GizmoGrapple* Add(const QoVec& hook, bool rope = true) {
        GizmoGrapple* g = GizmoGrapple_From(manager->AddGizmo(nullptr, &hook, 0, 0));
        if (g) {
            if (rope)
                g->grappleFlags |= kGrappleRope;
            g->Init(nullptr);
        }
        return g;
    }

    static constexpr int32_t kKinds = 4;
    WorldInfo& world;
    GizmoSet* savedSet;
    BlowUpTestPool pool;
    int32_t savedKind = -1;
    GizmoGrappleManager* manager = nullptr;
    GizmoKindEntry entries[kKinds];
    GizmoSet set;
};
