// The locator, route and snap actions on a level of characters built in
// code. The AI system holds the locators "post_1", "post_2" (no "post_0"),
// "gate_0".."gate_2" along x, "door", "door_Guard", "door_3", and one spawn
// record at (30, 0, 40) facing a quarter turn.
#include "game/aiactions/LocatorActions.h"

#include "game/aiactions/tests/AIActionKit.h"

#include "dovidaz/ai/Locators.h"
#include "game/aiactions/AIActionTable.h"
#include "game/characters/CharReset.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/flow/GameCamera.h"
#include "game/flow/gameflow.h"
#include "game/levels/SockTable.h"
#include "game/levels/tests/SockFixture.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int32_t kLocGuard = 0;

class LocatorActionsTest : public AIActionKit {
protected:
    // All locators are added before their address is handed to the AI system, because adding
    // another could move the array and leave sys.locators stale.
    void SetUp() override {
        AIActionKit::SetUp();
        Locator("post_1", {1, 0, 0});
        Locator("post_2", {2, 0, 0});
        Locator("gate_0", {10, 0, 0});
        Locator("gate_1", {20, 0, 0});
        Locator("gate_2", {30, 0, 0}, 0x2000);
        Locator("door", {5, 1, 5}, 0x4000);
        Locator("door_Guard", {6, 1, 6});
        Locator("door_3", {7, 1, 7});
        sys.locators = locators.data();
        sys.locatorCount = int32_t(locators.size());
        spawn = AICREATURE{};
        spawn.position = {30, 0, 40};
        // Angles are 16 bit with 0x10000 as a full circle, so 0x4000 is 90 degrees.
        spawn.yaw = 0x4000;
        sys.creatures = &spawn;
        sys.creatureCount = 1;
        for (int32_t i = 0; i < 4; ++i) {
            // Characters 1 to 3 start at x = 100, 200 and 300, clear of every locator, so a
            // locator is occupied by them only where a test moves one there.
            GameObject* c = Char(i, kLocGuard, {float(i) * 100.0f, 0, 0});
            c->height = 2.0f;
            c->radius = 0.5f;
        }
    }
    GameObject* C(int32_t i) { return &chars[size_t(i)]; }
    void Locator(const char* name, QoVec at, int32_t yaw = 0) {
        AILOCATOR l{};
        AIRecordName_Set(l.fixedName, name);
        l.position = at;
        l.yaw = yaw;
        locators.push_back(l);
    }
    // The name field has a fixed size and may fill it without a closing zero, so the length is
    // bounded. No locator gives an empty string, which the tables use for "none".
    std::string LocatorOf(GameObject* c) {
        const AILOCATOR* l = c->ai.script.locator;
        return l ? std::string(l->fixedName, strnlen(l->fixedName, kAIRecordNameSize)) : "";
    }

    std::vector<AILOCATOR> locators;
    AICREATURE spawn{};
};

TEST_F(LocatorActionsTest, TheRowsRunTheActions) {
    struct Case {
        const char* name;
        AIActionFn fn;
    } cases[] = {
        {"SnapToLocator", AIAction_SnapToLocator},
        {"setlocator", AIAction_SetLocator},
        {"SetLocatorSet", AIAction_SetLocatorSet},
        {"SnapToOrigin", AIAction_SnapToOrigin},
        {"SnapToPosition", AIAction_SnapToPosition},
        {"SnapToSockPosition", AIAction_SnapToSockPosition},
        {"SetLastSafePathPos", AIAction_SetLastSafePathPos},
        {"UpdatePathInfo", AIAction_UpdatePathInfo},
        {"SwitchToLocatorPath", AIAction_SwitchToLocatorPath},
    };
    for (const Case& c : cases) {
        const AIScriptActionDef* row = AIScript_FindAction(c.name);
        // Stops the test here for a missing row, since the next line reads through the pointer.
        ASSERT_NE(row, nullptr) << c.name;
        EXPECT_EQ(row->fn, c.fn) << c.name;
    }
}

