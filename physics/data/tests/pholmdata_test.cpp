/*
 * Checks that data blocks written in several versions and byte orders are read into the same
 * records, and that damaged ones are refused. The tests share one pattern: describe a scene, write
 * it to a block with the support header, pass it to Prepare and inspect the header that comes
 * back. Converted data goes into an arena owned by the fixture, through a cursor that moves on
 * with successful calls and must stay put on refused ones. The reader's switches and name table
 * are global, so the fixture resets them around each test.
 */
#include "physics/data/pholmdata.h"

#include "physics/data/tests/pholmdata_support.h"

#include "davade/qofile/qofile.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// An unrotated frame with its translation in the last row, so m[3][0] is x.
QoMtx PholmDataTestPose(float x, float y, float z) {
    return {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {x, y, z, 1}}};
}

// Gives each test a fresh arena and cursor. Several blocks may be prepared in one test, one after
// another in the same arena.
struct PholmDataTest : ::testing::Test {
    void SetUp() override {
        QoFileResetForTests();
        PholmData_ResetForTests();
        // 4 MiB, far more than these scenes need, so that running out of room happens just where a
        // test asks for it.
        arena.Resize(4 << 20);
        cursor = arena.bytes;
    }
    void TearDown() override {
        PholmData_ResetForTests();
        QoFileResetForTests();
    }
    // The last argument is the arena's end, which bounds how far the cursor may move.
    PholmDataHeader* Prepare(PholmTestBlock* b) {
        return PholmData_Prepare(b->bytes, b->size, &cursor, arena.bytes + arena.size);
    }
    // Two bodies joined by a hinge, a crate of three shapes, a terrain and
    // a hull; one contraption over the two bodies.
    static PholmTestScene Scene() {
        PholmTestScene s;
        s.names = {"Door", "Frame", "Crate", "Ground"};
        s.matrices = {PholmDataTestPose(0, 1, 0), PholmDataTestPose(2, 0, 0),
                      PholmDataTestPose(0, 0, 5)};
        s.AddEntity(PholmTestEntity(0, 0));
        s.AddEntity(PholmTestEntity(1, 1));
        s.AddEntity(PholmTestEntity(2, 2, 3.0f));
        PholmEntityRecord ground = PholmTestEntity(3, -1);
        ground.motion = 0;
        s.AddEntity(ground);
        s.shapes = {PholmTestShape(kPholmShapeRecordBox, 0, 0.5f, 1.0f, 0.1f),
                    PholmTestShape(kPholmShapeRecordCapsule, 1, 0.5f, 2.0f),
                    PholmTestShape(kPholmShapeRecordSphere, 2, 0.5f),
                    PholmTestShape(kPholmShapeRecordBox, 2, 0.2f, 0.2f, 0.2f),
                    PholmTestShape(kPholmShapeRecordHull, 2, 1.0f, 1.0f, 1.0f),
                    PholmTestShape(kPholmShapeRecordTerrain, 3, 1.0f, 1.0f, 1.0f)};
        // Places the small box at matrix 1, which is x = 2 within the crate. The non-zero material
        // on the same shape lets the tests see whether that field survives.
        s.shapes[3].matrix = 1;
        s.shapes[3].material = 5;
        // Both indices refer to arrays that Scene leaves empty; Shared fills them. A test that
        // starts from Scene itself has to drop or replace these two shapes.
        s.shapes[4].data = 0;
        s.shapes[5].data = 0;
        PholmJointRecord hinge = {};
        hinge.pointA[1] = 1.0f;
        // The fourth component is w, so both rotations are the identity.
        hinge.rotationA[3] = hinge.rotationB[3] = 1.0f;
        hinge.bodyA = 0;
        hinge.bodyB = 1;
        hinge.kind = 2;
        hinge.mode1 = 1;
        hinge.limits[1] = 90.0f;
        s.joints = {hinge};
        s.controllers = {{0, 2, 1, 1, 0, 0, 1, 0}};
        // Agrees with the controller above: entities marked as owned are left by MakeAll for the
        // controller to make.
        s.entities[0].owned = s.entities[1].owned = 1;
        return s;
    }
    // Built once, on first use, and handed out by reference. Tests that change the scene must take
    // a copy, otherwise the change would leak into later tests.
    static PholmTestScene& Shared() {
        static PholmTestScene s = [] {
            PholmTestScene scene = Scene();
            // Both builders are static so that storage the built records may refer to lives as
            // long as the shared scene.
            static HullBuilder hull;
            hull.Cube(0.5f);
            scene.hulls = {hull.Build()};
            static KdTerrainBuilder terrain;
            // Four by four cells of size 1 starting at -2 cover -2 to 2 on both axes and make 16
            // quads, the number checked below.
            terrain.AddGrid(4, 4, 1.0f, -2.0f, -2.0f, [](float, float) { return 0.0f; });
            scene.terrains = {terrain.Build()};
            return scene;
        }();
        return s;
    }
    PholmTestBlock arena;
    uint8_t* cursor = nullptr;
};

}  // namespace

