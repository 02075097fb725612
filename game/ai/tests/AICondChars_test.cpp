// The game's conditions on characters: the shared parses, each family of
// rows over characters built in code, the none values without a creature,
// and a compiled script that looks nothing up while it runs.
#include "game/ai/AICondChars.h"
#include "game/ai/AttackTurns.h"

#include "davade/qocore/qoseams.h"
#include "davade/qofile/qofpar.h"
#include "dovidaz/ai/AICritter.h"
#include "dovidaz/ai/AIPlugs.h"
#include "dovidaz/ai/AIScript.h"
#include "dovidaz/ai/AISys.h"
#include "game/ai/AICondParse.h"
#include "game/ai/AIGameHooks.h"
#include "game/ai/AIGameTables.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharContexts.h"
#include "game/characters/CharDeaths.h"
#include "game/characters/CharSight.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/CharTypes.h"
#include "game/characters/GameObjects.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/flow/GameCamera.h"
#include "game/gizmokinds/CondGizmoSeams.h"
#include "game/gizmokinds/GizDescribe.h"
#include "game/gizmokinds/GizmoGrapple.h"
#include "game/levels/CharLists.h"
#include "game/levels/surfacetypes.h"
#include "game/maths/gamepath.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

// The position in this list is the type's index throughout the tests: 0 Guard, 1 Thief, 2 Hero, 3
// Buddy. The parse cases rely on it, for example "thief" giving 1.
constexpr const char* kCondTypeNames[] = {"Guard", "Thief", "Hero", "Buddy"};
constexpr int32_t kCondTypes = 4;
// Build fills the first four characters. The other four stay zeroed, without the in-use flag, and
// stand for free slots that the rows have to pass over.
constexpr int32_t kCondChars = 8;

// Holds a small level and runs single condition rows against it. SetUp registers the types and the
// rows, Build lays out the characters, and Eval plays the part of the script system for one row.
// The setup functions of the case tables receive the fixture by reference and change its members
// directly.
struct AICondCharsTest : ::testing::Test {
    void SetUp() override {
        // Resets before the test as well as after it, since the tables, hooks and slots are
        // globals that an earlier test may have filled.
        Reset();
        for (int32_t i = 0; i < kCondTypes; ++i) {
            types[i].fileName = kCondTypeNames[i];
            types[i].typeId = int16_t(i);
            // Links each type to its own data record, so a case that writes data[0] changes own's
            // type, data[2] the Hero's and data[3] the Buddy's.
            types[i].gameData = &data[i];
        }
        CharList_Set(types, kCondTypes);
        CharContextIds_SetAll();
        // Eval finds its rows by name through AIScript_FindCondition, so the game's table has to
        // be registered before a row is evaluated.
        AIScript_RegisterGameConditions(AIGame_Conditions);
        Build();
    }
    void TearDown() override { Reset(); }
    static void Reset() {
        AIScriptResetForTests();
        AIPlugsResetForTests();
        AIGameHooksResetForTests();
        CharListsResetForTests();
        CharContextIdsResetForTests();
        GameObjectsResetForTests();
        CharSightResetForTests();
        GameCameraResetForTests();
        CondGizmoSeamsResetForTests();
        // Takes back the kind number that Carried gives out, so a later test does not start with a
        // grapple kind set.
        GizKind_Grapple = -1;
        AICondParseResetForTests();
        QoSeamsResetForTests();
        // The slots and current players hold plain pointers into this fixture's characters, which
        // are freed with the fixture, so they are cleared here.
        Players_ClearSlots();
        CurrentPlayerChar[0] = CurrentPlayerChar[1] = nullptr;
    }
    // The level: own (a Guard), player 1 (a Hero) and player 2 (a Buddy) in
    // the first two party slots, and a Thief, all present and far apart.
    void Build() {
        // Allocates a new zeroed block and frees the old one, so pointers from an earlier Build
        // are dead and each is assigned again below. The types, their data, the camera, the layer
        // table and the grapple are not renewed here: what one case writes there is still set in
        // the cases after it, which makes the order of a table matter.
        chars.reset(new GameObject[kCondChars]());
        GameObjects = chars.get();
        NumGameObjects = kCondChars;
        // The places give round distances from own at the origin: player 1 at (3, 0, 4) is 5 away,
        // player 2 is 20 away along z, and the Thief is 6 straight up. The range cases expect
        // these numbers.
        own = Char(0, 0, {0.0f, 0.0f, 0.0f});
        p1 = Char(1, 2, {3.0f, 0.0f, 4.0f});
        p2 = Char(2, 3, {0.0f, 0.0f, 20.0f});
        thief = Char(3, 1, {0.0f, 6.0f, 0.0f});
        // Char gives everyone the player index -1, so the two players get theirs after they are
        // made.
        p1->playerIndex = 0;
        p2->playerIndex = 1;
        Players_ClearSlots();
        // The party slots and the current players are two separate lists. Both are filled because
        // some cases change one and leave the other as it is.
        PlayerCharacters[0] = CurrentPlayerChar[0] = p1;
        PlayerCharacters[1] = CurrentPlayerChar[1] = p2;
        // Clears the alert, set and sighting values that a former case wrote, so each case starts
        // without them.
        CharSightResetForTests();
    }
    GameObject* Char(int32_t i, int32_t type, QoVec at) {
        // The slot number also becomes the character's index, so the Thief in slot 3 answers to
        // bit 3 in a sight mask.
        GameObject* c = &chars[size_t(i)];
        c->charFlags = kCharFlagInUse | kCharFlagActive;
        c->type = &types[type];
        c->typeIndex = int16_t(type);
        c->index = i;
        // The zeroed block would read as real values here: player index 0 is player 1 and context
        // 0 is the state "Jump". The fields whose none value is not zero are therefore set one by
        // one.
        c->playerIndex = -1;
        c->ctx.contextId = kCharContextNone;
        c->groundBody = c->standBody = -1;
        c->layerKind = 0xFF;
        c->centre = c->pos = at;
        // With 255 the character counts as spawned; the BeenSpawned cases expect 1 for this value
        // and 0 for placement 0.
        c->ai.placementIndex = 255;
        // An opponent is stored as a pointer to its AI part, so this link leads back from there to
        // the character.
        c->ai.character = c;
        return c;
    }
    // Sets one direction only. Two characters that oppose each other need two calls, and a null b
    // clears the opponent.
    void Oppose(GameObject* a, GameObject* b) { a->ai.opponent = b ? &b->ai : nullptr; }
    // What linking and evaluating a script line does: the row's parse once,
    // then its test for the creature (own's unless given).
    float Eval(const char* name, const char* text = nullptr, bool withCreature = true) {
        const AIScriptConditionDef* row = AIScript_FindCondition(name);
        EXPECT_NE(row, nullptr) << name;
        // EXPECT_NE records the failure but goes on, so this return keeps the missing row from
        // being used. The number is one that no case expects.
        if (!row)
            return -12345.0f;
        // A row without a parse function gets a zeroed argument and has to work from the text or
        // from neither.
        AIScriptArg arg{};
        if (row->parse)
            arg = row->parse(&sys, text, nullptr);
        // Without a creature the script instance is null as well, so a row sees both missing at
        // once.
        AICreature* creature = withCreature ? &own->ai : nullptr;
        return row->test(&sys, creature ? &creature->script : nullptr, creature, text, arg);
    }

    AISys sys;
    CharTypeInfo types[kCondTypes] = {};
    CharTypeData data[kCondTypes] = {};
    std::unique_ptr<GameObject[]> chars;
    GameObject* own = nullptr;
    GameObject* p1 = nullptr;
    GameObject* p2 = nullptr;
    GameObject* thief = nullptr;
    GizmoGrapple grapple;  // carried about (held) where a row says so
    // The grapple the row's character holds, carried about.
    GizmoGrapple* Carried() {
        // The kind number 2 is written to the global and to the grapple so that the two agree.
        // Every call also sets held again, which undoes a case that cleared it, as Build does not
        // touch the grapple.
        GizKind_Grapple = 2;
        grapple.classFlag = 1;
        grapple.kindIndex = 2;
        grapple.held = 1;
        return &grapple;
    }
};

