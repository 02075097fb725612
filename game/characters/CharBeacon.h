// What the marker icons, the pending tag and the distance fade keep beside
// the characters' frame (CharTick.h): the level's fade distances, the text of
// the marker icon, the obstacle and push hooks and the reset for tests.
#pragma once

#include <cstdint>

struct GameObject;
struct GizObstacle;

// The level's character fade: characters at a camera distance below
// `distance` are drawn fully up to `start` and fade out linearly to `end`;
// beyond (or at and over `distance`) their distance fade is 0. At start no
// character fades.
struct CharFadeRange {
    float distance;
    float start;
    float end;
};
extern CharFadeRange Chars_FadeRange;

// The glyph strings of the marker icons; the first is shown over characters.
extern const char* const CharMarker_Glyphs[];

// The push strength the push states ask for: 3 for a character whose type
// has the definition flag "builder_tester", else 1 (1 without a type).
int32_t Char_PushStrength(GameObject* character, GizObstacle* obstacle);

// The pending tag pair's timer (0 once the pair is cleared).
float Chars_PendingTagTimerForTests();
// The pending tag pair cleared and the fade range back at its start.
void CharBeaconResetForTests();
