// Drawing what a scene holds: the static-object pass (prebuilt commands by
// distance, with level of detail and distance fading), the main object draw
// of a placed instance, the special draw entry points game code calls, the
// whole-scene draws and the faded instance draw.
//
// Everything runs on the main thread while the frame's draw lists are built;
// what is pushed points into the scene or into the frame's render buffer.
#pragma once

#include "davade/qo3d/qoscene.h"
#include "davade/qomath/qotypes.h"

#include <cstdint>

struct QoHSpecial;
struct QoMaterial;

// ---------------------------------------------------------------------------
// Zone records

// A scene's per-frame zone record: which zones (and static objects) the
// current camera sees.
enum : uint32_t {
    kQoZoneRecordStaticDone = 0x1,  // the static-object pass already ran this frame
    kQoZoneRecordHasData = 0x2,     // the bitmaps below are filled
};
struct QoSceneZoneRecord {
    uint32_t flags;
    int32_t zoneCount;
    const uint32_t* zoneBits;    // one bit per zone
    const uint8_t* zoneFlags;    // one byte per zone (kQoZoneAlwaysVisible), or null
    const uint32_t* objectBits;  // one bit per static object
    int32_t objectCount;
};
constexpr uint8_t kQoZoneAlwaysVisible = 0x08;

// The scene's zone record for this frame, filled into `out` (its bitmap
// holds until the next call): the zones the scene's last portal-visibility
// pass reached (qozone.h). Null while that pass does not cull (no zones or
// portals, no pass yet, culling off, the camera in no zone).
QoSceneZoneRecord* QoSceneZoneVisibility(QoScene* scene, QoSceneZoneRecord* out);

// ---------------------------------------------------------------------------
// Static objects

// Static-object flag bits.
enum : uint8_t {
    kQoStaticEnabled = 0x01,
    kQoStaticAlwaysDrawn = 0x08,  // drawn whatever the zones
    kQoStaticFades = 0x40,
    kQoStaticNeverDrawn = 0x80,
};

// The static-object pass of a scene's draw block (the materials are the
// scene's): each enabled object's level of
// detail by camera distance, culled against the current camera with its
// draw distance, faded by distance, its level's prebuilt commands pushed
// into the lists of their materials. Zones (null: none) hide objects whose
// bit is clear while zone culling is on. Tables the scene build did not
// check (terminators, level, lightmap and command indices) are bounded here:
// a walk that leaves a table stops.
void QoSceneDrawStatic(QoScene* scene, const QoSceneZoneRecord* zones);

// Distance fade for squared distance d2 between fade distances a and b:
// b > a fades out from a to b, b < a fades in from b to a; equal distances
// give 1 up to them and 0 beyond.
float QoFadeByDistance(float d2, float a, float b);

// ---------------------------------------------------------------------------
// The instance draw

struct QoDrawList;
struct QoIrradianceSampler;
struct QoLightingRecord;

// A set of joint matrices: the palette entries of a skinned mesh name them
// by number (below count).
struct QoRndrJointSet {
    const QoMtx* matrices;
    int32_t count;
};

// Bits of an instance's entry flag byte (its scene's visibility byte).
enum : uint8_t {
    kQoEntryHidden = 0x80,
    kQoEntryFades = 0x40,       // faded by distance over its override pair
    kQoEntryProjectors = 0xA0,  // tested against the view's projector volumes
};

// Draws a placed instance (handle {scene, entry, instance}) with the world
// matrix (null: the instance's own): seen when the box passes the view test
// with the entry's draw distance (its float) and the occlusion test, or as
// the forced visibility says when that is not -1, and the flag byte's bit 7
// is clear; tested against the view's projectors (kQoEntryProjectors); its
// level of detail picked from the instance's zero-ended table of squared
// distances (`partSelect`: the first at or below the squared camera distance
// of the world box centre, or the forced count; the records are
// `meshParts`); faded by distance (kQoEntryFades); lit from the irradiance
// volumes when the level is lit and the switches allow it; then each entry
// of the level submitted (QoRndrSubmitPart) into the current private list
// or its material's list, and into every sub-view of the view's active
// projectors when the material casts. `previous` and `alpha` (null: none)
// go into the world records of rigid parts, alpha times the distance fade.
// Returns the visibility result: 0 when not drawn in the main view.
// Material numbers outside the scene's table and levels without a record
// draw nothing.
int32_t QoRndrDrawInstance(const QoHSpecial* instance, const QoMtx* world,
                           const QoRndrJointSet* joints, const float* weights, uint32_t drawFlags,
                           const QoRndrJointSet* second, const QoMtx* previous = nullptr,
                           const float* alpha = nullptr);

