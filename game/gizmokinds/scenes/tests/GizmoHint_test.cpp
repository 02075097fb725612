// The hint gizmo kind: its outputs, its section (version 7 and the old
// forms), the choice of the volume a player stands in, the hint boxes it
// shows in, request mode, the marker particles and its progress.
#include "game/gizmokinds/scenes/GizmoHint.h"
#include "davade/qofile/qobinfile.h"
#include "dovidaz/Effects/EmitterCalls.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/GameObjects.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/flow/savegamedata.h"
#include "game/gizmokinds/CharGreet.h"
#include "game/gizmos/GizKeep.h"
#include "game/gizmos/GizStream.h"
#include "game/gizmos/gizmomanager.h"
#include "game/hud/HintBoxes.h"
#include "game/hud/HintSystem.h"
#include "scenes_support.h"

#include <cstring>
#include <memory>

namespace {

// The player is a member outside the GameObjects table; the hint code meets it through
// PlayerCharacters[0] and the direct call in Frame. A test that never calls Frame runs with the
// slots as SetUp cleared them.
struct GizmoHintTest : ScenesTest {
    GameObject player{};

    void SetUp() override {
        ScenesTest::SetUp();
        Players_ClearSlots();
        EmitterCallsResetForTests();
        player.charFlags = kCharFlagInUse | kCharFlagPlayerControlled;
        player.radius = 0.25f;
        Place({0.0f, 0.0f, 0.0f}, 1.0f);
    }
    void TearDown() override {
        Players_ClearSlots();
        // The progress test points this at a save it owns itself, which is gone by the time
        // TearDown runs.
        g_saveGameData = nullptr;
        ScenesTest::TearDown();
    }
    // Position and box have to move together: pos is the point at the feet, and the box is 0.4
    // wide and reaches from at.y up by height.
    void Place(QoVec at, float height) {
        player.pos = at;
        player.boxMin = {at.x - 0.2f, at.y, at.z - 0.2f};
        player.boxMax = {at.x + 0.2f, at.y + height, at.z + 0.2f};
    }
    GizmoHintManager* Hints() const {
        return dynamic_cast<GizmoHintManager*>(Manager(kScenesHint));
    }
    GizmoHint* Add(const char* name, QoVec at = {0.0f, 0.5f, 0.0f}) {
        auto* h = static_cast<GizmoHint*>(Hints()->AddGizmo(&world, &at, 0, 0));
        if (h)
            std::snprintf(h->name, sizeof h->name, "%s", name);
        return h;
    }
    // The post-update of one frame with the first player in the table, then
    // the player's step.
    void Frame(float dt = 0.1f) {
        // The slot is filled before both calls, so the post-update and the player's own step see
        // the same player.
        PlayerCharacters[0] = &player;
        Hints()->PostUpdate(&world, dt);
        GizmoHint_UpdateCharacter(&world, &player);
    }
};

TEST_F(GizmoHintTest, OutputsBeforeTheFirstShowingFollowTheActiveBit) {
    GizmoHint* h = Add("h");
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->GetOutputCount(), 2);
    EXPECT_STREQ(h->GetOutputName(0), "Played");
    EXPECT_STREQ(h->GetOutputName(1), "Active");
    EXPECT_EQ(h->GetOutputName(2), nullptr);
    // With a play count of 0, "Played" mirrors the active bit: 1 here, then 0 once the gizmo is
    // switched off.
    EXPECT_EQ(h->GetOutput(0, 0), 1);  // never shown, active
    h->SetActive(0);
    EXPECT_EQ(h->GetOutput(0, 0), 0);
    EXPECT_EQ(h->GetOutput(1, 0), 0);
    // The gizmo is still switched off, so the 1 that follows can only come from the count.
    h->playedCount = 1;
    EXPECT_EQ(h->GetOutput(0, 0), 1);
    EXPECT_EQ(h->GetOutput(7, 0), 0);
    // A finished gizmo cannot be switched on until it is re-opened.
    h->SetComplete(1);
    EXPECT_EQ(h->flags & (kGizmoVisible | kGizmoActive), 0);
    // Refused because the gizmo is finished; the same call works below, after SetComplete(0).
    h->SetActive(1);
    EXPECT_EQ(h->flags & kGizmoActive, 0);
    h->SetComplete(0);
    h->SetActive(1);
    EXPECT_NE(h->flags & kGizmoActive, 0);
}