TEST_F(LocatorActionsTest, SetLocatorNamesAndSearches) {
    GameObject* g = C(0);
    // At x = 19 gate_1 is 1 away, gate_0 is 9 and gate_2 is 11, so "nearest" has one clear answer.
    g->ai.position = VuVec(QoVec{19, 0, 0});
    struct Case {
        std::vector<const char*> words;
        int8_t slot;
        const char* locator;
    } cases[] = {
        {{"name=door"}, -1, "door"},
        {{"name=door", "personal"}, -1, "door_Guard"},
        {{"name=door", "indexed"}, 3, "door_3"},
        {{"name=door", "indexed", "personal"}, -1, "door_Guard"},  // no slot: personal
        {{"name=door", "indexed"}, -1, "door"},                    // nor anything else
        {{"name=gate", "nearest"}, -1, "gate_1"},
        {{"name=gate", "empty"}, -1, "gate_2"},  // the last free one
        {{"name=post", "nearest"}, -1, ""},      // the numbering starts at 0
        {{"name=nowhere"}, -1, ""},
        {{"nearest"}, -1, ""},  // no base name: the locator is kept
    };
    for (const Case& c : cases) {
        // The slot feeds the "indexed" word: 3 leads to door_3, while -1 means the character has
        // no slot.
        g->playerIndex = c.slot;
        // Cleared before each case, so an empty result shows that this case set nothing, not that
        // an earlier locator was left over.
        g->ai.script.locator = nullptr;
        std::vector<std::string> text(c.words.begin(), c.words.end());
        std::vector<char*> argv;
        for (std::string& w : text)
            argv.push_back(w.data());
        AIAction_SetLocator(&sys, Instance(g), &g->ai, argv.data(), int32_t(argv.size()), 1, kDt);
        EXPECT_EQ(LocatorOf(g), c.locator) << c.words[0] << " " << c.words.size();
    }
}

TEST_F(LocatorActionsTest, SetLocatorEmptySkipsOccupiedLocators) {
    GameObject* g = C(0);
    g->ai.position = VuVec(QoVec{19, 0, 0});
    // Only 0.2 from gate_1 along x and within the reach of 0.5 + 0.5, so it counts as occupied. Of
    // the others gate_0 is nearer, 9 against 11.
    C(1)->pos = {20.2f, 0.5f, 0.0f};  // stands on gate_1
    Run("SetLocator", {"name=gate", "nearest", "empty"}, g);
    EXPECT_EQ(LocatorOf(g), "gate_0");
    // With gate_1 and gate_2 both taken, the choice of the last free one falls back to gate_0.
    C(2)->pos = {30, 0, 0};  // and one on gate_2
    Run("SetLocator", {"name=gate", "empty"}, g);
    EXPECT_EQ(LocatorOf(g), "gate_0");
    // The reference character given by name.
    C(1)->pos = {500, 0, 0};
    // The centre is 1 from gate_2. The script's own character at x = 19 would give gate_1, so the
    // result shows whose position was used.
    C(3)->centre = {29, 0, 0};
    // Index and type record are changed together, so that the name Thief finds this character; the
    // others remain type 0.
    C(3)->typeIndex = 1;
    C(3)->type = &types[1];
    C(2)->pos = {500, 0, 0};
    Run("SetLocator", {"name=gate", "nearestto=Thief"}, g);
    EXPECT_EQ(LocatorOf(g), "gate_2");
}

