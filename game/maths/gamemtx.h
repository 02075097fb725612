// The game's matrix helpers: rotations in a chosen Euler order, reflections
// in axis-aligned planes (for water reflections), rotation blends through
// quaternions and a few set-ups. Matrices follow qomtx.h: row vectors, rows
// 0-2 the axes, row 3 the translation; angles are 16-bit turns.
#pragma once

#include "davade/qomath/qotypes.h"

// Asked by the height mirror whether a caller's height replaces the mirror
// plane; null counts as yes. The game installs one that always answers 1.
using MirrorHeightHookFn = int (*)();
extern MirrorHeightHookFn MirrorHeightHook;

// m = m * R1 * R2 * R3 with the rotations about X, Y and Z taken in the
// order's sequence (0: X Y Z, 1: Y X Z, 2: Y Z X, 3: Z X Y); a rotation by 0
// is skipped and any other order changes nothing.
void MtxRotateEuler16(QoMtx* m, int order, int ax, int ay, int az);
// dst = src reflected in the plane where coordinate axis (1 x, 2 y, 3 z)
// equals c; returns 1. For axis 2 the caller's hookHeight replaces c unless
// it is the no-height marker 2000000.0 or MirrorHeightHook says no. Any
// other axis returns 0 and writes nothing.
int MtxMirrorAxis(const QoMtx* src, int axis, float c, float hookHeight, QoMtx* dst);
// The axis-2 reflection, always returning 1.
int MtxMirrorHeight(const QoMtx* src, float c, float hookHeight, QoMtx* dst);
void MtxCopy16(const QoMtx* src, QoMtx* dst);
// The rotation of a blended toward b by t through quaternions; translation 0.
void MtxSlerpRot(QoMtx* out, const QoMtx* a, const QoMtx* b, float t);
// MtxSlerpRot with the translations blended linearly; column 3 (0, 0, 0, 1).
void MtxBlend(QoMtx* out, const QoMtx* a, const QoMtx* b, float t);
// out = a + (b - a) t.
void VecLerp(const QoVec* a, const QoVec* b, QoVec* out, float t);
// Rows 0-2 eased from `from` toward `to` by VecLerpFrameScaled and
// normalised; the translation row is left alone.
void MtxRowsLerpFrameScaled(QoMtx* out, const QoMtx* from, const QoMtx* to, float t);
// An upright matrix at pos facing the current camera.
void MtxBillboardY(QoMtx* out, const QoVec* pos);
// m = a rotation about Z.
void MtxSetRotZ16(QoMtx* m, int a);
// m = m * a rotation about X, all four rows.
void MtxRotateX16(QoMtx* m, int a);
