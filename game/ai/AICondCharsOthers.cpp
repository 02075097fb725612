// The character conditions on the creature's opponent, on the two players
// and on the party and every character of the level.
#include "davade/qomath/qovec.h"
#include "dovidaz/ai/AICritter.h"
#include "game/ai/AICondChars.h"
#include "game/ai/AICondParse.h"
#include "game/ai/AIGameHooks.h"
#include "game/ai/AttackTurns.h"
#include "game/ai/CharAIRecord.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharLeapCommon.h"
#include "game/characters/CharSight.h"
#include "game/characters/CharTypes.h"
#include "game/characters/GameObjects.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/SuperCarry.h"
#include "game/characters/gameobject.h"
#include "game/frontend/CharCondSeams.h"
#include "game/gizmokinds/CharCondSeams.h"
#include "game/gizmos/WareGizmo.h"
#include "game/gizmos/gizmomanager.h"
#include "game/levels/CharLists.h"
#include "game/levels/surfacetypes.h"
#include "game/progress/ProgressTables.h"

#include <cmath>
#include <cstring>

namespace {

// These are masks for several different words, named beside each one, so a mask must only meet its
// own word: 1u << 13 is used both on kindFlags and on type flag word 3. kCondOTakenOverKind is the
// exception, a plain value compared with ==.
enum : uint32_t {
    kCondOThreat = 1u << 11,          // the creature's aiFlags
    kCondOTakenOverKind = 1,          // takeOverKind of a controlled body
    kCondOInvisible = 1u << 10,       // objectFlags
    kCondOKindVehicle = 1u << 13,     // type kindFlags: the vehicle keywords
    kCondOF3WaterVehicle = 1u << 13,  // type flag word 3: "water_vehicle"
    kCondOStatusSkip = 1u << 30,      // statusFlags: left out of the party type test
    kCondOKindPartyTest = 1u << 4,    // type kindFlags the party type test looks for
};
// A cosine of 0.2 is about 78 degrees, so an opponent that faces anywhere in the wide half in
// front of it still counts as advancing.
constexpr float kCondOAdvancingCos = 0.2f;
constexpr float kCondOMovingSpeed = 0.1f;
// The cosine of 45 degrees, a much narrower cone than the one for advancing.
constexpr float kCondOTowardsCos = 0.707f;
constexpr float kCondOContactNear = 0.1f;
// The number AICond_ParseOptionalType gives when there is no text. It has the same value as
// kCondORandomMap, but the two are read by different tests and do not mix.
constexpr int32_t kCondONoText = -2;
constexpr int32_t kCondORandomMap = -2;

// The cosine between a facing (x, z) and the XZ direction from `from` to
// `to`; 0 when either has no length.
float FacingCos(float fx, float fz, const QoVec& from, const QoVec& to) {
    // Height is left out, so a target on a ledge straight ahead still gives a cosine of 1.
    const float dx = to.x - from.x, dz = to.z - from.z;
    // Both squared lengths go under one root, so neither input has to be normalised. With facing
    // (0, 1) and a target offset of (3, 4) this is sqrt(1 * 25) = 5, the dot product is 4 and the
    // result is 0.8.
    const float lengths = std::sqrt((fx * fx + fz * fz) * (dx * dx + dz * dz));
    // The check keeps a standing velocity or two characters on the same spot from dividing by
    // zero.
    return lengths > 0.0f ? (fx * dx + fz * dz) / lengths : 0.0f;
}

// The nearest party character in play from a point; kAICondFar when none.
float NearestParty(const QoVec& from, bool xz) {
    // Starting at the far value makes it the answer for an empty party and also the upper limit of
    // any answer.
    float best = kAICondFar;
    for (const GameObject* member : PlayerCharacters) {
        // AICond_InPlay is false for null, so this also skips empty slots before member is read.
        if (!AICond_InPlay(member))
            continue;
        const float d = xz ? QoVecDistXZ(&from, &member->centre, nullptr)
                           : QoVecDistOnly(&from, &member->centre);
        if (d < best)
            best = d;
    }
    return best;
}

// True for a party character in the float state over a layer flagged deep, unless its type is a
// water vehicle. The layerKind comparison has to stay in front of the table read, because it keeps
// the index below the table's size.
bool InDeepWater(const GameObject* p) {
    return p && !leap::TypeFlag(p, 3, kCondOF3WaterVehicle) && p->playerIndex >= 0 &&
           AICond_InState(p, CharContextId_Float) && p->layerKind < kLayerTypeCount &&
           (LayerTypeTable[p->layerKind].flags & kSurfaceFlagDeep);
}

}  // namespace

