/*
 * Turns game requests for pad rumble into QoPadRumble calls. Each public request first notes
 * itself in Rumble_Record, before any null test, so ignored requests are counted too. The
 * character forms find their pad through Char_RumblePad and end in the pad forms, which then add
 * their own counts.
 */
#include "game/interactions/Rumble.h"

#include "davade/pc/qopad.h"
#include "davade/pc/qoreport.h"
#include "davade/qomath/qoangle.h"
#include "davade/qomath/qovec.h"
#include "davade/qosound/qosoundrumble.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"
#include "game/flow/CameraRecords.h"
#include "game/flow/gameflow.h"
#include "game/interactions/GameClocks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

constinit RumbleRecord Rumble_Record = {};

namespace {

// Seconds for a frame count: 2 frames at a rate of 60 give about 0.033. A rate of zero or less
// gives 0 instead of a division by zero.
float Rumble_frames(int32_t frames) {
    return GameFrameRate > 0.0f ? float(frames) / GameFrameRate : 0.0f;
}

// Without a pad this returns before the pad forms run, so only the caller's own count rises.
void Rumble_character(GameObject* character, float strength, float lowSeconds) {
    QoPad* pad = Char_RumblePad(character);
    if (!pad)
        return;
    Rumble_Pad(pad, strength);
    Rumble_PadWeak(pad, lowSeconds);
}

}  // namespace

QoPad* Char_RumblePad(const GameObject* character) {
    if (!character || !(character->charFlags & kCharFlagPlayerControlled) || !character->input)
        return nullptr;
    return character->input->enginePad;
}

QoPad* Player_RumblePad(int32_t slot) {
    return slot >= 0 && slot < kPlayerSlots ? Char_RumblePad(PlayerCharacters[slot]) : nullptr;
}

void Rumble_Pad(QoPad* pad, float strength) {
    ++Rumble_Record.padCalls;
    Rumble_Record.pad = pad;
    Rumble_Record.strength = strength;
    if (!pad)
        return;
    // Strength 0.5 gives floor(127.5) = 127. The cap covers the motor level only: strength 1.5
    // gives level 255 but still a fade of 1.5 s.
    const int32_t level = int32_t(std::min(255.0f, std::floor(255.0f * strength)));
    QoPadRumble(pad, 0.0f, level, 0.0f, strength);
    // With the frame records on (QO_DUMP_FRAMES) every pad request shows.
    if (GameCam_RecordsOn()) {
        char line[80];
        std::snprintf(line, sizeof line, "rumble record: pad %d strength %d\n", int(pad->port),
                      int(level));
        QoDebugPrint(line);
    }
}

void Rumble_PadWeak(QoPad* pad, float seconds) {
    ++Rumble_Record.weakCalls;
    Rumble_Record.weakPad = pad;
    Rumble_Record.weakSeconds = seconds;
    if (pad)
        QoPadRumble(pad, seconds, 0, 0.0f, 0.0f);
}

void Rumble_PadForTicks(QoPad* pad, int32_t frames) {
    ++Rumble_Record.tickCalls;
    Rumble_Record.tickPad = pad;
    Rumble_Record.ticks = frames;
    if (pad)
        QoPadRumble(pad, Rumble_frames(frames), 0, 0.0f, 0.0f);
}

void Rumble_AllPlayers(float strength, float fade, int32_t frames) {
    ++Rumble_Record.allCalls;
    Rumble_Record.allStrength = strength;
    Rumble_Record.allFade = fade;
    Rumble_Record.allTicks = frames;
    // Only ever lengthens the fade: 0.2 s with 30 frames at a rate of 60 becomes 0.5 s, while 0.8
    // s stays. The record above keeps the value as asked.
    if (frames > 0)
        fade = std::max(fade, Rumble_frames(frames));
    const int32_t level = int32_t(std::floor(255.0f * strength));
    for (int32_t slot = 0; slot < kPlayerSlots; ++slot)
        if (QoPad* pad = Player_RumblePad(slot))
            QoPadRumble(pad, fade, level, 0.0f, strength);
}

void Rumble_CharacterStrong(GameObject* character) {
    ++Rumble_Record.strongCalls;
    Rumble_character(character, 1.0f, 0.1f);
}
void Rumble_CharacterMedium(GameObject* character) {
    ++Rumble_Record.mediumCalls;
    Rumble_character(character, 0.5f, Rumble_frames(2));
}
void Rumble_CharacterShort(GameObject* character) {
    ++Rumble_Record.shortCalls;
    Rumble_character(character, 0.5f, Rumble_frames(1));
}
void Rumble_CharacterLight(GameObject* character) {
    ++Rumble_Record.lightCalls;
    Rumble_character(character, 0.25f, Rumble_frames(1));
}

float Rumble_FalloffFactor(float clock) {
    // Also catches a NaN clock through the negated test below, which a plain c >= 1 would let
    // pass.
    const float c = QoFMod(clock, 1.25f);
    if (!(c < 1.0f))
        return 0.0f;
    // A full turn is 65536 units, so c runs the angle from a quarter to three quarters of a turn:
    // c = 0 gives sine 1 and factor 0, c = 0.5 gives sine 0 and factor 1, and near c = 1 the
    // factor is back at 0.
    const int32_t angle = 0x4000 + int32_t(std::floor(32768.0f * c));
    return 1.0f - std::fabs(QoSinAng(angle));
}

void Rumble_CharacterFalloff(GameObject* character, float strength, float phase) {
    // In the silent quarter second s is 0 and the request is still sent; the record holds the
    // strength before the factor.
    const float s = Rumble_FalloffFactor(GameClock_Game.time + phase) * strength;
    ++Rumble_Record.falloffCalls;
    Rumble_Record.falloffStrength = strength;
    if (!character)
        Rumble_AllPlayers(s, 0.0f, 0);
    else if (QoPad* pad = Char_RumblePad(character))
        Rumble_Pad(pad, s);
}

void RumbleResetForTests() { Rumble_Record = {}; }