TEST_F(PholmDataTest, EveryVersionAndByteOrderGivesTheSameRecords) {
    struct Case {
        int version;
        bool swapped;
    } cases[] = {{19, false}, {19, true}, {16, false}, {16, true}, {9, false}, {9, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.version << (c.swapped ? " swapped" : ""));
        PholmTestScene s = Shared();
        if (c.version == 9) {  // no controllers, hulls or terrains in the oldest form
            s.controllers.clear();
            s.hulls.clear();
            s.terrains.clear();
            // Cuts off shapes 4 and 5, the hull and the terrain, whose data has just been cleared.
            s.shapes.resize(4);
        }
        PholmTestBlock b;
        PholmTestWriteBlock(s, c.version, c.swapped, &b);
        // Sets a known value first, so the check after Prepare shows that reading a swapped block
        // puts the switch back.
        QoFileSetSwapRead(0);
        PholmDataHeader* h = Prepare(&b);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(QoFileGetSwapRead(), 0);  // restored
        // Preparing negates the version word in the header, so 19 reads as -19. That marks the
        // block as done, which the second Prepare below relies on.
        EXPECT_EQ(h->version, -c.version);
        ASSERT_EQ(h->names.count, 4);
        EXPECT_STREQ(h->names.items[2], "Crate");
        ASSERT_EQ(h->matrices.count, 3);
        EXPECT_EQ(h->matrices.items[1].m[3][0], 2.0f);
        ASSERT_EQ(h->entities.count, 4);
        EXPECT_EQ(h->entities.items[2].mass, 3.0f);
        EXPECT_EQ(h->entities.items[2].matrix, 2);
        EXPECT_EQ(h->entities.items[3].motion, 0);
        EXPECT_EQ(h->entities.items[0].inertiaMode, 2);
        EXPECT_EQ(h->entities.items[0].positionOnly, 0);
        EXPECT_EQ(h->entities.items[0].kind, 1);
        ASSERT_EQ(h->shapes.count, int32_t(s.shapes.size()));
        EXPECT_EQ(h->shapes.items[1].kind, kPholmShapeRecordCapsule);
        EXPECT_EQ(h->shapes.items[1].b, 2.0f);
        EXPECT_EQ(h->shapes.items[3].matrix, 1);
        ASSERT_EQ(h->joints.count, 1);
        EXPECT_EQ(h->joints.items[0].bodyB, 1);
        EXPECT_EQ(h->controllers.count, int32_t(s.controllers.size()));
        EXPECT_EQ(h->hulls.count, int32_t(s.hulls.size()));
        EXPECT_EQ(h->terrains.count, int32_t(s.terrains.size()));
        if (c.version == 9) {
            // World-space joints moved into the bodies' frames: body A at y 1.
            EXPECT_NEAR(h->joints.items[0].pointA[1], 0.0f, 1e-6f);
            // The version 9 form written here carries no material.
            EXPECT_EQ(h->shapes.items[0].material, 0);
        } else {
            EXPECT_EQ(h->shapes.items[3].material, 5);
            EXPECT_EQ(h->joints.items[0].pointA[1], 1.0f);
            EXPECT_EQ(h->controllers.items[0].bodyCount, 2);
            EXPECT_EQ(h->terrains.items[0].quadCount, 16);
            EXPECT_EQ(h->hulls.items[0].faceCount, 6);
        }
        // Preparing again converts nothing.
        uint8_t* before = cursor;
        // The block is recognised as prepared: the same header comes back and the cursor does not
        // move.
        EXPECT_EQ(Prepare(&b), h);
        EXPECT_EQ(cursor, before);
        // In the machine's order current arrays are used in place.
        if (c.version == 9)
            continue;
        const auto* m = reinterpret_cast<const uint8_t*>(h->matrices.items);
        const auto* quads = reinterpret_cast<const uint8_t*>(h->terrains.items[0].quads);
        // Tests the matrices and also the terrain's quads, which are reached through a pointer
        // inside a record, so nested data counts too.
        const bool inBlock = m >= b.bytes && m < b.bytes + b.size && quads >= b.bytes &&
                             quads < b.bytes + b.size;
        EXPECT_EQ(inBlock, !c.swapped);
    }
}

