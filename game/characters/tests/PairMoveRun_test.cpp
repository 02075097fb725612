// A special move of the project's data set played to its outcome between the
// player and a resident: the character list and the special-move file are
// read from the data folder as the boot reads them, the two characters take
// their types (both drawn with a test model that has the moves' actions),
// the player's attack press starts the move through the choice code, and
// frame by frame the state rows' motion handlers, the attacker's and the
// victim's updates and a plain advance of the animations and positions play
// it until the victim's part ends and the attacker lets go. The per-frame
// order (handlers, updates, then animations and positions) stands in for the
// character update, which runs them in the game.
#include "davade/qofile/qofile.h"
#include "davade/qofile/qofiledevice.h"
#include "game/characters/CharAnimTable.h"
#include "game/characters/CharChangeSeams.h"
#include "game/characters/CharCombatSeams.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharContexts.h"
#include "game/characters/CharInteractions.h"
#include "game/characters/CharModels.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/GameObjects.h"
#include "game/characters/PairMoveChoice.h"
#include "game/characters/PairMovePlay.h"
#include "game/characters/PairMoves.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/characters/tests/charanim_fixture.h"
#include "game/characters/tests/pairmove_fixture.h"
#include "game/gizmokinds/pickups/CoinSpawn.h"
#include "game/gizmokinds/pickups/PickupCollect.h"
#include "game/interactions/GameSfx.h"
#include "game/levels/CharLists.h"
#include "game/levels/GameConfig.h"
#include "game/maths/gamemaths.h"
#include "tools/testsupport/qo_test_paths.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

int32_t SpecialMoveRun_animId(const char* name) { return CharAnimTable_Find(name); }

class SpecialMoveRunTest : public CharAnimFixture {
protected:
    SpecialMoveRunTest() : CharAnimFixture("special move run tests", SpecialMoveRun_animId) {}

    void SetUp() override {
        CharAnimFixture::SetUp();
        if (HasFatalFailure())
            return;
        CharAnimNames_Set(CharAnimTable_Names(), CharAnimTable_Flags());
        CharContextIds_SetAll();
        // The build's data set (the copied files and those the content tool
        // writes) as the game's file root.
        const std::string root = qo_test::ProgramDir() + "../data/";
        QoFileInitEx(nullptr, nullptr, 0, 0, 0);
        ASSERT_LT(root.size(), sizeof g_qoHostDevice.root);
        std::strcpy(g_qoHostDevice.root, root.c_str());
        // The boot's two readers.
        uintptr_t cursor = reinterpret_cast<uintptr_t>(arena_.data());
        uintptr_t end = cursor + arena_.size();
        void* gameData = nullptr;
        types_ = ConfigureCharacterList("chars\\chars.txt", &cursor, end, 500, &typeCount_,
                                        int32_t(sizeof(CharTypeData)), &gameData);
        ASSERT_NE(types_, nullptr);
        CharList_Set(types_, typeCount_);
        SpecialMoves_Configure("chars\\specialmoves.txt", &cursor, &end);
        // Both types drawn with the test model, which has the moves' actions.
        uintptr_t tableCursor = reinterpret_cast<uintptr_t>(modelTable_.data());
        global = APICharacterSysInit(&tableCursor, tableCursor + modelTable_.size(), typeCount_, 8,
                                     kCharAnimIdCount, types_, nullptr);
        ASSERT_NE(global, nullptr);
        for (const char* name : {"jump", "fall", "land", "run"})
            AddEntry(int16_t(CharAnimTable_Find(name)), 31);  // one second each
        fixture->def.BuildAnimTable();
        wren_ = CharList_FindByName("Wren");
        bramble_ = CharList_FindByName("Bramble");
        ASSERT_GE(wren_, 0);
        ASSERT_GE(bramble_, 0);
        global->models[0] = model;
        global->slotOfType[wren_] = 0;
        global->slotOfType[bramble_] = 0;
        global->modelCount = 1;
        // The level's characters: the player and a resident before it.
        uintptr_t objects = reinterpret_cast<uintptr_t>(objects_.data());
        ASSERT_NE(GameObject_SysInit(&objects, objects + objects_.size()), nullptr);
        player_ = Place(0, wren_, {0.0f, 0.0f, 0.0f});
        resident_ = Place(1, bramble_, {0.0f, 0.0f, 1.2f});
        player_->charFlags |= kCharFlagPlayerControlled;
        player_->input = &pad_;
        PlayerCharacters[0] = player_;
        savedFrameTime_ = GameFrameTime;
        GameFrameTime = 1.0f / 30.0f;
        GameRandom_Reset();
    }

