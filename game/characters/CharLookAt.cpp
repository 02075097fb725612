#include "game/characters/CharLookAt.h"

#include "davade/qomath/qoangle.h"
#include "davade/qomath/qoxform.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/GameAnimData.h"
#include "game/characters/gameobject.h"
#include "game/flow/GroundHooks.h"
#include "game/flow/MoveAnimDefaults.h"
#include "game/flow/gameflow.h"
#include "game/gizmos/ItemAnimSeams.h"
#include "game/maths/gamemaths.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace {

constexpr int32_t kLookAtCharPriority = 4;
constexpr float kLookAtCharTime = 1.0f;
constexpr int32_t kBreakOutKeyFrame = 2;
constexpr uint32_t kGameAnimNoHeadTurn = 0x40;
// Angles within this of their goal (or of rest) count as still.
constexpr float kJointAngleEpsilon = 0.0017453293f;  // 0.1 degree
constexpr float kFallBendRate = 2.0f;                // per second
constexpr float kSecondBendEnd = -1.8325958f;        // -105 degrees
constexpr uint8_t kNoJoint = 255;

// A joint limit in 16-bit angle units, held to the int16 range (limits of pi
// and more would wrap).
int16_t LookAt_Angle16(float radians) {
    const float units = std::clamp(radians * kQoRadToAng, -32767.0f, 32767.0f);
    return int16_t(units);
}

// The frame time the bends move by; a negative step moves nothing.
float LookAt_FrameTime() { return GameFrameTime > 0.0f ? GameFrameTime : 0.0f; }

// The position of a model locator's world matrix, null for an index outside
// the character's locators.
QoVec* LookAt_LocatorPos(GameObject* ch, int32_t locator) {
    if (locator < 0 || locator >= kGameObjectLocators)
        return nullptr;
    return reinterpret_cast<QoVec*>(&ch->locators[locator].m[3][0]);
}

// The anim whose flags decide the head turn: while blending the target
// (the source when there is no target), else the current anim.
int32_t LookAt_ShownAnim(const CharAnimPlayer& p) {
    if (p.blending)
        return p.targetAnim >= 0 ? p.targetAnim : p.sourceAnim;
    return p.currentAnim;
}

bool LookAt_PlaysAnim(const CharAnimPlayer& p, int32_t anim) {
    if (p.currentAnim == anim)
        return true;
    return p.blending && (p.targetAnim == anim || p.sourceAnim == anim);
}

enum class HeadTurnKind { XY, YZ, YZReversed };

