// The characters' frame: scheduling, the control and movement passes, the
// timers and kill tests.
#include "game/characters/CharTick.h"

#include "davade/qo3d/qocamera.h"
#include "davade/qo3d/qozone.h"
#include "davade/qocore/qoseams.h"
#include "davade/qomath/qovec.h"
#include "dovidaz/Sound/SoundInterface.h"
#include "game/ai/HubCreatures.h"
#include "game/ai/PurchaseSys.h"
#include "game/builder/BuilderCameraSeams.h"
#include "game/builder/BuilderKillSeams.h"
#include "game/characters/BlastApplySeams.h"
#include "game/characters/Boosts.h"
#include "game/characters/CharAIFrame.h"
#include "game/characters/CharActionHandlers.h"
#include "game/characters/CharAnimUpdate.h"
#include "game/characters/CharBeacon.h"
#include "game/characters/CharContactPass.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharContexts.h"
#include "game/characters/CharDeaths.h"
#include "game/characters/CharFrameReset.h"
#include "game/characters/CharInput.h"
#include "game/characters/CharMotion.h"
#include "game/characters/CharPlacement.h"
#include "game/characters/CharSupport.h"
#include "game/characters/CharTickSeams.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/CharTypes.h"
#include "game/characters/Cheats.h"
#include "game/characters/GameObjects.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/RollHide.h"
#include "game/characters/gameobject.h"
#include "game/flow/CharFrameCamSeams.h"
#include "game/flow/GameCamera.h"
#include "game/flow/GameFlags.h"
#include "game/flow/gameflow.h"
#include "game/framework/ZuboGameFramework.h"
#include "game/gizmokinds/doors/DoorMarkers.h"
#include "game/gizmokinds/pickups/PickupCollect.h"
#include "game/gizmos/GlowTargets.h"
#include "game/hud/FootprintSeams.h"
#include "game/interactions/CharBodyRepel.h"
#include "game/interactions/FightGroups.h"
#include "game/interactions/FreePlaySwitch.h"
#include "game/interactions/GameAntinodes.h"
#include "game/interactions/InteractionSeams.h"
#include "game/interactions/TakeOverSeams.h"
#include "game/levels/LevelSeams.h"
#include "game/levels/SockChars.h"
#include "game/levels/SockTable.h"
#include "game/levels/ZoneVisibilitySeams.h"
#include "game/levels/leveldata.h"
#include "game/maths/gamemaths.h"
#include "game/progress/ProgressSeams.h"
#include "game/vehicles/VehicleMatrixSeams.h"
#include "physics/dynamics/physobjlink.h"

#include <algorithm>
#include <cmath>

// Set anew by TickFrameSetUp at the start of each frame, so a value written elsewhere lasts only
// until then.
constinit float Chars_AdaptiveSpeedFactor = 1.0f;