    void TearDown() override {
        GameFrameTime = savedFrameTime_;
        GameRules.specialMovesForceStun = 0;
        Players_ClearSlots();
        GameObjectsResetForTests();
        SpecialMovesResetForTests();
        SpecialMovePlayResetForTests();
        CharListsResetForTests();
        CharContextIdsResetForTests();
        CharChangeSeamsResetForTests();
        CharCombatSeamsResetForTests();
        GameSfxResetForTests();
        CharInteractionsResetForTests();
        CoinSpawnResetForTests();
        PickupCollectResetForTests();
        CharAnimNames_Set(nullptr, nullptr);
        QoFileResetForTests();
        GameRandom_Reset();
        CharAnimFixture::TearDown();
    }

    GameObject* Place(int32_t slot, int32_t type, QoVec pos) {
        GameObject* c = SpecialMoveTest_Ready(slot);
        c->typeIndex = int16_t(type);
        c->type = &types_[type];
        c->model = &model;
        c->pos = pos;
        c->groundY = 0.0f;
        return c;
    }

    // One frame of the two: their rows' handlers, their updates, then the
    // animations and positions move on.
    void Frame() {
        for (GameObject* c : {player_, resident_})
            CharContext_Dispatch(c, nullptr, 0, 0, 0, 0);
        SpecialMove_UpdateAttacker(nullptr, player_, 0, 0, 0.0f);
        SpecialMove_UpdateVictim(resident_);
        for (GameObject* c : {player_, resident_}) {
            c->anim.frame += GameFrameTime * 30.0f * SpecialMove_SpeedFactor(c);
            c->pos.x += c->vel.x * GameFrameTime;
            c->pos.y += c->vel.y * GameFrameTime;
            c->pos.z += c->vel.z * GameFrameTime;
        }
    }

    // The player's attack starts the data set's first move on the resident,
    // which is played until the resident's part ends; the checks hold
    // wherever the pair stands.
    void PlayToOutcome() {
        ASSERT_EQ(SpecialMoves_Count, 3);
        // The attack press: the one attack-button move between Wren and Bramble.
        ASSERT_EQ(SpecialMove_TryStart(player_, resident_, 1, 0), 1);
        ASSERT_EQ(player_->specialMove, 0);
        const SpecialMoveDef* move = SpecialMove_Get(0);
        ASSERT_NE(move, nullptr);
        // The test model's actions loop: a player holds such a move 8.0 s.
        EXPECT_FLOAT_EQ(player_->stateTimer, 8.0f);
        EXPECT_FLOAT_EQ(resident_->stateTimer, 8.0f);

        const float startZ = player_->pos.z;
        int32_t frames = 0;
        while (frames < 400 && SpecialMove_InState(resident_, CharContextId_SpecialMoveVictim)) {
            Frame();
            ++frames;
            // While held, the resident keeps its place in front of the player.
            EXPECT_NEAR(resident_->pos.x, player_->pos.x, 0.05f) << frames;
        }
        // The player stepped forward through its translation window (1.5 a
        // second over frames 2 to 10) and no further.
        EXPECT_NEAR(player_->pos.z - startZ, 0.4f, 0.1f);
        EXPECT_GT(resident_->pos.z, player_->pos.z);
        // The resident's part ended with the hold: a kill frame kills it, with
        // coins at the resident; the player keeps its pose, marked as done.
        EXPECT_NEAR(float(frames), 240.0f, 1.0f);
        EXPECT_EQ(CoinSpawn_Record.coinSpawns, 1);
        EXPECT_EQ(CoinSpawn_Record.coinAmount, 10);
        EXPECT_EQ(resident_->ctx.contextId, -1);
        EXPECT_TRUE(SpecialMove_InState(player_, CharContextId_SpecialMoveAttacker));
        EXPECT_NE(player_->specialFlags & kSpecialStateVictimDone, 0u);
        // The next attack press lets go.
        SpecialMove_UpdateAttacker(nullptr, player_, 1, 0, 0.0f);
        EXPECT_EQ(player_->ctx.contextId, -1);
        EXPECT_EQ(CoinSpawn_Record.coinSpawns, 1);  // nothing more befell the resident
    }

