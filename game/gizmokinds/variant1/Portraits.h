// Live character portraits for the HUD: each of two portraits renders its
// own stand-alone copy of a character type into a 128 x 128 target every
// frame, and the icon drawer puts that target on screen behind a black mask
// that rounds its lower edge. The switch is on only in game variant 1; the
// other variants draw still icons.
//
// The two records are made by a start-up step (Portraits_Startup) and
// released at shut-down before the graphics device goes (Portraits_Shutdown).
// Main thread only.
#pragma once

#include <cstdint>

struct GameObject;
struct QoRndrTarget;

constexpr int32_t kPortraitSide = 128;
constexpr int32_t kPortraitMaskVertices = 38;
constexpr float kPortraitParkHeight = -10000.0f;

struct PortraitRecord {
    QoRndrTarget* target = nullptr;   // made on first use
    GameObject* character = nullptr;  // the stand-alone character shown; null none
    int32_t typeIndex = -1;           // its type
    float camera[4] = {};             // (0, 0.385, -0.35, 1) once a character is shown
};

extern PortraitRecord Portrait_Records[2];

// The switch: set at start-up to (game variant is 1).
void Portraits_SetEnabled(int32_t on);
int32_t Portraits_Enabled();

// The start-up step: both records cleared, the switch from the variant.
void Portraits_Startup(int32_t variant);
// Shut-down, before the device: characters and targets released.
void Portraits_Shutdown();

// Shows a character type (-1 or a no-portrait type: none); the same type
// keeps its character and animation phase.
void Portrait_Show(PortraitRecord* portrait, int32_t typeIndex);
// The shown character's animation advanced by frameTime x 30 frames.
void Portrait_Animate(PortraitRecord* portrait, float frameTime);
// The target's draw callback: the character lifted to 0 and drawn from the
// portrait camera (fov 1.4, near 1, far 10), then parked again.
void Portrait_Render(QoRndrTarget* target, void* portrait);
// Puts the portrait on screen at (x, y), w x h, with the alpha: the mask
// strip, then the target's quad. 0 without a target or a character.
int32_t Portrait_Draw(PortraitRecord* portrait, float x, float y, float w, float h, float alpha);
// Whether the character is the one shown by portrait 0 or 1.
bool Portrait_IsShown(const GameObject* character);
// The portrait showing the type, null none (the icon drawer's test).
PortraitRecord* Portrait_ForType(int32_t typeIndex);

// The mask's triangle strip in the quad's unit space: 38 (x, y) pairs.
void Portrait_MaskStrip(float out[kPortraitMaskVertices][2]);

// What the last Portrait_Draw put on screen: the quad's and the mask's
// matrices (scale x, scale y, position x, y, z) and the alpha.
struct PortraitDrawRecord {
    float quad[5] = {};
    float mask[5] = {};
    float alpha = 0.0f;
    int32_t draws = 0;
};
extern PortraitDrawRecord Portrait_LastDraw;

void PortraitsResetForTests();
