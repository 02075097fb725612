#include "physics/dynamics/cloth.h"

#include "physics/collision/dynamicmesh.h"
#include "physics/collision/spheregeom.h"
#include "physics/collision/splinegeom.h"
#include "physics/collision/tests/mesh_builder.h"
#include "physics/dynamics/clothpair.h"
#include "physics/dynamics/pholmfactory.h"
#include "physics/dynamics/tests/world_support.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using ClothTest = WorldTest;

int ClothTestSprings(const Cloth& c, int32_t kind) {
    int n = 0;
    for (const PholmClothSpring* s = c.springs; s; s = s->next)
        n += s->kind == kind;
    return n;
}

int ClothTestParticles(const Cloth& c) {
    int n = 0;
    for (const PholmClothParticle* p = c.particles; p; p = p->next)
        ++n;
    return n;
}

// The cloth records of the solver's list, in list order.
std::vector<PholmClothAttachment*> ClothTestRecords(const PholmSolver& s) {
    std::vector<PholmClothAttachment*> out;
    for (PholmClothAttachment* r = s.attachments; r; r = r->next)
        out.push_back(r);
    return out;
}

// Large-block hooks that count their calls.
int g_clothTestLargeAllocs = 0;
int g_clothTestLargeFrees = 0;
void* ClothTestLargeAlloc(uint32_t size) {
    ++g_clothTestLargeAllocs;
    return std::malloc(size);
}
void ClothTestLargeFree(void* block, uint32_t) {
    ++g_clothTestLargeFrees;
    std::free(block);
}

// A sheet of n x n quads of the given size at height y, built as a cloth
// (mesh and cloth deleted by the caller's unique pointer).
struct ClothTestSheet {
    ClothTestSheet(int n, float size, float y, std::vector<uint16_t> pins = {})
        : pinned(std::move(pins)) {
        builder.Grid(n, n, size, y);
        cloth = new Cloth;
        cloth->pinnedIds = pinned.data();
        cloth->pinnedCount = uint8_t(pinned.size());
        cloth->SetGeom(new DynamicMesh(builder.Data()));
    }
    ~ClothTestSheet() { delete cloth; }
    ClothTestSheet(const ClothTestSheet&) = delete;
    MeshBuilder builder;
    std::vector<uint16_t> pinned;
    Cloth* cloth;
};

}  // namespace

TEST_F(ClothTest, BuildsParticlesAndSpringsFromMeshesAndSplines) {
    MeshBuilder one;
    one.Grid(1, 1, 1.0f, 0.0f);
    Cloth quad;
    EXPECT_EQ(quad.kind, kPholmEntityCloth);
    EXPECT_EQ(quad.layer, kPholmLayerDynamic);
    EXPECT_FLOAT_EQ(quad.damping, 0.85f);
    EXPECT_FLOAT_EQ(quad.gravity, -19.6f);
    EXPECT_FLOAT_EQ(quad.stiffness, 0.2f);
    quad.SetGeom(new DynamicMesh(one.Data()));
    EXPECT_EQ(ClothTestParticles(quad), 4);
    EXPECT_EQ(ClothTestSprings(quad, kPholmClothStretch), 4);
    EXPECT_EQ(ClothTestSprings(quad, kPholmClothCross), 0);
    EXPECT_EQ(quad.LastParticle()->id, 3);
    EXPECT_NE(quad.FindSpring(1, 0), nullptr);
    EXPECT_EQ(quad.FindSpring(0, 3), nullptr);  // no diagonal

    // Two quads sharing the edge 1-4: 7 stretch springs and a cross spring
    // at each end of the shared edge, between the far corners.
    MeshBuilder two;
    two.Grid(2, 1, 1.0f, 0.0f);  // vertices 0 1 2 / 3 4 5
    Cloth pair;
    pair.SetGeom(new DynamicMesh(two.Data()));
    EXPECT_EQ(ClothTestSprings(pair, kPholmClothStretch), 7);
    EXPECT_EQ(ClothTestSprings(pair, kPholmClothCross), 2);
    EXPECT_NE(pair.FindSpring(0, 2), nullptr);
    EXPECT_NE(pair.FindSpring(3, 5), nullptr);
    EXPECT_EQ(pair.AddCrossSprings(), 2);  // the same two again

    // A sheet with more than 512 face edges: every shared edge still gets
    // its cross springs (20 x 19 x 2 shared edges).
    ClothTestSheet big(20, 0.1f, 0.0f);
    EXPECT_EQ(ClothTestSprings(*big.cloth, kPholmClothStretch), 840);
    EXPECT_EQ(ClothTestSprings(*big.cloth, kPholmClothCross), 1520);

    // Splines: one particle per control point (at most 128), stretch
    // springs between neighbours, cross springs over two.
    const struct {
        int points;
        int particles, stretch, cross;
    } splines[] = {{2, 2, 1, 0}, {5, 5, 4, 3}, {200, 128, 127, 126}};
    for (const auto& c : splines) {
        std::vector<PholmVec> points;
        for (int i = 0; i < c.points; ++i)
            points.push_back(P(0.0f, -0.1f * float(i), 0.0f));
        Cloth rope;
        rope.SetGeom(new SplineGeom(c.points, points.data()));
        EXPECT_EQ(ClothTestParticles(rope), c.particles) << c.points;
        EXPECT_EQ(ClothTestSprings(rope, kPholmClothStretch), c.stretch) << c.points;
        EXPECT_EQ(ClothTestSprings(rope, kPholmClothCross), c.cross) << c.points;
    }
}

