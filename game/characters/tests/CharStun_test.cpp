// Stuns, knock-outs and whip ties on a character built in code, drawn with
// models that have chosen anims (30 frames a second: 9 frames last 0.3 s; a
// single frame is a pose without a length of its own).
#include "game/characters/CharStun.h"

#include "davade/qocore/qoseams.h"
#include "game/aiactions/ActivationActions.h"
#include "game/characters/BlastApplySeams.h"
#include "game/characters/CharAnimTable.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharHits.h"
#include "game/characters/CharResetSeams.h"
#include "game/characters/WhipTieSeams.h"
#include "game/characters/gameobject.h"
#include "game/characters/tests/charanim_fixture.h"
#include "game/characters/tests/charplacement_fixture.h"
#include "game/levels/GameConfig.h"
#include "game/maths/gamemaths.h"

#include "dovidaz/ai/AIScript.h"
#include "dovidaz/ai/AISys.h"
#include "game/characters/tests/charscript.h"
#include "game/flow/gameflow.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <vector>

namespace {

// The name lookup handed to the anim fixture. It knows no name, as these tests add their anims by
// id.
int32_t CharStunTest_idOfName(const char*) { return -1; }

// One anim for Model() to build. The length in seconds is frames / 30, and zSpeed is what the
// slide test expects back as the victim's speed.
struct StunAnim {
    int16_t id;
    uint16_t frames;
    float zSpeed;
};

// The next value Rand16 will give.
int32_t NextRand16() { return (Rand16Peek() * 9421 + 1) & 0xFFFF; }

// Holds a victim and an attacker that share one type, a world with its own AI system, and the
// models each test builds. SetUp leaves the victim in state -1 with its script in "Base"; a test
// then calls Model() to choose the anims, calls the code under test and reads the result from the
// victim's context and from State().
class CharStunTest : public CharAnimFixture {
protected:
    CharStunTest() : CharAnimFixture("char stun tests", CharStunTest_idOfName) {}

    void SetUp() override {
        // A fatal failure in the base SetUp only returns from that function; the wrapper makes
        // this one stop too, so nothing below runs on a half-built fixture.
        ASSERT_NO_FATAL_FAILURE(CharAnimFixture::SetUp());
        // Clears the seams and the random numbers before anything is set, so state left by an
        // earlier test can't leak in. The context ids follow, because the tests compare against
        // their values.
        Reset();
        CharContextIds_SetAll();
        typeFixture.Apply(&ch);
        typeFixture.Apply(&attacker);
        for (GameObject* c : {&ch, &attacker}) {
            c->self = c;
            c->ai.character = c;
            // The tests use -1 as the neutral state: no state id is in force, so a stun or
            // knock-out is not refused because of the current state.
            c->ctx.contextId = -1;
        }
        ch.index = 0;
        attacker.index = 1;
        // Straight ahead along +z, so a turn towards the attacker gives heading 0 unless a test
        // moves it.
        attacker.pos = {0.0f, 0.0f, 5.0f};
        // The character runs a script with the states the knock-outs tell
        // it of; the level's AI system holds it.
        world = WorldInfo{};
        world.aiSys = &ai;
        WorldInfo_Current = &world;
        StartScript(kCharStunTestScript);
    }
    // The character on a script compiled from the text, in "Base".
    void StartScript(const char* text) {
        // Drops what was compiled before and empties the AI system, so a test can call this again
        // to put the character back in the first state. The order then matters: compile into the
        // system, link its scripts, and only then start an instance on the character.
        CharScript_Reset();
        ai = AISys{};
        AIScript* script = CharScript_Compile("stunned", text, &ai);
        ASSERT_NE(script, nullptr);
        AIScript_LinkAll(&ai);
        ASSERT_NE(AIScriptInst_Start(&ai, &ch.ai, &ch.ai.script, nullptr, nullptr, nullptr, false,
                                     script, nullptr),
                  0);
    }
    const char* State() const { return CharScript_State(ch.ai.script); }
    void TearDown() override {
        // Clears the entry pointer of each anim while the defs still own the lists. After
        // defs.clear() the same walk would read freed memory.
        for (auto& def : defs)
            for (auto& s : def->sets)
                for (CharAnimEntry* e = s->set.entries.Head(); e; e = e->Next())
                    e->anim.entry = nullptr;
        defs.clear();
        Reset();
        CharScript_Reset();
        CharContextIdsResetForTests();
        CharAnimFixture::TearDown();
    }
    // Run from both SetUp and TearDown, so a test neither inherits changed hooks, rules or random
    // state nor passes them on. It is static and touches only globals; the characters and models
    // are members of the fixture.
    static void Reset() {
        QoSeamsResetForTests();
        WhipTieSeamsResetForTests();
        CharStunResetForTests();
        CharResetSeamsResetForTests();
        BlastApplySeamsResetForTests();
        GameConfigResetForTests();
        GameRandom_Reset();
    }