void LookAt_HeadTurn(GameObject* ch, HeadTurnKind kind) {
    if (!ch || ch->jointModCount >= kCharJointMods)
        return;
    const CharTypeData* data = CharType_Data(ch->type);
    if (!data)
        return;
    const uint8_t joint = uint8_t(data->singleLocators[kCharLocHeadJoint]);
    if (joint == kNoJoint)
        return;

    const GAMEANIMDATA* animData = CharAnim_GetGameData(ch->model, LookAt_ShownAnim(ch->anim));
    const bool allowed = !(animData && (animData->flags & kGameAnimNoHeadTurn));

    // The axes driven: yaw and pitch.
    const int32_t yawAxis = kind == HeadTurnKind::XY ? 0 : 2;
    const int32_t pitchAxis = 1;
    CharJointMod& slot = ch->jointMods[ch->jointModCount];
    const float yawNow = slot.angles[yawAxis];
    const float pitchNow = slot.angles[pitchAxis];
    const float yawLimit = std::fabs(data->headTurnLimit);
    const float pitchLimit = std::fabs(data->headTiltLimit);

    float goalYaw = 0.0f;
    float goalPitch = 0.0f;
    bool yawInside = true;  // the unclamped goal yaw lies inside the limit
    const QoVec* head = LookAt_LocatorPos(ch, data->singleLocators[kCharLocHead]);
    if (ch->lookTarget && ch->lookTime >= ch->lookDuration && head && allowed) {
        QoVec local;
        QoVecInvMtxTransform(&local, &ch->lookPos,
                             &ch->locators[data->singleLocators[kCharLocHead]]);
        if (local.z < 0.0f) {
            // The head locator's frame already carries the slot's angles (the
            // pose applies them), so the goal is the slot's angle plus the
            // angle measured in that frame.
            const float ahead = -local.z;
            float yaw = QoATan2(local.x, ahead);
            float pitch;
            if (kind == HeadTurnKind::XY) {
                pitch = QoATan2(local.y, ahead);
            } else {
                pitch = QoATan2(local.y, std::sqrt(local.x * local.x + local.z * local.z));
                if (kind == HeadTurnKind::YZReversed)
                    yaw = -yaw;
            }
            goalYaw = yawNow + yaw;
            goalPitch = pitchNow + pitch;
            yawInside = std::fabs(goalYaw) < yawLimit;
            goalYaw = std::clamp(goalYaw, -yawLimit, yawLimit);
            goalPitch = std::clamp(goalPitch, -pitchLimit, pitchLimit);
        }
    }

    const float k = std::min(1.0f, data->headTurnRate * LookAt_FrameTime());
    const float blend = k > 0.0f ? k : 0.0f;
    const float yaw = blend * goalYaw + (1.0f - blend) * yawNow;
    const float pitch = blend * goalPitch + (1.0f - blend) * pitchNow;

    slot = {};
    slot.joint = joint;
    slot.angles[yawAxis] = yaw;
    slot.angles[pitchAxis] = pitch;
    slot.limitMax[yawAxis] = LookAt_Angle16(yawLimit);
    slot.limitMin[yawAxis] = LookAt_Angle16(-yawLimit);
    slot.limitMax[pitchAxis] = LookAt_Angle16(pitchLimit);
    slot.limitMin[pitchAxis] = LookAt_Angle16(-pitchLimit);
    if (std::fabs(yaw) > kJointAngleEpsilon || std::fabs(pitch) > kJointAngleEpsilon)
        slot.flags |= kJointModActive;

    if (kind != HeadTurnKind::XY) {
        if (yawInside)
            ch->moveFlags1 |= kMoveFlagHeadTurning;
        else
            ch->moveFlags1 &= ~kMoveFlagHeadTurning;
    }

    if (ch->lookTarget) {
        // 0x8 marks the yaw and 0x10 the pitch still on their way.
        if (std::fabs(goalYaw - yaw) > kJointAngleEpsilon)
            slot.flags |= kJointModXMoving;
        if (std::fabs(goalPitch - pitch) > kJointAngleEpsilon)
            slot.flags |= kJointModYMoving;
        ch->lookTime -= LookAt_FrameTime();
        if (ch->lookTime < 0.0f)
            Char_SetLookTarget(ch, nullptr, 0, 0.0f, 0.0f, 0.0f);
    }
    ++ch->jointModCount;
}

void LookAt_FallBend(GameObject* ch, bool primary) {
    if (!ch || ch->jointModCount >= kCharJointMods)
        return;
    const CharTypeData* data = CharType_Data(ch->type);
    if (!data)
        return;
    const uint8_t joint =
        uint8_t(data->singleLocators[primary ? kCharLocCloakJoint : kCharLocCloakJoint2]);
    if (joint == kNoJoint)
        return;
    const float start = primary ? data->cloakUpAngle : 0.0f;
    const float end = primary ? data->cloakDownAngle : kSecondBendEnd;
    const float span = end - start;

    CharJointMod& slot = ch->jointMods[ch->jointModCount];
    // How far the bend is, from the angle it was left at (0 for no span).
    const float s = span != 0.0f ? (slot.angles[2] - start) / span : 0.0f;
    float g = s > 0.0f ? std::sqrt(std::min(s, 1.0f)) : 0.0f;
    const float step = kFallBendRate * LookAt_FrameTime();
    if (LookAt_PlaysAnim(ch->anim, GameAnim_Fall))
        g = std::min(1.0f, g + step);
    else
        g = std::max(0.0f, g - step);

    slot = {};
    slot.joint = joint;
    slot.angles[2] = start + g * g * span;
    if (slot.angles[2] != 0.0f) {
        slot.flags = kJointModActive | kJointModLimited;
        slot.limitMax[2] = LookAt_Angle16(std::max(start, end));
        slot.limitMin[2] = LookAt_Angle16(std::min(start, end));
    }
    ++ch->jointModCount;
}

