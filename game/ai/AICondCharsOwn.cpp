// The character conditions on the creature's own character, and the small
// questions and parses all the character rows share.
#include "davade/qocore/qostr.h"
#include "davade/qomath/qovec.h"
#include "dovidaz/ai/AICritter.h"
#include "dovidaz/ai/RouteLookups.h"
#include "game/ai/AICondChars.h"
#include "game/ai/AICondParse.h"
#include "game/ai/AIGameHooks.h"
#include "game/characters/CharAnimTable.h"
#include "game/characters/CharBlock.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharDeaths.h"
#include "game/characters/CharLeapCommon.h"
#include "game/characters/CharSight.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/CharTypes.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/creatures/AttackFlags.h"
#include "game/cutscenes/CharCondSeams.h"
#include "game/flow/GameCamera.h"
#include "game/gizmokinds/CharCondSeams.h"
#include "game/gizmokinds/CondGizmoSeams.h"
#include "game/gizmokinds/GizDescribe.h"
#include "game/gizmos/gizmomanager.h"
#include "game/interactions/CharCondSeams.h"
#include "game/levels/surfacetypes.h"
#include "game/maths/gamepath.h"

#include <cstring>
#include <functional>

namespace {

// Bits of the character's words that the rows read.
enum : uint32_t {
    // Each mask fits only the word named beside it or in the group it begins. Equal bits mean
    // different things in different words: 1u << 22 is the head-turn bit in statusFlags and the
    // cannot-reach bit in the creature's aiFlags.
    kCondHitThisFrame = 0x1,  // actionFlags
    kCondHitByBoomerang = 0x2,
    kCondHitByWhip = 0x4,
    kCondHitByParticles = 0x20,
    kCondOverrideControl = 0x200,           // charFlags
    kCondBoltsNotDeflected = 1u << 9,       // statusFlags
    kCondHeadTurnRestricted = 1u << 22,     // statusFlags
    kCondTowed = 1u << 15,                  // scheduleFlags
    kCondGirl = 1u << 17,                   // scheduleFlags
    kCondWoozy = 1u << 19,                  // controlFlags2
    kCondInPot = 1u << 6,                   // objectFlags
    kCondInvisible = 1u << 10,              // objectFlags
    kCondJumpedFromFlyer = 1u << 17,        // objectFlags
    kCondMindControlled = 0x1,              // takeOverFlags
    kCondCannotReach = 1u << 22,            // the creature's aiFlags
    kCondArmour = 0x4,                      // status: the vehicle's armour bit
    kCondGotVictim = 0x10,                  // attackFlags
    kCondWeaponGun = 0x1,                   // the weapon bits
    kCondWeaponAlt = 1u << 29,              //
    kCondKindPrefersBrawling = 1u << 31,    // type kindFlags: "prefers_brawling"
    kCondKindBlaster = 1u << 7,             // type kindFlags: "blaster"
    kCondAbilityBypassSecurity = 1u << 25,  // type abilities: "bypass_security"
    kCondF4BusStopCharacter = 1u << 21,     // type flag word 4: "bus_stop_character"
};

// Stands for "the character's own set". It is resolved in SetLive when the test runs, because the
// parse is not given a character.
constexpr int32_t kCondSetMine = -1;
// The highest set number. Sets run from 1 to 32 inclusive, and 0 means no set.
constexpr int32_t kCondSetCount = 32;

// The parse results that name a word rather than a record point into small
// static tables, so that a parse result stays one pointer.
struct CondWord {
    int32_t value;  // a type index ("PlayerTakenOver=")
};
// "Player", the opponent and the take-over target.
const CondWord kCondPlayerWord = {0};
// The three words are told apart by address and not by value, as all of them hold 0. They must
// remain separate objects.
const CondWord kCondOpponentWord = {0};
const CondWord kCondTargetWord = {0};

// Ignores case, and a null on either side is never a match, so callers may pass on missing text.
bool Same(const char* a, const char* b) { return a && b && QoStrICmp(a, b) == 0; }

bool Hit(const GameObject* c) { return c && (c->actionFlags & kCondHitThisFrame); }

bool SetLive(const GameObject* own, int32_t set, int32_t* count) {
    // Without a character "my set" becomes 0, which the range check below turns into an empty set.
    if (set == kCondSetMine)
        set = own ? own->setNumber : 0;
    *count = set >= 1 && set <= kCondSetCount ? CharSight.setCounts[set] : 0;
    return *count != 0;
}

// The holder of a take-over word: the named character, the opponent, the
// take-over target, or own.
GameObject* TakeOverWho(AICreature* creature, const char* text, AIScriptArg arg) {
    // No text at all means the creature's own character.
    if (!text)
        return AICond_Own(creature);
    // The two marker addresses have to be tested before AICond_Char, because they point to a
    // CondWord and not to a character.
    if (arg.pointer == &kCondOpponentWord)
        return AICond_Opponent(creature);
    if (arg.pointer == &kCondTargetWord) {
        GameObject* own = AICond_Own(creature);
        return own ? own->ai.takeOver : nullptr;
    }
    return AICond_Char(arg);
}

}  // namespace

// ---------------------------------------------------------------------------
// Shared questions

GameObject* AICond_Own(AICreature* creature) {
    // Every creature the game hands the AI module is its character's record.
    return creature ? static_cast<CharAIRecord*>(creature)->character : nullptr;
}

