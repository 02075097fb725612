/*
 * Drives a character's torpedo stock through its whole life on a small made-up level: re-arming,
 * locking on, trailing behind its carrier, launch, flight and impact. The fixture owns the
 * characters, bolt types, level and gizmo set and publishes them through the game's globals, which
 * the torpedo functions read. Torpedo_UpdateStock arms, locks and raises the launch request;
 * Torpedo_Launch then turns the top torpedo into a bolt, Torpedo_UpdateFlight steers and bounces
 * it, and Torpedo_End settles the hit. The stock stays the link between these calls, as it holds
 * the target and the flags that the bolt's side reads and clears. Hits and draws end in recording
 * hooks, sounds, rumbles and particles in the recorders that the checks read.
 */
#include "game/characters/TorpedoRack.h"

#include "davade/qocore/qoseams.h"
#include "davade/qomath/qoangle.h"
#include "dovidaz/Effects/EmitterCalls.h"
#include "dovidaz/Effects/ParticleRuntime.h"
#include "game/characters/CharContexts.h"
#include "game/characters/CharInteractions.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/CharTypes.h"
#include "game/characters/Cheats.h"
#include "game/characters/GameObjects.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/flow/GameCamera.h"
#include "game/flow/Reins.h"
#include "game/flow/gameflow.h"
#include "game/gizmos/GizQuarry.h"
#include "game/gizmos/KindSet.h"
#include "game/gizmos/LevelProp.h"
#include "game/gizmos/gizmomanager.h"
#include "game/hud/GameMessages.h"
#include "game/hud/HintSystem.h"
#include "game/levels/GameCamExtras.h"
#include "game/levels/leveldata.h"
#include "game/maths/gamemaths.h"
#include "game/progress/Darts.h"
#include "game/progress/GameplayLookups.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr int32_t kTorpedoRackTestCount = 8;
constexpr int32_t kTorpedoRackTestTrail = 7;
constexpr int32_t kTorpedoRackTestHint = 33;
// The two bits live in different words of the type data: this one in flagWords[0], the respawn bit
// in flagWords[3].
constexpr uint32_t kTorpedoRackTestGet = 1u << 2;      // "get_torpedos"
constexpr uint32_t kTorpedoRackTestRespawn = 1u << 7;  // "torpedo_respawn"

struct TorpedoRackTestHit {
    int32_t calls;
    void* target;
    int32_t kind;
    QoVec position;
    int32_t player;
};
TorpedoRackTestHit TorpedoRackTest_hit = {};

// The position is copied, since the caller's pointer need not outlive the call. The right side is
// built in full before the assignment, so the old call count is still there to be raised.
void TorpedoRackTest_onHit(void* target, int32_t kind, const QoVec* position, int32_t player) {
    TorpedoRackTest_hit = {TorpedoRackTest_hit.calls + 1, target, kind, *position, player};
}

// The handle is kept as a pointer so tests can check which special was drawn; the matrix is kept
// by value, as the caller may reuse its own for the next draw.
struct TorpedoRackTestDraw {
    const QoHSpecial* handle;
    QoMtx matrix;
};
std::vector<TorpedoRackTestDraw> TorpedoRackTest_draws;

int32_t TorpedoRackTest_draw(const QoHSpecial* handle, const QoMtx* matrix, uint32_t) {
    TorpedoRackTest_draws.push_back({handle, *matrix});
    return 1;
}

bool TorpedoRackTest_targetable(const GizmoBase* g) { return (g->params[0] & 1) != 0; }
float TorpedoRackTest_reach(const GizmoBase*) { return 1.0f; }
// The cast to uint16_t stops sign extension: int16_t(0x8000) becomes 0x8000 and then 0x80000.
// Shifted as a negative number it would set the higher bits too.
uint32_t TorpedoRackTest_behaviour(const GizmoBase* g) {
    return uint32_t(uint16_t(g->params[1])) << 4;
}
// params[2] set: a builder-made gizmo, whose level object is a builder piece.
const ZuboSpecial* TorpedoRackTest_special(const GizmoBase* g) {
    // Answering null here keeps a builder piece from ever being cast to a ZuboSpecial, which it is
    // not.
    return g->params[2] ? nullptr : static_cast<const ZuboSpecial*>(g->levelObject);
}

// The table-driven tests also call TearDown and SetUp by hand between cases, so the pair has to
// work repeatedly on one fixture object.
class TorpedoRackTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The new array replaces and frees the old one, so pointers from Player or Other are dead
        // after a SetUp called by hand. The trailing parentheses zero the plain fields.
        records.reset(new GameObject[kTorpedoRackTestCount]());
        GameObjects = records.get();
        NumGameObjects = kTorpedoRackTestCount;
        for (int32_t i = 0; i < kTorpedoRackTestCount; ++i) {
            GameObject& c = records[i];
            c.index = i;
            // The slots must differ, because the target search skips a character that shares the
            // shooter's spawn slot.
            c.spawnSlot = uint8_t(i);
            c.playerIndex = -1;
            c.ctx.contextId = kCharContextNone;
            // -1 means no override; 0 would be a valid bolt type and would win over the type data.
            c.torpedoBoltOverride = -1;
            c.radius = 0.5f;
            c.dir = {0.0f, 0.0f, 1.0f};
            c.type = &type;
        }
        data.torpedoType = 0;
        data.torpedoCapacity = 3;
        data.flagWords[0] = kTorpedoRackTestGet;
        data.flagWords[3] = kTorpedoRackTestRespawn;
        type.gameData = &data;
        bolts[0] = BoltTypeRecord{};
        bolts[0].speed = 10.0f;
        bolts[0].lifeTime = 2.0f;
        bolts[0].trailParticle = kTorpedoRackTestTrail;
        bolts[0].hint = kTorpedoRackTestHint;
        // The address serves only as a non-null instance, so that the special counts as present;
        // the recording draw hook never looks behind it.
        bolts[0].specials[0].instance = &bolts[0];  // a bolt object to fly
        // Copied once the first type is complete, so the second differs only in its instance and
        // the quiet end flag.
        bolts[1] = bolts[0];
        bolts[1].specials[0].instance = &bolts[1];
        bolts[1].flags = kBoltTypeQuietEnd;
        BoltType_Records = bolts;
        BoltType_RecordCount = 2;
        level.messageScale = 0.5f;
        world.level = &level;
        world.gizmos = &set;
        WorldInfo_Current = &world;
        // An eighth of a second is exact in binary, so timers add up without rounding and can be
        // compared with whole expected lists: 0.125 + 0.125 is 0.25.
        GameFrameTime = 0.125f;
        TorpedoRackTest_hit = {};
        TorpedoRackTest_draws.clear();
        Torpedo_HitHook = TorpedoRackTest_onHit;
        Torpedo_DrawSpecial = TorpedoRackTest_draw;
        // The lock marker goes into the message table, which a test run on
        // its own has not set up yet.
        GameMessagesResetForTests();
        QoSeamsResetForTests();
    }
    void TearDown() override {
        // The tests' gizmos live on their stacks: forget them unwalked.
        for (GizmoManager* m : {&blowUpManager, &secondManager}) {
            // Has to come before the manager reset below: the test body has returned by now, and
            // the listed gizmos no longer exist.
            m->gizmos.head = m->gizmos.tail = nullptr;
            m->gizmos.count = 0;
        }
        set = GizmoSet{};
        GizmoManagerResetForTests();
        TorpedoResetForTests();
        DartsResetForTests();
        GizQuarryResetForTests();
        GameplayLookupsResetForTests();
        CharInteractionsResetForTests();
        HintSystemResetForTests();
        GameMessagesResetForTests();
        EmitterCallsResetForTests();
        g_particlesLastEmit = ParticleEmitRequest{};
        ReinsResetForTests();
        GameCameraResetForTests();
        GameCamExtrasResetForTests();
        GameMathsResetForTests();
        PlayerSlotsResetForTests();
        CheatsResetForTests();
        GameObjectsResetForTests();
        GameFlowResetForTests();
        QoSeamsResetForTests();
    }

    // A player-controlled character of player 0 at the origin, facing +z,
    // with a stock of `count` torpedoes ready to fire.
    GameObject* Player(int32_t i = 0, int32_t count = 2) {
        // The same number picks the record, the player and the pad, so two players need two
        // different values of i.
        GameObject* c = &records[i];
        c->charFlags = kCharFlagInUse | kCharFlagActive | kCharFlagPlayerControlled;
        c->playerIndex = int8_t(i);
        c->input = &pads[i];
        // Pads start at 10 so that a pad number cannot be mistaken for a player index in the
        // rumble checks.
        pads[i].pad = 10 + i;
        c->torpedoStock = TorpedoPacket_Take();
        Stock(c)->count = uint8_t(count);
        // A full arm time is needed for the stock to fire at once; a lower value stands for a
        // torpedo still sliding into place.
        Stock(c)->armTime = kTorpedoArmTime;
        // Worked out once from the position of the moment; a test that moves the character
        // afterwards has to move the centre too.
        c->centre = {c->pos.x, c->pos.y + 0.5f, c->pos.z};
        return c;
    }
    // An active character without a player at a point.
    GameObject* Other(int32_t i, QoVec at) {
        GameObject* c = &records[i];
        c->charFlags = kCharFlagInUse | kCharFlagActive;
        // Position and centre coincide here, unlike in Player, so the point passed in is exactly
        // the one that the search and the aim use.
        c->pos = at;
        c->centre = at;
        return c;
    }
    static TorpedoPacket* Stock(GameObject* c) {
        return static_cast<TorpedoPacket*>(c->torpedoStock);
    }
    // The fire request is repeated in each of the n frames. The fixed 1.0 is the reload time that
    // an accepted request would set.
    void Frames(GameObject* c, int32_t n, int32_t fire = 0) {
        for (int32_t i = 0; i < n; ++i)
            Torpedo_UpdateStock(c, fire, 1.0f);
    }
    // The manager of `kind` in the level's set, holding `gizmos`.
    void Kind(GizmoManager* m, int32_t kind, std::initializer_list<GizmoBase*> gizmos) {
        for (GizmoBase* g : gizmos)
            m->gizmos.InsertAfter(g, m->gizmos.Tail());
        // The index into entries is the kind number itself, which is why the kind count is always
        // the full eight.
        entries[kind].manager = m;
        set.kinds = entries;
        set.kindCount = 8;
    }

    std::unique_ptr<GameObject[]> records;
    PadInput pads[kTorpedoRackTestCount] = {};
    CharTypeData data = {};
    CharTypeInfo type = {};
    BoltTypeRecord bolts[2] = {};
    LevelData level = {};
    WorldInfo world{};
    GizmoSet set;
    GizmoKindEntry entries[8];
    // The numbers 3 and 5 are those under which the gizmo tests register these two managers
    // through Kind.
    GizmoManager blowUpManager{nullptr, 3};
    GizmoManager secondManager{nullptr, 5};
};

