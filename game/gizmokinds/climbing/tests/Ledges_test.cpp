// The ledge kind: its section in every version and damaged, the neighbours
// resolved, joined and walked (a ring too), the search's end stops, short
// ledges and camera side, and hanging: the catch while falling only, the
// shuffle, the climb up, the drop without a regrab and the hot ledge.
#include "davade/qo3d/qoinsthandle.h"
#include "davade/qofile/qobinfile.h"
#include "game/characters/CharActionHandlers.h"
#include "game/gizmokinds/climbing/tests/climbing_fixture.h"
#include "game/gizmos/GizKeep.h"
#include "game/gizmos/GizStream.h"
#include "game/gizmos/tests/gizsection_bytes.h"

#include <cmath>
#include <string>

namespace {

class LedgesTest : public ClimbingTest {
protected:
    // A falling player whose hands (its top) are at the height, its feet
    // at the point's x and z.
    GameObject* Falling(QoVec feet, float handsY) {
        GameObject* c = Char(0);
        c->pos = {feet.x, handsY - c->height, feet.z};
        c->topPoint = {c->pos.x, handsY, c->pos.z};
        c->onGround = 0;
        c->vel = {0.0f, -1.0f, 0.0f};
        return c;
    }
    void Frame(GameObject* c, uint32_t pressed = 0) {
        c->input->pressed = pressed;
        Ledge_UpdateCharacter(&world, c);
    }
};

// One ledge record of the given section version, written field by field.
std::vector<uint8_t> LedgesTest_record(int32_t v, const char* prevName, int16_t prevIndex,
                                       uint8_t options, const char* carrier) {
    return GizSectionBytes_Write([&] {
        if (v < 7) {
            const char raw[8] = {'o', 'l', 'd', 'l', 'e', 'd', 'g', 'e'};
            GizWrite_Bytes(raw, 8);
            const QoVec at = {1.0f, 2.0f, 3.0f};
            GizWrite_Vec3(&at);
        }
        GizWrite_UShort(0x4000);
        GizWrite_UChar('4');
        if (v >= 7) {
            GizWrite_String(prevName);
            GizWrite_String("");
        } else if (v == 6) {
            char raw[8] = {};
            std::strncpy(raw, prevName, 8);
            GizWrite_Bytes(raw, 8);
            char none[8] = {};
            GizWrite_Bytes(none, 8);
        }
        if (v >= 2 && v <= 5) {
            GizWrite_Short(prevIndex);
            GizWrite_Short(-1);
        }
        if (v >= 3)
            GizWrite_UChar(options);
        if (v >= 4) {
            GizWrite_String(carrier);
            if (carrier[0]) {
                const QoVec off = {0.5f, 0.0f, 0.0f};
                GizWrite_Vec3(&off);
                GizWrite_Short(0x100);
            }
        }
    });
}

TEST_F(LedgesTest, TheSectionReadsEveryVersionWithItsDefaults) {
    struct Case {
        int32_t version;
        uint8_t options;   // written
        uint8_t expected;  // read
        int32_t result;    // 1: the common part follows
        int16_t prevIndex;
        const char* prevName;
    };
    const Case cases[] = {
        {1, 0, kLedgeStopA | kLedgeStopB, 0, -1, ""},
        {2, 0, kLedgeStopA | kLedgeStopB, 0, 3, ""},  // options 0, then both stops
        {4, 0x10, 0x10 | kLedgeStopA | kLedgeStopB, 0, 1, ""},
        {5, 0x08, 0x08, 0, -1, ""},  // from version 5 on no stops are added
        {6, 0x01, 0x01, 1, -1, "left"},
        {7, 0x22, 0x22, 1, -1, "left"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        GizmoLedge* l = AddLedge({});
        const auto bytes = LedgesTest_record(c.version, c.prevName, c.prevIndex, c.options, "");
        EXPECT_EQ(GizSectionBytes_Read(bytes, [&] { return l->LoadData(&world, c.version); }),
                  c.result);
        EXPECT_EQ(l->options, c.expected);
        EXPECT_EQ(l->angleY, 0x4000);
        EXPECT_EQ(l->typeIndex, 1);  // '4'
        EXPECT_EQ(l->prevIndex, c.prevIndex);
        EXPECT_STREQ(l->prevName, c.prevName);
        if (c.version < 7) {
            EXPECT_STREQ(l->name, "oldledge");  // eight raw bytes, terminated
            EXPECT_FLOAT_EQ(l->position.z, 3.0f);
        }
    }
    // A carrier the scene lacks leaves the ledge uncarried; the offset is read.
    GizmoLedge* carried = AddLedge({});
    EXPECT_EQ(GizSectionBytes_Read(LedgesTest_record(7, "", -1, 0, "crane"),
                                   [&] { return carried->LoadData(&world, 7); }),
              1);
    EXPECT_FALSE(QoSpecialExists(&carried->carrier));
    EXPECT_FLOAT_EQ(carried->carrierOffset.x, 0.5f);
    EXPECT_EQ(carried->carrierYaw, 0x100);
    // A record cut short fails; an unknown type code reads as '2'.
    auto cut = LedgesTest_record(7, "left", -1, 0, "");
    cut.resize(cut.size() - 3);
    GizmoLedge* damaged = AddLedge({});
    EXPECT_EQ(GizSectionBytes_Read(cut, [&] { return damaged->LoadData(&world, 7); }), 0);
    GizmoLedge* odd = AddLedge({}, 0, 'z');
    EXPECT_EQ(odd->typeIndex, 2);
    EXPECT_EQ(odd->typeCode, '2');
}

TEST_F(LedgesTest, AWrittenLedgeReadsBackWithItsNeighboursNames) {
    GizmoLedge* a = AddLedge({});
    GizmoLedge* b = AddLedge({1.0f, 0.0f, 0.0f}, 0x2000, '3', kLedgeHot | kLedgeNotPlayers);
    std::strcpy(a->name, "ledge_a");
    std::strcpy(b->name, "ledge_b");
    b->prev = a;
    const auto bytes = GizSectionBytes_Write([&] { EXPECT_EQ(b->SaveData(nullptr), 1); });
    GizmoLedge* back = AddLedge({});
    EXPECT_EQ(GizSectionBytes_Read(bytes, [&] { return back->LoadData(&world, 7); }), 1);
    EXPECT_STREQ(back->prevName, "ledge_a");
    EXPECT_STREQ(back->nextName, "");
    EXPECT_EQ(back->options, kLedgeHot | kLedgeNotPlayers);
    EXPECT_EQ(back->typeIndex, 6);  // '3'
    EXPECT_EQ(back->angleY, 0x2000);
    EXPECT_EQ(ledges->GetSectionVersion(), 7);
}

TEST_F(LedgesTest, NeighboursAreKeptOnlyWhereBothNameEachOther) {
    GizmoLedge* l[4];
    const char* names[4] = {"a", "b", "c", "d"};
    for (int32_t i = 0; i < 4; ++i) {
        l[i] = AddLedge({float(i), 0.0f, 0.0f});
        std::strcpy(l[i]->name, names[i]);
    }
    // a <-> b named both ways; c names b as its previous but b names d as
    // its next; d names itself and an index past the list.
    std::strcpy(l[0]->nextName, "B");  // names compare without case
    std::strcpy(l[1]->prevName, "a");
    std::strcpy(l[1]->nextName, "d");
    std::strcpy(l[2]->prevName, "b");
    std::strcpy(l[3]->prevName, "d");
    l[3]->nextIndex = 9;
    ledges->PostLoad(&world);
    EXPECT_EQ(l[0]->next, l[1]);
    EXPECT_EQ(l[1]->prev, l[0]);
    EXPECT_EQ(l[1]->next, nullptr);  // d does not name b back
    EXPECT_EQ(l[2]->prev, nullptr);  // b's next is not c
    EXPECT_EQ(l[3]->prev, nullptr);  // itself
    EXPECT_EQ(l[3]->next, nullptr);  // past the list
    // Removing a ledge makes its neighbours forget it.
    ledges->OnGizmoRemoved(l[1]);
    EXPECT_EQ(l[0]->next, nullptr);
}

TEST_F(LedgesTest, JoiningPlacesTheNextPieceAtTheEndButNeverTwoCorners) {
    GizmoLedge* a = AddLedge({0.0f, 1.0f, 0.0f}, 0x4000);
    GizmoLedge* b = AddLedge({5.0f, 5.0f, 5.0f}, 0, '2');
    ASSERT_EQ(GizmoLedge_JoinAtB(a, b), 1);
    const QoVec endB = GizmoLedge_WorldEnd(a, 1);
    const QoVec startB = GizmoLedge_WorldEnd(b, 0);
    EXPECT_EQ(b->angleY, 0x4000);
    EXPECT_NEAR(startB.x, endB.x, 1e-5f);
    EXPECT_NEAR(startB.y, endB.y, 1e-5f);
    EXPECT_NEAR(startB.z, endB.z, 1e-5f);
    // A straight piece before a corner turns by the corner angle.
    GizmoLedge* corner = AddLedge({}, 0, 'o');
    GizmoLedge* after = AddLedge({9.0f, 0.0f, 0.0f}, 0, '8');
    ASSERT_EQ(GizmoLedge_JoinAtB(corner, after), 1);
    EXPECT_EQ(after->angleY, 0xC000);
    // Two corners: nothing moves.
    GizmoLedge* second = AddLedge({3.0f, 0.0f, 3.0f}, 0x1234, 'i');
    EXPECT_EQ(GizmoLedge_JoinAtB(corner, second), 0);
    EXPECT_EQ(GizmoLedge_JoinAtA(corner, second), 0);
    EXPECT_FLOAT_EQ(second->position.x, 3.0f);
    EXPECT_EQ(second->angleY, 0x1234);
}

TEST_F(LedgesTest, TheOutputsCountHangersOnTheLedgeAndAlongItsChain) {
    // A ring of four round a pillar: every walk comes back to its start.
    GizmoLedge* ring[4];
    for (int32_t i = 0; i < 4; ++i)
        ring[i] = AddLedge({float(i), 0.0f, 0.0f});
    for (int32_t i = 0; i < 4; ++i) {
        ring[i]->next = ring[(i + 1) % 4];
        ring[(i + 1) % 4]->prev = ring[i];
    }
    EXPECT_STREQ(ring[0]->GetOutputName(3), "SetOccupied");
    EXPECT_EQ(ring[0]->GetOutputName(5), nullptr);
    EXPECT_EQ(ring[0]->GetOutput(3, 0), 0);  // nobody: the walk ends
    Char(0)->ctx.contextId = kClimbTestLedgeState;
    Char(0)->ctx.ctxObject = ring[2];
    EXPECT_EQ(ring[0]->GetOutput(0, 0), 1);
    EXPECT_EQ(ring[0]->GetOutput(1, 0), 0);
    EXPECT_EQ(ring[2]->GetOutput(1, 0), 1);
    EXPECT_EQ(ring[0]->GetOutput(3, 0), 1);
    EXPECT_EQ(ring[0]->GetOutput(4, 0), 0);
    Char(1)->ctx.contextId = kClimbTestLedgeState;
    Char(1)->ctx.ctxObject = ring[2];
    EXPECT_EQ(ring[2]->GetOutput(2, 0), 1);
    EXPECT_EQ(ring[1]->GetOutput(4, 0), 1);
    // Switched off: every output is 0.
    ring[0]->SetActive(0);
    EXPECT_EQ(ring[0]->GetOutput(0, 0), 0);
    EXPECT_EQ(ring[0]->GetOutput(3, 0), 0);
}

TEST_F(LedgesTest, AStoppedEndHoldsThePlayerATenthFromIt) {
    GizmoLedge* l = AddLedge({}, 0, '8', kLedgeStopB);
    struct Case {
        float x;
        int32_t endFlag;
        float contact;
    };
    const Case cases[] = {{0.1f, 0, 0.1f},
                          {0.2f, 1, 0.2f},  // within 0.11: flagged, not clamped
                          {0.25f, 1, 0.3048f - 0.1f},
                          {0.6f, 1, 0.3048f - 0.1f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        QoVec p = {c.x, 0.0f, 0.2f};
        uint16_t angle = 1;
        int32_t endB = -1, endA = -1;
        ASSERT_EQ(GizmoLedge_FindNearest(Char(0), &world, &p, nullptr, nullptr, &angle, &endB,
                                         &endA, nullptr),
                  l);
        EXPECT_EQ(endB, c.endFlag);
        EXPECT_EQ(endA, 0);
        EXPECT_NEAR(p.x, c.contact, 1e-5f);
        EXPECT_FLOAT_EQ(p.z, 0.0f);
        EXPECT_EQ(angle, 0);
    }
    // A short ledge with a stop and no neighbours holds the hands in its
    // middle and flags both ends.
    l->SetActive(0);
    AddLedge({5.0f, 0.0f, 0.0f}, 0, '2', kLedgeStopA);
    QoVec p = {5.06f, 0.0f, 0.1f};
    int32_t endB = 0, endA = 0;
    uint16_t angle = 0;
    ASSERT_NE(GizmoLedge_FindNearest(Char(0), &world, &p, nullptr, nullptr, &angle, &endB, &endA,
                                     nullptr),
              nullptr);
    EXPECT_NEAR(p.x, 5.0f, 1e-5f);
    EXPECT_EQ(endA, 1);
    EXPECT_EQ(endB, 1);
}

TEST_F(LedgesTest, APlayerSkipsLedgesBesideTheCameraOnlyWhenAsked) {
    // A ledge running along z; the player 1.9 or 2.1 radii to its side.
    AddLedge({0.0f, 0.0f, 0.0f}, 0x4000);
    for (const float radii : {1.9f, 2.1f}) {
        SCOPED_TRACE(radii);
        GameObject* c = Char(0);
        c->pos = {radii * c->radius, 0.0f, 0.0f};
        QoVec p = c->pos;
        uint16_t angle = 0;
        GizmoLedge_CameraSide = 1;
        const bool found = GizmoLedge_FindNearest(c, &world, &p, nullptr, nullptr, &angle, nullptr,
                                                  nullptr, nullptr) != nullptr;
        EXPECT_EQ(found, radii < 2.0f);
        EXPECT_EQ(GizmoLedge_CameraSide, 0);  // one search only
        p = c->pos;
        EXPECT_NE(GizmoLedge_FindNearest(c, &world, &p, nullptr, nullptr, &angle, nullptr, nullptr,
                                         nullptr),
                  nullptr);
    }
}

TEST_F(LedgesTest, APlayerCatchesALedgeOnlyWhileFallingAndShufflesAlongIt) {
    GizmoLedge* l = AddLedge({0.0f, 2.0f, 0.0f});
    GameObject* c = Falling({0.0f, 0.0f, 0.3f}, 2.0f);
    // Rising or standing: no catch.
    c->vel.y = 1.0f;
    Frame(c);
    EXPECT_FALSE(Hanging(c));
    c->vel.y = -1.0f;
    c->onGround = 1;
    Frame(c);
    EXPECT_FALSE(Hanging(c));
    c->onGround = 0;
    Frame(c);
    ASSERT_TRUE(Hanging(c));
    EXPECT_EQ(c->ctx.ctxObject, l);
    EXPECT_EQ(c->heading, 0x8000);  // facing the wall
    EXPECT_NEAR(c->ctx.ctxPoints[0].z, 0.0f, 1e-5f);
    EXPECT_NEAR(c->ctx.ctxPoints[1].z, 0.3f, 1e-5f);  // one radius back
    EXPECT_EQ(c->ctx.ctxAnim, kLedgeAnimIdle);
    // The state pulls the top to the body point at gain 20.
    c->topPoint = {0.0f, 1.9f, 0.3f};
    float rates[3] = {};
    EXPECT_EQ(Ledge_StateControl(c, 0, nullptr, 0.0f, rates), 3);
    EXPECT_NEAR(c->wantedVel.y, 2.0f, 1e-4f);
    // The stick to the character's right (-x here) shuffles it along.
    c->input->stickMag = 1.0f;
    c->input->stickAngle = 0xC000;
    const float x0 = c->ctx.ctxPoints[0].x;
    Frame(c);
    EXPECT_EQ(c->ctx.ctxAnim, kLedgeAnimRight);
    EXPECT_NEAR(c->ctx.ctxPoints[0].x, x0 - 0.05f, 1e-4f);
    // A stick along the wall's normal does not (|YawDot| at most 0.5).
    c->input->stickAngle = 0x0000;
    Frame(c);
    EXPECT_EQ(c->ctx.ctxAnim, kLedgeAnimIdle);
    EXPECT_NEAR(c->ctx.ctxPoints[0].x, x0 - 0.05f, 1e-4f);
}

TEST_F(LedgesTest, JumpClimbsUpAndActionDropsWithoutARegrab) {
    AddLedge({0.0f, 2.0f, 0.0f});
    GameObject* c = Falling({0.0f, 0.0f, 0.3f}, 2.0f);
    Frame(c);
    ASSERT_TRUE(Hanging(c));
    // Jump: up at sqrt(h g -2), h the rise from the soles (the body box's
    // bottom, here half a metre under the position) to 0.2 above the hands.
    c->boxMin.y = c->pos.y - 0.5f;
    const float soles = c->boxMin.y;
    Frame(c, kPadInputJump);
    EXPECT_EQ(c->ctx.contextId, kClimbTestJumpState);
    EXPECT_NEAR(c->vel.y, std::sqrt((2.2f - soles) * 10.0f * 2.0f), 1e-4f);
    // Hang again and let go: the same ledge is not caught again until the
    // character has been out of reach of every ledge.
    c = Falling({0.0f, 0.0f, 0.3f}, 2.0f);
    c->ctx.contextId = -1;
    Frame(c);
    ASSERT_TRUE(Hanging(c));
    Frame(c, kPadInputCarry);
    EXPECT_FALSE(Hanging(c));
    EXPECT_TRUE(c->ledgeFlags & kLedgeNoRegrab);
    c->vel.y = -1.0f;
    Frame(c);
    EXPECT_FALSE(Hanging(c));
    c->pos.x = 10.0f;  // out of reach
    Frame(c);
    EXPECT_FALSE(c->ledgeFlags & kLedgeNoRegrab);
    c->pos.x = 0.0f;
    Frame(c);
    EXPECT_TRUE(Hanging(c));
}

TEST_F(LedgesTest, HotLedgesAreOnlyForProtectedCharactersAndSwitchedOffOnesDropThem) {
    GizmoLedge* hot = AddLedge({0.0f, 2.0f, 0.0f}, 0, '8', kLedgeHot);
    GameObject* c = Falling({0.0f, 0.0f, 0.3f}, 2.0f);
    Frame(c);
    EXPECT_FALSE(Hanging(c));  // not even found
    data.abilities |= leap::kAbilityHazardProtection;
    Frame(c);
    ASSERT_TRUE(Hanging(c));
    EXPECT_EQ(c->ctx.ctxObject, hot);
    hot->SetVisible(0);
    Frame(c);
    EXPECT_FALSE(Hanging(c));
    EXPECT_TRUE(c->ledgeFlags & kLedgeNoRegrab);
}

TEST_F(LedgesTest, ProgressKeepsEachLedgesActiveAndVisibleBits) {
    EXPECT_EQ(ledges->CreateProgress(&world), nullptr);  // no ledges, no record
    GizmoLedge* a = AddLedge({});
    GizmoLedge* b = AddLedge({1.0f, 0.0f, 0.0f});
    auto* record = static_cast<GizmoProgress*>(ledges->CreateProgress(&world));
    ASSERT_NE(record, nullptr);
    a->SetActive(0);
    b->SetVisible(0);
    ledges->StoreProgress(&world, record);
    a->SetActive(1);
    b->SetVisible(1);
    ledges->RestoreProgress(&world, record);
    EXPECT_EQ(a->flags & (kGizmoActive | kGizmoVisible), kGizmoVisible);
    EXPECT_EQ(b->flags & (kGizmoActive | kGizmoVisible), kGizmoActive);
    // Without a record every ledge is set up afresh, visible and active.
    ledges->RestoreProgress(&world, nullptr);
    EXPECT_EQ(a->flags & (kGizmoActive | kGizmoVisible), kGizmoActive | kGizmoVisible);
    delete record;
}

TEST_F(LedgesTest, TheCharacterControlHangsAFallingPlayerOnTheLedge) {
    // The game's per-character control (the default action handler) runs
    // the ledges' step.
    GizmoLedge* l = AddLedge({0.0f, 2.0f, 0.0f});
    GameObject* c = Falling({0.0f, 0.0f, 0.3f}, 2.0f);
    c->groundY = kGameObjectNoGround;
    CharAction_Default(c);
    ASSERT_TRUE(Hanging(c));
    EXPECT_EQ(c->ctx.ctxObject, l);
}

TEST_F(LedgesTest, TheAbilitySearchAimsAHangingCharacterAtItsLedge) {
    AddLedge({0.0f, 2.0f, 0.0f}, 0x4000);
    GameObject* c = Falling({0.3f, 0.0f, 0.0f}, 2.0f);
    c->ctx.contextId = kClimbTestLedgeState;
    c->ctx.ctxObject = c;  // any object
    c->targetHeading = 0;
    WorldInfo_Current = &world;
    Ledge_AbilitySearch(c);
    EXPECT_EQ(c->targetHeading, 0xC000);
    QoVec hang = {};
    c->ctx.ctxPoints[1] = {1.0f, 2.0f, 3.0f};
    ASSERT_EQ(Ledge_GetHangPoint(c, &hang), 1);
    EXPECT_FLOAT_EQ(hang.y, 2.0f - 1.2f);
    c->ctx.contextId = -1;
    EXPECT_EQ(Ledge_GetHangPoint(c, &hang), 0);
}

// The placement preview draws nothing for no ledge, and nothing for a ledge
// whose model (its hot one when hot) the level lacks, as the fixture's.
TEST_F(LedgesTest, ThePreviewDrawsNothingWithoutALedgeOrItsModel) {
    GizmoLedge* l = AddLedge({});
    const QoVec at = {1.0f, 2.0f, 3.0f};
    QoFadedDraws = QoFadedDrawRecord{};
    EXPECT_EQ(ledges->DrawPreview(nullptr, &at, 0, 0, 0, 0, 0xFF000000u), 0);
    EXPECT_EQ(ledges->DrawPreview(l, &at, 0, 0, 0, 0, 0xFF000000u), 0);
    l->options |= kLedgeHot;
    EXPECT_EQ(ledges->DrawPreview(l, &at, 0, 0, 0, 0, 0xFF000000u), 0);
    EXPECT_EQ(QoFadedDraws.calls, 0);
}

}  // namespace