// The opponent is itself a creature record, so it is taken to its character by the same downcast
// as in AICond_Own.
GameObject* AICond_Opponent(AICreature* creature) {
    return creature && creature->opponent
               ? static_cast<CharAIRecord*>(creature->opponent)->character
               : nullptr;
}

// Any number other than 0 or 1 gives null and never indexes past the two entries.
GameObject* AICond_Player(int32_t player) {
    return player == 0 || player == 1 ? CurrentPlayerChar[player] : nullptr;
}

// Both bits must be set; testing the masked value for non-zero would accept a character with only
// one of them.
bool AICond_InPlay(const GameObject* c) {
    constexpr uint32_t kInPlay = kCharFlagInUse | kCharFlagActive;
    return c && (c->charFlags & kInPlay) == kInPlay;
}

bool AICond_Alive(const GameObject* c) { return AICond_InPlay(c) && !c->dying; }

// The text decides, not the pointer. A test that names a character therefore never answers for the
// creature's own one by mistake when the name was not found.
GameObject* AICond_NamedElseOwn(AICreature* creature, const char* text, AIScriptArg arg) {
    return text ? AICond_Char(arg) : AICond_Own(creature);
}

// Either field alone is enough to count as standing.
bool AICond_OnGround(const GameObject* c) { return c && (c->onGround || c->groundContact); }

// Ground body and stand body must both be the asked one. -1 is refused, as it would otherwise
// match a character whose two fields hold -1.
bool AICond_OnBody(const GameObject* c, int32_t body) {
    return body != -1 && AICond_OnGround(c) && c->groundBody == body && c->standBody == body;
}

bool AICond_OnLedge(const GameObject* c, const char* text, AIScriptArg ledge) {
    if (text && !ledge.pointer)
        return false;  // the named ledge does not exist: not "any ledge"
    // The state alone is not enough: ctxObject must be set, and with a named ledge it must be that
    // very object. Without a name any ledge will do.
    return c && (c->charFlags & kCharFlagActive) && !c->dying &&
           AICond_InState(c, CharContextId_Ledge) && c->ctx.ctxObject &&
           (!ledge.pointer || c->ctx.ctxObject == ledge.pointer);
}

// False for null, which lets callers skip their own check. A caller that negates the result gets
// true for a missing character and has to want that.
bool AICond_InState(const GameObject* c, int32_t stateId) {
    return c && Char_InContext(c->ctx.contextId, stateId);
}

// rider links the two sides of a take-over, so the state has to tell them apart: a character with
// a rider that is not in the taken-over state is the one doing it.
bool AICond_TakingOver(const GameObject* c) {
    return c && c->rider && !AICond_InState(c, CharContextId_BeenTakenOver);
}

// A missing end reads as very far away, so a script's "closer than" comparison fails without a
// separate check.
float AICond_Distance(const GameObject* a, const GameObject* b) {
    return a && b ? QoVecDistOnly(&a->centre, &b->centre) : kAICondFar;
}

float AICond_DistanceXZ(const GameObject* a, const GameObject* b) {
    return a && b ? QoVecDistXZ(&a->centre, &b->centre, nullptr) : kAICondFar;
}

// ---------------------------------------------------------------------------
// Parses

namespace {
struct CondWordValue {
    const char* word;
    int32_t value;
};
// Returns the value of the first matching word, or 0 for unknown or missing text. A table should
// therefore give 0 to a word only if that word may share the unknown case.
int32_t WordValue(const char* text, const CondWordValue* table, int32_t count) {
    for (int32_t i = 0; i < count; ++i)
        if (Same(text, table[i].word))
            return table[i].value;
    return 0;
}
}  // namespace

AIScriptArg AICond_ParseHitterKind(AISys*, const char* text, AIScript*) {
    // Each value is a single bit, to suit the mask test in AICond_BeenHitBy: BADDY is 16, so hit
    // flags of 20 (16 + 4) match it. An unknown word gives 0, which matches no attacker.
    static constexpr CondWordValue kWords[] = {
        {"PLAYER", 4}, {"AI", 2}, {"BADDY", 16}, {"GOODY", 8}, {"NEUTRAL", 32}};
    return AICond_Number(WordValue(text, kWords, 5));
}

AIScriptArg AICond_ParseLayer(AISys*, const char* text, AIScript*) {
    // MUDKILL and HAZARD are two words for one layer number.
    static constexpr CondWordValue kWords[] = {{"WATER", 1}, {"MUDKILL", 6}, {"HAZARD", 6}};
    return AICond_Number(WordValue(text, kWords, 3));
}

AIScriptArg AICond_ParseSide(AISys*, const char* text, AIScript*) {
    // The numbers are the cases of AICond_Side and have to change together with them. An unknown
    // word gives 0 and lands in its default, the neutral test.
    static constexpr CondWordValue kWords[] = {{"baddy", -1},     {"baddie", -1},
                                               {"goody", 1},      {"goodie", 1},
                                               {"goodybaddy", 2}, {"goodiebaddie", 2}};
    return AICond_Number(WordValue(text, kWords, 6));
}

AIScriptArg AICond_ParseSet(AISys*, const char* text, AIScript*) {
    if (Same(text, "myset"))
        return AICond_Number(kCondSetMine);
    const int32_t set = AICond_ReadInt(text);
    // A number outside 1 to 32 becomes 0, which SetLive reports as an empty set.
    return AICond_Number(set >= 1 && set <= kCondSetCount ? set : 0);
}