// Gives the tests one common signature, so that they can be called alike whether or not they use
// every parameter. A test answers with a float: 1 or 0 for a question, otherwise a count, a
// coordinate or a distance, where kAICondFar stands for "nothing to measure".
#define AICOND_TEST(name)                                                                \
    float name(AISys* sys [[maybe_unused]], AIScriptInst* inst [[maybe_unused]],         \
               AICreature* creature [[maybe_unused]], const char* text [[maybe_unused]], \
               AIScriptArg arg [[maybe_unused]])

// ---------------------------------------------------------------------------
// The opponent

AICOND_TEST(AICond_OpponentIsA) {
    const GameObject* opp = AICond_Opponent(creature);
    const int32_t type = AICond_Int(arg);
    // A negative type is refused first, so a failed type lookup cannot match a character whose
    // typeIndex is negative too.
    return AICond_Flag(opp && type >= 0 && opp->typeIndex == type);
}

// Asks for a mutual pairing: the creature has an opponent, and that opponent's own opponent is
// this character.
AICOND_TEST(AICond_OpponentOpposesMe) {
    const GameObject* own = AICond_Own(creature);
    const GameObject* opp = AICond_Opponent(creature);
    return AICond_Flag(own && opp && Char_Opponent(opp) == own);
}

// The opponent is checked for null before the comparison, since a missing opponent and a missing
// player would otherwise compare equal. AICond_OpponentIsPlayer2 keeps the same rule.
AICOND_TEST(AICond_OpponentIsPlayer1) {
    const GameObject* opp = AICond_Opponent(creature);
    return AICond_Flag(opp && opp == AICond_Player(0));
}

AICOND_TEST(AICond_OpponentIsPlayer2) {
    const GameObject* opp = AICond_Opponent(creature);
    return AICond_Flag(opp && opp == AICond_Player(1));
}

// Without both characters the answer is 0. After that the character's own state is asked first,
// and the creature's flag decides only when that state says nothing.
AICOND_TEST(AICond_OpponentIsAThreat) {
    const GameObject* own = AICond_Own(creature);
    if (!own || !AICond_Opponent(creature))
        return 0.0f;
    if ((own->takeOverKind == kCondOTakenOverKind && (own->takeOverFlags & 0x1)) ||
        own->threatTime > 0.0f)
        return 1.0f;
    // creature needs no null check here: own was found through it, so it cannot be null.
    return AICond_Flag(creature->aiFlags & kCondOThreat);
}

AICOND_TEST(AICond_OpponentJustPickedUpWeapon) {
    const GameObject* opp = AICond_Opponent(creature);
    return AICond_Flag(opp && opp->weaponPickupTime > 0.0f);
}

// Measures from the opponent to the place stored on the creature's character, not to the character
// itself.
AICOND_TEST(AICond_OpponentToStoredPosRange) {
    const GameObject* own = AICond_Own(creature);
    if (!own)
        return kAICondFar;
    const GameObject* opp = AICond_Opponent(creature);
    // With no opponent set, the character's targetCharacter stands in; only when both are missing
    // is the answer far.
    if (!opp)
        opp = own->targetCharacter;
    return opp ? QoVecDistOnly(&opp->centre, &own->storedPos) : kAICondFar;
}