// One entry of a level: by the mesh's kind, the special submission (143),
// the blended one (181), the rigid one (any kind without joints; its detail
// parameter the level's flag word >> 1), the skinned one (179 with joints)
// or the rigid skinned fallback.
void QoRndrSubmitPart(const QoSceneMesh* part, const QoMtx* world, QoMaterial* material,
                      QoDrawList* list, const QoLightingRecord* lighting,
                      const QoRndrJointSet* joints, const float* weights, float fade,
                      const QoSceneMeshPart* level, uint32_t drawFlags,
                      const QoRndrJointSet* second, const QoMtx* previous = nullptr);
// The palette (a skin record at 128-byte alignment, then one joint matrix
// per bone entry and, with a second set, one of that set per entry again;
// count word (second << 16) | total), then the draw record (140, alpha 1),
// the palette (180) and the mesh (179). A bone list ends at 0xFF, at its
// stored length, at 256 entries or at a joint its set does not have; a
// palette the render buffer cannot hold draws nothing. A mesh the
// deformation jobs can skin is drawn from this frame's skinned copy with
// the palette that copy needs (QoRndrSkinnedCopy, qodeformdraw.h); so are
// the skinned commands of QoRndrSubmitModelMesh.
void QoRndrSubmitSkinnedPart(const QoSceneMesh* part, const QoMtx* world, QoMaterial* material,
                             QoDrawList* list, const QoLightingRecord* lighting,
                             const QoRndrJointSet* joints, const float* weights, float fade,
                             const QoSceneMeshPart* level, uint32_t drawFlags,
                             const QoRndrJointSet* second);
// The engine's draw of one queued model mesh (the sink of
// QoModelMeshDrawQueued, qocharmodel.h): nothing while the visibility
// override is 0 or for a mesh without its scene mesh and scene. The material
// is the scene's of the mesh's material number, that number first taken
// through the command's remap (entries outside the scene's table change
// nothing), then replaced by the command's table entry for its material
// slot (the flagged table for a material of the flagged variant, else the
// plain one) when that entry is set, then by the render overrides as for an
// instance (a material the filter mode leaves out draws nothing). Into the
// current private list or the material's own: a skinned command (kind 2
// with a palette) pushes the world record (140), a palette of one matrix per
// entry of the mesh's bone list, each the command's palette matrix of that
// joint times its world matrix (and with a previous palette, the previous
// ones after them, as for QoRndrSubmitSkinnedPart), and the mesh (179); any
// other the rigid submission with its previous matrix. A mirrored command is
// drawn between the mirror commands (171).
struct QoModelMeshCmd;
void QoRndrSubmitModelMesh(const QoModelMeshCmd* cmd);
// A draw record of the identity (178) and the part's blend record (181);
// the record's alpha is the fade clamped to 0 to 1.
void QoRndrSubmitBlendPart(QoDrawList* list, QoMaterial* material, const QoSceneMesh* part,
                           const QoMtx* world, float fade, uint32_t drawFlags);
// The rigid submission: the world record (140; current and previous world,
// the fade clamped to 0 to 1 in element [3][3]) and the mesh draw (147) when
// the mesh has a device mesh.
void QoSubmitRigid(const QoSceneMesh* part, const QoMtx* world, const QoMtx* previous,
                   QoMaterial* material, QoDrawList* list, float fade, uint32_t detail,
                   uint32_t drawFlags);

// The sampler the instance draw lights instances with.
QoIrradianceSampler* QoRndrInstanceSampler();

// ---------------------------------------------------------------------------
// The object draw

enum : int32_t {
    kQoObjectDrawPlain = 0,
    kQoObjectDrawWithPrevious = 2,
};

