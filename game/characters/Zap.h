// The Communicate zap: a character whose type can communicate plays its
// "communicate" anim in the state "Communicate" on a special press, its
// blade glowing up and down with the anim's key frames; at the end, with
// the "CHEAT_WALKIETALKIEDISABLE" extra on, a player's zap knocks out the
// first creature within 3 units. The action block: ctx.ctxAnim the anim,
// ctx.ctxTimer the seconds played, ctx.ctxDuration the anim's length.
// Main thread only.
#pragma once

#include <cstdint>

struct GameObject;

// The anim of "Communicate".
constexpr int32_t kAnimCommunicate = 111;
// How far the zap reaches (between centres) and how long it knocks out.
constexpr float kZapRange = 3.0f;
constexpr float kZapKnockOutTime = 8.0f;
// The ability-word bit "resist_zap": no zap reaction.
constexpr uint32_t kZapAbilityResist = 1u << 14;

// One frame of the zap. In "Communicate" while the anim player shows the
// state's anim: bladeOut follows the glow ramp when all four key frames of
// the anim are at least 1 (0 before the hit frame, up to 1 at the end
// frame, 1 to the breakout frame, down to 0 at the settle frame); the time
// runs and at the anim's length the state ends with bladeOut 0 and, for a
// player-controlled character with the extra on, the characters are walked
// in array order: the first that the zap may knock out (Zap_MayTarget)
// with its centre nearer than kZapRange that Char_Deactivate knocks out
// for kZapKnockOutTime is zapped ("TibbetZap", the zap effect, a camera
// judder for a player-controlled one, knock-out kind kKnockOutZapped, the
// zap colour flag and a chain delay of 0.2 to 0.5 s) and the walk stops.
// In no state, a special press of a type that can communicate whose model
// has the anim enters "Communicate" for the anim's length. unusedZero has
// no effect (the action routine passes 0). Nothing for null.
void Zap_Update(GameObject* character, uint32_t specialPressed, int32_t unusedZero);

// The zap test: the knock-out's own test (Zap_CanKnockOut) and a type
// without "resist_zap".
bool Zap_MayTarget(const GameObject* character);

// The blade glow of a Communicate anim at a frame, from its four key frames
// (hit, end, breakout, settle).
float Zap_GlowRamp(const float keys[4], float frame);