// The distance runs to the opponent's route point rather than to its body. There is no fallback to
// targetCharacter, so no opponent means far.
AICOND_TEST(AICond_OpponentPathPosRange) {
    const GameObject* own = AICond_Own(creature);
    const GameObject* opp = AICond_Opponent(creature);
    if (!own || !opp)
        return kAICondFar;
    const QoVec& at = opp->ai.routePoint;
    return QoVecDistOnly(&own->centre, &at);
}

// Needs movement as well as facing. The direction comes from dir and not from the velocity, so an
// opponent that backs away while facing this character still passes: straight ahead gives cosine
// 1, while 80 degrees off gives about 0.17 and fails.
AICOND_TEST(AICond_OpponentAdvancing) {
    const GameObject* own = AICond_Own(creature);
    const GameObject* opp = AICond_Opponent(creature);
    return AICond_Flag(own && opp && opp->speed > 0.0f &&
                       FacingCos(opp->dir.x, opp->dir.z, opp->centre, own->centre) >
                           kCondOAdvancingCos);
}

// Compares the context id for equality, where the tests built on AICond_InState leave the match to
// Char_InContext.
AICOND_TEST(AICond_OpponentContext) {
    const GameObject* opp = AICond_Opponent(creature);
    return AICond_Flag(opp && opp->ctx.contextId == AICond_Int(arg));
}

AICOND_TEST(AICond_OpponentInLayer) {
    const GameObject* opp = AICond_Opponent(creature);
    return AICond_Flag(opp && opp->layerKind == AICond_Int(arg));
}

// Only the victim's state counts; an opponent that is performing the move answers 0.
AICOND_TEST(AICond_OpponentInSpecialMove) {
    return AICond_Flag(AICond_InState(AICond_Opponent(creature), CharContextId_SpecialMoveVictim));
}

// Returns the cosine and not an angle: 1 with the opponent straight ahead, 0 at the side and -1
// behind. A missing character also gives 0, so a script cannot tell that from "at the side".
AICOND_TEST(AICond_OpponentAngle) {
    const GameObject* own = AICond_Own(creature);
    const GameObject* opp = AICond_Opponent(creature);
    return own && opp ? FacingCos(own->dir.x, own->dir.z, own->centre, opp->centre) : 0.0f;
}

AICOND_TEST(AICond_OpponentIsAVehicle) {
    const GameObject* opp = AICond_Opponent(creature);
    return AICond_Flag(opp && opp->type && (opp->type->kindFlags & kCondOKindVehicle));
}

AICOND_TEST(AICond_OpponentToPlayerRange) {
    return AICond_Distance(AICond_Opponent(creature), AICond_Player(0));
}

// Falls back to targetCharacter like AICond_OpponentToStoredPosRange. When own is missing,
// AICond_DistanceXZ receives a null and answers far.
AICOND_TEST(AICond_OpponentRangeXZ) {
    const GameObject* own = AICond_Own(creature);
    const GameObject* opp = AICond_Opponent(creature);
    if (!opp && own)
        opp = own->targetCharacter;
    return AICond_DistanceXZ(own, opp);
}

// The absolute height difference, so above and below look the same. Here targetCharacter does not
// stand in for a missing opponent.
AICOND_TEST(AICond_OpponentRangeY) {
    const GameObject* own = AICond_Own(creature);
    const GameObject* opp = AICond_Opponent(creature);
    return own && opp ? std::fabs(opp->centre.y - own->centre.y) : kAICondFar;
}

AICOND_TEST(AICond_GotOpponentLOS) {
    const GameObject* own = AICond_Own(creature);
    if (!own)
        return 0.0f;
    // During a magic push the character in question is the one the state holds in ctxTarget, which
    // need not be the creature's opponent.
    const GameObject* target = AICond_InState(own, CharContextId_MagicPush)
                                   ? own->ctx.ctxTarget
                                   : AICond_Opponent(creature);
    // sees holds one bit per character, so the line of sight is looked up here and not traced
    // again.
    return AICond_Flag(target && (own->sees & CharSight_Bit(target)));
}