namespace {

// ---- Bits and values ----
constexpr uint32_t kTickJumping = 0x8000;          // charFlags: the state is "Jump"
constexpr uint32_t kTickNoZone = 0x4;              // charFlags: keeps its zone
constexpr uint32_t kTickZoneLookup = 0x10000000;   // frameFlags
constexpr uint32_t kTickZoneInScene = 0x20000000;  // frameFlags
constexpr uint32_t kTickPicksSock = 0x100000;      // frameFlags
constexpr uint32_t kTickFrameBits = 0x1F;          // frameFlags cleared by the movement pass
constexpr uint32_t kTickStateFullRate = 0x200;     // ctxFlags of the state's row
constexpr uint32_t kTickPartyRegen = 0x2000;       // Party_AbilityMask
constexpr uint32_t kTickTriggerSetFullRate = 0x2;
constexpr uint8_t kTickSpawnGroupFullRate = 0x8;
// Flag word 3 of the type data: "floating_vehicle" (and "water_vehicle"),
// "flying_vehicle", "always_regenerate_hearts".
constexpr uint32_t kTickFloatingVehicle = 1u << 13;
constexpr uint32_t kTickFlyingVehicle = 1u << 14;
constexpr uint32_t kTickAlwaysRegenerate = 1u << 25;
constexpr int32_t kTickJustSpawnedFrames = 20;
// A creature that is hidden or off screen steps one frame in ten, unless a full-rate rule holds.
constexpr int32_t kTickHiddenDivisor = 10;
constexpr int32_t kTickMoveSteps = 16;
constexpr int32_t kTickBands = 4;
constexpr float kTickSeekRate = 2.0f;
constexpr const char* kTickAdaptiveExtra = "CHEAT_ADAPTIVE_DIFFICULTY";
// The fly-by sound of flying craft, played by name.
constexpr const char* kTickFlyBySound = "FlyBy";

// What the frame keeps between frames, and from its set-up to its later passes.
struct TickState {
    bool reducedRate = true;
    // Read once in TickFrameSetUp, so that the speed factor and the flicker rate agree for the
    // whole frame even if the extra is switched in the middle.
    bool adaptiveOn = false;  // the adaptive-difficulty extra, as the frame began
    float flicker = 1.0f;
    float flickerTarget = 1.0f;
    float flyBy[2] = {};  // the countdowns of the on-screen and off-screen fly-by
};
constinit TickState Tick;

bool TickAIDriven(const GameObject* c) { return (c->modeFlags & kModeFlagAiSetMember) != 0; }
bool TickIn(const GameObject* c, int32_t id) { return Char_InContext(c->ctx.contextId, id); }
bool TickPlayerControlled(const GameObject* c) {
    return (c->charFlags & kCharFlagPlayerControlled) != 0;
}
bool TickStepped(const GameObject* c) { return (c->scheduleFlags & kCharScheduleStepped) != 0; }

void TickCountDown(float* t, float dt) {
    // Ends at exactly 0 and never passes it: 0.01 less 0.016 gives 0. A value already negative is
    // left as it is.
    if (*t > 0.0f)
        *t = std::max(0.0f, *t - dt);
}

// ---- Step 3: the scheduling rules ----
// A creature runs at the full rate when any rule holds, in this order.
struct TickRule {
    const char* what;
    bool (*holds)(const GameObject* c);
};
constexpr TickRule kTickFullRateRules[] = {
    {"cannot die",
     [](const GameObject* c) { return (c->statusFlags & kCharStatusCannotDie) != 0; }},
    {"forced",
     [](const GameObject* c) { return (c->scheduleFlags & kCharScheduleForceFull) != 0; }},
    {"state asks",
     [](const GameObject* c) {
         return (CharContext_Row(c->ctx.contextId)->ctxFlags & kTickStateFullRate) != 0;
     }},
    {"on a body", [](const GameObject* c) { return c->groundBody != -1; }},
    {"just spawned", [](const GameObject* c) { return c->framesAlive < kTickJustSpawnedFrames; }},
    {"physics link",
     [](const GameObject* c) {
         return c->physicsObject && PhysicsObjectLinkTest(c->physicsObject);
     }},
    {"taken over",
     [](const GameObject* c) { return c->rider && TickIn(c, CharContextId_BeenTakenOver); }},
    {"trigger set",
     [](const GameObject* c) {
         return c->triggerSetFlags && (*c->triggerSetFlags & kTickTriggerSetFullRate);
     }},
    {"spawn group",
     [](const GameObject* c) {
         return c->spawnGroupFlags && (*c->spawnGroupFlags & kTickSpawnGroupFullRate);
     }},
    {"off the ground", [](const GameObject* c) { return c->onGround == 0; }},
};

// The divisor of an AI-driven creature; sets or clears the full-rate bit.
int32_t TickDivisor(GameObject* c) {
    // The first rule that holds ends the search. Several rules test a pointer before following it,
    // so the two halves of such a test must keep their order.
    for (const TickRule& rule : kTickFullRateRules) {
        if (rule.holds(c)) {
            c->scheduleFlags |= kCharScheduleFullRate;
            return 1;
        }
    }
    int32_t divisor = kTickHiddenDivisor;
    if (Level_ZoneVisible(c->zoneIndex) && Char_IsOnScreen(c)) {
        const int32_t views = GameCam_PlayerViewCount();
        // Zero means that no view has given a divisor yet. The smallest one wins, so the view
        // needing the finest steps decides: 4 from one player and 2 from another give 2. Without
        // views the result is 1, which keeps the modulo in TickSchedule away from zero.
        divisor = 0;
        for (int32_t v = 0; v < views; ++v) {
            const QoVec eye = GameCam_ViewPosition(v);
            const int32_t d = Char_UpdateRateDivisor(&eye, c);
            if (d > 0 && (divisor == 0 || d < divisor))
                divisor = d;
        }
        if (divisor == 0)
            divisor = 1;
    }
    // The bit has to match the divisor, because TickSchedule reads it to decide whether the
    // creature goes back to its simulated position.
    if (divisor == 1)
        c->scheduleFlags |= kCharScheduleFullRate;
    else
        c->scheduleFlags &= ~kCharScheduleFullRate;
    return divisor;
}

void TickSchedule(GameObject* c, const WorldInfo* world, float dt) {
    // The stepped bit still describes the previous frame here. Time is dropped only after a frame
    // that used it and otherwise piles up: with divisor 4 at 1/60 s, a step covers 4/60 s.
    if (TickStepped(c))
        c->pendingTime = 0.0f;
    c->pendingTime += dt;
    int32_t divisor = 1;
    // Party characters are not AI-driven in this sense, keep divisor 1 and so step every frame.
    const bool reduced = Tick.reducedRate && TickAIDriven(c);
    if (reduced)
        divisor = TickDivisor(c);
    // The index is below 64 (the allocator refuses more); the frame counter
    // is taken without sign so that the sum never overflows.
    const uint32_t frame = world ? uint32_t(world->frameCounter) : 0u;
    // Adding the index spreads the steps over the frames. With divisor 4, character 5 steps on
    // frame 3 (5 + 3 = 8) and character 6 on frame 2.
    const bool stepped = (uint32_t(c->index) + frame) % uint32_t(divisor) == 0;
    if (!stepped) {
        c->scheduleFlags &= ~kCharScheduleStepped;
        return;
    }
    // On skipped frames TickCreatureMove only carries the creature along its last velocity. The
    // step then moves it by the whole pending time, so it must start from the last simulated
    // position; otherwise the same stretch would be covered twice.
    c->scheduleFlags |= kCharScheduleStepped;
    // A held creature is not moved by the frame (its last simulated position
    // is not kept while it is held), so it is not put back either.
    if (reduced && !(c->modeFlags & kModeFlagHeadingLocked) &&
        !(c->scheduleFlags & kCharScheduleFullRate) && !(c->controlFlags2 & kCharControl2Held))
        Char_SetPosition(c, &c->simPosition);
}

// ---- Shared pieces of the passes ----
void TickZoneLookup(GameObject* c, const WorldInfo* world) {
    if (!(c->frameFlags & kTickZoneLookup) || (c->charFlags & kTickNoZone))
        return;
    // Cleared before the lookup, so a character outside the scene ends with no zone and not with
    // its old one. Those with the keep bit returned above.
    c->zoneIndex = -1;
    if ((c->frameFlags & kTickZoneInScene) && world && world->levelScene)
        c->zoneIndex = int16_t(QoSceneFindZone(world->levelScene, &c->centre));
}

void TickFlicker(GameObject* c, float step) {
    // The timer runs one second past zero before the flicker is set to 0, so code that asks
    // whether a character flickers should test for a positive time.
    c->flickerTime -= step;
    if (c->flickerTime < -1.0f)
        Char_SetFlicker(c, 0.0f);
}

void TickActionTimers(GameObject* c, float dt) {
    TickCountDown(&c->shieldTime, dt);
    TickCountDown(&c->areaHitCooldown, dt);
    for (int32_t i = 0; i < 4; ++i)
        TickCountDown(&c->actionTimers[i], dt);
}

void TickMirrorJump(GameObject* c) {
    if (TickIn(c, CharContextId_Jump))
        c->charFlags |= kTickJumping;
    else
        c->charFlags &= ~kTickJumping;
}

void TickControlStep(GameObject* c) {
    // Only one of the three runs: an override comes before a path, and a path before the state's
    // own control step.
    if (c->controlOverride)
        c->controlOverride(c);
    else if (c->pathFollower)
        Char_MoveAlongPath(c);
    else
        Char_ControlStep(c);
}

// Runs the move step with dt replaced by the character's pending time.
void TickMove(GameObject* c) {
    if (c->repelBytes[0] && c->repelBytes[1])
        Char_RepelFromBody(c, 0, 0, 0);
    // The movement code reads its step from the global GameFrameTime, which is swapped for each
    // step and must be put back, since later passes count on the real frame time.
    const float saved = GameFrameTime;
    // A creature stepped at a reduced rate moves by the time since its last
    // step, in steps no longer than the longest frame (at most kTickMoveSteps,
    // the last taking what is left): one long step sank it into the floor or
    // lifted it onto what it walked into.
    float left = c->pendingTime;
    // Without a longest step, all the pending time goes into one move. With 0.1 s pending and a
    // limit of 0.04 the steps are 0.04, 0.04 and 0.02.
    const float longest = GameMaxFrameStep > 0.0f ? GameMaxFrameStep : left;
    for (int32_t i = 1;; ++i) {
        const float step = i < kTickMoveSteps ? std::min(left, longest) : left;
        GameFrameTime = step;
        Char_UpdateMovement(c);
        left -= step;
        // Tested at the end, so the movement runs once even with no time pending. Step 16 takes
        // all that is left, which ends the loop.
        if (!(left > 0.0f))
            break;
    }
    GameFrameTime = saved;
}

// The simulated position takes the position; the climb speed is the rise
// since the last simulated position over the time since then (0 without
// time).
float TickTakeSimPosition(GameObject* c) {
    // The old height is read before the position is overwritten. A rise of 0.1 within 0.05 s gives
    // a climb speed of 2.
    const float before = c->simPosition.y;
    c->simPosition = c->pos;
    return c->pendingTime != 0.0f ? (c->pos.y - before) / c->pendingTime : 0.0f;
}

// The camera sock; the picked sock's index (-1 none) with its record in out.
int32_t TickSock(GameObject* c, WorldInfo* world, SockResult* out) {
    // Preset so that the record reads as no sock when the pick is skipped.
    out->sock = -1;
    if (world && world->sockSet && (c->frameFlags & kTickPicksSock))
        return GameCam_PickSock(world, c, out, nullptr);
    c->sockIndex = -1;
    return -1;
}

bool TickDoomed(const GameObject* c) {
    // A vehicle in "Float" is doomed unless its type is marked as floating or flying. The second
    // way is a wrecked vehicle, for the character riding it.
    const bool sinks =
        TickIn(c, CharContextId_Float) && (CharType_KindFlags(c->type) & kCharTypeKindVehicle) &&
        !(CharType_FlagWord(c->type, 2) & (kTickFloatingVehicle | kTickFlyingVehicle));
    return sinks || (c->vehicle && Vehicle_IsWrecked(c));
}

void TickKill(GameObject* c) {
    // The take-over is released before the death, while the character is still in the state that
    // the release expects to undo.
    Player_ReleaseTakeOver(c, 0, nullptr);
    Char_Die(c, 2, nullptr, 1, 1, 0, 0);
}

// The support update with the kill tests around it (outside vehicle areas).
void TickSupportAndKill(GameObject* c) {
    // The first test only sets the kill bit, so Char_UpdateSupport runs with it in place. The
    // second looks at the state after the update and does the killing; a character no longer
    // doomed by then is not killed here.
    const bool tests = Cheats_VehicleArea == 0;
    if (tests && TickDoomed(c))
        c->scheduleFlags |= kCharScheduleKill;
    Char_UpdateSupport(c);
    if (tests && TickDoomed(c))
        TickKill(c);
}

void TickFadeAndSize(GameObject* c) {
    float fade = 1.0f;
    // A death of kind 1 fades over its duration: 0.5 s into 2 s leaves 0.75. A duration of zero
    // gives 0 at once, which also avoids the division.
    if (c->deadKind == 1)
        fade = c->deadDuration > 0.0f ? std::clamp(1.0f - c->deadTime / c->deadDuration, 0.0f, 1.0f)
                                      : 0.0f;
    // The override replaces the death fade and does not multiply with it.
    if (c->fadeOverride != kCharNoFadeOverride)
        fade = c->fadeOverride;
    c->fade = fade;
    // The fade shrinks the model too, so both size updates must follow the new scale.
    c->scale = CharType_ModelScale(c->type) * fade;
    Char_UpdateSizes(c);
    Char_UpdateCollisionSize(c);
}

bool TickMayCollect(const GameObject* c) {
    return c->deadKind == 0 && !TickIn(c, CharContextId_Doomed) &&
           !(TickIn(c, CharContextId_Teleport) && c->ctx.ctxKind == 1);
}

void TickCountersAndProjection(GameObject* c) {
    // Both counts stop at 255. If framesAlive went back to 0, the "just spawned" rule would hold
    // again and force the full rate for 20 frames.
    if (c->framesSinceEvent < 255)
        ++c->framesSinceEvent;
    if (c->deadKind == 0 && c->framesAlive < 255)
        ++c->framesAlive;
    if (Game_EngineCamera)
        QoCameraProjectPoints(Game_EngineCamera, &c->screenPos, &c->centre, nullptr, 1);
    Char_UpdateFade(c);
}

// ---- Step 1 ----
void TickFrameSetUp(float dt) {
    GameCam_SteerWeights[0] = GameCam_SteerWeights[1] = 0.0f;
    Players_UpdateCurrent();
    // Back to 1 before the test, so that switching the extra off takes effect in the same frame.
    // Level 1 halves the speed, 255 doubles it and other levels leave it.
    Chars_AdaptiveSpeedFactor = 1.0f;
    Tick.adaptiveOn = Cheats_IsActiveByName(kTickAdaptiveExtra);
    if (Tick.adaptiveOn) {
        if (AdaptiveDifficulty_Level[3] == 1)
            Chars_AdaptiveSpeedFactor = 0.5f;
        else if (AdaptiveDifficulty_Level[3] == 255)
            Chars_AdaptiveSpeedFactor = 2.0f;
    }
    Tick.flicker = SeekValue(Tick.flicker, Tick.flickerTarget, kTickSeekRate * dt);
    // A new target is drawn only once the old one is met exactly, so SeekValue has to land on it.
    // The draw spans 0.75 to 1.25; a random value near 32768 gives about 1.
    if (Tick.flicker == Tick.flickerTarget)
        Tick.flickerTarget = float(Rand16()) / 65535.0f * 0.5f + 0.75f;
}

// ---- Step 6 ----
void TickFlyBy(GameObject* c) {
    const bool onScreen = Char_IsOnScreen(c);
    const bool offBit = (c->scheduleFlags & kCharScheduleFlyByOff) != 0;
    // The bit picks which side is heard: with it clear the craft sounds on screen, with it set off
    // screen.
    if (onScreen == offBit)
        return;
    // The countdown is shared by all craft on the same side, so one fly-by silences the others for
    // the next 0.5 to 1 s.
    float& countdown = Tick.flyBy[onScreen ? 0 : 1];
    if (countdown > 0.0f)
        return;
    SoundObj_PlayNamedAt(kTickFlyBySound, &c->centre.x);
    countdown = float(Rand16()) / 65535.0f * 0.5f + 0.5f;
}

void TickCreatureControl(GameObject* c, const WorldInfo* world, float dt) {
    TickMirrorJump(c);
    TickFlicker(c, dt);
    TickActionTimers(c, dt);
    // Reset ahead of the control step, so a scale set there lasts through this frame's movement.
    c->accelScale = 1.0f;
    // The timers above run every frame, but control waits for a scheduled step and then sees the
    // whole pending time through GameFrameTime. The protection time counts by that same amount, so
    // it loses no time over skipped frames.
    if (TickStepped(c)) {
        GameFrameTime = c->pendingTime;
        c->followFlags &= ~kCharFollowPlayer;
        TickCountDown(&c->protectTime, c->pendingTime);
        TickControlStep(c);
        // The cloak's blend follows its anims at the step's rate.
        Char_UpdateCloak(c);
        TickZoneLookup(c, world);
        // Restored inside the branch, so the next creature and the passes after it see the real
        // frame time.
        GameFrameTime = dt;
    }
    if (c->typeKind == kCharTypeKindFlyingCraft)
        TickFlyBy(c);
    if (c->loopSfx >= 0)
        Sfx_PlayRaw(c->loopSfx, &c->centre, 0);
}

// ---- Step 7 ----
void TickPartyControl(GameObject* c, WorldInfo* world, float dt) {
    const int32_t slot = c->playerIndex;
    const bool controlled = TickPlayerControlled(c);
    // Only slots 0 and 1 can get the follow bit, and only while no player controls them, the area
    // allows the builder, and either a vehicle area or builder mode 1 is on.
    if ((slot == 0 || slot == 1) && !controlled && Areas_CurrentAllowsBuilder() &&
        (Cheats_VehicleArea || Builder_ModeWord() == 1))
        c->followFlags |= kCharFollowPlayer;
    else
        c->followFlags &= ~kCharFollowPlayer;
    TickCountDown(&c->tagCooldown, dt);
    TickCountDown(&c->partyTimer, dt);
    TickCountDown(&c->protectTime, dt);
    Party_PlayerFrame(c);
    // The character's own power-up time runs down (per player, Boosts.h).
    PowerUp_UpdateCharacter(c);
    // One source is enough: the player's active power-up, the party's ability or the type's own
    // flag. Breakable objects and characters without a player never heal here.
    if (controlled && !(c->objectFlags & kCharObjectBreakable) &&
        ((slot >= 0 && PowerUp_IsActive(slot)) || (Party_AbilityMask() & kTickPartyRegen) ||
         (CharType_FlagWord(c->type, 2) & kTickAlwaysRegenerate)))
        Char_RegenHitPoint(c);
    // Cleared before the control step, so bits set there stay for this frame's movement pass.
    c->controlFlags2 &= ~kCharControl2Frame;
    c->accelScale = SeekValue(c->accelScale, 1.0f, dt);
    float factor = 1.0f;
    // Level 1 runs the flicker down twice as fast, so 2 s last 1 s; level 255 stretches them to 4
    // s. Once the timer is at zero the factor is 1 again, and the last second down to -1 passes at
    // the normal rate.
    if (controlled && c->flickerTime > 0.0f && Tick.adaptiveOn) {
        if (AdaptiveDifficulty_Level[2] == 1)
            factor = 2.0f;
        else if (AdaptiveDifficulty_Level[2] == 255)
            factor = 0.5f;
    }
    TickFlicker(c, dt * factor);
    TickActionTimers(c, dt);
    TickMirrorJump(c);
    if (controlled && c->input)
        Player_FreePlaySwitch(c, 0, 1);
    else if (!controlled && Party_AIMembersActive)
        Player_FreePlaySwitch(c, 0, 0);
    // A rider's vehicle gets the first chance to handle the frame; an answer of 0 hands control
    // back to the rider's own state. An override or a path skips the vehicle step.
    if (c->controlOverride || c->pathFollower || !c->vehicle)
        TickControlStep(c);
    else if (Char_RideStep(c->vehicle, world, dt) == 0)
        Char_ControlStep(c);
    Char_UpdateCloak(c);
    TickZoneLookup(c, world);
    c->gameCamera = Char_GetViewCamera(c);
}

// ---- Step 8 ----
void TickCreatureMove(GameObject* c, WorldInfo* world, float dt) {
    if (!(c->controlFlags2 & kCharControl2Held)) {
        if (TickStepped(c)) {
            TickMove(c);
            const float horizontal = std::sqrt(c->vel.x * c->vel.x + c->vel.z * c->vel.z);
            // Skipped frames extend this climb speed, so it is held to the horizontal speed and
            // they rise or sink at 45 degrees at most. With vel.x 3 and vel.z 4 the limit is 5,
            // and a climb of 8 becomes 5. A creature not moving sideways gets 0.
            c->climbSpeed = std::clamp(TickTakeSimPosition(c), -horizontal, horizontal);
        } else {
            // A skipped frame still resets the frame, updates the beams and runs the post-action
            // step, then guesses the position from the last velocity. The simulated position is
            // left alone, because the next step starts from it.
            Char_FrameReset(c);
            Char_UpdateAttachments(c);
            Char_PostActionStep(c);
            if (!(c->modeFlags & kModeFlagHeadingLocked)) {
                const QoVec p = {c->pos.x + c->vel.x * dt, c->pos.y + c->climbSpeed * dt,
                                 c->pos.z + c->vel.z * dt};
                Char_SetPosition(c, &p);
                Char_UpdateCentre(c);
            }
        }
    }
    Char_AfterMoveStep(c);
    c->frameContact = nullptr;
    SockResult sock;
    TickSock(c, world, &sock);
    // Comes before the fade and the pickups, which read the death state that a kill may change.
    TickSupportAndKill(c);
    TickFadeAndSize(c);
    if ((c->creatureFlags & kCharCreatureCollects) && TickMayCollect(c))
        Pickups_CollectFor(world, c);
    Char_AbilityFrame(c);
    TickCountersAndProjection(c);
}

void TickMovementPass(WorldInfo* world, float dt) {
    for (int32_t i = 0; i < NumGameObjects; ++i) {
        GameObject* c = &GameObjects[i];
        c->frameFlags &= ~kTickFrameBits;
        // A stun freezes these two timers, which go on from the same value afterwards. Like the
        // tail timer, they run for inactive records as well.
        if (!TickIn(c, CharContextId_Stunned)) {
            c->hitReactTime = std::max(0.0f, c->hitReactTime - dt);
            c->recoverTime = std::max(0.0f, c->recoverTime - dt);
        }
        if (GameObject_IsActive(c) && TickAIDriven(c))
            TickCreatureMove(c, world, dt);
        TickCountDown(&c->tailTimer, dt);
    }
}

// ---- Step 9 ----
// The party character's own move: without a vehicle, or while its vehicle is
// in state 2 with more than 0.2 s on its timer.
bool TickPartyMoves(const GameObject* c) {
    const GameObject* v = c->vehicle;
    return !v || (v->ctx.contextId == 2 && v->ctx.ctxTimer > 0.2f);
}

void TickPartyMove(GameObject* c, WorldInfo* world, bool first) {
    const bool controlled = TickPlayerControlled(c);
    const bool vehicleStep =
        Cheats_VehicleArea || (CharType_KindFlags(c->type) & kCharTypeKindVehicle);
    if (vehicleStep) {
        // Saved before the move, so that the velocity at the start can be compared with the one
        // the move leaves; moveSpeed is taken afterwards.
        c->startVelocity = c->vel;
        c->startSpeed = QoVecMag(&c->vel);
    }
    if (!(c->controlFlags2 & kCharControl2Held)) {
        // A character carried by its vehicle skips its own move, yet its simulated position still
        // follows. Unlike a creature's, this climb speed is not limited, since party characters
        // have no skipped frames to fill.
        if (TickPartyMoves(c))
            TickMove(c);
        c->climbSpeed = TickTakeSimPosition(c);
    }
    if (vehicleStep)
        c->moveSpeed = QoVecMag(&c->vel);
    if (!Char_RideAnimStep(c))
        Char_AfterMoveStep(c);
    c->frameContact = nullptr;
    c->speed = QoVecMag(&c->vel);
    SockResult sock;
    const int32_t picked = TickSock(c, world, &sock);
    // Only the first active party character sets the camera's sock height. An override is applied
    // after the pick and so wins over it.
    if (first) {
        if (picked >= 0 && picked < kSockMax)
            GameCam_SockHeight = world->sockSet->records[picked].heightAboveTerrain;
        if (GameCam_HeightOverride != kGameCamNoHeightOverride)
            GameCam_SockHeight = GameCam_HeightOverride;
    }
    TickSupportAndKill(c);
    // Runs in vehicle areas too, where TickSupportAndKill makes no kill tests.
    if (Builder_BelowKillFloor(nullptr, world, c))
        TickKill(c);
    // The first sock picked is kept; later picks are ignored until something clears camBlockSet.
    if (picked >= 0 && !c->camBlockSet) {
        c->camBlock = sock;
        c->camBlockSet = 1;
    }
    Char_KeepOnScreen(c);
    TickFadeAndSize(c);
    const int32_t slot = c->playerIndex;
    // The slot bound keeps the shift inside 32 bits. A player counts as seen only with the fader
    // at 1 or more.
    if (controlled && slot >= 0 && slot < 32 && GameFaderValue() >= 1.0f && Char_IsOnScreen(c))
        GameCam_SeenPlayers |= 1u << slot;
    if (c->purse)
        CoinCombo_Update(c->purse, controlled ? 1 : 0, slot);
    // Party members without a player collect only in arcade mode. A character with a purse that
    // may not collect this frame has its combo reset.
    if ((controlled || (Arcade_On && (c->creatureFlags & kCharCreatureCollects))) &&
        TickMayCollect(c))
        Pickups_CollectFor(world, c);
    else if (c->purse)
        CoinCombo_Reset(c->purse);
    Char_AbilityFrame(c);
    Player_AbilityFrame(c);
    TickCountersAndProjection(c);
}

}  // namespace