    // A model of its own with the anims, given to the character.
    CharModel* Model(std::initializer_list<StunAnim> list, GameObject* c = nullptr) {
        // Each call adds a def and a model and keeps the earlier ones. They are held by
        // unique_ptr, so growing the vectors doesn't move them, and a character may still point at
        // an older model while a new one is built.
        defs.push_back(std::make_unique<CharModelFixtureDef>(true, std::initializer_list<int>{}));
        // The base fixture's helpers add entries to its current set, so that set is swapped for
        // the new def's while the list is added and put back afterwards.
        CharAnimSet* saved = set;
        set = defs.back()->AddSet(0);
        for (const StunAnim& a : list)
            Data(AddEntry(a.id, a.frames))->zSpeed = a.zSpeed;
        // Built after the last entry is in, because the table is made from the entries the def
        // holds at that moment.
        defs.back()->def.BuildAnimTable();
        set = saved;
        models.push_back(
            std::make_unique<CharModel>(CharModel{0, kCharModelLoaded, 0, &defs.back()->def}));
        (c ? c : &ch)->model = models.back().get();
        return models.back().get();
    }

    // "BeenDeactivated" has a condition that is always true and leads to "KnockedOut". Ending in
    // "KnockedOut" therefore shows two things: the script was told of the knock-out, and it was
    // also run once. The whip tie states have no way out, so they stay visible to State().
    static constexpr const char* kCharStunTestScript = R"(
STATE Base
{
}
STATE BeenDeactivated
{
    CONDITIONS
    {
        IF AlwaysTrue = 1 goto KnockedOut
    }
}
STATE KnockedOut
{
}
STATE BeenWhipTied
{
}
STATE FreeWhipTied
{
}
)";
    WorldInfo world{};
    AISys ai;
    // Both characters take their type from here, so a test that changes typeFixture.data, such as
    // the stun death chance, changes it for both after SetUp too.
    CharPlacementTypeFixture typeFixture;
    GameObject ch{};
    GameObject attacker{};
    // Owns the anim data that the models below point into, so a def has to outlive any use of its
    // model.
    std::vector<std::unique_ptr<CharModelFixtureDef>> defs;
    std::vector<std::unique_ptr<CharModel>> models;
};

// ---- Who may be stunned ---------------------------------------------------------

TEST_F(CharStunTest, RefusalsLeaveTheVictimAsItWas) {
    // Each setUp is a plain function pointer, so its lambda can't capture. That is why the value
    // the hooks return is a static.
    struct Case {
        const char* what;
        void (*setUp)(GameObject& v);
        uint32_t hitFlags;
        int32_t expected;
    };
    static bool forbid;
    const Case cases[] = {
        {"a plain victim", [](GameObject&) {}, 0, kStunStunned},
        {"frozen", [](GameObject& v) { v.ctx.contextId = int16_t(CharContextId_Frozen); }, 0,
         kStunRefused},
        {"frozen mark", [](GameObject& v) { v.frozenFlag = 1; }, 0, kStunRefused},
        {"a hit that never stuns", [](GameObject&) {}, kHitNoRandomStun, kStunRefused},
        {"never stunned", [](GameObject& v) { v.objectFlags = 0x40000; }, 0, kStunRefused},
        {"its party entry forbids it",
         [](GameObject&) { CharHook_PartyForbidsStun = [](const GameObject*) { return forbid; }; },
         0, kStunRefused},
        {"its type is unstunnable",
         [](GameObject&) { CharHook_TypeUnstunnable = [](const GameObject*) { return forbid; }; },
         0, kStunRefused},
        {"a player slot", [](GameObject& v) { v.playerIndex = 0; }, 0, kStunRefused},
        {"a player slot, hit that may stun players", [](GameObject& v) { v.playerIndex = 1; },
         kHitStunsSlots, kStunStunned},
        {"no stun state", [](GameObject&) { CharContextId_Stunned = -1; }, 0, kStunRefused},
    };
    Model({{kAnimStun, 9, 0.0f}});
    // One case sets this global id to -1, so the real value is kept here, restored before each
    // case, and restored again before the last check.
    const int32_t stunned = CharContextId_Stunned;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        forbid = true;
        // Takes out the hooks an earlier case installed. Without it the party hook would go on
        // refusing, and the later case of a player slot that may be stunned would fail.
        CharStunResetForTests();
        CharContextId_Stunned = stunned;
        ch.ctx = GameObjectContext{};
        ch.ctx.contextId = -1;
        ch.frozenFlag = 0;
        ch.objectFlags = 0;
        ch.playerIndex = -1;
        k.setUp(ch);
        // Read after setUp, because the frozen case changes the state itself and a refusal must
        // leave that state in place.
        const int16_t before = ch.ctx.contextId;
        EXPECT_EQ(Char_Stun(&ch, &attacker, 2.0f, k.hitFlags, 0, -1, 0.0f), k.expected);
        // Relies on kStunRefused being zero: any other result means the victim must now be in the
        // stunned state.
        EXPECT_EQ(ch.ctx.contextId, k.expected ? int16_t(stunned) : before);
    }
    CharContextId_Stunned = stunned;
    // The stun state id is valid again by now, so the null victim is what causes the refusal.
    EXPECT_EQ(Char_Stun(nullptr, &attacker, 2.0f, 0, 0, -1, 0.0f), kStunRefused);
}

