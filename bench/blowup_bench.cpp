// The blow-ups' per-frame work over 1,000 standing objects: the manager's
// Update and PostUpdate, a player's proximity check, the aimed ray search
// and the projectile's swept search. Beside each, a plain std::vector of
// the same records walked doing the same tests (the proximity distance, the
// cone and the sphere overlap). The ratio of the two times is the figure.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "bench/support/framework_pool.h"
#include "game/characters/gameobject.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/BlowUp.h"
#include "game/gizmos/gizmomanager.h"
#include "game/maths/gamemaths.h"

namespace {

constexpr int32_t kBlowUpBenchObjects = 1000;
constexpr uint32_t kBlowUpBenchRegion = 8u << 20;

// A level of 1,000 blow-ups on a 40 x 25 grid 2 m apart, a tenth of them
// proximity kinds, all shootable; the manager's target list filled.
struct BlowUpBenchLevel {
    // The entry points at this object's own manager, the set at its own entries, and globals at
    // the set's world, so a level must stay where it was built and not be copied. Only one can be
    // installed at a time.
    explicit BlowUpBenchLevel(WorldInfo* w) : world(w), manager(w, 0) {
        entries[0].manager = &manager;
        set.kinds = entries;
        set.kindCount = 1;
        manager.SetGizmoSet(&set);
        world->gizmos = &set;
        WorldInfo_Current = world;
        Gizmo_LinkedKindIndex[2] = 0;
        for (int32_t i = 0; i < kBlowUpBenchObjects; ++i) {
            // Column is i % 40 and row is i / 40: object 85 is in column 5 of row 2, at (10, 0.5,
            // 4), and the last, 999, at (78, 0.5, 48).
            const QoVec at = {float(i % 40) * 2.0f, 0.5f, float(i / 40) * 2.0f};
            BlowUp* b = BlowUp_From(manager.AddGizmo(world, &at, 0, 0));
            b->data = BlowUpData_New();
            b->ownsData = 1;
            // Every tenth object, from 0 to 990, gets the proximity flag. That makes the 100
            // objects by which the proximity benchmarks count their items.
            b->data->flags = kBlowUpShootable | (i % 10 == 0 ? kBlowUpPlayerProximity : 0);
            b->data->radius = 0.5f;
            b->data->proximityRadius = 0.5f;
            b->data->respawnTime = 5.0f;
            b->midpoint = at;
            b->boundsMin = {at.x - 0.5f, at.y - 0.5f, at.z - 0.5f};
            b->boundsMax = {at.x + 0.5f, at.y + 0.5f, at.z + 0.5f};
        }
        // The proximity, ray and swept benchmarks never call PostUpdate themselves, so the lists
        // they search depend on this one call, made once all objects have their data and flags.
        manager.PostUpdate(world, 0.016f);
    }
    // Takes the level out of the globals before its members are destroyed, so that nothing global
    // still points at the set or the manager when the next benchmark builds its own level.
    ~BlowUpBenchLevel() {
        world->gizmos = nullptr;
        WorldInfo_Current = nullptr;
        Gizmo_LinkedKindIndex[2] = -1;
    }
    WorldInfo* world;
    GizmoKindEntry entries[1];
    GizmoSet set;
    BlowUpManager manager;
};

// The plain records: what the searches read of an object.
struct BlowUpBenchPlain {
    QoVec midpoint;
    float radius;
    float proximityRadius;
    uint64_t flags;
    uint16_t state;
    uint16_t gizmoFlags;
};

// Repeats the grid, radii and flags of BlowUpBenchLevel. Both sides must be changed together, or
// the two times no longer describe the same tests.
std::vector<BlowUpBenchPlain> BlowUpBenchPlains() {
    std::vector<BlowUpBenchPlain> v;
    for (int32_t i = 0; i < kBlowUpBenchObjects; ++i)
        v.push_back({{float(i % 40) * 2.0f, 0.5f, float(i / 40) * 2.0f},
                     0.5f,
                     0.5f,
                     kBlowUpShootable | (i % 10 == 0 ? kBlowUpPlayerProximity : 0),
                     0,
                     kGizmoVisible | kGizmoActive});
    return v;
}

void BM_BlowUpFrame(benchmark::State& state) {
    FrameworkBenchPool pool("blow-up bench", kBlowUpBenchRegion);
    WorldInfo world{};
    {
        // Comes after the pool and the world and sits in an inner block, so it is destroyed before
        // either; its destructor still writes to the world.
        BlowUpBenchLevel level(&world);
        for (auto _ : state) {
            level.manager.Update(&world, 0.016f);
            level.manager.PostUpdate(&world, 0.016f);
            // Gives each iteration a new frame number, as in a running game.
            ++world.frameCounter;
            benchmark::DoNotOptimize(level.manager.activeList.count);
        }
    }
    state.SetItemsProcessed(state.iterations() * kBlowUpBenchObjects);
}
BENCHMARK(BM_BlowUpFrame);

void BM_PlainFrame(benchmark::State& state) {
    std::vector<BlowUpBenchPlain> v = BlowUpBenchPlains();
    std::vector<BlowUpBenchPlain*> targets;
    for (auto _ : state) {
        // clear keeps the vector's capacity, so once the first iteration has grown it, the later
        // ones time no allocation.
        targets.clear();
        for (BlowUpBenchPlain& p : v) {
            // The records start with state 0 and nothing here sets this bit, so what is timed is
            // the test, not the write.
            if (p.state & kBlowUpStateDecalGrowing)
                p.state = uint16_t(p.state & ~kBlowUpStateDecalGrowing);
            if ((p.gizmoFlags & kGizmoActive) && !(p.state & kBlowUpStateDestroyed)) {
                targets.push_back(&p);
                if (p.flags & kBlowUpProximityKinds)
                    p.state |= kBlowUpStateProxArmed;
            }
        }
        benchmark::DoNotOptimize(targets.data());
    }
    state.SetItemsProcessed(state.iterations() * kBlowUpBenchObjects);
}
BENCHMARK(BM_PlainFrame);

void BM_BlowUpProximity(benchmark::State& state) {
    FrameworkBenchPool pool("blow-up bench", kBlowUpBenchRegion);
    WorldInfo world{};
    {
        BlowUpBenchLevel level(&world);
        GameObject player{};
        player.playerIndex = 0;
        player.radius = 0.3f;
        player.pos = {-50.0f, 0.0f, -50.0f};  // near none: every test runs to its end
        for (auto _ : state) {
            BlowUps_CheckProximity(&world, &player);
            benchmark::DoNotOptimize(level.manager.proxCount);
        }
    }
    // Only the tenth of the objects with the proximity flag is counted: 100 per iteration, as in
    // BM_PlainProximity.
    state.SetItemsProcessed(state.iterations() * kBlowUpBenchObjects / 10);
}
BENCHMARK(BM_BlowUpProximity);

void BM_PlainProximity(benchmark::State& state) {
    std::vector<BlowUpBenchPlain> v = BlowUpBenchPlains();
    // The proximity records are picked out before timing starts. The pointers lead into v, which
    // must not grow from here on.
    std::vector<BlowUpBenchPlain*> listed;
    for (BlowUpBenchPlain& p : v)
        if (p.flags & kBlowUpProximityKinds)
            listed.push_back(&p);
    const QoVec at = {-50.0f, 0.0f, -50.0f};
    for (auto _ : state) {
        for (BlowUpBenchPlain* p : listed) {
            const float dx = at.x - p->midpoint.x, dy = at.y - p->midpoint.y,
                        dz = at.z - p->midpoint.z;
            // The reach is 0.3 for the player plus 0.5 for the object, 0.8 in all, and squares are
            // compared to avoid a root. The nearest record, at (0, 0.5, 0), gives 2500 + 0.25 +
            // 2500 = 5000.25 against 0.64, so no state is written.
            const float r = 0.3f + p->proximityRadius;
            if (dx * dx + dy * dy + dz * dz < r * r)
                p->state |= kBlowUpStateProxTriggered;
        }
        benchmark::DoNotOptimize(listed.data());
    }
    state.SetItemsProcessed(state.iterations() * kBlowUpBenchObjects / 10);
}
BENCHMARK(BM_PlainProximity);

void BM_BlowUpRaySearch(benchmark::State& state) {
    FrameworkBenchPool pool("blow-up bench", kBlowUpBenchRegion);
    WorldInfo world{};
    {
        BlowUpBenchLevel level(&world);
        GameObject shooter{};
        shooter.playerIndex = -1;
        // The origin lies on object 20, at the start of column 20, and looks along +z, so the
        // other 24 objects of that column stand straight ahead, 2 to 48 m away. BM_PlainRaySearch
        // uses the same ray.
        const QoVec origin = {40.0f, 0.5f, 0.0f}, ahead = {0.0f, 0.0f, 1.0f};
        for (auto _ : state) {
            float d = 0.0f;
            QoVec at, normal;
            benchmark::DoNotOptimize(level.manager.FindRayBlowUp(
                &d, &at, &normal, &shooter, &origin, &ahead, 100.0f, 1e6f, 1, 0, -1));
        }
    }
    state.SetItemsProcessed(state.iterations() * kBlowUpBenchObjects);
}
BENCHMARK(BM_BlowUpRaySearch);

void BM_PlainRaySearch(benchmark::State& state) {
    std::vector<BlowUpBenchPlain> v = BlowUpBenchPlains();
    const QoVec origin = {40.0f, 0.5f, 0.0f}, ahead = {0.0f, 0.0f, 1.0f};
    for (auto _ : state) {
        // Compared with squared distances, the largest of which is 3904 on this grid (40 across,
        // 48 along), so the start value never rules a record out.
        float best = 1e9f;
        const BlowUpBenchPlain* chosen = nullptr;
        for (const BlowUpBenchPlain& p : v) {
            if (!(p.flags & kBlowUpShootable) || (p.state & kBlowUpStateBlown))
                continue;
            const QoVec off = {p.midpoint.x - origin.x, p.midpoint.y - origin.y,
                               p.midpoint.z - origin.z};
            const float d = off.x * off.x + off.y * off.y + off.z * off.z;
            // Object 20 sits exactly at the origin, so its length is 0. The test below must check
            // the length first, or it would divide zero by zero.
            const float len = std::sqrt(d);
            if (len > 0.0f && 1.0f < (off.x * ahead.x + off.y * ahead.y + off.z * ahead.z) / len &&
                d < best) {
                best = d;
                chosen = &p;
            }
        }
        benchmark::DoNotOptimize(chosen);
    }
    state.SetItemsProcessed(state.iterations() * kBlowUpBenchObjects);
}
BENCHMARK(BM_PlainRaySearch);

void BM_BlowUpSweptSearch(benchmark::State& state) {
    FrameworkBenchPool pool("blow-up bench", kBlowUpBenchRegion);
    WorldInfo world{};
    {
        BlowUpBenchLevel level(&world);
        // Three points between the objects: nothing is struck.
        const QoVec points[3] = {{1.0f, 0.5f, 1.0f}, {1.0f, 0.5f, 1.1f}, {1.0f, 0.5f, 1.2f}};
        for (auto _ : state)
            benchmark::DoNotOptimize(level.manager.FindSweptTarget(&world, nullptr, points, 3, 0.1f,
                                                                   0, 0, nullptr, 1, 0));
    }
    state.SetItemsProcessed(state.iterations() * kBlowUpBenchObjects);
}
BENCHMARK(BM_BlowUpSweptSearch);

void BM_PlainSweptSearch(benchmark::State& state) {
    std::vector<BlowUpBenchPlain> v = BlowUpBenchPlains();
    const QoVec points[3] = {{1.0f, 0.5f, 1.0f}, {1.0f, 0.5f, 1.1f}, {1.0f, 0.5f, 1.2f}};
    // The bounds of the three points widened by the projectile's radius of 0.1: z runs from 1.0 -
    // 0.1 to 1.2 + 0.1. They are written out by hand, so they must follow any change to the points
    // or the radius.
    const QoVec lo = {0.9f, 0.4f, 0.9f}, hi = {1.1f, 0.6f, 1.3f};
    for (auto _ : state) {
        const BlowUpBenchPlain* chosen = nullptr;
        for (const BlowUpBenchPlain& p : v) {
            const QoVec& c = p.midpoint;
            const float r = p.radius;
            // With these points every record is dropped here on x alone: column 0 ends at 0.5,
            // short of 0.9, and column 1 begins at 1.5, past 1.1. The sphere test below runs only
            // if the points or the grid change.
            if (c.x + r < lo.x || c.x - r > hi.x || c.y + r < lo.y || c.y - r > hi.y ||
                c.z + r < lo.z || c.z - r > hi.z)
                continue;
            // Tries the points from last to first and stops at the first one within reach, r + 0.1
            // = 0.6. The break leaves only this loop; the walk over the records goes on, and a
            // later match replaces chosen.
            for (int32_t i = 2; i >= 0; --i) {
                const float dx = points[i].x - c.x, dy = points[i].y - c.y, dz = points[i].z - c.z;
                if (dx * dx + dy * dy + dz * dz <= (r + 0.1f) * (r + 0.1f)) {
                    chosen = &p;
                    break;
                }
            }
        }
        benchmark::DoNotOptimize(chosen);
    }
    state.SetItemsProcessed(state.iterations() * kBlowUpBenchObjects);
}
BENCHMARK(BM_PlainSweptSearch);

}  // namespace

BENCHMARK_MAIN();
