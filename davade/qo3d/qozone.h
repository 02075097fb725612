// Zones, portals and clip volumes.
//
// A scene may be cut into convex zones joined by portals (QoSceneZone and
// QoScenePortal in qoscene.h). Once a frame QoScenePortalVisibility finds
// the zone that holds the camera, builds the screen volume and walks through
// open portals, building for every zone it reaches convex clip volumes
// (planes through the eye, normals inward: inside is a.x + b.y + c.z + d >= 0)
// carved from a per-frame arena. Objects of a zone are then tested against
// that zone's volumes. Independently, a box tree of instances can be walked
// against the main camera, marking each instance with a 2-bit state.
//
// Whatever cannot be built (the arena or a scene's volume list is full) makes
// the pass see more, never less: the zone concerned counts as seen whole.
#pragma once

#include "davade/qo3d/qoscene.h"
#include "davade/qomath/qotypes.h"

#include <cstdint>

struct QoCamera;

constexpr uint16_t kQoNoZone = 0xFFFF;

// Zone flag bits.
enum : uint32_t {
    kQoZoneOverlaps = 0x1,  // may overlap other zones
    kQoZoneReached = 0x4,   // reached by this frame's visibility pass
};
// Portal state bits.
enum : uint32_t {
    kQoPortalOpen = 0x1,
};

// The zone holding the point, or kQoNoZone (also for no scene or no point).
// Overlapping zones are told apart by the side of a portal they share.
uint16_t QoSceneFindZone(const QoScene* scene, const QoVec* point);
// The zone count, 0 for no scene.
uint16_t QoSceneZoneCount(const QoScene* scene);
// Every portal of the group: open sets state bit 0, 0 clears the whole state.
void QoScenePortalSetOpen(QoScene* scene, int32_t group, int32_t open);
// Sets state bits 0 and 1 of every portal.
void QoScenePortalOpenAll(QoScene* scene);
// The largest number of portals the visibility walk crosses.
void QoSceneSetPortalDepth(QoScene* scene, int32_t depth);

// ---------------------------------------------------------------------------
// Volumes

constexpr int32_t kQoVolumeArenaSize = 12288;

struct alignas(16) QoVolume {
    // The first eight planes by fours: [group][x, y, z, d][plane]; entries
    // without a plane hold the view plane.
    float soa[2][4][4];
    QoVec4* planes;  // planeCount planes, 16-byte aligned, after the header
    QoVec boundsMin, boundsMax;  // screen bounds (x, y), -1..1 up and right
    int16_t planeCount;
    int16_t key;  // the zone it belongs to, -2 for the screen volume
};
constexpr int16_t kQoVolumeScreenKey = -2;

// Puts the arena cursor back to its start (once a frame, before volumes are
// built). Every earlier volume is gone: scenes passed before count as seen
// whole until their next pass, and new volumes join no scene's list until
// then.
void QoVolumeArenaReset();
// Carves a volume with room for the planes (count 0) and appends it to the
// current scene's volume list (the scene of the last visibility pass). Null,
// with a warning, when the arena or the list is full.
QoVolume* QoVolumeNew(int32_t planeCount);
// Carves and appends a copy of the volume (header and planes).
QoVolume* QoVolumeCopy(const QoVolume* volume);
// Refreshes the grouped copies from the first min(8, count) planes.
void QoVolumeSetSoA(QoVolume* volume);
// Sets the eye, camera matrix and view plane (the camera's forward axis
// through the eye) the volume builders and tests use; the visibility pass
// sets them from the active camera.
void QoVolumeSetView(const QoCamera* camera);
// Four planes through the eye bounding the view rays through the screen
// rectangle (-1..1, y up) of the active camera; the rectangle becomes the
// screen bounds.
QoVolume* QoVolumeFromRect(const QoVec* minimum, const QoVec* maximum, int32_t key);
// One plane through the eye and each edge of the portal's (convex) polygon,
// wound either way; null for a portal of fewer than three points.
QoVolume* QoVolumeFromPortal(const QoScenePortal* portal, int32_t key);
// The polygon's corners projected by the active camera, their minimum and
// maximum clamped to the screen rectangle. A corner at or behind the eye
// gives the whole screen rectangle.
void QoPortalScreenBounds(const QoScenePortal* portal, QoVec* minimum, QoVec* maximum);

