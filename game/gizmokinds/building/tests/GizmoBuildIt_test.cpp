// The build-it kind: its .giz record of every version, its progress record,
// the source link and the usable-items array, the construction sequence
// (reset, reward, wobble, hurting builds) and building by characters.
#include "buildit_support.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>

#include "davade/qomath/qoangle.h"
#include "dovidaz/Effects/CharEffectSeams.h"
#include "dovidaz/Effects/FlyingParts.h"
#include "dovidaz/Effects/SlabBursts.h"
#include "game/builder/BuilderCameraSeams.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharTickSeams.h"
#include "game/characters/PlayerSlots.h"
#include "game/flow/GameHooks.h"
#include "game/gizmokinds/BuildPieces.h"
#include "game/gizmokinds/building/BuildIt.h"
#include "game/gizmokinds/pickups/CoinSpawn.h"
#include "game/gizmos/GizKeep.h"
#include "game/gizmos/tests/gizsection_bytes.h"
#include "game/interactions/GameSfx.h"
#include "game/levels/ZoneVisibilitySeams.h"

namespace {

// The fields a record of a version carries, in file order (the pieces'
// animation-set record empty).
std::vector<uint8_t> GizmoBuildItTest_record(int32_t v, const char* reservedString, int32_t block) {
    // The lambda's writes land in the returned vector in call order, so the version tests here are
    // the file layout itself. A condition that differs from the loader's shifts the fields behind
    // it. The values mostly differ from the members' defaults, 250 coins against 1000 for example,
    // so a field that was not read shows up.
    return GizSectionBytes_Write([&] {
        if (v < 13) {
            // The array is zero-filled behind the text, and all 16 bytes go out whatever the
            // name's length.
            char name[16] = "old_pile";
            GizWrite_Bytes(name, 16);
            const QoVec at = {1.0f, 2.0f, 3.0f};
            GizWrite_Vec3(&at);
        }
        GizWrite_Char(3);  // the animation-set record: version, no members
        GizWrite_Char(0);
        if (v >= 12)
            GizWrite_String("feeder");
        GizWrite_Float(0.5f);  // wobble height
        if (v >= 14)
            GizWrite_Float(2.0f);  // hop height
        if (v <= 6)
            GizWrite_Float(9.0f);  // dropped
        GizWrite_UShort(250);      // coins
        GizWrite_UShort(90);       // bounce heading
        GizWrite_UChar(4);         // group size
        GizWrite_UChar(80);        // reach percent
        if (v >= 10)
            GizWrite_Float(3.0f);  // spare
        if (v >= 6)
            GizWrite_Float(0.25f);  // outline
        if (v == 7)
            GizWrite_UShort(7);  // legacy word
        if (v >= 8)
            GizWrite_String(reservedString);
        if (v >= 7) {
            GizWrite_UShort(0x1000);
            GizWrite_UShort(0x2000);
            const QoVec offset = {0.0f, 1.0f, 0.0f};
            GizWrite_Vec3(&offset);
        }
        if (v >= 9)
            GizWrite_Float(5.0f);  // reach
        // 0x0182 is outline (0x100), hurts (0x80) and hide when done (0x2) in one 16-bit word.
        // Older records have a single byte, with the later flags in bytes of their own.
        if (v >= 4) {
            GizWrite_UShort(0x0182);
        } else {
            // The byte 0xFE is negative when read as signed, so it widens to 0xFFFE in the 16-bit
            // options. The version 3 case expects those high bits.
            GizWrite_Char(-2);  // 0xFFFE
            if (v >= 2)
                GizWrite_UChar(1);  // auto-build
            if (v >= 3)
                GizWrite_UChar(1);  // hurts
        }
        if (v >= 5) {
            GizWrite_UShort(0x4000);  // yaw
            // The 16 filler bytes exist only behind a set flag. A loader that fails to skip them
            // would hand 0xEE to whoever reads next.
            GizWrite_UChar(block ? 1 : 0);
            if (block)
                for (int32_t i = 0; i < 16; ++i)
                    GizWrite_UChar(0xEE);
        }
        GizWrite_UChar(0x5A);  // what follows the body
    });
}

}  // namespace