// The contact point a character's last step kept (x and z).
void SetContactPoint(GameObject* c, float x, float z) {
    // Copies the float's bytes into elements 3 and 5 whatever type the array has. Element 4
    // between them is left alone, as the cases place points by x and z.
    std::memcpy(&c->lastContact[3], &x, sizeof x);
    std::memcpy(&c->lastContact[5], &z, sizeof z);
}

using CondSetup = void (*)(AICondCharsTest& t);
// One row evaluation: a null text is a condition without an argument, and a null setup leaves the
// level as Build made it. The setups capture nothing, which lets them convert to plain function
// pointers.
struct CondCase {
    const char* name;
    const char* text;
    CondSetup setup;
    float want;
};

void RunCases(AICondCharsTest& t, const CondCase* cases, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const CondCase& c = cases[i];
        // Build comes before the setup, since it replaces the characters and would wipe out
        // whatever the setup had written to them.
        t.Build();
        if (c.setup)
            c.setup(t);
        // Compares with a small tolerance for rounding and goes on after a failure. Many cases
        // share a name and a text, so the message adds the index, counted from 0 within the table.
        EXPECT_FLOAT_EQ(t.Eval(c.name, c.text), c.want)
            << c.name << " " << (c.text ? c.text : "(no text)") << " case " << i;
    }
}

// Checks the parse functions on their own, without a row. The rules under test are that letter
// case does not matter in names, that a null text is accepted, and that an unknown word gives the
// parse's own none value, which is not 0 everywhere.
TEST_F(AICondCharsTest, SharedParses) {
    // The states have numbers 0 to 154 and 155 stands for none. An int parse stops after nine 9s,
    // since a tenth digit would pass the 32-bit limit. Sets run from 1 to 32, with -1 for the
    // creature's own set and 0 for a text that is no set. The hitter kinds are single bits from 2
    // to 32.
    struct Case {
        AIConditionParseFn parse;
        const char* text;
        int32_t want;
    } cases[] = {
        {AICond_ParseType, "thief", 1},
        {AICond_ParseType, "Nobody", kAICondNoType},
        {AICond_ParseType, nullptr, kAICondNoType},
        {AICond_ParseState, "bigjump", CharContextId_BigJump},
        {AICond_ParseState, "Jump", 0},
        {AICond_ParseState, "DieTargeted", 154},
        {AICond_ParseState, "NoContext", kAICondNoState},  // not among the 155 rows
        {AICond_ParseState, "Nothing", kAICondNoState},
        {AICond_ParseState, nullptr, kAICondNoState},
        {AICond_ParseInt, "-42", -42},
        {AICond_ParseInt, "17abc", 17},
        {AICond_ParseInt, "abc", 0},
        {AICond_ParseInt, nullptr, 0},
        {AICond_ParseInt, "99999999999", 999999999},  // stops before overflowing
        {AICond_ParseSide, "Goodie", 1},
        {AICond_ParseSide, "BADDY", -1},
        {AICond_ParseSide, "goodiebaddie", 2},
        {AICond_ParseSide, "neutral", 0},
        {AICond_ParseSet, "MySet", -1},
        {AICond_ParseSet, "1", 1},
        {AICond_ParseSet, "32", 32},
        {AICond_ParseSet, "33", 0},
        {AICond_ParseSet, "0", 0},
        {AICond_ParseSet, "-3", 0},
        {AICond_ParseSet, nullptr, 0},
        {AICond_ParseLayer, "water", 1},
        {AICond_ParseLayer, "MudKill", 6},
        {AICond_ParseLayer, "HAZARD", 6},
        {AICond_ParseLayer, "lava", 0},
        {AICond_ParseHitterKind, "player", 4},
        {AICond_ParseHitterKind, "AI", 2},
        {AICond_ParseHitterKind, "Baddy", 16},
        {AICond_ParseHitterKind, "goody", 8},
        {AICond_ParseHitterKind, "NEUTRAL", 32},
        {AICond_ParseHitterKind, "ROCK", 0},
        {AICond_ParseAnimWord, "Backflip", 1},
        {AICond_ParseAnimWord, "glide", 2},
        {AICond_ParseAnimWord, "Roll", 0},
        {AICond_ParseAbility, "highjump", 3},
        {AICond_ParseAbility, "Flight", 0},
        {AICond_ParseOtherVariantWord, "any", 0},
        {AICond_ParseTypeOrRandomMap, "RandomMap", -2},
        {AICond_ParseOptionalType, nullptr, -2},
        {AICond_ParseActionAnim, "run", -1},  // no "action=" key
    };
    // Runs the whole list even when one entry fails and prints the text in place of an index. The
    // null check is there because streaming a null char pointer is not allowed.
    for (const Case& c : cases)
        EXPECT_EQ(AICond_Int(c.parse(&sys, c.text, nullptr)), c.want)
            << (c.text ? c.text : "(null)");
    // Character parses give pointers, so they are compared with the fixture's characters. "player"
    // has to give player 1 although player 2 is present, and an unknown or missing name has to
    // give null and not own.
    EXPECT_EQ(AICond_Char(AICond_ParseCharacter(&sys, "thief", nullptr)), thief);
    EXPECT_EQ(AICond_Char(AICond_ParseCharacter(&sys, "player", nullptr)), p1);
    EXPECT_EQ(AICond_Char(AICond_ParseCharacter(&sys, "Nobody", nullptr)), nullptr);
    EXPECT_EQ(AICond_Char(AICond_ParseCharacter(&sys, nullptr, nullptr)), nullptr);
    EXPECT_EQ(AICond_Char(AICond_ParseCharKey(&sys, "character=Thief", nullptr)), thief);
}

