// The behaviour, value, hit-point, message and parameter actions through
// the game's action table.
#include "game/aiactions/BehaviourActions.h"
#include "davade/qocore/qoseams.h"
#include "dovidaz/Memory/FrameworkMemory.h"
#include "dovidaz/Memory/tests/arena_pool.h"
#include "dovidaz/ai/LinkKinds.h"
#include "game/aiactions/tests/AIActionKit.h"
#include "game/characters/CharBrawler.h"
#include "game/characters/CharRoster.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/Phobia.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/WhipStrike.h"
#include "game/characters/gameobject.h"
#include "game/flow/gameflow.h"
#include "game/gizmos/MessageBoard.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>

namespace {

// Bits of statusFlags that the SetInvulnerable test reads. The test sets kTakeHitBit before each
// case, so its column shows whether the action cleared the bit or kept it.
constexpr uint32_t kInvulnerableBit = 1u << 28;
constexpr uint32_t kTakeHitBit = 1u << 18;

using BehaviourActionsTest = AIActionKit;

// Each word works on its own bit: "false" turns off respawning (0x4000000) and "origin" turns on
// the origin bit (0x8000000). So "origin" with "false" expects respawning off but the origin bit
// on. With no words, respawning is switched on.
TEST_F(BehaviourActionsTest, RespawnableOriginThenFalse) {
    const struct {
        std::initializer_list<const char*> words;
        bool respawns, atOrigin;
    } cases[] = {
        {{}, true, false},
        {{"origin"}, true, true},
        {{"origin", "false"}, false, true},
        {{"FALSE"}, false, false},
    };
    for (const auto& c : cases) {
        GameObject* own = Char(0, 0);
        // Cleared for each case, so a bit found set afterwards can only come from this run.
        own->frameFlags = 0;
        EXPECT_EQ(Run("Respawnable", c.words, own), 1);
        EXPECT_EQ((own->frameFlags & 0x4000000u) != 0, c.respawns);
        EXPECT_EQ((own->frameFlags & 0x8000000u) != 0, c.atOrigin);
    }
}

// Both actions edit the mask that is already there. For "except=COMBO" with "include=PUNCH" on
// 0x1f, the exception takes away 0x18 and leaves 0x07, then PUNCH adds 0x100, giving 0x107. A name
// that is not known changes nothing, and "ALL" differs by action: 0xffff for "SetBlockType" but
// 0x7f8 for "CanBlock".
TEST_F(BehaviourActionsTest, BlockMasks) {
    const struct {
        const char* action;
        std::initializer_list<const char*> words;
        uint16_t before, after;
    } cases[] = {
        {"SetBlockType", {"include=BLUNT", "except=BLUNT_BASH"}, 0x0, 0x28},
        {"SetBlockType", {"include=BLUNT", "except=BLUNT_BASH"}, 0xffff, 0xfffe},
        {"SetBlockType", {"include=ALL"}, 0x0, 0xffff},
        {"SetBlockType", {"except=COMBO", "include=PUNCH"}, 0x1f, 0x107},
        {"SetBlockType", {"include=UNKNOWN"}, 0x5, 0x5},
        {"CanBlock", {"type=ALL", "type=PUNCH"}, 0x0, 0x7f8},
        {"CanBlock", {"type=PUNCH", "type=ALL"}, 0x0, 0x7f8},
        {"CanBlock", {"type=BOLTS", "type=COMBOS"}, 0x1, 0x219},
        {"CanBlock", {"type=PARTS", "notFALSE"}, 0xff, 0x1f},
        {"CanBlock", {"type=BOLT"}, 0x0, 0x0},  // "BOLTS" here
    };
    // "CanBlock" also removes kinds when a word contains "FALSE": PARTS covers 0xe0, so 0xff
    // becomes 0x1f. Its names add up in either order, as the two rows with ALL and PUNCH show.
    for (const auto& c : cases) {
        GameObject* own = Char(0, 0);
        own->blockKinds = c.before;
        EXPECT_EQ(Run(c.action, c.words, own), 1);
        EXPECT_EQ(own->blockKinds, c.after) << c.action << " " << *c.words.begin();
    }
    // "character=" names the target of "SetBlockType".
    GameObject* own = Char(0, 0);
    GameObject* other = Char(1, 1);
    // Both masks start at zero, so the WHIP bit 0x400 shows which of the two characters the action
    // wrote to.
    own->blockKinds = other->blockKinds = 0;
    EXPECT_EQ(Run("SetBlockType", {"character=Thief", "include=WHIP"}, own), 1);
    EXPECT_EQ(other->blockKinds, 0x400);
    EXPECT_EQ(own->blockKinds, 0);
}

// hitMask collects the kinds named by "except=", and "include=" takes them out again: "except=ALL"
// gives 0xffffffff and "include=BURN" then clears bit 25, giving 0xfdffffff. With every kind
// excepted nothing is left to be invulnerable to, so the invulnerable bit stays off. The bits are
// not those of blockKinds: ZAP is 0x400 here, while 0x400 there is WHIP.
TEST_F(BehaviourActionsTest, SetInvulnerable) {
    const struct {
        std::initializer_list<const char*> words;
        uint32_t mask;
        bool invulnerable, takeHit;
    } cases[] = {
        {{}, 0, true, false},
        {{"except=PUNCH", "except=BOLT", "still_do_take_hit_anim"}, 0xc0, true, true},
        {{"except=ALL"}, 0xffffffffu, false, false},
        {{"except=ALL", "include=BURN"}, 0xfdffffffu, true, false},
        {{"except=PARTICLES"}, 0x800000, true, false},
        {{"include=PARTICLES"}, 0, true, false},
        {{"FALSE"}, 0, false, false},
    };
    for (const auto& c : cases) {
        GameObject* own = Char(0, 0);
        // Starts with the take-hit bit set and the invulnerable bit clear. The action must
        // therefore clear the first unless "still_do_take_hit_anim" is given.
        own->statusFlags = kTakeHitBit;
        EXPECT_EQ(Run("SetInvulnerable", c.words, own), 1);
        EXPECT_EQ(own->hitMask, c.mask);
        EXPECT_EQ((own->statusFlags & kInvulnerableBit) != 0, c.invulnerable);
        // The take-hit column counts only for a character that became invulnerable; in the other
        // rows its value is not checked.
        if (c.invulnerable) {
            EXPECT_EQ((own->statusFlags & kTakeHitBit) != 0, c.takeHit);
        }
    }
    // By type: every active character of the types, not the script's own.
    GameObject* own = Char(0, 0);
    own->statusFlags = 0;
    GameObject* thief = Char(1, 1);
    GameObject* hero = Char(2, 2);
    // Has the same type as the thief but is not active, so the call by type must pass it over.
    GameObject* idle = Char(3, 1, {}, false);
    // "type=" may be repeated and the types add up. "Nobody" matches no type and does not keep the
    // others from being handled.
    EXPECT_EQ(Run("SetInvulnerable", {"type=Thief", "type=Hero", "type=Nobody", "except=ZAP"}, own),
              1);
    for (GameObject* c : {thief, hero}) {
        EXPECT_TRUE(c->statusFlags & kInvulnerableBit);
        EXPECT_EQ(c->hitMask, 0x400u);
    }
    EXPECT_FALSE(idle->statusFlags & kInvulnerableBit);
    EXPECT_FALSE(own->statusFlags & kInvulnerableBit);
    // Clearing by type is just as narrow: the thief loses the bit while the hero keeps the one set
    // by the call before.
    EXPECT_EQ(Run("SetInvulnerable", {"type=Thief", "FALSE"}, own), 1);
    EXPECT_FALSE(thief->statusFlags & kInvulnerableBit);
    EXPECT_TRUE(hero->statusFlags & kInvulnerableBit);
}

// Choosing a class also replaces the block mask and the hit points. The named classes give 4 hit
// points, and an unknown or absent class gives class 0, which takes the type's own value.
TEST_F(BehaviourActionsTest, BrawlerClasses) {
    // Differs from the 4 of the named classes and from the 1 each case starts with, so the result
    // tells where the hit points came from.
    data[0].hitPoints = 9;
    const struct {
        std::initializer_list<const char*> words;
        uint32_t brawlerClass;
        uint16_t blocks;
        uint8_t hitPoints;
    } cases[] = {
        {{"class=standard"}, 1, 0, 4},   {{"class=advanced"}, 2, 0x100, 4},
        {{"class=super"}, 3, 0x7bd, 4},  {{"class=Sniper"}, 4, 0x2e0, 4},
        {{"class=other"}, 0, 0, 9},      {{}, 0, 0, 9},
        {{"x", "class=super"}, 0, 0, 9},  // only the first word is read
    };
    for (const auto& c : cases) {
        GameObject* own = Char(0, 0);
        // Starts with all bits set, to show that the class's mask replaces the old one and is not
        // merged into it: "standard" ends at 0, not 0xffff.
        own->blockKinds = 0xffff;
        own->health = own->maxHealth = 1;
        EXPECT_EQ(Run("SetBrawlerClass", c.words, own), 1);
        EXPECT_EQ((own->touchFlags & kCharBrawlerClassMask) >> kCharBrawlerClassShift,
                  c.brawlerClass);
        // Set for class 0 as well, so a class that was chosen as 0 can be told from one that was
        // not chosen.
        EXPECT_TRUE(own->touchFlags & kCharBrawlerClassSet);
        EXPECT_EQ(own->blockKinds, c.blocks);
        EXPECT_EQ(own->health, c.hitPoints);
        EXPECT_EQ(own->maxHealth, c.hitPoints);
    }
    // A super brawler with the capability; class 0 leaves a player's hit
    // points.
    GameObject* own = Char(0, 0);
    own->capabilityMask = kCharBrawlerSuperCapability;
    EXPECT_EQ(Run("SetBrawlerClass", {"class=super"}, own), 1);
    EXPECT_TRUE(own->touchFlags & kCharBrawlerSuperAbility);
    // The character still has 4 hit points from the "super" call. As a player it keeps them under
    // class 0, where the table above expects the type's 9.
    MakePlayer(own, 0);
    EXPECT_EQ(Run("SetBrawlerClass", {}, own), 1);
    EXPECT_EQ(own->health, 4);

    GameObject* other = Char(1, 1);
    other->ignoredBrawlerClasses = 0xff;
    EXPECT_EQ(Run("IgnoreBrawlerClass", {"class=super"}, own), 1);
    // The mask has one bit for each class number: super is class 3, so 1 << 3 gives 8.
    EXPECT_EQ(own->ignoredBrawlerClasses, 8);
    // With a target but no class the mask becomes empty, so the thief's 0xff drops to 0.
    EXPECT_EQ(Run("IgnoreBrawlerClass", {"character=Thief"}, own), 1);
    EXPECT_EQ(other->ignoredBrawlerClasses, 0);
    own->ignoredBrawlerClasses = 5;
    // A target that is not found leaves the script's own character alone as well; its 5 must not
    // be cleared in the target's place.
    EXPECT_EQ(Run("IgnoreBrawlerClass", {"character=Nobody"}, own), 1);
    EXPECT_EQ(own->ignoredBrawlerClasses, 5);
}

TEST_F(BehaviourActionsTest, TargetsAndPushes) {
    GameObject* own = Char(0, 0);
    GameObject* other = Char(1, 1);
    // Not to avoid: "myself" is the target at that point of the words.
    EXPECT_EQ(Run("DontAvoidCharacter", {"dont_avoid=Thief"}, own), 1);
    // The character not to avoid is kept as a pointer to its AI part, not to the game object.
    EXPECT_EQ(own->ai.partner, &other->ai);
    EXPECT_EQ(Run("DontAvoidCharacter", {"character=Thief", "dont_avoid=myself"}, own), 1);
    EXPECT_EQ(other->ai.partner, &other->ai);
    // "FALSE" drops the partner even though a character is named.
    EXPECT_EQ(Run("DontAvoidCharacter", {"dont_avoid=Thief", "FALSE"}, own), 1);
    EXPECT_EQ(own->ai.partner, nullptr);
    // Ignored player items: added, or replaced with "RESET".
    own->ignoredItemKinds = 0x10;
    // "ignore=all" adds bit 0x1 to the 0x10 already there, giving 0x11.
    EXPECT_EQ(Run("SetIgnorePlayerItemsTargetting", {"ignore=all"}, own), 1);
    EXPECT_EQ(own->ignoredItemKinds, 0x11);
    // "RESET" empties the mask first, and "some" then adds no bit, so 0x11 ends at 0.
    EXPECT_EQ(Run("SetIgnorePlayerItemsTargetting", {"RESET", "ignore=some"}, own), 1);
    EXPECT_EQ(own->ignoredItemKinds, 0);
    // "DontPush" by type: active characters the AI system placed.
    other->modeFlags |= 0x400;
    GameObject* party = Char(2, 1);
    EXPECT_EQ(Run("DontPush", {"type=Thief"}, own), 1);
    EXPECT_TRUE(other->charFlags & 0x2);
    EXPECT_FALSE(party->charFlags & 0x2);
    EXPECT_FALSE(own->charFlags & 0x2);
    EXPECT_EQ(Run("DontPush", {}, own), 1);
    EXPECT_TRUE(own->charFlags & 0x2);
    EXPECT_EQ(Run("DontPush", {"FALSE"}, own), 1);
    EXPECT_FALSE(own->charFlags & 0x2);
    // Zero acceleration on the players' characters.
    GameObject* p1 = Char(3, 2);
    GameObject* p2 = Char(4, 3);
    MakePlayer(p1, 0);
    MakePlayer(p2, 1);
    // "player" reaches the first player's character and "player2" the second's, while the script
    // runs on a third character that is neither.
    EXPECT_EQ(Run("SetZeroAcceleration", {"player"}, own), 1);
    EXPECT_TRUE(p1->ai.creatureFlags & kCharAICreatureZeroAccel);
    EXPECT_EQ(Run("SetZeroAcceleration", {"player2"}, own), 1);
    EXPECT_TRUE(p2->ai.creatureFlags & kCharAICreatureZeroAccel);
    EXPECT_EQ(Run("SetZeroAcceleration", {"isFALSE"}, own), 1);
    EXPECT_FALSE(own->ai.creatureFlags & kCharAICreatureZeroAccel);
    // Drop-item flags: a key that is absent leaves its bit.
    own->touchFlags = 0x400;
    EXPECT_EQ(Run("SetDropItemFlags", {"hit=TRUE", "stun=no"}, own), 1);
    EXPECT_EQ(own->touchFlags & 0x700u, 0x500u);
    EXPECT_EQ(Run("SetControlSystem", {"rotational"}, own), 1);
    EXPECT_EQ(own->ai.controlSystem, 1);
    // Works without a character, since the result goes to the global Behaviour_ActionMusic.
    EXPECT_EQ(Run("PlayActionMusic", {}, nullptr), 1);
    EXPECT_EQ(Behaviour_ActionMusic, 1);
    EXPECT_EQ(Run("PlayActionMusic", {"False"}, nullptr), 1);
    EXPECT_EQ(Behaviour_ActionMusic, 0);
}

TEST_F(BehaviourActionsTest, CapabilitiesPhobiasAndTriggerSets) {
    // The link kinds are a shared registry. It is emptied before use, so that the two names below
    // are the ones to be found, and again after the capability checks.
    AILinkKind_Clear();
    AILinkKind_Register("Climb", "Climb", 0x20, nullptr, 0);
    AILinkKind_Register("Swim", "Swim", 0x80, nullptr, 0);
    GameObject* own = Char(0, 0);
    GameObject* other = Char(1, 1);
    own->capabilityMask = 0x1;
    // Capability names are looked up among the registered link kinds without regard to case. 0x1
    // with 0x20 and 0x80 gives 0xa1, and the unregistered "Fly" adds nothing.
    EXPECT_EQ(Run("SetCapability", {"climb", "Swim", "Fly"}, own), 1);
    EXPECT_EQ(own->capabilityMask, 0xa1u);
    // "FALSE" removes the named capabilities and leaves the rest: 0xa1 without 0x20 is 0x81.
    EXPECT_EQ(Run("SetCapability", {"Climb", "FALSE"}, own), 1);
    EXPECT_EQ(own->capabilityMask, 0x81u);
    EXPECT_EQ(Run("SetCapability", {"character=Thief", "Swim"}, own), 1);
    EXPECT_EQ(other->capabilityMask, 0x80u);
    AILinkKind_Clear();

    // Phobias by the game's list ("bugs" is the key 0x2): by type on every
    // active character of the roster type, not on the script's own.
    Phobia_SetList(Phobia_VariantList(2));
    RosterEntry roster[kTypes] = {};
    Roster_Entries = roster;
    Roster_Count = kTypes;
    GameObject* thief2 = Char(2, 1);
    // All three start with both low bits, so removing "bugs" (0x2) leaves 0x1 on the two thieves
    // and 0x3 on the script's own character.
    own->phobiaMask = other->phobiaMask = thief2->phobiaMask = 0x3;
    EXPECT_EQ(Run("IsPhobia", {"type=Thief", "kind=bugs", "isNOT"}, own), 1);
    EXPECT_EQ(other->phobiaMask, 0x1);
    EXPECT_EQ(thief2->phobiaMask, 0x1);
    EXPECT_EQ(own->phobiaMask, 0x3);
    // Setting a phobia the character already has changes nothing. The mask is emptied afterwards,
    // so that the next call has a bit to set.
    EXPECT_EQ(Run("IsPhobia", {"kind=bugs"}, own), 1);
    EXPECT_EQ(own->phobiaMask, 0x3);
    own->phobiaMask = 0;
    EXPECT_EQ(Run("IsPhobia", {"kind=BUGS"}, own), 1);
    EXPECT_EQ(own->phobiaMask, 0x2);
    other->phobiaMask = 0xff;
    EXPECT_EQ(Run("IsPhobia", {"character=Thief", "kind=nothing", "NOT"}, own), 1);
    EXPECT_EQ(other->phobiaMask, 0xff) << "a kind not in the list has no bits";
    // The roster is a local array, so the global pointer to it must be dropped before the test
    // returns.
    Roster_Entries = nullptr;
    Phobia_SetList(nullptr);

    const struct {
        std::initializer_list<const char*> words;
        uint32_t mask;
    } sets[] = {
        {{"set=1", "set=31"}, 0x40000001u},
        {{"set=32"}, 0},
        {{"set=0", "set=-1"}, 0},
        {{"set=5.9"}, 0x10},
    };
    // Set n is bit n - 1: set 1 gives 0x1 and set 31 gives 0x40000000. Numbers outside 1 to 31 add
    // no bit, and a fraction is cut off, so 5.9 counts as set 5 and gives 0x10.
    for (const auto& c : sets) {
        own->triggerSetIgnore = 0;
        EXPECT_EQ(Run("IgnoreTriggerSet", c.words, own), 1);
        EXPECT_EQ(own->triggerSetIgnore, c.mask);
    }
}

// The limits belong to the multiplication: 2 times 3 is 6 and "max=5" brings it to 5, but
// "value=7" with "max=5" and no multiplier stays 7. In the same way 2 times 0.5 is 1 and "min=2"
// raises it to 2.
TEST_F(BehaviourActionsTest, AnimationAndDrawingValues) {
    const struct {
        std::initializer_list<const char*> words;
        float before, after;
    } speeds[] = {
        {{}, 3.0f, 3.0f},
        {{"value=2", "multiply_by=3", "max=5"}, 1.0f, 5.0f},
        {{"value=7", "max=5"}, 1.0f, 7.0f},
        {{"multiply_by=0.5", "min=2"}, 2.0f, 2.0f},
        {{"multiply_by=2"}, 1.5f, 3.0f},
    };
    for (const auto& c : speeds) {
        GameObject* own = Char(0, 0);
        own->animSpeedMul = c.before;
        EXPECT_EQ(Run("SetAnimSpeedMul", c.words, own), 1);
        EXPECT_FLOAT_EQ(own->animSpeedMul, c.after);
    }
    const struct {
        std::initializer_list<const char*> words;
        uint8_t frames;
    } frames[] = {{{}, 1},
                  {{"num_frames=12"}, 12},
                  {{"num_frames=900"}, 255},
                  {{"num_frames=-3"}, 0},
                  {{"num_frames"}, 0}};
    // Without the word one frame is skipped, but the bare key without a value counts as 0. Results
    // are held to 0 to 255, so 900 becomes 255 and -3 becomes 0 instead of wrapping.
    for (const auto& c : frames) {
        GameObject* own = Char(0, 0);
        EXPECT_EQ(Run("SetDontDrawNumFrames", c.words, own), 1);
        EXPECT_EQ(own->dontDrawFrames, c.frames);
    }
    // The force kind belongs to the type: another character of it sees it.
    GameObject* own = Char(0, 1);
    GameObject* mate = Char(1, 1);
    EXPECT_EQ(Run("SetForceType", {"Y_only"}, own), 1);
    EXPECT_EQ(CharType_Data(mate->type)->forceType, 2);
    EXPECT_EQ(Run("SetForceType", {"XY"}, own), 1);
    EXPECT_EQ(CharType_Data(mate->type)->forceType, 1);
    // Without a character there is no type to change, so the action finishes and the value 1 from
    // the call before stays.
    EXPECT_EQ(Run("SetForceType", {}, nullptr), 1);
    EXPECT_EQ(CharType_Data(mate->type)->forceType, 1);

    EXPECT_EQ(Run("SetFlickerTime", {"time=1.5"}, own), 1);
    EXPECT_FLOAT_EQ(own->flickerTime, 1.5f);
    // The tie time is a global shared with other tests, so it is put back after the check.
    const int32_t savedTie = Whip_LevelTieTime;
    EXPECT_EQ(Run("SetLevelWhipTieTime", {"time=12"}, nullptr), 1);
    EXPECT_EQ(Whip_LevelTieTime, 12);
    Whip_LevelTieTime = savedTie;
}

// Run gives 0 for an action that has not finished and 1 for one that has, so the zeros below are
// the waiting cases.
TEST_F(BehaviourActionsTest, WoozyWhipAndLessonsStayUnfinishedWithoutTheirWords) {
    GameObject* own = Char(0, 0);
    // Without words or a target they wait; words without "true" or "false"
    // store nothing and finish.
    EXPECT_EQ(Run("SetWoozy", {}, own, 3), 0);
    EXPECT_EQ(Run("SetWoozy", {"true"}, nullptr, 3), 0);
    EXPECT_EQ(Run("DisableWhip", {"true"}, nullptr, 3), 0);
    // A target that is not found counts as no target: the action keeps waiting and does not fall
    // back on the script's own character.
    EXPECT_EQ(Run("SetWoozy", {"character=Nobody", "true"}, own, 3), 0);
    // The woozy bit is set beforehand, so the words "a", "b", "c" can be seen to leave it as it
    // was.
    own->behaviourD = 1u << 19;
    EXPECT_EQ(Run("SetWoozy", {"a", "b", "c"}, own), 1);
    EXPECT_EQ(own->behaviourD, 1u << 19);
    EXPECT_EQ(Run("SetWoozy", {"isfalse"}, own), 1);
    EXPECT_EQ(own->behaviourD, 0u);
    EXPECT_EQ(Run("DisableWhip", {"TRUE"}, own), 1);
    EXPECT_EQ(own->behaviourD, 1u << 26);
    // Unlike "SetWoozy", this action finishes without words as long as it has a character, and the
    // bit keeps its last state.
    EXPECT_EQ(Run("DisableWhip", {}, own), 1);
    EXPECT_EQ(own->behaviourD, 1u << 26);
    EXPECT_EQ(Run("DisableWhip", {"false"}, own), 1);
    EXPECT_EQ(own->behaviourD, 0u);

    GameObject* p1 = Char(1, 1);
    GameObject* p5 = Char(2, 2);
    MakePlayer(p1, 0);
    // A high player slot shows that the lesson flag goes beyond the first two players.
    MakePlayer(p5, 5);
    EXPECT_EQ(Run("SetAnimLessonComplete", {}, nullptr, 3), 0);
    // "x" is passed over and "true" decides before "false" is reached, so both players get the
    // bit. The script has no character here; the players are found without one.
    EXPECT_EQ(Run("SetAnimLessonComplete", {"x", "true", "false"}, nullptr), 1);
    EXPECT_TRUE(p1->behaviourE & 0x10);
    EXPECT_TRUE(p5->behaviourE & 0x10);
    EXPECT_EQ(Run("SetAnimLessonComplete", {"isFalse"}, nullptr), 1);
    EXPECT_FALSE(p1->behaviourE & 0x10);
}

TEST_F(BehaviourActionsTest, AvoidanceAndZones) {
    auto world = std::make_unique<WorldInfo>();
    WorldInfo* savedWorld = WorldInfo_Current;
    // The obstacle action below depends on a current world, so the test supplies one of its own
    // and puts the old pointer back before this one is freed.
    WorldInfo_Current = world.get();
    GameObject* own = Char(0, 0);
    GameObject* other = Char(1, 1);
    // "name=" gives the character not to be jumped over, and the flag goes on the script's own
    // character, not on the named one.
    EXPECT_EQ(Run("StopCharacterJumpingToAvoid", {"name=Thief"}, own), 1);
    EXPECT_TRUE(own->ai.avoidFlags & kCharAIAvoidNoJumping);
    EXPECT_FALSE(other->ai.avoidFlags & kCharAIAvoidNoJumping);
    EXPECT_EQ(Run("StopCharacterJumpingToAvoid", {"name=Nobody", "FALSE"}, own), 1);
    EXPECT_TRUE(own->ai.avoidFlags & kCharAIAvoidNoJumping) << "a name that finds nobody";
    // The flag means the opposite of the word: "FALSE" sets kCharAIAvoidNoCharacters, and no words
    // clears it.
    EXPECT_EQ(Run("SetCharacterObstacleAvoid", {"FALSE"}, own), 1);
    EXPECT_TRUE(own->ai.avoidFlags & kCharAIAvoidNoCharacters);
    EXPECT_EQ(Run("SetCharacterObstacleAvoid", {}, own), 1);
    EXPECT_FALSE(own->ai.avoidFlags & kCharAIAvoidNoCharacters);
    WorldInfo_Current = nullptr;
    EXPECT_EQ(Run("SetCharacterObstacleAvoid", {"FALSE"}, own), 1);
    EXPECT_FALSE(own->ai.avoidFlags & kCharAIAvoidNoCharacters) << "no world: nothing";
    WorldInfo_Current = savedWorld;

    // A negative radius leaves 0 in both elements of the array.
    EXPECT_EQ(Run("SetAvoidPlayerRadius", {"-2"}, own), 1);
    EXPECT_EQ(own->ai.avoidPlayerRadius[0], 0.0f);
    EXPECT_EQ(own->ai.avoidPlayerRadius[1], 0.0f);
    EXPECT_EQ(Run("SetAvoidPlayerRadius", {"3.5"}, own), 1);
    EXPECT_EQ(own->ai.avoidPlayerRadius[1], 3.5f);

    const struct {
        std::initializer_list<const char*> words;
        uint16_t before, after;
    } zones[] = {
        {{"Zone=3", "Add"}, 0x1, 0x5},     {{"Zone=9", "Add"}, 0x1, 0x1},
        {{"All", "Remove"}, 0xff, 0x0},    {{}, 0xff, 0x0},
        {{"Zone=1", "Zone=8"}, 0x2, 0x81}, {{"Zone=2", "Remove"}, 0x3, 0x1},
    };
    // Zones 1 to 8 are bits 0 to 7. "Add" puts zone 3 (0x4) into 0x1 and gives 0x5, while zones
    // without "Add" or "Remove" replace the mask, so 0x2 becomes 0x81. Zone 9 is out of range and
    // ignored, and no words at all clears the mask.
    for (const auto& c : zones) {
        own->ai.zoneMask = c.before;
        EXPECT_EQ(Run("SetZoneCapabilites", c.words, own), 1);
        EXPECT_EQ(own->ai.zoneMask, c.after);
    }
}

// A plain number sets both health and maximum, "dont_set_max" spares the maximum, and
// "max_hit_points" alone spares the health. "decrement=2" takes 5 to 3 and brings the maximum down
// to 3 as well, and "decrement=8" stops at 0. A negative number changes nothing, and a number
// given beside "default" wins over it.
TEST_F(BehaviourActionsTest, SetHitPoints) {
    // Differs from the 5 and 9 each case starts with, so the row without words shows that the
    // type's value was taken.
    data[0].hitPoints = 7;
    const struct {
        std::initializer_list<const char*> words;
        uint8_t health, maxHealth;  // before: 5 of 9
        uint8_t afterHealth, afterMax;
    } cases[] = {
        {{}, 5, 9, 7, 7},
        {{"3"}, 5, 9, 3, 3},
        {{"dont_set_max", "3"}, 5, 9, 3, 9},
        {{"max_hit_points=12"}, 5, 9, 5, 12},
        {{"max_hit_points=12", "2"}, 5, 9, 2, 12},
        {{"min=2", "max=2"}, 5, 9, 2, 2},
        {{"400"}, 5, 9, 255, 255},  // a byte: clamped, not wrapped
        {{"-4"}, 5, 9, 5, 9},
        {{"decrement=2"}, 5, 9, 3, 3},
        {{"decrement=8"}, 5, 9, 0, 0},
        {{"default", "ignore_dont_take_damage", "4"}, 5, 9, 4, 4},
    };
    for (const auto& c : cases) {
        GameObject* own = Char(0, 0);
        own->health = c.health;
        own->maxHealth = c.maxHealth;
        EXPECT_EQ(Run("SetHitPoints", c.words, own), 1);
        EXPECT_EQ(own->health, c.afterHealth) << *c.words.begin();
        EXPECT_EQ(own->maxHealth, c.afterMax);
    }
    // A random range stays within it.
    GameObject* own = Char(0, 0);
    // A fixed seed makes the twenty draws the same on each run.
    Seed(7);
    for (int32_t i = 0; i < 20; ++i) {
        EXPECT_EQ(Run("SetHitPoints", {"min=2", "max=4"}, own), 1);
        EXPECT_GE(own->health, 2);
        EXPECT_LE(own->health, 4);
    }
    GameObject* other = Char(1, 1);
    EXPECT_EQ(Run("SetHitPoints", {"character=Thief", "6"}, own), 1);
    EXPECT_EQ(other->health, 6);

    data[0].shieldHitPoints = 3;
    // The last word counts, and a negative number means the type's own value, so the result is 3
    // and not 9.
    EXPECT_EQ(Run("SetShieldHitPoints", {"9", "-1"}, own), 1);
    EXPECT_EQ(own->shieldHits, 3);
    EXPECT_EQ(Run("SetShieldHitPoints", {"999"}, own), 1);
    EXPECT_EQ(own->shieldHits, 255);
}

TEST_F(BehaviourActionsTest, SetMessageAndScriptParam) {
    TestArenaPool frame{"framework", 1 << 18};
    // Messages need memory, so both the framework pool and the list nodes are pointed at a local
    // arena before the message system is made. These globals have to be put back before the arena
    // goes out of scope.
    g_frameworkPool = &frame.pool;
    MemoryManager* savedList = CMListBase::GetDefaultNodePool();
    CMListBase::SetDefaultNodePool(&frame.pool);
    ASSERT_NE(ZUBOMessageSys_Make(), nullptr);
    // Gives -99 when the message does not exist. No case expects that value, so a missing message
    // cannot pass for a stored one.
    auto value = [] {
        const ZUBOMessage* m = ZUBOMessageSys::Find(Game_MessageSys, "count", 0);
        return m ? m->value : -99.0f;
    };
    GameObject* own = Char(0, 0);
    own->health = 6;
    const struct {
        std::initializer_list<const char*> words;
        float after;
    } cases[] = {
        {{"name=count", "value=2"}, 2.0f},
        {{"name=count", "increment=1"}, 3.0f},
        {{"name=count", "decrement=5"}, -2.0f},
        {{"name=count", "negate"}, 2.0f},
        {{"name=count", "bit=3"}, 6.0f},
        {{"name=count", "bit=3"}, 6.0f},
        {{"name=count", "bit=33"}, 6.0f},
        {{"name=count", "value=hitpoints"}, 6.0f},
        {{"value=4"}, 6.0f},
        {{"name=count", "min=3", "max=3"}, 3.0f},
        {{"name=", "value=9"}, 3.0f},  // a name the resolution rejects
    };
    // The cases build on each other and must stay in order: 2 plus 1 is 3, minus 5 is -2, negated
    // is 2, and bit 3 (value 4) makes 6. Setting the same bit again, or bit 33, leaves 6, and
    // "hitpoints" reads the character's health, also 6.
    for (const auto& c : cases) {
        EXPECT_EQ(Run("SetMessage", c.words, own), 1);
        EXPECT_EQ(value(), c.after) << *c.words.begin();
    }
    ZUBOMessageSys_Destroy();
    // With the message system gone the action must still finish, so that a script is not held up.
    EXPECT_EQ(Run("SetMessage", {"name=count", "value=1"}, own), 1);
    CMListBase::SetDefaultNodePool(savedList);
    FrameworkMemoryResetForTests();

    // Each PARAM line gives an index, a name and a starting value. Slots 1 and 3 are not declared
    // and serve below to show that an unknown name or index writes nothing there.
    AIScript* script = Compile("params", "PARAM 0 Speed 1\nPARAM 2 Range 4\nSTATE Base\n{\n}\n");
    ASSERT_NE(script, nullptr);
    Start(own, script);
    AIScriptInst* inst = Instance(own);
    const struct {
        std::initializer_list<const char*> words;
        int32_t param;
        float after;
    } params[] = {
        {{"name=range", "value=7"}, 2, 7.0f}, {{"name=Speed", "increment=2"}, 0, 3.0f},
        {{"ix=2", "decrement=1.5"}, 2, 5.5f}, {{"ix=5", "value=9"}, 3, 0.0f},
        {{"name=none", "value=9"}, 1, 0.0f},
    };
    // Values carry over from row to row: Range is set to 7 by name and then lowered by 1.5 through
    // its index to 5.5. Speed starts at its declared 1 and rises to 3.
    for (const auto& c : params) {
        EXPECT_EQ(Run("SetScriptParam", c.words, own), 1);
        EXPECT_EQ(inst->params[c.param], c.after) << *c.words.begin();
    }
}

}  // namespace