TEST_F(LocatorActionsTest, LocatorIsFreeTestsHeightAndReach) {
    const AILOCATOR& gate = locators[2];  // (10, 0, 0)
    struct Case {
        QoVec at;
        bool dead;
        bool free;
    } cases[] = {
        {{10.9f, 0.0f, 0.0f}, false, false},   // within 0.5 + 0.5
        {{11.1f, 0.0f, 0.0f}, false, true},    // beyond it
        {{10.0f, 2.5f, 0.0f}, false, true},    // above the height given
        {{10.0f, -3.9f, 0.0f}, false, false},  // less than twice its height below
        {{10.0f, -4.1f, 0.0f}, false, true},
        {{10.0f, 0.0f, 0.0f}, true, true},  // the dead do not count
    };
    for (const Case& c : cases) {
        // Only character 1 moves. The others stand at x = 0, 200 and 300, out of reach of the gate
        // at 10, so the answer depends on this one alone.
        C(1)->pos = c.at;
        C(1)->deadKind = c.dead ? 2 : 0;
        // The arguments are a reach of 0.5 and a height of 2. The character adds its radius of
        // 0.5, so 0.9 away blocks and 1.1 does not; below the locator the limit is 2 x 2 = 4.
        EXPECT_EQ(Locator_IsFree(&gate, 0.5f, 2.0f, 0, 0), c.free) << c.at.x << " " << c.at.y;
    }
    // A null locator counts as not free, so a caller never takes it for a place to stand.
    EXPECT_FALSE(Locator_IsFree(nullptr, 1.0f, 1.0f, 0, 0));
}

TEST_F(LocatorActionsTest, SnapToLocatorPlacesFacesAndSettles) {
    GameObject* g = C(0);
    g->vel = {1, 2, 3};
    g->modeFlags |= 0x40000;  // its facing is locked: the body facing stays
    // A marker value: it must still be 7 afterwards, while the two other headings take the door's
    // 0x4000.
    g->heading2 = 7;
    EXPECT_EQ(Run("SnapToLocator", {"name=door", "dont_check_terrain"}, g), 1);
    EXPECT_EQ(g->pos.x, 5.0f);
    EXPECT_EQ(g->pos.z, 5.0f);
    EXPECT_EQ(g->heading, 0x4000);
    EXPECT_EQ(g->targetHeading, 0x4000);
    EXPECT_EQ(g->heading2, 7);
    EXPECT_EQ(g->vel.x, 0.0f);
    // The snap also moves the safe and reset positions, so a later return to any of them lands at
    // the door and not at the old place.
    EXPECT_EQ(g->lastSafePos.x, 5.0f);
    EXPECT_EQ(g->secondarySafePos.z, 5.0f);
    EXPECT_EQ(g->resetPos.x, 5.0f);
    EXPECT_EQ(AIActions_LastPlacedPoint.x, 5.0f);
    EXPECT_EQ(g->ai.position.x, 5.0f);

    // Height only: x and z stay.
    g->pos = {50, 0, 60};
    // Only y is taken from the door, which is at height 1; x = 50 and z = 60 were chosen to differ
    // from its 5 and 5.
    Run("SnapToLocator", {"name=door", "height_only"}, g);
    EXPECT_EQ(g->pos.x, 50.0f);
    EXPECT_EQ(g->pos.y, 1.0f);
    EXPECT_EQ(g->pos.z, 60.0f);

    // A name that finds nobody snaps the script's own character; without a
    // name the current locator is used.
    g->ai.script.locator = &locators[3];  // gate_1
    Run("SnapToLocator", {"character=Nobody", "dont_check_terrain"}, g);
    EXPECT_EQ(g->pos.x, 20.0f);
}

TEST_F(LocatorActionsTest, SnapToLocatorsRandomWordStaysInsideTheWord) {
    GameObject* g = C(0);
    for (const char* word : {"random=3", "random", "random3", "rand"}) {
        // Back to the origin for each word, so x = 0 means that nothing was snapped. No gate
        // stands at 0.
        g->pos = {};
        Seed(7);
        Run("SnapToLocator", {"name=gate", word, "dont_check_terrain"}, g);
        // With a count of 3 the draw is among gate_0 to gate_2. Any of the three is accepted, so
        // the test does not depend on which one the seed gives.
        if (std::string(word) == "random=3")
            EXPECT_TRUE(g->pos.x == 10.0f || g->pos.x == 20.0f || g->pos.x == 30.0f) << g->pos.x;
        else
            EXPECT_EQ(g->pos.x, 0.0f) << word;  // no count: plain "gate" finds nothing
    }
}