TEST_F(PholmDataTest, OldFormsFillTheirDefaults) {
    // Version 16: inertia mode 2, no position-only flag; joints of array
    // version 14 are in world space and move into the bodies' frames.
    PholmTestScene s = Shared();
    // Neither value has a place in the version 16 form. They are set to the opposite of what is
    // expected, so the checks below can pass only if the reader supplies 2 and 0.
    s.entities[0].inertiaMode = 0;
    s.entities[0].positionOnly = 1;
    // Sets the version of the joint array alone; the block around it remains version 16.
    s.jointVersion = 14;
    s.joints[0].pointA[1] = 3.0f;  // 2 above body A at y 1
    PholmTestBlock b;
    PholmTestWriteBlock(s, 16, false, &b);
    PholmDataHeader* h = Prepare(&b);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->entities.items[0].inertiaMode, 2);
    EXPECT_EQ(h->entities.items[0].positionOnly, 0);
    EXPECT_NEAR(h->joints.items[0].pointA[1], 2.0f, 1e-6f);
    // pointB is left at the world origin, so in the frame of body B, which stands at x = 2, it
    // becomes -2.
    EXPECT_NEAR(h->joints.items[0].pointB[0], -2.0f, 1e-6f);  // body B at x 2
    EXPECT_EQ(h->shapes.items[0].extra, -1.0f);

    // Version 9: a terrain shape gets dimensions (1, 1, 1); motion from the
    // old flags.
    s = Scene();
    // Scene is trimmed to what version 9 can hold; the single box replaces shapes that would refer
    // to hulls and terrains.
    s.controllers.clear();
    s.shapes.resize(1);
    s.shapes[0] = PholmTestShape(kPholmShapeRecordBox, 0, 4.0f, 5.0f, 6.0f);
    // Together with entity 0 (motion 1) and the ground (motion 0), this covers all three
    // combinations of the two old motion flags.
    s.entities[1].motion = 2;
    PholmTestBlock old;
    PholmTestWriteBlock(s, 9, false, &old);
    h = Prepare(&old);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->shapes.items[0].a, 4.0f);
    EXPECT_EQ(h->entities.items[1].motion, 2);
    EXPECT_EQ(h->entities.items[0].motion, 1);
    EXPECT_EQ(h->entities.items[3].motion, 0);
}

TEST_F(PholmDataTest, Version9TerrainShapesAreUnitScaled) {
    PholmTestScene s = Scene();
    s.controllers.clear();
    // The 7s are there to be discarded: the expected result is 1 whatever size was written.
    s.shapes = {PholmTestShape(kPholmShapeRecordTerrain, 3, 7.0f, 7.0f, 7.0f)};
    PholmTestBlock b;
    PholmTestWriteBlock(s, 9, false, &b);
    PholmDataHeader* h = Prepare(&b);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->shapes.items[0].a, 1.0f);
    EXPECT_EQ(h->shapes.items[0].c, 1.0f);
    EXPECT_EQ(h->shapes.items[0].data, -1);  // the oldest form has no terrains: none
}