AIScriptArg AICond_ParseAbility(AISys*, const char* text, AIScript*) {
    // The numbers pair with the switch in AICond_HasAbility; an unknown word becomes 0 and answers
    // no there.
    static constexpr CondWordValue kWords[] = {
        {"Hazard", 1}, {"Security", 2}, {"HighJump", 3}, {"Glide", 4}};
    return AICond_Number(WordValue(text, kWords, 4));
}

AIScriptArg AICond_ParseAnimWord(AISys*, const char* text, AIScript*) {
    // Paired in the same way with the switch in AICond_HasAnim.
    static constexpr CondWordValue kWords[] = {{"BACKFLIP", 1}, {"GLIDE", 2}};
    return AICond_Number(WordValue(text, kWords, 2));
}

// The two words are tried before the character lookup, so a character with one of these names
// cannot be reached through this argument.
AIScriptArg AICond_ParseTakeOverWho(AISys* sys, const char* text, AIScript*) {
    if (Same(text, "Opponent"))
        return AICond_Pointer(&kCondOpponentWord);
    if (Same(text, "TakeoverTarget"))
        return AICond_Pointer(&kCondTargetWord);
    return AICond_Pointer(AICond_FindCharacter(sys, text));
}

namespace {
// "PlayerTakenOver=" types, one word per type index the type parse can give.
constexpr int32_t kCondTypeWords = 512;
// Static storage keeps a parse result valid for as long as a script holds it. Since the slot is
// chosen by the type index, conditions on the same type share one entry.
CondWord g_condTypeWords[kCondTypeWords];
}  // namespace

AIScriptArg AICond_ParseCollideWith(AISys* sys, const char* text, AIScript*) {
    if (Same(text, "Player"))
        return AICond_Pointer(&kCondPlayerWord);
    if (const char* type = AIScript_WordValue(text, "PlayerTakenOver")) {
        const int32_t id = AICond_FindType(type);
        // An unknown type or one beyond the table gives null, and nothing is written.
        if (id < 0 || id >= kCondTypeWords)
            return AICond_Pointer(nullptr);
        // Parsing a type again writes the same value into the same slot, so pointers handed out
        // earlier keep their meaning.
        g_condTypeWords[id] = {id};
        return AICond_Pointer(&g_condTypeWords[id]);
    }
    return AICond_Pointer(AICond_FindCharacter(sys, text));
}

// Without the "character" key the result is null, so the test sees a character that was not found.
AIScriptArg AICond_ParseCharKey(AISys* sys, const char* text, AIScript*) {
    const char* name = AIScript_WordValue(text, "character");
    return AICond_Pointer(name ? AICond_FindCharacter(sys, name) : nullptr);
}

AIScriptArg AICond_ParseActionAnim(AISys*, const char* text, AIScript*) {
    const char* name = AIScript_WordValue(text, "action");
    // -1 is no animation, and AICond_AnimationPlaying turns down any negative id.
    if (!name)
        return AICond_Number(-1);
    AICond_CountLookup();
    return AICond_Number(CharAnim_FindIdByName(name));
}

AIScriptArg AICond_ParseRespawnLocator(AISys* sys, const char* text, AIScript*) {
    if (!sys || !text)
        return AICond_Pointer(nullptr);
    AICond_CountLookup();
    return AICond_Pointer(AISys_GetLocatorPos(sys, text));
}

// -2 keeps "no type given" apart from a type index; AICond_EitherPlayerTakenOver reads that number
// as "any type".
AIScriptArg AICond_ParseOptionalType(AISys*, const char* text, AIScript*) {
    return AICond_Number(text ? AICond_FindType(text) : -2);
}

// RandomMap becomes -2, the number that AICond_CharacterTypeExists handles before it looks at
// types.
AIScriptArg AICond_ParseTypeOrRandomMap(AISys*, const char* text, AIScript*) {
    return AICond_Number(Same(text, "RandomMap") ? -2 : AICond_FindType(text));
}

AIScriptArg AICond_ParseNothing(AISys*, const char*, AIScript*) { return AICond_Number(0); }

AIScriptArg AICond_ParseOtherVariantWord(AISys*, const char*, AIScript*) {
    return AICond_Number(0);
}

// ---------------------------------------------------------------------------
// Own-character tests

#define AICOND_TEST(name)                                                                \
    float name(AISys* sys [[maybe_unused]], AIScriptInst* inst [[maybe_unused]],         \
               AICreature* creature [[maybe_unused]], const char* text [[maybe_unused]], \
               AIScriptArg arg [[maybe_unused]])
// Declares own and leaves the test with 0 when the creature has no character. It expands to more
// than one statement, so it belongs at the top of a body and not under a bare if. Tests that need
// another answer for a missing character look own up themselves.
#define AICOND_OWN                          \
    GameObject* own = AICond_Own(creature); \
    if (!own)                               \
    return 0.0f

// Reads the record and not its character, so a creature without a character can still be asked.
AICOND_TEST(AICond_Active) {
    return AICond_Flag(creature && static_cast<CharAIRecord*>(creature)->spawnState == 2);
}

// The first bit is enough by itself. The alternative bit counts only while capabilityMask2 is
// empty.
AICOND_TEST(AICond_GotGun) {
    AICOND_OWN;
    return AICond_Flag((own->capabilityMask & kCondWeaponGun) ||
                       ((own->capabilityMask & kCondWeaponAlt) && own->capabilityMask2 == 0));
}

// A type without the blaster flag prefers brawling by default. One with it needs the explicit flag
// as well, and a character without a type answers 0.
AICOND_TEST(AICond_PrefersBrawling) {
    AICOND_OWN;
    return AICond_Flag(own->type && ((own->type->kindFlags & kCondKindPrefersBrawling) ||
                                     !(own->type->kindFlags & kCondKindBlaster)));
}

