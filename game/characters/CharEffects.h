// The per-character effects of a frame: once a frame after the characters'
// update, every character that takes part (active, present, alive, its
// effects on) gets the visual effects that follow from what it does: the
// motion streaks of vehicles, the blade steps, its effect requests (glow,
// fear, carry, debris, detonator fuse; lightning to the partner of a lit action), the jet
// emitter, footprints, thrusters, its wake in water and the dust of its
// wheels. Nothing here changes what a character does; only the effect
// requests' results, the streak bit and the jet emitters are kept. Main
// thread only.
#pragma once

#include <cstdint>

struct GameObject;

// areaFlags bits read here.
enum : uint32_t {
    kCharAreaMoving = 0x80,             // it moves this frame
    kCharAreaHandEffectHit = 0x40000,   // its hand effect is the hit one
    kCharAreaDetonatorLit = 0x1000000,  // a "use_special" type's detonator burns
};
// effectFlags bits: streaks drawn, and the effect requests the update reads
// (whoever asks sets them; they stay until that code clears them, except the
// debris request, which the update serves once and clears).
enum : uint32_t {
    kCharEffectStreaks = 0x2,
    kCharEffectGroundStep = 0x1000,
    kCharEffectCarry = 0x2000,
    kCharEffectDebris = 0x4000,
    kCharEffectDetonator = 0x8000,
};
// lifeFlags: the on-screen upkeep runs off screen too.
constexpr uint8_t kCharLifeEffectsOffScreen = 0x4;

// The particle types and the lightning kind the effects use (-1: none, so
// nothing is emitted), resolved when a level starts; the flags of the
// level's special record that pick the party-slot-16 wheel dust.
struct CharFxTypes {
    int32_t jet = -1;
    int32_t thruster = -1;
    int32_t wake = -1;
    // Wheel dust by ground (surface kind 6, party slot 16 on a special
    // level, any other) and by area (plain, vehicle area).
    int32_t wheelDust[3][2] = {{-1, -1}, {-1, -1}, {-1, -1}};
    int32_t lightningKind = 0;
    uint32_t levelSpecialFlags = 0;
};
extern CharFxTypes CharFx_Types;

// The jet emitters of player slots 0 and 1 (-1: none running).
extern int32_t CharFx_JetEmitters[2];

// Wheel dust: the particles per second at each wheel point of a character
// on the ground outside "wheelie": clamp(|turn per second| / 32768 x 50, 10,
// 50) x stick / run speed, halved for two points; 0 for a run speed of 0.
float CharFx_WheelDustRate(float turnPerSecond, float stick, float runSpeed, int32_t points);

// The frame's effects of every character that takes part.
void Chars_UpdateEffects();

void CharEffectsUpdateResetForTests();