// ---- The stock's frame -------------------------------------------------------------------

TEST_F(TorpedoRackTest, ALaunchRequestNeedsEveryConditionAndThenSoundsRumblesAndArms) {
    // Each case changes one thing about a character that is ready to fire. In the arming case 0.25
    // s plus this frame's 0.125 s is 0.375 s, still short of the 0.4 s arm time.
    struct Case {
        const char* name;
        void (*change)(GameObject* c, TorpedoPacket* s);
        bool fires;
    } cases[] = {
        {"ready", [](GameObject*, TorpedoPacket*) {}, true},
        {"reloading", [](GameObject* c, TorpedoPacket*) { c->torpedoReload = 0.25f; }, false},
        {"reload runs out this frame",
         [](GameObject* c, TorpedoPacket*) { c->torpedoReload = 0.125f; }, true},
        {"in flight",
         [](GameObject* c, TorpedoPacket*) {
             QoMtx m;
             QoMtxSetIdentity(&m);
             // A real bolt owned by the character is what blocks the request; the stock's own
             // in-flight flag is not touched here.
             Bolt_Fire(c, &c->pos, &m, 0, 0);
         },
         false},
        {"arming", [](GameObject*, TorpedoPacket* s) { s->armTime = 0.25f; }, false},
        {"inactive", [](GameObject* c, TorpedoPacket*) { c->inactive = 1; }, false},
        {"context without the bit", [](GameObject* c, TorpedoPacket*) { c->ctx.contextId = 3; },
         false},
        {"context with the bit",
         [](GameObject* c, TorpedoPacket*) {
             c->ctx.contextId = 3;
             CharContext_Row(3)->ctxFlags |= kCtxFlagTorpedoFire;
         },
         true},
        {"a player's character under AI",
         [](GameObject* c, TorpedoPacket*) { c->charFlags &= ~kCharFlagPlayerControlled; }, false},
        {"no player, AI",
         [](GameObject* c, TorpedoPacket*) {
             // A character without a player may fire under AI, while the case before shows that a
             // player's character may not once control has left it.
             c->playerIndex = -1;
             c->charFlags &= ~kCharFlagPlayerControlled;
         },
         true},
        {"empty", [](GameObject*, TorpedoPacket* s) { s->count = 0; }, false},
    };
    // The context rows are a table outside the fixture, which SetUp does not rebuild. Their flags
    // are therefore saved here and put back after the loop.
    const uint32_t rowFlags = CharContext_Row(3)->ctxFlags;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Cleared before the change runs, so a case can set the bit and the next one starts
        // without it again.
        CharContext_Row(3)->ctxFlags = rowFlags & ~kCtxFlagTorpedoFire;
        GameObject* c = Player();
        c->pos = {1.0f, 2.0f, 3.0f};
        c->centre = {1.0f, 2.5f, 3.0f};
        k.change(c, Stock(c));
        // Read after the change, since one case removes the player, and the hint is expected only
        // where there is one.
        const int8_t player = c->playerIndex;
        Torpedo_UpdateStock(c, 1, 0.75f);
        EXPECT_EQ(Sfx_PlayRecord.calls, k.fires ? 1 : 0);
        // The request leaves its mark in two places, the state flag and torpedoFiring, and a
        // refused one must leave neither.
        EXPECT_EQ((c->stateFlags1 & kCharState1TorpedoFire) != 0, k.fires);
        EXPECT_EQ(c->torpedoFiring, k.fires ? 1 : 0);
        if (k.fires) {
            EXPECT_EQ(Sfx_PlayRecord.sound, kTorpedoLaunchSound);
            // The sound comes from the centre at 2.5, not from the feet at 2.0.
            EXPECT_FLOAT_EQ(Sfx_PlayRecord.position.y, 2.5f);
            EXPECT_EQ(Rumble_Record.pad, Player_RumblePad(10));
            EXPECT_FLOAT_EQ(Rumble_Record.strength, 0.25f);
            EXPECT_EQ(Rumble_Record.ticks, 2);
            // The reload time is the third argument of the update. It was counted down before the
            // test for readiness, which is why a rest of 0.125 s still fires in this frame.
            EXPECT_FLOAT_EQ(c->torpedoReload, 0.75f);
            EXPECT_EQ(Hint_ShowRecord.calls, player >= 0 ? 1 : 0);
            EXPECT_EQ(Stock(c)->count, 2) << "the animation launches";
        }
        // A launch request leaves sounds, rumbles and timers behind, so the next case needs the
        // whole fixture rebuilt.
        TearDown();
        SetUp();
    }
    CharContext_Row(3)->ctxFlags = rowFlags;
}

TEST_F(TorpedoRackTest, AStockOverItsCapacityDropsTheExtraTorpedoesWithAPuffEach) {
    GameObject* c = Player(0, 5);
    for (int32_t i = 0; i < 5; ++i)
        Stock(c)->positions[i] = {float(i), 0.0f, 0.0f};
    Torpedo_UpdateStock(c, 0, 0.0f);
    EXPECT_EQ(Stock(c)->count, 3);
    // Five torpedoes against a capacity of 3 lose index 4 and then index 3, with one puff for
    // each; the last puff is therefore at x = 3.
    EXPECT_EQ(QoSeamCalls("Particles_EmitRotated"), 2);
    EXPECT_EQ(Emitter_LastCall.type, kTorpedoRackTestTrail);
    EXPECT_FLOAT_EQ(Emitter_LastCall.position[0], 3.0f) << "the top torpedo of each step";

    // A count above the five slots (a stray saved byte) is trimmed as well.
    Stock(c)->count = 7;
    QoSeamsResetForTests();
    Torpedo_UpdateStock(c, 0, 0.0f);
    // Seven trimmed to three gives four puffs, although only five positions exist; the stray
    // indices 5 and 6 must not be read from the array.
    EXPECT_EQ(Stock(c)->count, 3);
    EXPECT_EQ(QoSeamCalls("Particles_EmitRotated"), 4);

    // A bolt type without trail particles trims silently.
    bolts[0].trailParticle = -1;
    Stock(c)->count = 5;
    QoSeamsResetForTests();
    Torpedo_UpdateStock(c, 0, 0.0f);
    EXPECT_EQ(Stock(c)->count, 3);
    EXPECT_EQ(QoSeamCalls("Particles_EmitRotated"), 0);
}