TEST_F(GizmoHintTest, VersionSevenRoundTripsAndKeepsTheHintRecord) {
    GizmoHint* h = Add("h");
    h->settingWord = 42;
    h->triggerCentre = {1.0f, 2.0f, 3.0f};
    h->radius = 2.5f;
    h->displayTime = 4.0f;
    h->reshowDelay = 6.0f;
    std::strcpy(h->hintName, "BUILDIT");
    // Option2 stays clear between two set options, so a loader that mixes up the bits or sets all
    // of them is caught.
    h->stateFlags = kGizHintOption1 | kGizHintOption3;
    // 0x80 rides along to show that the style word comes back whole, not just its marker bit.
    h->styleFlags = kGizHintStyleMarkers | 0x80;
    h->abilityFilter = 0x1234;
    const std::vector<uint8_t> bytes = Scenes_Write([&] { h->SaveData(nullptr); });
    GizmoHint* back = Add("back");
    // LoadData is expected to give 7 for a version 7 record, while the old versions in the next
    // test give 0.
    EXPECT_EQ(Scenes_Read(bytes, [&] { return back->LoadData(&world, 7); }), 7);
    EXPECT_EQ(back->settingWord, 42);
    EXPECT_EQ(back->triggerCentre.z, 3.0f);
    EXPECT_EQ(back->radius, 2.5f);
    EXPECT_EQ(back->displayTime, 4.0f);
    EXPECT_EQ(back->reshowDelay, 6.0f);
    EXPECT_STREQ(back->hintName, "BUILDIT");
    ASSERT_NE(back->hintEntry, nullptr);
    EXPECT_EQ(back->hintEntry->id, 3);
    // Loading also puts the gizmo's options on the hint entry it found, translated to the entry's
    // own bits.
    EXPECT_EQ(back->hintEntry->gizmoOptions, kHintGizmoOption1 | kHintGizmoOption3);
    EXPECT_STREQ(back->textLabel, "DEFAULT");  // no text tables: the fallback
    EXPECT_EQ(back->stateFlags & (kGizHintOption1 | kGizHintOption2 | kGizHintOption3),
              kGizHintOption1 | kGizHintOption3);
    EXPECT_EQ(back->styleFlags, uint32_t(kGizHintStyleMarkers | 0x80));
    EXPECT_EQ(back->abilityFilter, 0x1234u);
    EXPECT_EQ(back->followed, nullptr);
    // A name the table does not know: "DEFAULT", the entry left alone.
    std::strcpy(h->hintName, "NOSUCH");
    const std::vector<uint8_t> unknown = Scenes_Write([&] { h->SaveData(nullptr); });
    // Read into the same gizmo on purpose: its entry from the first load (id 3) stays while the
    // name becomes "DEFAULT", so after such a load name and entry need not agree.
    Scenes_Read(unknown, [&] { return back->LoadData(&world, 7); });
    EXPECT_STREQ(back->hintName, "DEFAULT");
    EXPECT_EQ(back->hintEntry->id, 3);
}

