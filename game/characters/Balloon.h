// The balloon: a character hangs from a balloon in "Ballooning", drawn by
// one of the level's three balloon specials. The AI asks for a lift height
// the movement lifts it toward; once it lets go (action kind 2) the
// balloon shrinks away; a hit while ballooning sends the balloon off
// as a flying part (drawn by its special, floating without gravity).
//
// Names of the record as this file uses them: the anim is ctx.ctxAnim, the
// balloon's size ctx.ctxDuration (1 while held), the lift height
// actionPhase (kBalloonNoLift none), the kind ctx.ctxKind (1 held, 2 let
// go: the vertical motion lifts only a held balloonist), the balloon's
// locator actionCount (kBalloonNoLocator none) and its special
// actionBalloon (-1 none).
#pragma once

#include <cstdint>

struct GameObject;

// The level special slots of the three balloons, tried in this order.
constexpr int16_t kBalloonSpecialFirst = 251;
constexpr int16_t kBalloonSpecialSecond = 252;
constexpr int16_t kBalloonSpecialThird = 253;
// The hanging anim.
constexpr int32_t kAnimBallooning = 196;
// actionPhase while no lift was asked for.
constexpr float kBalloonNoLift = 1e9f;
// The kinds: held, and let go.
constexpr int8_t kBalloonHeld = 1;
constexpr int8_t kBalloonLetGo = 2;
// actionCount when the model has no "right_backpack" locator slot.
constexpr uint8_t kBalloonNoLocator = 255;
// The named locator the balloon hangs from.
inline constexpr char kBalloonLocatorName[] = "right_backpack";
// The flown-off part: its flags, speed along the locator's z, blend-in
// time and the spin rates of the first and third balloons (angle units a
// second), whose pulse periods (seconds) set the start angle.
constexpr uint32_t kBalloonPartFlags = 0x8100200;
constexpr float kBalloonPartSpeed = 0.2f;
constexpr float kBalloonPartBlend = 0.5f;
constexpr int32_t kBalloonSpinFirst = 0x28000;
constexpr int32_t kBalloonSpinThird = 21845;
constexpr float kBalloonPulseFirst = 0.4f;
constexpr float kBalloonPulseThird = 3.0f;

// Enters "Ballooning" held (kind 1 whatever kind is given), with no lift
// yet, the locator and the first balloon special the level has.
void Balloon_Start(GameObject* character, uint8_t kind);
// The lift height the movement raises a held balloonist toward.
void Balloon_SetLift(GameObject* character, float height);
// Per frame: a balloon let go shrinks at 2 a second; the state ends when it
// is gone.
void Balloon_Update(GameObject* character, float dt);
// Ends "Ballooning"; the balloon flies off as a flying part when its special
// and the locator are there. 0 when the character was not ballooning.
int32_t Balloon_Release(GameObject* character);