TEST_F(TorpedoRackTest, TorpedoesReArmOneAtATimeNoCloserThanTheArmTime) {
    GameObject* c = Player(0, 0);
    Stock(c)->armTime = 0.0f;
    // Marks the stock as just received; the mark has to last until the first arm interval is over.
    Stock(c)->fresh = 1;
    c->pos = {4.0f, 0.0f, 0.0f};
    std::vector<int32_t> counts;
    for (int32_t frame = 0; frame < 16; ++frame) {
        Frames(c, 1);
        counts.push_back(Stock(c)->count);
        if (frame == 3) {
            EXPECT_EQ(Stock(c)->fresh, 0) << "cleared once the interval passed";
        }
    }
    // 0.125 s frames: four to pass 0.4 s, the torpedo on the fifth.
    const std::vector<int32_t> expected = {0, 0, 0, 0, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 3, 3};
    EXPECT_EQ(counts, expected);

    // A torpedo is added when the level of the type data or the cheat allows respawning, and the
    // character both has the get bit and is under a player's control. Dropping either of the last
    // two is enough to stop it.
    struct Case {
        bool respawn, cheat, get, player;
        bool adds;
    } cases[] = {
        {true, false, true, true, true},   {false, true, true, true, true},
        {false, false, true, true, false}, {true, false, false, true, false},
        {true, false, true, false, false},
    };
    CheatRecord record = {"CHEAT_TORPEDOES", nullptr, 0, 0};
    CheatEntry list[1] = {};
    list[0].record = &record;
    g_cheatList.entries = list;
    g_cheatList.count = 1;
    // Points the torpedo code at entry 0 of the local list, whose active field then switches the
    // cheat on and off per case.
    Torpedo_CheatIndex = 0;
    for (const Case& k : cases) {
        data.flagWords[3] = k.respawn ? kTorpedoRackTestRespawn : 0u;
        data.flagWords[0] = k.get ? kTorpedoRackTestGet : 0u;
        list[0].active = k.cheat ? 1 : 0;
        c->charFlags =
            kCharFlagInUse | kCharFlagActive | (k.player ? kCharFlagPlayerControlled : 0u);
        Stock(c)->count = 0;
        // With the interval already over, a single frame is enough to show whether the stock
        // re-arms.
        Stock(c)->armTime = kTorpedoArmTime;
        Frames(c, 1);
        EXPECT_EQ(Stock(c)->count, k.adds ? 1 : 0) << k.respawn << k.cheat << k.get << k.player;
    }
}

TEST_F(TorpedoRackTest, TheLockFirmsUpByTheFrameAndDrainsTwiceAsFastWhenTheAimMoves) {
    GameObject* c = Player(0, 1);
    GameObject* a = Other(1, {0.0f, 0.5f, 6.0f});
    std::vector<float> timers;
    Frames(c, 1);
    EXPECT_EQ(Stock(c)->target, a);
    EXPECT_EQ(Stock(c)->targetKind, kTorpedoTargetCharacter);
    // The frame that picks a target does not count towards the lock; the timer starts to grow on
    // the next one.
    EXPECT_FLOAT_EQ(c->torpedoLockTimer, 0.0f);
    EXPECT_EQ(GameMessagesActiveForTests(), 0) << "no marker before the lock has firmed";
    for (int32_t i = 0; i < 3; ++i) {
        Frames(c, 1);
        timers.push_back(c->torpedoLockTimer);
    }
    // The timer grows by the frame time and stops at 0.25, so the third value repeats the second.
    EXPECT_EQ(timers, (std::vector<float>{0.125f, 0.25f, 0.25f}));
    ASSERT_GT(GameMessagesActiveForTests(), 0);
    EXPECT_STREQ(GameMessages_Table[GameMessages_Cursor].text, "X");
    EXPECT_FLOAT_EQ(GameMessages_Table[GameMessages_Cursor].startScale, 2.0f)
        << "4 x the level's message scale";
    EXPECT_EQ(GameMessages_Table[GameMessages_Cursor].kind, 5);
    EXPECT_FLOAT_EQ(GameMessages_Table[GameMessages_Cursor].startPosition.z, 6.0f);
    EXPECT_EQ(GameMessages_Table[GameMessages_Cursor].player, 0);
    ASSERT_NE(GameMessages_Table[GameMessages_Cursor].onFrame, nullptr)
        << "the marker follows by itself";
    // While the player's marker shows, no further one is added; it follows
    // the target, and hides once the lock has gone.
    GameMessage* marker = &GameMessages_Table[GameMessages_Cursor];
    EXPECT_EQ(marker->ownerKey, 0) << "found again by its player";
    // Two more frames with a firm lock must not raise this number, or the table would fill up with
    // markers for one target.
    const int32_t adds = GameMessagesActiveForTests();
    Frames(c, 2);
    EXPECT_EQ(GameMessagesActiveForTests(), adds);
    // The frame callback receives nothing but the message, so the owner key has to lead it to the
    // character through this table.
    PlayerCharacters[0] = c;
    a->centre.z = 7.0f;
    marker->onFrame(marker);
    EXPECT_FLOAT_EQ(marker->currentPosition.z, 7.0f);
    EXPECT_NE(marker->currentAlpha, 0);
    // A lost lock only makes the marker invisible; the message stays in the table and shows again
    // when the timer is back.
    c->torpedoLockTimer = 0.0f;
    marker->onFrame(marker);
    EXPECT_EQ(marker->currentAlpha, 0);
    c->torpedoLockTimer = 0.25f;
    marker->onFrame(marker);
    EXPECT_NE(marker->currentAlpha, 0) << "shown again with a new lock";
    // The marker pointer into the table is not used after this; the rest of the test is about
    // timers and targets.
    GameMessagesResetForTests();
    a->centre.z = 6.0f;

    // A nearer target: the old lock drains at 2 dt, then the new one locks.
    GameObject* b = Other(2, {0.0f, 0.5f, 3.0f});
    // The drain is 2 x 0.125 = 0.25, so a full lock is gone in one frame. The old target is still
    // held in that frame, and the switch happens only once the timer stands at 0.
    Frames(c, 1);
    EXPECT_EQ(Stock(c)->target, a);
    EXPECT_FLOAT_EQ(c->torpedoLockTimer, 0.0f);
    Frames(c, 1);
    EXPECT_EQ(Stock(c)->target, b);
    Frames(c, 2);
    EXPECT_FLOAT_EQ(c->torpedoLockTimer, 0.25f);

    // Nothing to aim at: the lock drains, then goes.
    a->inactive = b->inactive = 1;
    // The same two steps apply when nothing is found: one frame to drain the lock, one to let go
    // of the target.
    Frames(c, 1);
    EXPECT_EQ(Stock(c)->target, b);
    Frames(c, 1);
    EXPECT_EQ(Stock(c)->target, nullptr);
    EXPECT_FLOAT_EQ(c->torpedoLockTimer, 0.0f);

    // A lock held while a torpedo flies stays although nothing is found.
    b->inactive = 0;
    Frames(c, 1);
    ASSERT_EQ(Stock(c)->target, b);
    b->inactive = 1;
    QoMtx m;
    QoMtxSetIdentity(&m);
    Bolt_Fire(c, &c->pos, &m, 0, 0);
    // With a bolt in flight the empty search is ignored, and the timer even firms up from 0 to
    // 0.25 in these frames; otherwise the torpedo would lose its target halfway.
    Frames(c, 3);
    EXPECT_EQ(Stock(c)->target, b);
    EXPECT_FLOAT_EQ(c->torpedoLockTimer, 0.25f);
}

