// Creature placements with their formation slots, and doors.
#include "dovidaz/ai/NavPlaces.h"

#include "dovidaz/Memory/tests/arena_pool.h"
#include "dovidaz/Serialise/EdClassRegistry.h"
#include "dovidaz/ai/AIPlugs.h"
#include "dovidaz/ai/NavKeeper.h"
#include "dovidaz/ai/tests/navkit.h"

namespace {

// The string pool is taken after the graph base is up and given back before the base comes down.
// AIPlugsResetForTests runs after each test, because NewCreatureRecord ends with its kind-type
// hook still installed.
struct NavPlacesTest : GraphTest {
    void SetUp() override {
        GraphTest::SetUp();
        strings.Take();
    }
    void TearDown() override {
        strings.Give();
        AIPlugsResetForTests();
        GraphTest::TearDown();
    }

    FrameworkStrings strings;
    ObjectCreateArgs args{0, 0};  // level-editor scene 0
};

int32_t NavPlacesKindTypeNone(int32_t) { return -1; }

TEST_F(NavPlacesTest, NewCreatureRecord) {
    for (bool hook : {false, true}) {
        // The null pass runs first, then the hooked one. The record reads the hook while it is
        // being constructed, so the hook has to be in place before the new.
        AIHost_SetKindType(hook ? NavPlacesKindTypeNone : nullptr);
        AIConvexCreature* c = new AIConvexCreature(&args);
        EXPECT_EQ(c->characterType, hook ? -1 : 255);
        EXPECT_EQ(c->creatureCount, 1);
        EXPECT_EQ(c->creaturesPerRow, 1);
        EXPECT_EQ(c->rowSpacing, 0.4f);
        EXPECT_EQ(c->columnSpacing, 0.4f);
        EXPECT_EQ(c->activateDifficulty, 1);
        EXPECT_EQ(c->viewDistance, 6.0f);
        EXPECT_EQ(c->hearingDistance, 4.0f);
        EXPECT_EQ(c->minViewHeight, 0.5f);
        EXPECT_EQ(c->maxViewHeight, -0.5f);
        EXPECT_EQ(c->furtherFloat, 1.0f);
        EXPECT_EQ(c->flags, 0u);
        EXPECT_EQ(c->itemType, 0);
        EXPECT_EQ(c->locator, nullptr);
        EXPECT_EQ(c->scriptName[0], '\0');
        EXPECT_EQ(c->slotMask, 0u);
        EXPECT_EQ(c->graphNode, nullptr);
        EXPECT_EQ(c->GetSceneIndex(), 0);
        delete c;
    }
}

TEST_F(NavPlacesTest, FormationSlotsThreePerRow) {
    // Position and spacing are written straight to the fields here, so UpdateSlot has to work from
    // their current values and not from anything cached by a setter.
    AIConvexCreature* c = new AIConvexCreature(&args);
    c->creaturesPerRow = 3;
    c->rowSpacing = 0.5f;     // sideways
    c->columnSpacing = 2.0f;  // between rows
    c->position = {10.0f, 1.0f, 10.0f};
    // (side, row) of each slot before the turn.
    const struct {
        int32_t slot;
        float side, row;
    } slots[] = {{0, 0, 0}, {1, -1, 0}, {2, 1, 0}, {3, 0, 1},
                 {4, 1, 1}, {5, -1, 1}, {6, 0, 2}, {31, -1, 10}};
    // The row is slot / 3, and in this table odd slots stand on the negative side and even ones on
    // the positive, with every third slot in the middle. Slot 31 gives row 10 with remainder 1, so
    // x = 10 - 0.5 = 9.5 and z = 10 - 10 * 2 = -10.
    for (const auto& s : slots) {
        VuVec p;
        c->UpdateSlot(&p, s.slot);
        EXPECT_EQ(p.x, 10.0f + s.side * 0.5f) << s.slot;
        EXPECT_EQ(p.y, 1.0f) << s.slot;
        EXPECT_EQ(p.z, 10.0f - s.row * 2.0f) << s.slot;
    }
    // A quarter turn takes (x, z) to (z, −x).
    c->yaw = 16384;
    VuVec p;
    c->UpdateSlot(&p, 4);
    EXPECT_NEAR(p.x, 10.0f - 2.0f, 1e-5f);
    EXPECT_NEAR(p.z, 10.0f - 0.5f, 1e-5f);

    // No creatures per row: only slot 0 is placed; outside the 32 slots
    // nothing is.
    c->creaturesPerRow = 0;
    // Bits 1 and 2 are the slots tried first below, so a refused call that touched the mask would
    // show up in the check after the loop.
    c->slotMask = 0x6;
    for (int32_t slot : {1, 2, 32, -1}) {
        // The -7 point is a marker: a refused slot must leave the output vector as the caller had
        // it.
        VuVec q = GraphPoint(-7, -7, -7);
        c->UpdateSlot(&q, slot);
        EXPECT_EQ(q.x, -7.0f) << slot;
    }
    EXPECT_EQ(c->slotMask, 0x6u);
    delete c;
}

TEST_F(NavPlacesTest, RelocateFindsTheNodeAndTheSlotsOverIt) {
    NavScene scene(0);
    AIManager& manager = scene.manager;
    ConvexGraph* graph = new ConvexGraph;
    manager.AddGraph(graph);
    ConvexNode* ground = GraphSquare(graph, 9, 9, 2);  // x and z from 9 to 11, y 0
    ASSERT_NE(ground, nullptr);

    AIConvexCreature* c = new AIConvexCreature(&args);
    c->creaturesPerRow = 3;
    c->rowSpacing = 0.5f;
    c->columnSpacing = 2.0f;
    // Every bit starts set, so the 0x7 expected later can come about only by relocation clearing
    // the bits of slots that have no node under them.
    c->slotMask = 0xFFFFFFFFu;
    c->validSlots = 0x5u;  // the record's own word, which relocation leaves alone
    c->SetPosition(GraphPoint(10, 0.5f, 10), false);  // relocates all the same
    EXPECT_EQ(c->graphNode, ground);
    EXPECT_EQ(c->projected.x, 10.0f);
    EXPECT_EQ(c->projected.y, 0.0f);
    // Slots 0, 1 and 2 stand on the square, the rows behind it do not.
    EXPECT_EQ(c->slotMask, 0x7u);
    EXPECT_EQ(c->validSlots, 0x5u);
    EXPECT_EQ(c->slots[2].x, 10.5f);
    // A slot's position is still written when its bit is cleared, so the mask has to be consulted
    // before a position is used.
    EXPECT_EQ(c->slots[3].z, 8.0f);

    // Nowhere near a node: bit 0 goes, the projection is the raised point.
    VuMtx m;
    c->GetMatrix(&m);
    // Row 3 of the matrix holds the translation, so x moves from 10 to 50 while y stays 0.5 and z
    // stays 10.
    m.m[3][0] = 50.0f;
    c->SetMatrix(&m);
    EXPECT_EQ(c->graphNode, nullptr);
    EXPECT_EQ(c->slotMask, 0u);
    EXPECT_EQ(c->projected.x, 50.0f);
    // Without a node the projection is the position lifted by 50: 0.5 + 50 = 50.5.
    EXPECT_EQ(c->projected.y, 50.5f);
    VuVec p;
    c->GetPosition(&p);
    EXPECT_EQ(p.x, 50.0f);
    EXPECT_EQ(p.w, 1.0f);
    delete c;
}

TEST_F(NavPlacesTest, DoorStyles) {
    const struct {
        float left, right, depth;
        int32_t style;
        const char* name;
    } cases[] = {
        {0, 0, 0, AIConvexDoor::kStyleLine, "Line"},
        {0, 0, 0.15f, AIConvexDoor::kStyleBox, "Box"},
        {1e-8f, -1e-8f, 1e-8f, AIConvexDoor::kStyleLine, "Line"},  // below 2^-23
        {0.5f, 0, 0, AIConvexDoor::kStyleBoxAndExtents, "Box & Extents"},
        {0, -0.5f, 0.15f, AIConvexDoor::kStyleBoxAndExtents, "Box & Extents"},
    };
    // An extension on either side decides the style first, even at depth 0. With no extension, the
    // depth picks between box and line.
    for (const auto& c : cases) {
        AIConvexDoor* door = new AIConvexDoor(&args);
        door->style |= 0x10;  // bits above 1 are kept
        // Writing the depth directly does not refresh the style. The extension setters do that, so
        // the depth has to be in place before they are called.
        door->size.z = c.depth;
        door->SetLeftExtension(c.left);
        door->SetRightExtension(c.right);
        EXPECT_EQ(door->style, c.style | 0x10) << c.name;
        EXPECT_STREQ(door->GetStyleName(), c.name);
        delete door;
    }
}

TEST_F(NavPlacesTest, DoorGeometry) {
    AIConvexDoor* door = new AIConvexDoor(&args);
    // In the outlines below, x and z act as half sizes and y as the full height measured up from
    // the position. A door at y 2 therefore has its top at 2.75.
    EXPECT_EQ(door->size.x, 0.4f);
    EXPECT_EQ(door->size.y, 0.75f);
    EXPECT_EQ(door->size.z, 0.15f);
    EXPECT_EQ(door->size.w, 0.0f);
    EXPECT_EQ(door->style, AIConvexDoor::kStyleBox);
    EXPECT_STREQ(door->GetDoorName(), "");

    door->SetPosition(1, 2, 3);
    VuVec at;
    door->GetPosition(&at);  // its own position, not the base matrix's
    EXPECT_EQ(at.x, 1.0f);
    EXPECT_EQ(at.y, 2.0f);
    EXPECT_EQ(at.z, 3.0f);
    EXPECT_EQ(at.w, 1.0f);
    door->SetLeftExtension(1.0f);
    door->SetRightExtension(2.0f);
    EXPECT_EQ(door->leftOffset.x, -1.0f);
    EXPECT_EQ(door->rightOffset.x, 2.0f);
    EXPECT_EQ(door->rightOffset.w, 0.0f);
    // The posts stand size.x from the centre, the left one towards +x and the right one towards
    // -x, at half height: 2 + 0.375. The extensions of 1 and 2 do not move them.
    VuVec left = door->GetPostPosition(false);
    VuVec right = door->GetPostPosition(true);
    EXPECT_EQ(left.x, 1.4f);
    EXPECT_EQ(right.x, 0.6f);
    EXPECT_EQ(left.y, 2.375f);
    EXPECT_EQ(right.z, 3.0f);

    // Sized for the larger case: a circular door writes 16 points and a box door 4. GetOutlineBoth
    // writes twice as many.
    VuVec top[16];
    ASSERT_EQ(door->GetOutline(top), 4);
    const float corners[4][2] = {{0.4f, -0.15f}, {0.4f, 0.15f}, {-0.4f, 0.15f}, {-0.4f, -0.15f}};
    for (int32_t k = 0; k < 4; ++k) {
        EXPECT_FLOAT_EQ(top[k].x, 1.0f + corners[k][0]) << k;
        EXPECT_EQ(top[k].y, 2.75f) << k;
        EXPECT_FLOAT_EQ(top[k].z, 3.0f + corners[k][1]) << k;
    }
    VuVec both[32];
    ASSERT_EQ(door->GetOutlineBoth(both), 8);
    // The bottom ring comes first and the top ring follows in the same corner order, so both[4 +
    // k] lies above both[k].
    EXPECT_EQ(both[0].y, 2.0f);
    EXPECT_EQ(both[3].y, 2.0f);
    EXPECT_EQ(both[4].y, 2.75f);
    EXPECT_FLOAT_EQ(both[5].z, top[1].z);

    // A quarter turn: 90 degrees are 16384 units, and every setter rebuilds.
    door->SetAngle(90.0f);
    EXPECT_EQ(door->yaw, 16384);
    EXPECT_EQ(door->GetAngle(), 90.0f);
    EXPECT_NEAR(door->leftOffset.x, 0.0f, 1e-6f);
    EXPECT_NEAR(door->leftOffset.z, 1.0f, 1e-6f);  // (−1, 0, 0) turned to (0, 0, 1)
    right = door->GetPostPosition(true);
    EXPECT_NEAR(right.x, 1.0f, 1e-6f);
    EXPECT_NEAR(right.z, 3.4f, 1e-6f);
    // Yaw wraps within 65536 units: -16384 becomes 49152. The getter therefore reports 270 and not
    // the -90 that was set.
    door->SetAngle(-90.0f);
    EXPECT_EQ(door->yaw, 49152);
    EXPECT_NEAR(door->GetAngle(), 270.0f, 1e-4f);

    // A circular door: 16 points a sixteenth of a turn apart, at the top.
    door->flags |= AIConvexDoor::kCircular;
    // The radius is size.x, and the depth of 0.15 plays no part: 3 + 0.4 = 3.4 in z at point 0, 1
    // + 0.4 = 1.4 in x at point 4.
    ASSERT_EQ(door->GetOutline(top), 16);
    EXPECT_NEAR(top[0].x, 1.0f, 1e-6f);
    EXPECT_NEAR(top[0].z, 3.4f, 1e-6f);
    EXPECT_NEAR(top[4].x, 1.4f, 1e-6f);
    EXPECT_NEAR(top[4].z, 3.0f, 1e-6f);
    EXPECT_NEAR(top[8].z, 2.6f, 1e-6f);
    EXPECT_EQ(top[15].y, 2.75f);
    ASSERT_EQ(door->GetOutlineBoth(both), 32);
    EXPECT_EQ(both[15].y, 2.0f);
    EXPECT_EQ(both[16].y, 2.75f);
    // Its box outline is still the turned square's corners, at any level.
    VuVec box[4];
    // The level is a height above the door's position, 2 + 0.5 = 2.5. The call is made while the
    // circular flag is still on, and the flag is cleared afterwards to get the four corners to
    // compare with.
    door->GetBoxOutline(0.5f, box);
    door->flags &= ~AIConvexDoor::kCircular;
    ASSERT_EQ(door->GetOutline(top), 4);
    for (int32_t k = 0; k < 4; ++k) {
        EXPECT_EQ(box[k].x, top[k].x) << k;
        EXPECT_EQ(box[k].y, 2.5f) << k;
        EXPECT_EQ(box[k].z, top[k].z) << k;
        EXPECT_EQ(box[k].w, 1.0f) << k;
    }
    EXPECT_NEAR(box[0].x, 1.15f, 1e-6f);  // (0.4, -0.15) turned by -90 degrees
    EXPECT_NEAR(box[0].z, 3.4f, 1e-6f);
    delete door;
}

TEST_F(NavPlacesTest, DoorDebugPiecesAndName) {
    EXPECT_EQ(AIConvexDoor_HalfBright(AIConvexDoor::kDebugColour), 0x80F6CAB1u);
    // Each colour channel comes out halfway to 255, rounded down, so 0 gives 0x7F and 0xFF stays
    // 0xFF. The alpha becomes 0x80 whatever it was before.
    EXPECT_EQ(AIConvexDoor_HalfBright(0x00000000u), 0x807F7F7Fu);
    EXPECT_EQ(AIConvexDoor_HalfBright(0x7FFFFFFFu), 0x80FFFFFFu);

    AIConvexDoor* door = new AIConvexDoor(&args);
    const VuVec square[4] = {GraphPoint(0, 0, 0), GraphPoint(0, 0, 1), GraphPoint(1, 0, 1),
                             GraphPoint(1, 0, 0)};
    AIConvexDoorPiece* piece = door->AddDebugPiece(square, 4, AIConvexDoor::kDebugColour);
    ASSERT_NE(piece, nullptr);
    EXPECT_EQ(piece->points.GetCount(), 4);
    EXPECT_EQ(piece->points.Tail()->value.x, 1.0f);
    EXPECT_EQ(piece->flag, 1);
    EXPECT_EQ(piece->halfColour, 0x80F6CAB1u);
    // A null point array or a negative count is refused with null, and nothing is added to the
    // door's list.
    EXPECT_EQ(door->AddDebugPiece(nullptr, 3, 0), nullptr);
    EXPECT_EQ(door->AddDebugPiece(square, -1, 0), nullptr);
    ASSERT_NE(door->AddDebugPiece(square, 2, 0xFF00FF00u), nullptr);
    EXPECT_EQ(door->debugLines.GetCount(), 2);
    door->ClearDebugLines();
    EXPECT_EQ(door->debugLines.GetCount(), 0);

    door->SetDoorName("Door000");
    EXPECT_STREQ(door->GetDoorName(), "Door000");
    // An empty name is held as a null pointer, while the getter of an unnamed door still returns
    // an empty string that can be compared.
    door->SetDoorName("");
    EXPECT_EQ(door->doorName, nullptr);
    // The door is given a name and a piece again just before the delete, so the destructor has
    // something of each kind to hand back to the pools.
    door->SetDoorName("Door001");
    door->AddDebugPiece(square, 4, AIConvexDoor::kDebugColour);
    delete door;  // frees the pieces and the name
    EXPECT_TRUE(pools.nav.AllReturned());
    EXPECT_TRUE(strings.pool.AllReturned());
}

}  // namespace
