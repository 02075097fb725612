/*
 * Checks how a character record is placed, activated, created, sized and measured, and how its
 * physics body follows it. The tests share a fixture that points the game's globals (the record
 * array, the current level, the frame time) at objects of its own and puts the level and frame
 * time back afterwards. A test fills a record by hand, calls one function and compares fields,
 * mostly from a table of named cases. Loops reuse the same record, so a case must set the fields
 * it depends on. Bodies have to leave their physics world before that world goes, which fixes the
 * clean-up order.
 */
#include "game/characters/CharPlacement.h"

#include "dovidaz/ai/AIScript.h"

#include "game/ai/AttackTurns.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharContexts.h"
#include "game/characters/CharHits.h"
#include "game/characters/CharModels.h"
#include "game/characters/CharOrient.h"
#include "game/characters/CharRecords.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/CharTypes.h"
#include "game/characters/gameobject.h"
#include "game/characters/tests/charmodel_fixture.h"
#include "game/characters/tests/charplacement_fixture.h"
#include "game/flow/gameflow.h"
#include "game/gizmos/GlowTargets.h"
#include "game/levels/LevelSeams.h"
#include "game/levels/leveldata.h"

#include "physics/collision/boxgeom.h"
#include "physics/dynamics/character.h"
#include "physics/dynamics/pholmworld.h"
#include "physics/dynamics/rigidbody.h"
#include "physics/dynamics/tests/recording_callbacks.h"
#include "physics/pholmpool.h"

#include "davade/qo3d/qocamera.h"
#include "davade/qocore/qomem.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace {

// Written as plain numbers, so the tests pin the actual bits of charFlags: a new character must
// hold exactly 0x2001.
constexpr uint32_t kInUse = 0x1;
constexpr uint32_t kActive = 0x2000;

// The tolerance is absolute and applies to each axis separately. A failure is reported at these
// lines and not at the caller's, which is why loops calling this set a SCOPED_TRACE with the case
// name first.
void ExpectVec(const QoVec& v, float x, float y, float z, float eps = 1e-5f) {
    EXPECT_NEAR(v.x, x, eps);
    EXPECT_NEAR(v.y, y, eps);
    EXPECT_NEAR(v.z, z, eps);
}

// Reads the position back from the body itself, so a test can tell whether the body really moved
// along with the record's pos.
QoVec BodyStandingPoint(const Character* body) {
    PholmVec p;
    body->GetStandingPoint(&p);
    return {p.x, p.y, p.z};
}

// The functions under test find their data through globals, so two of these tests cannot run at
// the same time in one process. Record 0 is the usual subject; record 1 serves where a second or
// an untouched character is needed.
struct CharPlacementTest : ::testing::Test {
    void SetUp() override {
        QoMemResetForTests();
        PholmPool_ResetForTests();
        LevelSeamsResetForTests();
        CharPlacementResetForTests();
        savedWorld = WorldInfo_Current;
        savedFrameTime = GameFrameTime;
        // Without a level there is no world for a body to join. A test that needs one calls
        // LoadWorld, and the rest can activate characters without touching physics.
        WorldInfo_Current = nullptr;
        GameFrameTime = 0.1f;
        // make_unique value-initialises the array, so the records start with no body and no flags,
        // and Char_Create can take record 0 at once.
        records = std::make_unique<GameObject[]>(kRecords);
        GameObjects = records.get();
        NumGameObjects = kRecords;
    }
    void TearDown() override {
        // Must come first: the callback object is a local of the test body and is already gone
        // here, while destroying a body below takes it out of its world, which reports to the
        // callbacks.
        PholmWorld::SetCallBacks(nullptr);
        CharContextsResetForTests();
        CharContextIdsResetForTests();
        // Goes over the fixture's own array and not GameObjects, which a test may have pointed
        // elsewhere. It has to run before the world is deleted, because a body still in the world
        // is removed from it as it is destroyed.
        for (int32_t i = 0; i < kRecords; ++i)
            Char_DestroyBody(&records[i]);
        world.reset();
        WorldInfo_Current = savedWorld;
        GameFrameTime = savedFrameTime;
        CharRecordsResetForTests();
        LevelSeamsResetForTests();
        CharPlacementResetForTests();
        // Last, once the bodies have gone back to the free list.
        PholmPool_ResetForTests();
    }

    // A physics world that Char_SetActive uses while `info` is loaded.
    PholmWorld* LoadWorld() {
        // The fixture owns the world; the level only refers to it through the answer set on the
        // next line. Setting WorldInfo_Current is what makes the level count as loaded, so a test
        // can unload it by clearing that pointer and still keep the world.
        world.reset(new PholmWorld(64));
        WorldInfo_PhysicsWorldAnswer = world.get();
        WorldInfo_Current = &info;
        return world.get();
    }
    // A body of radius 0.3 and half length 0.5 (standing offset -0.8).
    Character* GiveBody(GameObject* c) {
        // The body belongs to the record and is freed by TearDown. It is in no world yet; the
        // caller adds it where the test needs that. The standing offset is minus the sum of the
        // two sizes: -(0.3 + 0.5) = -0.8.
        c->body = CharBody_Alloc();
        c->body->SetCapsuleShape(0.3f, 0.5f);
        return c->body;
    }
    // A record in use with the type and its sizes.
    GameObject* Typed(int32_t index = 0) {
        // Ors the bit in and leaves other flags, the body and the world membership as they were,
        // so a second call for the same index in a loop returns a record that still carries the
        // previous case's state.
        GameObject* c = &records[index];
        c->charFlags |= kInUse;
        fixture.Apply(c);
        return c;
    }

    struct WorldDeleter {
        void operator()(PholmWorld* w) const { delete w; }
    };
    static constexpr int32_t kRecords = 8;
    std::unique_ptr<GameObject[]> records;
    std::unique_ptr<PholmWorld, WorldDeleter> world;
    WorldInfo info{};
    WorldInfo* savedWorld = nullptr;
    float savedFrameTime = 0.0f;
    CharPlacementTypeFixture fixture;  // mass 2, radius 0.5, bottom 0, top 1.6
    // References into the fixture's data, so a test that writes type.defaults or
    // data.singleLocators changes what its characters read, even after Typed has been called.
    CharTypeInfo& type = fixture.type;
    CharTypeData& data = fixture.data;
};

// ---- Placement ---------------------------------------------------------------

TEST_F(CharPlacementTest, SetPositionMovesTheBodyToTheBottomWithinItsWorld) {
    GameObject* c = Typed();
    const QoVec to = {1.0f, 2.0f, 3.0f};
    Char_SetPosition(c, &to);  // no body: only the position
    ExpectVec(c->pos, 1, 2, 3);
    // Setting a position leaves moveStartPos alone. Char_Warp is the call that moves both, as the
    // warp test below checks.
    ExpectVec(c->moveStartPos, 0, 0, 0);

    PholmWorld* w = LoadWorld();
    Character* body = GiveBody(c);
    ASSERT_TRUE(w->AddEntity(body));
    c->bottomOffset = -0.5f;
    c->sizeFactor = 2.0f;
    const QoVec next = {4.0f, 5.0f, 6.0f};
    Char_SetPosition(c, &next);
    ExpectVec(c->pos, 4, 5, 6);
    // The body stands at the scaled bottom of the character and not at pos: 5 + 2 x -0.5 = 4.
    ExpectVec(BodyStandingPoint(body), 4, 4, 6);  // y + 2 x -0.5
    EXPECT_EQ(body->world, w);
    // A null character or a null position must simply return; there is no result to compare.
    Char_SetPosition(nullptr, &next);
    Char_SetPosition(c, nullptr);
}