// The stock is prepared so that a normal frame would trim it, count the reload down and pick a
// target. None of this may happen in mode 1, and the first frame in mode 2 does the trimming.
TEST_F(TorpedoRackTest, NothingMovesWhileTheControlModeWordIsOne) {
    GameObject* c = Player(0, 5);
    Other(1, {0.0f, 0.5f, 4.0f});
    c->torpedoReload = 0.5f;
    Game_ControlMode = 1;
    Frames(c, 4, 1);
    EXPECT_EQ(Stock(c)->count, 5);
    EXPECT_FLOAT_EQ(c->torpedoReload, 0.5f);
    EXPECT_EQ(Stock(c)->target, nullptr);
    EXPECT_EQ(Sfx_PlayRecord.calls, 0);
    EXPECT_EQ(QoSeamCallCount(), 0);
    Game_ControlMode = 2;
    Frames(c, 1);
    EXPECT_EQ(Stock(c)->count, 3);
    // And a character without a stock is left alone.
    GameObject* bare = Other(3, {});
    // The reload would have become 1.0 if the request had been accepted, so a value of 0 shows an
    // early return.
    Torpedo_UpdateStock(bare, 1, 1.0f);
    EXPECT_EQ(bare->torpedoReload, 0.0f);
}

// ---- The target search -------------------------------------------------------------------

TEST_F(TorpedoRackTest, TheCharacterSearchSkipsWhatItMayNotChooseAndWhatLiesBehind) {
    struct Case {
        const char* name;
        void (*change)(GameObject* shooter, GameObject* candidate);
        bool chosen;
    } cases[] = {
        {"in front", [](GameObject*, GameObject*) {}, true},
        {"behind", [](GameObject*, GameObject* t) { t->centre.z = -4.0f; }, false},
        {"beside",
         [](GameObject*, GameObject* t) {
             // Exactly at a right angle the facing term is 0, which still counts as in front; only
             // what lies behind is ruled out.
             t->centre = {4.0f, 0.5f, 0.0f};
         },
         true},
        {"inactive", [](GameObject*, GameObject* t) { t->inactive = 1; }, false},
        {"not placed", [](GameObject*, GameObject* t) { t->charFlags &= ~kCharFlagActive; }, false},
        {"same side",
         [](GameObject* s, GameObject* t) {
             // 0x2 and 0x3 have bit 0x2 in common and count as one side, while 0x1 and 0x2 in the
             // next case share no bit.
             s->modeFlags = 0x2;
             t->modeFlags = 0x3;
         },
         false},
        {"other side",
         [](GameObject* s, GameObject* t) {
             s->modeFlags = 0x1;
             t->modeFlags = 0x2;
         },
         true},
        {"a player's current character",
         [](GameObject*, GameObject* t) { CurrentPlayerChar[1] = t; }, false},
        {"a current character, AI shooter",
         [](GameObject* s, GameObject* t) {
             // The bar on current player characters holds for player-controlled shooters only; an
             // AI shooter may aim at them.
             CurrentPlayerChar[1] = t;
             s->charFlags &= ~kCharFlagPlayerControlled;
         },
         true},
        {"untargetable context",
         [](GameObject*, GameObject* t) {
             t->ctx.contextId = 4;
             CharContext_Row(4)->ctxFlags |= kCtxFlagNoTorpedoTarget;
         },
         false},
        {"same spawn slot", [](GameObject* s, GameObject* t) { t->spawnSlot = s->spawnSlot; },
         false},
        {"out of range", [](GameObject*, GameObject* t) { t->centre.z = 11.0f; }, false},
        {"boss fight", [](GameObject*, GameObject*) { Targeting_SetBossMode(1); }, false},
    };
    const uint32_t rowFlags = CharContext_Row(4)->ctxFlags;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        CharContext_Row(4)->ctxFlags = rowFlags & ~kCtxFlagNoTorpedoTarget;
        GameObject* s = Player(0, 1);
        GameObject* t = Other(1, {0.0f, 0.5f, 4.0f});
        k.change(s, t);
        // A start value that is no target kind proves that a failed search writes the none kind
        // instead of leaving the caller's variable alone.
        int32_t kind = -5;
        // The range is passed as a square: 100 reaches 10 units, so the candidate at z = 11, with
        // at least 121, is out.
        void* found = Torpedo_FindTarget(&world, &s->pos, 100.0f, &kind, s);
        EXPECT_EQ(found, k.chosen ? t : nullptr);
        EXPECT_EQ(kind, k.chosen ? kTorpedoTargetCharacter : kTorpedoTargetNone);
        TearDown();
        SetUp();
    }
    CharContext_Row(4)->ctxFlags = rowFlags;
    // Without an origin the search gives up at once, and the kind pointer may be null as well.
    EXPECT_EQ(Torpedo_FindTarget(&world, nullptr, 100.0f, nullptr, &records[0]), nullptr);
}

TEST_F(TorpedoRackTest, CharactersScoreByDistanceLessTheirFacing) {
    GameObject* s = Player(0, 1);
    // At equal distance the one straight ahead wins; a nearer one aside
    // still beats a farther one ahead.
    GameObject* aside = Other(1, {3.0f, 0.0f, 0.0f});
    // Both start 3 units away. The facing term takes off up to 7, so the one ahead scores 9 - 7 =
    // 2 against 9 - 0 = 9, and the lower score wins.
    GameObject* ahead = Other(2, {0.0f, 0.0f, 3.0f});
    EXPECT_EQ(Torpedo_FindTarget(&world, &s->pos, 100.0f, nullptr, s), ahead);
    ahead->centre.z = 3.2f;  // 10.24 - 7 = 3.24 against 9 - 0
    EXPECT_EQ(Torpedo_FindTarget(&world, &s->pos, 100.0f, nullptr, s), ahead);
    ahead->centre.z = 4.2f;  // 17.64 - 7 = 10.64 against 9
    EXPECT_EQ(Torpedo_FindTarget(&world, &s->pos, 100.0f, nullptr, s), aside);
}

TEST_F(TorpedoRackTest, BlowUpGizmosScoreByFacingAndBossFightsPassOverLowOnes) {
    // The blow-up search finds its gizmo kind through this entry, so it has to match the number
    // given to Kind below.
    Gizmo_LinkedKindIndex[2] = 3;
    GizQuarry_Readers = {TorpedoRackTest_targetable, TorpedoRackTest_reach,
                         TorpedoRackTest_behaviour, TorpedoRackTest_special};
    GizmoBase front, slanted, off;
    front.position = {0.0f, 0.0f, 4.0f};
    // 2.4 squared plus 3.2 squared is 5.76 + 10.24 = 16, the same as for front, so only the facing
    // can decide between them.
    slanted.position = {2.4f, 0.0f, 3.2f};  // the same distance, less in front
    off.position = {0.0f, 0.0f, 1.0f};
    front.params[0] = slanted.params[0] = 1;
    // The slanted gizmo goes in first, so front cannot win merely by its place in the list. off is
    // the nearest of the three, but its targetable bit is not set.
    Kind(&blowUpManager, 3, {&slanted, &front, &off});
    GameObject* s = Player(0, 1);
    Other(1, {0.0f, 0.5f, 2.0f});  // a character nearer still
    int32_t kind = 0;
    // Gizmo: 16 + 0 = 16; character: 4.0625 - 7 -> 0.
    EXPECT_EQ(Torpedo_FindTarget(&world, &s->pos, 100.0f, &kind, s), &records[1]);
    records[1].inactive = 1;
    EXPECT_EQ(Torpedo_FindTarget(&world, &s->pos, 100.0f, &kind, s), &front);
    EXPECT_EQ(kind, kTorpedoTargetBlowUp);

    // A gizmo behind is never chosen.
    front.position.z = -4.0f;
    slanted.position.z = -3.2f;
    EXPECT_EQ(Torpedo_FindTarget(&world, &s->pos, 100.0f, &kind, s), nullptr);
    front.position.z = 4.0f;
    slanted.position.z = 3.2f;

    // AI shooters do not aim at blow-up gizmos.
    s->charFlags &= ~kCharFlagPlayerControlled;
    EXPECT_EQ(Torpedo_FindTarget(&world, &s->pos, 100.0f, &kind, s), nullptr);
    s->charFlags |= kCharFlagPlayerControlled;

    // In a boss fight a gizmo less than 0.3 above the origin is all but
    // passed over, and characters are not searched.
    records[1].inactive = 0;
    Targeting_SetBossMode(1);
    GizmoBase high;
    // At y = 0.5 this one clears the 0.3 limit and wins although it is farther away than front,
    // which lies level with the origin.
    high.position = {0.0f, 0.5f, 6.0f};
    high.params[0] = 1;
    blowUpManager.gizmos.InsertAfter(&high, blowUpManager.gizmos.Tail());
    EXPECT_EQ(Torpedo_FindTarget(&world, &s->pos, 100.0f, &kind, s), &high);
    EXPECT_EQ(kind, kTorpedoTargetBlowUp);
    // The squared distance of high is 36 + 0.25 = 36.25, just over the limit. front would be in
    // range, but as a low gizmo in a boss fight it is not taken instead.
    EXPECT_EQ(Torpedo_FindTarget(&world, &s->pos, 36.0f, &kind, s), nullptr) << "out of range";
    Targeting_SetBossMode(0);
    EXPECT_EQ(Torpedo_FindTarget(&world, &s->pos, 100.0f, &kind, s), &records[1]);
}