TEST_F(GizmoHintTest, OldSectionsCarryTheirOwnNameAndNoCommonFields) {
    // Version 4 has a raw 16-byte name and no filter, version 5 a string name, version 6 a string
    // name and the filter word. The rest of the record is the same for all three.
    struct Case {
        int32_t version;
        bool stringName;
        bool filter;
    } cases[] = {{4, false, false}, {5, true, false}, {6, true, true}};
    for (const Case& c : cases) {
        const std::vector<uint8_t> bytes = Scenes_Write([&] {
            if (c.stringName) {
                GizWrite_String("oldhint");
            } else {
                // Sixteen raw bytes without a terminator inside them.
                GizWrite_Bytes("oldhint_sixteen!", 16);
            }
            const QoVec at = {5.0f, 0.0f, 1.0f};
            GizWrite_Vec3(&at);
            GizWrite_Float(0.0f);
            GizWrite_UInt(0x200);
            GizWrite_Int(9);
            GizWrite_Float(2.0f);
            GizWrite_Float(7.0f);
            GizWrite_String("nospecial");
            GizWrite_String("nobody");
            GizWrite_Vec3(&at);
            GizWrite_Vec3(&at);
            GizWrite_String("DIGIT");
            GizWrite_String("nolabel");
            GizWrite_Float(1.5f);
            GizWrite_Int(1);
            GizWrite_Int(0);
            GizWrite_Int(1);
            if (c.filter)
                GizWrite_UInt(0x40);
            // A marker byte that shows where reading stopped: if LoadData skipped the version 6
            // filter, or read one in version 5, the next byte would not be 0xEE.
            GizWrite_UChar(0xEE);  // what follows the record
        });
        GizmoHint* h = Add("x");
        // -1 is no byte value, so the check cannot pass unless the read below really took place.
        int32_t next = -1;
        EXPECT_EQ(Scenes_Read(bytes,
                              [&] {
                                  const int32_t r = h->LoadData(&world, c.version);
                                  // Read in the same callback straight after LoadData, while the
                                  // stream still stands where the record ended.
                                  next = BinFileReadByte();
                                  return r;
                              }),
                  0)
            << c.version;
        EXPECT_EQ(next, 0xEE) << c.version;  // exactly the record was read
        EXPECT_STREQ(h->name, c.stringName ? "oldhint" : "oldhint_sixteen!") << c.version;
        EXPECT_EQ(h->position.x, 5.0f) << c.version;
        EXPECT_EQ(h->settingWord, 9) << c.version;
        EXPECT_EQ(h->reshowDelay, 7.0f) << c.version;
        EXPECT_EQ(h->radius, 1.5f) << c.version;
        EXPECT_STREQ(h->hintName, "DIGIT") << c.version;
        EXPECT_EQ(h->abilityFilter, c.filter ? 0x40u : 0u) << c.version;
        // Option1 is left out of the mask, so this check says nothing about it.
        EXPECT_EQ(h->stateFlags & (kGizHintOption2 | kGizHintOption3),
                  uint32_t(kGizHintOption2 | kGizHintOption3))
            << c.version;
    }
}

TEST_F(GizmoHintTest, APlayerInsideTheVolumeGetsAHintBox) {
    GizmoHint* h = Add("h");
    h->radius = 1.0f;
    std::strcpy(h->hintName, "BUILDIT");
    h->hintEntry = Hints_FindByName("BUILDIT", false);
    // The gizmo sits at height 0.5 with radius 1. Sideways the limit is 1 + 0.25 = 1.25, so 0.5
    // shows and 1.3 does not; a height of 2.5 is over 2 x 1; feet at -0.6 are below the volume's
    // bottom at 0.5 - 1 = -0.5.
    struct Case {
        QoVec at;
        float height;
        bool shows;
    } cases[] = {
        {{0.5f, 0.0f, 0.0f}, 1.0f, true},
        {{1.3f, 0.0f, 0.0f}, 1.0f, false},   // outside radius + own radius
        {{0.0f, 0.0f, 0.0f}, 2.5f, false},   // taller than twice the radius
        {{0.0f, -0.6f, 0.0f}, 1.0f, false},  // its feet below the volume
    };
    for (const Case& c : cases) {
        // The first case shows a hint, so box, count and cooldown are all put back, or a later
        // case could stay quiet for the wrong reason.
        HintBoxesResetForTests();
        h->playedCount = 0;
        h->cooldown = 0.0f;
        Place(c.at, c.height);
        Frame();
        EXPECT_EQ(h->playedCount, c.shows ? 1 : 0) << c.at.x << " " << c.height;
        EXPECT_EQ(HintBoxes_Shown(), c.shows ? 1 : 0) << c.at.x << " " << c.height;
    }
    const HintBox* box = HintBoxes_Get(0);
    EXPECT_EQ(box->gizmo, nullptr);  // the last case showed nothing
    // A showing, then the box ends: its count written back, the cooldown
    // set to the re-show delay, and no showing while it counts down.
    HintBoxesResetForTests();
    h->playedCount = 0;
    // Set before the showing, because the box's flags are checked for it below.
    h->stateFlags |= kGizHintOption2;
    Place({0.0f, 0.0f, 0.0f}, 1.0f);
    Frame();
    box = HintBoxes_Get(0);
    ASSERT_EQ(box->gizmo, h);
    EXPECT_STREQ(box->hintName, "BUILDIT");
    EXPECT_EQ(box->hintId, 3);
    EXPECT_EQ(box->flags, uint32_t(kHintBoxBase | kHintBoxOption2));
    // One step of the whole display time is enough to end the box; its slot can still be read,
    // with gizmo null.
    HintBoxes_Update(h->displayTime);
    EXPECT_EQ(box->gizmo, nullptr);
    EXPECT_EQ(h->playedCount, 1);
    EXPECT_EQ(h->cooldown, h->reshowDelay);
    Frame();
    // This is a total since the reset, not the number of boxes on screen: the only box has ended
    // and the count is still 1, so the last frame added no showing.
    EXPECT_EQ(HintBoxes_Shown(), 1);
}

