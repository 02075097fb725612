/*
 * Pushes characters apart, takes their hearts, tests their protection and places their wheel
 * points. A push passes each candidate through the exclude list, the flag filter, a box test and a
 * horizontal circle test, then eases its push velocity. Losing hearts works heart by heart,
 * sending those the HUD lets go off as game messages while health falls. The parts are independent
 * of each other; the settings and the last push's record are globals that the reset function
 * restores.
 */
#include "game/interactions/CharInteractHelpers.h"

#include "davade/qomath/qoxform.h"
#include "game/characters/CharLeapCommon.h"
#include "game/characters/CharPlacement.h"
#include "game/characters/CharTickSeams.h"
#include "game/characters/GameObjects.h"
#include "game/characters/gameobject.h"
#include "game/hud/GameMessages.h"
#include "game/hud/HudHitSeams.h"
#include "game/levels/GamePause.h"
#include "game/maths/gamemaths.h"

#include <cmath>

namespace {

constexpr uint32_t kCharInteractGhost = 1u << 15;          // "ghost"
constexpr uint32_t kCharInteractFlag2 = 0x2;               // characters repelled only on request
constexpr uint8_t kCharInteractPassedBy = 0x20;            // collision bits: pushes pass it by
constexpr uint32_t kCharInteractRowUnpushed = 0x40000000;  // a state row no push moves
constexpr float kCharInteractAngleScale = 10430.378f;
constexpr float kCharInteractPushRate = 10.0f;

// Compares pointers only, so null entries in the list match no character, and a null list excludes
// nobody.
bool CharInteract_excluded(const GameObject* c, GameObject* const* exclude, int32_t count) {
    for (int32_t i = 0; exclude && i < count; ++i)
        if (exclude[i] == c)
            return true;
    return false;
}

// Most filter bits narrow the choice, so opposite bits together, such as kRepelPlayers with
// kRepelNonPlayers, let nobody through. kRepelFlagged instead widens it. Being a player and having
// a slot are tested separately.
bool CharInteract_repelled(const GameObject* c, uint32_t filter) {
    if (!(c->charFlags & kCharFlagInUse) || !(c->charFlags & kCharFlagActive) || c->deadKind ||
        (c->collisionBits & kCharInteractPassedBy))
        return false;
    if ((c->charFlags & kCharInteractFlag2) && !(filter & kRepelFlagged))
        return false;
    const bool player = leap::IsPlayer(c);
    if (((filter & kRepelPlayers) && !player) || ((filter & kRepelNonPlayers) && player))
        return false;
    const bool slot = c->playerIndex >= 0;
    if (((filter & kRepelSlotted) && !slot) || ((filter & kRepelSlotless) && slot))
        return false;
    if ((filter & kRepelOnGround) && !c->onGround)
        return false;
    if (leap::RowFlags(c) & kCharInteractRowUnpushed)
        return false;
    return !leap::Ability(c, kCharInteractGhost);
}

constexpr float kCharInteractHeldFlash = 2.5f;

// The flying heart's end and its drawing: the heart icon is the hearts
// panel's to draw; the message carries the heart's flight and its end.
void CharInteract_flyingHeartEnd(GameMessage*) {}
void CharInteract_drawFlyingHeart(const QoCamera*, GameMessage*, const QoVec*, float) {}

// A heart flying off its panel: it drops a little and shrinks away.
void CharInteract_flyHeart(GameObject* c, const QoVec& from, float scale, float delay) {
    GameMessageRequest m = GameMessageDefaultRequest;
    const QoVec to = {from.x, from.y - 0.2f, 0.0f};
    m.position = &from;
    m.endPosition = &to;
    m.scale = scale;
    m.endScale = 0.0f;
    m.flags = kGameMessageScreenMotion | kGameMessageScaleMotion | kGameMessageLinearFade;
    m.delay = delay;
    m.kind = kCharFlyingHeartKind;
    // A character without a slot, such as a boss may be, sends its message as player 0, since -1
    // would become 255 in the unsigned field.
    m.player = uint8_t(c->playerIndex >= 0 ? c->playerIndex : 0);
    m.onDraw = CharInteract_drawFlyingHeart;
    m.onEnd = CharInteract_flyingHeartEnd;
    m.notifyAtEnd = 1;
    GameMessages_Add(&m);
}

}  // namespace

constinit int32_t Char_HeartPanelRule = 1;
constinit RepelRecord Chars_RepelRecord = {};