TEST_F(TorpedoRackTest, GizmosOfTheSecondKindNeedTheirFlagsASceneObjectAndTheBehaviourBit) {
    // The second kind has its own index variable, separate from the linked kind table that the
    // blow-up gizmos use.
    GizKind_TorpedoTarget = 5;
    GizQuarry_Readers = {TorpedoRackTest_targetable, TorpedoRackTest_reach,
                         TorpedoRackTest_behaviour, TorpedoRackTest_special};
    SceneObject shownBy;
    ZuboSpecial special;
    special.SetPosition(QoVec{0.0f, 0.0f, -3.0f});  // no facing rule for this kind
    GizmoBase g;
    g.levelObject = &special;
    g.params[1] = int16_t(0x8000);  // behaviour 0x80000
    Kind(&secondManager, 5, {&g});
    GameObject* s = Player(0, 1);
    // The first case meets all conditions: visible, active, neither marked nor dynamic, a scene
    // object, and behaviour bit 0x80000. Each later one breaks a single condition; 0x4000, for
    // example, is read as 0x40000 and misses the bit.
    struct Case {
        uint16_t flags;
        int16_t behaviour;
        bool scene;
        bool chosen;
    } cases[] = {
        {kGizmoVisible | kGizmoActive, int16_t(0x8000), true, true},
        {kGizmoVisible, int16_t(0x8000), true, false},
        {kGizmoVisible | kGizmoActive | kGizmoMarked, int16_t(0x8000), true, false},
        {kGizmoVisible | kGizmoActive | kGizmoDynamic, int16_t(0x8000), true, false},
        {kGizmoVisible | kGizmoActive, 0x4000, true, false},
        {kGizmoVisible | kGizmoActive, int16_t(0x8000), false, false},
    };
    for (const Case& k : cases) {
        g.flags = k.flags;
        g.params[1] = k.behaviour;
        special.sceneObject = k.scene ? &shownBy : nullptr;
        int32_t kind = 0;
        EXPECT_EQ(Torpedo_FindTarget(&world, &s->pos, 100.0f, &kind, s), k.chosen ? &g : nullptr)
            << k.flags << " " << k.behaviour << k.scene;
        EXPECT_EQ(kind, k.chosen ? kTorpedoTargetGizmo : 0);
    }
    QoVec at;
    // Starts at -1 so that the expected 0 must have been written by the call.
    float radius = -1.0f;
    special.sceneObject = &shownBy;
    ASSERT_TRUE(Torpedo_TargetPoint(&g, kTorpedoTargetGizmo, &at, &radius));
    EXPECT_FLOAT_EQ(at.z, -3.0f);
    EXPECT_FLOAT_EQ(radius, 0.0f) << "an empty special has no reach";

    // A builder-made gizmo holds a builder piece: the kind's reader answers
    // no special, and the piece is never read as one.
    int32_t piece[1] = {};
    g.flags = kGizmoVisible | kGizmoActive;
    g.params[1] = int16_t(0x8000);
    g.params[2] = 1;
    g.levelObject = piece;
    EXPECT_EQ(Torpedo_FindTarget(&world, &s->pos, 100.0f, nullptr, s), nullptr);
    EXPECT_FALSE(Torpedo_TargetPoint(&g, kTorpedoTargetGizmo, &at, &radius));
    // piece is destroyed before g, as it was declared later, so the gizmo lets go of the pointer
    // first.
    g.levelObject = nullptr;
}

TEST_F(TorpedoRackTest, TargetPointsByKind) {
    GameObject* t = Other(1, {1.0f, 2.0f, 3.0f});
    t->radius = 0.75f;
    TorpedoObjectTarget object = {{4.0f, 5.0f, 6.0f}, 1.5f};
    GizmoBase blowUp;
    blowUp.position = {7.0f, 8.0f, 9.0f};
    // The reach of a blow-up gizmo comes from this reader, which gives 1.0; characters and plain
    // object targets carry their own radius.
    GizQuarry_Readers.blowUpReach = TorpedoRackTest_reach;
    struct Case {
        void* target;
        int32_t kind;
        bool known;
        float x, radius;
    } cases[] = {
        {t, kTorpedoTargetCharacter, true, 1.0f, 0.75f},
        {&object, kTorpedoTargetObject, true, 4.0f, 1.5f},
        {&blowUp, kTorpedoTargetBlowUp, true, 7.0f, 1.0f},
        {t, 0, false, 0.0f, 0.0f},
        {t, 9, false, 0.0f, 0.0f},
        {nullptr, kTorpedoTargetCharacter, false, 0.0f, 0.0f},
    };
    // An unknown kind fails even with a valid pointer, and a known kind fails with a null one.
    // Callers must test the answer before they use the point or radius.
    for (const Case& k : cases) {
        QoVec at = {};
        float radius = 0.0f;
        EXPECT_EQ(Torpedo_TargetPoint(k.target, k.kind, &at, &radius), k.known) << k.kind;
        if (k.known) {
            EXPECT_FLOAT_EQ(at.x, k.x);
            EXPECT_FLOAT_EQ(radius, k.radius);
        }
    }
}

// ---- The chain ---------------------------------------------------------------------------

TEST_F(TorpedoRackTest, TheChainTrailsBehindAndTheNewestSlidesIntoPlace) {
    GameObject* c = Player(0, 2);
    c->centre = {0.0f, 1.0f, 0.0f};
    c->heading = 0;
    TorpedoPacket* s = Stock(c);
    // Angles are 16-bit with 0x10000 as the full turn, so 0x8000 is straight behind a heading of
    // 0, and the chain has no swing left to make.
    s->yaw[0] = s->yaw[1] = 0x8000;  // already behind
    s->positions[1] = {5.0f, 1.0f, 5.0f};
    s->armTime = 0.0f;
    Torpedo_UpdateChain(c);
    // Torpedo 0 sits 3 R behind the centre, a little lower.
    EXPECT_NEAR(s->positions[0].z, -1.5f, 1e-3f);
    EXPECT_NEAR(s->positions[0].y, 0.925f, 1e-3f);
    EXPECT_NEAR(s->positions[1].x, 5.0f, 1e-3f) << "at arm time 0 the newest has not moved yet";
    s->armTime = 0.2f;  // half way: half the distance
    Torpedo_UpdateChain(c);
    // 0.2 of the 0.4 s arm time is half: from x = 5 towards x = 0 the torpedo has come to 2.5.
    EXPECT_NEAR(s->positions[1].x, 2.5f, 1e-2f);
    s->armTime = kTorpedoArmTime;
    Torpedo_UpdateChain(c);
    // Each further torpedo adds 1.25 R: 1.5 + 0.625 = 2.125.
    EXPECT_NEAR(s->positions[1].z, -2.125f, 1e-3f) << "3 R + 1.25 R behind";

    // The angles chase the one ahead; the first chases the heading's back.
    c->heading = 0x4000;
    GameFrameTime = 0.1f;
    Torpedo_UpdateChain(c);
    // Rate 5 over 0.1 s: half the way.
    EXPECT_EQ(s->yaw[0], 0xA000u);
    EXPECT_EQ(s->yaw[1], 0x9000u) << "chases torpedo 0 as it now is";

    // With the game's trail particles each torpedo emits them.
    Torpedo_TrailParticle = 12;
    QoSeamsResetForTests();
    Torpedo_UpdateChain(c);
    EXPECT_EQ(QoSeamCalls("Particles_EmitRotated"), 2);
    EXPECT_EQ(Emitter_LastCall.type, 12);
}