TEST_F(CharPlacementTest, WarpReaddsTheBodyAndSwitchesCollisionsOff) {
    struct Case {
        const char* name;
        uint32_t controlFlags;
        float collisionOffBefore;
        float collisionOffAfter;
        uint8_t pendingAfter;
    };
    // The time becomes the larger of the present one and 3 s: 1 becomes 3, while 5 stays 5. With
    // 0x1000 in controlFlags the time is left at 1 and pendingFlags is set to 1 instead.
    const Case cases[] = {
        {"collisions off for 3 s", 0, 1.0f, 3.0f, 0},
        {"a longer time stays", 0, 5.0f, 5.0f, 0},
        {"physics-driven: flagged instead", 0x1000, 1.0f, 1.0f, 1},
    };
    PholmWorld* w = LoadWorld();
    RecordingCallBacks calls;
    // The recorder sees a body leave and join a world. That is the one way to notice the re-add,
    // since body->world is the same before and after.
    PholmWorld::SetCallBacks(&calls);  // taken back off in TearDown
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        GameObject* c = Typed();
        // Typed returns record 0 each time round, so from the second case on the body exists and
        // is still in the world. Making or adding it again would leak the first one or enter it
        // twice.
        Character* body = c->body ? c->body : GiveBody(c);
        if (!body->world) {
            ASSERT_TRUE(w->AddEntity(body));
        }
        c->bottomOffset = -0.5f;
        c->sizeFactor = 2.0f;
        c->controlFlags = k.controlFlags;
        c->collisionOffTime = k.collisionOffBefore;
        c->pendingFlags = 0;
        // Cleared after the set-up, because adding the body in the first case is itself recorded
        // and would make three calls instead of two.
        calls.calls.clear();
        const QoVec to = {7.0f, 1.0f, -2.0f};
        Char_Warp(c, &to);
        ExpectVec(c->pos, 7, 1, -2);
        ExpectVec(c->moveStartPos, 7, 1, -2);
        ExpectVec(BodyStandingPoint(body), 7, 0, -2);  // y + 2 x -0.5
        // Out of the world and back in.
        EXPECT_EQ(body->world, w);
        // An assert and not an expect, since the lines below index both entries.
        ASSERT_EQ(calls.calls.size(), 2u);
        EXPECT_EQ(calls.calls[0].slot, RecordingCallBacks::kEntityRemoved);
        EXPECT_EQ(calls.calls[0].a, body);
        EXPECT_EQ(calls.calls[1].slot, RecordingCallBacks::kEntityAdded);
        EXPECT_EQ(calls.calls[1].a, body);
        EXPECT_EQ(c->collisionOffTime, k.collisionOffAfter);
        EXPECT_EQ(c->pendingFlags, k.pendingAfter);
    }
    // A body in no world is placed and stays out.
    GameObject* c = Typed(1);
    // This body was given a shape but never added to the world, so the warp has nothing to take
    // out or put back. The type's bottom is 0, which puts the standing point exactly at the
    // target.
    Character* body = GiveBody(c);
    calls.calls.clear();
    const QoVec to = {1.0f, 1.0f, 1.0f};
    Char_Warp(c, &to);
    EXPECT_EQ(body->world, nullptr);
    EXPECT_TRUE(calls.calls.empty());
    ExpectVec(BodyStandingPoint(body), 1, 1, 1);
}

// The active state is kept twice, as bit 0x2000 of charFlags and as the active field, and both
// must agree afterwards. World membership follows a change of that state, not the state itself: a
// character already on whose body is outside the world stays outside.
TEST_F(CharPlacementTest, SetActiveChangesMembershipOnlyWhenTheBitChanges) {
    struct Case {
        const char* name;
        bool activeBefore;
        bool inWorldBefore;
        int32_t on;
        bool loaded;
        bool activeAfter;
        bool inWorldAfter;
    };
    const Case cases[] = {
        {"on: joins the level's world", false, false, 1, true, true, true},
        {"off: leaves it", true, true, 0, true, false, false},
        {"off without a level: leaves it all the same", true, true, 0, false, false, false},
        {"on without a level: the bit only", false, false, 1, false, true, false},
        // Unchanged values neither add nor remove, whatever the world holds.
        {"already on", true, false, 1, true, true, false},
        {"already off", false, true, 0, true, false, true},
    };
    PholmWorld* w = LoadWorld();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        GameObject* c = Typed();
        // Brings the reused body to a known start: out of whatever world the previous case left it
        // in, then back in only if this case asks for it.
        Character* body = c->body ? c->body : GiveBody(c);
        if (body->world)
            body->world->RemoveEntity(body);
        if (k.inWorldBefore) {
            ASSERT_TRUE(w->AddEntity(body));
        }
        c->charFlags = kInUse | (k.activeBefore ? kActive : 0);
        c->active = k.activeBefore;
        // Changed after the body was added, so a case can have a body in a world with no level
        // loaded. Switching off then still has to remove it, which means the world must come from
        // the body and not from the level.
        WorldInfo_Current = k.loaded ? &info : nullptr;
        Char_SetActive(c, k.on);
        EXPECT_EQ((c->charFlags & kActive) != 0, k.activeAfter);
        EXPECT_EQ(c->active, k.activeAfter ? 1 : 0);
        EXPECT_EQ(body->world == w, k.inWorldAfter);
    }
    // Without a body only the bit changes.
    GameObject* plain = Typed(1);
    Char_SetActive(plain, 1);
    EXPECT_EQ(plain->charFlags, kInUse | kActive);
    Char_SetActive(nullptr, 1);
}

TEST_F(CharPlacementTest, DestroyBodyLeavesTheWorldAndFreesToTheList) {
    PholmWorld* w = LoadWorld();
    GameObject* c = Typed();
    Character* body = GiveBody(c);
    ASSERT_TRUE(w->AddEntity(body));
    // Counted after the body was taken, so that destroying it must raise the count by exactly one.
    const uint32_t freeBefore = PholmCharacterBody_FreeCount();
    Char_DestroyBody(c);
    EXPECT_EQ(c->body, nullptr);
    EXPECT_EQ(PholmCharacterBody_FreeCount(), freeBefore + 1);
    // The body was the only entity, so the world's list has to be empty again. A pointer left
    // there would lead into a freed block.
    EXPECT_EQ(w->entities, nullptr);
    // The record's body pointer was cleared by the first call. Without that, this one would put
    // the same block on the free list twice.
    Char_DestroyBody(c);  // nothing left to destroy
    EXPECT_EQ(PholmCharacterBody_FreeCount(), freeBefore + 1);
    // The next body takes the freed block.
    Character* again = CharBody_Alloc();
    EXPECT_EQ(static_cast<void*>(again), static_cast<void*>(body));
    // The block last held a body with a capsule that had been in a world; the new body must take
    // over neither.
    EXPECT_EQ(again->world, nullptr);
    EXPECT_EQ(again->geom, nullptr);
    // No record holds this body, so TearDown would not free it.
    delete again;
}