// ---- Which anim -------------------------------------------------------------------

TEST_F(CharStunTest, TheAnimComesFromTheFamiliesTheHitAllows) {
    // Each case gives the model a few anims and names the one that must be chosen. Start anims are
    // kAnimStun + n, with the held form of the same pair at kAnimStunned + n; the whip, "takehit"
    // and stun-death anims need their kind bit and a hit that allows them.
    struct Case {
        const char* what;
        std::initializer_list<StunAnim> anims;
        uint32_t kinds;
        uint32_t hitFlags;
        bool playerAttacker;
        float deathChance;
        int32_t expectedAnim;  // -1: refused
    };
    const Case cases[] = {
        {"none of the anims", {{kAnimIdle, 9, 0.0f}}, 0xE, kHitWhip, true, 1.0f, -1},
        {"a start anim", {{kAnimStun + 2, 9, 0.0f}}, 0, 0, false, 0.0f, kAnimStun + 2},
        {"a held form alone", {{kAnimStunned + 4, 9, 0.0f}}, 0, 0, false, 0.0f, kAnimStunned + 4},
        {"the start anim before its held form",
         {{kAnimStun + 1, 9, 0.0f}, {kAnimStunned + 1, 9, 0.0f}},
         0,
         0,
         false,
         0.0f,
         kAnimStun + 1},
        {"the whip anim for a whip hit",
         {{kAnimWhipStunned, 9, 0.0f}},
         kStunKindWhip,
         kHitWhip,
         false,
         0.0f,
         kAnimWhipStunned},
        {"no whip anim without a whip hit",
         {{kAnimWhipStunned, 9, 0.0f}},
         kStunKindWhip,
         0,
         false,
         0.0f,
         -1},
        {"\"takehit\"", {{kAnimTakeHit, 9, 0.0f}}, kStunKindTakeHit, 0, false, 0.0f, kAnimTakeHit},
        {"no \"takehit\" for a slam",
         {{kAnimTakeHit, 9, 0.0f}},
         kStunKindTakeHit,
         kHitSlam,
         false,
         0.0f,
         -1},
        {"a stun-death anim for a player's blow",
         {{kAnimStunDie2, 9, 0.0f}, {kAnimStun, 9, 0.0f}},
         kStunKindDeath,
         0,
         true,
         1.0f,
         kAnimStunDie2},
        {"no stun-death anim for another's blow",
         {{kAnimStunDie2, 9, 0.0f}, {kAnimStun, 9, 0.0f}},
         kStunKindDeath,
         0,
         false,
         1.0f,
         kAnimStun},
        {"no stun-death anim without the chance",
         {{kAnimStunDie1, 9, 0.0f}, {kAnimStun, 9, 0.0f}},
         kStunKindDeath,
         0,
         true,
         0.0f,
         kAnimStun},
        {"no stun-death anim for a slam",
         {{kAnimStunDie3, 9, 0.0f}, {kAnimStun, 9, 0.0f}},
         kStunKindDeath,
         kHitSlam,
         true,
         1.0f,
         kAnimStun},
        {"the pairs when the model has no stun-death anim",
         {{kAnimStun + 9, 9, 0.0f}},
         kStunKindDeath,
         0,
         true,
         1.0f,
         kAnimStun + 9},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Every case starts from the same random state, so its result doesn't depend on how many
        // numbers the cases before it drew.
        GameRandom_Reset();
        ch.ctx = GameObjectContext{};
        ch.ctx.contextId = -1;
        Model(k.anims);
        // The chance is only ever 1.0 or 0.0, so the stun-death cases are certain either way and
        // don't hang on the number drawn.
        typeFixture.data.stunDeathChance = k.deathChance;
        attacker.charFlags = k.playerAttacker ? kCharFlagPlayerControlled : 0u;
        const int32_t result =
            Char_Stun(&ch, &attacker, 2.0f, k.hitFlags, int32_t(k.kinds), -1, 0.0f);
        if (k.expectedAnim < 0) {
            EXPECT_EQ(result, kStunRefused);
            EXPECT_EQ(ch.ctx.contextId, -1);
            continue;
        }
        // The anim's row flags decide which result is due. A stun-death anim must report
        // kStunStunnedToDeath, yet it uses the same stunned state as the others.
        const bool toDeath = (CharAnimTable_RowFlags(k.expectedAnim) & kAnimRowStunDeath) != 0;
        EXPECT_EQ(result, toDeath ? kStunStunnedToDeath : kStunStunned);
        EXPECT_EQ(ch.ctx.contextId, CharContextId_Stunned);
        EXPECT_EQ(ch.ctx.ctxAnim, k.expectedAnim);
        EXPECT_EQ(ch.anim.startAnim, k.expectedAnim);  // started at once
    }
}

