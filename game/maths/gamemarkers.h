// Small drawing features of the game: the two spinning, pulsing target
// markers drawn over interactive objects, ribbons drawn through a list of
// points (grapple lines and trails), the rope drawn between two points, a
// screen rectangle placed in normalised coordinates, a floating message above
// a character, the camera's aspect and the projection of a world point into a
// player's view. Draws go through GameDraw (gamedraw.h).
#pragma once

#include "davade/qo3d/qonamedinst.h"
#include "davade/qomath/qotypes.h"

#include <cstdint>

struct GameMessage;
struct GameObject;
struct QoMaterial;
struct WorldInfo;

// A target marker: its model (a special of the things scene), its spin
// period (seconds per full turn; 0 no spin) and its spin angle.
struct TargetMarker {
    QoHSpecial model;
    float spinPeriod;
    uint16_t spinAngle;
};
extern TargetMarker TargetMarkers[2];

// The markers' pulse: its time and period in seconds (0.5 at start; only
// positive periods replace it).
struct MarkerPulseRecord {
    float time;
    float period;
};
extern MarkerPulseRecord MarkerPulse;
// The pulse's brightness now: 0.8 + 0.2 sin of its phase (0.6 to 1.0).
float MarkerPulse_Factor();

// The markers' models and spin periods as the permanent data sets them.
constexpr float kMarkerSpinPeriodA = 9.973f;
constexpr float kMarkerSpinPeriodB = 24.111f;
constexpr float kMarkerPulsePeriod = 0.75f;
// Sets both markers from the things scene ("target", "targetb").
void SetMarkerModelsFromPermData();

// Each named marker takes the special of that name in ThingsScene, its spin
// period and a random start angle; a null name clears the marker. A positive
// pulse period replaces the pulse's; the pulse restarts.
void SetMarkerModels(const char* nameA, float periodA, const char* nameB, float periodB,
                     float pulsePeriod);
// Once per game frame: the spins and the pulse advance by GameFrameTime.
void UpdateMarkers();
// The markers drawn faded (brightness pulsing between 0.6 and 1.0 of alpha)
// at pos, turned by their spin, rotZ and rotX and scaled. A special index of
// -1 draws the marker's own model, any other the world's special of that
// index. Nothing when pos is at the no-ground height or scale <= 0.
void DrawPulsingMarkers(const WorldInfo* w, const QoVec* pos, int rotX, int rotZ, float alpha,
                        float scale, int specialA, int specialB);

// A point record of the callers' trails: nine words, the position first and
// the colour bytes (blue, green, red, unused) in the seventh.
struct RibbonPointRecord {
    float x, y, z;
    uint32_t words3to5[3];
    uint8_t colour[4];
    uint32_t words7to8[2];
};
static_assert(sizeof(RibbonPointRecord) == 36);

// The caller's ribbon settings.
struct RibbonSettings {
    QoMaterial* material;
    float width;
    float startWidth;
    float endWidth;
    float lastParameter;
};

constexpr int32_t kRibbonMaxPoints = 32;
// Set: the next DrawRibbonFromSettings swaps its start and end widths. The
// call clears it.
extern int32_t RibbonSwapWidths;

// A ribbon from start through the first min(n, 32) points' positions, its
// colour the first point's scaled by alphaByte / 255 with alpha 0x80.
// Nothing when n < 2.
void DrawRibbonFromPoints(const QoVec* start, const RibbonPointRecord* pts, int n, QoMaterial* m,
                          float width, float startWidth, float endWidth, float p1, float p2,
                          int alphaByte, float p3);
// The same with the widths and material of the settings. Returns the
// drawer's result; with n < 2 the swap flag's old value.
int DrawRibbonFromSettings(const QoVec* start, const RibbonPointRecord* pts, int n,
                           const RibbonSettings* s, float p1, float p2, int alphaByte);

constexpr float kRopeHalfWidth = 0.01f;
constexpr uint32_t kRopeColour = 0xFF505050u;
// The rope from `from` toward `to` over fraction (0 to 1) of the distance: a
// square tube of ten strip vertices, drawn with m (RopeMaterial when null).
void DrawRope(const QoVec* from, const QoVec* to, float fraction, QoMaterial* m);

// A textured rectangle at normalised screen coordinates (x right, y up, both
// -1 to 1) scaled by scale. Align bits: 4 anchors y at the bottom edge, 1 at
// the top, neither centres; 8 anchors x at the right edge, 2 at the left.
void DrawScreenRectNormalised(float x, float y, float w, float h, uint32_t c, QoMaterial* m,
                              int align, float scale);
// A floating message above the character (or its linked character of the
// redirect type), lifted by lift. Returns the message; null without a
// character or when it is not shown.
GameMessage* ShowCharacterMessage(const GameObject* c, const char* t, uint32_t colour, int value,
                                  float size, float lift);
// The current camera's aspect: 1 / the display aspect on a wide screen, else
// 0.75.
void SetCameraAspectFromDisplay();
// Projects p through the current camera (first made the character's player
// camera while the split-screen blend runs): 1 with *out (and *depthOut)
// written; else out (0, 0, 0), depth 0 and 0.
int ProjectToPlayerView(const GameObject* c, const QoVec* p, float a, QoVec* out, float* depthOut);

void GameMarkersResetForTests();