TEST_F(TorpedoRackTest, AnAICarrierHandsOneTorpedoAFrameToPlayersNearItsTopTorpedo) {
    GameObject* carrier = Other(4, {0.0f, 0.0f, 0.0f});
    carrier->torpedoStock = TorpedoPacket_Take();
    TorpedoPacket* cs = Stock(carrier);
    cs->count = 3;
    // Without this flag a carrier keeps its torpedoes, however near the players come.
    cs->flags |= kTorpedoHandsOver;
    cs->armTime = kTorpedoArmTime;
    cs->yaw[0] = cs->yaw[1] = cs->yaw[2] = 0x8000;  // settled behind: the chain stays put
    GameObject* p0 = Player(0, 0);
    GameObject* p1 = Player(1, 0);
    PlayerCharacters[0] = p0;
    PlayerCharacters[1] = p1;
    GameFrameTime = 0.5f;
    // Both players stand where the carrier's top torpedo will be.
    Torpedo_UpdateChain(carrier);
    const QoVec top = cs->positions[2];
    p0->centre = p1->centre = top;
    std::vector<int32_t> got;
    for (int32_t frame = 0; frame < 4; ++frame) {
        Torpedo_UpdateChain(carrier);
        // Packs both counts into one number: the tens are player 0's torpedoes, the units player
        // 1's.
        got.push_back(Stock(p0)->count * 10 + Stock(p1)->count);
        // Keep the players on the carrier's top torpedo.
        if (cs->count > 0)
            p0->centre = p1->centre = cs->positions[cs->count - 1];
    }
    // One a frame, first player 0; then player 1 while player 0 waits its
    // 2.0 s; then player 0 again once its pass-on time has run out.
    EXPECT_EQ(got, (std::vector<int32_t>{10, 11, 11, 11}));
    // Two of three are gone after four frames; both players are then waiting, because only a
    // player's own chain update counts its pass-on time down, not the carrier's.
    EXPECT_EQ(cs->count, 1);
    EXPECT_EQ(Stock(p0)->fresh, 1);
    EXPECT_FLOAT_EQ(Stock(p1)->passOnTime, 2.0f);
    for (int32_t frame = 0; frame < 4; ++frame)
        Torpedo_UpdateChain(p0);  // its own frames count its pass-on time down
    // Four frames of 0.5 s use up the 2.0 s exactly.
    EXPECT_FLOAT_EQ(Stock(p0)->passOnTime, 0.0f);
    Torpedo_UpdateChain(carrier);
    EXPECT_EQ(Stock(p0)->count, 2);
    EXPECT_EQ(cs->count, 0);

    // Only within 2.0 across the ground; the height does not count.
    cs->count = 1;
    Stock(p0)->passOnTime = Stock(p1)->passOnTime = 0.0f;
    // 2.1 across the ground is just too far. Taking off 0.2 brings player 0 to 1.9, which is
    // enough despite a height of 50.
    p0->centre = p1->centre = {cs->positions[0].x + 2.1f, 50.0f, cs->positions[0].z};
    Torpedo_UpdateChain(carrier);
    EXPECT_EQ(cs->count, 1);
    p0->centre.x -= 0.2f;
    Torpedo_UpdateChain(carrier);
    EXPECT_EQ(cs->count, 0);
}

// ---- Launch, flight and end --------------------------------------------------------------

TEST_F(TorpedoRackTest, ALaunchFiresTheTopTorpedoAlongTheAim) {
    GameObject* c = Player(0, 2);
    // With two in stock the top torpedo is index 1, and its place in the chain becomes the bolt's
    // starting point.
    Stock(c)->positions[1] = {1.0f, 2.0f, 3.0f};
    c->heading = 0x4000;  // facing +x
    ASSERT_EQ(Torpedo_Launch(c), 1);
    const Bolt* b = Bolt_FindLive(0, 0, c, 0, 0);
    ASSERT_NE(b, nullptr);
    EXPECT_FLOAT_EQ(b->position.z, 3.0f);
    EXPECT_NEAR(b->velocity.x, 10.0f, 1e-3f);
    EXPECT_EQ(b->behaviour & (kBoltHoming | kBoltTorpedo), kBoltHoming | kBoltTorpedo);
    // The launch takes the torpedo off the stock itself; the earlier request had left the count
    // alone.
    EXPECT_EQ(Stock(c)->count, 1);
    EXPECT_NE(Stock(c)->flags & kTorpedoInFlight, 0);
    EXPECT_EQ(Hint_ShowRecord.hint, kTorpedoRackTestHint);

    // The override type wins; without any type, or an empty stock, nothing.
    c->torpedoBoltOverride = 1;
    // The first bolt is still live, yet this launch succeeds: the rule of one torpedo in flight is
    // kept by the request in Torpedo_UpdateStock, not here.
    ASSERT_EQ(Torpedo_Launch(c), 1);
    EXPECT_NE(Bolt_FindLive(1, 0, c, 0, 0), nullptr);
    EXPECT_EQ(Torpedo_Launch(c), 0) << "empty";
    Stock(c)->count = 1;
    c->torpedoBoltOverride = -1;
    data.torpedoType = -1;
    EXPECT_EQ(Torpedo_Launch(c), 0);
    data.torpedoType = 0;
    BoltType_RecordCount = 0;
    EXPECT_EQ(Torpedo_Launch(c), 0) << "a missing bolt type fires nothing";
    // Both failed launches leave the last torpedo in the stock, so the bolt type must be settled
    // before the count goes down.
    EXPECT_EQ(Stock(c)->count, 1);
}

