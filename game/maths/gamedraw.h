// Placing a model and drawing it: the matrix of a special (a named placed
// instance of a scene) with its animation, a model held at a character's
// locator with an optional mirrored copy drawn as a water reflection, and
// models drawn at a screen position with scale and Euler rotation (HUD icons
// and panels).
//
// The engine draws go through GameDraw, a table of the draw calls, so that
// tests can record them.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

class CharInst;
struct CharModel;
struct GameObject;
struct QoHSpecial;
struct QoMaterial;
struct QoPrimVertex;
struct WorldInfo;

// The engine draw calls game drawing code makes.
struct GameDrawCalls {
    // A special placed by the matrix; with `previous` its last placement is
    // drawn with it (motion blur).
    int32_t (*specialDraw)(const QoHSpecial* special, const QoMtx* matrix, const QoMtx* previous);
    int32_t (*drawFaded)(const QoHSpecial* special, const QoMtx* matrix, float alpha,
                         const QoMtx* previous);
    int32_t (*beginReflection)(int32_t argument);
    int32_t (*endReflection)();
    void (*enableTint)(int32_t on, float factor);
    void (*texRect)(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t colour,
                    QoMaterial* material);
    // The ribbon drawer (QoPrimRibbonView's arguments); returns 1.
    int32_t (*ribbon)(const QoVec4* points, int32_t n, int32_t subdivisions, float startWidth,
                      float endWidth, float textureLength, QoMaterial* material, uint32_t colour,
                      float maxLength, float taperLength, float vSkew);
    int32_t (*strip)(const QoPrimVertex* verts, int32_t count, const QoMtx* matrix,
                     QoMaterial* material);
    // A coloured, textured vertex list placed by the matrix (QoPrimDrawVerts).
    int32_t (*verts)(const QoPrimVertex* verts, int32_t count, const QoMtx* matrix,
                     QoMaterial* material);
    // The tint colour (red, green, blue, 0 to 1) the next draws multiply
    // their colours by; mode 0 takes it away (QoRndrSetTintColour).
    void (*tintColour)(int32_t mode, const float* colour);
};
extern GameDrawCalls GameDraw;
// The engine's calls.
extern const GameDrawCalls kGameDrawEngine;

// One-shot options of the next held-model call, set by the character drawing
// code just before it and cleared by the call.
struct HeldModelOptionsRecord {
    uint16_t rotZ;  // an extra rotation about the model's Z axis
    int32_t translationOnly;
    int32_t normaliseAxes;
};
extern HeldModelOptionsRecord HeldModelOptions;

// The held model of the next call made without a character; a call that uses
// it clears it.
struct HeldModelPendingRecord {
    int32_t kind;  // -1 when unset
    int32_t set;
    CharModel* model;
    int32_t reflectAxis;
    float reflectHeight;  // 2000000.0 when none
};
extern HeldModelPendingRecord HeldModelPending;

// The special of table entry `index` of the world, or `h` for index -1; null
// when it is absent (an index outside the table, an entry not there, or a
// handle without an instance).
const QoHSpecial* GameDraw_Special(const WorldInfo* w, int32_t index, const QoHSpecial* h);

// out = the special's animation at `time` (plus, with addPlacement, the
// translation of its placement) when its instance has an animation in the
// scene's animation table; else its placement with addPlacement, else
// identity. Nothing for a null handle or out.
void GetModelInstanceMtx(const QoHSpecial* h, float time, QoMtx* out, int addPlacement);
// Evaluates the special's animation at `time` into its animation record
// (when the time changed), adds the placement's translation and marks the
// instance moved.
void SpecialSetAnimTime(const QoHSpecial* h, float time);
// The animation record placed at `frame` (1e9: the last frame) when the
// frame lies in 1 .. the frame count.
void SpecialSetAnimFrame(const QoHSpecial* h, float frame);
// (current frame - 1) / (frame count - 1) in 0..1; 0 without an animation.
float SpecialGetAnimProgress(const QoHSpecial* h);

// The matrix of a model held at locator locA of model m (and the midpoint
// with locB when m has it); see gamedraw.cpp for the steps. Nothing when m
// or out is null, or m lacks locA.
void BuildHeldModelMtx(const CharModel* m, int translationOnly, int normaliseAxes, int rotZ,
                       int kind, int locA, int locB, const QoMtx* locators, const QoMtx* parentRot,
                       const QoVec* offset, float scale, int offsetInModelSpace, QoMtx* out);
// Takes (and clears) HeldModelOptions; the model is c's, else the pending
// one (nothing without one; HeldModelPending is cleared); builds the matrix
// when the special is present.
void ComputeHeldModelMtx(const WorldInfo* w, GameObject* c, int specialIndex, const QoHSpecial* h,
                         int locA, int locB, const QoMtx* locators, const QoMtx* parentRot,
                         const QoVec* offset, float scale, int offsetInModelSpace, QoMtx* out);
// As ComputeHeldModelMtx, then draws the special (faded when the fade table
// marks its entry) and, with reflect, its mirrored copy. Returns the last
// draw's result, or 0.
int DrawCharacterHeldModel(const WorldInfo* w, GameObject* c, int specialIndex, const QoHSpecial* h,
                           int locA, int locB, const QoMtx* locators, int reflect,
                           const QoMtx* parentRot, const QoVec* offset, float alpha, float scale,
                           int offsetInModelSpace, QoMtx* out, const QoMtx* prevLocators);
// The character model of modelType (from the current world's model table)
// drawn at `explicitMtx` or at locators[locator], with the character's
// mirror when reflect is on; tinted unless tint is 1. 0 when there is no
// place to draw at or no model.
int DrawCharModelMirrored(GameObject* c, int modelType, int locator, const QoMtx* locators,
                          const QoMtx* explicitMtx, int reflect, float tint, int options);
// Entry specialIndex drawn scaled, rotated (MtxRotateEuler16) and placed at
// pos. 1 for index -1 or no world; 0 when the entry is absent or every scale
// is 0; else the draw's result.
int DrawSpecialTransformed(const WorldInfo* w, int specialIndex, const QoVec* pos, int ax, int ay,
                           int az, float sx, float sy, float sz, int order);
// A special drawn at screen position (x, y) and depth z (HudViewSettings
// scales x and y) in front of the current camera. Return 0.
int DrawModelScreen(float x, float y, float z, float sx, float sy, float sz, int ax, int ay, int az,
                    const QoHSpecial* h, int order);
// The same faded by min(alpha, 0.999); nothing when alpha is 0 or below.
// With a colour (red, green, blue, 0 to 1) the model is tinted by it and the
// tint colour in force before is put back after the draw.
int DrawModelScreenFaded(float x, float y, float z, float sx, float sy, float sz, int ax, int ay,
                         int az, const QoHSpecial* h, int order, float alpha,
                         const float* colour = nullptr);
// The same placement for a character instance.
int DrawCharInstScreen(float x, float y, float z, float sx, float sy, float sz, int ax, int ay,
                       int az, CharInst* inst, int order);
// The special faded by alpha, placed by m in camera space. Returns 0.
int DrawSpecialMtxFaded(const QoHSpecial* h, const QoMtx* m, float alpha);

// The draw table back to the engine's, the one-shot records cleared.
void GameDrawResetForTests();
