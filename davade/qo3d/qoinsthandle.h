// Special handles and scene instances: the small operations game and
// framework code use on the placed instance a QoHSpecial {scene, entry,
// instance} names, and the per-layer enable bytes the object draw reads.
//
// A handle is live when its instance word is set. Operations on a null
// handle, or one without an instance, answer 0, null or -1 and change
// nothing.
#pragma once

#include "davade/qo3d/qonamedinst.h"
#include "davade/qo3d/qoscene.h"
#include "davade/qomath/qotypes.h"

#include <cstdint>

constexpr int32_t kQoSceneLayers = 64;

int32_t QoSpecialExists(const QoHSpecial* handle);
// Both name the same instance, which is set.
int32_t QoSpecialIsSame(const QoHSpecial* a, const QoHSpecial* b);
// Zeroes the three words.
void QoSpecialClear(QoHSpecial* handle);
QoSceneInstance* QoSpecialGetInstance(const QoHSpecial* handle);
// The translation row of the instance's own matrix.
float* QoSpecialGetPos(const QoHSpecial* handle);
// Writes x, y, z into the translation row; in a scene that tracks moves the
// instance is marked moved.
void QoSpecialSetPos(const QoHSpecial* handle, float x, float y, float z);
// The animation record when one is set, else the base matrix.
const QoMtx* QoSpecialGetMtx(const QoHSpecial* handle);
const QoMtx* QoSpecialGetBaseMtx(const QoHSpecial* handle);
// Copies the matrix into the instance's own matrix.
void QoSpecialSetMtx(const QoHSpecial* handle, const QoMtx* matrix);
// The animation record, null when none is set.
const QoMtx* QoSpecialGetAnim(const QoHSpecial* handle);
int32_t QoSpecialHasAnim(const QoHSpecial* handle);
void QoSpecialSetAnimFrame(const QoHSpecial* handle, int32_t frame);
void QoSpecialGetBounds(const QoHSpecial* handle, QoVec* min, QoVec* max);
void QoSpecialSetBounds(const QoHSpecial* handle, const QoVec* min, const QoVec* max);
void QoSpecialGetBoundSphere(const QoHSpecial* handle, QoVec* centre, float* radius);
void* QoSpecialGetOwner(const QoHSpecial* handle);
void QoSpecialSetOwner(const QoHSpecial* handle, void* owner);
int32_t QoSpecialIsVisible(const QoHSpecial* handle);
// On sets flags 0x202, off clears them; the scene's visibility byte (when
// it keeps them) follows in bit 0; bit14 sets or clears flag 14. Returns the
// instance.
QoSceneInstance* QoSpecialSetVisible(const QoHSpecial* handle, int32_t on, int32_t bit14);
int32_t QoSpecialTestFlag15(const QoHSpecial* handle);
void QoSpecialSetFlag2(const QoHSpecial* handle, int32_t on);
void QoSpecialSetFlag7(const QoHSpecial* handle, int32_t on);
// The visibility index, -1 without an instance.
int32_t QoSpecialGetIndex(const QoHSpecial* handle);
// The instance word moves to the next instance of the array.
void QoSpecialNextInstance(QoHSpecial* handle);

// The draw-enable byte of an instance layer (0 to 63; others change nothing
// and read 0). Every layer starts disabled.
void QoSceneSetLayerVisible(int32_t layer, int32_t on);
int32_t QoSceneIsLayerVisible(int32_t layer);

// Draws the special's instance faded by `fade` (0 draws nothing). Nothing is
// drawn yet: the call is counted and its handle and fade kept.
void QoRndrDrawInstanceFaded(const QoHSpecial* handle, const QoMtx* context, float fade);
struct QoFadedDrawRecord {
    int32_t calls;
    QoHSpecial handle;
    float fade;
};
extern QoFadedDrawRecord QoFadedDraws;

// Every layer disabled, no faded draws.
void QoSpecialHandlesResetForTests();
