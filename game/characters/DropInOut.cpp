/*
 * Takes a controller from its start press to a steered character. Players_PollDropIn finds a pad
 * without changing anything, DropIn_Request queues it and raises DropIn_JoinPending, and
 * DropIn_Join ties it to a character and lowers the flag. The pad then stays in joinPad, which,
 * like the queue, keeps the poll from reporting it again. DropIn_Start and DropOut_Start open
 * timed states that end only if DropInOut_Update keeps being called for the character.
 */
#include "game/characters/DropInOut.h"

#include "davade/pc/qopad.h"
#include "davade/qosound/qosoundrumble.h"
#include "dovidaz/Framework/GameFramework.h"
#include "game/builder/BuilderCameraSeams.h"
#include "game/characters/CharAnimPlayer.h"
#include "game/characters/CharAnimTable.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharContexts.h"
#include "game/characters/CharCreateSeams.h"
#include "game/characters/CharGround.h"
#include "game/characters/CharInteractions.h"
#include "game/characters/CharPlacement.h"
#include "game/characters/CharTickSeams.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/CharTypes.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/SpringValue.h"
#include "game/characters/gameobject.h"
#include "game/flow/CreationFlowSeams.h"
#include "game/flow/GameCamera.h"
#include "game/flow/GameFlags.h"
#include "game/flow/GameViews.h"
#include "game/flow/gameflow.h"
#include "game/framework/ZuboGameFramework.h"
#include "game/interactions/Tagging.h"
#include "game/levels/LevelSeams.h"
#include "game/levels/leveldata.h"

#include <algorithm>
#include <cstring>

namespace {

QoPad* DropIn_queue[kDropInQueueSize] = {};
int32_t DropIn_count = 0;

constexpr uint32_t kJoinClearedStatus = 0x2000000u | 0x4000000u;
constexpr uint32_t kJoinedStatus = 0x2000u;
constexpr int32_t kGameStateLoadWait = 2;

bool DropInOut_isVehicle(const GameObject* ch) {
    return (CharType_KindFlags(ch->type) & kCharTypeKindVehicle) != 0;
}

// The level's builder rule: an area made for the level builder in a hub
// level, or while the builder is in its mode 1.
bool DropInOut_builderRule() {
    if (!Areas_CurrentAllowsBuilder())
        return false;
    const LevelData* level = WorldInfo_Current ? WorldInfo_Current->level : nullptr;
    // Without a world or a level, the builder's mode alone decides.
    return (level && (level->flags & kLevelFlagHub)) || Builder_ModeWord() == 1;
}

// The game's pad number of the controller; -1 when it is not one of them.
int32_t DropInOut_padNumber(const QoPad* pad) {
    if (!pad || !Game_Pads)
        return -1;
    for (int32_t k = 0; k < kFrameworkPadSlots; ++k)
        if (Game_Pads[k] == pad)
            return k;
    return -1;
}

bool DropInOut_queued(const QoPad* pad) {
    // Only the first DropIn_count entries are live; the slots behind them hold null.
    for (int32_t i = 0; i < DropIn_count; ++i)
        if (DropIn_queue[i] == pad)
            return true;
    return false;
}

// Whether a character reads the pad now (a player-controlled one steered by
// its pad number) or keeps it for its player's return.
bool DropInOut_padTaken(const QoPad* pad, int32_t number) {
    for (const GameObject* c : PlayerCharacters) {
        if (!c)
            continue;
        if (c->joinPad == pad)
            return true;
        if ((c->charFlags & kCharFlagPlayerControlled) && c->playerIndex == number)
            return true;
    }
    return false;
}

// The player code's step for a joining character: it is steered by the pad
// it joined with.
void DropInOut_bindController(GameObject* ch) {
    const int32_t number = DropInOut_padNumber(ch->joinPad);
    // A null pad, or one that is not in Game_Pads, gives -1 and leaves playerIndex as it was.
    if (number >= 0)
        ch->playerIndex = int8_t(number);
}

}  // namespace

uint8_t Player_SavedHealth[kPlayerSlots] = {};
int32_t DropIn_JoinPending = 0;

void DropIn_ResetQueue() {
    std::fill(std::begin(DropIn_queue), std::end(DropIn_queue), nullptr);
    DropIn_count = 0;
}

void DropIn_Enqueue(QoPad* controller) {
    if (!controller || DropIn_count >= kDropInQueueSize || DropInOut_queued(controller))
        return;
    DropIn_queue[DropIn_count++] = controller;
}

QoPad* DropIn_Dequeue() {
    if (DropIn_count <= 0)
        return nullptr;
    QoPad* first = DropIn_queue[0];
    for (int32_t i = 1; i < DropIn_count; ++i)
        DropIn_queue[i - 1] = DropIn_queue[i];
    // The count drops first, then the vacated last slot is cleared: A, B, C with count 3 becomes
    // B, C, null with count 2.
    DropIn_queue[--DropIn_count] = nullptr;
    return first;
}

int32_t DropIn_QueueCount() { return DropIn_count; }

void DropIn_Request(QoPad* controller, int32_t value) {
    if (!controller)
        return;
    // A value out of range leaves the port alone, but the pad is still queued.
    if (value >= 0 && value < kFrameworkPadSlots)
        controller->port = value;
    DropIn_Enqueue(controller);
    // Set even when the enqueue changed nothing, as for a pad that is already waiting or a full
    // queue.
    DropIn_JoinPending = 1;
}

