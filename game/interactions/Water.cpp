/*
 * Decides each frame whether a character is in liquid, and runs its floating, diving, swim attack
 * and jump out. Water_Update moves last frame's wet bit aside, compares the surface height with
 * fractions of the body, and either tries to bring the character into the Float context or checks
 * whether it must leave. While it stays in Float, Water_floating advances the stage and the dive,
 * and the result becomes a target height; Float_Control supplies only the level speed. The water
 * bits, the swim control bits, the context's stage and the float timers are shared by these steps,
 * so their order within a frame matters.
 */
#include "game/interactions/Water.h"

#include "davade/pc/qoreport.h"
#include "davade/qomath/qoangle.h"
#include "dovidaz/Effects/CharEffectSeams.h"
#include "game/builder/BuilderSeams.h"
#include "game/characters/CharAirborne.h"
#include "game/characters/CharAnimPlayer.h"
#include "game/characters/CharContexts.h"
#include "game/characters/CharLeapCommon.h"
#include "game/characters/CharMeleeImpact.h"
#include "game/characters/CharReset.h"
#include "game/characters/CharStrikeSeams.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/flow/ThrownParts.h"
#include "game/flow/gameflow.h"
#include "game/hud/LevelPaths.h"
#include "game/interactions/CharInteractHelpers.h"
#include "game/interactions/GameClocks.h"
#include "game/interactions/GameSfx.h"
#include "game/interactions/Rumble.h"
#include "game/levels/leveldata.h"
#include "game/levels/surfacetypes.h"
#include "game/maths/gamegeom.h"
#include "game/maths/gamemaths.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

// WaterResetForTests repeats these values, so the two must be changed together.
constinit WaterSettings Water_Settings = {1.9f, 1, -1, -1, -1};
void (*Float_AttackHook)(GameObject*, GameObject*, float, float) = nullptr;