    std::vector<unsigned char> arena_ = std::vector<unsigned char>(0x40000);
    std::vector<unsigned char> modelTable_ = std::vector<unsigned char>(0x4000);
    std::vector<unsigned char> objects_ =
        std::vector<unsigned char>(sizeof(GameObject) * kGameObjectCount + 64);
    CharTypeInfo* types_ = nullptr;
    int32_t typeCount_ = 0;
    int32_t wren_ = -1;
    int32_t bramble_ = -1;
    GameObject* player_ = nullptr;
    GameObject* resident_ = nullptr;
    PadInput pad_{};
    float savedFrameTime_ = 0.0f;
};

TEST_F(SpecialMoveRunTest, ThePlayersAttackPlaysTheDataSetsMoveOnAResidentToItsOutcome) {
    PlayToOutcome();
}

TEST_F(SpecialMoveRunTest, TheMovePlaysAlikeAwayFromTheOrigin) {
    player_->pos = {40.0f, 2.0f, -25.0f};
    resident_->pos = {40.0f, 2.0f, -23.8f};
    player_->groundY = resident_->groundY = 2.0f;
    PlayToOutcome();
}

TEST_F(SpecialMoveRunTest, ASecondHoldAfterAReleasedOneLastsItsTime) {
    for (int32_t round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(SpecialMove_TryStart(player_, resident_, 1, 0), 1);
        for (int32_t i = 0; i < 10; ++i) {
            Frame();
            ASSERT_TRUE(SpecialMove_InState(player_, CharContextId_SpecialMoveAttacker)) << i;
            ASSERT_TRUE(SpecialMove_InState(resident_, CharContextId_SpecialMoveVictim)) << i;
        }
        SpecialMove_UpdateAttacker(nullptr, player_, 1, 0, 0.0f);  // the press lets go
        EXPECT_EQ(player_->ctx.contextId, -1);
        EXPECT_EQ(resident_->ctx.contextId, -1);
    }
}

TEST_F(SpecialMoveRunTest, AnAttackPressDuringTheHoldReleasesTheResident) {
    ASSERT_EQ(SpecialMove_TryStart(player_, resident_, 1, 0), 1);
    for (int32_t i = 0; i < 10; ++i)
        Frame();
    SpecialMove_UpdateAttacker(nullptr, player_, 1, 0, 0.0f);
    EXPECT_EQ(player_->ctx.contextId, -1);
    EXPECT_EQ(resident_->ctx.contextId, -1);  // released: no outcome flag asked for, no stun
    EXPECT_EQ(CoinSpawn_Record.coinSpawns, 0);
}

TEST_F(SpecialMoveRunTest, UnderForceStunTheResidentIsStunnedInstead) {
    GameRules.specialMovesForceStun = 1;
    ASSERT_EQ(SpecialMove_TryStart(player_, resident_, 1, 0), 1);
    for (int32_t i = 0; i < 260; ++i)
        Frame();
    EXPECT_EQ(CoinSpawn_Record.coinSpawns, 0);
    // Stunned for the moves' stun strength, playing its own part of the move
    // (an anim the model has): held for the game's stun time.
    EXPECT_EQ(resident_->ctx.contextId, CharContextId_Stunned);
    EXPECT_EQ(resident_->actionKind, 1);
    EXPECT_FLOAT_EQ(resident_->ctx.ctxTimer, GameRules.stunTime);
    EXPECT_FLOAT_EQ(resident_->actionPhase, 5.0f);
}

}  // namespace