// 0 outside, 1 inside, 2 crossing. A sphere touching a plane from outside
// crosses.
int32_t QoVolumeSphereTest(const QoVec4* sphere, const QoVolume* volume);
// 0 outside, 1 otherwise.
int32_t QoVolumeBoxTest(const QoVec* centre, const QoVec* halfExtents, const QoVolume* volume);
// The portal from zone z towards zone o: 0 hidden, 1 inside, 2 crossing.
int32_t QoVolumePortalTest(const QoScenePortal* portal, const QoVolume* volume,
                           const QoScene* scene, int32_t zone, int32_t otherZone);

// 1 when the scene has no portals, the last pass did not cull, the zone is
// seen whole or one of this frame's volumes has the key; else 0.
int32_t QoSceneHasVolume(const QoScene* scene, int32_t key);
// 1 in the cases of QoSceneHasVolume but the last, or when the key is the
// camera's zone; else the first non-zero sphere test over the volumes with
// the key, or 0.
int32_t QoSceneSphereVisible(const QoScene* scene, const QoVec* centre, float radius,
                             int32_t key);
// 0 when the rectangles (x, y) do not overlap with positive area (out left
// alone), else 1 and the overlap.
int32_t QoRectIntersect(QoVec* outMin, QoVec* outMax, const QoVec* aMin, const QoVec* aMax,
                        const QoVec* bMin, const QoVec* bMax);

// ---------------------------------------------------------------------------
// Cameras and switches

// The override camera of these operations (a whole copy); cleared, the main
// camera is the active one.
void QoRndrSetCullCamera(const QoCamera* camera);
void QoRndrClearCullCamera();
QoCamera* QoRndrGetCullCamera();
// Portal culling (on at start); returns the previous setting.
int32_t QoRndrSetPortalCulling(int32_t on);
int32_t QoRndrGetPortalCulling();
// A point looked up instead of the eye for the camera's zone (copied; null
// drops it).
void QoRndrSetVisPoint(const QoVec* point);

// ---------------------------------------------------------------------------
// Instance states and the pass

constexpr int32_t kQoVisMaxInstances = 2500;
// Instance n's 2-bit state is bits 2(n mod 4) of byte n / 4: 0 hidden,
// 1 inside, 2 crossing (all bits set: not culled).
extern uint8_t QoVisStates[kQoVisMaxInstances / 4];

// ORs the state into the entry of each listed instance; indices at or past
// kQoVisMaxInstances are skipped.
void QoVisMark(int32_t count, uint8_t* states, const uint16_t* instances, int32_t state);

// The portal-visibility pass over the scene (a scene with zones and
// portals; others are left alone). Clears the scene's drawn flag and the
// instance states, finds the camera's zone, builds the screen volume and
// walks breadth-first through open portals: a portal wholly inside the
// volume it is seen through gives the zone beyond a portal volume, one that
// crosses it a rectangle volume of the overlap of their screen bounds. Each
// zone is walked once through every portal it is reached by, at most the
// scene's portal depth away and at most 16 zones; the portal just come
// through is not walked back. A zone whose volume cannot be made counts as
// seen whole and is walked on through the volume it was seen through. Then
// each instance of the scene (up to kQoVisMaxInstances) gets the sphere
// test of its bounds against its zone. Everything counts as seen (states
// all set) while portal culling is off or the camera is in no zone.
void QoScenePortalVisibility(QoScene* scene);

// ---------------------------------------------------------------------------
// Instance box tree

struct QoSceneTreeNode {
    QoVec boxMin, boxMax;
    float farDistance;
    const QoSceneTreeNode* const* children;
    int32_t childCount;
    const uint16_t* subtreeInstances;  // every instance below the node
    int32_t subtreeCount;
    const uint16_t* ownInstances;  // the instances stored at the node
    int32_t ownCount;
};

constexpr int32_t kQoSceneTreeMaxDepth = 128;

// Draws the outlines of the nodes the walk decides on.
extern int32_t QoSceneTreeDebug;

// Walks the tree depth-first against the main camera: a node outside is
// skipped, one inside marks its subtree 1, one crossing marks its own
// instances 2 and is descended. Below kQoSceneTreeMaxDepth (or when the
// walk's budget of nodes runs out) the subtree is marked crossing.
void QoSceneTreeCull(uint8_t* states, const QoSceneTreeNode* root, int32_t enable);

enum : uint32_t {
    kQoTreeHolderCulled = 0x4,  // QoVisStates hold the tree's verdict
};
struct QoSceneTreeHolder {
    const QoSceneTreeNode* tree;
    uint32_t flags;
};
// Runs the walk into QoVisStates when the holder has a tree and portal
// culling is on (setting kQoTreeHolderCulled), else clears the flag.
void QoSceneTreeCullInstances(QoSceneTreeHolder* holder);

void QoZoneResetForTests();
