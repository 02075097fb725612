/*
 * Checks how gizmos get their matrices and how they follow an attached object or character. The
 * matrix tests use bare objects. The attachment tests share the pool fixture's world, where a
 * manager makes a gizmo, AttachToObject or AttachToCharacter looks a name up in that world, and
 * ApplyAttachment then turns the target's matrix into a position and rotation. A character name
 * given before the world has characters waits in the record until ResolveAttachment is called. The
 * last test covers the opposite link, from a character back to the gizmo it is using.
 */
#include "giz_test_double.h"

#include "davade/qo3d/qoscene.h"
#include "davade/qomath/qomtx.h"
#include "game/characters/CharAnimPlayer.h"
#include "game/characters/gameobject.h"
#include "game/gizmos/LevelProp.h"
#include "game/levels/CharLists.h"

#include <memory>

namespace {

// Holds the rotation part only; the tests check the translation in row 3 separately.
struct GizmoAttachRows {
    float r[3][3];
};

// Compares with a tolerance because the quarter turns are computed in floating point. The label
// and indices in the message tell which matrix and element differ.
void GizmoAttachExpectRows(const QoMtx& m, const GizmoAttachRows& want, const char* what) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(m.m[i][j], want.r[i][j], 1e-5f) << what << " row " << i << " col " << j;
}

// Angles are 16-bit with 0x10000 as the full circle, so 0x4000 is a quarter turn. Row 3 is written
// after the rotation, so the given position is stored as it is and not turned.
QoMtx GizmoAttachYawAt(uint16_t yaw, QoVec at) {
    QoMtx m;
    QoMtxSetIdentity(&m);
    QoMtxRotateY(&m, yaw);
    m.m[3][0] = at.x;
    m.m[3][1] = at.y;
    m.m[3][2] = at.z;
    return m;
}

}  // namespace

// Rows are the images of the x, y and z axes. A quarter turn maps, for a
// row vector: about z, x to y; about x, y to z; about y, z to x.
TEST(GizmoMatrixTest, AnglesApplyZThenXThenY) {
    struct Case {
        uint16_t x, y, z;
        GizmoAttachRows rows;
    } cases[] = {
        {0, 0, 0, {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}},
        {0, 0x4000, 0, {{{0, 0, -1}, {0, 1, 0}, {1, 0, 0}}}},
        // z first: x -> y, then x: y -> z.
        {0x4000, 0, 0x4000, {{{0, 0, 1}, {-1, 0, 0}, {0, -1, 0}}}},
        {0x4000, 0x4000, 0x4000, {{{1, 0, 0}, {0, 0, 1}, {0, -1, 0}}}},
    };
    for (const Case& c : cases) {
        QoMtx m;
        Gizmo_MtxFromAngles(&m, c.x, c.y, c.z);
        GizmoAttachExpectRows(m, c.rows, "from angles");
        EXPECT_EQ(m.m[3][0], 0.0f);
        EXPECT_EQ(m.m[3][3], 1.0f);
    }
}

// With all three angles at a quarter turn the order of rotation shows. Here the y axis goes to z,
// then x, then y, giving row (0, 1, 0), while Gizmo_MtxFromAngles gives (0, 0, 1) for the same
// angles. The two functions are therefore not interchangeable.
TEST(GizmoMatrixTest, WorldMatrixRotatesByXThenYThenZAndTranslates) {
    GizmoBase g;
    g.angleX = g.angleY = g.angleZ = 0x4000;
    g.position = {7.0f, 8.0f, 9.0f};
    QoMtx m;
    g.GetWorldMatrix(&m);
    GizmoAttachExpectRows(m, {{{0, 0, -1}, {0, 1, 0}, {1, 0, 0}}}, "world");
    EXPECT_EQ(m.m[3][0], 7.0f);
    EXPECT_EQ(m.m[3][1], 8.0f);
    EXPECT_EQ(m.m[3][2], 9.0f);

    // The bounds start as ones and twos, so a zero sum shows that GetBounds overwrote them. The
    // focus position is the gizmo's own position.
    QoVec lo = {1, 1, 1}, hi = {2, 2, 2}, focus;
    g.GetBounds(&lo, &hi);
    EXPECT_EQ(lo.x + hi.z, 0.0f);
    EXPECT_EQ(g.GetFocusPosition(&focus), 1);
    EXPECT_EQ(focus.y, 8.0f);
}