bool LookAt_ModelHas(const GameObject* ch, int32_t anim) {
    return anim >= 0 && CharModel_HasAnim(ch->model, anim);
}

// Puts the anim into the slots when the model has it.
void LookAt_UseIfPresent(GameObject* ch, int32_t anim, std::initializer_list<int32_t> slots) {
    if (!LookAt_ModelHas(ch, anim))
        return;
    for (int32_t s : slots)
        ch->moveAnims[s] = int16_t(anim);
}

void LookAt_ItemAnims(GameObject* ch) {
    const ItemMoveAnims* item = Item_GetMoveAnims(ch->heldItem);
    if (!item)
        return;
    const int16_t* set = (item->flags & kItemAnimAlternate) ? item->altAnims : item->anims;
    for (int32_t s = 0; s < kMoveAnimFirstExtra; ++s) {
        if (s != kMoveAnimTurnLeft && s != kMoveAnimTurnRight && LookAt_ModelHas(ch, set[s]))
            ch->moveAnims[s] = set[s];
    }
    // The turn anims come as a pair.
    if (LookAt_ModelHas(ch, set[kMoveAnimTurnLeft]) &&
        LookAt_ModelHas(ch, set[kMoveAnimTurnRight])) {
        ch->moveAnims[kMoveAnimTurnLeft] = set[kMoveAnimTurnLeft];
        ch->moveAnims[kMoveAnimTurnRight] = set[kMoveAnimTurnRight];
    }
    const GameMoveAnimIds& game = GameAnim_Move;
    for (int32_t s = kMoveAnimFirstExtra; s < kMoveAnimSlots; ++s) {
        const bool always = s < kMoveAnimExtra3;
        if (set[s] >= 0)
            ch->moveAnims[s] = set[s];
        else if (always || (item->flags & kItemAnimExtraDefaults))
            ch->moveAnims[s] = game.slots[s];
        else
            ch->moveAnims[s] = -1;
    }
}

// The derived groups and the timed special idle, kept in step with the slots.
void LookAt_RebuildMoveGroups(GameObject* ch) {
    if ((ch->stateFlags1 & kStateFlagSpecialIdle) && ch->specialIdleAnim >= 0 &&
        ch->specialIdleTimer <= 0.0f)
        ch->moveAnims[kMoveAnimIdle] = ch->specialIdleAnim;
    const int32_t bySpeed[kMoveAnimSpeedSlots] = {kMoveAnimIdle, kMoveAnimTiptoe, kMoveAnimWalk,
                                                  kMoveAnimRun};
    int16_t slower = -1;
    for (int32_t i = 0; i < kMoveAnimSpeedSlots; ++i) {
        const int16_t a = ch->moveAnims[bySpeed[i]];
        ch->moveSpeedAnims[i] = a >= 0 ? a : slower;
        slower = ch->moveSpeedAnims[i];
    }
    const int16_t left = ch->moveAnims[kMoveAnimTurnLeft];
    const int16_t right = ch->moveAnims[kMoveAnimTurnRight];
    const bool pair = left >= 0 && right >= 0;
    ch->moveTurnAnims[0] = pair ? left : ch->moveSpeedAnims[0];
    ch->moveTurnAnims[1] = pair ? right : ch->moveSpeedAnims[0];
}

}  // namespace

QoVec* Char_SetLookTarget(GameObject* ch, const QoVec* target, int32_t priority, float baseTime,
                          float minTime, float maxTime) {
    if (!ch)
        return nullptr;
    if (!target) {
        ch->lookTarget = nullptr;
        ch->lookTime = 0.0f;
        ch->lookDuration = 0.0f;
        ch->lookPriority = 0;
        return nullptr;
    }
    const int8_t level = int8_t(std::clamp(priority, -128, 127));
    if (!ch->lookTarget || (target != ch->lookTarget && level >= ch->lookPriority)) {
        ch->lookTarget = const_cast<QoVec*>(target);
        ch->lookPriority = level;
        const float r = float(Rand16()) / 65535.0f;
        const float u = (1.0f - r) * minTime + r * maxTime;
        ch->lookTime = u + baseTime;
        ch->lookDuration = u;
    }
    ch->lookPos = *ch->lookTarget;
    return &ch->lookPos;
}