// Rows about own, or about a character named in the text. They come in pairs where possible: a
// case that meets the condition, and one that differs in a single value and must not.
TEST_F(AICondCharsTest, OwnCharacterRows) {
    static const CondCase cases[] = {
        {"Active", nullptr, [](AICondCharsTest& t) { t.own->ai.spawnState = 2; }, 1},
        {"Active", nullptr, [](AICondCharsTest& t) { t.own->ai.spawnState = 1; }, 0},
        {"GotGun", nullptr, [](AICondCharsTest& t) { t.own->capabilityMask = 1; }, 1},
        {"GotGun", nullptr, [](AICondCharsTest& t) { t.own->capabilityMask = 1u << 29; }, 1},
        {"GotGun", nullptr,
         [](AICondCharsTest& t) {
             // Bit 29 alone counted as a gun in the case before. The value 4 in the second mask
             // takes that away again.
             t.own->capabilityMask = 1u << 29;
             t.own->capabilityMask2 = 4;
         },
         0},
        {"PrefersBrawling", nullptr, nullptr, 1},  // no "blaster"
        {"PrefersBrawling", nullptr, [](AICondCharsTest& t) { t.types[0].kindFlags = 0x80; }, 0},
        {"PrefersBrawling", nullptr,
         [](AICondCharsTest& t) { t.types[0].kindFlags = 0x80 | 0x80000000u; }, 1},
        {"IsAlive", "Thief", nullptr, 1},
        {"IsAlive", "Thief", [](AICondCharsTest& t) { t.thief->dying = 1; }, 0},
        {"IsAlive", nullptr, nullptr, 0},
        {"IsAlive", "Nobody", nullptr, 0},
        {"IsOnScreen", nullptr, [](AICondCharsTest& t) { t.own->onScreen = 3; }, 1},
        {"IsOnScreen", "Thief", [](AICondCharsTest& t) { t.own->onScreen = 1; }, 0},
        {"OnGround", nullptr, [](AICondCharsTest& t) { t.own->groundContact = 2; }, 1},
        {"OnGround", nullptr, nullptr, 0},
        {"OnSameObjectAsPlayer", nullptr,
         [](AICondCharsTest& t) {
             // Standing on the same body needs a real body number: 7 for both gives 1, while the
             // next case leaves both at -1 and must give 0.
             t.own->onGround = t.p1->onGround = 1;
             t.own->groundBody = t.p1->groundBody = 7;
         },
         1},
        {"OnSameObjectAsPlayer", nullptr,
         [](AICondCharsTest& t) { t.own->onGround = t.p1->onGround = 1; }, 0},  // body -1
        {"InMud", nullptr, [](AICondCharsTest& t) { t.own->layerKind = kLayerMudKill; }, 1},
        {"InSwamp", nullptr, [](AICondCharsTest& t) { t.own->layerKind = kLayerSwamp; }, 1},
        {"InLayer", "Hazard", [](AICondCharsTest& t) { t.own->layerKind = kLayerMudKill; }, 1},
        {"InLayer", "Water", [](AICondCharsTest& t) { t.own->layerKind = kLayerMudKill; }, 0},
        {"BeenAlerted", nullptr, [](AICondCharsTest& t) { t.own->alertSource = t.p1; }, 1},
        {"SpawnCount", nullptr, [](AICondCharsTest& t) { t.own->ai.spawnCount = 5; }, 5},
        {"BehindCamera", nullptr,
         [](AICondCharsTest&) {
             // The camera stands at z 5 and looks towards z 10, so own at z 0 lies behind it.
             GameCam_Main.eye = {0.0f, 0.0f, 5.0f};
             GameCam_Main.target = {0.0f, 0.0f, 10.0f};
         },
         1},
        {"BehindCamera", nullptr,
         [](AICondCharsTest&) {
             // With the eye moved back to z -5 and the same target, own at z 0 is in front.
             GameCam_Main.eye = {0.0f, 0.0f, -5.0f};
             GameCam_Main.target = {0.0f, 0.0f, 10.0f};
         },
         0},
        {"BeenHit", nullptr, [](AICondCharsTest& t) { t.own->flickerTime = 0.5f; }, 1},
        {"BeenHit", "Thief", [](AICondCharsTest& t) { t.thief->actionFlags = 1; }, 1},
        {"BeenHit", "Nobody", [](AICondCharsTest& t) { t.own->actionFlags = 1; }, 0},
        {"BeenHitByWhip", nullptr, [](AICondCharsTest& t) { t.own->actionFlags = 4; }, 1},
        {"BeenHitByParticles", nullptr, [](AICondCharsTest& t) { t.own->actionFlags = 4; }, 0},
        {"BeenHitBy", "Player",
         [](AICondCharsTest& t) {
             // The hit flag, the attacker and the attacker's player-controlled flag are all set
             // here. The flag goes on the attacker and not on own.
             t.own->actionFlags = 1;
             t.own->lastAttacker = t.p1;
             t.p1->charFlags |= kCharFlagPlayerControlled;
         },
         1},
        {"BeenHitBy", "Baddy",
         [](AICondCharsTest& t) {
             // The same hit by player 1, asked for as a "Baddy", must give 0, because a character
             // left as Build made it is on the good side.
             t.own->actionFlags = 1;
             t.own->lastAttacker = t.p1;
         },
         0},
        {"BeenHitByNamedObj", "Thief",
         [](AICondCharsTest& t) {
             // The next case keeps the attacker but leaves out the hit flag and expects 0, so an
             // attacker remembered from an earlier hit is not enough.
             t.own->actionFlags = 1;
             t.own->lastAttacker = t.thief;
         },
         1},
        {"BeenHitByNamedObj", "Thief", [](AICondCharsTest& t) { t.own->lastAttacker = t.thief; },
         0},  // not hit this frame
        {"BeenHitByObjType", "THIEF",
         [](AICondCharsTest& t) {
             t.own->actionFlags = 1;
             t.own->lastAttacker = t.thief;
             // Gives the attacker a name of its own for this case. The text is in capitals, so the
             // comparison has to ignore letter case.
             t.thief->name = "Thief";
         },
         1},
        {"HitPoints", nullptr, [](AICondCharsTest& t) { t.own->health = 7; }, 7},
        {"HitPoints", "Nobody", [](AICondCharsTest& t) { t.own->health = 7; }, 0},
        {"YPos", "Thief", nullptr, 6},
        {"HasAnim", "Backflip", nullptr, 0},  // the character has no model
        {"Colliding", nullptr, [](AICondCharsTest& t) { t.own->contactMask = 1ull << 40; }, 1},
        {"CollidingWithOpponent", nullptr,
         [](AICondCharsTest& t) {
             // A contact is a bit shared by two masks: the other character's contactIdMask says
             // which bit is its own, and own's contactMask says which bits it touches.
             t.Oppose(t.own, t.thief);
             t.thief->contactIdMask = 1ull << 3;
             t.own->contactMask = 1ull << 3;
         },
         1},
        {"CollidingWithObject", "Player",
         [](AICondCharsTest& t) {
             // "Player" covers both players, so touching player 2 is enough.
             t.p2->contactIdMask = 1ull << 2;
             t.own->contactMask = 1ull << 2;
         },
         1},
        {"CollidingWithObject", "PlayerTakenOver=Buddy",
         [](AICondCharsTest& t) {
             // "PlayerTakenOver=Buddy" asks for a touched character of that type under a player's
             // control. Player 2 is a Buddy, and the flag makes it controlled.
             t.p2->contactIdMask = 1ull << 2;
             t.own->contactMask = 1ull << 2;
             t.p2->charFlags |= kCharFlagPlayerControlled;
         },
         1},
        {"CollidingWithObject", "PlayerTakenOver=Hero",
         [](AICondCharsTest& t) {
             // Touches the same controlled player 2, but the text asks for a Hero. The type has to
             // belong to the character touched, so player 1 being a Hero does not help.
             t.p2->contactIdMask = 1ull << 2;
             t.own->contactMask = 1ull << 2;
             t.p2->charFlags |= kCharFlagPlayerControlled;
         },
         0},
        {"CollidingWithObject", "Thief",
         [](AICondCharsTest& t) {
             t.thief->contactIdMask = 1ull << 3;
             t.own->contactMask = 1ull << 3;
         },
         1},
        {"IAmA", "guard", nullptr, 1},
        {"IAmA", "Thief", nullptr, 0},
        {"IAmA", "Nobody", [](AICondCharsTest& t) { t.own->typeIndex = -1; }, 0},
        {"IAmAGoody", nullptr, nullptr, 1},
        {"IAmAGoody", nullptr, [](AICondCharsTest& t) { t.own->modeFlags = kModeFlagNeutral; }, 0},
        {"IAmABaddy", nullptr, [](AICondCharsTest& t) { t.own->modeFlags = kModeFlagHittable; },
         1},
        {"Side", "Goodie", nullptr, 1},
        {"Side", "Goodie", [](AICondCharsTest& t) { t.own->modeFlags = kModeFlagNeutral; }, 0},
        {"Side", "anything", [](AICondCharsTest& t) { t.own->modeFlags = kModeFlagNeutral; }, 1},
        {"Side", "baddie", [](AICondCharsTest& t) { t.own->modeFlags = kModeFlagBaddie; }, 1},
        {"Side", "goodybaddy", [](AICondCharsTest& t) { t.own->modeFlags = kModeFlagHittable; },
         1},
        {"IAmAPartyCharacter", nullptr, nullptr, 0},
        {"IAmPlayer2", nullptr, [](AICondCharsTest& t) { PlayerCharacters[1] = t.own; }, 1},
        {"IAmPlayer2", nullptr,
         [](AICondCharsTest& t) {
             // Player 1 moves to slot 1 and own takes slot 0, yet own is expected to count as
             // player 2. The case after this puts own into slot 2 and expects 0.
             PlayerCharacters[0] = t.own;
             PlayerCharacters[1] = t.p1;
         },
         1},
        {"IAmPlayer2", nullptr, [](AICondCharsTest& t) { PlayerCharacters[2] = t.own; }, 0},
        {"Context", nullptr, nullptr, -1},
        {"InContext", "Ledge",
         [](AICondCharsTest& t) { t.own->ctx.contextId = int16_t(CharContextId_Ledge); }, 1},
        {"InContext", "NoSuchState", nullptr, 0},  // 155 matches no state, not even none
        {"TakeOverContext", "BeenTakenOver",
         [](AICondCharsTest& t) {
             // The context is read from the rider: own stays without a context and the Thief
             // riding it holds the state asked for.
             t.own->rider = t.thief;
             t.thief->ctx.contextId = int16_t(CharContextId_BeenTakenOver);
         },
         1},
        {"IsSetAlive", "myset",
         [](AICondCharsTest& t) {
             // "myset" takes the number from own, here 3, and then reads that set's count. The
             // next case leaves own at set 0 with a count of 2 there and expects 0, so set 0
             // counts as no set.
             t.own->setNumber = 3;
             CharSight.setCounts[3] = 2;
         },
         1},
        {"IsSetAlive", "myset", [](AICondCharsTest&) { CharSight.setCounts[0] = 2; }, 0},
        {"IsSetAlive", "33", [](AICondCharsTest&) { CharSight.setCounts[0] = 2; }, 0},
        {"NumInSetAlive", "32", [](AICondCharsTest&) { CharSight.setCounts[32] = 4; }, 4},
        {"MySet", nullptr, [](AICondCharsTest& t) { t.own->setNumber = 9; }, 9},
        {"BeenSpawned", nullptr, nullptr, 1},
        {"BeenSpawned", nullptr, [](AICondCharsTest& t) { t.own->ai.placementIndex = 0; }, 0},
        {"LastAttackerRange", nullptr, [](AICondCharsTest& t) { t.own->lastAttacker = t.p1; }, 5},
        {"LastAttackerRange", nullptr, nullptr, 1e9f},
        {"TakenOver", nullptr, [](AICondCharsTest& t) { t.own->rider = t.thief; }, 1},
        {"TakenOver", nullptr,
         [](AICondCharsTest& t) {
             // A rider normally means taken over, but not while own is itself in the BeenTakenOver
             // context.
             t.own->rider = t.thief;
             t.own->ctx.contextId = int16_t(CharContextId_BeenTakenOver);
         },
         0},
        {"TakenOver", "Opponent",
         [](AICondCharsTest& t) {
             // The word "Opponent" sends the question to own's opponent, so the rider has to be on
             // the Thief.
             t.Oppose(t.own, t.thief);
             t.thief->rider = t.own;
         },
         1},
        {"TakenOver", "TakeoverTarget",
         [](AICondCharsTest& t) {
             // "TakeoverTarget" goes through own's takeOver pointer in the same way. The plain
             // "Thief" case after it has no rider and gives 0.
             t.own->ai.takeOver = t.p2;
             t.p2->rider = t.own;
         },
         1},
        {"TakenOver", "Thief", nullptr, 0},
        {"BeenTakenOver", "Thief",
         [](AICondCharsTest& t) {
             t.thief->rider = t.own;
             t.thief->ctx.contextId = int16_t(CharContextId_BeenTakenOver);
         },
         1},
        {"TakeOverRange", nullptr, [](AICondCharsTest& t) { t.own->ai.takeOver = t.thief; }, 6},
        {"TakeOverRange", nullptr, nullptr, 1e9f},
        {"UnderPlayerControl", "Player",
         [](AICondCharsTest& t) { t.p1->charFlags |= kCharFlagPlayerControlled; }, 1},
        {"UnderPlayerControl", nullptr, nullptr, 0},
        {"BeingTowed", nullptr,
         [](AICondCharsTest& t) {
             t.own->rider = t.thief;  // the Thief moves for it
             // The tow flag, bit 15, sits on the rider and still counts for own. The next case
             // sets it on own without a rider, which counts too.
             t.thief->scheduleFlags = 1u << 15;
         },
         1},
        {"BeingTowed", nullptr, [](AICondCharsTest& t) { t.own->scheduleFlags = 1u << 15; }, 1},
        {"IsContextAnimationFinished", nullptr, nullptr, 1},
        {"IsContextAnimationFinished", "character=Thief",
         [](AICondCharsTest& t) { t.thief->stateTimer = 0.5f; }, 0},
        {"AnimationPlaying", "action=nosuchanim", nullptr, 0},
        {"HasAbility", "Glide", [](AICondCharsTest& t) { t.data[0].flagWords[0] = 1u << 18; }, 1},
        {"HasAbility", "Hazard", [](AICondCharsTest& t) { t.data[0].abilities = 1u << 26; }, 1},
        {"HasAbility", "Flight", [](AICondCharsTest& t) { t.data[0].abilities = ~0u; }, 0},
        {"MindControlled", "Thief", [](AICondCharsTest& t) { t.thief->takeOverFlags = 1; }, 1},
        {"IAmInSpecialMove", nullptr,
         [](AICondCharsTest& t) {
             t.own->ctx.contextId = int16_t(CharContextId_SpecialMoveAttacker);
         },
         1},
        {"BigJumpComplete", nullptr,
         [](AICondCharsTest& t) { t.own->ctx.contextId = int16_t(CharContextId_BigJump); }, 0},
        {"BigJumpComplete", nullptr, nullptr, 1},
        {"CannotReachDestination", nullptr,
         [](AICondCharsTest& t) { t.own->ai.aiFlags = 1u << 22; }, 1},
        {"IAmInvisible", nullptr, [](AICondCharsTest& t) { t.own->objectFlags = 1u << 10; }, 1},
        {"NotTaggableSet", "Thief", [](AICondCharsTest& t) { t.thief->tagByte = 1; }, 1},
        {"CharacterOnLedge", nullptr,
         [](AICondCharsTest& t) {
             // Being on a ledge takes the context together with an object to hold on to.
             t.own->ctx.contextId = int16_t(CharContextId_Ledge);
             t.own->ctx.ctxObject = t.thief;
         },
         1},
        {"CharacterOnLedge", nullptr,
         [](AICondCharsTest& t) {
             t.own->ctx.contextId = int16_t(CharContextId_Ledge);
             t.own->ctx.ctxObject = t.thief;
             // The same ledge as in the case before; dying alone turns the answer to 0.
             t.own->dying = 1;
         },
         0},
        {"OnDynamicGrapple", "Thief",
         [](AICondCharsTest& t) {
             // The Thief is grappling and its object is a grapple that someone carries, which is
             // what makes it a dynamic one.
             t.thief->ctx.contextId = int16_t(CharContextId_GrappleBoomerang);
             t.thief->ctx.ctxObject = t.Carried();
         },
         1},
        {"OnDynamicGrapple", "Thief",
         [](AICondCharsTest& t) {
             t.thief->ctx.contextId = int16_t(CharContextId_GrappleBoomerang);
             t.thief->ctx.ctxObject = t.Carried();
             // Has to follow the call of Carried, which sets held to 1 each time.
             t.grapple.held = 0;
         },
         0},  // the grapple stands still
        {"OnDynamicGrapple", nullptr,
         [](AICondCharsTest& t) {
             // The Thief is the one grappling, but a condition without a name asks about own.
             t.thief->ctx.contextId = int16_t(CharContextId_GrappleBoomerang);
             t.thief->ctx.ctxObject = t.Carried();
         },
         0},  // own is not grappling
        {"OnDynamicGrapple", "Nobody",
         [](AICondCharsTest& t) {
             // Here own does grapple, so falling back to own for an unknown name would give 1 and
             // be noticed.
             t.own->ctx.contextId = int16_t(CharContextId_Grapple);
             t.own->ctx.ctxObject = t.Carried();
         },
         0},  // a name that is no character is not own
        {"AnimSpeedMul", nullptr, [](AICondCharsTest& t) { t.own->animSpeedMul = 0.5f; }, 0.5f},
        {"FinishedSpline", nullptr, nullptr, 1},
        {"RespawnLocatorIs", "Nowhere", nullptr, 0},
        {"IAmBugPitSafe", nullptr, nullptr, 1},
        {"VehicleHasArmour", nullptr, [](AICondCharsTest& t) { t.own->status = 4; }, 1},
        {"IsBusStopCharacter", nullptr,
         [](AICondCharsTest& t) { t.data[0].flagWords[3] = 1u << 21; }, 1},
        {"HasCoupledObject", nullptr,
         [](AICondCharsTest& t) {
             // Needs both the rider and the coupled object; the next case keeps the rider alone
             // and expects 0.
             t.own->rider = t.thief;
             t.own->coupledObject = t.p2;
         },
         1},
        {"HasCoupledObject", nullptr, [](AICondCharsTest& t) { t.own->rider = t.thief; }, 0},
        {"HasCoupledObjectTakenOver", nullptr,
         [](AICondCharsTest& t) {
             // The rider that counts here is the one on the coupled object, player 2 on the Thief,
             // and not one on own.
             t.own->coupledObject = t.thief;
             t.thief->rider = t.p2;
         },
         1},
        {"HasCoupledObjectTakenOver", nullptr,
         [](AICondCharsTest& t) {
             t.own->coupledObject = t.thief;
             t.thief->rider = t.p2;
             // Own being taken over itself turns the answer to 0, with the coupled object and its
             // rider unchanged.
             t.own->ctx.contextId = int16_t(CharContextId_BeenTakenOver);
         },
         0},
        {"CheckCoupled", "Thief", [](AICondCharsTest& t) { t.thief->coupledObject = t.p2; }, 1},
        {"CheckCoupled", nullptr, [](AICondCharsTest& t) { t.thief->coupledObject = t.p2; }, 0},
        {"OffScreenTimer", nullptr, [](AICondCharsTest& t) { t.own->offScreenTime = 2.5f; }, 2.5f},
        {"GotVictim", nullptr, [](AICondCharsTest& t) { t.own->attackFlags = 0x10; }, 1},
        {"GotVictim", nullptr, [](AICondCharsTest& t) { t.own->attackFlags = 0x8; }, 0},
        {"BurnDamage", nullptr, [](AICondCharsTest& t) { t.own->burnTime = -1.0f; }, 1},
        {"IAmBeingGreetedDist", nullptr, [](AICondCharsTest& t) { t.own->greeter = t.p1; }, 5},
        {"IAmBeingGreetedDist", nullptr, nullptr, 1e9f},
        {"StoredPosRange", nullptr, [](AICondCharsTest& t) { t.own->storedPos = {0, 0, 3}; }, 3},
        {"IAmInAlterEgo", "any", nullptr, 0},
        {"MyHouse", "any", nullptr, 0},
    };
    // A failed case does not stop the table, so one run reports all the rows that are off.
    RunCases(*this, cases, std::size(cases));
}