// Each z translation marks one source: 3 is the special's placed matrix, 7 the scene object's
// instance, 30 the animated special's own matrix. A null special gives the identity, so the output
// is written even then.
TEST(GizmoMatrixTest, LevelObjectMatrixComesFromAnimationOrSceneObject) {
    QoSceneInstance shown{};
    ZuboSpecial s;
    const QoMtx placed = GizmoAttachYawAt(0x4000, {1.0f, 2.0f, 3.0f});
    s.SetWorldMatrix(&placed);
    QoMtx out;
    LevelObject_GetMatrix(&out, &s);
    EXPECT_EQ(out.m[3][2], 3.0f);
    EXPECT_NEAR(out.m[0][2], -1.0f, 1e-5f);

    // A shown scene object holds where the special is: where its instance
    // was placed.
    shown.matrix = GizmoAttachYawAt(0, {0.0f, 0.0f, 7.0f});
    SceneObject shownBy;
    shownBy.special.instance = &shown;
    s.sceneObject = &shownBy;
    LevelObject_GetMatrix(&out, &s);
    EXPECT_EQ(out.m[3][2], 7.0f);
    EXPECT_EQ(out.m[0][0], 1.0f);

    // An animated special's own matrix wins over its scene object's.
    s.flags |= kZuboSpecialAnimated;
    s.worldMatrix.m[3][2] = 30.0f;
    LevelObject_GetMatrix(&out, &s);
    EXPECT_EQ(out.m[3][2], 30.0f);

    LevelObject_GetMatrix(&out, nullptr);
    EXPECT_EQ(out.m[3][2], 0.0f);
    EXPECT_EQ(out.m[0][0], 1.0f);
}

using GizmoAttachTest = GizmoPoolTest;

TEST_F(GizmoAttachTest, ObjectAttachmentFollowsItsTarget) {
    TestGizmoManager m(&world, 1);
    TestGizmo* g = m.Add("g");
    ZuboSpecial s;
    s.flags |= kZuboSpecialAnimated;
    s.worldMatrix = GizmoAttachYawAt(0x4000, {10.0f, 0.0f, 0.0f});

    GizmoAttachment* a = g->NewAttachment();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->flags, kGizmoAttachMade);
    EXPECT_TRUE(g->HasMadeAttachment());
    a->kind = kGizmoAttachObject;
    a->target = &s;
    a->offset = {1.0f, 2.0f, 3.0f};

    // (1, 2, 3) turned a quarter about y is (3, 2, -1); plus (10, 0, 0).
    QoMtx m1;
    QoMtxSetIdentity(&m1);
    QoVec at;
    EXPECT_EQ(g->ApplyAttachment(&m1, &at, 0), 1);
    EXPECT_NEAR(at.x, 13.0f, 1e-5f);
    EXPECT_NEAR(at.y, 2.0f, 1e-5f);
    EXPECT_NEAR(at.z, -1.0f, 1e-5f);
    EXPECT_NEAR(m1.m[3][0], 13.0f, 1e-5f);
    GizmoAttachExpectRows(m1, {{{0, 0, -1}, {0, 1, 0}, {1, 0, 0}}}, "applied");

    // With a last argument of 1 the position is still returned through the second argument, but
    // the matrix gets no translation. A caller that needs the place must then read it from there.
    QoMtx m2;
    QoMtxSetIdentity(&m2);
    EXPECT_EQ(g->ApplyAttachment(&m2, &at, 1), 1);
    EXPECT_NEAR(at.x, 13.0f, 1e-5f);
    EXPECT_EQ(m2.m[3][0], 0.0f);
    EXPECT_EQ(m2.m[3][2], 0.0f);

    // The first update reports the move, a second one nothing; a forced one
    // reports again.
    EXPECT_EQ(g->UpdateAttachmentPosition(), 1);
    EXPECT_NEAR(a->lastPosition.z, -1.0f, 1e-5f);
    EXPECT_EQ(g->UpdateAttachmentPosition(), 0);
    g->ForceAttachmentUpdate();
    EXPECT_EQ(g->UpdateAttachmentPosition(), 1);
    EXPECT_EQ(a->flags & kGizmoAttachForce, 0);
    // The target rises by 5 and the followed point moves from y 2 to y 7, which is reported
    // without forcing.
    s.worldMatrix.m[3][1] = 5.0f;
    EXPECT_EQ(g->UpdateAttachmentPosition(), 1);

    // The animated flag alone doesn't make the attachment active; a playing track does.
    EXPECT_EQ(g->IsAttachmentActive(), 0);
    const QoSceneTrack playing = {{}, 1.0f, 0.0f, 0.0f, 1.0f, kQoTrackPlaying, 0.0f, 0, 0};
    s.SetOwnAnimation(&playing, nullptr);
    EXPECT_EQ(g->IsAttachmentActive(), 1);

    // Without a target nothing changes.
    a->target = nullptr;
    // The null position pointer goes with the missing target here, and the 4 in row 3 shows that
    // the matrix is left alone.
    QoMtx m3 = GizmoAttachYawAt(0, {4.0f, 4.0f, 4.0f});
    EXPECT_EQ(g->ApplyAttachment(&m3, nullptr, 1), 0);
    EXPECT_EQ(m3.m[3][0], 4.0f);
    EXPECT_EQ(g->UpdateAttachmentPosition(), 0);
}