TEST_F(ClothTest, PinsPlacementAndPositions) {
    // The pinned ids become fixed particles (an id without a particle is
    // passed over); a spring between two fixed particles is never made.
    ClothTestSheet s(1, 1.0f, 2.0f, {0, 3, 99});
    Cloth& c = *s.cloth;
    EXPECT_EQ(c.FindParticle(0)->inverseMass, 0.0f);
    EXPECT_EQ(c.FindParticle(3)->mass, 0.0f);
    EXPECT_EQ(c.FindParticle(1)->inverseMass, 1.0f);
    EXPECT_EQ(c.AddSpring(c.FindParticle(0), c.FindParticle(3), kPholmClothStretch), nullptr);
    EXPECT_NE(c.AddSpringByIds(0, 1, 7), nullptr);
    EXPECT_EQ(c.FindParticle(42), nullptr);
    c.FindParticle(2)->key = 5;
    c.PinByKey(5);
    EXPECT_EQ(c.FindParticle(2)->inverseMass, 0.0f);

    // Lengths: stretch springs take the length, cross springs twice it.
    EXPECT_FLOAT_EQ(c.TotalSpringLength(), 4.0f);
    Cloth pair;
    MeshBuilder two;
    two.Grid(2, 1, 1.0f, 0.0f);
    pair.SetGeom(new DynamicMesh(two.Data()));
    pair.SetSpringLength(0.5f);
    for (const PholmClothSpring* sp = pair.springs; sp; sp = sp->next)
        EXPECT_FLOAT_EQ(sp->restLength, sp->kind == kPholmClothCross ? 1.0f : 0.5f);

    // Transform moves the particles and the mesh with them; a new matrix
    // leaves a built cloth's mesh where its particles are.
    c.Transform(Pose(1.0f, 0.0f, 0.0f));
    const auto* mesh = static_cast<const DynamicMesh*>(c.geom);
    EXPECT_FLOAT_EQ(c.FindParticle(1)->position.x, 1.5f);
    EXPECT_FLOAT_EQ(mesh->vertices[1].x, 1.5f);
    c.SetMatrix(Pose(0.0f, 7.0f, 0.0f));
    EXPECT_FLOAT_EQ(mesh->vertices[1].y, 2.0f);
    PholmVec lo, hi;
    c.GetBounds(&lo, &hi);
    EXPECT_FLOAT_EQ(lo.x, 0.5f);
    EXPECT_FLOAT_EQ(hi.y, 2.0f);

    // Positions by id, read and written.
    PholmVec* items[8] = {};
    PholmClothPositions list = {0, 3, items};
    c.GatherPositions(&list);
    EXPECT_EQ(list.count, 3);
    EXPECT_EQ(items[2], &c.FindParticle(2)->position);
    EXPECT_EQ(items[3], nullptr);
    PholmVec moved = P(9.0f, 9.0f, 9.0f);
    PholmVec* set[4] = {nullptr, &moved, nullptr, nullptr};
    c.SetPositions(set, 4);
    EXPECT_FLOAT_EQ(c.FindParticle(1)->position.x, 9.0f);
    EXPECT_FLOAT_EQ(c.FindParticle(2)->position.x, 0.5f);

    // A cloth without a shape: the particles' box grown by 0.6; without
    // particles the inverted box grown.
    Cloth loose;
    loose.GetBounds(&lo, &hi);
    EXPECT_FLOAT_EQ(lo.x, kPholmFloatMax - 0.6f);
    EXPECT_FLOAT_EQ(hi.x, -kPholmFloatMax + 0.6f);
    loose.AddParticle(P(1.0f, 2.0f, 3.0f), 0);
    loose.GetBounds(&lo, &hi);
    EXPECT_FLOAT_EQ(lo.x, 0.4f);
    EXPECT_FLOAT_EQ(hi.z, 3.6f);

    // The game's rope-like cloth: a thin tube spline, the spline written
    // from the particles.
    Cloth tube;
    const PholmVec points[3] = {P(0, 0, 0), P(0, -1, 0), P(0, -2, 0)};
    tube.BuildFromPoints(3, points);
    EXPECT_FLOAT_EQ(tube.gravity, -8.0f);
    auto* spline = static_cast<SplineGeom*>(tube.geom);
    EXPECT_FLOAT_EQ(spline->radius, 0.05f);
    EXPECT_EQ(spline->flags & 2, 0);
    EXPECT_EQ(spline->flags & 32, 32);
    EXPECT_EQ(spline->auxMask, 0xFFFF);
    tube.FindParticle(2)->position.x = 4.0f;
    tube.UpdateShape();
    EXPECT_FLOAT_EQ(spline->points->next->next->x, 4.0f);

    // A cloth destroyed in place gives its particles back, and its block
    // with Cloth::Free.
    Cloth* dropped = new Cloth;
    dropped->AddParticle(P(0.0f, 0.0f, 0.0f), 0);
    const uint32_t held = PholmPool_FreeBytes();
    dropped->~Cloth();
    const uint32_t destroyed = PholmPool_FreeBytes();
    EXPECT_GT(destroyed, held);
    Cloth::Free(dropped);
    EXPECT_EQ(PholmPool_FreeBytes() - destroyed,
              PholmPoolClassBytes(PholmPoolClassOf(sizeof(Cloth))));
}