TEST_F(TorpedoRackTest, SteeringTurnsTowardsTheTargetAsTheBoltAges) {
    GameObject* c = Player(0, 0);
    GameObject* t = Other(1, {10.0f, 0.0f, 0.0f});  // off to the right
    Stock(c)->target = t;
    Stock(c)->targetKind = kTorpedoTargetCharacter;
    Bolt b = {};
    b.owner = c;
    b.type = 0;
    b.speed = 10.0f;
    b.velocity = {0.0f, 0.0f, 10.0f};
    // Shorter than the flight to the target: 10 units at speed 10 need about 1 s, so the bolt
    // would end on its way unless steering moved its end time.
    b.endTime = 0.5f;
    // At age 0 the turn rate is 0.
    Torpedo_Steer(&b, Stock(c));
    EXPECT_NEAR(b.velocity.z, 10.0f, 1e-3f);
    EXPECT_FLOAT_EQ(b.endTime, 1.05f) << "stretched to the time to reach";
    EXPECT_NE(Stock(c)->flags & kTorpedoLockedOn, 0);
    // At age 0.2 of a 2 s life: (sin(0xC000 + 1638) + 1) x 0.2 x 500 x dt,
    // about 0.154 of the quarter turn this frame.
    b.age = 0.2f;
    Torpedo_Steer(&b, Stock(c));
    // 0.154 of 90 degrees is about 13.9 degrees; 10 x sin gives 2.39 and 10 x cos gives 9.71. The
    // velocity is turned, not rescaled.
    EXPECT_NEAR(b.velocity.x, 2.39f, 0.05f);
    EXPECT_NEAR(b.velocity.z, 9.71f, 0.05f);
    // Later it turns fully within the frame.
    b.age = 1.0f;
    Torpedo_Steer(&b, Stock(c));
    EXPECT_NEAR(b.velocity.x, 10.0f, 0.05f);
    EXPECT_NEAR(b.velocity.z, 0.0f, 0.05f);
    EXPECT_GT(b.velocity.y, 0.0f) << "aimed a little high";
    EXPECT_NEAR(b.direction.x, 1.0f, 1e-2f);

    // A tiny life time (bolt-type data) cannot overflow the turn's phase.
    bolts[0].lifeTime = 1e-9f;
    b.age = 5.0f;
    // Age over life time is five billion here, too much for an integer angle unless it is limited
    // first. The check is that the velocity keeps its length of 10.
    Torpedo_Steer(&b, Stock(c));
    EXPECT_NEAR(std::sqrt(b.velocity.x * b.velocity.x + b.velocity.y * b.velocity.y +
                          b.velocity.z * b.velocity.z),
                10.0f, 1e-3f);
    bolts[0].lifeTime = 2.0f;
    b.age = 1.0f;

    // As a bolt behaviour: steered, and the frame's position kept as the
    // previous one unless the bolt has stopped.
    b.position = {1.0f, 0.0f, 0.0f};
    b.prevPosition = {};
    Torpedo_UpdateHoming(&b);
    EXPECT_FLOAT_EQ(b.prevPosition.x, 1.0f);
    // A stopped bolt keeps its old previous position: 1.0 stays although the position has moved on
    // to 2.0.
    b.behaviour = kBoltStopped;
    b.position.x = 2.0f;
    Torpedo_UpdateHoming(&b);
    EXPECT_FLOAT_EQ(b.prevPosition.x, 1.0f);
    b.position = {};

    // A pending bounce stops the steering.
    Stock(c)->flags |= kTorpedoBouncePending;
    b.velocity = {0.0f, 0.0f, 10.0f};
    Torpedo_Steer(&b, Stock(c));
    // The target is still set and off to the side, so an unchanged velocity shows that the pending
    // bounce comes before steering.
    EXPECT_FLOAT_EQ(b.velocity.z, 10.0f);

    // Without a target a dropping bolt falls at first, later it holds the
    // shooter's height.
    Stock(c)->flags = 0;
    Stock(c)->target = nullptr;
    // The former target is made inactive too, so that no search could offer it again.
    t->inactive = 1;
    bolts[0].drop = 1;
    b.age = 0.0f;
    b.velocity = {0.0f, 0.0f, 10.0f};
    Torpedo_Steer(&b, Stock(c));
    EXPECT_FLOAT_EQ(b.velocity.y, -2.0f);
    b.age = 0.5f;
    b.position.y = -3.0f;  // the shooter's centre is 3.5 higher
    GameFrameTime = 0.1f;
    Torpedo_Steer(&b, Stock(c));
    // The fall of -2 is corrected by at most 10 x 0.1 = 1 in this frame, which gives -1 although
    // the shooter's height is still 3.5 away.
    EXPECT_FLOAT_EQ(b.velocity.y, -1.0f) << "at most 10 a second";
}

TEST_F(TorpedoRackTest, ABounceReflectsAtFourFifthsAndTheFlightEndsAfterTenSeconds) {
    GameObject* c = Player(0, 0);
    TorpedoPacket* s = Stock(c);
    Torpedo_BounceParticle = 9;
    Bolt* b = nullptr;
    QoMtx m;
    QoMtxSetIdentity(&m);
    // Fired through the bolt system, not built on the stack, so that its live mark can be followed
    // until the flight ends.
    b = Bolt_Fire(c, &c->pos, &m, 0, 0);
    ASSERT_NE(b, nullptr);
    b->velocity = {3.0f, -4.0f, 0.0f};
    b->speed = 5.0f;
    b->length = 0.5f;
    b->age = 1.0f;
    // Age and end time are equal, so without a small extension the bounce would coincide with the
    // bolt's natural end.
    b->endTime = 1.0f;
    s->flags = kTorpedoBouncePending;
    s->bounceNormal = {0.0f, 1.0f, 0.0f};

    // A blocked path: no bounce.
    static float TorpedoRackTest_tested;
    Bolt_PathHook = [](Bolt*, float d) {
        TorpedoRackTest_tested = d;
        return 1;
    };
    Torpedo_UpdateFlight(b);
    EXPECT_FLOAT_EQ(TorpedoRackTest_tested, 1.0f) << "twice the bolt's length";
    EXPECT_FLOAT_EQ(b->velocity.y, -4.0f);

    Bolt_PathHook = nullptr;
    // The blocked attempt left the bounce pending, so the same request is carried out now that the
    // path is free.
    Torpedo_UpdateFlight(b);
    // Reflecting (3, -4, 0) about the upward normal gives (3, 4, 0); four fifths of it is (2.4,
    // 3.2, 0), with a speed of 4.
    EXPECT_NEAR(b->velocity.x, 2.4f, 1e-5f);
    EXPECT_NEAR(b->velocity.y, 3.2f, 1e-5f);
    EXPECT_FLOAT_EQ(b->speed, 4.0f);
    EXPECT_EQ(s->flags & kTorpedoBouncing, kTorpedoBouncing);
    // The end time is moved to just past the present age, 1.0 + 0.0001.
    EXPECT_FLOAT_EQ(b->endTime, 1.0001f);
    EXPECT_EQ(g_particlesLastEmit.type, 9);
    EXPECT_EQ(g_particlesLastEmit.count, 60);

    // The bounce lasts 0.2 s.
    GameFrameTime = 0.125f;
    // After one frame of 0.125 s the bounce is still on; the second brings it to 0.25 s, past the
    // 0.2 s limit, and clears both flags and the normal.
    Torpedo_UpdateFlight(b);
    EXPECT_NE(s->flags & kTorpedoBouncing, 0);
    Torpedo_UpdateFlight(b);
    EXPECT_EQ(s->flags & (kTorpedoBouncing | kTorpedoBouncePending), 0);
    EXPECT_FLOAT_EQ(s->bounceNormal.y, 0.0f);
    EXPECT_TRUE(b->live);

    // The limit itself is still allowed; the flight ends only when the age is above 10.
    b->age = 10.0f;
    Torpedo_UpdateFlight(b);
    EXPECT_TRUE(b->live) << "not yet";
    b->age = 10.01f;
    Torpedo_UpdateFlight(b);
    EXPECT_FALSE(b->live);
    EXPECT_EQ(Bolt_Record.explosions, 1);
}