// The offset is measured in the object's space, scale included, so the
// gizmo stays where it was when the attachment is first applied.
TEST_F(GizmoAttachTest, ObjectAttachmentStartsWhereTheGizmoIs) {
    ZuboSpecialList specials;
    QoSceneSpecialEntry entry{nullptr, "boo_crane"};
    auto* crane = new ZuboSpecial();
    crane->sceneObject = crane->MakeObject(false);
    // The entry is stored as "boo_crane" yet the lookup below asks for "crane", so a match doesn't
    // need the whole stored name.
    crane->sceneObject->special.entry = &entry;
    crane->flags |= kZuboSpecialAnimated;
    QoMtxSetIdentity(&crane->worldMatrix);
    crane->worldMatrix.m[0][0] = crane->worldMatrix.m[1][1] = crane->worldMatrix.m[2][2] = 2.0f;
    crane->worldMatrix.m[3][0] = 6.0f;
    specials.Link(crane);
    world.specialList = &specials;

    TestGizmoManager m(&world, 1);
    TestGizmo* g = m.Add("g");
    g->position = {12.0f, 4.0f, 0.0f};
    g->AttachToObject(&world, "crane", 1);
    ASSERT_NE(g->attachment, nullptr);
    EXPECT_EQ(g->attachment->kind, kGizmoAttachObject);
    EXPECT_EQ(g->attachment->target, crane);
    // The crane sits at x 6 with scale 2, so the offset is (12 - 6) / 2 = 3. Applying it gives 3 *
    // 2 + 6 = 12, the gizmo's starting x. An offset left in world units would be scaled a second
    // time and throw the gizmo off its place.
    EXPECT_NEAR(g->attachment->offset.x, 3.0f, 1e-5f);
    QoMtx mtx;
    QoMtxSetIdentity(&mtx);
    QoVec at;
    EXPECT_EQ(g->ApplyAttachment(&mtx, &at, 0), 1);
    EXPECT_NEAR(at.x, 12.0f, 1e-5f);
    EXPECT_NEAR(at.y, 4.0f, 1e-5f);
}

TEST_F(GizmoAttachTest, ObjectNamesThatMatchNothingLeaveNoAttachment) {
    TestGizmoManager m(&world, 1);
    TestGizmo* g = m.Add("g");
    // An attachment is made first, so the null afterwards proves that a failed lookup drops the
    // existing record. The later calls, with an empty name and with a null world and name, start
    // from no attachment and must leave it so.
    ASSERT_NE(g->NewAttachment(), nullptr);
    g->AttachToObject(&world, "nowhere", 0);
    EXPECT_EQ(g->attachment, nullptr);
    g->AttachToObject(&world, "", 0);
    g->AttachToObject(nullptr, nullptr, 1);
    EXPECT_EQ(g->attachment, nullptr);
}

// A world with one live character named "Pilot" whose locator 2 is placed.
class GizmoCharAttachTest : public GizmoPoolTest {
protected:
    // The character is built here but not yet put in the world, which lets a test attach before
    // any character exists. The entry holds a raw pointer; the fixture's unique_ptr keeps the
    // object alive through the test.
    void SetUp() override {
        GizmoPoolTest::SetUp();
        pilot = std::make_unique<GameObject>();
        pilot->name = "Pilot";
        pilot->locatorsPosed = 1;
        pilot->locators[2] = GizmoAttachYawAt(0x4000, {0.0f, 6.0f, 0.0f});
        entry.character = pilot.get();
    }
    // Resets the character lists before the pool fixture is torn down, so definitions set by one
    // test don't reach the next.
    void TearDown() override {
        CharListsResetForTests();
        GizmoPoolTest::TearDown();
    }
    void UseCharacters() {
        world.charList = &entry;
        world.charListCount = 1;
    }
    std::unique_ptr<GameObject> pilot;
    WorldCharEntry entry{};
};