// Covers rows that need linked records, which live on this test's stack and are attached to own
// for its duration.
TEST_F(AICondCharsTest, HeldItemsAndSpline) {
    CarriedItem entries[2] = {};
    // The first entry does not count and the second does, so both rows have to follow the next
    // pointer past the head to find it.
    entries[0].state = kCarryAway;
    entries[0].next = &entries[1];
    entries[1].state = kCarryHeld;
    own->carriedHead = &entries[0];
    EXPECT_EQ(Eval("IsCarryingPlayerItem"), 1.0f);
    EXPECT_EQ(Eval("IsHoldingPlayerItem"), 1.0f);
    // With both entries away the list is not empty, yet nothing in it counts. The state of an
    // entry decides and not its presence.
    entries[1].state = kCarryAway;
    EXPECT_EQ(Eval("IsCarryingPlayerItem"), 0.0f);
    EXPECT_EQ(Eval("IsHoldingPlayerItem"), 0.0f);

    PathFollower follower = {};
    // Own had no follower until now, which the table above expects to read as finished. With one
    // attached, its finished flag gives the answer.
    own->pathFollower = &follower;
    EXPECT_EQ(Eval("FinishedSpline"), 0.0f);
    follower.finished = 1;
    EXPECT_EQ(Eval("FinishedSpline"), 1.0f);
}

