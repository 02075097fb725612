// Prim materials: materials of the material system made for immediate-mode
// prim batches (screen overlays, world-space quads), each held by a prim
// material holder (QoPrimMtlHandle, qoprim.h) and listed in a prim manager
// until it is removed. A holder's material is read with QoPrimGetDefaultMtl.
// Main thread only.
#pragma once

#include <cstdint>

struct QoMaterial;
struct QoPrimMtlHandle;

constexpr int32_t kQoPrimMtlManagerCapacity = 64;

// The holders of the prim materials made through it.
struct QoPrimMtlManager {
    QoPrimMtlHandle* holders[kQoPrimMtlManagerCapacity];
    int32_t count;
};
// The engine's prim manager (a null manager argument means this one).
extern QoPrimMtlManager QoPrimMtls;

// Makes a prim material into the holder: unlit, drawn from both sides, its
// colour the vertex colour times the texture (textureHandle 0: none) times
// `settings` (red, green and blue scales; null: 1, 1, 1), with the blend mode
// (QoRndrSetBlendMode's modes: 0 opaque, 1 alpha, 2 additive, 3 subtractive),
// and lists the holder in the manager. False, the holder emptied, when the
// holder is null, the manager is not the engine's, the manager is full or the
// material system has no room.
bool QoPrimMtlCreate(QoPrimMtlManager* manager, QoPrimMtlHandle* holder, int32_t textureHandle,
                     int32_t blendMode, const float* settings);
// The material of one of the GUI's 16 render layers (0 to 15): a prim
// material (above) that blends by alpha, with the texture (0: none); the
// caller owns it (QoMtlRelease). Null for another layer or without room.
QoMaterial* QoMtlCreateLayer(int32_t layer, int32_t textureHandle = 0);
// Takes the holder off the manager's list (the material stays); nothing when
// it is not listed.
void QoPrimMtlRemove(QoPrimMtlManager* manager, QoPrimMtlHandle* holder);
// Takes the holder off the engine's prim manager, gives its material back to
// the material system and empties it. Nothing for null or an empty holder.
void QoPrimMtlRelease(QoPrimMtlHandle* holder);

// The engine's running frame number (frames ended since start).
uint32_t QoFrameNumber();

void QoPrimMtlResetForTests();
