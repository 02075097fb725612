// What the state controls ask of the character deaths before they exist:
// throwing a character's model apart in pieces. Each call notes itself in
// the seam log and is recorded.
#pragma once

#include <cstdint>

struct GameObject;

// Throws the character's model apart: only the layer onlyLayer, or all but
// exceptLayer (-1 none for each); partFlags non-zero gives thrown pieces the
// lighter part flags; lift is added to every piece's upward speed;
// useStartVelocity adds the character's start velocity; a push along the
// ground plane toward the 16-bit angle direction (-1 none) at speed.
// Recorded: "Char_BreakApart".
void Char_BreakApart(GameObject* character, int32_t onlyLayer, int32_t exceptLayer,
                     int32_t partFlags, float lift, int32_t useStartVelocity, int32_t direction,
                     float speed);

struct CharStateControlSeamRecord {
    int32_t breakAparts = 0;
    GameObject* brokenApart = nullptr;
    int32_t onlyLayer = 0;
    int32_t exceptLayer = 0;
    int32_t partFlags = 0;
    float lift = 0.0f;
    int32_t useStartVelocity = 0;
    int32_t direction = 0;
    float speed = 0.0f;
};
extern CharStateControlSeamRecord CharStateControlSeams_Record;

void CharStateControlSeamsResetForTests();