AICOND_TEST(AICond_MyTurnToAttack) {
    return AICond_Flag(AIGame_IsMyTurnToAttack(AICond_Own(creature), AICond_Opponent(creature)));
}

AICOND_TEST(AICond_CompareHouse) {
    // Houses belong to another game variant: no type of this one has any, so
    // only a missing character or opponent answers 1.
    const GameObject* c = AICond_NamedElseOwn(creature, text, arg);
    // A named character is asked for its own opponent; without a name the opponent comes from the
    // creature's record. The null check on c comes first because Char_Opponent would otherwise be
    // handed a missing character.
    const GameObject* opp = !c ? nullptr : text ? Char_Opponent(c) : AICond_Opponent(creature);
    return AICond_Flag(!c || !opp);
}

// ---------------------------------------------------------------------------
// The players

AICOND_TEST(AICond_PlayerOnGround) { return AICond_Flag(AICond_OnGround(AICond_Player(0))); }

AICOND_TEST(AICond_PlayerOnObject) {
    return AICond_Flag(AICond_OnBody(AICond_Player(0), AICond_Int(arg)));
}

// The body number goes through AICond_OnBody for both players, so -1 matches neither, and a
// missing player simply does not count.
AICOND_TEST(AICond_EitherPlayerOnObject) {
    const int32_t body = AICond_Int(arg);
    return AICond_Flag(AICond_OnBody(AICond_Player(0), body) ||
                       AICond_OnBody(AICond_Player(1), body));
}

// Goes through the party slots rather than the two AICond_Player entries, so any member on the
// ledge gives 1.
AICOND_TEST(AICond_EitherPlayerOnLedge) {
    for (const GameObject* member : PlayerCharacters)
        if (AICond_OnLedge(member, text, arg))
            return 1.0f;
    return 0.0f;
}

// A missing player reads as 0, which is also a valid coordinate. A script that must know the
// difference has to test for the player separately; the Y and Z tests work alike.
AICOND_TEST(AICond_PlayerXPos) {
    const GameObject* p1 = AICond_Player(0);
    return p1 ? p1->centre.x : 0.0f;
}

AICOND_TEST(AICond_PlayerYPos) {
    const GameObject* p1 = AICond_Player(0);
    return p1 ? p1->centre.y : 0.0f;
}

AICOND_TEST(AICond_PlayerZPos) {
    const GameObject* p1 = AICond_Player(0);
    return p1 ? p1->centre.z : 0.0f;
}

AICOND_TEST(AICond_PlayerDeflectingPart) {
    const GameObject* p1 = AICond_Player(0);
    return AICond_Flag(p1 && p1->deflectRecord);
}

// True when player 1 has a coupled object that either still lacks a rider or is this very
// character.
AICOND_TEST(AICond_HelpWithCoupledTakeOver) {
    const GameObject* p1 = AICond_Player(0);
    const GameObject* coupled = p1 ? p1->coupledObject : nullptr;
    return AICond_Flag(coupled && (!coupled->rider || coupled == AICond_Own(creature)));
}

// named is tested first because a name that was not found and an empty player slot are both null
// and would match.
AICOND_TEST(AICond_EitherPlayerIs) {
    const GameObject* named = AICond_Char(arg);
    return AICond_Flag(named && (named == AICond_Player(0) || named == AICond_Player(1)));
}

AICOND_TEST(AICond_Player1Is) {
    const GameObject* named = AICond_Char(arg);
    return AICond_Flag(named && named == AICond_Player(0));
}

AICOND_TEST(AICond_Player2Is) {
    const GameObject* named = AICond_Char(arg);
    return AICond_Flag(named && named == AICond_Player(1));
}

AICOND_TEST(AICond_Player2Active) { return AICond_Flag(AICond_Player(1) != nullptr); }