TEST_F(CharStunTest, SeveralCandidatesArePickedByTheRandomNumber) {
    Model({{kAnimStun, 9, 0.0f}, {kAnimStun + 1, 9, 0.0f}, {kAnimTakeHit, 9, 0.0f}});
    for (int32_t i = 0; i < 8; ++i) {
        // Must be worked out before the stun, which draws the number itself. Peeking doesn't
        // advance the generator, so this is the value the choice will use.
        const int32_t r = NextRand16();
        const int32_t expected[3] = {kAnimStun, kAnimStun + 1, kAnimTakeHit};
        // The state isn't put back between rounds, so from the second round on this also shows
        // that a stunned victim can be stunned again.
        ASSERT_EQ(Char_Stun(&ch, nullptr, 2.0f, 0, kStunKindTakeHit, -1, 0.0f), kStunStunned);
        // Splits the 16-bit range into three bands of 0xFFFF / 3 + 1 = 21846. A number of 21845
        // gives the first candidate, 21846 the second, 43692 the third, and the top value 65535
        // still gives index 2. Without the + 1, 65535 / 21845 would be 3, past the end of the
        // array.
        EXPECT_EQ(ch.ctx.ctxAnim, expected[r / (0xFFFF / 3 + 1)]) << r;
    }
}

TEST_F(CharStunTest, AFitTimeChoosesPairsThatFitInTwoPasses) {
    struct Case {
        const char* what;
        std::initializer_list<StunAnim> anims;
        float fitTime;
        int32_t expectedAnim;
    };
    // Lengths are frames / 30, added over a pair. In the first case 30 + 30 frames are 2.0 s and
    // too long for 1.0 s, while 9 + 9 are 0.6 s and fit. In the second, 27 + 27 are 1.8 s and pass
    // only the wider limit, and 36 + 36 are 2.4 s and pass neither. In the last, 90 frames are 3.0
    // s, so no pass takes them, but the victim is stunned all the same.
    const Case cases[] = {
        {"pairs of 0.6 s fit into 1.0 s; longer ones are left out",
         {{kAnimStun, 30, 0.0f},
          {kAnimStunned, 30, 0.0f},
          {kAnimStun + 1, 9, 0.0f},
          {kAnimStunned + 1, 9, 0.0f}},
         1.0f,
         kAnimStun + 1},
        {"only longer pairs: the second pass allows up to 2.0 s",
         {{kAnimStun + 3, 27, 0.0f},
          {kAnimStunned + 3, 27, 0.0f},
          {kAnimStun + 4, 36, 0.0f},
          {kAnimStunned + 4, 36, 0.0f}},
         1.0f,
         kAnimStun + 3},
        {"a single anim counts alone",
         {{kAnimStunned + 6, 24, 0.0f}, {kAnimStun, 60, 0.0f}},
         1.0f,
         kAnimStunned + 6},
        {"an anim without a length counts the stun time",
         {{kAnimStun + 2, 1, 0.0f}, {kAnimStun + 5, 90, 0.0f}},
         2.0f,
         kAnimStun + 2},
        {"nothing fits: any pair", {{kAnimStun + 7, 90, 0.0f}}, 1.0f, kAnimStun + 7},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Model(k.anims);
        // stunTime 1.5: a pose counts 1.5 s.
        ASSERT_EQ(Char_Stun(&ch, nullptr, 1.5f, 0, 0, -1, k.fitTime), kStunStunned);
        EXPECT_EQ(ch.ctx.ctxAnim, k.expectedAnim);
    }
}

// ---- Timing, slide and facing ----------------------------------------------------------

