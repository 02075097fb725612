// The pickup, count, torpedo, balloon and ride-object actions on a level of
// characters built in code, with a locator set "lift" of the level's AI
// manager, the game messages' table and the ride table.
#include "game/aiactions/PickupRideActions.h"

#include "game/aiactions/tests/AIActionKit.h"

#include "dovidaz/Memory/tests/arena_pool.h"
#include "dovidaz/ai/Locators.h"
#include "dovidaz/ai/NavKeeper.h"
#include "game/characters/Balloon.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/TorpedoRack.h"
#include "game/characters/gameobject.h"
#include "game/gizmokinds/beams/Rides.h"
#include "game/gizmokinds/pickups/CoinSpawn.h"
#include "game/hud/GameMessages.h"

#include <optional>
#include <string>
#include <vector>

namespace {

// Each test runs a script action by name through Call or Run and then reads the result back from
// the characters and from the global message, torpedo, ride and coin tables. An answer of 1 means
// the action is finished, 0 that it is not. SetUp builds a level manager that holds one locator
// set and places two characters; TearDown takes it apart again and clears the tables.
class PickupRideActionsTest : public AIActionKit {
protected:
    void SetUp() override {
        AIActionKit::SetUp();
        // These tables are global and outlive a test, so whatever an earlier test left would count
        // in this one.
        GameMessagesResetForTests();
        TorpedoResetForTests();
        RidesResetForTests();
        CoinSpawnResetForTests();
        // The default list pool is global too. It is kept here so that TearDown can put it back
        // before the fixture's own pool goes away.
        savedListPool = CMListBase::GetDefaultNodePool();
        CMListBase::SetDefaultNodePool(&nav.pool);
        g_aiNavPool = &nav.pool;
        // The manager is built only once both pool pointers are set, and TearDown destroys it
        // before it clears them.
        manager.emplace();
        sys.manager = &*manager;
        auto* set = new AIConvexLocatorSet();
        AIRecordName_Set(set->fixedName, "lift");
        manager->locatorSets.InsertAfter(set, manager->locatorSets.Tail());
        lift = new AIConvexLocator();
        lift->SetNames("lift_0");
        AIRecordName_Set(lift->fixedName, "lift_0");
        // Three different coordinates, so that a test can tell which one an action used.
        lift->position = {3, 4, 5};
        manager->locators.InsertAfter(lift, manager->locators.Tail());
        set->AddLocator(lift);
        liftSet = set;
        // A Guard and a Thief; the Guard's record is its own vehicle.
        for (int32_t i = 0; i < 2; ++i) {
            // The Guard stands at x 0 and the Thief at x 10.
            GameObject* c = Char(i, i, {float(i) * 10.0f, 0, 0});
            c->self = c;
        }
    }
    void TearDown() override {
        // The AI system's pointer goes first, so it never points at a destroyed manager.
        sys.manager = nullptr;
        manager.reset();
        g_aiNavPool = nullptr;
        CMListBase::SetDefaultNodePool(savedListPool);
        RidesResetForTests();
        TorpedoResetForTests();
        GameMessagesResetForTests();
        CoinSpawnResetForTests();
        AIActionKit::TearDown();
    }
    GameObject* C(int32_t i) { return &chars[size_t(i)]; }
    // A null stock stays null through the cast, so tests check the result before they read the
    // packet.
    TorpedoPacket* Packet(GameObject* c) { return static_cast<TorpedoPacket*>(c->torpedoStock); }
    // The texts of the live game messages.
    std::vector<std::string> Messages() {
        // The texts are copied into strings, so the list stays valid after a later reset of the
        // table. A table that does not exist yet gives an empty list.
        std::vector<std::string> out;
        for (int32_t i = 0; GameMessages_Table && i < kGameMessageSlots; ++i)
            if (GameMessages_Table[i].active)
                out.push_back(GameMessages_Table[i].text);
        return out;
    }