void Chars_RepelFromPoint(const QoVec* point, float radius, const QoVec* boxMin,
                          const QoVec* boxMax, GameObject* only, GameObject* const* exclude,
                          int32_t count, float strength, uint32_t filter) {
    // Filled in before the null test, so a call without a point is counted too, with a zero point.
    RepelRecord& r = Chars_RepelRecord;
    ++r.calls;
    r.point = point ? *point : QoVec{};
    r.radius = radius;
    r.strength = strength;
    r.filter = filter;
    if (!point)
        return;
    // A box counts only with both corners given; a single one is ignored. The circle test further
    // down uses the radius in either case.
    const QoVec lo =
        boxMin && boxMax ? *boxMin : QoVec{point->x - radius, point->y - radius, point->z - radius};
    const QoVec hi =
        boxMin && boxMax ? *boxMax : QoVec{point->x + radius, point->y + radius, point->z + radius};
    // A single named character still has to pass the exclude list, the filter and both distance
    // tests.
    const int32_t n = only ? 1 : (GameObjects ? NumGameObjects : 0);
    for (int32_t i = 0; i < n; ++i) {
        GameObject* c = only ? only : &GameObjects[i];
        if (CharInteract_excluded(c, exclude, count) || !CharInteract_repelled(c, filter))
            continue;
        if (c->boxMax.x < lo.x || c->boxMin.x > hi.x || c->boxMax.z < lo.z || c->boxMin.z > hi.z)
            continue;
        if ((filter & kRepelVertical) && (c->boxMax.y < lo.y || c->boxMin.y > hi.y))
            continue;
        // Squares are compared, and exactly at reach is out: radii 0.5 and 2 give 2.5, so an
        // offset of (1.5, 2) is not pushed. Boxes that merely touch do pass the test above.
        const float reach = c->radius + radius;
        const float dx = c->pos.x - point->x, dz = c->pos.z - point->z;
        if (dx * dx + dz * dz >= reach * reach)
            continue;
        // With the centres on top of each other there is no direction away, so a random one
        // separates them.
        const uint16_t angle =
            dx == 0.0f && dz == 0.0f
                ? uint16_t(Rand16())
                : uint16_t(int32_t(std::atan2(dx, dz) * kCharInteractAngleScale));
        float s = leap::D(c).runSpeed * strength;
        // The floor of 1 moves even a type with no run speed. At strength 2 a run speed of 1.2
        // gives 2.4, and one of 4 gives 8, cut to 5.
        s = s < 1.0f ? 1.0f : s > 5.0f ? 5.0f : s;
        const float a = float(angle) / kCharInteractAngleScale;
        // Eases from the present push velocity, so several points pushing in one frame build on
        // each other. The vertical push is left alone.
        c->pushVelocity.x =
            LerpFrameScaled(c->pushVelocity.x, std::sin(a) * s, kCharInteractPushRate);
        c->pushVelocity.z =
            LerpFrameScaled(c->pushVelocity.z, std::cos(a) * s, kCharInteractPushRate);
    }
}

int32_t Char_IsInvulnerable(const GameObject* character) {
    if (!character)
        return 0;
    // The party's ability covers whichever character is asked about, in the party or not.
    if (Party_AbilityMask() & kCharInvulnerableAbility)
        return 1;
    return character->protectTime > 0.0f && !(character->protectHold & kCharProtectHoldOn) ? 1 : 0;
}

int32_t Char_IsInvulnerableEx(const GameObject* character) {
    if (!character)
        return 0;
    if (Party_AbilityMask() & (kCharInvulnerableAbility | kCharInvulnerableExAbility))
        return 1;
    return Char_IsInvulnerable(character);
}

void Char_LoseHearts(GameObject* character, int32_t count) {
    if (!character || count < 1 || (character->charFlags & kCharFlagNoHearts))
        return;
    GameObject& c = *character;
    const bool controlled = leap::IsPlayer(&c);
    int32_t panel = -1;
    // The player panels are tested first, so a boss controlled from slot 0 or 1 uses its player's
    // panel. With panel -1 hearts are lost without any flight.
    if (controlled && c.playerIndex == 0)
        panel = kHeartPanelPlayer1;
    else if (controlled && c.playerIndex == 1)
        panel = kHeartPanelPlayer2;
    else if (c.bossFlag)
        panel = kHeartPanelBoss;
    const QoVec source = Hud_HeartPanelPosition(panel);
    // A slotless character's index of -1 differs from that of any pausing player, so its hearts
    // shrink during such a pause too.
    const bool otherPaused =
        Game_Paused && g_gamePause.pausingPlayer >= 0 && g_gamePause.pausingPlayer != c.playerIndex;
    const float scale = otherPaused ? 0.5f : 1.0f;
    float delay = 0.0f;
    // Health stops at 0: a loss of 5 with 3 hearts left takes 3.
    for (; count > 0 && c.health > 0; --count) {
        // The HUD is asked before health drops, so it still sees the heart being lost. The delay
        // grows only for hearts that fly: three of them start at 0, 0.1 and 0.2 s.
        if (panel >= 0 && (Char_HeartPanelRule || !controlled) &&
            Hud_DropHeart(&c, delay, scale, &source) == 2) {
            CharInteract_flyHeart(&c, source, scale, delay);
            delay += kCharFlyingHeartGap;
        }
        --c.health;
        if ((c.protectHold & (kCharProtectHoldOn | kCharProtectHoldFlash)) ==
            (kCharProtectHoldOn | kCharProtectHoldFlash))
            Char_SetFlicker(&c, kCharInteractHeldFlash);
    }
}

float Char_ReachRadius(const GameObject* character) {
    return character ? character->radius + 1.5f : 1.5f;
}

void Char_GetWheelPositions(const GameObject* character, QoVec typeSpace[4], QoVec world[4]) {
    if (!character)
        return;
    const CharTypeData& d = leap::D(character);
    // The back z is used with the sign the type data gives it. Only the heading turns the points
    // and y is 0, so they lie level with the feet whatever the slope.
    const QoVec local[4] = {{-d.wheelFrontX, 0.0f, d.wheelFrontZ},
                            {d.wheelFrontX, 0.0f, d.wheelFrontZ},
                            {d.wheelBackX, 0.0f, d.wheelBackZ},
                            {-d.wheelBackX, 0.0f, d.wheelBackZ}};
    for (int32_t i = 0; i < 4; ++i) {
        if (typeSpace)
            typeSpace[i] = local[i];
        if (world) {
            QoVec v;
            QoVecRotateY(&v, &local[i], character->heading);
            world[i] = {v.x + character->pos.x, v.y + character->pos.y, v.z + character->pos.z};
        }
    }
}

void CharInteractHelpersResetForTests() {
    Chars_RepelRecord = RepelRecord{};
    Char_HeartPanelRule = 1;
    // These two globals are used by other helpers. The mode is written directly, not through
    // PartyOrder_Reset, so the party itself is not emptied.
    Char_PathSplineIndices = kCharPathSplineIndicesDefault;
    PartyOrder_Mode = 0;
}
