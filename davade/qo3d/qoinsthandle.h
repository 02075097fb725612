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
// The same position as a vector (the first three floats of the row); null
// for a handle without an instance.
QoVec* QoSpecialGetPosition(const QoHSpecial* handle);
// The instance's dynamic flag (0x80 of its flags word): set or cleared; 1
// while set, 0 when clear or without an instance.
constexpr uint32_t kQoInstanceDynamic = kQoInstanceFlag7;
void QoSpecialSetDynamic(const QoHSpecial* handle, int32_t on);
int32_t QoSpecialIsDynamic(const QoHSpecial* handle);
// The animation record when one is set, else the instance's own matrix
// (the one QoSpecialSetMtx writes).
const QoMtx* QoSpecialGetMtx(const QoHSpecial* handle);
// The position of the special's current matrix (QoSpecialGetMtx) into out:
// false (out untouched) for a handle without an instance or a matrix.
bool Special_GetPosition(const QoHSpecial* handle, QoVec* out);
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
// The instance's current layer value (0 to 255), -1 without an instance;
// the setter keeps the low byte.
int32_t QoSpecialGetLayer(const QoHSpecial* handle);
void QoSpecialSetLayer(const QoHSpecial* handle, int32_t layer);
// The instance word moves to the next instance of the scene's instance
// array; past the last instance, or for an instance outside the array, it
// becomes null. A null instance stays null.
void QoSpecialNextInstance(QoHSpecial* handle);

// The materials of the mesh part the instance's float list selects (the part
// after the list's last non-zero entry): their count, and material k from
// the scene's material table (null outside either table).
int32_t QoSpecialMtlCount(const QoHSpecial* handle);
QoMaterial* QoSpecialGetMtl(const QoHSpecial* handle, int32_t k);
// That part itself, null when the instance has none.
const QoSceneMeshPart* QoSpecialGetPart(const QoHSpecial* handle);
// The scene material number of material k of that part, -1 outside.
int32_t QoSpecialMtlIndex(const QoHSpecial* handle, int32_t k);

// Per-instance arrays of the scene's instance information, indexed by the
// instance's visibility index (below visibilityCount). Sets bit 6 of the
// visibility byte and stores the pair as (b, a) where the arrays exist;
// returns the visibility index (-1 without an instance).
int32_t QoSpecialSetOverride(const QoHSpecial* handle, float a, float b);
void QoSpecialSetFloat(const QoHSpecial* handle, float value);
float QoSpecialGetFloat(const QoHSpecial* handle);  // 0 without one

// Frame count of the animation of the instance's track, else of its
// frame-table entry; 0 when it has neither.
float QoSpecialGetAnimLength(const QoHSpecial* handle);
// The track whose matrix is the instance's animation record (QoSpecialGetAnim
// set and the instance's track in the scene's track table); null otherwise.
QoSceneTrack* QoSpecialGetAnimTrack(const QoHSpecial* handle);
// The clip the instance's track plays (its entry of the scene's animation
// table); null without a track or clip.
const void* QoSpecialGetAnimClip(const QoHSpecial* handle);
// Matrix and alpha of joint `joint` of a clip at frame time `frame` (frames
// from 1). Without a clip (or outside its joints) the identity and alpha 1
// are written and 0 returned; 1 otherwise. Either output may be null.
int32_t QoSpecialAnimEval(const void* clip, int32_t joint, float frame, QoMtx* out, float* alpha);
// The matrix the instance is placed with (its own matrix); null without an
// instance.
const QoMtx* QoSpecialGetPlacementMtx(const QoHSpecial* handle);
// Samples animation `anim` of the scene's animation table at `frame` into
// out. 0 (out untouched) when the scene, out or the table entry is missing.
int32_t QoSceneAnimEval(const QoScene* scene, int32_t anim, float frame, QoMtx* out);

// Scene operations.
// The default special: {scene, entry, null} when the instance information
// names a default entry, else {scene, null, instance} when it names a
// default instance; else an empty handle and 0.
int32_t QoSceneDefaultSpecial(QoScene* scene, QoHSpecial* handle);
// The scene's special count, else its instance information's instance
// count; 0 without either.
int32_t QoSceneSpecialCount(const QoScene* scene);
// Sets or clears bit 5 of every visibility byte of the scene.
void QoSceneSetAllInstanceBit5(QoScene* scene, int32_t on);
// Format version 4 or later with a joint-remap table.
bool QoSceneHasJointRemap(const QoScene* scene);
// The special record the locator index table maps the number to: null when
// the number is not below the table's length, its entry is 255 or the entry
// is not below the special count.
QoSceneSpecialEntry* QoSceneFindLocator(const QoScene* scene, uint8_t number);
// Version 7 or later and n below the byte table's length: the name of the
// special entry the table maps n to (255: none); else null.
const char* QoSceneNameByByte(const QoScene* scene, int32_t n);

