// Water and floating: the per-character water update that takes characters
// into the Float state when they wade into deep enough liquid, lets them
// swim, jump out, dive and make a swim attack, and keeps characters whose
// type sinks walking along the bottom; and the small water queries the
// control code and the state table use.
//
// The liquid surface (GameObject::waterHeight), the ground height (groundY)
// and the layer kind below (layerKind, a row of LayerTypeTable) come from the
// character's ground probe. The Float state's sub-state is ctx.ctxStage and
// its float time ctx.ctxTimer; its anim is ctx.ctxAnim.
#pragma once

#include <cstdint>

struct GameObject;

// GameObject::waterBits.
enum : uint8_t {
    kCharWaterIn = 0x1,         // deep water over the character this frame
    kCharWaterWasIn = 0x2,      // and the frame before
    kCharWaterJumpedOut = 0x4,  // it jumped out of the water
    kCharWaterStruck = 0x40,    // the swim attack has struck
};
// GameObject::swimControl.
enum : uint32_t {
    kCharSwimFloatOverride = 0x10000,  // a sinking type floats all the same
    kCharSwimSurface = 0x40000000,     // a diver asks to surface
};
// Float sub-states.
enum : int8_t {
    kFloatFloating = 0,
    kFloatAttack = 1,
    kFloatBlocked = 2,
};

struct WaterSettings {
    float jumpOutSpeed;        // the upward speed of a jump out (used when above 0)
    int32_t entryEffects;      // the entry sound and splash play
    int32_t entryParticles;    // the entry splash's particle type (-1: the default)
    int32_t jumpOutParticles;  // the particles of a jump out of liquid (-1 none)
    int32_t hazardParticles;   // and out of hazardous liquid
};
extern WaterSettings Water_Settings;
// The swim attack on the stored target (character, target, two values);
// null: the attack strikes nothing.
extern void (*Float_AttackHook)(GameObject* character, GameObject* target, float a, float b);

void Water_Update(GameObject* character);
bool Float_CanStart(GameObject* character);
bool Char_SinksInWater(const GameObject* character);
bool Float_IsIdle(const GameObject* character);
void Float_StartBlocked(GameObject* character);
float Float_DepthFactor(const GameObject* character);
bool Float_DeepEnough(const GameObject* character);
float Float_DiveRoom(const GameObject* character);
void Float_ChooseAnim(GameObject* character);
float Float_SwimSpeed(const GameObject* character);
void Water_RumbleBySpeed(GameObject* character);

// The Float row's control: the stick swims the character at the swim speed
// (a blocked character holds still).
int32_t Float_Control(GameObject* character, uint16_t stickYaw, struct PadInput* pad, float speed,
                      float* rates);

void WaterResetForTests();