AICOND_TEST(AICond_IsAlive) {
    const GameObject* c = AICond_Char(arg);
    if (!c)
        return 0.0f;
    // A named character with a spawn group answers for the whole group: one living member gives 1,
    // even if the named one is dead. The second limit keeps the loop inside the member array
    // whatever count says.
    if (const CharSpawnGroup* group = c->spawnGroup) {
        for (int32_t i = 0; i < group->count && i < kCharSpawnGroupMembers; ++i)
            if (AICond_Alive(group->members[i]))
                return 1.0f;
        return 0.0f;
    }
    // A character without a group only needs the active bit, not the in-use bit that AICond_Alive
    // asks for as well.
    return AICond_Flag((c->charFlags & kCharFlagActive) && !c->dying);
}

AICOND_TEST(AICond_IsOnScreen) {
    const GameObject* c = AICond_NamedElseOwn(creature, text, arg);
    return AICond_Flag(c && c->onScreen);
}

AICOND_TEST(AICond_OnGroundTest) { return AICond_Flag(AICond_OnGround(AICond_Own(creature))); }

AICOND_TEST(AICond_OnObject) {
    return AICond_Flag(AICond_OnBody(AICond_Own(creature), AICond_Int(arg)));
}

// Both must stand on the ground and share a body. -1 is ruled out, or two characters that stand on
// no body at all would count as being together.
AICOND_TEST(AICond_OnSameObjectAsPlayer) {
    AICOND_OWN;
    const GameObject* p1 = AICond_Player(0);
    return AICond_Flag(p1 && AICond_OnGround(own) && AICond_OnGround(p1) && own->groundBody != -1 &&
                       own->groundBody == p1->groundBody);
}

AICOND_TEST(AICond_InMud) {
    AICOND_OWN;
    return AICond_Flag(own->layerKind == kLayerMudKill);
}

AICOND_TEST(AICond_InSwamp) {
    AICOND_OWN;
    return AICond_Flag(own->layerKind == kLayerSwamp);
}

AICOND_TEST(AICond_InLayer) {
    AICOND_OWN;
    return AICond_Flag(own->layerKind == AICond_Int(arg));
}

AICOND_TEST(AICond_BeenAlerted) {
    AICOND_OWN;
    return AICond_Flag(own->alertSource != nullptr);
}

AICOND_TEST(AICond_SpawnCount) {
    return creature ? float(static_cast<CharAIRecord*>(creature)->spawnCount) : 0.0f;
}

AICOND_TEST(AICond_BehindCamera) {
    AICOND_OWN;
    const QoVec& eye = GameCam_Main.eye;
    const QoVec& at = GameCam_Main.target;
    // The dot product of the view direction and the line from the eye to the character. Only its
    // sign matters, so nothing is normalised: with the eye at the origin, a target at (0, 0, 10)
    // and the character at (0, 0, -5) it is -50, which is behind. Exactly beside the eye gives 0
    // and does not count.
    const float dot = (at.x - eye.x) * (own->centre.x - eye.x) +
                      (at.y - eye.y) * (own->centre.y - eye.y) +
                      (at.z - eye.z) * (own->centre.z - eye.z);
    return AICond_Flag(dot < 0.0f);
}

AICOND_TEST(AICond_Blocking) {
    AICOND_OWN;
    return AICond_Flag(Char_IsBlocking(own));
}

// Stays true for as long as the flicker lasts, while the tests on the attacker below need the hit
// bit itself.
AICOND_TEST(AICond_BeenHit) {
    const GameObject* c = AICond_NamedElseOwn(creature, text, arg);
    return AICond_Flag(c && (c->flickerTime > 0.0f || Hit(c)));
}

AICOND_TEST(AICond_BeenHitByBoomerang) {
    const GameObject* c = AICond_NamedElseOwn(creature, text, arg);
    return AICond_Flag(c && (c->actionFlags & kCondHitByBoomerang));
}

AICOND_TEST(AICond_BeenHitByWhip) {
    const GameObject* c = AICond_NamedElseOwn(creature, text, arg);
    return AICond_Flag(c && (c->actionFlags & kCondHitByWhip));
}

AICOND_TEST(AICond_BeenHitByParticles) {
    const GameObject* c = AICond_NamedElseOwn(creature, text, arg);
    return AICond_Flag(c && (c->actionFlags & kCondHitByParticles));
}

AICOND_TEST(AICond_BeenHitBy) {
    AICOND_OWN;
    // lastAttacker is looked at only together with the hit bit, so an attacker kept from an
    // earlier hit does not answer. The argument is a mask, and one shared bit is enough.
    return AICond_Flag(Hit(own) && own->lastAttacker &&
                       (Attack_DefaultHitFlags(own->lastAttacker) & uint32_t(AICond_Int(arg))));
}

AICOND_TEST(AICond_BeenHitByNamedObj) {
    AICOND_OWN;
    const GameObject* named = AICond_Char(arg);
    return AICond_Flag(named && Hit(own) && own->lastAttacker == named);
}

// Compares the script's text with the attacker's name and leaves arg unused; case does not matter.
AICOND_TEST(AICond_BeenHitByObjType) {
    AICOND_OWN;
    return AICond_Flag(Hit(own) && own->lastAttacker && Same(own->lastAttacker->name, text));
}