// Draws the handle's instance with the world matrix through the instance
// draw (QoRndrDrawInstance): 0 for an invalid handle or an instance not
// drawn, else 1. With mode 2 `previous` is the previous world of its rigid
// parts; the fade, when given, scales their alpha. The extra matrix is kept
// for the skinned draw.
int32_t QoObjectDraw(const QoHSpecial* handle, const QoMtx* matrix, int32_t mode,
                     const QoMtx* previous, const float* fade, uint32_t flags, const QoMtx* extra);
// Whether a material drawn by the object draw enters the shadow lists of
// the current view's lights: not with depth mode 1 or 3, with bit 7 of the
// draw flags, or while shadows are off (QoLightSettings).
bool QoObjectDrawCasts(const QoMaterial* material, uint32_t flags);
// Whether a static object's material enters a shadow view's caster lists:
// the material filter mode lets it be drawn, its caster class is 0 or 2, its
// further flags do not opt out (bit 7) and its depth mode is neither 1 nor 3.
bool QoSceneMaterialCastsShadow(const QoMaterial* material);

// What a faded instance draw sets while it draws: bit 0 of the draw flags,
// the fade-active word and the fade alpha.
extern uint32_t QoRndrDrawFlags;
extern int32_t QoRndrFadeActive;
extern float QoRndrFadeAlpha;

// ---------------------------------------------------------------------------
// Special draws: 0 for an invalid handle (first or third word zero).

// The frame blend the next special draws use: per record a blend between
// two frames of the special's animation and four words (128, 128, 128, 32
// for a plain draw). Set with the flag on, records and count are kept (at
// most kQoSpecialBlendMax) until they are set again or cleared (flag off).
struct QoSpecialBlend {
    float blend;    // weight of `frame`; 1 - blend goes to `nextFrame`
    int32_t spare;  // left 0
    int32_t nextFrame;
    int32_t frame;
    int32_t words[4];
};
constexpr int32_t kQoSpecialBlendMax = 8;
struct QoSpecialBlendState {
    int32_t on;
    int32_t count;
    QoSpecialBlend records[kQoSpecialBlendMax];
};
void QoSpecialSetDrawOverride(const QoSpecialBlend* records, int32_t count, int32_t on);
const QoSpecialBlendState* QoSpecialDrawOverride();

int32_t QoSpecialDraw(const QoHSpecial* handle, const QoMtx* matrix, uint32_t flags);
int32_t QoSpecialDrawPrev(const QoHSpecial* handle, const QoMtx* previous, const QoMtx* matrix);
int32_t QoSpecialDrawFull(const QoHSpecial* handle, const QoMtx* previous, const QoMtx* matrix,
                          const float* fade, uint32_t flags, const QoMtx* extra);
// The instance's matrix times `matrix`, drawn plainly.
int32_t QoSpecialDrawAt(const QoHSpecial* handle, const QoMtx* matrix);

// ---------------------------------------------------------------------------
// Scene draws

// QoScene::drawFlags bits.
enum : uint32_t {
    kQoSceneNoInstances = 0x1,  // only its static objects are drawn
    kQoSceneDrawn = 0x4,        // drawn this frame (scenes with a zone record)
    // The static objects' caster scan is cached (QoSceneStatics::casterFirst
    // and the two after it); kept for the scene's life.
    kQoSceneCasterCache = 0x2000,
};

// Draws the scene: render state from the template, static objects unless
// the zone record says they ran, then every visible instance on an enabled
// layer (and, with zone culling, in a seen zone) with its tint. Returns the
// number of instances drawn; 0 while scene drawing is off or the scene was
// drawn this frame.
int32_t QoSceneDraw(QoScene* scene);
// The instance loop of QoSceneDraw alone; 1 at once for a scene without
// instances, else the number drawn.
int32_t QoSceneDrawPlain(QoScene* scene);

// Global switches of the scene draws.
extern uint8_t QoSceneDrawEnabled;         // 0: QoSceneDraw draws nothing
extern uint8_t QoSceneZoneCullingEnabled;  // zone records hide instances and objects
// What every scene's render-state block is reset from before it is drawn.
extern uint8_t QoSceneRenderStateTemplate[kQoSceneRenderStateSize];

// Set: the current view keeps its light list when a camera is made current.
extern uint8_t QoRndrViewLocked;

// Switches on, template zeroed.
void QoSceneDrawResetForTests();