bool Players_PollDropIn(QoPad** controller, int32_t* value) {
    if (!Game_Pads)
        return false;
    for (int32_t k = 0; k < kFrameworkPadSlots; ++k) {
        QoPad* pad = Game_Pads[k];
        if (!pad || !(pad->state.pressed & kDropInStartButton))
            continue;
        // Skips the pad instead of ending the search, so a higher slot that pressed in the same
        // frame can still be found.
        if (DropInOut_queued(pad) || DropInOut_padTaken(pad, k))
            continue;
        if (controller)
            *controller = pad;
        if (value)
            *value = k;
        // One call reports one pad. Once the caller has queued it, another poll in the same frame
        // passes over it and finds the next.
        return true;
    }
    return false;
}

void Char_ClearJoinBlock(GameObject* ch) {
    // A non-null joinBlock must point to at least kDropInJoinBlockBytes writable bytes.
    if (ch && ch->joinBlock)
        std::memset(ch->joinBlock, 0, kDropInJoinBlockBytes);
}

bool DropIn_Join(GameObject* ch, int32_t player, QoPad* controller) {
    if (!ch)
        return false;
    // A pad still held from before wins: the argument is then ignored and the queue keeps its
    // first entry. With a null argument and an empty queue, joinPad stays null and the join goes
    // on without a pad.
    if (!ch->joinPad)
        ch->joinPad = controller ? controller : DropIn_Dequeue();
    Char_SetPlayerControlled(ch, 1);
    ch->matrixMode = 2;
    if (ch->slotRecord)
        ch->slotRecord->value = Game_SlotStatusDefault;
    QoPadStopAllRumble();
    SpringValue_Init(&g_gameFlow.springValue, 0.0f);
    // A record that never kept hit points (0) leaves the character's own.
    if (player >= 0 && player < kPlayerSlots && Player_SavedHealth[player])
        ch->health = std::min(Player_SavedHealth[player], ch->maxHealth);
    // Must follow the choice of joinPad above, from which it works out the playerIndex.
    DropInOut_bindController(ch);
    Char_ClearJoinBlock(ch);
    ch->statusFlags &= ~kJoinClearedStatus;
    ch->swapMoveWords[0] = ch->swapMoveWords[1] = 0;
    const bool rule = DropInOut_builderRule();
    if (GameViews_GameState != kGameStateLoadWait && !rule) {
        if (GameCamera* camera = Char_GetViewCamera(ch))
            GameCam_BlendFromCurrent(camera, 1.0f, 0.0f, 1);
    }
    // A character still in "DropOut" is left to finish it, since starting "DropIn" here would
    // replace that state and lose the warp at its end.
    if (rule && !Char_InContext(ch->ctx.contextId, CharContextId_DropOut))
        DropIn_Start(ch);
    ch->statusFlags |= kJoinedStatus;
    Sfx_Play(kSfxDropIn, &ch->centre, 0);
    // Lowered after a single join, whatever is left in the queue; DropIn_QueueCount tells whether
    // others still wait.
    DropIn_JoinPending = 0;
    return true;
}

void DropIn_Start(GameObject* ch) {
    if (!ch || CharContextId_DropIn == -1)
        return;
    const int32_t anim = CharAnim_FindIdByName(DropInOut_isVehicle(ch) ? "idle" : "fall");
    Char_EnterContext(ch, CharContextId_DropIn, anim);
    ch->ctx.ctxDuration = kDropInOutTime;
    const CharTypeData* data = CharType_Data(ch->type);
    if (!data || !data->warpOnDropIn)
        return;
    for (GameObject* other : PlayerCharacters) {
        // Looks for the first other character under a player's control; if there is none, ch stays
        // where it is.
        if (!other || other == ch || !(other->charFlags & kCharFlagPlayerControlled))
            continue;
        ch->pos = other->pos;
        // The position was set directly, so the centre and the ground data still belong to the old
        // spot. They are refreshed in this order before the snap, which needs the ground under the
        // new position.
        Char_UpdateCentre(ch);
        Char_ProbeGround(ch);
        Char_SnapToGround(ch, 0, 1);
        break;
    }
}

void DropOut_Start(GameObject* ch) {
    if (!ch || CharContextId_DropOut == -1)
        return;
    Char_EnterContext(ch, CharContextId_DropOut, CharAnimPlayer_GetAnim(&ch->anim));
    ch->ctx.ctxDuration = kDropInOutTime;
}

void DropInOut_Update(GameObject* ch) {
    if (!ch)
        return;
    // Kept in a variable because the end of the state has to know which of the two it was.
    const bool dropOut = Char_InContext(ch->ctx.contextId, CharContextId_DropOut);
    if (!dropOut && !Char_InContext(ch->ctx.contextId, CharContextId_DropIn))
        return;
    ch->ctx.ctxTimer += GameFrameTime;
    // The state ends on the frame that reaches the duration: with frames of 0.125 s, the fourth
    // brings the timer to 0.5 and passes.
    if (ch->ctx.ctxTimer < ch->ctx.ctxDuration)
        return;
    if (dropOut) {
        const GameObject* to = CurrentPlayerChar[ch == CurrentPlayerChar[0] ? 1 : 0];
        // With no other current character there is nowhere to go, and the state ends on the spot.
        if (to && to != ch)
            Char_Warp(ch, &to->pos);
    }
    Char_EnterContext(ch, kCharContextNone, -1);
    if (!DropInOut_isVehicle(ch)) {
        ch->onGround = 0;
        ch->vel.y = -kDropInFallSpeed;
    }
}

void DropInOutResetForTests() {
    DropIn_ResetQueue();
    DropIn_JoinPending = 0;
    std::fill(std::begin(Player_SavedHealth), std::end(Player_SavedHealth), uint8_t(0));
}