AICOND_TEST(AICond_HoverPhase) {
    AICOND_OWN;
    return float(own->hoverPhase);
}

// A missing character reads as 0, the same as one with no health left.
AICOND_TEST(AICond_HitPoints) {
    const GameObject* c = AICond_NamedElseOwn(creature, text, arg);
    return c ? float(c->health) : 0.0f;
}

AICOND_TEST(AICond_XPos) {
    const GameObject* c = AICond_NamedElseOwn(creature, text, arg);
    return c ? c->centre.x : 0.0f;
}

AICOND_TEST(AICond_YPos) {
    const GameObject* c = AICond_NamedElseOwn(creature, text, arg);
    return c ? c->centre.y : 0.0f;
}

AICOND_TEST(AICond_ZPos) {
    const GameObject* c = AICond_NamedElseOwn(creature, text, arg);
    return c ? c->centre.z : 0.0f;
}

AICOND_TEST(AICond_HasAnim) {
    AICOND_OWN;
    // The cases are the numbers that AICond_ParseAnimWord gives; a word it does not know arrives
    // as 0 and answers no.
    switch (AICond_Int(arg)) {
        case 1:
            return AICond_Flag(leap::Has(own, leap::Anim("backflip")));
        case 2:
            return AICond_Flag(leap::Has(own, leap::Anim("glide")));
        default:
            return 0.0f;
    }
}

AICOND_TEST(AICond_Colliding) {
    AICOND_OWN;
    return AICond_Flag(own->contactMask != 0);
}

AICOND_TEST(AICond_CollidingWithOpponent) {
    AICOND_OWN;
    const GameObject* opp = AICond_Opponent(creature);
    // contactMask gathers the id bits of what the character touches, so a shared bit means the two
    // are in contact.
    return AICond_Flag(opp && (own->contactMask & opp->contactIdMask));
}

AICOND_TEST(AICond_CollidingWithObject) {
    AICOND_OWN;
    // The argument is either the player word, an entry of the type table or a character. The cast
    // alone reads nothing; the value is used only after the address has shown that it is a table
    // entry.
    const CondWord* w = static_cast<const CondWord*>(arg.pointer);
    if (w == &kCondPlayerWord) {
        for (int32_t p = 0; p < 2; ++p)
            if (const GameObject* player = AICond_Player(p))
                if (own->contactMask & player->contactIdMask)
                    return 1.0f;
        return 0.0f;
    }
    // w may point to something outside the table, and for unrelated objects the built-in < has no
    // defined order. std::less gives a total order over pointers, so the range check holds for any
    // address, null included.
    const std::less<const CondWord*> before;
    if (!before(w, g_condTypeWords) && before(w, g_condTypeWords + kCondTypeWords)) {
        // A type word looks for a party member of that type that a player controls and that
        // touches this character.
        for (GameObject* member : PlayerCharacters)
            if (member && CharSight_PlayerControlled(member) && member->typeIndex == w->value &&
                (own->contactMask & member->contactIdMask))
                return 1.0f;
        return 0.0f;
    }
    // Neither kind of word, so the pointer can be read as a character; null ends in 0.
    const GameObject* named = AICond_Char(arg);
    return AICond_Flag(named && (own->contactMask & named->contactIdMask));
}

AICOND_TEST(AICond_AIOverrideControl) {
    const GameObject* c = AICond_NamedElseOwn(creature, text, arg);
    return AICond_Flag(c && (c->charFlags & kCondOverrideControl));
}

AICOND_TEST(AICond_IAmA) {
    AICOND_OWN;
    const int32_t type = AICond_Int(arg);
    return AICond_Flag(type >= 0 && own->typeIndex == type);
}

// A goody is whatever has neither the baddie nor the neutral bit. The sides overlap: a character
// with only the hittable bit answers 1 here, in AICond_IAmABaddy and in AICond_IAmAGoodyBaddy.
AICOND_TEST(AICond_IAmAGoody) {
    AICOND_OWN;
    return AICond_Flag(!(own->modeFlags & (kModeFlagBaddie | kModeFlagNeutral)));
}

AICOND_TEST(AICond_IAmABaddy) {
    AICOND_OWN;
    return AICond_Flag(own->modeFlags & (kModeFlagBaddie | kModeFlagHittable));
}

AICOND_TEST(AICond_IAmANeutral) {
    AICOND_OWN;
    return AICond_Flag(own->modeFlags & kModeFlagNeutral);
}

AICOND_TEST(AICond_IAmAGoodyBaddy) {
    AICOND_OWN;
    return AICond_Flag(own->modeFlags & kModeFlagHittable);
}

AICOND_TEST(AICond_Side) {
    AICOND_OWN;
    // The side -1 asks for the baddie bit alone, which is stricter than AICond_IAmABaddy, where
    // the hittable bit is enough. Every number without a case, 0 included, asks for neutral.
    switch (AICond_Int(arg)) {
        case -1:
            return AICond_Flag(own->modeFlags & kModeFlagBaddie);
        case 1:
            return AICond_Flag(!(own->modeFlags & (kModeFlagBaddie | kModeFlagNeutral)));
        case 2:
            return AICond_Flag(own->modeFlags & kModeFlagHittable);
        default:
            return AICond_Flag(own->modeFlags & kModeFlagNeutral);
    }
}

AICOND_TEST(AICond_IAmAPartyCharacter) {
    AICOND_OWN;
    return AICond_Flag(own->playerIndex >= 0);
}