TEST_F(CharPlacementTest, BodiesFreedOnOneThreadAreAllocatedOnAnother) {
    // The physics code frees bodies on its thread while the game takes and
    // frees bodies on another; both use the one free list. Two threads start
    // together and each takes a few bodies, claims them, then frees them, many
    // times over: no block is handed out while another holder has it, and
    // every block comes back to the list.
    constexpr int kRounds = 25000;
    // With two threads holding two bodies apiece, no more than four blocks are out at once. That
    // is where the upper limit on the distinct blocks seen comes from.
    constexpr int kHeld = 2;
    std::mutex claimGuard;
    std::set<void*> claimed;
    std::set<void*> seen;
    std::atomic<int> twice{0};
    std::atomic<int> none{0};
    std::atomic<int> waiting{2};
    // Both threads run this. Each counts itself down and yields until the other has done so too,
    // so the allocations overlap from the first round instead of one thread finishing early.
    auto churn = [&] {
        waiting.fetch_sub(1);
        while (waiting.load() > 0)
            std::this_thread::yield();
        Character* bodies[kHeld];
        for (int round = 0; round < kRounds; ++round) {
            for (Character*& body : bodies) {
                // Done outside the lock, as is the delete below. Holding claimGuard here would put
                // the two threads in turn and hide a race in the free list.
                body = CharBody_Alloc();
                if (!body) {
                    none.fetch_add(1);
                    continue;
                }
                std::lock_guard<std::mutex> lock(claimGuard);
                // insert reports false when the address is already in the set, meaning another
                // holder has this block right now.
                if (!claimed.insert(body).second)
                    twice.fetch_add(1);
                seen.insert(body);
            }
            for (Character* body : bodies) {
                if (!body)
                    continue;
                {
                    std::lock_guard<std::mutex> lock(claimGuard);
                    // The claim goes before the body is freed. In the other order the second
                    // thread could be given the block between the delete and the erase, and its
                    // honest claim would be counted as a duplicate.
                    claimed.erase(body);
                }
                delete body;
            }
        }
    };
    // The calling thread does the same work as the second one. The lambda uses the locals by
    // reference, so the join has to come before they are read or go out of scope.
    std::thread other(churn);
    churn();
    other.join();
    EXPECT_EQ(twice.load(), 0);
    EXPECT_EQ(none.load(), 0);
    ASSERT_LE(seen.size(), size_t(2 * kHeld));
    // Every block is back on the list, once: taking as many bodies as there
    // were blocks gives each of them, and the next body is a new block.
    std::set<void*> again;
    std::vector<Character*> taken;
    for (size_t i = 0; i < seen.size(); ++i) {
        taken.push_back(CharBody_Alloc());
        ASSERT_NE(taken.back(), nullptr);
        EXPECT_EQ(seen.count(taken.back()), 1u);
        again.insert(taken.back());
    }
    // A block lost from the list would have shown up as an unknown address in the loop; a block
    // listed twice would make this set smaller than seen.
    EXPECT_EQ(again.size(), seen.size());
    Character* fresh = CharBody_Alloc();
    EXPECT_EQ(seen.count(fresh), 0u);
    taken.push_back(fresh);
    for (Character* body : taken)
        delete body;
}