TEST_F(CharStunTest, TheStunTimeComesFromTheAnim) {
    struct Case {
        const char* what;
        StunAnim anim;
        // When set, the anim's id is passed to Char_Stun as the anim to use, so no choice is made
        // among the model's anims.
        bool given;
        float stunTime;
        uint8_t actionKind;
        // The expected time left in the state. 15 frames give 15 / 30 = 0.5 s and 12 give 0.4 s,
        // whatever stun time was passed.
        float timer;  // -1: 1.0 to 1.5 s, drawn
    };
    // Unlike the 2.0 s the cases pass and the 0.5 s the given anim lasts, so a timer of 4.0 can
    // only have come from this rule.
    GameRules.stunTime = 4.0f;
    const Case cases[] = {
        {"a start anim lasts its length", {kAnimStun, 15, 0.0f}, false, 2.0f, 0, 0.5f},
        {"a start pose lasts the stun time", {kAnimStun, 1, 0.0f}, false, 2.0f, 0, 2.0f},
        {"a start pose without a stun time", {kAnimStun, 1, 0.0f}, false, 0.0f, 0, -1.0f},
        {"a held anim lasts its length", {kAnimStunned, 12, 0.0f}, false, 2.0f, 1, 0.4f},
        {"a held pose lasts the stun time", {kAnimStunned, 1, 0.0f}, false, 2.0f, 1, 2.0f},
        {"a given anim always lasts stun_time", {kAnimIdle, 15, 0.0f}, true, 2.0f, 1, 4.0f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Model({k.anim});
        ASSERT_EQ(Char_Stun(&ch, nullptr, k.stunTime, 0, 0, k.given ? k.anim.id : -1, 0.0f),
                  kStunStunned);
        EXPECT_EQ(ch.ctx.ctxAnim, k.anim.id);
        // Tells the two forms apart: 0 while a start anim plays, 1 for a held or a given one.
        EXPECT_EQ(ch.actionKind, k.actionKind);
        // The stun time passed in is kept here unchanged, even when the timer was taken from the
        // anim's length.
        EXPECT_FLOAT_EQ(ch.actionPhase, k.stunTime);
        if (k.timer < 0.0f) {
            EXPECT_GE(ch.ctx.ctxTimer, 1.0f);
            EXPECT_LE(ch.ctx.ctxTimer, 1.5f);
        } else {
            EXPECT_FLOAT_EQ(ch.ctx.ctxTimer, k.timer);
        }
        // A given anim is left for the caller to start.
        EXPECT_EQ(ch.anim.startAnim, k.given ? int16_t(0) : k.anim.id);
        // Cleared so that a start left over from one case can't be taken for a start in the next;
        // the given anim expects to find 0.
        ch.anim.startAnim = 0;
    }
}

TEST_F(CharStunTest, TheSlideSpeedIsAtLeastAFloorExceptForDeathsAndTakeHit) {
    struct Case {
        StunAnim anim;
        bool given;
        // A positive speed below 0.8 is raised to it, so 0.5 becomes 0.8 while 1.5 stays. Zero and
        // negative speeds become 1.0. "takehit" and a chosen stun-death anim keep their own speed,
        // 0.0 and 0.3 here, and a given anim gets no slide, even with a speed of 2.0.
        float slide;
    };
    const Case cases[] = {
        {{kAnimStun, 9, 0.5f}, false, 0.8f},     {{kAnimStun, 9, 1.5f}, false, 1.5f},
        {{kAnimStun, 9, 0.0f}, false, 1.0f},     {{kAnimStun, 9, -1.0f}, false, 1.0f},
        {{kAnimTakeHit, 9, 0.0f}, false, 0.0f},  {{kAnimStunDie1, 9, 0.3f}, true, 0.0f},
        {{kAnimStunDie1, 9, 0.3f}, false, 0.3f}, {{kAnimStun, 9, 2.0f}, true, 0.0f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(::testing::Message() << k.anim.id << " " << k.anim.zSpeed << " " << k.given);
        QoSeamsResetForTests();
        Model({k.anim});
        // With a certain chance and a player as attacker, the stun-death anim can be chosen
        // without being given, which the 0.3 case needs.
        typeFixture.data.stunDeathChance = 1.0f;
        attacker.charFlags = kCharFlagPlayerControlled;
        const uint32_t kinds = kStunKindTakeHit | kStunKindDeath;
        Char_Stun(&ch, &attacker, 2.0f, 0, int32_t(kinds), k.given ? k.anim.id : -1, 0.0f);
        ASSERT_EQ(ch.ctx.contextId, CharContextId_Stunned);
        // The slide is held in the z of the first context point.
        EXPECT_FLOAT_EQ(ch.ctx.ctxPoints[0].z, k.slide);
    }
}

TEST_F(CharStunTest, AStunThatPlaysItsAnimTurnsTheVictimToTheAttacker) {
    Model({{kAnimStun, 9, 0.0f}, {kAnimStunned + 1, 9, 0.0f}});
    struct Case {
        int16_t anim;  // the only anim the stun may take
        // Locks heading and targetHeading only. heading2 still turns to the attacker, as the
        // second case shows.
        bool headingLocked;
        bool turns;
    };
    const Case cases[] = {
        {kAnimStun, false, true}, {kAnimStun, true, true}, {kAnimStunned + 1, false, false}};
    attacker.playerIndex = 1;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.anim);
        Model({{k.anim, 9, 0.0f}});
        // All three headings start at a value that is neither 0 nor a quarter turn, so a heading
        // that was left alone can be told from one that was set.
        ch.heading = ch.heading2 = ch.targetHeading = 0x1234;
        ch.modeFlags = k.headingLocked ? kModeFlagHeadingLocked : 0u;
        ch.hoverPhase = 2;
        attacker.pos = {5.0f, 0.0f, 0.0f};  // due +x: a quarter turn
        ASSERT_EQ(Char_Stun(&ch, &attacker, 2.0f, 0, 0, -1, 0.0f), kStunStunned);
        // A full turn is 0x10000, so an attacker due +x of a victim at the origin gives 0x4000.
        // The held form, kAnimStunned + 1, has no start anim to play and leaves the victim facing
        // as it was.
        EXPECT_EQ(ch.heading2, k.turns ? 0x4000 : 0x1234);
        const uint16_t target = k.turns && !k.headingLocked ? 0x4000 : 0x1234;
        EXPECT_EQ(ch.targetHeading, target);
        EXPECT_EQ(ch.heading, target);
        EXPECT_EQ(ch.lastHitBySlot, 1);
        EXPECT_EQ(ch.hoverPhase, 2);  // kept across the stun
    }
    Char_Stun(&ch, nullptr, 2.0f, 0, 0, -1, 0.0f);
    // A stun without an attacker overwrites the slot left by the last hit, so an old player isn't
    // credited with it.
    EXPECT_EQ(ch.lastHitBySlot, -1);
}

