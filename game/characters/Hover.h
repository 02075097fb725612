// The hover of the two hover classes (type group 2 and 20): a jump press
// rises through "HoverUp" into the hover (hoverPhase 1), a second press
// drops back into a jump, with the "hoverdown" anim when the model has it.
// The action routine counts the hover's time (hoverElapsed) and ends it
// with Hover_EndClass2.
//
// Names of the record as this file uses them: the anim is ctx.ctxAnim, its
// remaining time ctx.ctxTimer, the action flags ctx.ctxBits, the jump kind
// ctx.ctxKind and the landing step ctx.jumpCount.
#pragma once

#include <cstdint>

struct GameObject;

// The type groups that hover.
constexpr uint8_t kHoverClassTimed = 2;
constexpr uint8_t kHoverClassToggle = 20;
// The anims: rising into the hover and dropping out of it.
constexpr int32_t kAnimHoverUp = 73;
constexpr int32_t kAnimHoverDown = 74;

// The per-frame step of hover class 20: runs "HoverUp", and toggles the
// hover with a jump press (noDropAnim: leave without the drop anim).
void Hover_Toggle(GameObject* character, uint32_t jumpPressed, int32_t noDropAnim);
// The end of "HoverUp": hovering starts with a lift of "jump_speed".
void Hover_Begin(GameObject* character);
// Stops hovering: the character falls in "Jump", playing "hoverdown" unless
// noDropAnim is set or the model lacks it (then the state ends at once).
void Hover_End(GameObject* character, int32_t noDropAnim);
// Hover_End, with a lift of "jump_speed" when the model has "hoverdown",
// and for class 2 the second movement sound.
void Hover_EndClass2(GameObject* character, int32_t noDropAnim);