TEST_F(GizmoHintTest, BusyBoxesKeepTheCountAndTheGizmoTriesAgain) {
    // The gizmos stand 5 apart, so the player is in one volume at a time.
    GizmoHint* a = Add("a", {0.0f, 0.5f, 0.0f});
    GizmoHint* b = Add("b", {5.0f, 0.5f, 0.0f});
    GizmoHint* c = Add("c", {10.0f, 0.5f, 0.0f});
    for (GizmoHint* g : {a, b}) {
        Place(g->triggerCentre, 0.5f);
        // Feet at height 0 under a centre at 0.5, with the player's x moved to the gizmo's.
        Place({g->triggerCentre.x, 0.0f, 0.0f}, 0.5f);
        Frame();
        EXPECT_EQ(g->playedCount, 1);
    }
    Place({10.0f, 0.0f, 0.0f}, 0.5f);
    Frame();
    EXPECT_EQ(c->playedCount, 0);  // both boxes are busy
    // No box time has passed since a's hint was shown, so this step runs out its full display time
    // and frees a box for c. The failed try left c's count at 0 and the gizmo active, so the next
    // frame can show it.
    HintBoxes_Update(a->displayTime);
    Frame();
    EXPECT_EQ(c->playedCount, 1);
}

TEST_F(GizmoHintTest, RequestModeAsksTheHintSystemOnceAndSwitchesOff) {
    GizmoHint* h = Add("h");
    h->styleFlags |= kGizHintStyleRequest;
    h->hintEntry = Hints_FindByName("DIGIT", false);
    Frame();
    EXPECT_EQ(Hint_RequestRecord.calls, 1);
    // 4 is the id of "DIGIT"; the request passes the entry's id, not its name.
    EXPECT_EQ(Hint_RequestRecord.hint, 4);
    EXPECT_EQ(h->playedCount, 1);
    // The request switches the gizmo off, which is why the second frame makes no further call
    // although the player has not moved.
    EXPECT_EQ(h->flags & kGizmoActive, 0);
    Frame();
    EXPECT_EQ(Hint_RequestRecord.calls, 1);
    EXPECT_EQ(HintBoxes_Shown(), 0);
}

// Refuses everyone, whatever abilities are asked for.
int32_t GizmoHintTest_filterNone(GameObject*, uint32_t) { return 0; }

TEST_F(GizmoHintTest, TheFilterDecidesForGizmosWithAnAbilityFilter) {
    GizmoHint* h = Add("h");
    GizmoHint_SetFilter(GizmoHintTest_filterNone);
    h->abilityFilter = 0x8;
    Frame();
    EXPECT_EQ(h->playedCount, 0);
    // The refusing filter is still installed; a gizmo with an ability filter of 0 does not ask it,
    // so the hint shows.
    h->abilityFilter = 0;
    Frame();
    EXPECT_EQ(h->playedCount, 1);
}

TEST_F(GizmoHintTest, MarkersAreEmittedEveryFrameWhileLiveWhetherOrNotAPlayerIsNear) {
    // Far from the origin, and the test calls PostUpdate directly rather than Frame, so no player
    // is put in the slots.
    GizmoHint* h = Add("h", {50.0f, 0.0f, 0.0f});
    h->styleFlags |= kGizHintStyleMarkers;
    GizmoHintSetMarkerTypesForTests(20);
    for (int32_t i = 0; i < 3; ++i)
        Hints()->PostUpdate(&world, 0.1f);
    EXPECT_EQ(Emitter_LastCall.calls, 3);
    // With the base set to 20, the emitted type has to lie from 20 to 26.
    EXPECT_GE(Emitter_LastCall.type, 20);
    EXPECT_LT(Emitter_LastCall.type, 27);
    // Pausing stops the markers: the call count stays at 3 after a fourth update.
    h->stateFlags |= kGizHintPaused;
    Hints()->PostUpdate(&world, 0.1f);
    EXPECT_EQ(Emitter_LastCall.calls, 3);
}