bool Char_IsOnScreen(const GameObject* c) {
    // An answer of 0 from the sphere test counts as on screen, so dropping the comparison would
    // reverse every caller.
    return GameCam_IsSphereOnScreen(&GameCam_Main, &c->centre, c->radius, nullptr) == 0;
}

// ---- The frame ----
void Chars_FrameUpdate(WorldInfo* world) {
    // A copy is needed because the control and movement passes change GameFrameTime while they
    // run.
    const float dt = GameFrameTime;
    TickFrameSetUp(dt);
    for (int32_t i = 0; i < NumGameObjects; ++i) {
        GameObject* c = &GameObjects[i];
        if (GameObject_IsActive(c)) {
            c->areaFlags &= ~kCharAreaMarker;
            TickSchedule(c, world, dt);
        }
    }
    // Built after the scheduling loop, which may have put creatures back to their simulated
    // positions, and before the AI pass.
    CharGrid_Build(CharGrid_Level);
    Chars_AIFramePass(world);

    // Lowered once per frame here and not in TickFlyBy, where the rate would depend on the number
    // of craft.
    Tick.flyBy[0] -= dt;
    Tick.flyBy[1] -= dt;
    // The control step runs for the creatures, then for the party, before the movement passes
    // begin, so decisions are made before those moves.
    for (int32_t i = 0; i < NumGameObjects; ++i) {
        GameObject* c = &GameObjects[i];
        if (GameObject_IsActive(c) && TickAIDriven(c))
            TickCreatureControl(c, world, dt);
    }
    for (GameObject* c : PlayerCharacters)
        if (GameObject_IsActive(c))
            TickPartyControl(c, world, dt);
    // Cleared after the control passes, so only an override set later, while characters move,
    // reaches TickPartyMove.
    GameCam_HeightOverride = kGameCamNoHeightOverride;
    Players_AverageSpeedScale();

    TickMovementPass(world, dt);
    // Marks the first active party character, which need not be the first in the array.
    bool first = true;
    for (GameObject* c : PlayerCharacters) {
        if (GameObject_IsActive(c)) {
            TickPartyMove(c, world, first);
            first = false;
        }
    }

    PurchaseSys_Update(world);
    HubCreatures_Update(world);
    FightGroups_Update();
    GameAntinodes_LevelUpdate(world);
    DoorMarkers_Update(dt);
    Footprints_Update(dt);
    Players_EndFrame();

    Chars_UpdateLightsAndMarkers(world);
    Chars_ContactPass(world);
    Chars_UpdatePendingTag(world);
    Chars_ShowPartyMarkers(world);
    // The interaction targets offered during the frame become the shown ones
    // the next frame's prompts and grabs read.
    for (int32_t i = 0; i < NumGameObjects; ++i)
        Character_EndInteractFrame(&GameObjects[i]);
    if (MissionState* mission = Mission_GetActive(); mission && mission->active)
        Mission_Update(mission);
}

int32_t Char_UpdateRateDivisor(const QoVec* point, const GameObject* character) {
    const CharTypeData* data = CharType_Data(character->type);
    if (!data)
        return 1;
    const float distance2 = QoVecDistSqrOnly(&character->centre, point);
    for (int32_t i = 0; i < kTickBands; ++i) {
        const int32_t divisor = data->timeBaseSteps[i];
        if (divisor == 0)
            break;
        const float band = data->timeBaseTimes[i];
        // The first band closer than the character wins, so bands must run from far to near. With
        // bands 30, 20, 10 and divisors 8, 4, 2, a distance of 15 gives 2 and one of 35 gives 8.
        // Nearer than every band, or past a zero divisor, the answer is 1. Squares are compared to
        // save the root.
        if (band * band < distance2)
            return divisor;
    }
    return 1;
}

float Chars_LightFlicker() { return Tick.flicker; }

// When off, TickSchedule steps creatures every frame and no longer calls TickDivisor, so the
// full-rate bits are not updated.
void Chars_SetReducedRate(bool on) { Tick.reducedRate = on; }

void CharTickResetForTests() {
    Tick = TickState{};
    Chars_AdaptiveSpeedFactor = 1.0f;
    CharBeaconResetForTests();
}