AICOND_TEST(AICond_IAmPlayer2) {
    AICOND_OWN;
    const GameObject* p1 = AICond_Player(0);
    // Player 1 may be in either of the first two slots, and the character must be in the other
    // one. own is not null here, so an empty slot cannot match, and later slots never do.
    return AICond_Flag(p1 && ((p1 == PlayerCharacters[0] && own == PlayerCharacters[1]) ||
                              (p1 == PlayerCharacters[1] && own == PlayerCharacters[0])));
}

AICOND_TEST(AICond_Context) {
    const GameObject* own = AICond_Own(creature);
    // -1 and not 0 for a missing character, so that it is not taken for context number 0.
    return own ? float(own->ctx.contextId) : -1.0f;
}

AICOND_TEST(AICond_InContext) {
    AICOND_OWN;
    return AICond_Flag(own->ctx.contextId == AICond_Int(arg));
}

AICOND_TEST(AICond_TakeOverContext) {
    AICOND_OWN;
    // Looks at the context of the character at the other end of the take-over and not at its own.
    return AICond_Flag(own->rider && own->rider->ctx.contextId == AICond_Int(arg));
}

AICOND_TEST(AICond_IsSetAlive) {
    int32_t count = 0;
    return AICond_Flag(SetLive(AICond_Own(creature), AICond_Int(arg), &count));
}

AICOND_TEST(AICond_NumInSetAlive) {
    int32_t count = 0;
    // Only the count is wanted here. SetLive fills it in on every path, so its return value can be
    // dropped.
    SetLive(AICond_Own(creature), AICond_Int(arg), &count);
    return float(count);
}

AICOND_TEST(AICond_MySet) {
    AICOND_OWN;
    return float(own->setNumber);
}

AICOND_TEST(AICond_BeenSpawned) {
    AICOND_OWN;
    return AICond_Flag(own->playerIndex < 0 && own->ai.placementIndex == 255);
}

AICOND_TEST(AICond_LastAttackerRange) {
    const GameObject* own = AICond_Own(creature);
    // No attacker yet gives far, through the null check in AICond_Distance.
    return own ? AICond_Distance(own, own->lastAttacker) : kAICondFar;
}

AICOND_TEST(AICond_LastAttackerIsActivePlayer) {
    AICOND_OWN;
    return AICond_Flag(own->lastAttacker && CharSight_PlayerControlled(own->lastAttacker));
}

AICOND_TEST(AICond_TakenOver) {
    return AICond_Flag(AICond_TakingOver(TakeOverWho(creature, text, arg)));
}

// The character must be the one doing the take-over and also have something coupled to it.
// AICond_TakingOver is false for null, so c can be read after it.
AICOND_TEST(AICond_HasCoupledObject) {
    const GameObject* c = TakeOverWho(creature, text, arg);
    return AICond_Flag(AICond_TakingOver(c) && c->coupledObject);
}

AICOND_TEST(AICond_CoupledTakenOver) {
    const GameObject* c = TakeOverWho(creature, text, arg);
    return AICond_Flag(c && c->coupledObject && c->coupledObject->rider &&
                       !AICond_InState(c, CharContextId_BeenTakenOver));
}

AICOND_TEST(AICond_CheckCoupled) {
    const GameObject* c = AICond_NamedElseOwn(creature, text, arg);
    return AICond_Flag(c && c->coupledObject);
}

AICOND_TEST(AICond_OffScreenTimer) {
    const GameObject* c = AICond_NamedElseOwn(creature, text, arg);
    return c ? c->offScreenTime : 0.0f;
}

AICOND_TEST(AICond_GotVictim) {
    AICOND_OWN;
    return AICond_Flag(own->attackFlags & kCondGotVictim);
}

AICOND_TEST(AICond_BurnDamage) {
    AICOND_OWN;
    return AICond_Flag(own->burnTime != 0.0f);
}

AICOND_TEST(AICond_IAmBeingGreetedDist) {
    const GameObject* own = AICond_Own(creature);
    return own ? AICond_Distance(own, own->greeter) : kAICondFar;
}

AICOND_TEST(AICond_StoredPosRange) {
    AICOND_OWN;
    return QoVecDistOnly(&own->centre, &own->storedPos);
}

// The other side of AICond_TakingOver: both need a rider, and the state decides, so one character
// never answers 1 to both.
AICOND_TEST(AICond_BeenTakenOver) {
    const GameObject* c = AICond_NamedElseOwn(creature, text, arg);
    return AICond_Flag(c && c->rider && AICond_InState(c, CharContextId_BeenTakenOver));
}

// The target is the character the AI has picked to take over; the rider tested in
// AICond_HasTakeOverObject is a separate link, so either can be set without the other.
AICOND_TEST(AICond_HasTakeOverTarget) {
    AICOND_OWN;
    return AICond_Flag(own->ai.takeOver != nullptr);
}

AICOND_TEST(AICond_HasTakeOverObject) {
    AICOND_OWN;
    return AICond_Flag(own->rider != nullptr);
}

AICOND_TEST(AICond_TakeOverRange) {
    const GameObject* own = AICond_Own(creature);
    return own ? AICond_Distance(own, own->ai.takeOver) : kAICondFar;
}

AICOND_TEST(AICond_UnderPlayerControl) {
    // Only the named character is asked; without one the answer is 0 and the creature's own
    // character is not tried.
    const GameObject* named = AICond_Char(arg);
    return AICond_Flag(named && CharSight_PlayerControlled(named));
}

AICOND_TEST(AICond_HeadTurnRestricted) {
    AICOND_OWN;
    return AICond_Flag(own->statusFlags & kCondHeadTurnRestricted);
}