TEST_F(ClothTest, StepHooksCouplingGravityAndPins) {
    Cloth c;
    PholmClothParticle* a = c.AddParticle(P(0.0f, 1.0f, 0.0f), 0);
    PholmClothParticle* b = c.AddParticle(P(0.0f, 0.0f, 0.0f), 1);
    PholmClothParticle* pin = c.AddParticle(P(5.0f, 0.0f, 0.0f), 2);
    PholmClothParticle* e = c.AddParticle(P(6.0f, 0.0f, 0.0f), 3);
    pin->mass = pin->inverseMass = 0.0f;
    c.AddSpring(a, b, kPholmClothStretch);
    c.AddSpring(pin, e, kPholmClothStretch);
    e->velocity = {1.0f, 1.0f, 1.0f, 1.0f};
    c.damping = 0.5f;
    a->velocity = {0.3f, 1.0f, 0.0f, 1.0f};
    b->velocity = {0.0f, -1.0f, 0.0f, 1.0f};
    const float dt = 0.1f;
    c.BeginStep(dt);
    // The override makes the damping 0.9; the vertical speeds move apart by
    // the factor 1 + 0.4 dt (gravity changes both alike).
    EXPECT_FLOAT_EQ(c.damping, 0.9f);
    EXPECT_FLOAT_EQ(c.gravity, -19.6f);
    EXPECT_NEAR(a->velocity.y - b->velocity.y, 2.0f * (1.0f + 0.4f * dt), 1e-5f);
    EXPECT_LT(a->velocity.x, 0.3f);
    // The pinned particle has kept its velocity and does not move.
    EXPECT_EQ(pin->velocity.x, 0.0f);
    EXPECT_EQ(pin->velocity.y, 0.0f);
    c.EndStep(dt);
    EXPECT_EQ(pin->position.x, 5.0f);
    EXPECT_EQ(pin->position.y, 0.0f);

    // A gravity override of 0 or less replaces the cloth's; the freeze
    // switch stops the particles.
    g_pholmSettings.clothGravityOverride = -2.0f;
    g_pholmSettings.clothFreeze = 1;
    const PholmVec before = a->position;
    c.BeginStep(dt);
    c.EndStep(dt);
    EXPECT_FLOAT_EQ(c.gravity, -2.0f);
    EXPECT_EQ(a->position.y, before.y);
}