AICOND_TEST(AICond_EitherPlayerInContext) {
    const int32_t state = AICond_Int(arg);
    // A missing player is passed over, so one player in the wanted context is enough.
    for (int32_t p = 0; p < 2; ++p)
        if (const GameObject* player = AICond_Player(p))
            if (player->ctx.contextId == state)
                return 1.0f;
    return 0.0f;
}

AICOND_TEST(AICond_PlayerCelebrating) {
    return AICond_Flag(AICond_InState(AICond_Player(0), CharContextId_Celebration));
}

AICOND_TEST(AICond_Player1IsInvisible) {
    const GameObject* p = AICond_Player(0);
    // The creature's character only has to exist; the flag itself is read from the player.
    return AICond_Flag(AICond_Own(creature) && p && (p->objectFlags & kCondOInvisible));
}

AICOND_TEST(AICond_Player2IsInvisible) {
    const GameObject* p = AICond_Player(1);
    return AICond_Flag(AICond_Own(creature) && p && (p->objectFlags & kCondOInvisible));
}

AICOND_TEST(AICond_PlayerTakenOver) { return AICond_Flag(AICond_TakingOver(AICond_Player(0))); }

AICOND_TEST(AICond_Player2TakenOver) { return AICond_Flag(AICond_TakingOver(AICond_Player(1))); }

AICOND_TEST(AICond_EitherPlayerTakenOver) {
    const int32_t type = AICond_Int(arg);
    for (int32_t p = 0; p < 2; ++p) {
        const GameObject* player = AICond_Player(p);
        // AICond_TakingOver is false for null, so player may be read after it. kCondONoText
        // accepts any type, while any other number has to equal the type of the player who is
        // doing the taking over.
        if (AICond_TakingOver(player) && (type == kCondONoText || player->typeIndex == type))
            return 1.0f;
    }
    return 0.0f;
}

namespace {
// The player super-carries the parsed item (any without an argument; none
// when the argument named no item). The carry state keeps its own request
// ("SuperCarry") in the state block for as long as it runs, together with
// the item, so the request is taken up whenever the state holds an item.
bool SuperCarrying(const GameObject* player, const char* text, AIScriptArg item) {
    // A text without a pointer names an item that was not found. Passing that null on would turn
    // the question into "any item".
    if (text && !item.pointer)
        return false;
    // The void pointer is first turned back into a GIZMO and then taken through the class
    // relations, because each static_cast may adjust the address. Null stays null on the way,
    // which is how the case without an argument reaches the call.
    const auto* gizmo = static_cast<const GizmoBase*>(static_cast<const GIZMO*>(item.pointer));
    return SuperCarry_IsCarryingItem(player, static_cast<const GizItem*>(gizmo)) != 0;
}
}  // namespace

AICOND_TEST(AICond_Player1SuperCarrying) {
    return AICond_Flag(SuperCarrying(AICond_Player(0), text, arg));
}

AICOND_TEST(AICond_Player2SuperCarrying) {
    return AICond_Flag(SuperCarrying(AICond_Player(1), text, arg));
}

AICOND_TEST(AICond_Player1InDeepWater) { return AICond_Flag(InDeepWater(AICond_Player(0))); }

AICOND_TEST(AICond_Player2InDeepWater) { return AICond_Flag(InDeepWater(AICond_Player(1))); }

// Decides by velocity and not by facing, so a player walking backwards towards the character
// counts.
AICOND_TEST(AICond_PlayerMovingTowards) {
    const GameObject* own = AICond_Own(creature);
    const GameObject* leader = PlayerCharacters[0];
    const GameObject* p1 = AICond_Player(0);
    if (!own || !leader || !p1)
        return 0.0f;
    const float vx = leader->vel.x, vz = leader->vel.z;
    // Squares are compared to save a root, making the limit 0.01. Below it the direction means too
    // little to judge.
    if (vx * vx + vz * vz < kCondOMovingSpeed * kCondOMovingSpeed)
        return 0.0f;
    // 0.707 allows about 45 degrees to either side of the straight line to the character, on the
    // XZ plane.
    return AICond_Flag(FacingCos(vx, vz, p1->centre, own->centre) >= kCondOTowardsCos);
}