namespace {

constexpr uint32_t kWaterJump = 0x40;                 // pad: jump
constexpr uint32_t kWaterAttack = 0x80;               // pad: attack
constexpr uint32_t kWaterKindLight = 0x2000;          // definition kind: "vehicle"
constexpr uint32_t kWaterW1Hazard = 0x4000000;        // type word 1: "hazard_protection"
constexpr uint32_t kWaterW2Diver = 0x10;              // type word 2: "diver"
constexpr uint32_t kWaterW2NoJumpOut = 0x2000;        // type word 2
constexpr uint32_t kWaterW3Light = 0x10000000;        // type word 3
constexpr uint32_t kWaterW3Sinks = 0x40000000;        // type word 3
constexpr uint32_t kWaterW3Heavy = 0x2000000;         // type word 3
constexpr uint32_t kWaterW4Heavy = 0x2000;            // type word 4
constexpr uint32_t kWaterSuitSinks = 0x10;            // the equipment record
constexpr uint32_t kWaterLevelNoWater = 0x80000000u;  // the level's flag word
constexpr int32_t kWaterHazardKind = 6;
constexpr int32_t kWaterLiquidKinds = 16;  // layer rows 0 to 16 may be liquid
constexpr int32_t kWaterSoundSink = 188;
constexpr int32_t kWaterSoundEnter = 100;
constexpr int32_t kWaterSoundBlocked = 197;
constexpr int32_t kWaterSoundDive = 199;
constexpr int32_t kWaterSoundJumpOut = 101;
constexpr float kWaterDiveTime = 3.0f;

// Surface heights as fractions of the body, measured up from its base. With base 0 and span 1, an
// ordinary character drops out of the float below 0.25 and can jump out only while the surface is
// below 0.875.
struct WaterFractions {
    float enter, jumpOut, deep;
};

// Type word n: word 1 the ability word, words 2 to 5 flagWords[0..3].
uint32_t Water_word(const GameObject* c, int32_t word) {
    const CharTypeData& d = leap::D(c);
    return word == 1 ? d.abilities : d.flagWords[word - 2];
}

// The narrow test, by definition kind alone. Hazard protection and the ban on jumping out use it,
// while the body fractions use the wider Water_light, which a type flag can also satisfy.
bool Water_lightDef(const GameObject* c) {
    return (CharType_KindFlags(c->type) & kWaterKindLight) != 0;
}

bool Water_light(const GameObject* c) {
    return Water_lightDef(c) || (Water_word(c, 3) & kWaterW3Light);
}

WaterFractions Water_fractions(const GameObject* c) {
    return Water_light(c) ? WaterFractions{0.15f, 0.9f, 0.5f}
                          : WaterFractions{0.25f, 0.875f, 0.625f};
}

// The height is a parameter so that the same base can be worked out for the previous position,
// which the surface crossing test needs.
float Water_base(const GameObject* c, float y) { return y + c->bottomOffset * c->scale; }
float Water_span(const GameObject* c) { return (c->topOffset - c->bottomOffset) * c->scale; }

bool Water_liquid(const GameObject* c) {
    const int32_t kind = c->layerKind;
    // The kind is compared with the limit first, so the table isn't read for higher kinds.
    return kind <= kWaterLiquidKinds && (LayerTypeTable[kind].flags & kSurfaceFlagWater);
}

bool Water_heavy(const GameObject* c) {
    return (Water_word(c, 3) & kWaterW3Heavy) || (Water_word(c, 4) & kWaterW4Heavy);
}

bool Water_diver(const GameObject* c) { return (Water_word(c, 2) & kWaterW2Diver) != 0; }

uint32_t Water_pressed(const GameObject* c) { return c->input ? c->input->pressed : 0u; }
uint32_t Water_held(const GameObject* c) { return c->input ? c->input->held : 0u; }

bool Water_in(const GameObject* c, int32_t id) { return leap::In(c, id); }

void Water_splash(GameObject* c, int32_t outOfWater, int32_t effect, int32_t withSound) {
    Char_SplashAt(c, &c->centre, outOfWater ? 0 : 1, effect, withSound);
}

// Call this after Char_ForceJump, so the configured speed replaces the one the jump gave. A
// setting of zero or less leaves that speed alone, but the jumped-out bit is set either way.
void Water_setJumpOutSpeed(GameObject* c) {
    if (Water_Settings.jumpOutSpeed > 0.0f)
        c->vel.y = Water_Settings.jumpOutSpeed;
    c->waterBits |= kCharWaterJumpedOut;
}

// The game's log of a character coming into the water or leaving it.
void Water_log(const GameObject* c, const char* what) {
    char line[128];
    std::snprintf(line, sizeof line, "water: type %d %s at %.2f %.2f %.2f, surface %.2f\n",
                  int(c->typeIndex), what, double(c->pos.x), double(c->pos.y), double(c->pos.z),
                  double(c->waterHeight));
    QoDebugPrint(line);
}

void Water_leaveFloat(GameObject* c) {
    // This has to be read before the context changes. Water_outOfFloat also calls this function to
    // end a jump, and then nothing is logged.
    const bool floated = Water_in(c, CharContextId_Float);
    Char_EnterContext(c, kCharContextNone, -1);
    if (floated)
        Water_log(c, "leaves the water");
}

// The anim by name when the model has it; -1 otherwise.
int32_t Water_anim(const GameObject* c, const char* name) {
    const int32_t anim = leap::Anim(name);
    return leap::Has(c, anim) ? anim : -1;
}

void Water_strike(GameObject* c) {
    // The bit marks the attack as spent, with or without a hook, so the key frame and the end of
    // the attack can't both strike. The hook may be handed a null target.
    c->waterBits |= kCharWaterStruck;
    if (Float_AttackHook)
        Float_AttackHook(c, c->floatAttackTarget, 0.5f, 0.5f);
}

// Whether a no-go zone of the type holds the character.
bool Water_inNoGoZone(const GameObject* c) {
    const LevelPath* zones[2] = {};
    Char_GetPathSplines(c, WorldInfo_Current, &zones[0], &zones[1]);
    // Either zone may be absent or empty and is then skipped. Only x and z are tested, so height
    // plays no part.
    for (const LevelPath* z : zones) {
        if (!z || !z->points)
            continue;
        PointPath poly = {z->pointCount, int16_t(sizeof(QoVec)), const_cast<QoVec*>(z->points)};
        if (PolygonContainsXZ(&c->pos, &poly, nullptr, nullptr, 1))
            return true;
    }
    return false;
}

// Steps 4: a character that is not floating.
void Water_outOfFloat(GameObject* c, float water, float base, float span, bool liquid,
                      bool hazardOk, const WaterFractions& fr) {
    const int32_t kind = c->layerKind;
    const bool rightLiquid = liquid || (kind == kWaterHazardKind && hazardOk);
    // A jump blocks entry only while it rises; once falling, it can end in the water. A climber is
    // taken in only when the surface comes within 0.025 of the top of its box.
    const bool blockedState =
        (Water_in(c, CharContextId_Jump) && c->vel.y > 0.0f) || Water_in(c, CharContextId_Ledge) ||
        Water_in(c, CharContextId_BigJump) || Water_in(c, CharContextId_Ladder) ||
        Water_in(c, CharContextId_GetIn) ||
        (Water_in(c, CharContextId_Climb) && water < c->boxMax.y - 0.025f);
    // Float_DeepEnough often decides. With base 0 and span 1 an ordinary character needs the
    // surface above 0.6375, which already exceeds both its fractions. A light one needs more than
    // 0.2125 in the air and at least 0.5 on the ground.
    const bool comesIn = c->deadKind == 0 && !Water_in(c, CharContextId_Doomed) && rightLiquid &&
                         water > base + fr.enter * span && Float_DeepEnough(c) &&
                         (!c->onGround || water >= base + fr.deep * span) && !blockedState;
    const float dt = leap::FrameTime();
    if (comesIn) {
        c->inWaterTime += dt;
        // Sinking characters get no Float context and keep moving on the bottom. Divers count as
        // sinking in Char_SinksInWater, so they are excluded here and float; a frozen character or
        // one with the float override goes on to float too.
        if (Char_SinksInWater(c) && !Water_in(c, CharContextId_Frozen) &&
            !(c->swimControl & kCharSwimFloatOverride) && !Water_diver(c)) {
            if (!(c->waterBits & kCharWaterWasIn))
                Water_RumbleBySpeed(c);
            // Ending the falling jump leaves no context, which the next test requires before a
            // held jump button can lift the character.
            if (Water_in(c, CharContextId_Jump))
                Water_leaveFloat(c);
            // After 0.3 s in the water, holding jump draws the vertical speed toward 0.6, so a
            // sinking character can rise slowly.
            if (c->ctx.contextId == kCharContextNone && c->inWaterTime > 0.3f &&
                (Water_held(c) & kWaterJump))
                c->vel.y = SeekValue(c->vel.y, 0.6f, 3.0f * dt);
            Sfx_Play(kWaterSoundSink, &c->pos, -1);
            // Water_Update clears this bit every frame, so each path that counts as wet must set
            // it again; the next frame reads it as the was-in bit.
            c->waterBits |= kCharWaterIn;
            return;
        }
        Char_ReleaseFromGizmos(c, 0);
        Char_EnterContext(c, CharContextId_Float, -1);
        Water_log(c, "floats");
        c->floatAnimHold = c->floatDiveTime = c->floatDiveDepth = 0.0f;
        Float_ChooseAnim(c);
        // (Any magic state would end here: the magic code has none yet.)
        if (GameClock_Level.time >= 0.1f) {
            Water_RumbleBySpeed(c);
            if (Water_Settings.entryEffects) {
                Sfx_Play(kWaterSoundEnter, &c->pos, -1);
                Water_splash(c, 0, Water_Settings.entryParticles, 0);
            }
        }
        c->waterBits |= kCharWaterIn;
        return;
    }
    c->inWaterTime = 0.0f;
    // A character of a sinking type that was wet last frame and is no longer taken in leaves with
    // a forced jump. Divers pass this test as well.
    if ((c->waterBits & kCharWaterWasIn) && Char_SinksInWater(c) &&
        !Water_in(c, CharContextId_GetIn)) {
        Char_ForceJump(c, 0, kWaterSoundJumpOut);
        Water_setJumpOutSpeed(c);
        const int32_t particles =
            liquid ? Water_Settings.jumpOutParticles
                   : (kind == kWaterHazardKind && hazardOk ? Water_Settings.hazardParticles : -1);
        if (particles >= 0) {
            // The particles go at the surface height, not at the character's own position.
            const QoVec at = {c->pos.x, water, c->pos.z};
            Particles_FireEffect(particles, &at, 0.0f);
        }
    }
}

// Steps 7 to 12: the sub-states of a floating character.
void Water_floating(GameObject* c) {
    const float dt = leap::FrameTime();
    const float half = c->collisionHalfHeight;
    if (c->ctx.ctxStage == kFloatBlocked) {
        c->floatBlockedTime -= dt;
        if (c->floatBlockedTime <= 0.0f) {
            if (Water_inNoGoZone(c)) {
                // Still inside the zone, it stays blocked and is tested again next frame, since
                // the time has already run out. Keeping the context timer at one frame also
                // restarts the 0.6 s wait before a jump out.
                c->ctx.ctxTimer = dt;
            } else {
                c->ctx.ctxStage = kFloatFloating;
                Char_TurnAround(c);
            }
        }
    }
    if (c->ctx.ctxStage == kFloatAttack) {
        c->floatDiveTime = 0.0f;
        const int32_t anim = c->ctx.ctxAnim;
        if (anim >= 0 && CharAnimPlayer_GetAnim(&c->anim) == anim) {
            // The strike falls on the anim's first key frame, provided that is at least 1. If the
            // frame isn't reached or the anim isn't the one playing, the end of the attack time
            // strikes instead.
            const float hit = CharAnim_GetKeyFrame(c->model, anim, 0);
            if (!(c->waterBits & kCharWaterStruck) && hit >= 1.0f && hit <= c->anim.frame)
                Water_strike(c);
        }
        c->floatAttackTime -= dt;
        if (c->floatAttackTime <= 0.0f) {
            c->ctx.ctxStage = kFloatFloating;
            if (!(c->waterBits & kCharWaterStruck))
                Water_strike(c);
        }
    } else {
        const int32_t attack = Water_anim(c, "swim_attack");
        // An attack starts only at the surface, with no dive depth, and not while the last attack
        // anim still plays.
        if (c->ctx.ctxStage == kFloatFloating && (Water_pressed(c) & kWaterAttack) &&
            c->floatDiveDepth == 0.0f && attack >= 0 && !leap::Playing(c, attack)) {
            c->floatDiveTime = 0.0f;
            c->ctx.ctxStage = kFloatAttack;
            c->waterBits &= ~kCharWaterStruck;
            c->ctx.ctxAnim = int16_t(attack);
            c->floatAttackTime = leap::AnimLength(c, attack);
            // The targets start zeroed, so the attack target stays null unless the search fills it
            // in.
            CharActionTargets targets = {};
            Char_FindActionTarget(c, 2.0f, 0.75f, 1, 0, &targets, 17);
            c->floatAttackTarget = targets.character;
        } else if (c->floatDiveTime > 0.0f) {
            if (Water_pressed(c) & kWaterJump)
                c->swimControl |= kCharSwimSurface;
            const float d = Float_DiveRoom(c);
            if (d < 0.75f * half) {
                c->floatDiveTime = 0.0f;
            } else {
                const float t = c->floatDiveTime;
                // The dive time runs down from 3 and shapes the depth: 3 gives 0, 2.75 gives half,
                // 2.5 to 0.5 gives full depth, and 0.25 gives half again on the way up.
                const float p = t > 2.5f ? 1.0f - (t - 2.5f) * 2.0f : (t > 0.5f ? 1.0f : 2.0f * t);
                c->floatDiveDepth = p * d;
                // This holds only once the time is at or below 0.5, where p equals 2t. Asking to
                // surface earlier jumps the time to 0.5 and so skips the rest of the dive. A diver
                // that hasn't asked has its time stopped just under 0.5, at nearly full depth.
                const bool rising = p >= 2.0f * t;
                const bool surface = (c->swimControl & kCharSwimSurface) != 0;
                if (surface && !rising)
                    c->floatDiveTime = 0.5f;
                // A diver stays down until it asks to surface.
                if (!(Water_diver(c) && rising && !surface))
                    c->floatDiveTime -= dt;
            }
        } else if (c->ctx.ctxStage == kFloatFloating && (Water_pressed(c) & kWaterJump) &&
                   Water_diver(c)) {
            const float d = Float_DiveRoom(c);
            c->floatDiveDepth = d;
            c->swimControl &= ~kCharSwimSurface;
            // With too little room the dive time stays 0, and the depth just set is cleared at the
            // end of this function.
            if (d > half) {
                c->floatDiveTime = kWaterDiveTime;
                Sfx_Play(kWaterSoundDive, &c->pos, -1);
            }
        }
    }
    // An attack keeps its own anim; choosing one here would replace it before the strike.
    if (c->ctx.ctxStage != kFloatAttack)
        Float_ChooseAnim(c);
    if (c->floatDiveTime <= 0.0f)
        c->floatDiveDepth = 0.0f;
}

}  // namespace