AICOND_TEST(AICond_BoltsDontGetDeflectedBack) {
    AICOND_OWN;
    return AICond_Flag(own->statusFlags & kCondBoltsNotDeflected);
}

AICOND_TEST(AICond_AnimSpeedMul) {
    const GameObject* own = AICond_Own(creature);
    // 1 is the multiplier that changes nothing, so it is the answer without a character.
    return own ? own->animSpeedMul : 1.0f;
}

AICOND_TEST(AICond_BeingTowed) {
    // The flag is read from the record that AIGame_ActingRecord picks, which need not be the
    // character itself and may be null. The pot and phobia tests go the same way.
    const GameObject* acting = AIGame_ActingRecord(AICond_Own(creature));
    return AICond_Flag(acting && (acting->scheduleFlags & kCondTowed));
}

AICOND_TEST(AICond_InPot) {
    const GameObject* acting = AIGame_ActingRecord(AICond_Own(creature));
    return AICond_Flag(acting && (acting->objectFlags & kCondInPot));
}

AICOND_TEST(AICond_PhobiaTriggered) {
    const GameObject* acting = AIGame_ActingRecord(AICond_Own(creature));
    return AICond_Flag(acting && (acting->objectFlags & kCharObjectScaring));
}

AICOND_TEST(AICond_ContextAnimDone) {
    const GameObject* c = AICond_Char(arg);
    // Here a name that was not found falls back to the creature's own character, unlike in the
    // tests that use AICond_NamedElseOwn.
    if (!c)
        c = AICond_Own(creature);
    return AICond_Flag(c && c->stateTimer <= 0.0f);
}

AICOND_TEST(AICond_ContextAnimationFrame) {
    AICOND_OWN;
    // The lookup can come back empty, for instance when the state's animation has no frame to
    // point at; that reads as frame 0.
    const float* frame = CharAnimPlayer_GetFramePtr(&own->anim, own->ctx.ctxAnim, 1, 0);
    return frame ? *frame : 0.0f;
}

AICOND_TEST(AICond_AnimationPlaying) {
    AICOND_OWN;
    const int32_t anim = AICond_Int(arg);
    // A negative id, such as an unknown action name, never matches. The animation must be the
    // current one and bit 0 of the player's flags must be clear.
    return AICond_Flag(anim >= 0 && own->anim.currentAnim == anim && !(own->anim.flags & 0x1));
}

AICOND_TEST(AICond_OnRideObject) {
    AICOND_OWN;
    return AICond_Flag(RideObject_IsOn(own));
}

AICOND_TEST(AICond_MonkeyBeenUsed) {
    AICOND_OWN;
    // The entry number carries two answers: below 0 is no entry, 0 is used without the banana, and
    // above 0 is used with it. An entry of 0 therefore gives 1 here and 0 in
    // AICond_MonkeyHasBanana.
    return AICond_Flag(TrackedPairs_Entry(own) >= 0);
}

AICOND_TEST(AICond_MonkeyHasBanana) {
    AICOND_OWN;
    return AICond_Flag(TrackedPairs_Entry(own) > 0);
}

AICOND_TEST(AICond_IAmWoozy) {
    AICOND_OWN;
    return AICond_Flag(own->controlFlags2 & kCondWoozy);
}

AICOND_TEST(AICond_ImAGirl) {
    AICOND_OWN;
    return AICond_Flag(own->scheduleFlags & kCondGirl);
}

AICOND_TEST(AICond_HasAbility) {
    AICOND_OWN;
    // The first three cases ask for type abilities; gliding is a bit in type flag word 1 and needs
    // the other lookup.
    switch (AICond_Int(arg)) {
        case 1:
            return AICond_Flag(leap::Ability(own, leap::kAbilityHazardProtection));
        case 2:
            return AICond_Flag(leap::Ability(own, kCondAbilityBypassSecurity));
        case 3:
            return AICond_Flag(leap::Ability(own, leap::kAbilityHighJump));
        case 4:
            return AICond_Flag(leap::TypeFlag(own, 1, leap::kF1GlideAnytime));
        default:
            return 0.0f;
    }
}

AICOND_TEST(AICond_MindControlled) {
    const GameObject* c = AICond_NamedElseOwn(creature, text, arg);
    return AICond_Flag(c && (c->takeOverFlags & kCondMindControlled));
}

// Either role in the move counts, whereas AICond_OpponentInSpecialMove asks only for the victim.
AICOND_TEST(AICond_IAmInSpecialMove) {
    const GameObject* own = AICond_Own(creature);
    return AICond_Flag(AICond_InState(own, CharContextId_SpecialMoveVictim) ||
                       AICond_InState(own, CharContextId_SpecialMoveAttacker));
}

AICOND_TEST(AICond_InBarrel) {
    return AICond_Flag(AICond_InState(AICond_Own(creature), CharContextId_InBarrel));
}

// True whenever the character is not in the big jump state, so also before any jump and for a
// creature without a character.
AICOND_TEST(AICond_BigJumpComplete) {
    return AICond_Flag(!AICond_InState(AICond_Own(creature), CharContextId_BigJump));
}

// The flag belongs to the creature's record, so the character is not needed.
AICOND_TEST(AICond_CannotReachDestination) {
    return AICond_Flag(creature && (creature->aiFlags & kCondCannotReach));
}

AICOND_TEST(AICond_IAmInvisible) {
    AICOND_OWN;
    return AICond_Flag(own->objectFlags & kCondInvisible);
}