namespace {
// The x and z of the contact point the character's last step kept.
float ContactX(const GameObject* c) {
    float v = 0.0f;
    // Copies the stored bits into a float; a plain assignment from the element could convert its
    // value instead.
    std::memcpy(&v, &c->lastContact[3], sizeof v);
    return v;
}
float ContactZ(const GameObject* c) {
    float v = 0.0f;
    std::memcpy(&v, &c->lastContact[5], sizeof v);
    return v;
}
}  // namespace

// A player counts when this character is in contact with it and the two kept contact points lie on
// nearly the same vertical line. Height is not compared.
AICOND_TEST(AICond_BeingJumpedOnByEitherPlayer) {
    const GameObject* own = AICond_Own(creature);
    if (!own)
        return 0.0f;
    for (int32_t slot = 0; slot < 2; ++slot) {
        const GameObject* leader = PlayerCharacters[slot];
        // The mask is tested first, as the contact points say something about this pair only while
        // the two touch. After that x and z must each agree within 0.1: 2.00 and 2.05 pass, 2.00
        // and 2.20 do not.
        if (leader && (own->contactMask & leader->contactIdMask) &&
            std::fabs(ContactX(leader) - ContactX(own)) <= kCondOContactNear &&
            std::fabs(ContactZ(leader) - ContactZ(own)) <= kCondOContactNear)
            return 1.0f;
    }
    return 0.0f;
}

AICOND_TEST(AICond_EmptyTakeOver) {
    const int32_t type = AICond_Int(arg);
    // A failed type lookup is negative and ends here, as does a level without a character list.
    if (type < 0 || !GameObjects)
        return 0.0f;
    for (int32_t i = 0; i < NumGameObjects; ++i) {
        const GameObject* c = &GameObjects[i];
        if (!AICond_InPlay(c) || !(c->modeFlags & kCharKindAIDriven) || c->typeIndex != type)
            continue;
        // One broken link is enough to call the body empty: no take-over target, no rider, or a
        // rider that is not in the taken-over state. The rider is checked before its state is
        // read.
        if (!c->ai.takeOver || !c->rider || !AICond_InState(c->rider, CharContextId_BeenTakenOver))
            return 1.0f;
    }
    return 0.0f;
}

// ---------------------------------------------------------------------------
// The party and every character

AICOND_TEST(AICond_NumBaddies) {
    int32_t n = 0;
    // The list pointer is part of the loop condition, so with no list the count is 0.
    for (int32_t i = 0; GameObjects && i < NumGameObjects; ++i)
        if (AICond_InPlay(&GameObjects[i]) && (GameObjects[i].modeFlags & kModeFlagBaddie))
            ++n;
    return float(n);
}

// Reads a tally that CharSight keeps. Nothing is counted here, and the creature makes no
// difference to the answer.
AICOND_TEST(AICond_NumBaddiesThatCanSeePlayers) { return float(CharSight.sightings[2]); }

AICOND_TEST(AICond_PartyUnderCover) { return AICond_Flag(CharSight.disguised); }

// The character itself is not left out, so a party member in play that asks this gets 0.
AICOND_TEST(AICond_NearestPartyRange) {
    const GameObject* own = AICond_Own(creature);
    return own ? NearestParty(own->centre, false) : kAICondFar;
}

AICOND_TEST(AICond_NearestPartyXZRange) {
    const GameObject* own = AICond_Own(creature);
    return own ? NearestParty(own->centre, true) : kAICondFar;
}

// Measures from the origin that the game hook gives for this creature, wherever its character now
// stands; without an origin the answer is far.
AICOND_TEST(AICond_NearestPartyRangeToOrigin) {
    const QoVec* origin = AIGame_GetOrigin(sys, creature);
    return origin ? NearestParty(*origin, false) : kAICondFar;
}