// The versions sit at the edges of the format: 3 still has byte options, 6 is the last with the
// dropped float, 7 alone has the legacy word, 12 is the last here with name and position, and 14
// adds the hop height. Where a version lacks a field, the table holds the value the loaded gizmo
// must show instead, such as 1.75 for a reach before version 9.
TEST_F(BuildItTest, RecordsOfEveryVersionLoadWithTheDefaultsOfTheMissingFields) {
    const struct {
        int32_t version;
        int32_t answer;
        float hop, spare, outline, reach;
        uint16_t options, legacy, yaw, coinPitch;
        bool oldName, source;
    } cases[] = {
        {3, 0, 1.0f, 1.0f, 0.0f, 1.75f, 0xFFFE | 0xC0, 0xFFFF, 0, 0, true, false},
        {6, 0, 1.0f, 1.0f, 0.25f, 1.75f, 0x0182, 0xFFFF, 0x4000, 0, true, false},
        {7, 0, 1.0f, 1.0f, 0.25f, 1.75f, 0x0182, 7, 0x4000, 0x1000, true, false},
        {12, 1, 1.0f, 3.0f, 0.25f, 5.0f, 0x0182, 0xFFFF, 0x4000, 0x1000, true, true},
        {14, 1, 2.0f, 3.0f, 0.25f, 5.0f, 0x0182, 0xFFFF, 0x4000, 0x1000, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        // A fresh gizmo for each case keeps values of the previous version from passing for
        // defaults.
        auto* b = GizmoBuildIt_From(Manager()->AddGizmo(&world, nullptr, 0, 0));
        ASSERT_NE(b, nullptr);
        uint8_t after = 0;
        EXPECT_EQ(GizSectionBytes_Read(GizmoBuildItTest_record(c.version, "junk", 1),
                                       [&] {
                                           const int32_t r = b->LoadData(&world, c.version);
                                           // This read has to happen inside the lambda, right
                                           // after LoadData, while the read position still stands
                                           // where the body ended. One byte too many or too few
                                           // consumed gives something other than 0x5A.
                                           after = BinFileReadByte();
                                           return r;
                                       }),
                  c.answer);
        EXPECT_EQ(after, 0x5A) << "the record ends where its version says";
        // The body stops carrying the name at version 13, so LoadData alone leaves it empty for
        // version 14.
        EXPECT_EQ(std::string(b->name), c.oldName ? "old_pile" : "");
        EXPECT_FLOAT_EQ(b->wobbleHeight, 0.5f);
        EXPECT_FLOAT_EQ(b->hopHeight, c.hop);
        EXPECT_FLOAT_EQ(b->spareValue, c.spare);
        EXPECT_FLOAT_EQ(b->outlineValue, c.outline);
        EXPECT_FLOAT_EQ(b->reach, c.reach);
        EXPECT_EQ(b->options, c.options);
        EXPECT_EQ(b->legacyWord, c.legacy);
        EXPECT_EQ(b->angleY, c.yaw);
        EXPECT_EQ(b->coinPitch, c.coinPitch);
        EXPECT_EQ(b->coinValue, 250);
        EXPECT_EQ(b->groupSize, 4);
        EXPECT_EQ(b->reachPercent, 80);
        EXPECT_EQ(std::string(b->sourceName), c.source ? "feeder" : "");
    }
    // A vehicle area's older records reach 12 m.
    area.flags = kAreaFlagVehicle;
    auto* b = GizmoBuildIt_From(Manager()->AddGizmo(&world, nullptr, 0, 0));
    // Reach enters the record at version 9, so for version 6 it comes from the area and not from
    // the bytes. The same version gave 1.75 above, before the vehicle flag was set.
    GizSectionBytes_Read(GizmoBuildItTest_record(6, nullptr, 0),
                         [&] { return b->LoadData(&world, 6); });
    EXPECT_FLOAT_EQ(b->reach, 12.0f);
}

// An older record with both skippable parts is loaded, saved and loaded again. What was skipped on
// loading must not come back in the saved bytes, while the settings must survive the round trip.
TEST_F(BuildItTest, SavingWritesVersion14WithoutTheReservedStringOrBlock) {
    auto* b = GizmoBuildIt_From(Manager()->AddGizmo(&world, nullptr, 0, 0));
    GizSectionBytes_Read(GizmoBuildItTest_record(12, "some reserved words", 1),
                         [&] { return b->LoadData(&world, 12); });
    const std::vector<uint8_t> saved = GizSectionBytes_Write([&] { b->SaveData(nullptr); });
    std::vector<uint8_t> expected = GizmoBuildItTest_record(14, nullptr, 0);
    expected.pop_back();  // the byte after the body
    // Sizes are compared, not contents: the helper writes a hop height of 2.0 at version 14, while
    // this pile was loaded from version 12 and saves its default 1.0.
    EXPECT_EQ(saved.size(), expected.size());
    auto* again = GizmoBuildIt_From(Manager()->AddGizmo(&world, nullptr, 0, 0));
    EXPECT_EQ(GizSectionBytes_Read(saved, [&] { return again->LoadData(&world, 14); }), 1);
    EXPECT_EQ(std::string(again->sourceName), "feeder");
    EXPECT_EQ(again->options, b->options);
    EXPECT_EQ(again->angleY, b->angleY);
    EXPECT_FLOAT_EQ(again->reach, b->reach);
    EXPECT_FLOAT_EQ(again->hopHeight, 1.0f);
}

TEST_F(BuildItTest, DamagedRecordsEndTheReadWithoutReadingPastThem) {
    // A source name longer than the field is cut; a record cut short gives
    // zeros, not a crash.
    auto* b = GizmoBuildIt_From(Manager()->AddGizmo(&world, nullptr, 0, 0));
    std::vector<uint8_t> bytes = GizSectionBytes_Write([] {
        GizWrite_Char(3);
        GizWrite_Char(0);
        GizWrite_String("a_source_name_far_longer_than_thirty_one_characters");
    });
    // The data ends straight after the name, yet the answer is 1, because it tells by version
    // whether the common fields follow and not whether the body was complete. The name keeps 31
    // characters and its terminating zero.
    EXPECT_EQ(GizSectionBytes_Read(bytes, [&] { return b->LoadData(&world, 14); }), 1);
    EXPECT_EQ(std::strlen(b->sourceName), 31u);
    std::vector<uint8_t> cut = GizmoBuildItTest_record(14, nullptr, 0);
    cut.resize(cut.size() / 2);
    EXPECT_EQ(GizSectionBytes_Read(cut, [&] { return b->LoadData(&world, 14); }), 1);
}

TEST_F(BuildItTest, TheOutputIsOnOnceFinishedAndForcedWhileHiddenOrOff) {
    GizmoBuildIt* b = AddPile("pile", 3);
    ASSERT_NE(b, nullptr);
    // Index 5 is beyond the single output and still yields the name.
    EXPECT_STREQ(b->GetOutputName(5), "Finished");
    EXPECT_EQ(b->GetOutput(0, 0), 0);
    b->state = kBuildItFinished;
    EXPECT_EQ(b->GetOutput(0, 0), 1);
    b->flags &= uint16_t(~kGizmoVisible);
    EXPECT_EQ(b->GetOutput(0, 0), 0);
    EXPECT_EQ(b->GetOutput(0, 1), 1);
    // Visibility is put back before the active bit is cleared, so this checks the forced answer
    // for a pile that is switched off but not hidden.
    b->flags = uint16_t((b->flags | kGizmoVisible) & ~kGizmoActive);
    EXPECT_EQ(b->GetOutput(0, 1), 1);
}

TEST_F(BuildItTest, ProgressKeepsThePlacedCountAndBuildingGoesOnFromIt) {
    GizmoBuildIt* b = AddPile("pile", 8);
    GizmoBuildIt* other = AddPile("other", 2);
    b->placed = 3;
    other->stateBits |= kBuildItRewardPaid;
    other->state = kBuildItFinished;
    auto* record = static_cast<GizmoProgress*>(Manager()->CreateProgress(&world));
    ASSERT_NE(record, nullptr);
    Manager()->StoreProgress(&world, record);
    Manager()->RestoreProgress(&world, record);
    EXPECT_EQ(b->placed, 3);
    EXPECT_EQ(other->state, kBuildItFinished);
    EXPECT_TRUE(other->stateBits & kBuildItRewardPaid);
    // A saved count past the pile's pieces stays within them.
    record->Item(4)->SetByte(1, 200);
    Manager()->RestoreProgress(&world, record);
    // 200 is far above the two pieces of this pile, so restoring has to limit the count. A larger
    // count would index past the items array.
    EXPECT_LE(other->placed, other->items ? other->items->count : 0);
    // Without a record the piles start again.
    Manager()->RestoreProgress(&world, nullptr);
    EXPECT_EQ(b->placed, 0);
    // The record outlives both storing and restoring, and the caller that had it created deletes
    // it.
    delete record;
}

TEST_F(BuildItTest, APileBuildsItsSourcesPiecesUntilTheSourceGoes) {
    GizmoBuildIt* feeder = AddPile("feeder", 4);
    auto* b = GizmoBuildIt_From(Manager()->AddGizmo(&world, nullptr, 0, 0));
    // The capitals differ from the feeder's name on purpose: the lookup ignores case.
    std::snprintf(b->sourceName, sizeof b->sourceName, "FEEDER");
    // The name becomes a pointer here and not while loading, when the source may not have been
    // created yet.
    Manager()->PostLoad(&world);
    EXPECT_EQ(b->source, feeder);
    ASSERT_NE(b->items, nullptr);
    // This pile was added without pieces of its own, so the count of 4 can come only from the
    // feeder.
    EXPECT_EQ(b->items->count, 4);
    EXPECT_EQ(b->items->owner, feeder);
    // Both the source pointer and the array lead to the feeder's pieces, so both have to go before
    // the feeder does. Otherwise they would dangle.
    Manager()->OnGizmoRemoved(feeder);
    EXPECT_EQ(b->source, nullptr);
    EXPECT_EQ(b->items, nullptr);
    // A name that matches nothing leaves the pile on its own pieces.
    std::snprintf(b->sourceName, sizeof b->sourceName, "nobody");
    Manager()->PostLoad(&world);
    EXPECT_EQ(b->source, nullptr);
}

TEST_F(BuildItTest, AHitPileKeepsItsLastFullQuarterAndBurstsThePlacedPieces) {
    // All seven ids are filled, so the count below does not depend on which burst effect is
    // picked.
    Effects_SlabBurstIds[0] = Effects_SlabBurstIds[1] = Effects_SlabBurstIds[2] = 5;
    Effects_SlabBurstIds[3] = Effects_SlabBurstIds[4] = Effects_SlabBurstIds[5] = 5;
    Effects_SlabBurstIds[6] = 5;
    GizmoBuildIt* b = AddPile("pile", 8);
    // A quarter of 8 pieces is 2, so 5 placed falls to 4 and 1 falls to 0, while 2 and 6 are full
    // quarters and stay. A complete pile of 8 goes down to 6.
    const struct { int32_t placed, kept; } cases[] = {{5, 4}, {1, 0}, {2, 2}, {6, 6}, {8, 6}};
    for (const auto& c : cases) {
        CharEffectSeamsResetForTests();
        b->placed = uint8_t(c.placed);
        b->state = kBuildItUnbuilt;
        b->beingBuilt = 1;
        GizmoBuildIt_Reset(b, 1, 1);
        EXPECT_EQ(b->placed, c.kept) << c.placed;
        // The bursts follow the count before the reset, not the number of pieces lost: with 5
        // placed there are five bursts although 4 pieces are kept.
        EXPECT_EQ(CharEffectSeams_Record.effects, c.placed) << c.placed;
        EXPECT_EQ(b->beingBuilt, 0);
        // Nobody is building, so the timer restarts at the plain piece time.
        EXPECT_FLOAT_EQ(b->pieceTimer, 0.3f);
    }
    // Without bursts and quarters it starts from nothing.
    CharEffectSeamsResetForTests();
    b->placed = 7;
    GizmoBuildIt_Reset(b, 0, 0);
    EXPECT_EQ(b->placed, 0);
    EXPECT_EQ(CharEffectSeams_Record.effects, 0);
}

TEST_F(BuildItTest, TheRattleChanceFallsWithThePiecesLeftAndWithoutAPlayerNear) {
    // From 0 to 10 pieces the chance drops from 0.1 to 0.08, which is 0.002 a piece. At that rate
    // 50 pieces would give 0, but 0.01 is expected, so a big pile still rattles now and then.
    EXPECT_FLOAT_EQ(GizmoBuildIt_WobbleChance(50, 1), 0.01f);
    EXPECT_FLOAT_EQ(GizmoBuildIt_WobbleChance(10, 1), 0.08f);
    // Without a player near, the chance is a tenth: 0.08 becomes 0.008.
    EXPECT_FLOAT_EQ(GizmoBuildIt_WobbleChance(10, 0), 0.008f);
    EXPECT_FLOAT_EQ(GizmoBuildIt_WobbleChance(0, 1), 0.1f);
}

TEST_F(BuildItTest, TheRewardIsPaidOnceUnlessThePileForgetsItWhenSwitchedOn) {
    GizmoBuildIt* b = AddPile("pile", 2);
    b->coinValue = 300;
    // This skips the building and enters the final hop at its start. The step of 0.7 s is longer
    // than the 0.6 s hop, so a single PostUpdate finishes the pile and settles the reward.
    const auto finish = [&] {
        b->state = kBuildItFinishing;
        b->pieceTimer = 0.0f;
        Manager()->PostUpdate(&world, 0.7f);
    };
    finish();
    EXPECT_EQ(b->state, kBuildItFinished);
    EXPECT_EQ(CoinSpawn_Record.itemSpawns, 1);
    EXPECT_EQ(CoinSpawn_Record.itemAmount, 300);
    EXPECT_EQ(Sfx_PlayRecord.byId[79], 1);
    b->SetActive(1);
    finish();
    EXPECT_EQ(CoinSpawn_Record.itemSpawns, 1) << "paid again";
    b->options |= kBuildItRewardAgain;
    // The paid mark is forgotten at the moment of switching on, so the option has to be set before
    // this call.
    b->SetActive(1);
    finish();
    EXPECT_EQ(CoinSpawn_Record.itemSpawns, 2);
    // No coins and no heart: nothing spawns, the clunk still plays.
    b->coinValue = 0;
    b->SetActive(1);
    finish();
    EXPECT_EQ(CoinSpawn_Record.itemSpawns, 2);
    // The sound count runs over the whole test: four finishes give four sounds, but only two
    // payouts.
    EXPECT_EQ(Sfx_PlayRecord.byId[79], 4);
}

TEST_F(BuildItTest, ASidewaysHopTurnsItsOffsetByTheHeadingAndTheYaw) {
    GizmoBuildIt* b = AddPile("pile", 1);
    b->bounceHeading = 90;
    // Init derives the sideways option from a heading other than 0, so it has to run again after
    // the heading is set.
    b->Init(&world);
    ASSERT_TRUE(b->options & kBuildItSidewaysHop);
    GizBuildItItem* item = b->items->items[0];
    b->items->flags = 0;  // posed, not driven
    // With the built place at zero in x and z, the current pose shows the hop's offset alone.
    item->endPose.m[3][0] = 0.0f;
    item->endPose.m[3][2] = 0.0f;
    b->state = kBuildItFinishing;
    b->pieceTimer = 0.0f;
    Manager()->PostUpdate(&world, 0.3f);                  // half way: the top of the hop
    EXPECT_NEAR(item->currentPose.m[3][0], 0.2f, 1e-3f);  // along +x: heading 90 and yaw 0
    EXPECT_NEAR(item->currentPose.m[3][2], 0.0f, 1e-3f);
}

TEST_F(BuildItTest, AHurtingPileTakesBackThePieceJustPlacedButNeverUnfinishes) {
    // With four pieces the first one placed leaves the pile unfinished, and with one piece it
    // completes it. That is the difference between losing the piece and keeping it.
    for (const int32_t pieces : {4, 1}) {
        SCOPED_TRACE(pieces);
        GizmoBuildIt* b = AddPile(pieces == 4 ? "four" : "one", pieces);
        b->options |= kBuildItHurts;
        GameObject* p = Player(b->pileCentre);
        // The builder search needs both the state and the pile as its object. With either missing,
        // the pile would have no builder to hurt.
        p->ctx.contextId = int16_t(CharContextId_BuildIt);
        p->ctx.ctxObject = b;
        p->input->held = 0;  // let go: the streak ends at the snap
        b->beingBuilt = 1;
        // The remaining 0.01 s is less than the 0.05 s step, so the piece in flight lands within
        // this one update.
        b->pieceTimer = 0.01f;
        Manager()->PostUpdate(&world, 0.05f);
        if (pieces == 4) {
            EXPECT_EQ(b->placed, 0) << "the piece just placed is taken back";
            EXPECT_EQ(b->state, kBuildItUnbuilt);
        } else {
            EXPECT_EQ(b->placed, 1) << "a finished pile keeps its last piece";
            EXPECT_EQ(b->state, kBuildItFinishing);
        }
        // The builder is out of the building state in both cases, whether or not the piece was
        // kept.
        EXPECT_EQ(p->ctx.contextId, -1);
        // The slot is emptied so that the first round's character does not carry over into the
        // second.
        players[0] = GameObject{};
        PlayerCharacters[0] = nullptr;
    }
}

TEST_F(BuildItTest, AStreakSpeedsUpOverTenPiecesAndSlowsOverTheLastTen) {
    GizmoBuildIt* b = AddPile("pile", 20);
    GameObject* p = Player(b->pileCentre);
    p->ctx.contextId = int16_t(CharContextId_BuildIt);
    p->ctx.ctxObject = b;
    for (int32_t piece = 0; piece < 20; ++piece) {
        b->placed = uint8_t(piece);
        // The streak is held at 10, so from the middle of the pile it is the falling number of
        // pieces left that lowers the speed.
        p->ctx.ctxByte3 = uint8_t(piece < 10 ? piece : 10);
        // Up over the first ten pieces; from the middle on the pieces left
        // count: 0.15 s a piece there, slowing again to the end.
        const int32_t k = piece < 10 ? piece : std::min(20 - piece, 10);
        // Piece 5 gives 1.5 from the streak, and piece 15 gives 1.5 again because 5 pieces are
        // left. The peak is 2.0 at piece 10, which makes 0.3 / 2.0 = 0.15 s.
        EXPECT_NEAR(BuildIt_GetSpeed(p), 1.0f + float(k) / 10.0f, 1e-5f) << piece;
    }
    CharTickSeams_Record.abilityMask = 0x8000;
    // The ability replaces the streak's speed and does not add to it: with 19 placed, one piece
    // left would otherwise give 1.1. The next piece then takes 0.3 / 3.0 = 0.1 s.
    EXPECT_FLOAT_EQ(BuildIt_GetSpeed(p), 3.0f);
    GizmoBuildIt_StartPieceTimer(b, p);
    EXPECT_NEAR(b->pieceDuration, 0.1f, 1e-6f);
}

TEST_F(BuildItTest, APileIsOfferedWithinPointThreeOfItsRadiusAndNotWhileAnotherBuildsIt) {
    GizmoBuildIt* b = AddPile("pile", 4);
    const float r = b->pileRadius;
    GameObject* p = Player({b->pileCentre.x + r + 0.29f, 0.0f, b->pileCentre.z});
    EXPECT_EQ(GizmoBuildIt_FindNearest(&world, p, 1), b);
    p->centre.x = b->pileCentre.x + r + 0.31f;
    EXPECT_EQ(GizmoBuildIt_FindNearest(&world, p, 1), nullptr);
    // The first character goes back to the middle of the pile, so distance can no longer be the
    // reason for a refusal.
    p->centre.x = b->pileCentre.x;
    GameObject* other = Player(b->pileCentre);
    other->ctx.contextId = int16_t(CharContextId_BuildIt);
    other->ctx.ctxObject = b;
    EXPECT_EQ(GizmoBuildIt_FindNearest(&world, p, 1), nullptr);
    // With 2 as the last argument a pile is found even while another character builds it; with 1
    // it is passed over.
    EXPECT_EQ(GizmoBuildIt_FindNearest(&world, p, 2), b);
}

TEST_F(BuildItTest, TheBuildersPreviewLoopsIdleBuildFinishedAndInvisible) {
    GizmoBuildIt* other = AddPile("other", 2);
    // Outside the editing mode the preview does nothing.
    GizmoBuildItManager_BuilderPreview(Manager(), &world, 10.0f);
    EXPECT_EQ(other->beingBuilt, 0);
    // The mode has to be on before the next pile is added, because its Init picks the random idle
    // time of 0 to 7 s only for the preview.
    Builder_CameraRecord.mode = 1;
    GizmoBuildIt* b = AddPile("pile", 3);  // its Init draws the idle time
    EXPECT_GE(b->pieceTimer, 0.0f);
    EXPECT_LE(b->pieceTimer, 7.0f);
    float built = -1.0f, reset = -1.0f;
    // The 12 s limit covers the longest loop: up to 7 s idle, about 0.9 s for three pieces and 2 s
    // shown finished. It also keeps a preview that never finishes from hanging the test.
    for (float t = 0.0f; t < 12.0f && reset < 0.0f; t += 0.05f) {
        GizmoBuildItManager_BuilderPreview(Manager(), &world, 0.05f);
        if (built < 0.0f && b->state == kBuildItFinishing) {
            built = t;
            for (int32_t i = 0; i < 3; ++i)  // every piece in its built place
                EXPECT_FLOAT_EQ(b->items->items[i]->currentPose.m[3][0],
                                b->items->items[i]->endPose.m[3][0])
                    << i;
        }
        if (built >= 0.0f && b->state == kBuildItUnbuilt)
            reset = t;
    }
    ASSERT_GE(built, 0.0f) << "never built";
    ASSERT_GE(reset, 0.0f) << "never started over";
    // Both moments are noticed only at steps of 0.05 s, so the tolerance is a little over two
    // steps.
    EXPECT_NEAR(reset - built, 2.0f, 0.11f);  // shown finished for 2 s
    EXPECT_FALSE(b->flags & kGizmoVisible);
    EXPECT_EQ(b->placed, 0);
}

TEST_F(BuildItTest, AClonedPileCopiesItsSettingsAndHasAPiecesSetOfItsOwn) {
    GizmoBuildIt* b = AddPile("pile", 2);
    b->coinValue = 77;
    b->options = 0x1A4;
    // The paid bit 0x20 is bit 5, the highest one copied, and 0x100 lies above it and must be
    // dropped.
    b->stateBits = kBuildItRewardPaid | 0x100;
    const QoVec at = {5.0f, 0.0f, 5.0f};
    auto* copy = GizmoBuildIt_From(Manager()->CloneGizmo(&world, b, &at, 0, 0, 0, nullptr));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->coinValue, 77);
    EXPECT_EQ(copy->options, 0x1A4);
    EXPECT_EQ(copy->stateBits, kBuildItRewardPaid);  // bits 0 to 5 only
    ASSERT_NE(copy->pieces, nullptr);
    // A pile deletes its pieces set when it is destroyed, so a set shared by two piles would be
    // deleted twice.
    EXPECT_NE(copy->pieces, b->pieces);
    EXPECT_EQ(copy->pieces->objectCount, b->pieces->objectCount);
    EXPECT_EQ(Manager()->CloneGizmo(nullptr, b, &at, 0, 0, 0, nullptr), nullptr);
    EXPECT_EQ(Manager()->DrawPreview(nullptr, &at, 0, 0, 0, 1.0f, 0xFF000000u), 0);
}