// A spawn group is alive while any member is in play and not dying.
TEST_F(AICondCharsTest, IsAliveAsksTheSpawnGroup) {
    // The Thief is the one asked about, but it is dying itself, so the first answer of 1 can only
    // come from player 2, the other member.
    CharSpawnGroup group = {};
    group.count = 2;
    group.members[0] = thief;
    group.members[1] = p2;
    thief->spawnGroup = &group;
    thief->dying = 1;
    EXPECT_EQ(Eval("IsAlive", "Thief"), 1.0f);
    p2->dying = 1;
    EXPECT_EQ(Eval("IsAlive", "Thief"), 0.0f);
    // Both real members are dying and the array's other entries are null, so the answer stays 0 as
    // long as the loop stops at the end of the array.
    group.count = 200;  // a count past the members is bounded
    EXPECT_EQ(Eval("IsAlive", "Thief"), 0.0f);
}

// Rows about own's opponent. Without one the yes-or-no rows here mostly give 0 and the distances
// 1e9. CompareHouse and MyTurnToAttack give 1, and OpponentRangeXZ takes the targetCharacter
// instead, as the case that expects 20 shows.
TEST_F(AICondCharsTest, OpponentRows) {
    static const CondCase cases[] = {
        {"OpponentIsA", "Thief", [](AICondCharsTest& t) { t.Oppose(t.own, t.thief); }, 1},
        {"OpponentIsA", "Thief", nullptr, 0},
        {"OpponentOpposesMe", nullptr,
         [](AICondCharsTest& t) {
             // Both directions are set, since Oppose links one way and the row asks whether the
             // opponent's own opponent is this creature.
             t.Oppose(t.own, t.thief);
             t.Oppose(t.thief, t.own);
         },
         1},
        {"OpponentIsPlayer2", nullptr, [](AICondCharsTest& t) { t.Oppose(t.own, t.p2); }, 1},
        {"OpponentIsAThreat", nullptr, [](AICondCharsTest& t) { t.own->ai.aiFlags = 1u << 11; },
         0},  // no opponent
        {"OpponentIsAThreat", nullptr,
         [](AICondCharsTest& t) {
             t.Oppose(t.own, t.thief);
             // Bit 11 is one of several ways to be a threat, and it needs an opponent: the case
             // before has the bit without one and expects 0.
             t.own->ai.aiFlags = 1u << 11;
         },
         1},
        {"OpponentIsAThreat", nullptr,
         [](AICondCharsTest& t) {
             t.Oppose(t.own, t.thief);
             // A second way, through the take-over fields and with no AI flag set.
             t.own->takeOverKind = 1;
             t.own->takeOverFlags = 1;
         },
         1},
        {"OpponentAdvancing", nullptr,
         [](AICondCharsTest& t) {
             // Player 2 comes straight at own with speed 2. The next case keeps the speed and
             // turns the direction sideways, so speed alone is not enough.
             t.Oppose(t.own, t.p2);  // at z 20, facing -z towards own
             t.p2->dir = {0.0f, 0.0f, -1.0f};
             t.p2->speed = 2.0f;
         },
         1},
        {"OpponentAdvancing", nullptr,
         [](AICondCharsTest& t) {
             t.Oppose(t.own, t.p2);
             t.p2->dir = {1.0f, 0.0f, 0.0f};  // across
             t.p2->speed = 2.0f;
         },
         0},
        {"OpponentContext", "Ledge",
         [](AICondCharsTest& t) {
             t.Oppose(t.own, t.thief);
             t.thief->ctx.contextId = int16_t(CharContextId_Ledge);
         },
         1},
        {"OpponentInLayer", "water",
         [](AICondCharsTest& t) {
             t.Oppose(t.own, t.thief);
             t.thief->layerKind = kLayerWater;
         },
         1},
        {"OpponentAngle", nullptr,
         [](AICondCharsTest& t) {
             // Own looks along +z straight at player 2, and the row gives 1. Looking along -x, at
             // a right angle to player 2, it gives 0, as the cosine of the angle would.
             t.Oppose(t.own, t.p2);
             t.own->dir = {0.0f, 0.0f, 1.0f};
         },
         1},
        {"OpponentAngle", nullptr,
         [](AICondCharsTest& t) {
             t.Oppose(t.own, t.p2);
             t.own->dir = {-1.0f, 0.0f, 0.0f};
         },
         0},
        {"OpponentIsAVehicle", nullptr,
         [](AICondCharsTest& t) {
             t.Oppose(t.own, t.thief);
             // Written to the Thief's type and not to the character. Build does not clear it, so
             // the Thief counts as a vehicle in the cases below as well.
             t.types[1].kindFlags = 1u << 13;
         },
         1},
        {"OpponentToPlayerRange", nullptr, [](AICondCharsTest& t) { t.Oppose(t.own, t.thief); },
         std::sqrt(9.0f + 16.0f + 36.0f)},
        {"OpponentToPlayerRange", nullptr, nullptr, 1e9f},
        {"OpponentRangeXZ", nullptr, [](AICondCharsTest& t) { t.Oppose(t.own, t.p1); }, 5},
        {"OpponentRangeXZ", nullptr, [](AICondCharsTest& t) { t.own->targetCharacter = t.p2; }, 20},
        {"OpponentRangeXZ", nullptr, nullptr, 1e9f},
        {"OpponentRangeY", nullptr, [](AICondCharsTest& t) { t.Oppose(t.own, t.thief); }, 6},
        {"OpponentRangeY", nullptr, nullptr, 1e9f},
        {"GotOpponentLOS", nullptr,
         [](AICondCharsTest& t) {
             t.Oppose(t.own, t.thief);
             // The bit number is the index of the character seen. The Thief is character 3, so bit
             // 3 counts and bit 2, which is player 2, does not in the next case.
             t.own->sees = 1ull << 3;
         },
         1},
        {"GotOpponentLOS", nullptr,
         [](AICondCharsTest& t) {
             t.Oppose(t.own, t.thief);
             t.own->sees = 1ull << 2;
         },
         0},
        {"OpponentIsAThreat", nullptr,
         [](AICondCharsTest& t) {
             t.Oppose(t.own, t.thief);
             // A third way to be a threat: a threat time that is still running. The next case has
             // the same opponent without it and expects 0.
             t.own->threatTime = 0.1f;
         },
         1},
        {"OpponentIsAThreat", nullptr, [](AICondCharsTest& t) { t.Oppose(t.own, t.thief); }, 0},
        {"OpponentJustPickedUpWeapon", nullptr,
         [](AICondCharsTest& t) {
             t.Oppose(t.own, t.thief);
             t.thief->weaponPickupTime = 1.0f;
         },
         1},
        {"OpponentToStoredPosRange", nullptr,
         [](AICondCharsTest& t) {
             t.Oppose(t.own, t.thief);
             // The stored position belongs to own but is measured from the opponent: the Thief at
             // height 6 is 4 away from height 2.
             t.own->storedPos = {0, 2, 0};
         },
         4},
        {"OpponentToStoredPosRange", nullptr, nullptr, 1e9f},
        {"OpponentPathPosRange", nullptr,
         [](AICondCharsTest& t) {
             t.Oppose(t.own, t.thief);
             // The route point (3, 4) on the ground is 5 from own. The Thief's height of 6 does
             // not enter the result.
             t.thief->ai.routePoint.x = 3.0f;
             t.thief->ai.routePoint.z = 4.0f;
         },
         5},
        {"OpponentPathPosRange", nullptr, nullptr, 1e9f},
        {"MyTurnToAttack", nullptr, [](AICondCharsTest& t) { t.Oppose(t.own, t.thief); }, 1},
        {"MyTurnToAttack", nullptr, nullptr, 1},  // outside the attack queue
        {"MyTurnToAttack", nullptr,
         [](AICondCharsTest& t) {
             t.Oppose(t.own, t.p1);
             // Puts own into the attack queue without a turn, so it has to wait. Outside the queue
             // the row gave 1 in the cases before.
             t.own->scheduleFlags |= kCharScheduleAttackQueue;
             t.own->attackTurn = kAttackTurnNone;
         },
         0},
        {"MyTurnToAttack", nullptr,
         [](AICondCharsTest& t) {
             t.Oppose(t.own, t.p1);
             t.own->scheduleFlags |= kCharScheduleAttackQueue;
             // Turn 0 is a real turn and lets own attack, which is why having no turn needs a
             // value other than 0.
             t.own->attackTurn = 0;
         },
         1},
        {"ShouldAttackOpponent", nullptr, [](AICondCharsTest& t) { t.Oppose(t.own, t.thief); }, 0},
        {"CompareHouse", nullptr, nullptr, 1},  // no opponent
        {"CompareHouse", nullptr, [](AICondCharsTest& t) { t.Oppose(t.own, t.thief); }, 0},
    };
    RunCases(*this, cases, std::size(cases));
}