AICOND_TEST(AICond_NotTaggableSet) {
    const GameObject* named = AICond_Char(arg);
    return AICond_Flag(named && (named->tagByte & kCharTagExcluded));
}

AICOND_TEST(AICond_JumpedFromFlyingMachine) {
    AICOND_OWN;
    return AICond_Flag(own->objectFlags & kCondJumpedFromFlyer);
}

AICOND_TEST(AICond_CharacterOnLedge) {
    return AICond_Flag(AICond_OnLedge(AICond_Own(creature), text, arg));
}

namespace {
// In one of the three grapple states and holding a grapple.
const GIZMO* HeldGrapple(const GameObject* c) {
    // ctxObject holds whatever the current state works with, a ledge for example, so it may be
    // read as a grapple only in these three states.
    const bool grappling = AICond_InState(c, CharContextId_Grapple) ||
                           AICond_InState(c, CharContextId_GrappleBoomerang) ||
                           AICond_InState(c, CharContextId_GrappleCatch);
    return grappling ? static_cast<const GIZMO*>(c->ctx.ctxObject) : nullptr;
}
}  // namespace

AICOND_TEST(AICond_OnGrapple) {
    if (text && !arg.pointer)
        return 0.0f;  // the named grapple does not exist
    const GIZMO* grapple = HeldGrapple(AICond_Own(creature));
    // Without an argument any held grapple counts; otherwise it must be the named one.
    return AICond_Flag(grapple && (!arg.pointer || grapple == arg.pointer));
}

AICOND_TEST(AICond_OnDynamicGrapple) {
    // The argument names the character here, not the grapple as in AICond_OnGrapple.
    const GIZMO* grapple = HeldGrapple(AICond_NamedElseOwn(creature, text, arg));
    return AICond_Flag(GizGrapple_StateByte(grapple) != 0);
}

AICOND_TEST(AICond_HasValidMyGizmo) {
    const GameObject* acting = AIGame_ActingRecord(AICond_Own(creature));
    return AICond_Flag(acting && acting->myGizmo);
}

AICOND_TEST(AICond_MyGizmoIsObstacle) {
    const GameObject* acting = AIGame_ActingRecord(AICond_Own(creature));
    const GIZMO* gizmo = acting ? acting->myGizmo : nullptr;
    // The kind number is checked for being set first; a negative one could match a gizmo whose own
    // kind index is negative.
    return AICond_Flag(gizmo && GizKind_Obstacle >= 0 && gizmo->kindIndex == GizKind_Obstacle);
}

namespace {
// An entry of the held-item list in that carry mode (any but stowed for -1).
bool HoldsItem(const GameObject* c, int32_t mode) {
    if (!c)
        return false;
    int32_t guard = 0;
    // The guard ends the walk after as many entries as the pool can hold, so a list that loops
    // back on itself cannot hang the game. A negative mode accepts any entry except the stowed
    // ones, any other mode only its equal.
    for (const CarriedItem* e = c->carriedHead; e && guard < kCarriedItemPool; e = e->next, ++guard)
        if (mode < 0 ? e->state != kCarryAway : e->state == mode)
            return true;
    return false;
}
}  // namespace

AICOND_TEST(AICond_IsCarryingPlayerItem) {
    return AICond_Flag(HoldsItem(AICond_Own(creature), -1));
}

AICOND_TEST(AICond_IsHoldingPlayerItem) {
    // Narrower than AICond_IsCarryingPlayerItem: the item must be in the held mode, not merely
    // somewhere other than stowed.
    return AICond_Flag(HoldsItem(AICond_Own(creature), kCarryHeld));
}

AICOND_TEST(AICond_HasCurrentPlayerItem) {
    AICOND_OWN;
    return AICond_Flag(own->carryCurrent != nullptr);
}

AICOND_TEST(AICond_BusStopPartyCounter) {
    AICOND_OWN;
    return float(BusStop_PartyCounter(own));
}

AICOND_TEST(AICond_IsBusStopCharacter) {
    AICOND_OWN;
    return AICond_Flag(leap::TypeFlag(own, 4, kCondF4BusStopCharacter));
}

AICOND_TEST(AICond_FinishedSpline) {
    const GameObject* own = AICond_Own(creature);
    if (!own)
        return -1.0f;
    // A character without a path follower counts as finished. Only a missing character gives -1,
    // so a script can tell the two apart.
    return AICond_Flag(!own->pathFollower || own->pathFollower->finished);
}

AICOND_TEST(AICond_RespawnLocatorIs) {
    // Locators are compared by address. A name that was not found is null and is refused first, or
    // it would match a creature that has no respawn locator.
    return AICond_Flag(creature && arg.pointer && creature->respawnLocator == arg.pointer);
}

AICOND_TEST(AICond_IAmBugPitSafe) {
    const GameObject* own = AICond_Own(creature);
    // With no character there is no position to test, so the answer is 1.
    if (!own)
        return 1.0f;
    const QoVec4 point = {own->centre.x, own->centre.y, own->centre.z, 1.0f};
    // Tests the character's centre against the level's pits of every kind and turns the result
    // round: covered gives 0.
    return AICond_Flag(!BugPits_Covers(BugPits_Level(), &point, kBugPitAllKinds));
}

AICOND_TEST(AICond_VehicleHasArmour) {
    AICOND_OWN;
    return AICond_Flag(own->status & kCondArmour);
}

#undef AICOND_OWN
#undef AICOND_TEST