TEST_F(ClothTest, SpringsAndAttachmentsInTheSolver) {
    // Two particles stretched apart are pulled together; a pinned particle
    // never changes its acceleration.
    auto solver = std::make_unique<PholmSolver>(kPholmSolverStoreBytes);
    Cloth c;
    PholmClothParticle* a = c.AddParticle(P(0.0f, 0.0f, 0.0f), 0);
    PholmClothParticle* b = c.AddParticle(P(1.0f, 0.0f, 0.0f), 1);
    PholmClothParticle* fixed = c.AddParticle(P(-1.0f, 0.0f, 0.0f), 2);
    c.AddSpring(a, b, kPholmClothStretch);
    c.AddSpring(fixed, a, kPholmClothStretch);
    fixed->mass = fixed->inverseMass = 0.0f;
    b->position.x = 2.0f;
    solver->cloths[solver->clothCount++] = &c;
    std::vector<Entity*> entities = {&c};
    SolveByHand(solver.get(), entities, {}, 1.0f / 30.0f);
    EXPECT_GT(a->velocity.x, 0.0f);
    EXPECT_LT(b->velocity.x, 0.0f);
    EXPECT_EQ(fixed->velocity.x, 0.0f);
    EXPECT_EQ(fixed->position.x, -1.0f);

    // An attachment pulls its particle towards the body's anchor, and the
    // body towards the particle.
    RigidBody* body = Own(MakeBox(1.0f, {0.1f, 0.1f, 0.1f, 0.0f}, Pose(0.0f, 3.0f, 0.0f)));
    PholmClothAttachment* hold = c.AttachParticle(0, body);
    ASSERT_EQ(c.attachment, hold);
    EXPECT_EQ(hold->kind, kPholmClothAttachment);
    EXPECT_EQ(hold->particles[0], a);
    EXPECT_FLOAT_EQ(hold->weights[0], 1.0f);
    EXPECT_EQ(hold->dynamics, body->dynamics);
    a->velocity = b->velocity = {0.0f, 0.0f, 0.0f, 1.0f};
    a->position = P(0.0f, 0.0f, 0.0f);
    body->BeginStep(0.0f);  // the body is solved with the cloth
    c.BeginStep(1.0f / 30.0f);
    solver->Prepare(30.0f);
    EXPECT_EQ(solver->attachments, hold);
    EXPECT_FLOAT_EQ(hold->error, 0.3f * 3.0f);
    EXPECT_FLOAT_EQ(hold->direction.y, 1.0f);
    solver->Solve(8);
    EXPECT_EQ(solver->attachments, nullptr);  // attachments leave the list
    EXPECT_GT(hold->impulse, 0.0f);
    EXPECT_GT(a->acceleration.y, 0.0f);
    EXPECT_LT(body->dynamics->force.y, 0.0f);
    c.EndStep(1.0f / 30.0f);
    body->EndStep(1.0f / 30.0f);
    solver->clothCount = 0;

    // An attachment without a particle takes no part; a new one replaces it.
    PholmClothAttachment* none = c.AttachParticle(77, body);
    EXPECT_EQ(none->particles[0], nullptr);
    solver->cloths[solver->clothCount++] = &c;
    solver->Prepare(30.0f);
    EXPECT_EQ(none->active, 0);
    solver->Solve(1);
}