void Water_Update(GameObject* c) {
    if (!c || CharContextId_Float < 0)
        return;
    const LevelData* level = WorldInfo_Current ? WorldInfo_Current->level : nullptr;
    if (level && (level->flags & kWaterLevelNoWater))
        return;
    // The old bit has to be moved to was-in before it is cleared, or entry and exit couldn't be
    // told from staying in.
    if (c->waterBits & kCharWaterIn)
        c->waterBits |= kCharWaterWasIn;
    else
        c->waterBits &= ~kCharWaterWasIn;
    c->waterBits &= ~kCharWaterIn;
    const float water = c->waterHeight;
    const float base = Water_base(c, c->pos.y);
    const float span = Water_span(c);
    const WaterFractions fr = Water_fractions(c);
    const bool liquid = water != kGameObjectNoGround && Water_liquid(c);
    const bool hazardOk = (Water_word(c, 1) & kWaterW1Hazard) || Water_lightDef(c);
    const int32_t kind = c->layerKind;
    // 3. The base crossed the surface downwards this frame.
    if ((liquid || kind == kWaterHazardKind) && water != kGameObjectNoGround && base < water &&
        water <= Water_base(c, c->prevPos.y)) {
        if (c->vel.y < -1.0f)
            Water_splash(c, 0, -1, 1);
        Water_RumbleBySpeed(c);
    }
    if (!Water_in(c, CharContextId_Float)) {
        if (water == kGameObjectNoGround) {
            c->inWaterTime = 0.0f;
            return;
        }
        Water_outOfFloat(c, water, base, span, liquid, hazardOk, fr);
        return;
    }
    // 5. Floating.
    c->inWaterTime = 0.0f;
    c->ctx.ctxTimer += leap::FrameTime();
    c->waterBits |= kCharWaterIn;
    if ((kind == kWaterHazardKind && !hazardOk) || (!liquid && kind != kWaterHazardKind)) {
        Water_leaveFloat(c);
    } else {
        // A jump press is offered to the jump out first. If that is refused and the character
        // still floats, the same press can start a dive in Water_floating.
        const bool noJump = Water_lightDef(c) || c->ctx.ctxStage == kFloatBlocked ||
                            c->ctx.ctxTimer < 0.6f || (Water_word(c, 2) & kWaterW2NoJumpOut) ||
                            !(Water_pressed(c) & kWaterJump);
        if (!noJump && water < base + fr.jumpOut * span) {
            Char_ForceJump(c, 0, kWaterSoundJumpOut);
            Water_setJumpOutSpeed(c);
            Water_splash(c, 1, -1, 1);
        } else if (c->onGround && water < base + fr.deep * span && !Float_DeepEnough(c)) {
            // A heavy character in shallow water isn't released: it is taken off the ground and
            // driven down at 10, and stays in Float.
            if (Water_heavy(c)) {
                c->onGround = 0;
                c->vel.y = -10.0f;
            } else {
                Water_leaveFloat(c);
            }
        } else if (water < base + fr.enter * span && !Water_heavy(c)) {
            Water_leaveFloat(c);
            Water_splash(c, 1, -1, 1);
        }
    }
    // 6.
    if (c->ctx.contextId == kCharContextNone) {
        Water_RumbleBySpeed(c);
        return;
    }
    if (!Water_in(c, CharContextId_Float))
        return;
    Water_floating(c);
    // The height the float control rises to: the surface, less the dive.
    c->floatTargetHeight = water - c->floatDiveDepth;
}

