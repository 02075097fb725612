// Controller rumble: game code shakes a player's pad through these, which
// turn a strength (0 to 1) and a time in seconds or frames into one request
// of the engine's pad rumble (davade/qosound/qosoundrumble.h). A pad is the
// engine pad of a player's pad record (PadInput::enginePad); a null pad is
// ignored. The character forms rumble only a player-controlled character's
// pad.
#pragma once

#include <cstdint>

struct GameObject;
struct QoPad;

// Strength min(255, 255 s), no hold, a fade of s seconds, no low motor.
void Rumble_Pad(QoPad* pad, float strength);
// The low motor for t seconds only.
void Rumble_PadWeak(QoPad* pad, float seconds);
// The low motor for n frames (n / the frame rate seconds) only.
void Rumble_PadForTicks(QoPad* pad, int32_t frames);
// Every player slot whose character is player-controlled and has a pad: the
// low motor for the fade time (raised to n frames when n > 0), strength 255 s
// (not capped: the engine holds it to the motor's range), a fade of s.
void Rumble_AllPlayers(float strength, float fade, int32_t frames);
// Rumble_Pad on the character's pad at 1, 0.5, 0.5 and 0.25, then the low
// motor for 0.1 s, 2 frames, 1 frame and 1 frame.
void Rumble_CharacterStrong(GameObject* character);
void Rumble_CharacterMedium(GameObject* character);
void Rumble_CharacterShort(GameObject* character);
void Rumble_CharacterLight(GameObject* character);
// A pulse that repeats every 1.25 s of the game clock (shifted by phase):
// 1 - |cos(pi c)| for the first second, then nothing. A null character
// shakes every player's pad.
void Rumble_CharacterFalloff(GameObject* character, float strength, float phase);
// The pulse's factor at a game-clock time (0 to 1).
float Rumble_FalloffFactor(float clock);

// The engine pad of a player-controlled character; null for others, for
// null and without a pad.
QoPad* Char_RumblePad(const GameObject* character);
// The engine pad of player slot 0 to 31's character (Char_RumblePad).
QoPad* Player_RumblePad(int32_t slot);

// What the tests read: every request as it was asked (null pads too), the
// calls and the last arguments of each operation.
struct RumbleRecord {
    int32_t padCalls;
    const QoPad* pad;
    float strength;
    int32_t weakCalls;
    const QoPad* weakPad;
    float weakSeconds;
    int32_t tickCalls;
    const QoPad* tickPad;
    int32_t ticks;
    int32_t allCalls;
    float allStrength;
    float allFade;
    int32_t allTicks;
    int32_t strongCalls;
    int32_t mediumCalls;
    int32_t shortCalls;
    int32_t lightCalls;
    int32_t falloffCalls;
    float falloffStrength;
};
extern RumbleRecord Rumble_Record;
void RumbleResetForTests();