// ---- Knock-outs ------------------------------------------------------------------------

TEST_F(CharStunTest, KnockOutRefusals) {
    struct Case {
        const char* what;
        void (*setUp)(GameObject& c);
        bool knockedOut;
    };
    // Flicker, protection and the status mask stop a knock-out only when a player controls the
    // character; the same flicker time on another character doesn't.
    const Case cases[] = {
        {"a plain character", [](GameObject&) {}, true},
        {"a flickering player",
         [](GameObject& c) {
             c.charFlags = kCharFlagPlayerControlled;
             c.flickerTime = 0.5f;
         },
         false},
        {"a protected player",
         [](GameObject& c) {
             c.charFlags = kCharFlagPlayerControlled;
             c.protectTime = 1.0f;
         },
         false},
        {"a player immune by mask",
         [](GameObject& c) {
             c.charFlags = kCharFlagPlayerControlled;
             c.statusFlags = 0x10000000;
         },
         false},
        {"a flickering character no player controls", [](GameObject& c) { c.flickerTime = 0.5f; },
         true},
        {"in a state that may not be interrupted",
         [](GameObject& c) { c.ctx.contextId = int16_t(CharContextId_Stunned); }, false},
        {"in \"Buck\"", [](GameObject& c) { c.ctx.contextId = int16_t(CharContextId_Buck); },
         false},
    };
    Model({{kAnimDeactivated, 9, 0.0f}});
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Clears the recorded calls, so the release count below is for this case alone.
        QoSeamsResetForTests();
        ch.ctx = GameObjectContext{};
        ch.ctx.contextId = -1;
        ch.charFlags = 0;
        ch.flickerTime = ch.protectTime = 0.0f;
        ch.statusFlags = 0;
        k.setUp(ch);
        const int16_t before = ch.ctx.contextId;
        EXPECT_EQ(Char_Deactivate(&ch, 5.0f, nullptr), k.knockedOut ? 1 : 0);
        EXPECT_EQ(ch.ctx.contextId, k.knockedOut ? int16_t(CharContextId_Deactivated) : before);
        // Only "Buck" and those knocked out are let go of their gizmos.
        const bool released = k.knockedOut || before == CharContextId_Buck;
        EXPECT_EQ(QoSeamCalls("Whip_ReleaseCharacter"), released ? 1 : 0);
    }
    Model({{kAnimIdle, 9, 0.0f}});
    // Back to the neutral state, so the refusal comes from the model having no knock-out anim and
    // not from the state.
    ch.ctx.contextId = -1;
    EXPECT_EQ(Char_Deactivate(&ch, 5.0f, nullptr), 0);  // no knock-out anim
    EXPECT_EQ(Char_Deactivate(nullptr, 5.0f, nullptr), 0);
}