bool Float_CanStart(GameObject* c) {
    if (!c || Water_lightDef(c) || !c->onGround || c->ctx.contextId != kCharContextNone)
        return false;
    const float water = c->waterHeight;
    if (water == kGameObjectNoGround)
        return false;
    // The wet bit is the one the last Water_Update left. Standing with a collision half height of
    // 0.4, the surface must be more than 0.2 above the base.
    const bool wet = (c->waterBits & kCharWaterIn) || (c->layerKind == 4 && water > c->boxMin.y);
    return wet && water - Water_base(c, c->pos.y) > 0.5f * c->collisionHalfHeight &&
           !Builder_LevelAllowsBuilder(nullptr);
}

// Divers are included, so a caller that wants only those walking the bottom has to exclude them
// itself, as Water_outOfFloat does.
bool Char_SinksInWater(const GameObject* c) {
    return c && ((leap::SuitFlags(c) & kWaterSuitSinks) || (Water_word(c, 3) & kWaterW3Sinks) ||
                 (Water_word(c, 2) & kWaterW2Diver));
}

bool Float_IsIdle(const GameObject* c) {
    return c && Water_in(c, CharContextId_Float) && c->ctx.ctxStage == kFloatFloating;
}

void Float_StartBlocked(GameObject* c) {
    if (!c)
        return;
    // For this second Float_Control holds the character still; Water_floating then counts it down
    // and turns the character around.
    c->floatBlockedTime = 1.0f;
    c->ctx.ctxStage = kFloatBlocked;
    Sfx_Play(kWaterSoundBlocked, &c->pos, -1);
    Rumble_CharacterLight(c);
}