TEST_F(TorpedoRackTest, TheEndHitsATargetWithinReachThenJuddersAndRumbles) {
    // Distances are measured against the target's radius of 0.5. Beyond ten seconds even a bolt
    // right on its target does not hit, and only then does the quiet type also leave out the
    // judder and rumble.
    struct Case {
        const char* name;
        float distance, age;
        int32_t type;
        bool hit, judder;
    } cases[] = {
        {"within reach", 0.25f, 2.0f, 0, true, true},
        {"missed", 2.0f, 2.0f, 0, false, true},
        {"too old", 0.0f, 10.5f, 0, false, true},
        {"too old, quiet type", 0.0f, 10.5f, 1, false, false},
        {"quiet type in time", 0.25f, 2.0f, 1, true, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        GameObject* c = Player(0, 0);
        GameObject* t = Other(1, {0.0f, 0.0f, 5.0f});
        TorpedoPacket* s = Stock(c);
        s->target = t;
        s->targetKind = kTorpedoTargetCharacter;
        s->flags = kTorpedoInFlight | kTorpedoLockedOn | kTorpedoHandsOver;
        // A bolt outside the bolt system is enough here, since owner, type, age and position
        // decide the outcome.
        Bolt b = {};
        b.owner = c;
        b.type = k.type;
        b.age = k.age;
        b.position = {0.0f, 0.0f, 5.0f - k.distance};
        Torpedo_End(&b);
        EXPECT_EQ(TorpedoRackTest_hit.calls, k.hit ? 1 : 0);
        if (k.hit) {
            EXPECT_EQ(TorpedoRackTest_hit.target, t);
            EXPECT_EQ(TorpedoRackTest_hit.kind, kTorpedoTargetCharacter);
            // The hook is given the bolt's own position, 5 - 0.25, and not the target's centre at
            // 5.
            EXPECT_FLOAT_EQ(TorpedoRackTest_hit.position.z, 4.75f);
            EXPECT_EQ(TorpedoRackTest_hit.player, 0);
        }
        EXPECT_EQ(s->target, nullptr);
        // The flight, lock and hand-over bits go, but the taken bit must remain, as the shooter
        // still holds this packet.
        EXPECT_EQ(s->flags, kTorpedoPacketTaken);
        EXPECT_FLOAT_EQ(GameCam_Main.judderAmplitude, k.judder ? 0.4f : 0.0f);
        EXPECT_EQ(GameCam_Main.judderKind, k.judder ? 2 : 0);
        EXPECT_EQ(Rumble_Record.allCalls, k.judder ? 1 : 0);
        if (k.judder) {
            EXPECT_FLOAT_EQ(Rumble_Record.allStrength, 0.7f);
        }
        TearDown();
        SetUp();
    }
}

// ---- Drawing -----------------------------------------------------------------------------

TEST_F(TorpedoRackTest, TheStockDrawsEachTorpedoWithItsBoltTypesSpecials) {
    GameObject* c = Player(0, 2);
    // The integers only lend their addresses: a special counts as present when its instance is not
    // null.
    int32_t instances[3] = {};
    bolts[0].specials[0] = {nullptr, nullptr, &instances[0]};
    bolts[0].specials[1] = {nullptr, nullptr, &instances[1]};
    bolts[0].scale = 2.0f;
    Stock(c)->positions[0] = {1.0f, 0.0f, 0.0f};
    Stock(c)->positions[1] = {2.0f, 0.0f, 0.0f};
    // The answer counts torpedoes, not draw calls: two torpedoes with two specials each make four
    // calls.
    EXPECT_EQ(Torpedo_DrawStock(c), 2);
    ASSERT_EQ(TorpedoRackTest_draws.size(), 4u);
    EXPECT_EQ(TorpedoRackTest_draws[1].handle, &bolts[0].specials[1]);
    // Drawing goes torpedo by torpedo, so the third call is the first special of torpedo 1, at x =
    // 2.
    EXPECT_FLOAT_EQ(TorpedoRackTest_draws[2].matrix.m[3][0], 2.0f);
    // Pitched a quarter turn: the z axis points down, scaled by 2.
    EXPECT_NEAR(std::fabs(TorpedoRackTest_draws[0].matrix.m[2][1]), 2.0f, 1e-4f);

    // Without a bolt type the fallback special, when the level has it.
    TorpedoRackTest_draws.clear();
    BoltType_RecordCount = 0;
    // Nothing is drawn yet, because the fallback has no instance until the next line gives it one.
    EXPECT_EQ(Torpedo_DrawStock(c), 0);
    Torpedo_FallbackSpecial = {nullptr, nullptr, &instances[2]};
    EXPECT_EQ(Torpedo_DrawStock(c), 2);
    ASSERT_EQ(TorpedoRackTest_draws.size(), 2u);
    EXPECT_EQ(TorpedoRackTest_draws[0].handle, &Torpedo_FallbackSpecial);
}

// ---- A run through scripted frames -------------------------------------------------------

TEST_F(TorpedoRackTest, APlayerArmsLocksFiresAndHitsAnEnemy) {
    GameObject* c = Player(0, 0);
    Stock(c)->armTime = 0.0f;
    // One torpedo is the limit, so the ten frames below arm it on the fifth and do not add
    // another.
    data.torpedoCapacity = 1;
    GameObject* enemy = Other(1, {0.0f, 0.5f, 8.0f});
    CurrentPlayerChar[0] = c;
    // Arm one torpedo and let the lock firm.
    Frames(c, 10);
    ASSERT_EQ(Stock(c)->count, 1);
    EXPECT_EQ(Stock(c)->target, enemy);
    EXPECT_FLOAT_EQ(c->torpedoLockTimer, 0.25f);
    EXPECT_EQ(Torpedo_DrawStock(c), 1) << "the bolt's object";

    // The request, then the firing animation's launch.
    Frames(c, 1, 1);
    EXPECT_EQ(Sfx_PlayRecord.sound, kTorpedoLaunchSound);
    // The test takes the animation's part: the request frame alone makes the sound but fires no
    // bolt.
    ASSERT_EQ(Torpedo_Launch(c), 1);
    Bolt* b = Bolt_FindLive(0, 0, c, 0, 0);
    ASSERT_NE(b, nullptr);
    // Flight: the bolt system's part (move and age) is played here, in
    // steps shorter than the target's radius.
    GameFrameTime = 1.0f / 64.0f;
    int32_t frames = 0;
    // The frame limit only keeps a bolt that never ends from hanging the test.
    while (b->live && frames < 1000) {
        // The stock's frame runs alongside the flight, as it would in play, and must keep the
        // in-flight flag while the bolt lives.
        Frames(c, 1);
        EXPECT_NE(Stock(c)->flags & kTorpedoInFlight, 0);
        Torpedo_UpdateFlight(b);
        b->position = {b->position.x + b->velocity.x * GameFrameTime,
                       b->position.y + b->velocity.y * GameFrameTime,
                       b->position.z + b->velocity.z * GameFrameTime};
        b->age += GameFrameTime;
        ++frames;
    }
    EXPECT_FALSE(b->live);
    // 9.5 units at 10 a second are 0.95 s, or about 61 frames of 1/64 s; a detour would go over
    // the limit of 70.
    EXPECT_LT(frames, 70) << "about 9.5 units at 10 a second";
    // The flight update only stops the bolt; the hit, the judder and the release of the target
    // come with this call, which the test makes itself.
    Torpedo_End(b);
    EXPECT_EQ(TorpedoRackTest_hit.calls, 1);
    EXPECT_EQ(TorpedoRackTest_hit.target, enemy);
    EXPECT_FLOAT_EQ(std::fabs(GameCam_Main.judderAmplitude), 0.4f);
    EXPECT_FLOAT_EQ(Rumble_Record.allStrength, 0.7f);
    Frames(c, 1);
    EXPECT_EQ(Stock(c)->flags & kTorpedoInFlight, 0);
}

TEST_F(TorpedoRackTest, ResettingOrDestroyingTheGizmoSetDropsLockedGizmoTargets) {
    GizmoBase gizmo;
    GameObject* enemy = Other(1, {0.0f, 0.0f, 5.0f});
    set.kinds = entries;
    set.kindCount = 8;
    // The first pass resets the set for a load, the second destroys it. Either way a stock must
    // not keep a pointer to a gizmo that is going away.
    for (int32_t pass = 0; pass < 2; ++pass) {
        TorpedoPacket* stocks[3];
        const int32_t kinds[3] = {kTorpedoTargetBlowUp, kTorpedoTargetGizmo,
                                  kTorpedoTargetCharacter};
        for (int32_t i = 0; i < 3; ++i) {
            // These stocks belong to no character, so the clearing has to go through the packet
            // pool and not through the carriers.
            ASSERT_NE(stocks[i] = static_cast<TorpedoPacket*>(TorpedoPacket_Take()), nullptr);
            stocks[i]->target =
                kinds[i] == kTorpedoTargetCharacter ? static_cast<void*>(enemy) : &gizmo;
            stocks[i]->targetKind = kinds[i];
        }
        if (pass == 0)
            Gizmos_ResetForLoad(&set, &world);
        else
            Gizmos_DestroySet(&set);
        for (int32_t i = 0; i < 2; ++i) {
            EXPECT_EQ(stocks[i]->target, nullptr) << pass;
            EXPECT_EQ(stocks[i]->targetKind, kTorpedoTargetNone) << pass;
        }
        EXPECT_EQ(stocks[2]->target, enemy) << "a character target stays";
        // Nobody else holds these packets, so they are freed here and the second pass starts with
        // an empty pool.
        TorpedoPacket_ClearPool();
    }
}

TEST_F(TorpedoRackTest, TheRegistrationListIsEmptyInThisGame) {
    EXPECT_EQ(Torpedo_RegisterAll(), 0);
    uint8_t index[2] = {};
    const uint16_t key = 7;
    // The entry with the null name ends the list and is not counted, so two are registered.
    const TorpedoRegistration list[] = {
        {"a", &index[0], &key, 3}, {"b", &index[1], &key, 4}, {nullptr, nullptr, nullptr, 0}};
    Torpedo_Registrations = list;
    EXPECT_EQ(Torpedo_RegisterAll(), 2);
    // The indices written back start at 1 and follow the order of the list, which sets them apart
    // from the initial 0.
    EXPECT_EQ(index[0], 1);
    EXPECT_EQ(index[1], 2);
}

}  // namespace