// Rows about the players. A plain "Player" row looks at player 1, which the second PlayerOnGround
// case proves by putting only player 2 on the ground. The "EitherPlayer" rows are set up on player
// 2, so reading just the first player would fail.
TEST_F(AICondCharsTest, PlayerRows) {
    static const CondCase cases[] = {
        {"PlayerOnGround", nullptr, [](AICondCharsTest& t) { t.p1->onGround = 1; }, 1},
        {"PlayerOnGround", nullptr, [](AICondCharsTest& t) { t.p2->onGround = 1; }, 0},
        {"EitherPlayerOnLedge", nullptr,
         [](AICondCharsTest& t) {
             t.p2->ctx.contextId = int16_t(CharContextId_Ledge);
             t.p2->ctx.ctxObject = t.thief;
         },
         1},
        {"PlayerZPos", nullptr, nullptr, 4},
        {"PlayerZPos", nullptr, [](AICondCharsTest&) { CurrentPlayerChar[0] = nullptr; }, 0},
        {"PlayerDeflectingPart", nullptr, [](AICondCharsTest& t) { t.p1->deflectRecord = t.own; },
         1},
        {"HelpWithCoupledTakeOver", nullptr,
         [](AICondCharsTest& t) { t.p1->coupledObject = t.thief; }, 1},
        {"HelpWithCoupledTakeOver", nullptr,
         [](AICondCharsTest& t) {
             // Player 1's coupled object already has player 2 riding it, so no more help is
             // wanted. Without the rider, the case before gives 1.
             t.p1->coupledObject = t.thief;
             t.thief->rider = t.p2;
         },
         0},
        {"HelpWithCoupledTakeOver", nullptr,
         [](AICondCharsTest& t) {
             // The coupled object also has a rider here, but it is own itself, and then the answer
             // stays 1.
             t.p1->coupledObject = t.own;
             t.own->rider = t.p2;
         },
         1},
        {"EitherPlayerIs", "Buddy", nullptr, 1},
        {"EitherPlayerIs", "Thief", nullptr, 0},
        {"Player1Is", "Hero", nullptr, 1},
        {"Player2Is", "Hero", nullptr, 0},
        {"Player2Active", nullptr, nullptr, 1},
        {"Player2Active", nullptr, [](AICondCharsTest&) { CurrentPlayerChar[1] = nullptr; }, 0},
        {"EitherPlayerInContext", "Float",
         [](AICondCharsTest& t) { t.p2->ctx.contextId = int16_t(CharContextId_Float); }, 1},
        {"PlayerCelebrating", nullptr,
         [](AICondCharsTest& t) { t.p1->ctx.contextId = int16_t(CharContextId_Celebration); }, 1},
        {"Player2isInvisible", nullptr, [](AICondCharsTest& t) { t.p2->objectFlags = 1u << 10; },
         1},
        {"PlayerTakenOver", nullptr, [](AICondCharsTest& t) { t.p1->rider = t.thief; }, 1},
        {"Player2TakenOver", nullptr, [](AICondCharsTest& t) { t.p1->rider = t.thief; }, 0},
        {"EitherPlayerTakenOver", nullptr, [](AICondCharsTest& t) { t.p2->rider = t.thief; }, 1},
        {"EitherPlayerTakenOver", "Buddy", [](AICondCharsTest& t) { t.p2->rider = t.thief; }, 1},
        {"EitherPlayerTakenOver", "Hero", [](AICondCharsTest& t) { t.p2->rider = t.thief; }, 0},
        {"Player1SuperCarrying", nullptr, nullptr, 0},
        {"Player1InDeepWater", nullptr,
         [](AICondCharsTest& t) {
             // Deep water takes three things: the Float context, the water layer under the player,
             // and the deep flag on that layer's row in the global table.
             t.p1->ctx.contextId = int16_t(CharContextId_Float);
             t.p1->layerKind = kLayerWater;
             LayerTypeTable[kLayerWater].flags |= kSurfaceFlagDeep;
         },
         1},
        {"Player1InDeepWater", nullptr,
         [](AICondCharsTest& t) {
             t.p1->ctx.contextId = int16_t(CharContextId_Float);
             t.p1->layerKind = kLayerWater;
             LayerTypeTable[kLayerWater].flags |= kSurfaceFlagDeep;
             // Index 2 is the Hero, player 1's type. The flag stays set in the data after this
             // case, since Build does not renew it.
             t.data[2].flagWords[2] = 1u << 13;  // a water vehicle
         },
         0},
        {"PlayerMovingTowards", nullptr,
         [](AICondCharsTest& t) {
             // Player 1 stands at (3, 0, 4), so this velocity points straight at own with speed
             // 0.5. The next case has the same direction with speed 0.05.
             t.p1->vel = {-0.3f, 0.0f, -0.4f};
         },
         1},
        {"PlayerMovingTowards", nullptr,
         [](AICondCharsTest& t) {
             t.p1->vel = {-0.03f, 0.0f, -0.04f};
         },
         0},  // too slow
        {"BeingJumpedOnByEitherPlayer", nullptr,
         [](AICondCharsTest& t) {
             t.own->contactMask = 1ull << 2;
             t.p2->contactIdMask = 1ull << 2;
             // A shared contact bit alone is not enough: the two contact points also have to lie
             // close together. Here they are 0.05 apart on each axis, and 0.2 apart on z in the
             // next case, which gives 0.
             SetContactPoint(t.own, 1.0f, 2.0f);
             SetContactPoint(t.p2, 1.05f, 1.95f);
         },
         1},
        {"BeingJumpedOnByEitherPlayer", nullptr,
         [](AICondCharsTest& t) {
             t.own->contactMask = 1ull << 2;
             t.p2->contactIdMask = 1ull << 2;
             SetContactPoint(t.own, 1.0f, 2.0f);
             SetContactPoint(t.p2, 1.0f, 2.2f);
         },
         0},
        {"EmptyTakeOver", "Thief", [](AICondCharsTest& t) { t.thief->modeFlags = 0x400; }, 1},
        {"EmptyTakeOver", "Thief", nullptr, 0},  // not spawned without a player slot
        {"EmptyTakeOver", nullptr, [](AICondCharsTest& t) { t.thief->modeFlags = 0x400; }, 0},
    };
    // Clears the deep flag on all layers first, so the deep-water cases depend on the flag they
    // set themselves.
    for (SurfaceType& layer : LayerTypeTable)
        layer.flags &= ~uint32_t(kSurfaceFlagDeep);
    // The cases write to the global layer table, and Build does not undo that. The row is kept
    // here and put back after the table has run.
    const SurfaceType saved = LayerTypeTable[kLayerWater];
    RunCases(*this, cases, std::size(cases));
    LayerTypeTable[kLayerWater] = saved;
}