TEST_F(LocatorActionsTest, SnapToPositionWords) {
    GameObject* g = C(0);
    GameObject* p1 = C(1);
    GameObject* p2 = C(2);
    MakePlayer(p1, 0);
    MakePlayer(p2, 1);
    // The angle is cut to whole degrees before conversion: 90 gives 90 x 65536 / 360 = 16384, or
    // 0x4000, whereas 90.7 would give about 16511.
    Run("SnapToPosition", {"x=3", "y=4", "z=5", "roty=90.7", "dont_check_terrain"}, g);
    EXPECT_EQ(g->pos.x, 3.0f);
    EXPECT_EQ(g->pos.y, 4.0f);
    EXPECT_EQ(g->pos.z, 5.0f);
    EXPECT_EQ(g->heading, 0x4000);  // 90 whole degrees
    // Players are numbered from 1 in the words but from 0 in the slots, so "player2" is slot 1.
    // Without a number the word means the first player.
    Run("SnapToPosition", {"player2", "x=8", "dont_check_terrain"}, g);
    EXPECT_EQ(p2->pos.x, 8.0f);
    Run("SnapToPosition", {"player", "z=9", "dont_check_terrain"}, g);
    EXPECT_EQ(p1->pos.z, 9.0f);
    EXPECT_EQ(p1->pos.x, 0.0f);  // the position starts at the origin
    p1->pos = {40, 1, 2};
    // Starts from the character's own position instead of the origin, so with no coordinates given
    // x stays 40. The centre is brought along as well.
    Run("SnapToPosition", {"player1", "UseCurrentPos", "dont_check_terrain"}, g);
    EXPECT_EQ(p1->pos.x, 40.0f);
    EXPECT_EQ(p1->centre.x, 40.0f);
}

TEST_F(LocatorActionsTest, SnapToOriginNeedsAnAIPlacedCharacter) {
    GameObject* g = C(0);
    g->pos = {1, 1, 1};
    Run("SnapToOrigin", {"dont_check_terrain"}, g);
    EXPECT_EQ(g->pos.x, 1.0f);  // index 255: nothing
    // Both are needed: the flag marks the character as placed by the AI set, and index 0 picks the
    // spawn record at (30, 0, 40).
    g->modeFlags |= kModeFlagAISetMember;
    g->ai.placementIndex = 0;
    // Two bits are set so that the check can tell clearing bit 0 from clearing the whole field: 3
    // becomes 2.
    g->ai.moveFlags = 0x3;
    Run("SnapToOrigin", {"dont_check_terrain"}, g);
    EXPECT_EQ(g->pos.x, 30.0f);
    EXPECT_EQ(g->pos.z, 40.0f);
    EXPECT_EQ(g->heading, 0x4000);
    EXPECT_EQ(g->ai.moveFlags, 0x2u);
}

TEST_F(LocatorActionsTest, SetLastSafePathPosAnswersZeroOnceForAMissingLocator) {
    GameObject* g = C(0);
    g->pos = {3, 0, 4};
    // The first call answers 0 and the following one 1, so a script waits one update on a missing
    // locator and then goes on.
    EXPECT_EQ(Call("SetLastSafePathPos", {"locator=nowhere"}, g, 1), 0);
    EXPECT_EQ(Call("SetLastSafePathPos", {"locator=nowhere"}, g, 0), 1);
    EXPECT_EQ(g->lastSafePos.x, 0.0f);  // no effect
    EXPECT_EQ(Run("SetLastSafePathPos", {"locator=door"}, g), 1);
    EXPECT_EQ(g->lastSafePos.x, 5.0f);
    EXPECT_EQ(g->secondarySafePos.z, 5.0f);
    Run("SetLastSafePathPos", {"FALSE"}, g);
    EXPECT_EQ(g->lastSafePos.x, 3.0f);  // its own position
    MakePlayer(C(1), 0);
    C(1)->pos = {9, 9, 9};
    // The target is the player in slot 0, not the character running the script, so the values are
    // read from character 1.
    Run("SetLastSafePathPos", {"player=1"}, g);
    EXPECT_EQ(C(1)->lastSafePos.x, 9.0f);
    C(2)->lastSafePos = {};
    // Character 2 stands at x = 200, so a safe position still at 0 shows that the action does not
    // fall back on the script's own character.
    Run("SetLastSafePathPos", {"player=40"}, C(2));  // no such entry: no target
    EXPECT_EQ(C(2)->lastSafePos.x, 0.0f);
}