// The manager draws a visible pile (its draw hook is called with the outline
// bit) unless the zone that holds it is hidden.
TEST_F(BuildItTest, APileInAHiddenZoneIsNotDrawn) {
    GizmoBuildIt* b = AddPile("pile", 3);
    ASSERT_NE(b, nullptr);
    b->flags |= kGizmoVisible;
    b->options |= kBuildItOutline;
    // The hook is a plain function pointer, so its lambda can capture nothing and reaches these
    // counters only because they are static. Statics keep their values between runs, hence the
    // explicit zeroing.
    static int32_t drawn, outline;
    drawn = outline = 0;
    auto* const savedHook = BuildHook_Draw;
    BuildHook_Draw = [](void*, GizmoBuildIt*, int32_t o) {
        ++drawn;
        outline = o;
        return 1;
    };
    // Zone 0 is visible and zone 1 hidden. A pile with zone -1 belongs to none and is drawn
    // regardless.
    const uint8_t zones[2] = {1, 0};
    Level_ZoneVisibility = zones;
    Level_ZoneCount = 2;
    for (const auto& [zone, draws] :
         {std::pair{int16_t(-1), 1}, {int16_t(0), 1}, {int16_t(1), 0}}) {
        SCOPED_TRACE(zone);
        drawn = 0;
        b->zone = zone;
        Manager()->Draw(&world, 0.0f);
        EXPECT_EQ(drawn, draws);
    }
    EXPECT_EQ(outline, 1);
    // The table is a local array, so the global pointer has to be cleared before the test returns.
    // The hook is put back for the same reason: later tests share it.
    Level_ZoneVisibility = nullptr;
    Level_ZoneCount = 0;
    BuildHook_Draw = savedHook;
}
