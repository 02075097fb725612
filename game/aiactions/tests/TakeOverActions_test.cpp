// The take-over pairing, tagging, take-over and coupling actions through
// the game's action table, on the kit's characters: Guard (0), Thief (1),
// Hero (2), Buddy (3).
#include "game/aiactions/TakeOverActions.h"

#include "game/aiactions/tests/AIActionKit.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/interactions/TakeOver.h"

#include <gtest/gtest.h>

namespace {

constexpr uint32_t kTakeableKind = 1u << 13;
constexpr uint32_t kTakeableAbility = 1u << 6;
constexpr uint32_t kTrailerData = 0x40;

using TakeOverActionsTest = AIActionKit;

TEST_F(TakeOverActionsTest, SetTakeOverTargetPairsBothSides) {
    GameObject* own = Char(0, 0);
    GameObject* far = Char(1, 1, {100.0f, 0.0f, 0.0f});
    // "opponent=" alone pairs at any distance.
    EXPECT_EQ(Run("SetTakeOverTarget", {"opponent=Thief"}, own), 1);
    EXPECT_EQ(own->ai.takeOver, far);
    EXPECT_EQ(far->ai.takeOver, own);

    // With a type, a character of it nearer than the limit replaces the
    // opponent; the old partner is let go.
    GameObject* near = Char(2, 2, {3.0f, 0.0f, 0.0f});
    EXPECT_EQ(Run("SetTakeOverTarget", {"type=Hero", "opponent=Thief", "maxrange=5"}, own), 1);
    EXPECT_EQ(own->ai.takeOver, near);
    EXPECT_EQ(near->ai.takeOver, own);
    EXPECT_EQ(far->ai.takeOver, nullptr);
    // None of the type in range: the opponent stays the candidate.
    EXPECT_EQ(Run("SetTakeOverTarget", {"type=Hero", "opponent=Thief", "maxrange=2"}, own), 1);
    EXPECT_EQ(own->ai.takeOver, far);
    EXPECT_EQ(near->ai.takeOver, nullptr);
    // The type alone with nothing in range clears the partner.
    EXPECT_EQ(Run("SetTakeOverTarget", {"type=Hero", "maxrange=2"}, own), 1);
    EXPECT_EQ(own->ai.takeOver, nullptr);
    // Neither a type nor an opponent: nothing changes.
    own->ai.takeOver = far;
    EXPECT_EQ(Run("SetTakeOverTarget", {"maxrange=2"}, own), 1);
    EXPECT_EQ(own->ai.takeOver, far);
    own->ai.takeOver = far->ai.takeOver = nullptr;

    // A character paired with a third is never chosen by type; of two free
    // ones at the same distance the earlier wins.
    GameObject* third = Char(3, 3);
    near->ai.takeOver = third;
    GameObject* tie1 = Char(4, 2, {0.0f, 0.0f, 4.0f});
    Char(5, 2, {0.0f, 0.0f, -4.0f});
    EXPECT_EQ(Run("SetTakeOverTarget", {"type=Hero"}, own), 1);
    EXPECT_EQ(own->ai.takeOver, tie1);
}

TEST_F(TakeOverActionsTest, IfCanTakeoverRefusals) {
    GameObject* own = Char(0, 0);
    GameObject* thief = Char(1, 1);
    // The thief's type lacks the take-over flag: refused, nothing changes.
    EXPECT_EQ(Run("SetTakeOverTarget", {"opponent=Thief", "ifCanTakeover"}, own), 1);
    EXPECT_EQ(own->ai.takeOver, nullptr);
    data[1].abilities |= kTakeableAbility;
    // The own type's record keeps its own out.
    types[0].flags = 0x10;
    EXPECT_EQ(Run("SetTakeOverTarget", {"opponent=Thief", "ifCanTakeover"}, own), 1);
    EXPECT_EQ(own->ai.takeOver, nullptr);
    types[0].flags = 0;
    // A candidate with a rider is refused.
    GameObject* rider = Char(2, 2);
    thief->rider = rider;
    EXPECT_EQ(Run("SetTakeOverTarget", {"opponent=Thief", "ifCanTakeover"}, own), 1);
    EXPECT_EQ(own->ai.takeOver, nullptr);
    thief->rider = nullptr;
    EXPECT_EQ(Run("SetTakeOverTarget", {"opponent=Thief", "ifCanTakeover"}, own), 1);
    EXPECT_EQ(own->ai.takeOver, thief);

    // "ClearTakeOverTarget" clears both sides; without a partner nothing.
    EXPECT_EQ(Run("ClearTakeOverTarget", {}, own), 1);
    EXPECT_EQ(own->ai.takeOver, nullptr);
    EXPECT_EQ(thief->ai.takeOver, nullptr);
    EXPECT_EQ(Run("ClearTakeOverTarget", {}, own), 1);
}

TEST_F(TakeOverActionsTest, CanTakeOverLastWordWins) {
    GameObject* own = Char(0, 0);
    GameObject* thief = Char(1, 1);
    const struct {
        std::initializer_list<const char*> words;
        GameObject* target;
        uint8_t lock;
    } cases[] = {
        {{"FALSE"}, own, 1}, {{"FALSE", "TRUE"}, own, 0},         {{"true", "false"}, own, 1},
        {{}, own, 0},        {{"name=Thief", "FALSE"}, thief, 1},
    };
    for (const auto& c : cases) {
        own->takeOverLock = thief->takeOverLock = 7;
        // It acts on every call, the first or not.
        EXPECT_EQ(Call("CanTakeOver", c.words, own, 0), 1);
        EXPECT_EQ(c.target->takeOverLock, c.lock);
    }
}

TEST_F(TakeOverActionsTest, TaggingWords) {
    GameObject* own = Char(0, 0);
    own->tagByte = kCharTagExcluded;
    EXPECT_EQ(Run("SetTaggable", {}, own), 1);
    EXPECT_EQ(own->tagByte & kCharTagExcluded, 0);
    // Forbidding on a character no player controls tags nobody.
    GameObject* wren = Char(1, 2);
    MakePlayer(wren, 0);
    EXPECT_EQ(Run("SetTaggable", {"FALSE"}, own), 1);
    EXPECT_EQ(own->tagByte & kCharTagExcluded, kCharTagExcluded);
    EXPECT_EQ(PlayerCharacters[0], wren);
    EXPECT_EQ(Run("SetTaggable", {"character=Guard"}, wren), 1);
    EXPECT_EQ(own->tagByte & kCharTagExcluded, 0);
    // A player's character with no one free to tag to stays taggable.
    wren->charFlags |= kCharFlagPlayerControlled;
    EXPECT_EQ(Run("SetTaggable", {"FALSE", "tag_to=nobody"}, wren), 1);
    EXPECT_EQ(wren->tagByte & kCharTagExcluded, 0);
    // "TagCharacter" without words does nothing.
    EXPECT_EQ(Run("TagCharacter", {}, wren), 1);
    EXPECT_EQ(PlayerCharacters[0], wren);
}

TEST_F(TakeOverActionsTest, TakeOverNearestFindsObjectsWithin50) {
    types[1].kindFlags = kTakeableKind;
    GameObject* own = Char(0, 0);
    Char(1, 1, {8.0f, 0.0f, 0.0f});  // squared distance 64
    EXPECT_EQ(Run("TakeOverNearest", {}, own, 3), 1) << "nothing to take over";
    // One 5 away (25): it walks there and does not finish.
    GameObject* cart = Char(2, 1, {5.0f, 0.0f, 0.0f});
    EXPECT_EQ(Run("TakeOverNearest", {}, own, 3), 0);
    EXPECT_FLOAT_EQ(own->ai.goalPoint.x, 5.0f);
    // Taken by another: none is free.
    cart->ai.takeOver = Char(3, 3);
    EXPECT_EQ(Run("TakeOverNearest", {}, own, 3), 1);

    // Within reach (0.3 away, squared 0.09) it leaps on; while the game
    // blocks take-overs it does not.
    cart->ai.takeOver = nullptr;
    cart->pos = cart->centre = {0.3f, 0.0f, 0.0f};
    TakeOverBlockFlag = 1;
    EXPECT_EQ(Run("TakeOverNearest", {}, own, 1), 0);
    EXPECT_NE(own->ctx.contextId, CharContextId_GetIn);
    TakeOverBlockFlag = 0;
    EXPECT_EQ(Run("TakeOverNearest", {}, own, 1), 0);
    EXPECT_EQ(own->ctx.contextId, CharContextId_GetIn);
    EXPECT_EQ(own->ctx.ctxTarget, cart);

    // "RegisterTakeOverObject" marks its target.
    GameObject* hero = Char(4, 2);
    EXPECT_EQ(Run("RegisterTakeOverObject", {"character=Hero"}, own), 1);
    EXPECT_EQ(hero->takeOverRegistered, 1);
    EXPECT_EQ(own->takeOverRegistered, 0);
}

TEST_F(TakeOverActionsTest, HelpWithCoupledTakeOverWaitsWithoutAVehicle) {
    GameObject* own = Char(0, 0);
    GameObject* wren = Char(1, 2);
    MakePlayer(wren, 0);
    EXPECT_EQ(Run("HelpWithCoupledTakeOver", {}, own, 5), 0);
    EXPECT_EQ(own->rider, nullptr);
    EXPECT_EQ(Run("HelpWithCoupledTakeOver", {}, nullptr, 1), 1) << "no script character";
}

TEST_F(TakeOverActionsTest, CouplingNeedsATrailerTypeAndAJoin) {
    GameObject* body = Char(0, 0);
    GameObject* trailer = Char(1, 1);
    // The trailer's type does not take trailers: nothing.
    EXPECT_EQ(Run("CoupleVehicles", {"trailer=Thief", "locator=1"}, body), 1);
    EXPECT_EQ(body->coupledObject, nullptr);
    // Without a model with the join locator the coupling is refused too.
    data[1].flagWords[0] = kTrailerData;
    EXPECT_EQ(Run("CoupleVehicles", {"trailer=Thief", "locator=1"}, body), 1);
    EXPECT_EQ(body->coupledObject, nullptr);
    // "UncoupleVehicles" in a character's script parts its own link,
    // whatever the words name.
    body->coupledObject = trailer;
    trailer->coupledObject = body;
    body->coupledRole = 1;
    trailer->coupledRole = 2;
    EXPECT_EQ(Run("UncoupleVehicles", {"body=Hero", "trailer=Buddy"}, body), 1);
    EXPECT_EQ(body->coupledObject, nullptr);
    EXPECT_EQ(trailer->coupledObject, nullptr);
    EXPECT_EQ(trailer->coupledRole, 0);
    // Roles other than body and trailer are not parted.
    body->coupledObject = trailer;
    body->coupledRole = 2;
    EXPECT_EQ(Run("UncoupleVehicles", {}, body), 1);
    EXPECT_EQ(body->coupledObject, trailer);
}

}  // namespace