AICOND_TEST(AICond_CharacterRange) {
    return AICond_Distance(AICond_Own(creature), AICond_Char(arg));
}

AICOND_TEST(AICond_CharacterExists) { return AICond_Flag(AICond_Char(arg) != nullptr); }

AICOND_TEST(AICond_CharacterTypeExists) {
    const int32_t type = AICond_Int(arg);
    // The RandomMap word is no type, so it is handled before the range check that would turn it
    // away. It answers 1 when the bus stop finds no arrival type.
    if (type == kCondORandomMap)
        return AICond_Flag(BusStop_FindArrivalType() < 0);
    if (type < 0 || !GameObjects)
        return 0.0f;
    for (int32_t i = 0; i < NumGameObjects; ++i)
        if (GameObject_IsInUse(&GameObjects[i]) && GameObjects[i].typeIndex == type)
            return 1.0f;
    return 0.0f;
}

// Anything the shop does not sell counts as purchased: a negative type, one beyond the character
// list, or one the shop does not list. The range checks come first so that the shop and party
// lookups only receive valid types.
AICOND_TEST(AICond_CharacterPurchased) {
    const GameObject* c = AICond_NamedElseOwn(creature, text, arg);
    if (!c)
        return 0.0f;
    const int32_t type = c->typeIndex;
    return AICond_Flag(type < 0 || type >= CharList_Count() || !Shop_ListsType(type) ||
                       Party_IsCharacterUnlocked(type));
}

// Answers 1 when the character sits in one of the first slots, where the number of slots depends
// on how many members there are and on maxParty.
AICOND_TEST(AICond_ExtraPartyMember) {
    const GameObject* own = AICond_Own(creature);
    if (!own)
        return 0.0f;
    int32_t count = 0;
    for (const GameObject* member : PlayerCharacters)
        if (member)
            ++count;
    int32_t max = count;
    // The value is evaluated on each call, so it may be an expression whose result changes; the
    // fraction is cut off.
    if (const char* value = AIScript_WordValue(text, "maxParty"))
        max = int32_t(AIScript_EvalValue(creature, inst, value));
    // With 4 members and maxParty=3 this is 2, so slots 0 and 1 answer 1. Without the word max
    // equals count and only slot 0 does. With maxParty above the member count it is 0 or less and
    // no slot does.
    const int32_t first = count - max + 1;
    for (int32_t i = 0; i < first && i < kPlayerSlots; ++i)
        if (PlayerCharacters[i] == own)
            return 1.0f;
    return 0.0f;
}

AICOND_TEST(AICond_AnyPartyOnRideObject) {
    for (const GameObject* member : PlayerCharacters)
        if (member && RideObject_IsOn(member))
            return 1.0f;
    return 0.0f;
}

AICOND_TEST(AICond_GoopVehicle) {
    for (int32_t p = 0; p < 2; ++p)
        if (const GameObject* player = AICond_Player(p))
            if (leap::Ability(player, leap::kAbilityHazardProtection))
                return 1.0f;
    return 0.0f;
}

AICOND_TEST(AICond_AlertRange) {
    const GameObject* own = AICond_Own(creature);
    // The alert point is used only while the alert's time is above 0; after that the answer is
    // far, whatever point is left there.
    if (!own || CharSight.mainAlertTime <= 0.0f)
        return kAICondFar;
    return QoVecDistOnly(&own->centre, &CharSight.mainAlertPoint);
}

AICOND_TEST(AICond_PartyTypeFlagTest) {
    // The checks run from cheap to specific and guard one another: in play rules out null, and
    // type is tested before its flags are read.
    for (const GameObject* member : PlayerCharacters)
        if (AICond_InPlay(member) && !(member->statusFlags & kCondOStatusSkip) && member->type &&
            (member->type->kindFlags & kCondOKindPartyTest))
            return 1.0f;
    return 0.0f;
}

#undef AICOND_TEST