TEST_F(ClothTest, ContactRecordsOfAClothPair) {
    auto solver = std::make_unique<PholmSolver>(kPholmSolverStoreBytes);
    Cloth c;
    PholmClothParticle* p[4];
    p[0] = c.AddParticle(P(0.0f, 1.0f, 0.0f), 0);
    p[1] = c.AddParticle(P(2.0f, 1.0f, 0.0f), 1);
    p[2] = c.AddParticle(P(0.0f, 1.0f, 2.0f), 2);
    p[3] = c.AddParticle(P(2.0f, 1.0f, 2.0f), 3);
    RigidBody* ball = Own(PholmMakeSphereBody(1.0f, 1.0f));
    // The pair is larger than the pool's classes: it comes from the hooks.
    g_clothTestLargeAllocs = g_clothTestLargeFrees = 0;
    PholmPool_SetLargeBlockHooks(&ClothTestLargeAlloc, &ClothTestLargeFree);
    ClothBodyPair* pair = new ClothBodyPair(ball, &c);
    ASSERT_NE(pair, nullptr);
    EXPECT_EQ(g_clothTestLargeAllocs, 1);
    EXPECT_EQ(pair->cloth, &c);
    EXPECT_EQ(pair->body, ball);
    EXPECT_EQ(pair->pairKind, kPholmPairCloth);
    EXPECT_EQ(pair->contacts.capacity, 256u);

    const auto contact = [&](float depth, uint16_t i0, uint16_t i1, uint16_t i2) {
        PholmContact k{};
        k.normal = {0.0f, 1.0f, 0.0f, 1.0f};
        k.pointA = P(1.0f, 1.0f, 0.0f);  // the midpoint of edge 0-1
        k.depth = depth;
        k.segmentIds[0] = i0;
        k.segmentIds[1] = i1;
        k.segmentIds[2] = i2;
        return k;
    };
    struct Case {
        const char* what;
        PholmContact k;
        std::vector<int32_t> kinds;
        std::vector<float> errors;
    } cases[] = {
        {"penetrating", contact(0.05f, 0, 1, 2), {0, 2, 3}, {0.00075f, 0.0f, 0.0f}},
        {"touching", contact(0.0f, 0, 1, 0xFFFF), {0}, {0.0f}},
        {"apart", contact(-0.02f, 0, 1, 3), {0}, {-0.02f}},
        {"shallow", contact(0.005f, 0, 1, 2), {0, 2, 3}, {0.0f, 0.0f, 0.0f}},
        {"deep", contact(0.5f, 0, 1, 2), {0, 2, 3}, {0.003f, 0.0f, 0.0f}},
        {"a pinned first particle", contact(0.05f, 3, 1, 2), {}, {}},
        {"an unknown particle", contact(0.05f, 0, 9, 2), {}, {}},
    };
    p[3]->mass = p[3]->inverseMass = 0.0f;
    for (Case& k : cases) {
        solver->FreeClothRecords();
        pair->contacts.count = 1;
        pair->storage[0] = k.k;
        pair->AddConstraints(solver.get());
        const std::vector<PholmClothAttachment*> records = ClothTestRecords(*solver);
        ASSERT_EQ(records.size(), k.kinds.size()) << k.what;
        for (size_t i = 0; i < records.size(); ++i) {
            EXPECT_EQ(records[i]->kind, k.kinds[i]) << k.what;
            EXPECT_NEAR(records[i]->error, k.errors[i], 1e-9f) << k.what;
            EXPECT_EQ(records[i]->entity, ball);
            EXPECT_EQ(records[i]->cloth, &c);
        }
        if (!records.empty()) {
            // The midpoint of the edge (or of the triangle's edge 0-1).
            EXPECT_NEAR(records[0]->weights[0], 0.5f, 1e-6f) << k.what;
            EXPECT_NEAR(records[0]->weights[1], 0.5f, 1e-6f) << k.what;
            EXPECT_NEAR(records[0]->weights[2], 0.0f, 1e-6f) << k.what;
            EXPECT_NEAR(records[0]->reciprocal, 2.0f, 1e-5f) << k.what;
            EXPECT_NEAR(records[0]->weightedInverseMass, 1.0f, 1e-6f) << k.what;
        }
    }
    // Records are found again by ids, body and kind: the same contact in the
    // next solve keeps its records and their impulses.
    solver->FreeClothRecords();
    pair->storage[0] = contact(0.05f, 0, 1, 2);
    pair->AddConstraints(solver.get());
    std::vector<PholmClothAttachment*> first = ClothTestRecords(*solver);
    first[0]->impulse = 0.25f;
    ++solver->clothSolve;
    pair->AddConstraints(solver.get());
    EXPECT_EQ(ClothTestRecords(*solver), first);
    EXPECT_FLOAT_EQ(first[0]->impulse, 0.25f);
    const int32_t ids[3] = {0, 1, 2};
    EXPECT_EQ(solver->FindClothRecord(ids, ball, &c, kPholmClothFriction2), first[2]);
    const int32_t edge[3] = {0, 1, -1};
    EXPECT_EQ(solver->FindClothRecord(edge, ball, &c, kPholmClothContact), nullptr);
    // A record not filled in a solve of its cloth is dropped at preparation.
    solver->cloths[0] = &c;
    solver->clothCount = 1;
    ++solver->clothSolve;
    solver->Prepare(30.0f);
    solver->Solve(1);
    EXPECT_TRUE(ClothTestRecords(*solver).empty());
    solver->clothCount = 0;

    // Contacts are switched off, or against a body without a record unless
    // allowed.
    pair->storage[0] = contact(0.05f, 0, 1, 2);
    g_pholmSettings.clothContactsOff = 1;
    pair->AddConstraints(solver.get());
    EXPECT_TRUE(ClothTestRecords(*solver).empty());
    g_pholmSettings.clothContactsOff = 0;
    RigidBody* wall = Own(new RigidBody(nullptr, new SphereGeom(1.0f)));
    ClothBodyPair* still = new ClothBodyPair(&c, wall);
    still->contacts.count = 1;
    still->storage[0] = contact(0.05f, 0, 1, 2);
    still->AddConstraints(solver.get());
    EXPECT_TRUE(ClothTestRecords(*solver).empty());
    g_pholmSettings.clothStaticContacts = 1;
    still->AddConstraints(solver.get());
    EXPECT_EQ(ClothTestRecords(*solver).size(), 3u);
    EXPECT_EQ(ClothTestRecords(*solver)[0]->dynamics, nullptr);
    solver->FreeClothRecords();
    delete still;
    delete pair;
    EXPECT_EQ(g_clothTestLargeFrees, 2);
    PholmPool_SetLargeBlockHooks(nullptr, nullptr);
}