// Rows that look across the whole level or the party. Several of them depend on who counts as
// present, so the cases take characters out of play or empty the slots.
TEST_F(AICondCharsTest, PartyRows) {
    static const CondCase cases[] = {
        {"NumBaddies", nullptr,
         [](AICondCharsTest& t) {
             // Three characters get the baddie flag and the answer is 2: character 5 is a zeroed
             // slot without the in-use flag.
             t.thief->modeFlags = kModeFlagBaddie;
             t.own->modeFlags = kModeFlagBaddie;
             t.chars[5].modeFlags = kModeFlagBaddie;  // not in play
         },
         2},
        {"NumBaddiesThatCanSeePlayers", nullptr,
         [](AICondCharsTest&) { CharSight.sightings[2] = 3; }, 3},
        {"PartyUnderCover", nullptr, [](AICondCharsTest&) { CharSight.disguised = true; }, 1},
        {"NearestPartyRange", nullptr, nullptr, 5},
        {"NearestPartyRange", nullptr, [](AICondCharsTest& t) { t.p1->charFlags = 1; }, 20},
        {"NearestPartyRange", nullptr, [](AICondCharsTest&) { Players_ClearSlots(); }, 1e9f},
        {"NearestPartyXZRange", nullptr, [](AICondCharsTest& t) { t.p1->centre.y = 50.0f; }, 5},
        {"NearestPartyRangeToOrigin", nullptr, nullptr, 1e9f},  // no spawn locator
        {"CharacterRange", "Thief", nullptr, 6},
        {"CharacterRange", "Nobody", nullptr, 1e9f},
        {"CharacterExists", "thief", nullptr, 1},
        {"CharacterExists", "Nobody", nullptr, 0},
        {"CharacterTypeExists", "Buddy", nullptr, 1},
        {"CharacterTypeExists", "Buddy", [](AICondCharsTest& t) { t.p2->charFlags = 0; }, 0},
        {"CharacterTypeExists", "RandomMap", nullptr, 1},  // no type is left for an arrival
        {"CharacterPurchased", nullptr, nullptr, 1},       // the shop lists no type
        {"CharacterPurchased", "Thief", [](AICondCharsTest& t) { t.thief->typeIndex = 400; }, 1},
        {"CharacterPurchased", "Nobody", nullptr, 0},
        {"ExtraPartyMember", nullptr, [](AICondCharsTest& t) { PlayerCharacters[0] = t.own; }, 1},
        {"ExtraPartyMember", nullptr, [](AICondCharsTest& t) { PlayerCharacters[1] = t.own; }, 0},
        {"ExtraPartyMember", "maxParty=2",
         [](AICondCharsTest& t) {
             // The slots now hold player 1, own and the Thief. Three members are more than
             // maxParty=2, which gives 1; the next case has the same party with maxParty=3 and
             // gives 0.
             PlayerCharacters[1] = t.own;
             PlayerCharacters[2] = t.thief;
         },
         1},
        {"ExtraPartyMember", "maxParty=3",
         [](AICondCharsTest& t) {
             PlayerCharacters[1] = t.own;
             PlayerCharacters[2] = t.thief;
         },
         0},
        {"GoopVehicle", nullptr, [](AICondCharsTest& t) { t.data[3].abilities = 1u << 26; }, 1},
        {"AlertRange", nullptr,
         [](AICondCharsTest&) {
             // The alert point is 2 from own and counts because the alert time is running. The
             // next case has no time left, so it gives the far value 1e9.
             CharSight.mainAlertTime = 1.0f;
             CharSight.mainAlertPoint = {0.0f, 0.0f, 2.0f};
         },
         2},
        {"AlertRange", nullptr, [](AICondCharsTest&) { CharSight.mainAlertPoint = {}; }, 1e9f},
        {"OtherVariantPartyTest", nullptr, [](AICondCharsTest& t) { t.types[3].kindFlags = 0x10; },
         1},
        {"OtherVariantPartyTest", nullptr,
         [](AICondCharsTest& t) {
             t.types[3].kindFlags = 0x10;
             // Keeps the type flag from the case before and adds bit 30 on player 2 itself, which
             // alone takes the character out of the answer.
             t.p2->statusFlags = 1u << 30;
         },
         0},
    };
    RunCases(*this, cases, std::size(cases));
}