TEST_F(CharPlacementTest, CreateGivesTheDefaultsAndCountsTheWholeArray) {
    // An array longer than 64 records: the used count follows its length.
    // The frame update's defaults come with the others.
    constexpr int32_t kLong = 80;
    // Only record 40 of the 80 is free, so Char_Create has to find that one. It is filled with
    // leftovers first, to show which fields a new character resets and which it keeps.
    auto many = std::make_unique<GameObject[]>(kLong);
    GameObjects = many.get();
    NumGameObjects = kLong;
    for (int32_t i = 0; i < kLong; ++i)
        many[i].charFlags = kInUse;
    many[40].charFlags = 0;
    // A field that is kept: slot 5 becomes bit 5 of relationMask below. The status byte is kept as
    // well except for bit 0x8, so 0xFF turns into 0xF7.
    many[40].spawnSlot = 5;
    many[40].status = 0xFF;
    many[40].groundY = 3.0f;
    many[40].scale = 0.5f;
    many[40].skipCounter = 4;
    many[40].alignedObject = 2;

    many[40].index = 3;  // a stale index from an earlier character
    // The frame state of the character that held the record before.
    many[40].framesAlive = 255;
    many[40].deadKind = 1;
    many[40].pendingTime = 0.4f;
    many[40].simPosition = {-30.0f, 0.0f, 0.0f};
    many[40].animSpeedMul = 0.25f;
    // Only the address is used, as a pointer that is not null. Char_Create may overwrite it but
    // must not read through it; the same goes for the AI pointers below.
    int32_t earlierGizmo = 0;
    many[40].myGizmo = reinterpret_cast<GIZMO*>(&earlierGizmo);
    // The creature of the character before: its route, behaviour and mover,
    // its place on the path and its spawn record.
    int32_t earlierObject = 0;
    many[40].ai.route = reinterpret_cast<AIRoute*>(&earlierObject);
    many[40].ai.behaviour = reinterpret_cast<AIBehaviour*>(&earlierObject);
    many[40].ai.mover = reinterpret_cast<AIMover*>(&earlierObject);
    many[40].ai.path.node = 7;
    many[40].ai.placementIndex = 3;
    many[40].ai.moveFlags = kAIMoveInitialised;
    many[40].ai.bodyRecord.position.x = 12.0f;
    // The AI reports the state changes of the old creature's script.
    AIScript_SetStateChangeInstance(&many[40].ai.script);
    GameObject* c = Char_Create();
    ASSERT_EQ(c, &many[40]);
    // The index is the place in the array, not the stale 3 the record held.
    EXPECT_EQ(c->index, 40);
    EXPECT_EQ(c->framesAlive, 0);
    EXPECT_EQ(c->deadKind, 0);
    EXPECT_EQ(c->pendingTime, 0.0f);
    EXPECT_EQ(c->simPosition.x, 0.0f);
    // One past the highest record in use. Record 79 is taken, so the count is 80, although the new
    // character sits at 40.
    EXPECT_EQ(GameObject_UsedCount, kLong);
    EXPECT_EQ(c->charFlags, kInUse | kActive);
    EXPECT_EQ(c->active, 1);
    EXPECT_EQ(c->scale, 1.0f);
    EXPECT_EQ(c->sizeFactor, 1.0f);
    EXPECT_EQ(c->groundY, kGameObjectNoGround);
    EXPECT_EQ(c->layerHeight, kGameObjectNoGround);
    EXPECT_EQ(c->waterHeight, kGameObjectNoGround);
    EXPECT_EQ(c->reflectHeight, kGameObjectNoGround);
    EXPECT_EQ(c->safeGroundHeight, kGameObjectNoGround);
    // No special ids of its own (the safe-ground test takes its ground), and
    // it may use items.
    EXPECT_EQ(c->safeGroundId, -1);
    EXPECT_EQ(c->safeGroundId2, -1);
    EXPECT_EQ(c->itemsFlag, 1);
    EXPECT_TRUE(c->frameFlags & kHitsFrameDealsDamage);  // its hits deal damage
    EXPECT_EQ(c->standBody, -1);
    EXPECT_EQ(c->groundBody, -1);
    EXPECT_EQ(c->layerKind, 0xFF);
    EXPECT_EQ(c->prevLayerKind, 0xFF);
    EXPECT_EQ(c->layerKind3, 0xFF);
    EXPECT_EQ(c->surfaceType, 0xFF);
    EXPECT_EQ(c->surfaceMarkers[0], 0xFF);
    EXPECT_EQ(c->surfaceMarkers[1], 0xFF);
    EXPECT_EQ(c->tiltMode, 2);
    EXPECT_EQ(c->skipCounter, 0);
    EXPECT_EQ(c->alignedObject, 0);
    EXPECT_EQ(c->actionBalloon, -1);
    EXPECT_EQ(c->loopSfx, -1);
    EXPECT_EQ(c->fadeOverride, kCharNoFadeOverride);
    EXPECT_EQ(c->accelScale, 1.0f);
    EXPECT_EQ(c->animSpeedMul, 1.0f);
    EXPECT_EQ(c->myGizmo, nullptr);
    EXPECT_EQ(c->attackTurn, kAttackTurnNone);  // holds no attack turn (0 is a party slot)
    EXPECT_EQ(c->relationMask, uint64_t(1) << 5);
    EXPECT_EQ(c->status, 0xF7);
    EXPECT_EQ(c->createCount, 1);
    EXPECT_EQ(c->createByte, 1);
    // These links have to point into this very record: the character to its AI part, that part and
    // its body record back to the character. A link to another record would let one character's AI
    // steer another.
    EXPECT_EQ(c->self, c);
    EXPECT_EQ(c->ai.character, c);
    EXPECT_EQ(c->aiRecord, &c->ai);
    // A fresh creature.
    EXPECT_EQ(c->ai.route, nullptr);
    EXPECT_EQ(c->ai.behaviour, nullptr);
    EXPECT_EQ(c->ai.mover, nullptr);
    EXPECT_EQ(c->ai.path.node, -1);
    EXPECT_EQ(c->ai.placementIndex, 255);
    EXPECT_EQ(c->ai.script.gotoIndex, 255);
    EXPECT_EQ(c->ai.moveFlags, 0u);
    EXPECT_EQ(c->ai.body, &c->ai.bodyRecord);
    EXPECT_EQ(c->ai.bodyRecord.thing, c);
    EXPECT_EQ(c->ai.bodyRecord.creature, &c->ai);
    EXPECT_EQ(c->ai.bodyRecord.position.x, 0.0f);
    EXPECT_EQ(AIScript_StateChangeInstance(), nullptr);  // it went with the old creature
    for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(c->world.m[r][k], r == k ? 1.0f : 0.0f);

    // Every record in use: none is given.
    EXPECT_EQ(Char_Create(), nullptr);
    // A free record at place 64 or beyond is refused: its index would be no
    // bit of the 64-bit character masks.
    many[64].charFlags = 0;
    many[79].charFlags = 0;
    EXPECT_EQ(Char_Create(), nullptr);
    // A refused record must stay free, so its flags may not have been touched.
    EXPECT_EQ(many[64].charFlags, 0u);
    EXPECT_EQ(GameObject_UsedCount, kLong);
    // The count drops to one past the highest record in use.
    for (int32_t i = 3; i < kLong; ++i)
        many[i].charFlags = 0;
    many[1].charFlags = 0;
    // Records 0 and 2 are still in use here and this one is the gap between them. Taking it leaves
    // 2 as the highest in use, hence a count of 3.
    many[1].spawnSlot = 70;  // beyond the 64-bit mask: no bit
    ASSERT_EQ(Char_Create(), &many[1]);
    EXPECT_EQ(many[1].index, 1);
    EXPECT_EQ(many[1].relationMask, 0u);
    EXPECT_EQ(GameObject_UsedCount, 3);

    // Besides testing a missing array, this drops the pointer to the local one, which is destroyed
    // when the test ends and before TearDown runs.
    GameObjects = nullptr;
    EXPECT_EQ(Char_Create(), nullptr);
}

// A new character can be offered targets at once: its block has the reach a
// reset gives, whatever the record's last character left in it.
TEST_F(CharPlacementTest, ANewCharacterStartsWithAFreshInteractionBlock) {
    int32_t earlierTarget = 0;
    for (bool used : {false, true}) {
        SCOPED_TRACE(used);
        // Also makes record 0 free again for the second round; otherwise Char_Create would pass
        // over it and hand out record 1.
        records[0] = GameObject{};
        if (used) {
            records[0].interaction = &earlierTarget;
            records[0].interactionCurrent = 5;
            records[0].interactionWords[0] = records[0].interactionWords[1] = 7;
            records[0].interactionReach = 3.0f;
            records[0].interactionLastWord = 9;
        }
        GameObject* c = Char_Create();
        ASSERT_EQ(c, &records[0]);
        EXPECT_EQ(c->interaction, nullptr);
        EXPECT_EQ(c->interactionCurrent, 0);
        EXPECT_EQ(c->interactionWords[0], 0);
        EXPECT_EQ(c->interactionWords[1], 0);
        EXPECT_EQ(c->interactionReach, kInteractTargetReach);
        EXPECT_EQ(c->interactionLastWord, 0);
        EXPECT_EQ(Char_IsNotBusy(c, 0), 1);
    }
}

TEST_F(CharPlacementTest, CreatedCharacterBringsItsBodyIntoTheWorld) {
    PholmWorld* w = LoadWorld();
    // The body is there before the character is created. Char_Create must keep it and add it to
    // the level's world as it switches the character on.
    Character* body = GiveBody(&records[0]);
    GameObject* c = Char_Create();
    ASSERT_EQ(c, &records[0]);
    EXPECT_EQ(body->world, w);
    EXPECT_EQ(GameObject_UsedCount, 1);
}

// ---- Sizes -------------------------------------------------------------------