    // Declared before the manager, so that it is destroyed after it.
    TestArenaPool nav{"pickup ride actions", 1 << 20};
    MemoryManager* savedListPool = nullptr;
    std::optional<AIManager> manager;
    AIConvexLocator* lift = nullptr;
    AIConvexLocatorSet* liftSet = nullptr;
};

TEST_F(PickupRideActionsTest, TheRowsRunTheActions) {
    for (const PickupRideActionRow& row : kPickupRideActionRows) {
        const AIScriptActionDef* def = AIScript_FindAction(row.name);
        // A missing name must stop the test here, because the next check reads through the
        // pointer.
        ASSERT_NE(def, nullptr) << row.name;
        EXPECT_EQ(def->fn, row.fn) << row.name;
    }
}

// The message is the count, a slash and the total, and it appears only for a count from 1 up to
// the total. 3 of 2, 0 of 2 and a missing count show nothing, yet the action still answers 1.
TEST_F(PickupRideActionsTest, AddGameMsgCountShowsACountNoGreaterThanItsTotal) {
    const struct {
        std::vector<const char*> words;
        const char* shown;  // null: nothing
    } cases[] = {
        {{"count=1", "total=2"}, "1/2"},
        {{"count=2", "total=2"}, "2/2"},
        {{"count=3", "total=2"}, nullptr},
        {{"count=0", "total=2"}, nullptr},
        {{"total=2"}, nullptr},
    };
    for (const auto& k : cases) {
        // Without this, the message of the case before would still be active and would be counted
        // again.
        GameMessagesResetForTests();
        // Call takes a braced list whose length is fixed when compiling, so each number of words
        // needs its own call.
        if (k.words.size() == 1)
            EXPECT_EQ(Call("AddGameMsgCount", {k.words[0]}, nullptr), 1);
        else
            EXPECT_EQ(Call("AddGameMsgCount", {k.words[0], k.words[1]}, nullptr), 1);
        const std::vector<std::string> shown = Messages();
        if (k.shown) {
            ASSERT_EQ(shown.size(), 1u) << k.words[0];
            EXPECT_EQ(shown[0], k.shown);
        } else {
            EXPECT_TRUE(shown.empty()) << k.words[0];
        }
    }
}

TEST_F(PickupRideActionsTest, AddGameMsgCountTakesThePositionAndTheColourBytes) {
    GameObject* c = C(0);
    c->centre = {1, 2, 3};
    // 258 is 256 + 2, so its low byte is 2; -1 has all its low bits set, which gives 255. Green is
    // not among the words and stays 0.
    EXPECT_EQ(Call("AddGameMsgCount", {"mypos", "count=1", "total=3", "Red=258", "Blue=-1"}, c), 1);
    ASSERT_NE(GameMessages_Table, nullptr);
    const GameMessage* m = nullptr;
    for (int32_t i = 0; i < kGameMessageSlots; ++i)
        if (GameMessages_Table[i].active)
            m = &GameMessages_Table[i];
    ASSERT_NE(m, nullptr);
    EXPECT_FLOAT_EQ(m->startPosition.x, 1.0f);
    EXPECT_FLOAT_EQ(m->startPosition.z, 3.0f);
    EXPECT_EQ(m->red, 2);  // the low eight bits
    EXPECT_EQ(m->green, 0);
    EXPECT_EQ(m->blue, 255);
    // A later call of the line does nothing again.
    GameMessagesResetForTests();
    // The last argument, 0, marks a call that is not the line's first. The words themselves would
    // show "1/3", so the empty table proves that this argument stops it.
    EXPECT_EQ(Call("AddGameMsgCount", {"count=1", "total=3"}, c, 0), 1);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(PickupRideActionsTest, AddMiscPickupsSpawnsAtTheTargetsCentre) {
    C(1)->centre = {10, 1, 0};
    // The Guard runs the script but the word names the Thief, so the coins must appear at x 10 and
    // not at the Guard's x 0.
    EXPECT_EQ(Call("AddMiscPickups", {"character=Thief", "value=25", "torpedo=2"}, C(0)), 1);
    EXPECT_EQ(CoinSpawn_Record.coinSpawns, 1);
    EXPECT_EQ(CoinSpawn_Record.coinAmount, 25);
    EXPECT_FLOAT_EQ(CoinSpawn_Record.coinPosition.x, 10.0f);
    // Nothing to spawn, or nobody to spawn at.
    EXPECT_EQ(Call("AddMiscPickups", {"value=0"}, C(0)), 1);
    EXPECT_EQ(Call("AddMiscPickups", {"value=5"}, nullptr), 1);
    // Still 1: neither of the two calls above added a spawn, though both answered 1.
    EXPECT_EQ(CoinSpawn_Record.coinSpawns, 1);
}

TEST_F(PickupRideActionsTest, AddTorpedoPacketLoadsAFreshPacket) {
    GameObject* c = C(0);
    c->centre = {7, 1, 2};
    // Seven asks for more than a packet holds: three.
    EXPECT_EQ(Call("AddTorpedoPacket", {"torpedo=7", "CANBESTOLEN"}, c), 1);
    TorpedoPacket* first = Packet(c);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->count, 3);
    EXPECT_TRUE(first->flags & kTorpedoHandsOver);
    EXPECT_TRUE(first->flags & kTorpedoPacketTaken);
    // Index 2 is the last of the three torpedoes loaded. The 7 is the x of the character's centre,
    // not the number asked for.
    EXPECT_FLOAT_EQ(first->positions[2].x, 7.0f);
    EXPECT_FLOAT_EQ(first->armTime, 0.4f);
    // With none it only replaces the packet: the old one goes back to the
    // pool and the new one stays empty.
    EXPECT_EQ(Call("AddTorpedoPacket", {"torpedo=0"}, c), 1);
    ASSERT_NE(Packet(c), nullptr);
    EXPECT_EQ(Packet(c)->count, 0);
    EXPECT_FALSE(Packet(c)->flags & kTorpedoHandsOver);
    int32_t free = 0;
    // Taking packets until none is left counts the free ones. Just one may be in use; had the
    // replaced packet not gone back, the count would be two short of the total.
    while (TorpedoPacket_Take())
        ++free;
    EXPECT_EQ(free, kTorpedoPacketRecords - 1);
    // The loop above emptied the pool. Without a reset the next call would find no packet anyway,
    // and the null stock would say nothing about the missing self pointer.
    TorpedoResetForTests();
    // Without a self pointer there is no vehicle.
    C(1)->self = nullptr;
    EXPECT_EQ(Call("AddTorpedoPacket", {"torpedo=2"}, C(1)), 1);
    EXPECT_EQ(C(1)->torpedoStock, nullptr);
}

TEST_F(PickupRideActionsTest, AddTorpedoPacketWithThePoolTakenLeavesNoPacket) {
    std::vector<TorpedoPacket*> taken;
    while (TorpedoPacket* p = TorpedoPacket_Take())
        taken.push_back(p);
    EXPECT_EQ(taken.size(), size_t(kTorpedoPacketRecords));
    // An empty pool is no error for the script: the action still answers 1 and the stock is null.
    EXPECT_EQ(Call("AddTorpedoPacket", {"torpedo=2"}, C(0)), 1);
    EXPECT_EQ(C(0)->torpedoStock, nullptr);
}

TEST_F(PickupRideActionsTest, RestockTorpedosRaisesTheCount) {
    GameObject* c = C(0);
    EXPECT_EQ(Call("AddTorpedoPacket", {"torpedo=3"}, c), 1);
    EXPECT_EQ(Call("RestockTorpedos", {"2"}, c), 1);
    EXPECT_EQ(Packet(c)->count, 3);  // never lowered
    // An empty packet forgets its target and impact first.
    Packet(c)->count = 0;
    // Any address will do as a stale target, since the test only looks whether the pointer is
    // cleared.
    int32_t targetWord = 0;
    Packet(c)->target = &targetWord;
    Packet(c)->targetKind = kTorpedoTargetCharacter;
    Packet(c)->fired = 1;
    EXPECT_EQ(Call("RestockTorpedos", {"2"}, c), 1);
    EXPECT_EQ(Packet(c)->count, 2);
    EXPECT_EQ(Packet(c)->target, nullptr);
    EXPECT_EQ(Packet(c)->targetKind, kTorpedoTargetNone);
    EXPECT_EQ(Packet(c)->fired, 0);
    // The same limit of three holds here: nine asked for, three loaded.
    EXPECT_EQ(Call("RestockTorpedos", {"9"}, c), 1);
    EXPECT_EQ(Packet(c)->count, 3);
    // Without a packet nothing happens.
    EXPECT_EQ(Call("RestockTorpedos", {"2"}, C(1)), 1);
}

TEST_F(PickupRideActionsTest, MakeTargetableByTorpsNeverFinishes) {
    // Ten calls in a row and the action is still not finished, though its flag is set. A script
    // line with it therefore keeps running.
    EXPECT_EQ(Run("MakeTargetableByTorps", {"name=Thief"}, C(0), 10), 0);
    EXPECT_TRUE(C(1)->torpedoFlags & kCharTorpedoTargetable);
    EXPECT_FALSE(C(0)->torpedoFlags & kCharTorpedoTargetable);
    EXPECT_EQ(Run("MakeTargetableByTorps", {"FALSE"}, C(0), 3), 0);
    EXPECT_FALSE(C(0)->torpedoFlags & kCharTorpedoTargetable);
    // A level script has no character: finished.
    EXPECT_EQ(Call("MakeTargetableByTorps", {}, nullptr), 1);
}

TEST_F(PickupRideActionsTest, SetBallooningLiftsTheCharacterFromTheSetsFirstLocator) {
    GameObject* c = C(0);
    // The character ends at the locator's x 3 and z 5, and its script remembers both the set and
    // the locator.
    EXPECT_EQ(Call("SetBallooning", {"locator_set=lift"}, c), 1);
    EXPECT_EQ(c->ctx.contextId, CharContextId_Ballooning);
    EXPECT_FLOAT_EQ(c->pos.x, 3.0f);
    EXPECT_FLOAT_EQ(c->pos.z, 5.0f);
    EXPECT_FLOAT_EQ(c->actionPhase, 4.0f);  // the lift height
    EXPECT_EQ(c->ai.script.locatorSet, liftSet);
    EXPECT_EQ(c->ai.script.locator, lift);
    // An unknown set does nothing; a level script answers 0.
    GameObject* d = C(1);
    EXPECT_EQ(Call("SetBallooning", {"locator_set=nowhere"}, d), 1);
    EXPECT_NE(d->ctx.contextId, CharContextId_Ballooning);
    EXPECT_EQ(Call("SetBallooning", {"locator_set=lift"}, nullptr), 0);
}

TEST_F(PickupRideActionsTest, LetGoOfBalloonEndsOnlyABallooningCharacters) {
    GameObject* c = C(0);
    EXPECT_EQ(Call("LetGoOfBalloon", {}, c), 1);  // not ballooning: nothing
    Balloon_Start(c, 0);
    // Must hold before the balloon is let go, or the last check would pass for a character that
    // never had one.
    ASSERT_EQ(c->ctx.contextId, CharContextId_Ballooning);
    EXPECT_EQ(Call("LetGoOfBalloon", {}, c), 1);
    EXPECT_NE(c->ctx.contextId, CharContextId_Ballooning);
}

// The reach is the square root of the radius: with radius 3 a character gets in from closer than
// about 1.73. So 1.7 (squared 2.89) rides and 2.0 (squared 4) does not.
TEST_F(PickupRideActionsTest, GetInRideObjectComparesTheRadiusWithTheSquaredDistance) {
    // Only the address matters: it stands for the ride's owner and must turn up as the character's
    // context object.
    int32_t owner = 0;
    RideSlot& slot = Rides_Table[0];
    slot.owner = &owner;
    slot.enabled = 1;
    slot.useRadiusSq = 9.0f;  // radius 3
    slot.seatOffset = {0, 0, 0};
    GameObject* c = C(0);
    const struct {
        float away;
        bool rides;
    } cases[] = {
        {2.0f, false},  // squared distance 4 is not below the radius 3
        {1.7f, true},   // 2.89
        {0.0f, true},
    };
    for (const auto& k : cases) {
        // A case that rode leaves the slot taken and the character in the ride context, so both
        // are cleared before the next.
        slot.rider = nullptr;
        c->ctx.contextId = 0;
        c->centre = {k.away, 0, 0};
        EXPECT_EQ(Call("GetInRideObject", {}, c), 1) << k.away;
        EXPECT_EQ(c->ctx.contextId == CharContextId_RideObject, k.rides) << k.away;
        EXPECT_EQ(slot.rider == c, k.rides) << k.away;
        if (k.rides) {
            EXPECT_EQ(c->ctx.ctxObject, &owner);
            EXPECT_EQ(c->ctx.ctxStage, kRidePhaseGetOn);
        }
    }
    // The ride is taken now: no free one.
    C(1)->centre = {};
    // The last case left the Guard in the only enabled slot, so the Thief finds no ride even at
    // distance 0.
    EXPECT_EQ(Call("GetInRideObject", {}, C(1)), 1);
    EXPECT_NE(C(1)->ctx.contextId, CharContextId_RideObject);
    EXPECT_EQ(Call("GetInRideObject", {}, nullptr), 0);
}

TEST_F(PickupRideActionsTest, GetOutRideObjectStartsTheGetOff) {
    GameObject* c = C(0);
    // Any value other than -1 will do, so that the reset of the animation can be seen.
    c->ctx.ctxAnim = 12;
    EXPECT_EQ(Call("GetOutRideObject", {}, c), 1);
    // The character was in no ride before the call: the action sets the context and the get-off
    // stage without asking for one.
    EXPECT_EQ(c->ctx.contextId, CharContextId_RideObject);
    EXPECT_EQ(c->ctx.ctxStage, kRidePhaseGetOff);
    EXPECT_EQ(c->ctx.ctxAnim, -1);
    EXPECT_EQ(Call("GetOutRideObject", {}, nullptr), 0);
}

TEST_F(PickupRideActionsTest, TheWordlessAndNamelessCallsDoNothing) {
    // No "name=": no pickup is looked for; no words: no points.
    EXPECT_EQ(Call("TurnOnPickup", {"OFF"}, nullptr), 1);
    EXPECT_EQ(Call("AddHousePoints", {"value=5"}, nullptr), 1);
    EXPECT_EQ(Call("AddHousePoints", {}, nullptr), 1);
    EXPECT_TRUE(Messages().empty());
}

}  // namespace