TEST_F(LocatorActionsTest, SetLocatorSetByName) {
    AIScriptInst* inst = Instance(C(0));
    // Any address that is not null will do here, because the test only looks at whether the
    // pointer is cleared.
    inst->locatorSet = reinterpret_cast<AILOCATORSET*>(&spawn);
    Run("SetLocatorSet", {"name=nowhere"}, C(0));
    EXPECT_EQ(inst->locatorSet, nullptr);  // none of that name: cleared
}

TEST_F(LocatorActionsTest, UpdatePathInfoNeedsTheScriptsOwnCharacter) {
    GameObject* g = C(0);
    g->ai.routeByte = 4;
    g->ai.stepCounter = 3;
    // Without a character of its own the script resets nothing, so the 4 set above survives. The
    // same word with the character given puts 255 and 0.
    Run("UpdatePathInfo", {"reset_route"}, nullptr);
    EXPECT_EQ(g->ai.routeByte, 4);
    Run("UpdatePathInfo", {"reset_route"}, g);
    EXPECT_EQ(g->ai.routeByte, 255);
    EXPECT_EQ(g->ai.stepCounter, 0);
}

// One sock along +z from 0 to 10: the party's first two stand on the sock
// point, the others one unit from it, a third of a turn apart.
TEST_F(LocatorActionsTest, SnapToSockPositionSpreadsTheParty) {
    SockTestScene cams;
    cams.Strip(0, 0.0f, 10.0f, 2, 1.0f);
    auto socks = std::make_unique<SockSet>();
    Socks_BuildFromScene(socks.get(), &cams.scene);
    WorldInfo world{};
    world.sockSet = socks.get();
    // Points at a local object, so it has to be set back to null before the test returns.
    WorldInfo_Current = &world;
    for (int32_t i = 0; i < 4; ++i)
        MakePlayer(C(i), i);
    Seed(3);
    // No character is passed: "party" finds its targets through the player slots filled above. A
    // distance of 2 along a sock that starts at z = 0 gives z = 2.
    EXPECT_EQ(Run("SnapToSockPosition", {"party", "distance=2"}, nullptr), 1);
    const QoVec p = C(0)->pos;
    EXPECT_NEAR(p.z, 2.0f, 1e-4f);
    EXPECT_EQ(C(1)->pos.x, p.x);
    EXPECT_EQ(C(1)->pos.z, p.z);
    QoVec off[2];
    for (int32_t i = 2; i < 4; ++i) {
        off[i - 2] = {C(i)->pos.x - p.x, C(i)->pos.y - p.y, C(i)->pos.z - p.z};
        const QoVec& o = off[i - 2];
        // Both offsets must have length 1, which also lets the product below be read as a cosine.
        EXPECT_NEAR(std::sqrt(o.x * o.x + o.y * o.y + o.z * o.z), 1.0f, 1e-4f) << i;
    }
    // For two unit vectors the dot product is the cosine of the angle between them, and cos 120
    // degrees is -0.5.
    const float dot = off[0].x * off[1].x + off[0].y * off[1].y + off[0].z * off[1].z;
    EXPECT_NEAR(dot, -0.5f, 1e-3f);  // 120 degrees apart
    // A sock that does not exist: nothing moves.
    C(0)->pos = {};
    Run("SnapToSockPosition", {"sock=5"}, C(0));
    EXPECT_EQ(C(0)->pos.z, 0.0f);
    WorldInfo_Current = nullptr;
}

}  // namespace