// Without a creature the rows about the creature answer their none values:
// 0, or as listed.
TEST_F(AICondCharsTest, NoCreatureGivesTheNoneValues) {
    // Lists the rows whose none value is not 0. The distances give 1e9, so a script's "closer
    // than" test fails without a creature, and a few states give 1 or -1.
    struct Case {
        const char* name;
        float want;
    } cases[] = {
        {"BigJumpComplete", 1},
        {"IAmBugPitSafe", 1},
        {"FinishedSpline", -1},
        {"Context", -1},
        {"AnimSpeedMul", 1},
        {"LastAttackerRange", 1e9f},
        {"TakeOverRange", 1e9f},
        {"NearestPartyRange", 1e9f},
        {"NearestPartyXZRange", 1e9f},
        {"NearestPartyRangeToOrigin", 1e9f},
        {"OpponentRangeXZ", 1e9f},
        {"OpponentRangeY", 1e9f},
        {"OpponentToPlayerRange", 1e9f},
        {"CharacterRange", 1e9f},
        {"AlertRange", 1e9f},
        {"IAmBeingGreetedDist", 1e9f},
        {"OpponentToStoredPosRange", 1e9f},
        {"OpponentPathPosRange", 1e9f},
    };
    for (const Case& c : cases) {
        thief->ai.placementIndex = 255;
        // No text and no creature are passed, so a row that reads the creature without a check
        // would crash here.
        EXPECT_EQ(Eval(c.name, nullptr, false), c.want) << c.name;
    }
    // The rows that must give 0. For some this differs from an idle creature:
    // IsContextAnimationFinished and PrefersBrawling give 1 for own as Build leaves it, and 0
    // here.
    const char* zeroRows[] = {"Active",
                              "GotGun",
                              "PrefersBrawling",
                              "IsOnScreen",
                              "OnGround",
                              "OnSameObjectAsPlayer",
                              "InMud",
                              "InSwamp",
                              "InLayer",
                              "BeenAlerted",
                              "SpawnCount",
                              "BehindCamera",
                              "Blocking",
                              "BeenHit",
                              "BeenHitByBoomerang",
                              "BeenHitBy",
                              "BeenHitByObjType",
                              "HoverPhase",
                              "HitPoints",
                              "XPos",
                              "HasAnim",
                              "Colliding",
                              "CollidingWithOpponent",
                              "CollidingWithObject",
                              "AIOverrideControl",
                              "IAmA",
                              "IAmAGoody",
                              "Side",
                              "IAmAPartyCharacter",
                              "IAmPlayer2",
                              "InContext",
                              "TakeOverContext",
                              "IsSetAlive",
                              "NumInSetAlive",
                              "MySet",
                              "BeenSpawned",
                              "LastAttackerIsActivePlayer",
                              "TakenOver",
                              "BeenTakenOver",
                              "HasTakeOverTarget",
                              "HasTakeOverObject",
                              "HeadTurnRestricted",
                              "BeingTowed",
                              "InPot",
                              "IsContextAnimationFinished",
                              "ContextAnimationFrame",
                              "AnimationPlaying",
                              "OnRideObject",
                              "MonkeyBeenUsed",
                              "IAmWoozy",
                              "HasAbility",
                              "MindControlled",
                              "IAmInSpecialMove",
                              "InBarrel",
                              "CannotReachDestination",
                              "IAmInvisible",
                              "CharacterOnLedge",
                              "OnGrapple",
                              "OnDynamicGrapple",
                              "HasValidMyGizmo",
                              "MyGizmoIsObstacle",
                              "OnObject",
                              "IsCarryingPlayerItem",
                              "HasCurrentPlayerItem",
                              "BusStopPartyCounter",
                              "IsBusStopCharacter",
                              "RespawnLocatorIs",
                              "VehicleHasArmour",
                              "OpponentIsA",
                              "OpponentOpposesMe",
                              "OpponentIsPlayer1",
                              "OpponentIsAThreat",
                              "OpponentAdvancing",
                              "OpponentContext",
                              "OpponentInSpecialMove",
                              "OpponentAngle",
                              "OpponentIsAVehicle",
                              "GotOpponentLOS",
                              "Player1isInvisible",
                              "PlayerMovingTowards",
                              "ExtraPartyMember"};
    for (const char* name : zeroRows)
        EXPECT_EQ(Eval(name, nullptr, false), 0.0f) << name;
}

// A script naming many of the rows, with arguments, linked once and run for
// 100 frames: every name is looked up while it links, none while it runs.
TEST_F(AICondCharsTest, RunningScriptLooksNothingUp) {
    // The comparisons are picked so that none can hold: rows that answer 0 or 1 are compared with
    // 5, the Thief's range of 6 is compared with 5, and a distance is asked to be below 0. The
    // script therefore stays in Base and tests every line in each update.
    static const char kScript[] = R"(
STATE Base
{
    CONDITIONS
    {
        IF IsAlive Thief = 5 goto Other
        IF HitPoints Thief = 99 goto Other
        IF IAmA Guard = 5 goto Other
        IF OpponentIsA Thief = 5 goto Other
        IF InContext Ledge = 5 goto Other
        IF TakeOverContext Float = 5 goto Other
        IF EitherPlayerInContext Jump = 5 goto Other
        IF CollidingWithObject PlayerTakenOver=Buddy = 5 goto Other
        IF CollidingWithObject Thief = 5 goto Other
        IF TakenOver Opponent = 5 goto Other
        IF IsContextAnimationFinished character=Thief = 5 goto Other
        IF AnimationPlaying action=run = 5 goto Other
        IF CharacterRange Thief = 5 goto Other
        IF CharacterTypeExists Buddy = 5 goto Other
        IF EmptyTakeOver Thief = 5 goto Other
        IF EitherPlayerTakenOver Buddy = 5 goto Other
        IF MindControlled Thief = 5 goto Other
        IF CompareHouse Thief = 5 goto Other
        IF Side Goodie = 5 goto Other
        IF IsSetAlive myset = 5 goto Other
        IF HasAbility Glide = 5 goto Other
        IF NearestPartyRange < 0 goto Other
    }
}
STATE Other
{
}
)";
    // The script and its texts are laid out one after another in this block, with cursor moving up
    // towards end. It is static so that it outlives all uses of the script and stays off the
    // stack.
    alignas(16) static uint8_t arena[64 * 1024];
    uintptr_t cursor = reinterpret_cast<uintptr_t>(arena);
    const uintptr_t end = cursor + sizeof arena;
    auto* script = static_cast<AIScript*>(AIScript_ArenaTake(&cursor, end, sizeof(AIScript)));
    ASSERT_NE(script, nullptr);
    script->name = AIScript_ArenaText(&cursor, end, "Lookups");
    // Reads the script from memory under a made-up file name, with the length passed in and no
    // file involved.
    QoFPar* parser = QoFParOpenText("Lookups", kScript, int32_t(std::strlen(kScript)));
    ASSERT_NE(parser, nullptr);
    AIScript_CompileBody(&cursor, end, parser, script);
    QoFParClose(parser);
    // Has to follow the compile of the whole body: Base names the state Other, which comes after
    // it in the text.
    AIScript_ResolveTargets(script);
    // Marks the script as a level script, to match the list it is put into next.
    script->flags |= kAIScriptLevel;
    AIScriptList_Append(&sys.levelScripts, script);

    // Linking runs the rows' parses and so does the name lookups. The script has to be in the list
    // by now and the characters have to exist.
    AIScript_LinkAll(&sys);
    const int32_t atLink = AICond_LookupCount();
    // The script has 22 condition lines and 17 of them count a lookup. Adding a line with a named
    // argument changes this number.
    EXPECT_EQ(atLink, 17);  // one lookup per named argument

    // Gives the opponent rows a real character to work on while the script runs, so they do not
    // leave early for lack of one.
    Oppose(own, thief);
    ASSERT_EQ(AIScriptInst_Start(&sys, &own->ai, &own->ai.script, nullptr, nullptr, nullptr, false,
                                 script, nullptr),
              1);
    // Runs 100 updates of a thirtieth of a second, about 3.3 seconds of game time.
    for (int32_t frame = 0; frame < 100; ++frame)
        AIScriptInst_Update(&sys, nullptr, &own->ai, &own->ai.script, 1.0f / 30.0f, 1);
    // An unchanged count proves that the running conditions used the arguments kept from linking
    // and did not search by name again.
    EXPECT_EQ(AICond_LookupCount(), atLink);
    ASSERT_NE(own->ai.script.state, nullptr);
    // Had one condition held, the script would have gone to Other and skipped the remaining lines,
    // which would make the lookup count prove less.
    EXPECT_STREQ(own->ai.script.state->name, "Base");  // every line was tested and none held
}

}  // namespace