// Tracks of byte values over time: the frame sequences of the scene's frame
// table. The cache is the key reached so far.
// Walks from the cached key (the last key when it is beyond) forward while
// the next key's time is at or below the time, back while the time is below
// the key's; writes that key's value and index. Returns whether the value
// differs from the cached key's.
int32_t QoTrackFind(const QoSceneFrameSeq* track, int32_t* cache, uint8_t* value, float time);
// Moves the cached key forward while the time has reached the next key,
// writing each passed key's value, or back while the time is below the
// previous key's. Returns whether the key moved.
int32_t QoTrackAdvance(const QoSceneFrameSeq* track, int32_t* cache, uint8_t* value, float time);
// For an instance whose track has a frame-table entry: stores the time in
// the track, finds its key from the cached one (flag bits 14-21) and caches
// it. Returns whether the key's value changed.
int32_t QoInstanceTrackStep(QoScene* scene, const QoHSpecial* handle, float time);

// Keyed level curves of a scene (scene->curveTable): entries naming an
// instance (third word), each with columns of keys. A key is 6 bytes from
// version 2 on ({16-bit code, 16-bit code, level byte, pad}), 4 bytes before
// ({code byte, code byte, level byte, pad}).
struct QoSceneCurveColumn {
    int32_t keyCount;
    const uint8_t* keys;
};
struct QoSceneCurve {
    uint32_t word;
    uint32_t reserved;
    const QoSceneInstance* instance;
    int32_t columnCount;
    const QoSceneCurveColumn* columns;
};
struct QoSceneCurveTable {
    int32_t version;
    int32_t count;
    const QoSceneCurve* entries;
};
// Entry n, null outside the table.
const QoSceneCurve* QoSceneCurveEntry(const QoScene* scene, int32_t n);
int32_t QoSceneCurveCount(const QoScene* scene);
int32_t QoSceneCurveVersion(const QoScene* scene);
// The entry naming the handle's instance, or -1.
int32_t QoSceneCurveFind(const QoScene* scene, const QoHSpecial* handle);
// Entry n's word, 0 outside the table.
uint32_t QoSceneCurveWord(const QoScene* scene, int32_t n);
int32_t QoSceneCurveKeyCount(const QoScene* scene, int32_t row, int32_t column);
// The time splits into key k (clamped to the column) and fraction f; writes
// key k's two codes and its level (byte / 256) blended by f toward the next
// key's level, or toward 1.0 when the next key's first code differs. Returns
// 0 (nothing written) for a missing column or one without keys.
int32_t QoSceneCurveEval(const QoScene* scene, int32_t row, int32_t column, float time,
                         int32_t codes[2], float* value);

// The draw-enable byte of an instance layer (0 to 63; others change nothing
// and read 0). Every layer starts disabled.
void QoSceneSetLayerVisible(int32_t layer, int32_t on);
int32_t QoSceneIsLayerVisible(int32_t layer);

// Draws the special's instance faded by `fade` (davade/qo3d/qoscenedraw.cpp):
// nothing (0) at fade 0 or less or without an instance, a plain draw at 1 or
// more, else a draw under the global fade (mode 1 with that alpha), after
// which the global fade is back at mode 0. The draw is the instance draw
// (QoRndrDrawInstance) without joints, weights or a second set and with draw
// flags 0; the last argument, which callers give as a matrix or null, is not
// used. Returns the instance draw's result. Every call is also counted with
// its handle, fade and matrix (zero for a null matrix).
int32_t QoRndrDrawInstanceFaded(const QoHSpecial* handle, const QoMtx* matrix, float fade,
                                const QoMtx* lightMatrix = nullptr);
struct QoFadedDrawRecord {
    int32_t calls;
    QoHSpecial handle;
    float fade;
    QoMtx matrix;
};
extern QoFadedDrawRecord QoFadedDraws;

// Switches the object draw reads for every instance.
// The forced visibility: -1 tests every instance against the camera, any
// other value is used as the test's result.
extern int32_t QoRndrForcedVisibility;
// Drawn instead of every mesh material when set.
extern QoMaterial* QoRndrMaterialOverride;
// Objects are lit from the light-probe grid while set: the point-lighting
// switch of the instance draw.
extern uint8_t QoRndrProbeLighting;
// The instance draw's other switches (QoRndrDrawInstance, qoscenedraw.h):
// the two lighting switches (both on for probe lighting), the casting
// switch (off: nothing is drawn into the projector views), the material
// filter mode (1: materials whose first filter byte is 255 or whose three
// filter bytes sum to 0; any other: materials whose first byte is not 255),
// the render pass (2: into a current list, materials with any of the low four
// bits of their kind skipped), the forced level count (0 off: otherwise the
// number of levels the table names, at most this) and the per-layer
// material overrides (null, or kQoRndrOverrideLayers entries indexed by a
// material's override layer).
extern uint8_t QoRndrLightingSwitches[2];
extern uint8_t QoRndrCastingOn;
extern int32_t QoRndrMaterialFilterMode;
extern int32_t QoRndrRenderPass;
extern int32_t QoRndrForcedLevelCount;
constexpr int32_t kQoRndrOverrideLayers = 256;
extern QoMaterial* const* QoRndrLayerOverrides;
// Sets the forced visibility to the value when on, else -1; returns the
// previous setting.
int32_t QoRndrForceVisibility(int32_t on, int32_t value);
void QoRndrSetMaterialOverride(QoMaterial* material);
// Returns the previous value.
int32_t QoRndrSetProbeLighting(int32_t on);
void QoRndrSetProbeLightingFrom(const uint8_t* on);

// Every layer disabled, no faded draws, the draw switches at their load
// values.
void QoSpecialHandlesResetForTests();