TEST_F(ClothTest, ContactPointWeights) {
    Cloth c;
    PholmClothParticle* a = c.AddParticle(P(0.0f, 0.0f, 0.0f), 0);
    PholmClothParticle* b = c.AddParticle(P(1.0f, 0.0f, 0.0f), 1);
    PholmClothParticle* d = c.AddParticle(P(0.0f, 0.0f, 1.0f), 2);
    d->inverseMass = 0.0f;
    PholmClothAttachment r;
    // A triangle whose plane passes through the origin still gets its
    // barycentric weights.
    PholmClothAttachment::SetContactPoint(&r, P(0.25f, 0.0f, 0.5f), a, b, d);
    EXPECT_FLOAT_EQ(r.weights[0], 0.25f);
    EXPECT_FLOAT_EQ(r.weights[1], 0.25f);
    EXPECT_FLOAT_EQ(r.weights[2], 0.5f);
    EXPECT_FLOAT_EQ(r.reciprocal, 1.0f / (0.0625f + 0.0625f + 0.25f));
    EXPECT_FLOAT_EQ(r.weightedInverseMass, 0.5f);
    EXPECT_EQ(r.active, 0);
    // An edge of no length: t is the dot product (0).
    PholmClothAttachment::SetContactPoint(&r, P(3.0f, 0.0f, 0.0f), a, a, nullptr);
    EXPECT_FLOAT_EQ(r.weights[0], 1.0f);
    EXPECT_FLOAT_EQ(r.weights[1], 0.0f);
}