TEST_F(GizmoHintTest, ProgressRoundTripsAndACompletedLevelFinishesEveryGizmo) {
    GizmoHint* a = Add("a");
    GizmoHint* b = Add("b");
    b->SetComplete(1);
    std::unique_ptr<GizmoProgress> progress(
        static_cast<GizmoProgress*>(Hints()->CreateProgress(&world)));
    ASSERT_NE(progress, nullptr);
    Hints()->StoreProgress(&world, progress.get());
    // The live state is undone by hand after storing, so that finished and hidden can only come
    // back from the record.
    b->SetComplete(0);
    b->flags |= kGizmoVisible | kGizmoActive;
    Hints()->RestoreProgress(&world, progress.get());
    EXPECT_EQ(a->stateFlags & kGizHintFinished, 0u);
    EXPECT_NE(b->stateFlags & kGizHintFinished, 0u);
    EXPECT_EQ(b->flags & kGizmoVisible, 0);

    auto save = std::make_unique<SaveGameData>();
    g_saveGameData = save.get();
    // The level index has to match the save level marked below, since the restore looks up the
    // story flag by level.
    world.levelIndex = 2;
    save->Level(2)->storyFlags |= kSaveLevelStoryDone;
    // With no record, the story flag alone decides: a, which the first restore left unfinished, is
    // now finished too.
    Hints()->RestoreProgress(&world, nullptr);
    EXPECT_NE(a->stateFlags & kGizHintFinished, 0u);
    EXPECT_NE(b->stateFlags & kGizHintFinished, 0u);
}

TEST_F(GizmoHintTest, NoOneInsideAVolumeIsGreeted) {
    // A player facing a bystander within reach; the bystander stands in a
    // volume away from the player.
    CharTypeData data{};
    data.flagWords[0] = kGreetDefAllows;
    CharTypeInfo type{};
    type.gameData = &data;
    GameObject chars[2] = {};
    // Both characters start as the same idle non-player; the greeter is then turned into player 0
    // at the origin, and the bystander is moved one unit ahead along z.
    for (GameObject& c : chars) {
        c.charFlags = kCharFlagInUse | kCharFlagActive;
        c.playerIndex = -1;
        c.ctx.contextId = -1;
        c.type = &type;
        c.greetable = 1;
        c.radius = 0.25f;
    }
    GameObject& greeter = chars[0];
    GameObject& bystander = chars[1];
    greeter.playerIndex = 0;
    greeter.charFlags |= kCharFlagPlayerControlled;
    bystander.pos = {0.0f, 0.0f, 1.0f};
    bystander.boxMin = {-0.2f, 0.0f, 0.8f};
    bystander.boxMax = {0.2f, 1.0f, 1.2f};
    GameObjects = chars;
    NumGameObjects = 2;
    WorldInfo_Current = &world;
    // Checked before any hint exists, so that the null further down is due to the volume and not
    // to a pair that could never greet.
    EXPECT_EQ(Greet_FindTarget(&greeter), &bystander);
    // Along z the volume's centre is 0.5 from the bystander and 1.5 from the greeter, which puts
    // only the bystander inside.
    GizmoHint* h = Add("h", {0.0f, 0.5f, 1.5f});
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(GizmoHint_IsInside(&world, &bystander), 1) << "players or not";
    EXPECT_EQ(GizmoHint_IsInside(&world, &greeter), 0);
    EXPECT_EQ(Greet_FindTarget(&greeter), nullptr);
    // A volume switched off or finished holds no one.
    h->SetActive(0);
    EXPECT_EQ(Greet_FindTarget(&greeter), &bystander);
    h->SetActive(1);
    h->SetComplete(1);
    // SetComplete cleared these two bits; setting them again leaves the finished state as the one
    // reason for the 0 below.
    h->flags |= kGizmoVisible | kGizmoActive;
    EXPECT_EQ(GizmoHint_IsInside(&world, &bystander), 0);
    // The character array, like the fixture's world, does not outlive the test, so the globals
    // that point at them are cleared.
    GameObjects = nullptr;
    NumGameObjects = 0;
    WorldInfo_Current = nullptr;
}

}  // namespace
