// The characters' frame: every character of a level stepped once a frame,
// far AI creatures at a reduced rate (coasting in between), the per-frame
// timers and kill tests, the marker icons over characters and the pending
// character tag.
#pragma once

#include <cstdint>

struct GameObject;
struct QoVec;
struct WorldInfo;

// One frame of every character of the world (the level update calls it once
// a frame, after Chars_UpdateLife).
void Chars_FrameUpdate(WorldInfo* world);

// The divisor of the first of the type's (at most four) update-rate bands
// whose distance is below the distance from the point to the character's
// centre; 1 when none matches or the first divisor is 0.
int32_t Char_UpdateRateDivisor(const QoVec* point, const GameObject* character);

// On screen: the character's sphere is not culled by the game camera's
// views.
bool Char_IsOnScreen(const GameObject* character);

// The distance fade from the main camera.
void Char_UpdateFade(GameObject* character);

// True when a present entry of the player table is the character.
bool Char_IsPartyCharacter(const GameObject* character);

// Fills the six obstacle and push hooks (once, at the permanent data load).
void Chars_InstallHooks();

// One hit point at a random rate of one a second while below the maximum
// and neither flickering nor protected (with game sound 60).
void Char_RegenHitPoint(GameObject* character);

// Steps of the frame kept apart: lighting and marker icons (every character
// in array order), the pending tag, and the player markers.
void Chars_UpdateLightsAndMarkers(WorldInfo* world);
void Chars_UpdatePendingTag(WorldInfo* world);
void Chars_ShowPartyMarkers(WorldInfo* world);

// The pending tag pair (two characters to tag, the pending flag, the timer).
void Chars_SetPendingTag(GameObject* first, GameObject* second, bool pending, float timer);
bool Chars_TagPending();

// The light flicker value of glowing characters (toward a target in
// [0.75, 1.25]).
float Chars_LightFlicker();

// The adaptive speed factor of this frame: 1, or with the adaptive-difficulty
// extra on 0.5 or 2 by byte 3 of the level's adaptive-difficulty record.
extern float Chars_AdaptiveSpeedFactor;

// Reduced-rate updates of far creatures (on at start).
void Chars_SetReducedRate(bool on);

void CharTickResetForTests();