TEST_F(CharPlacementTest, SizesFromTheType) {
    struct Case {
        const char* name;
        float radius, bottom, top, scale, sizeFactor;
        int32_t player;
        bool withArea;
        float ratio, mass, outRadius, halfHeight, height;
    };
    // The ratio is (top - bottom) / (2 x radius): 1.6 / 1.0 = 1.6, and the half height is ratio x
    // radius, 0.8. In the second row both factors are 2, yet the radius goes from 0.5 to 1.0 and
    // the height from 1 to 2, so a size takes one factor and not the product. A player's mass is
    // multiplied by the area's: 2 x 3 = 6. A base radius of 0 gives ratio 0 instead of a division.
    const Case cases[] = {
        {"plain", 0.5f, 0.0f, 1.6f, 1.0f, 1.0f, -1, true, 1.6f, 2.0f, 0.5f, 0.8f, 1.6f},
        {"scaled and grown", 0.5f, -0.5f, 0.5f, 2.0f, 2.0f, -1, true, 1.0f, 4.0f, 1.0f, 1.0f, 2.0f},
        {"a player's: the area's mass factor", 0.5f, 0.0f, 1.0f, 1.0f, 1.0f, 0, true, 1.0f, 6.0f,
         0.5f, 0.5f, 1.0f},
        {"a player's without an area", 0.5f, 0.0f, 1.0f, 1.0f, 1.0f, 0, false, 1.0f, 2.0f, 0.5f,
         0.5f, 1.0f},
        {"base radius 0", 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, -1, true, 0.0f, 2.0f, 0.0f, 0.0f, 1.0f},
    };
    AreaData area{};
    area.mass = 3.0f;
    WorldInfo_Current = &info;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        info.area = k.withArea ? &area : nullptr;
        // The slots the sizes are read from: 1 is the radius, 2 the bottom, 3 the top.
        type.defaults[1] = k.radius;
        type.defaults[2] = k.bottom;
        type.defaults[3] = k.top;
        GameObject* c = &records[0];
        c->type = &type;
        c->scale = k.scale;
        c->sizeFactor = k.sizeFactor;
        c->playerIndex = k.player;
        // The order counts. The first call copies the base figures from the type, the second
        // derives the sizes from them, and the third takes the collision sizes from those results.
        Char_SetSizeFromType(c);
        Char_UpdateSizes(c);
        Char_UpdateCollisionSize(c);
        EXPECT_EQ(c->baseRadius, k.radius);
        EXPECT_EQ(c->bottomOffset, k.bottom);
        EXPECT_EQ(c->topOffset, k.top);
        EXPECT_FLOAT_EQ(c->heightRatio, k.ratio);
        EXPECT_FLOAT_EQ(c->mass, k.mass);
        EXPECT_FLOAT_EQ(c->radius, k.outRadius);
        EXPECT_FLOAT_EQ(c->halfHeight, k.halfHeight);
        EXPECT_FLOAT_EQ(c->height, k.height);
        EXPECT_FLOAT_EQ(c->collisionRadius, k.outRadius);
        EXPECT_FLOAT_EQ(c->collisionHalfHeight, k.halfHeight);
        // The AI keeps a margin of 0.05 around the collision radius; it is added once and not
        // scaled.
        EXPECT_FLOAT_EQ(c->ai.radius, k.outRadius + 0.05f);
    }
}