TEST_F(ClothTest, NoContactsWithTheBodyItHangsFrom) {
    PholmWorld* w = NewWorld();
    ClothTestSheet s(4, 0.25f, 0.0f);
    RigidBody* ball = Own(PholmMakeSphereBody(1.0f, 0.5f));
    ball->SetMatrix(Pose(0.0f, -0.45f, 0.0f));
    ClothBodyPair pair(s.cloth, ball);
    pair.Collide(w);
    EXPECT_GT(pair.contacts.count, 0u);
    s.cloth->AttachParticle(0, ball);
    pair.Collide(w);
    EXPECT_EQ(pair.contacts.count, 0u);
}

// A 20 x 20 cloth pinned at two corners falls onto a static sphere.
struct ClothTestDrape {
    explicit ClothTestDrape(ClothTest* t) : sheet(20, 0.1f, 1.2f, {0, 20}) {
        world = t->NewWorld();
        sphere = t->Own(new RigidBody(nullptr, new SphereGeom(0.5f)));
        sphere->SetMatrix(Pose(0.0f, 0.5f, 0.0f));
        world->AddEntity(sphere);
        world->AddEntity(sheet.cloth);
    }
    ~ClothTestDrape() {
        world->RemoveEntity(sheet.cloth);
        world->RemoveEntity(sphere);
    }
    std::vector<PholmVec> Positions() const {
        std::vector<PholmVec> out;
        for (const PholmClothParticle* p = sheet.cloth->particles; p; p = p->next)
            out.push_back(p->position);
        return out;
    }
    ClothTestSheet sheet;
    PholmWorld* world;
    RigidBody* sphere;
};

TEST_F(ClothTest, DrapesOverAStaticSphere) {
    g_pholmSettings.clothStaticContacts = 1;
    std::vector<PholmVec> runs[2];
    for (auto& positions : runs) {
        ClothTestDrape d(this);
        const PholmVec pin0 = d.sheet.cloth->FindParticle(0)->position;
        const PholmVec pin20 = d.sheet.cloth->FindParticle(20)->position;
        int touched = 0;  // steps with contact records
        for (int i = 0; i < 300; ++i) {
            d.world->Step(1.0f / 30.0f);
            touched += d.world->solver->attachments != nullptr;
            // Contacts only ever push the cloth out.
            for (const PholmClothAttachment* r = d.world->solver->attachments; r; r = r->next)
                if (r->kind == kPholmClothContact) {
                    ASSERT_GE(r->impulse, 0.0f);
                }
        }
        EXPECT_GT(touched, 3);
        EXPECT_EQ(std::memcmp(&d.sheet.cloth->FindParticle(0)->position, &pin0, sizeof pin0), 0);
        EXPECT_EQ(std::memcmp(&d.sheet.cloth->FindParticle(20)->position, &pin20, sizeof pin20), 0);
        float deepest = -1.0f, lowest = 10.0f;
        for (const PholmClothParticle* p = d.sheet.cloth->particles; p; p = p->next) {
            const float dx = p->position.x, dy = p->position.y - 0.5f, dz = p->position.z;
            deepest = std::max(deepest, 0.5f - std::sqrt(dx * dx + dy * dy + dz * dz));
            lowest = std::min(lowest, p->position.y);
        }
        EXPECT_LE(deepest, 0.05f);
        EXPECT_LT(lowest, 0.9f);  // it did fall
        positions = d.Positions();
    }
    ASSERT_EQ(runs[0].size(), runs[1].size());
    EXPECT_EQ(std::memcmp(runs[0].data(), runs[1].data(), runs[0].size() * sizeof(PholmVec)), 0);
}