TEST_F(CharStunTest, AKnockOutLiesForItsTimeAndALongerOneReplacesIt) {
    Model({{kAnimDeactivate, 9, 0.0f}, {kAnimDeactivated, 9, 0.0f}});
    // The slot chooses the pad that rumbles. The player-controlled flag stays clear, so the
    // protections for players don't come into it.
    ch.playerIndex = 1;
    ch.shieldOn = 1.0f;
    // A value left over from some earlier action; the knock-out has to clear it.
    ch.actionPhase = 3.0f;
    ASSERT_EQ(Char_Deactivate(&ch, 5.0f, &attacker), 1);
    EXPECT_EQ(ch.ctx.contextId, CharContextId_Deactivated);
    EXPECT_EQ(ch.ctx.ctxAnim, kAnimDeactivate);
    EXPECT_FLOAT_EQ(ch.ctx.ctxTimer, 5.0f);
    EXPECT_EQ(ch.ctx.ctxDuration, 0.0f);
    EXPECT_EQ(ch.ctx.ctxKind, 0);
    EXPECT_EQ(ch.actionPhase, 0.0f);
    EXPECT_EQ(ch.shieldOn, 1.0f);  // kept across the knock-out
    EXPECT_EQ(Rumble_Record.weakPad, Player_RumblePad(1));
    EXPECT_FLOAT_EQ(Rumble_Record.weakSeconds, 0.1f);
    // The AI is told and its script runs once at once: the state's line
    // has taken it on.
    EXPECT_STREQ(State(), "KnockedOut");

    struct Case {
        float time;
        bool replaces;
    };
    // Against 5.0 s left, 3.0 and 5.0 are refused and 10.0 is taken: a new knock-out must be
    // strictly longer than what remains.
    for (const Case& k : {Case{3.0f, false}, Case{5.0f, false}, Case{10.0f, true}}) {
        // Put back each time, because a knock-out that replaces another writes its own time here.
        ch.ctx.ctxTimer = 5.0f;
        EXPECT_EQ(Char_Deactivate(&ch, k.time, nullptr), k.replaces ? 1 : 0) << k.time;
        EXPECT_FLOAT_EQ(ch.ctx.ctxTimer, k.replaces ? k.time : 5.0f) << k.time;
    }
    // For good: nothing replaces it.
    EXPECT_EQ(Char_Deactivate(&ch, kKnockOutForGood, nullptr), 1);
    // The same time again isn't longer than what is left, so it is refused by the same rule.
    EXPECT_EQ(Char_Deactivate(&ch, kKnockOutForGood, nullptr), 0);
}

// "deactivate" wins only if it has a length. With a single frame there is nothing to play, and the
// character goes straight to the held "deactivated".
TEST_F(CharStunTest, TheKnockOutAnimAndTheAIState) {
    struct Case {
        const char* what;
        std::initializer_list<StunAnim> anims;
        int16_t anim;
    };
    const Case cases[] = {
        {"\"deactivate\" first",
         {{kAnimDeactivate, 9, 0.0f}, {kAnimDeactivated, 9, 0.0f}},
         kAnimDeactivate},
        {"a \"deactivate\" pose is not played",
         {{kAnimDeactivate, 1, 0.0f}, {kAnimDeactivated, 9, 0.0f}},
         kAnimDeactivated},
        {"\"deactivated\" alone", {{kAnimDeactivated, 9, 0.0f}}, kAnimDeactivated},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Model(k.anims);
        // Needed between cases: a character still lying for 5.0 s would refuse another 5.0 s
        // knock-out.
        ch.ctx.contextId = -1;
        ASSERT_EQ(Char_Deactivate(&ch, 5.0f, nullptr), 1);
        EXPECT_EQ(ch.ctx.ctxAnim, k.anim);
    }
    // A script without the state is not run.
    StartScript("STATE Base\n{\n}\n");
    ch.ctx.contextId = -1;
    // The knock-out itself doesn't depend on the script: it succeeds, and the script just stays
    // where it was.
    ASSERT_EQ(Char_Deactivate(&ch, 5.0f, nullptr), 1);
    EXPECT_STREQ(State(), "Base");
}

// ---- Whip ties -------------------------------------------------------------------------

TEST_F(CharStunTest, ATieBindsTheKnockedOutCharacterWhenTheWhipTakesIt) {
    Model({{kAnimDeactivated, 9, 0.0f}});
    for (int32_t answer : {1, 0}) {
        SCOPED_TRACE(answer);
        StartScript(kCharStunTestScript);
        WhipTieSeamsResetForTests();
        // Stands in for the whip's reply to the tie: 1 takes the character, 0 doesn't.
        WhipTie_Record.answer = answer;
        ch.ctx.contextId = -1;
        ASSERT_EQ(Char_Deactivate(&ch, 30.0f, nullptr), 1);
        // Set to something other than 0 so that the tie can be seen to clear it.
        ch.actionCount = 2;
        EXPECT_EQ(Char_WhipTie(&ch, 7), answer);
        // The kind, the count and the AI state are set whatever the whip answers. Only the return
        // value and the timer depend on it.
        EXPECT_EQ(ch.ctx.ctxKind, kKnockOutTied);
        EXPECT_EQ(ch.actionKind, 7);
        EXPECT_EQ(ch.actionCount, 0);
        EXPECT_EQ(WhipTie_Record.tied, &ch);
        EXPECT_STREQ(State(), "BeenWhipTied");
        // A tie that is taken cuts the 30.0 s knock-out to 1.0 s; one that isn't leaves the time
        // alone.
        EXPECT_FLOAT_EQ(ch.ctx.ctxTimer, answer ? 1.0f : 30.0f);
    }
    EXPECT_EQ(Char_WhipTie(nullptr, 7), 0);
}