TEST_F(PholmDataTest, MalformedBlocksAreRefusedWithoutReadingOutside) {
    PholmTestBlock good;
    PholmTestWriteBlock(Shared(), 19, false, &good);
    // Every truncation: refused, the cursor where it was, the swap switch off.
    for (size_t n = 0; n < good.size; n += (n < 256 ? 1 : 7)) {
        // A new buffer for each length, since preparing works on the block's own memory and could
        // leave traces for the next round.
        PholmTestBlock cut;
        cut.Resize(n);
        std::memcpy(cut.bytes, good.bytes, n);
        uint8_t* before = cursor;
        EXPECT_EQ(Prepare(&cut), nullptr) << n;
        EXPECT_EQ(cursor, before);
    }
    // Versions 10 to 15 and unknown ones, and a forged "prepared" word.
    for (int32_t version : {10, 12, 15, 20, 0, -19}) {
        PholmTestBlock b;
        PholmTestWriteBlock(Shared(), 19, false, &b);
        // Overwrites just the leading version word; the rest remains a well-formed version 19
        // block, so the refusal comes from the version alone.
        std::memcpy(b.bytes, &version, 4);
        EXPECT_EQ(Prepare(&b), nullptr) << version;
    }
    // Records that name what is not there.
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas below capture nothing.
        void (*spoil)(PholmTestScene*);
    } cases[] = {
        {"name", [](PholmTestScene* s) { s->entities[0].name = 9; }},
        {"matrix", [](PholmTestScene* s) { s->entities[1].matrix = 3; }},
        {"owner", [](PholmTestScene* s) { s->shapes[0].owner = 4; }},
        {"shape matrix", [](PholmTestScene* s) { s->shapes[0].matrix = -2; }},
        {"material", [](PholmTestScene* s) { s->shapes[0].material = 16; }},
        {"hull data", [](PholmTestScene* s) { s->shapes[4].data = 1; }},
        {"terrain data", [](PholmTestScene* s) { s->shapes[5].data = -3; }},
        {"joint body", [](PholmTestScene* s) { s->joints[0].bodyB = 4; }},
        {"controller bodies", [](PholmTestScene* s) { s->controllers[0].bodyCount = 5; }},
        {"controller joints", [](PholmTestScene* s) { s->controllers[0].firstJoint = 1; }},
        {"joint outside its controller", [](PholmTestScene* s) { s->joints[0].bodyB = 2; }},
    };
    // Most values sit just past a limit: the scene has 4 entities (0 to 3), 3 matrices, one hull
    // and materials up to 15. A matrix of -2 is refused although -1 means none. In the last case
    // body 2 exists, but the controller holds bodies 0 and 1 only.
    for (const Case& c : cases) {
        PholmTestScene s = Shared();
        c.spoil(&s);
        PholmTestBlock b;
        // Written swapped, so the checks have to work on converted values, and the test below
        // shows that the swap switch is restored on a refusal too.
        PholmTestWriteBlock(s, 19, true, &b);
        EXPECT_EQ(Prepare(&b), nullptr) << c.what;
        EXPECT_EQ(QoFileGetSwapRead(), 0) << c.what;
    }
    // A full allocator refuses, and leaves the cursor alone.
    PholmTestBlock b;
    PholmTestWriteBlock(Shared(), 16, false, &b);
    uint8_t* before = cursor;
    // Leaves the reader 256 bytes of arena, too few for what this version 16 block needs
    // converted.
    EXPECT_EQ(PholmData_Prepare(b.bytes, b.size, &cursor, cursor + 256), nullptr);
    EXPECT_EQ(cursor, before);
    EXPECT_EQ(PholmData_Prepare(nullptr, 64, &cursor, cursor + 256), nullptr);
    // The buffer is 16-byte aligned, so 4 bytes further on it no longer is, and the block is
    // refused for that.
    EXPECT_EQ(PholmData_Prepare(b.bytes + 4, b.size - 4, &cursor, cursor + 256), nullptr);
}

TEST_F(PholmDataTest, NameTableJoinsPrefixesAndFindsEqualNames) {
    // Indices are handed out from 0 in order of first use, which works here because the fixture
    // has emptied the table.
    EXPECT_EQ(PholmData_AddName("Door", "Level1_"), 0);
    EXPECT_EQ(PholmData_AddName("Hinge", nullptr), 1);
    EXPECT_EQ(PholmData_AddName("door", "LEVEL1_"), 0);  // case does not matter
    // The first spelling is kept; the later lookup in other case returned its index without
    // changing the text.
    EXPECT_STREQ(PholmData_GetName(0), "Level1_Door");
    std::string longName(600, 'x');
    EXPECT_EQ(PholmData_AddName(longName.c_str(), "p"), 2);
    // The prefix and 600 letters make 601 characters, which are cut to 511.
    EXPECT_EQ(std::strlen(PholmData_GetName(2)), 511u);
    // Four calls but three names, as the repeated one added nothing.
    EXPECT_EQ(PholmData_NameCount(), 3);
}

TEST_F(PholmDataTest, ReaderSwitchesAndPhmFilesBesideScenes) {
    // Without array versions or padding, each array counts as current.
    PholmTestScene s;
    s.names = {"A"};
    std::vector<uint8_t> bytes(256);
    const int32_t h = QoMemFileOpen(bytes.data(), 256, 1);
    // Written by hand because the support header has no writer for this form. With no padding
    // after the one-letter name, the block comes to 4 + 4 + 4 + 1 + 40 = 53 bytes and the counts
    // after it start at the odd offset 13.
    QoFileWriteInt(h, 17);
    QoFileWriteInt(h, 1);  // names
    QoFileWriteInt(h, 1);
    QoFileWrite(h, "A", 1);
    for (int i = 0; i < 10; ++i)  // matrices ... hulls, terrains (no tile maps or dynamic meshes)
        QoFileWriteInt(h, 0);
    const size_t size = size_t(QoFileTell(h));
    QoMemFileClose(h);
    PholmTestBlock b;
    b.Resize(size);
    std::memcpy(b.bytes, bytes.data(), size);
    // The refused attempt has to leave the block unchanged, because the same bytes are prepared
    // again below.
    EXPECT_EQ(Prepare(&b), nullptr);  // read as framed arrays it is malformed
    PholmData_SetSkipArrayVersions(1);
    PholmDataHeader* header = Prepare(&b);
    // Switched off before the assertion, which would leave the test at once on failure and skip a
    // later reset.
    PholmData_SetSkipArrayVersions(0);
    ASSERT_NE(header, nullptr);
    EXPECT_STREQ(header->names.items[0], "A");
}
