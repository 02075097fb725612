// What hits and deaths ask of the HUD and its parts before they exist: the
// hurt flash of a hurt player, the level's and the game's death counters,
// the thrown parts of a character that breaks apart (the parts that are
// objects of their own), the debris pieces thrown from a model layer and the
// hearts panels a lost heart leaves. The death counters count; the rest note
// themselves in the seam log (davade/qocore/qoseams.h) and are kept in
// HudHitSeams_Record.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct GameObject;

// One debris throw: the pieces of a model layer of a character (layer -1:
// a listed part such as a robot part or the vehicle debris), with the
// velocity each piece starts with, its scale, gravity and life span.
struct DebrisThrow {
    GameObject* character;
    int32_t layer;
    QoVec velocity;
    float scale[2];
    float gravity;
    float life[2];  // seconds, smallest and largest (0, 0: the parts' own)
    uint32_t partFlags;
};

// Starts the hurt flash with its three values.
void Hud_HurtFlash(float a, float b, float c);
// One more death in the level's and the game's counters.
void DeathCounters_Add();
extern int32_t DeathCounters_Level;
extern int32_t DeathCounters_Game;
// The thrown parts of a character that breaks apart, with the arguments of
// the break.
void ThrownParts_Throw(GameObject* character, int32_t onlyLayer, int32_t exceptLayer,
                       int32_t partFlags, float lift, int32_t useStartVelocity, int32_t direction,
                       float speed);
// Throws debris pieces.
void Debris_Throw(const DebrisThrow* pieces);

// The hearts panels: the two players' and the boss's.
enum : int32_t {
    kHeartPanelPlayer1 = 0,
    kHeartPanelPlayer2 = 1,
    kHeartPanelBoss = 2,
};
// Where the panel sits on the screen (x and y from -1 to 1): the players'
// in the top corners, the boss's at the top in the middle. The origin for
// another panel.
QoVec Hud_HeartPanelPosition(int32_t panel);
// Asks the hearts panel at position to let one of the character's hearts
// go after delay seconds, drawn at scale; 2 when it did. Until the panels
// exist the answer is HudHitSeams_Record.heartDropAnswer (0 at start).
int32_t Hud_DropHeart(GameObject* character, float delay, float scale, const QoVec* position);

struct HudHitSeamsRecord {
    int32_t hurtFlashes = 0;
    float flash[3] = {};
    int32_t thrownParts = 0;
    int32_t thrownOnly = 0;  // the last thrown parts' arguments
    int32_t thrownExcept = 0;
    int32_t thrownPartFlags = 0;
    float thrownLift = 0.0f;
    int32_t thrownDirection = 0;
    int32_t debrisThrows = 0;
    DebrisThrow lastDebris = {};
    int32_t heartDrops = 0;
    int32_t heartDropAnswer = 0;
    float lastDropDelay = 0.0f;
    float lastDropScale = 0.0f;
    QoVec lastDropPosition = {};
};
extern HudHitSeamsRecord HudHitSeams_Record;

void HudHitSeamsResetForTests();