TEST_F(CharStunTest, UntyingGetsTheCharacterUpKeepingItsKnockOutKind) {
    struct Case {
        const char* what;
        bool hasActivate;
        bool knockedOut;
        int8_t kind;
        // The state ids are variables filled in at run time, so the table uses -2 as a marker for
        // "Activate" and the loop compares with the real id.
        int16_t state;    // -2: "Activate"
        // The kind is carried over only from a knock-out. A character untied in another state gets
        // -1, even though its kind said it was tied.
        int8_t keptKind;  // in "Activate"
        // Follows the kind alone: a tied character's script is told even if it wasn't knocked out
        // or its model can't play "activate", and kind 2 isn't told.
        bool toldFree;    // "FreeWhipTied"
    };
    const Case cases[] = {
        {"a tied character", true, true, kKnockOutTied, -2, kKnockOutTied, true},
        {"a zapped one", true, true, 2, -2, 2, false},
        {"one in another state", true, false, kKnockOutTied, -2, -1, true},
        {"a model without \"activate\"", false, true, kKnockOutTied, -1, 0, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Starts again in "Base", so "FreeWhipTied" from one case can't satisfy the next.
        StartScript(kCharStunTestScript);
        if (k.hasActivate)
            Model({{kAnimActivate, 12, 0.0f}});
        else
            Model({{kAnimIdle, 12, 0.0f}});
        ch.ctx = GameObjectContext{};
        ch.ctx.contextId = int16_t(k.knockedOut ? CharContextId_Deactivated : -1);
        ch.ctx.ctxKind = k.kind;
        // A leftover duration, which entering "Activate" must set to 0.
        ch.ctx.ctxDuration = 3.0f;
        Char_WhipUntie(&ch);
        if (k.state == -2) {
            EXPECT_EQ(ch.ctx.contextId, CharContextId_Activate);
            EXPECT_EQ(ch.ctx.ctxAnim, kAnimActivate);
            // The timer is the length of the 12-frame "activate" anim, 12 / 30 = 0.4 s.
            EXPECT_FLOAT_EQ(ch.ctx.ctxTimer, 0.4f);
            EXPECT_EQ(ch.ctx.ctxKind, k.keptKind);
            EXPECT_EQ(ch.ctx.ctxDuration, 0.0f);
        } else {
            // Without an "activate" anim there is no getting up, and the state stays as it was.
            EXPECT_EQ(ch.ctx.contextId, -1);
        }
        EXPECT_STREQ(State(), k.toldFree ? "FreeWhipTied" : "Base");
    }
}

// The script actions that knock out: "DeActivatePlayer" for good (1e9 s),
// "WhipTie" for 5 s and then ties with the type's kind.
TEST_F(CharStunTest, TheScriptActionsKnockOutForTheirTimes) {
    Model({{kAnimDeactivated, 9, 0.0f}});
    ASSERT_EQ(AIAction_DeActivatePlayer(&ai, &ch.ai.script, &ch.ai, nullptr, 0, 1, 0.0f), 1);
    EXPECT_EQ(ch.ctx.contextId, CharContextId_Deactivated);
    EXPECT_FLOAT_EQ(ch.ctx.ctxTimer, 1e9f);

    // A tie the whip does not take leaves the knock-out's own time.
    ch.ctx.contextId = -1;
    // Cleared first, so the tied kind checked below must come from this action.
    ch.ctx.ctxKind = 0;
    WhipTie_Record.answer = 0;
    ASSERT_EQ(AIAction_WhipTie(&ai, &ch.ai.script, &ch.ai, nullptr, 0, 1, 0.0f), 1);
    EXPECT_EQ(ch.ctx.ctxKind, kKnockOutTied);
    EXPECT_EQ(WhipTie_Record.tied, &ch);
    // A tie the whip had taken would have left 1.0 here, so 5.0 is the time of the action's own
    // knock-out.
    EXPECT_FLOAT_EQ(ch.ctx.ctxTimer, 5.0f);
    const CharTypeData* data = CharType_Data(ch.type);
    // The tie kind is read from the type's data, with 0 for a type that has none.
    EXPECT_EQ(ch.actionKind, data ? data->whipTieKind : 0);
    EXPECT_STREQ(State(), "BeenWhipTied");
    // Starts from the neutral state, so the result doesn't rest on a longer knock-out replacing
    // the one still running.
    ch.ctx.contextId = -1;
    ASSERT_EQ(AIAction_SetDeActivated(&ai, &ch.ai.script, &ch.ai, nullptr, 0, 1, 0.0f), 1);
    EXPECT_FLOAT_EQ(ch.ctx.ctxTimer, 1e9f);  // no "time=": for good
}

}  // namespace