float Float_DepthFactor(const GameObject* c) { return c && Water_light(c) ? 0.2f : 0.625f; }

// The extra 0.0125 keeps a character from floating when the surface sits exactly at its depth
// factor. The character must not be null here.
bool Float_DeepEnough(const GameObject* c) {
    return c->waterHeight - Water_base(c, c->pos.y) >
           Water_span(c) * Float_DepthFactor(c) + 0.0125f;
}

float Float_DiveRoom(const GameObject* c) {
    const float box = c->boxMax.y - c->boxMin.y;
    // For a box 1 high and ground at 0, a surface at 1.2 leaves 0.525 for an ordinary character,
    // and one at 3 is capped to 1. Shallow water can give a negative result.
    return std::min(1.0f, c->waterHeight - box * Float_DepthFactor(c) - (c->groundY + 0.05f));
}

void Float_ChooseAnim(GameObject* c) {
    if (!c)
        return;
    int32_t anim = -1;
    if (c->floatDiveTime > 0.0f) {
        // Clearing the hold lets the dive anim start at once and lets a new choice follow as soon
        // as the dive ends.
        c->floatAnimHold = 0.0f;
        anim = Water_anim(c, "dive");
        if (anim < 0)
            anim = Water_anim(c, "swim");
        if (anim < 0)
            anim = Water_anim(c, "float");
    } else {
        // The hold stops swim and float from flickering when the stick is tapped. It runs down
        // only while the chosen anim is really playing, so time spent getting to it doesn't count.
        if (c->floatAnimHold > 0.0f) {
            if (c->ctx.ctxAnim >= 0 && CharAnimPlayer_GetAnim(&c->anim) == c->ctx.ctxAnim)
                c->floatAnimHold -= leap::FrameTime();
            return;
        }
        if (leap::StickPushed(c) && Water_anim(c, "swim") >= 0) {
            anim = Water_anim(c, "swim");
            c->floatAnimHold = 0.3f;
        } else {
            anim = Water_anim(c, "float");
            c->floatAnimHold = 0.2f;
        }
    }
    // The last fallbacks are fall, if the model has it, and then idle, which is taken without
    // checking the model.
    if (anim < 0)
        anim = Water_anim(c, "fall");
    if (anim < 0)
        anim = leap::Anim("idle");
    c->ctx.ctxAnim = int16_t(anim);
}