void Char_LookAtCharacter(GameObject* ch, GameObject* other) {
    if (!ch || !other)
        return;
    const CharTypeData* data = CharType_Data(other->type);
    if (!data)
        return;
    const QoVec* at = LookAt_LocatorPos(other, data->singleLocators[kCharLocHead]);
    Char_SetLookTarget(ch, at ? at : &other->centre, kLookAtCharPriority, kLookAtCharTime, 0.0f,
                       0.0f);
}

int32_t Char_StateAnimDone(GameObject* ch, float* outBreakFrame) {
    if (!ch) {
        if (outBreakFrame)
            *outBreakFrame = 0.0f;
        return 1;
    }
    const int32_t anim = ch->ctx.ctxAnim;
    const float breakFrame = CharAnim_GetKeyFrame(ch->model, anim, kBreakOutKeyFrame);
    if (outBreakFrame)
        *outBreakFrame = breakFrame;
    if (breakFrame <= 0.0f)
        return 1;
    const float* frame = CharAnimPlayer_GetFramePtr(&ch->anim, anim, 1, 0);
    return frame && *frame >= breakFrame ? 2 : 0;
}

void Char_HeadTurn(GameObject* ch) { LookAt_HeadTurn(ch, HeadTurnKind::XY); }
void Char_HeadTurn2(GameObject* ch) { LookAt_HeadTurn(ch, HeadTurnKind::YZ); }
void Char_HeadTurn3(GameObject* ch) { LookAt_HeadTurn(ch, HeadTurnKind::YZReversed); }
void Char_FallBendPrimary(GameObject* ch) { LookAt_FallBend(ch, true); }
void Char_FallBendSecondary(GameObject* ch) { LookAt_FallBend(ch, false); }

void Char_SelectMoveAnims(GameObject* ch, int32_t skipItemAnims) {
    if (!ch)
        return;
    const GameMoveAnimIds& game = GameAnim_Move;
    // 1. The game's defaults (extra 3 and 4 only come with an item).
    for (int32_t s = 0; s < kMoveAnimSlots; ++s)
        ch->moveAnims[s] = s < kMoveAnimExtra3 ? game.slots[s] : int16_t(-1);
    // 2. The type's overrides of the first five. An action the definition
    // does not name, or names with an unknown anim, stays -1 and does not
    // override; anim 0 is a real one.
    if (const CharTypeData* data = CharType_Data(ch->type)) {
        for (int32_t s = 0; s < kMoveAnimTypeSlots; ++s) {
            if (data->actions[s] >= 0)
                ch->moveAnims[s] = data->actions[s];
        }
    }
    // 3. Carrying.
    if (ch->moveFlags1 & kMoveFlagCarrying) {
        LookAt_UseIfPresent(ch, game.carryIdle, {kMoveAnimIdle});
        LookAt_UseIfPresent(ch, game.carryMove, {kMoveAnimTiptoe, kMoveAnimWalk, kMoveAnimRun});
    }
    // 4. The held item's anims.
    if (!skipItemAnims && ch->heldItem)
        LookAt_ItemAnims(ch);
    // 5. Riding: a vehicle, a mount, or carried through locators.
    if (ch->vehicle) {
        LookAt_UseIfPresent(ch, game.driveIdle, {kMoveAnimIdle});
        LookAt_UseIfPresent(ch, game.driveMove, {kMoveAnimTiptoe, kMoveAnimWalk, kMoveAnimRun});
    } else if (ch->linked && ch->linkKind == kGameObjectLinkMount) {
        LookAt_UseIfPresent(ch, game.mountIdle, {kMoveAnimIdle});
        LookAt_UseIfPresent(ch, game.mountMove, {kMoveAnimTiptoe, kMoveAnimWalk, kMoveAnimRun});
    } else if (ch->ridingMode) {
        LookAt_UseIfPresent(ch, game.carriedIdle,
                            {kMoveAnimIdle, kMoveAnimTiptoe, kMoveAnimWalk, kMoveAnimRun});
    }
    // 6. A one-shot idle.
    if (ch->idleOneShot > 0) {
        --ch->idleOneShot;
        ch->moveAnims[kMoveAnimIdle] = ch->savedIdleAnim;
    }
    // 7. The derived groups.
    LookAt_RebuildMoveGroups(ch);
}