TEST_F(CharPlacementTest, MountedCollisionSizeNeedsEveryCondition) {
    CharModelFixtureDef def(true, {4});
    CharModel model{};
    model.definition = &def.def;
    // Used for both radius and half height, times sizeFactor: 0.25 x 2 = 0.5. A character that is
    // not mounted keeps its own half height, 0.8.
    data.mountedCollisionSize = 0.25f;
    struct Case {
        const char* name;
        uint8_t riding;
        float weight;
        int8_t mountLocator;
        uint8_t mountedFlag;
        bool mounted;
    };
    // The first row meets every condition and each later one breaks a single one, so a dropped
    // check shows up as one failing row. A weight of 0.9 is not enough; it must reach 1.
    const Case cases[] = {
        {"fully mounted", 1, 1.0f, 4, 1, true},
        {"not riding", 0, 1.0f, 4, 1, false},
        {"partly mounted", 1, 0.9f, 4, 1, false},
        {"no mount locator", 1, 1.0f, -1, 1, false},
        {"a locator the model lacks", 1, 1.0f, 5, 1, false},
        {"no mounted-locator flag", 1, 1.0f, 4, 0, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        GameObject* c = Typed();
        c->model = &model;
        c->sizeFactor = 2.0f;
        c->ridingMode = k.riding;
        c->mountWeight = k.weight;
        c->mountedLocator = k.mountedFlag;
        data.singleLocators[kCharLocShield] = k.mountLocator;
        Char_UpdateCollisionSize(c);
        EXPECT_FLOAT_EQ(c->collisionRadius, k.mounted ? 0.5f : c->radius);
        EXPECT_FLOAT_EQ(c->collisionHalfHeight, k.mounted ? 0.5f : c->halfHeight);
        EXPECT_FLOAT_EQ(c->ai.radius, c->collisionRadius + 0.05f);
    }
}

// ---- Geometry ----------------------------------------------------------------

TEST_F(CharPlacementTest, CentreBoxAndPointsAreOneFrameAhead) {
    GameObject* c = Typed();  // radius 0.5, half height 0.8, bottom 0, top 1.6
    c->pos = {1.0f, 2.0f, 3.0f};
    c->prevPos = {1.0f, 1.5f, 3.0f};
    // The 9 differs from the measured speed on purpose, so a result shows which of the two was
    // used for y.
    c->prevVel = {1.0f, 9.0f, -2.0f};
    // Set beforehand, because a centre that does not come from a locator has to clear it.
    c->modeFlags = 0x100;
    GameFrameTime = 0.5f;
    // Bit 10 clear: the measured vertical speed (0.5 / 0.5 = 1) replaces v.y.
    Char_UpdateCentre(c);
    EXPECT_FLOAT_EQ(c->measuredVSpeed, 1.0f);
    EXPECT_EQ(c->prevVel.y, 9.0f);  // left as it was
    EXPECT_EQ(c->modeFlags & 0x100, 0u);
    // One step of velocity x 0.5 s ahead: x is 1 + 0.5, z is 3 - 1, and y is 2 + 0.5 plus 0.8, the
    // middle of the body. The box is this centre plus and minus the radius 0.5 and the half height
    // 0.8.
    ExpectVec(c->centre, 1.5f, 2.0f + 0.5f + 0.8f, 2.0f);
    ExpectVec(c->boxMin, 1.0f, 2.5f, 1.5f);
    ExpectVec(c->boxMax, 2.0f, 4.1f, 2.5f);
    ExpectVec(c->topPoint, 1.5f, 4.1f, 2.0f);
    ExpectVec(c->bottomPoint, 1.5f, 2.5f, 2.0f);
    // The feet are a further vertical step ahead of the bottom point: 2.5 + 0.5 = 3.0.
    ExpectVec(c->feetPoint, 1.5f, 3.0f, 2.0f);

    // Bit 10 set: prevVel's own y.
    c->frameFlags = 0x400;
    Char_UpdateCentre(c);
    ExpectVec(c->centre, 1.5f, 2.0f + 4.5f + 0.8f, 2.0f);
    ExpectVec(c->feetPoint, 1.5f, 2.0f + 4.5f + 4.5f, 2.0f);

    // No frame time: no division.
    GameFrameTime = 0.0f;
    c->frameFlags = 0;
    Char_UpdateCentre(c);
    EXPECT_EQ(c->measuredVSpeed, 0.0f);
    ExpectVec(c->centre, 1.0f, 2.8f, 3.0f);

    // Without a type nothing changes.
    GameObject* untyped = &records[1];
    untyped->modeFlags = 0x100;
    Char_UpdateCentre(untyped);
    EXPECT_EQ(untyped->modeFlags, 0x100u);
    ExpectVec(untyped->centre, 0, 0, 0);
}

TEST_F(CharPlacementTest, RidingCentreComesFromTheCentreLocator) {
    CharModelFixtureDef def(true, {3, 6});
    CharModel model{};
    model.definition = &def.def;
    GameObject* c = Typed();
    c->model = &model;
    c->pos = {1.0f, 2.0f, 3.0f};
    // The same as pos, so the measured vertical speed is 0 and one step of half a second moves the
    // character by x + 1 alone.
    c->prevPos = c->pos;
    c->prevVel = {2.0f, 0.0f, 0.0f};
    GameFrameTime = 0.5f;
    c->ridingMode = 1;
    // Row 3 of a locator matrix holds its position.
    c->locators[3].m[3][0] = 10.0f;
    c->locators[3].m[3][1] = 20.0f;
    c->locators[3].m[3][2] = 30.0f;
    // Vectors are multiplied from the left, so the second row says where y goes: to z. An offset
    // of (0, 0.4, 0) becomes (0, 0, 0.4), which gives z = 3 + 0.4 in the second case.
    c->world = QoMtx{{{1, 0, 0, 0}, {0, 0, 1, 0}, {0, -1, 0, 0}, {0, 0, 0, 1}}};
    c->bottomOffset = -0.4f;
    c->topOffset = 1.2f;  // middle: 0.4

    struct Case {
        const char* name;
        int8_t centreLocator;
        uint8_t posed;
        bool fromLocator;
        QoVec centre;
    };
    const Case cases[] = {
        // The joint, two frame steps ahead, with the middle added.
        {"posed joint", 3, 1, true, {12.0f, 20.4f, 30.0f}},
        // (0, 0.4, 0) turned by the world matrix's rows, plus one step.
        {"joints not posed", 3, 0, true, {2.0f, 2.0f, 3.4f}},
        // The model lacks the locator: the plain centre.
        {"model lacks the locator", 5, 1, false, {2.0f, 2.4f, 3.0f}},
        {"no centre locator", -1, 1, false, {2.0f, 2.4f, 3.0f}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        data.singleLocators[kCharLocCollision] = k.centreLocator;
        c->locatorsPosed = k.posed;
        // Cleared for each case, so bit 0x100 afterwards tells whether this call took the centre
        // from a locator.
        c->modeFlags = 0;
        Char_UpdateCentre(c);
        EXPECT_EQ((c->modeFlags & 0x100) != 0, k.fromLocator);
        ExpectVec(c->centre, k.centre.x, k.centre.y, k.centre.z);
    }

    // Fully mounted at the mount locator: exactly the joint.
    data.singleLocators[kCharLocCollision] = -1;
    // The joints still count as posed from the last case of the loop, which the mounted case
    // relies on. Here neither a velocity step nor the middle is added to the joint.
    data.singleLocators[kCharLocShield] = 6;
    c->mountWeight = 1.0f;
    c->mountedLocator = 1;
    c->locators[6].m[3][0] = -1.0f;
    c->locators[6].m[3][1] = -2.0f;
    c->locators[6].m[3][2] = -3.0f;
    Char_UpdateCentre(c);
    EXPECT_NE(c->modeFlags & 0x100, 0u);
    ExpectVec(c->centre, -1.0f, -2.0f, -3.0f);
}

TEST_F(CharPlacementTest, AIPointFollowsTheContextTable) {
    GameObject* c = Typed();
    c->pos = {1.0f, 2.0f, 3.0f};
    c->feetPoint = {1.5f, 2.5f, 3.5f};
    c->centre = {1.0f, 3.0f, 3.0f};
    c->boxMin = {0.0f, 2.0f, 0.0f};
    c->boxMax = {0.0f, 3.5f, 0.0f};
    c->ctx.ctxPoints[0] = {7.0f, 8.0f, 9.0f};
    c->ctx.ctxPoints[1] = {4.0f, 5.0f, 6.0f};
    c->layerHeight = 11.0f;
    c->height = 1.6f;
    c->ai.dropDistance = 0.5f;
    struct Case {
        const char* name;
        uint32_t flags, flags2, ctxBits;
        float groundY;
        QoVec point;
    };
    // Rows also set bits of choices that must lose, which fixes the order: the context's first
    // point, the lifted feet, the position, the centre, the layer height, then the drop. The lift
    // adds the box height: 2.5 + (3.5 - 2) = 4. The drop gives 2.5 - 0.5 = 2, and ground replaces
    // it when it lies between there and the character's height above the feet, 2.5 + 1.6 = 4.1. So
    // 2.2 is taken, while 4.2 and 1.9 are not.
    const Case cases[] = {
        {"first point's y", 0x80000, 0x20 | 0x8000, 0, 0.0f, {1.5f, 8.0f, 3.5f}},
        {"first point", 0x80000, 0x8000, 0, 0.0f, {7.0f, 8.0f, 9.0f}},
        {"feet lifted by the box", 0x80000 | 0x100000, 0x10000, 0, 0.0f, {1.5f, 4.0f, 3.5f}},
        {"the context's 0x800 stops the lift", 0x80000, 0, 0x800, 0.0f, {1.5f, 2.0f, 3.5f}},
        {"position", 0x100000, 0x10000, 0, 0.0f, {1.0f, 2.0f, 3.0f}},
        {"centre", 0, 0x10000 | 0x20000, 0, 0.0f, {1.0f, 3.0f, 3.0f}},
        {"layer height", 0, 0x20000, 0, 0.0f, {1.5f, 11.0f, 3.5f}},
        {"dropped below the feet", 0, 0, 0, kGameObjectNoGround, {1.5f, 2.0f, 3.5f}},
        {"on the ground in reach", 0, 0, 0, 2.2f, {1.5f, 2.2f, 3.5f}},
        {"ground above the head", 0, 0, 0, 4.2f, {1.5f, 2.0f, 3.5f}},
        {"ground below the drop", 0, 0, 0, 1.9f, {1.5f, 2.0f, 3.5f}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        c->ctx.ctxBits = k.ctxBits;
        c->groundY = k.groundY;
        QoVec p;
        Char_AIPointFor(c, k.flags, k.flags2, &p);
        ExpectVec(p, k.point.x, k.point.y, k.point.z);
    }
    // The whole update reads the row of the character's context. No row
    // carries 0x10000 in ctxFlags2: "Launch", which has no flags, is given it.
    CharContext_Row(CharContext_FindByName("Launch"))->ctxFlags2 = 0x10000;
    CharContextId_Climb = CharContext_FindByName("Climb");
    // The values index the wants array below, so both lists must stay in the same order.
    enum Want { kFeetDrop, kPos, kCentre, kLayer, kSecondPoint };
    struct RowCase {
        const char* context;
        int8_t stage;
        Want want;
    };
    const RowCase rowCases[] = {
        {"Jump", 0, kFeetDrop},      // no AI-point bits
        {"Ballooning", 0, kPos},     // ctxFlags 0x100000
        {"Launch", 0, kCentre},      // ctxFlags2 0x10000, given above
        {"Float", 0, kLayer},        // ctxFlags2 0x20000
        {"Climb", 5, kSecondPoint},  // the top of the climb
        {"Climb", 4, kFeetDrop},     // another stage: the row's flags
    };
    c->groundY = kGameObjectNoGround;
    for (const RowCase& k : rowCases) {
        SCOPED_TRACE(::testing::Message() << k.context << " stage " << int(k.stage));
        c->ctx.contextId = int16_t(CharContext_FindByName(k.context));
        c->ctx.ctxStage = k.stage;
        // A point none of the cases expects, so an update that leaves it unwritten fails.
        c->ai.point = {-9.0f, -9.0f, -9.0f};
        Char_UpdateCentre(c);
        const QoVec& f = c->feetPoint;
        // Built after the call, because Char_UpdateCentre moves the feet and the centre before it
        // picks the AI point. The values set at the top of the test no longer hold here.
        const QoVec wants[] = {
            {f.x, f.y - 0.5f, f.z}, c->pos, c->centre, {f.x, 11.0f, f.z}, c->ctx.ctxPoints[1]};
        const QoVec& w = wants[k.want];
        ExpectVec(c->ai.point, w.x, w.y, w.z);
    }
}

TEST_F(CharPlacementTest, HeadPointAveragesThePosedLocators) {
    CharModelFixtureDef def(true, {0, 2});
    CharModel model{};
    model.definition = &def.def;
    GameObject* c = Typed();
    c->model = &model;
    c->pos = {0.0f, 1.0f, 0.0f};
    c->scale = 2.0f;
    c->topOffset = 1.5f;
    // The 99 must not appear in the result: the height is worked out from scale, topOffset and
    // pos, and only x and z come from this point.
    c->topPoint = {1.0f, 99.0f, 2.0f};
    c->centre = {0.0f, 2.0f, 0.0f};
    c->locators[0].m[3][0] = 2.0f;
    c->locators[0].m[3][1] = 5.0f;
    c->locators[0].m[3][2] = 4.0f;
    c->locators[2].m[3][0] = 4.0f;
    c->locators[2].m[3][1] = 1.0f;
    c->locators[2].m[3][2] = 0.0f;
    c->locators[1].m[3][1] = 50.0f;  // the model lacks locator 1
    QoVec head;
    // Joints not posed: the top point's x and z, 2 x 1.5 + 1 + 0.05 high.
    Char_GetHeadPoint(c, &head, 0.05f);
    ExpectVec(head, 1.0f, 4.05f, 2.0f);
    // Posed: halfway to (3, 5.05, 2).
    c->locatorsPosed = 1;
    Char_GetHeadPoint(c, &head, 0.05f);
    ExpectVec(head, 2.0f, 4.55f, 2.0f);
    // The centre counts towards the highest point.
    c->centre.y = 7.0f;
    Char_GetHeadPoint(c, &head, 0.05f);
    ExpectVec(head, 2.0f, 5.55f, 2.0f);
    // A model without any locator: the top point alone.
    CharModelFixtureDef bare(true, {});
    model.definition = &bare.def;
    Char_GetHeadPoint(c, &head, 0.05f);
    ExpectVec(head, 1.0f, 4.05f, 2.0f);
    // Without a character the output is still written, as zero, so a caller does not read an
    // uninitialised vector.
    Char_GetHeadPoint(nullptr, &head, 0.05f);
    ExpectVec(head, 0, 0, 0);
}

TEST_F(CharPlacementTest, LocatorMatrixIsTheJointOnlyWhenPosedAndPresent) {
    CharModelFixtureDef def(true, {7});
    CharModel model{};
    model.definition = &def.def;
    GameObject* c = Typed();
    c->model = &model;
    struct Case {
        int32_t locator;
        uint8_t posed;
        bool has;
        bool joint;
    };
    const Case cases[] = {
        {7, 1, true, true},    {7, 0, true, false},   {8, 1, false, false},
        {-1, 1, false, false}, {50, 1, false, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.locator);
        c->locatorsPosed = k.posed;
        // Starts as null to show that the output is set even when the answer is no. The result
        // says whether the model has the locator, not whether its joint was used: locator 7
        // without a pose returns true along with the world matrix.
        const QoMtx* out = nullptr;
        EXPECT_EQ(Char_GetLocatorMatrix(c, k.locator, &out), k.has);
        EXPECT_EQ(out, k.joint ? &c->locators[7] : &c->world);
    }
}

TEST_F(CharPlacementTest, CameraDistancesOfActiveCharactersOnly) {
    // The camera is a global the fixture does not restore, so the test puts it back itself at the
    // end.
    const QoMtx savedCamera = QoCameraMain.mtx;
    QoCameraMain.mtx.m[3][0] = 1.0f;
    QoCameraMain.mtx.m[3][1] = 2.0f;
    QoCameraMain.mtx.m[3][2] = 3.0f;
    const uint32_t flags[] = {kInUse | kActive, kInUse, kActive, kInUse | kActive};
    const QoVec at[] = {{4.0f, 6.0f, 3.0f}, {9, 9, 9}, {9, 9, 9}, {1.0f, 2.0f, 3.0f}};
    for (int32_t i = 0; i < 4; ++i) {
        records[i].charFlags = flags[i];
        records[i].pos = at[i];
        // A distance cannot be negative, so -1 marks a record that was passed over. Record 0 lies
        // (3, 4, 0) from the camera, which makes 5.
        records[i].cameraDistance = -1.0f;
    }
    Char_UpdateCameraDistances();
    EXPECT_FLOAT_EQ(records[0].cameraDistance, 5.0f);
    EXPECT_EQ(records[1].cameraDistance, -1.0f);  // in use, not active
    EXPECT_EQ(records[2].cameraDistance, -1.0f);  // not in use
    EXPECT_EQ(records[3].cameraDistance, 0.0f);   // at the camera
    QoCameraMain.mtx = savedCamera;
}

// ---- Small accessors ---------------------------------------------------------

TEST_F(CharPlacementTest, StatusWordSlotAndHeldBits) {
    GameObject* c = Typed();
    c->statusWord = 0x1;
    // The slot sits in bits 17 to 19 and the call returns the bits that changed, not the new
    // value. From 5 to 6 that is 101 xor 110 = 011, so 3 shifted by 17; the same slot again gives
    // 0. A 15 is cut to 7, which differs from 6 in one bit.
    EXPECT_EQ(Char_SetAISlot(c, 5), 5u << 17);
    EXPECT_EQ(c->statusWord, 0x1u | (5u << 17));
    EXPECT_EQ(Char_SetAISlot(c, 6), 3u << 17);  // 5 -> 6
    EXPECT_EQ(Char_SetAISlot(c, 6), 0u);
    EXPECT_EQ(Char_SetAISlot(c, 15), 1u << 17);  // only three bits
    EXPECT_EQ(c->statusWord, 0x1u | (7u << 17));
    // The full value goes to aiHeld, while the status word only notes in bit 26 that it is not
    // zero. Setting 0 clears that bit and leaves the slot bits alone.
    EXPECT_EQ(Char_SetAIHeld(c, 9), 9);
    EXPECT_EQ(c->aiHeld, 9);
    EXPECT_NE(c->statusWord & (1u << 26), 0u);
    EXPECT_EQ(Char_SetAIHeld(c, 0), 0);
    EXPECT_EQ(c->statusWord, 0x1u | (7u << 17));
}

TEST_F(CharPlacementTest, DamageStagesFlickerFacingAndRequests) {
    GameObject* c = Typed();
    c->damageLayersOn = 0x30;
    c->damageLayersOff = 0x4;
    // Bit 0x04 of status is the armour bit; it shows up as 0x2 in the stage's flags next to 0x1.
    // Applying the stage again without it must take the 0x2 away.
    c->status = 0x04;
    Char_ApplyDamageStage(c, 2);
    EXPECT_EQ(c->damageStages[2].flags, 0x3);
    EXPECT_EQ(c->damageStages[2].layersOn, 0x30u);
    EXPECT_EQ(c->damageStages[2].layersOff, 0x4u);
    c->status = 0;
    Char_ApplyDamageStage(c, 2);
    EXPECT_EQ(c->damageStages[2].flags, 0x1);  // the armour bit follows
    Char_ApplyDamageStage(c, 8);               // outside the eight stages
    Char_ApplyDamageStage(c, -1);

    c->renderFlags = 0xFF;
    Char_SetFlicker(c, 2.5f);
    // Starting the flicker clears the low three bits and keeps the others: 0xFF becomes 0xF8.
    EXPECT_EQ(c->renderFlags, 0xF8u);
    EXPECT_EQ(c->flickerTime, 2.5f);

    Char_SetFacingLock(c, 1);
    EXPECT_EQ(c->modeFlags & 0x40000, 0x40000u);
    Char_SetFacingLock(c, 0);
    EXPECT_EQ(c->modeFlags & 0x40000, 0u);

    GameObject* target = &records[1];
    Char_SetAIAction(c, target, 2, 7, 1.5f);
    EXPECT_EQ(c->aiActionTarget, target);
    EXPECT_EQ(c->aiActionKind, 2);
    EXPECT_EQ(c->aiActionParam, 7);
    EXPECT_EQ(c->aiActionTime, 1.5f);
    // A request of kind 2 is stored but does not raise the pending mark; kind 1 below does.
    EXPECT_EQ(Char_AIActionPending, 0);
    Char_SetAIAction(c, target, 1, 0, 0.0f);
    EXPECT_EQ(Char_AIActionPending, 1);

    EXPECT_EQ(Char_IsPlayerOrRidden(c), 0);
    // The bit 0x100 of charFlags counts on the character itself or on its rider; here it is the
    // rider alone that has it.
    c->rider = target;
    target->charFlags |= 0x100;
    EXPECT_EQ(Char_IsPlayerOrRidden(c), 1);
    c->rider = nullptr;
    c->charFlags |= 0x100;
    EXPECT_EQ(Char_IsPlayerOrRidden(c), 1);
    EXPECT_EQ(Char_IsPlayerOrRidden(nullptr), 0);
}

TEST_F(CharPlacementTest, ChargeMeterStaysBetweenZeroAndFull) {
    struct Case {
        const char* name;
        float meter;
        uint8_t request;
        float dt;
        float after;
    };
    // A request adds dt up to 4.5, and without one the meter loses 3 x dt: 2 - 1.5 = 0.5, while
    // 0.2 - 1.5 stops at 0.
    const Case cases[] = {
        {"a request adds the frame time", 1.0f, 1, 0.5f, 1.5f},
        {"capped at 4.5", 4.4f, 1, 0.5f, 4.5f},
        {"drains three times as fast", 2.0f, 0, 0.5f, 0.5f},
        {"never below 0", 0.2f, 0, 0.5f, 0.0f},
        {"an empty meter stays empty", 0.0f, 0, 0.5f, 0.0f},
        {"another request byte drains", 2.0f, 2, 0.5f, 0.5f},
    };
    GameObject* c = Typed();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        c->chargeMeter = k.meter;
        c->chargeRequest = k.request;
        Char_UpdateChargeMeter(c, k.dt);
        EXPECT_FLOAT_EQ(c->chargeMeter, k.after);
        // A request of 1 is used up by the update and has to be made again for the next frame.
        // Another value counts as no request and is left in place.
        EXPECT_EQ(c->chargeRequest, k.request == 1 ? 0 : k.request);
    }
    c->chargeMeter = 2.25f;
    EXPECT_FLOAT_EQ(Char_GetChargeFraction(c), 0.5f);
    c->chargeMeter = 0.0f;
    EXPECT_EQ(Char_GetChargeFraction(c), 0.0f);
    EXPECT_EQ(Char_GetChargeFraction(nullptr), 0.0f);
}

TEST_F(CharPlacementTest, ChargeMeterIsSpentOnlyWhenFullAndNotImmune) {
    struct Case {
        const char* name;
        float meter;
        float hitRecovery;
        uint32_t bits;
        bool spent;
    };
    // The hit recovery and the immunity bit each block the spending on their own. The override bit
    // lifts the immunity; the always-spend bit gets past both at once.
    const Case cases[] = {
        {"full", 4.5f, 0.0f, 0, true},
        {"not full", 4.4f, 0.0f, 0, false},
        {"recovering from a hit", 4.5f, 0.1f, 0, false},
        {"hit-immune", 4.5f, 0.0f, kCharAbilityHitImmune, false},
        {"immunity overridden", 4.5f, 0.0f, kCharAbilityHitImmune | kCharAbilityHitImmuneOverride,
         true},
        {"always spent", 4.5f, 0.1f, kCharAbilityHitImmune | kCharAbilityAlwaysSpend, true},
    };
    GameObject* c = Typed();
    c->chargeSpend = 42;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        c->chargeMeter = k.meter;
        c->hitRecovery = k.hitRecovery;
        c->hitImmunity = k.bits;
        // A spent meter returns chargeSpend and drops to 0. A refusal returns 0 and keeps the
        // charge, so the caller can try again later.
        EXPECT_EQ(Char_SpendChargeMeter(c), k.spent ? 42 : 0);
        EXPECT_EQ(c->chargeMeter, k.spent ? 0.0f : k.meter);
    }
    EXPECT_EQ(Char_SpendChargeMeter(nullptr), 0);
}

TEST_F(CharPlacementTest, SurfaceTimerHoldsOnWaterSnowAndSwamp) {
    GameObject* c = Typed();
    // Goes through every value the byte can hold, so a kind added to the timed ones by mistake is
    // noticed. Kinds 1, 4 and 9 set the timer to 1; the others let it run down, 0.5 - 0.2 = 0.3.
    for (int kind = 0; kind < 256; ++kind) {
        SCOPED_TRACE(kind);
        c->layerKind = uint8_t(kind);
        c->surfaceTimer = 0.5f;
        Char_UpdateSurfaceTimer(c, 0.2f);
        const bool timed = kind == 1 || kind == 4 || kind == 9;
        EXPECT_EQ(Char_IsOnTimedSurface(c), timed);
        EXPECT_FLOAT_EQ(c->surfaceTimer, timed ? 1.0f : 0.3f);
    }
    c->layerKind = 0;
    c->surfaceTimer = 0.1f;
    Char_UpdateSurfaceTimer(c, 0.2f);
    // 0.1 - 0.2 would be negative; the timer stops at 0.
    EXPECT_EQ(c->surfaceTimer, 0.0f);
}

TEST_F(CharPlacementTest, CollisionOffKeepsTheLongerTime) {
    GameObject* c = Typed();
    // The longer time wins, so a short request cannot cut an earlier one off: 2 is raised to 3,
    // and 5 stays.
    const float starts[] = {0.0f, 2.0f, 5.0f};
    const float results[] = {3.0f, 3.0f, 5.0f};
    for (int i = 0; i < 3; ++i) {
        c->collisionOffTime = starts[i];
        Char_SetCollisionOff(c, 3.0f);
        EXPECT_EQ(c->collisionOffTime, results[i]);
    }
    Char_SetCollisionOff(nullptr, 3.0f);
}

}  // namespace