TEST_F(GizmoCharAttachTest, LiveCharacterLocatorIsFollowed) {
    UseCharacters();
    TestGizmoManager m(&world, 1);
    TestGizmo* g = m.Add("g");
    // The lower-case name finds "Pilot": character names match without regard to case.
    g->AttachToCharacter(&world, "pilot", 2);
    ASSERT_NE(g->attachment, nullptr);
    EXPECT_EQ(g->attachment->kind, kGizmoAttachCharacter);
    EXPECT_EQ(g->attachment->target, pilot.get());
    EXPECT_EQ(g->attachment->locatorIndex, 2);

    QoMtx mtx;
    QoMtxSetIdentity(&mtx);
    QoVec at;
    EXPECT_EQ(g->ApplyAttachment(&mtx, &at, 1), 1);
    EXPECT_EQ(at.y, 6.0f);
    EXPECT_EQ(mtx.m[3][1], 0.0f);
    GizmoAttachExpectRows(mtx, {{{0, 0, -1}, {0, 1, 0}, {1, 0, 0}}}, "locator");

    // Locators not yet placed: nothing changes.
    pilot->locatorsPosed = 0;
    QoMtxSetIdentity(&mtx);
    EXPECT_EQ(g->ApplyAttachment(&mtx, &at, 0), 0);
    EXPECT_EQ(mtx.m[0][0], 1.0f);

    // Activity depends on the character's active flag and not on its locators, which stay unplaced
    // through both checks.
    EXPECT_EQ(g->IsAttachmentActive(), 0);
    pilot->charFlags = kCharFlagActive;
    EXPECT_EQ(g->IsAttachmentActive(), 1);
}

TEST_F(GizmoCharAttachTest, UnknownOrEmptyNamesLeaveNoAttachment) {
    UseCharacters();
    TestGizmoManager m(&world, 1);
    TestGizmo* g = m.Add("g");
    // The last two cases name a character that exists, so the locator index alone makes them fail:
    // -1 and 200 are both out of range. Each pass makes a new attachment first, since the failure
    // before it removed the last one.
    struct Case {
        const char* name;
        int locator;
    } cases[] = {{"nobody", 1}, {"", 1}, {nullptr, 1}, {"Pilot", -1}, {"Pilot", 200}};
    for (const Case& c : cases) {
        ASSERT_NE(g->NewAttachment(), nullptr);
        g->AttachToCharacter(&world, c.name, c.locator);
        EXPECT_EQ(g->attachment, nullptr) << (c.name ? c.name : "(null)") << c.locator;
    }
}

TEST_F(GizmoCharAttachTest, NameIsKeptUntilTheCharactersExist) {
    TestGizmoManager m(&world, 1);
    TestGizmo* g = m.Add("g");
    g->AttachToCharacter(&world, "Pilot", 2);
    ASSERT_NE(g->attachment, nullptr);
    ASSERT_NE(g->attachment->pendingName, nullptr);
    EXPECT_STREQ(g->attachment->pendingName, "Pilot");
    EXPECT_EQ(g->attachment->target, nullptr);

    // Not yet resolved, it follows no one, not the first definition's
    // character either.
    UseCharacters();
    CharTypeInfo first{};
    first.fileName = "Pilot";
    CharList_Set(&first, 1);
    QoMtx mtx;
    QoMtxSetIdentity(&mtx);
    EXPECT_EQ(g->ApplyAttachment(&mtx, nullptr, 0), 0);
    EXPECT_EQ(g->attachment->target, nullptr);

    // Resolving looks up the kept name, sets the target and clears the pending name. The locator
    // index given at attach time survives the wait.
    g->ResolveAttachment(&world);
    ASSERT_NE(g->attachment, nullptr);
    EXPECT_EQ(g->attachment->pendingName, nullptr);
    EXPECT_EQ(g->attachment->target, pilot.get());
    EXPECT_EQ(g->attachment->locatorIndex, 2);
    // The record and name go back to the pool when the gizmo goes.
}

// The characters are the world's, or the parent's for a sub-world manager.
TEST_F(GizmoCharAttachTest, RemovedGizmoReleasesItsCharacters) {
    UseCharacters();
    WorldInfo sub{};
    sub.parentWorld = &world;
    sub.worldFlagByte = kWorldSubWorld;
    // The sub-world has no character list of its own, so the second pass succeeds only if the
    // search goes to the parent.
    for (WorldInfo* w : {&world, &sub}) {
        TestGizmoManager m(w, 1);
        TestGizmo* g = m.Add("g");
        TestGizmo* other = m.Add("other");
        pilot->ctx.ctxObject = g;
        pilot->stateBlock.state = 12;
        // Releasing for another gizmo must leave the pilot alone, because a character is let go
        // only by the gizmo its context points to.
        other->ReleaseCharacters();
        EXPECT_EQ(pilot->ctx.ctxObject, g);
        // Removal itself does the release: the context pointer is cleared, so it can't outlive the
        // gizmo, and the state goes from 12 to -1.
        m.RemoveGizmo(g, 0);
        EXPECT_EQ(pilot->ctx.ctxObject, nullptr) << (w == &sub ? "sub-world" : "world");
        EXPECT_EQ(pilot->stateBlock.state, -1);
    }
}