float Float_SwimSpeed(const GameObject* c) {
    const int32_t swim = leap::Anim("swim");
    const float speed = c && c->model && swim >= 0 ? CharAnim_GetZSpeed(c->model, swim) : 0.0f;
    if (speed > 0.0f)
        return speed;
    // Without a usable swim anim speed, two thirds of the run speed is used: a run of 1.2 gives
    // 0.8.
    return c ? leap::D(c).runSpeed * (2.0f / 3.0f) : 0.0f;
}

void Water_RumbleBySpeed(GameObject* c) {
    if (!c || !leap::IsPlayer(c))
        return;
    QoPad* pad = Char_RumblePad(c);
    const float run = leap::D(c).runSpeed;
    // Vertical speed equal to the run speed gives 0.4, and the cap of 1 is reached at five times
    // it. A type with no run speed gets full strength, which also avoids dividing by zero.
    const float strength =
        run > 0.0f ? std::min(1.0f, std::fabs(c->vel.y) / run * 0.15f + 0.25f) : 1.0f;
    Rumble_Pad(pad, strength);
    Rumble_PadForTicks(pad, 1);
}

int32_t Float_Control(GameObject* c, uint16_t stickYaw, PadInput* pad, float speed, float*) {
    if (!c)
        return kCharContextMoved;
    if (c->ctx.ctxStage == kFloatBlocked) {
        c->wantedVel.x = c->wantedVel.z = 0.0f;
        return kCharContextMoved;
    }
    // Without a pad the swim speed is 0, so the character drifts to a stop. Height isn't touched
    // here, since it follows the target set by Water_Update.
    const float swim = Float_SwimSpeed(c) * (pad ? std::clamp(speed, 0.0f, 1.0f) : 0.0f);
    c->wantedVel.x = QoSinAng(stickYaw) * swim;
    c->wantedVel.z = QoCosAng(stickYaw) * swim;
    return kCharContextMoved;
}

void WaterResetForTests() {
    Water_Settings = WaterSettings{1.9f, 1, -1, -1, -1};
    Float_AttackHook = nullptr;
}
