// The runtime scene: what QoSceneBuild makes of a scene description
// (qoscenedesc.h) in one memory arena, and the per-frame animation of its
// tracks and texture animations.
//
// A scene is a chain of part records of one layout. The first part owns the
// shared blocks (materials, the draw block, tracks, animations); every later
// part copies the first part's pointers to them and owns only its locators,
// markers and links. Indices of the description become pointers here, names
// become pointers into the scene's name table (null for none) and empty
// arrays become null with a count of 0.
#pragma once

#include "davade/qocore/qomem.h"
#include "davade/qomath/qotypes.h"

#include <cstdint>

struct QoCharModel;
struct QoDrawCmd;
struct QoLightmapRecord;
struct QoMaterial;
struct QoRenderMesh;
struct QoSceneDesc;
struct QoSceneLoaded;
struct QoTexAnimSet;

// ---------------------------------------------------------------------------
// Instances

// Instance flag bits. Visibility sets and clears bits 1 and 9 together; the
// layer is in bits 26 and up.
enum : uint32_t {
    kQoInstanceVisible = 0x2,  // shown
    kQoInstanceFlag2 = 0x4,
    kQoInstanceFlag7 = 0x80,
    kQoInstanceVisiblePair = 0x202,
    kQoInstanceMoved = 0x400,  // its position changed this frame
    kQoInstanceFlag14 = 0x4000,
    kQoInstanceFlag15 = 0x8000,   // takes no part in animation
    kQoInstanceFading = 0x10000,  // drawn faded by the level in bits 17-24
    kQoInstanceFadeShift = 17,
    kQoInstanceFadeMask = 0xFFu << 17,
    kQoInstanceNoPointLighting = 0x2000000,  // never lit from the irradiance volumes
    kQoInstanceLayerShift = 26,
};

// A level of detail of an instance: its entries, each a scene material and
// the mesh (the part geometry) drawn with it, and a flag word.
enum : uint16_t {
    kQoLevelLit = 0x1,  // lit from the irradiance volumes at the instance
};
struct QoSceneMeshPart {
    int32_t mesh;               // index into the draw block's meshes, -1 for none
    int32_t materialCount;      // the level's entries
    const uint16_t* materials;  // indices into the scene's `materials`
    uint16_t flags = 0;
    // Per entry its mesh; null: every entry draws `mesh`.
    const uint16_t* meshes = nullptr;
};
// The mesh entry k of a level draws, -1 for none.
inline int32_t QoSceneLevelMesh(const QoSceneMeshPart* level, int32_t k) {
    return level->meshes ? int32_t(level->meshes[k]) : level->mesh;
}

// A placed instance of the scene.
struct QoSceneInstance {
    QoMtx matrix;      // its own matrix
    QoMtx baseMatrix;  // the matrix its animation starts from
    QoVec boundsMin;
    QoVec boundsMax;
    QoVec sphereCentre;
    float sphereRadius;
    uint32_t flags;
    int32_t visibilityIndex;  // its entry in the scene's per-instance arrays
    const QoMtx* anim;        // animation record: null or all bits set for none
    void* owner;              // for the game's use (the object it shows)
    int32_t animFrame;
    uint8_t moved;      // its position changed in a scene that tracks moves
    QoVec offset = {};  // added to its track's translation
    const char* name = nullptr;
    // Zero-terminated float list that selects the mesh part, and the parts.
    const float* partSelect = nullptr;
    const QoSceneMeshPart* meshParts = nullptr;
    int32_t meshPartCount = 0;
    uint16_t trackIndex = 0xFFFF;  // none
    uint16_t windSway[2] = {};
    uint16_t zone = 0;  // the zone it stands in (scenes with zones)
    uint8_t layer = 0;  // the level layer its model shows (the game sets it)
};

// Per-instance arrays of a scene.
enum : uint32_t {
    kQoSceneInfoVisibilityBytes = 0x1,  // the scene keeps a visibility byte per instance
    kQoSceneInfoTrackMoves = 0x2,       // instances whose position is set are marked moved
};
struct QoSceneSpecialEntry;
struct QoSceneInstanceInfo {
    uint32_t flags;
    uint8_t* visibility;  // bit 0 visible
    int32_t visibilityCount;
    float* overrides = nullptr;  // two floats per instance, or null
    float* floats = nullptr;     // one float per instance, or null
    QoMaterial** materials = nullptr;
    int32_t materialCount = 0;
    QoSceneSpecialEntry* defaultEntry = nullptr;  // or null
    QoSceneInstance* defaultInstance = nullptr;   // or null
    QoSceneInstance* instances = nullptr;         // the draw block's instances
    int32_t instanceCount = 0;
};

// ---------------------------------------------------------------------------
// A spline baked into scene data: its point count, its name and its points
// (three floats each). pointCapacity is how many points the points block
// holds; a count above it is refused by readers.
struct QoSceneSpline {
    uint16_t pointCount;
    const char* name;
    const float* points;
    int32_t pointCapacity;
};

// Specials and named arrays

struct QoSceneSpecialLink {
    void* first;    // the first element of the linked list
    void* current;  // the element reached so far
};

struct QoSceneSpecialEntry {
    QoSceneSpecialLink* link;             // null when the entry links nothing
    const char* name;                     // the special's name; null for none
    QoSceneInstance* instance = nullptr;  // the instance it places, or null
};

// An entry of the named-array table: `count` elements of `elementSize` (12)
// bytes.
struct QoSceneNamedArray {
    uint16_t count;
    uint16_t elementSize;
    const char* name;
    void* data;
};

// ---------------------------------------------------------------------------
// Animation

// Track flag bits.
enum : uint32_t {
    kQoTrackPlaying = 0x1,
    kQoTrackBackwards = 0x2,
    kQoTrackHeld = 0x4,
    kQoTrackLoop = 0x8,
    kQoTrackUseInstanceMtx = 0x20,
    kQoTrackSeqShift = 14,  // bits 14-21: the frame-sequence state (key reached)
    kQoTrackSeqMask = 0xFFu << 14,
    kQoTrackTableShift = 22,  // bits 22-31: frame-table entry number, 0 none
};

struct QoSceneTrack {
    QoMtx mtx;  // the current matrix
    float rate;
    float holdTime;
    float startTime;
    float time;
    uint32_t flags;
    float lastTime;
    uint16_t animIndex;      // into `anims`
    uint16_t instanceIndex;  // 0xFFFF: none
};

// A frame sequence: `keyCount` rising key frames, each with a byte value
// (bit 0: the instance is shown), over a clip of `frameCount` frames.
struct QoSceneFrameSeq {
    uint16_t keyCount;
    uint16_t frameCount;
    const float* times;
    const uint8_t* values;
};

// ---------------------------------------------------------------------------
// The draw block

// A material description of the scene. Flag bits 2, 3, 4, 5 and 7 hold the
// description's five switches in order.
enum : uint32_t {
    kQoSceneMtlTwoSided = 0x04,
    kQoSceneMtlAlphaBlend = 0x08,
    kQoSceneMtlAlphaTest = 0x10,
    kQoSceneMtlUnlit = 0x20,
    kQoSceneMtlLightmapped = 0x80,
};
struct QoSceneMtlRecord {
    const char* name;
    const char* shader;
    uint32_t flags;
    int32_t textures[4];  // texture-set indices, -1 none
    float colour[4];
    // A character model's material: its material slot (0 none) and variant
    // flags, given to the material (QoMaterial::mappingSlot, mappingFlags).
    uint8_t mappingSlot;
    uint8_t mappingFlags;
};

struct QoSceneMesh {
    const char* name;
    uint32_t format;  // vertex format word
    uint32_t stride;  // bytes a vertex
    uint32_t vertexCount;
    const uint8_t* vertices;
    uint32_t indexCount;
    const uint16_t* indices;
    int32_t material;  // scene material number
    // The device mesh the object draw pushes; null until one is made for it
    // (an instance part whose mesh has none pushes no draw).
    QoRenderMesh* renderMesh;
    // Its geometry kind (kQoGeom*) and, for skinned meshes, the joint of
    // each palette entry: at most boneCount bytes, ended early by 0xFF.
    uint8_t kind = 0;
    const uint8_t* bones = nullptr;
    uint32_t boneCount = 0;
    // The scene renderer's deformer of the mesh, or null.
    const void* deformer = nullptr;
};
// Geometry kinds of a mesh; any other kind is drawn rigid.
enum : uint8_t {
    kQoGeomSpecial = 143,  // the kind's own submission
    kQoGeomSkinned = 179,
    kQoGeomBlended = 181,
};

// A record the code-181 commands of the list are made from, and the draw
// record they point at.
struct QoSceneDrawDesc {
    uint32_t first;
    uint32_t second;
    uint32_t count;
    const QoSceneMesh* data;
};
struct QoSceneDrawRecord {
    uint32_t second;
    uint32_t first;
    uint32_t count;
    const QoSceneMesh* data;
};

struct QoSceneDrawBlock;
struct QoSceneNodeRef {
    QoSceneDrawBlock* draw;
    int32_t node;
};
struct QoSceneNode {
    const char* name;
    uint32_t flags;
    int32_t firstCommand;  // its commands in the draw list
    int32_t commandCount;
    QoSceneNodeRef refs[2];
};

// Static objects: per object a level-of-detail walk, a box, a flag byte.
struct QoSceneStaticLevel {
    uint16_t entryCount;
    uint16_t lightmap;
    const uint32_t* materialIndices;
    const uint32_t* commandIndices;
};
struct QoSceneStatics {
    QoDrawCmd* commands;
    int32_t commandCount;
    float* fades;  // two per object, or null
    QoSceneStaticLevel* levels;
    int32_t levelCount;
    int32_t levelTableLength;
    float* distances;      // levelTableLength
    float* drawDistances;  // levelTableLength
    QoVec4* bounds;        // centre, half-extents per object
    uint8_t* flags;        // one per object
    int32_t objectCount;
    uint32_t* materialUsage;  // one bit per scene material
    // The shadow casters' scan (valid while the scene's drawFlags hold
    // kQoSceneCasterCache): the table position and object index of the first
    // drawn object and the table position of the last (-1: none drawn).
    int32_t casterFirst;
    int32_t casterFirstObject;
    int32_t casterLast;
};

// Zones and portals.
struct QoSceneZone {
    const QoVec4* planes;
    const uint16_t* portals;
    uint8_t planeCount;
    uint8_t portalCount;
    uint32_t flags;
    uint8_t level;
};
struct QoScenePortal {
    QoVec4 plane;
    const QoVec* points;
    int16_t pointCount;
    uint16_t zoneBehind;
    uint16_t zoneFront;
    int8_t group;
    uint32_t state;  // bit 0 open
};

// The three kinds of light, as stored: 32-bit words.
//
// A light of the first kind (38 words) is what the scene's light list is
// made from (davade/qo3d/qoscenelights.h): words 0 to 15 its placement
// matrix (row 2 the direction it shines, row 3 its position), 16 to 31 room
// for the inverse, then whole numbers: 32 its kind (0 directional, 1 point,
// 2 spot), 33 to 35 its red, green and blue (0 to 255), 36 its range in
// metres, and 37 a packed word: bits 0 to 3 its mode (0 no shadows, 1 lit
// with shadows, 2 shadow only, 3 no shadows with a fade distance), bits 4
// to 7 its second mode word (2: the light is mirrored into the dynamic-light
// pool when the scene loads), bits 8 to 23 the offset of its name in the
// scene's name table (0: no name). The packed word stays below 2^24, so it
// survives the lights' preparation, which turns the whole numbers into
// floats.
constexpr int32_t kQoSceneLightKindWord = 32;
constexpr int32_t kQoSceneLightColourWord = 33;
constexpr int32_t kQoSceneLightRangeWord = 36;
constexpr int32_t kQoSceneLightPackedWord = 37;
struct QoSceneLightA {
    uint32_t words[38];
};
struct QoSceneLightB {
    uint32_t words[41];
};
struct QoSceneLightC {
    uint32_t words[40];
};
static_assert(sizeof(QoSceneLightA) == 152 && sizeof(QoSceneLightB) == 164 &&
              sizeof(QoSceneLightC) == 160);

constexpr int32_t kQoSceneRenderStateSize = 256;

// What the last portal-visibility pass over a scene left (qozone.h).
struct QoVolume;
constexpr int32_t kQoSceneMaxVolumes = 16;
constexpr uint16_t kQoSceneDefaultPortalDepth = 16;
struct QoSceneZoneFrame {
    QoVolume* volumes[kQoSceneMaxVolumes];  // this frame's clip volumes
    int32_t volumeCount;
    uint16_t cameraZone;   // 0xFFFF none
    uint16_t portalDepth;  // the largest number of portals the walk crosses
    // Reached zones whose own volume could not be made: seen whole.
    uint16_t openZones[kQoSceneMaxVolumes];
    int32_t openZoneCount;
    uint8_t culled;       // set: the volumes decide; clear: everything counts as seen
    uint32_t generation;  // the volume arena's, when the pass ran
};

struct QoSceneDrawBlock {
    QoDrawCmd* commands;  // the prebuilt list, native commands
    int32_t commandCount;
    QoMtx* matrices;
    int32_t matrixCount;
    QoLightmapRecord* lightmaps;  // what code-176 commands point at
    int32_t lightmapCount;
    QoSceneDrawDesc* drawDescs;  // what code-181 draw records come from
    int32_t drawDescCount;
    QoSceneInstance* instances;
    int32_t instanceCount;
    QoSceneNode* nodes;
    int32_t nodeCount;
    QoSceneMesh* meshes;
    int32_t meshCount;
    QoSceneMeshPart* meshParts;
    int32_t meshPartCount;
    uint8_t* renderState;  // kQoSceneRenderStateSize bytes, cleared
    uint8_t* visibility;   // ((nodeCount + 7) / 128 + 1) * 16 bytes
    int32_t visibilityBytes;
    QoSceneStatics statics;
    QoSceneZone* zones;
    int32_t zoneCount;
    QoScenePortal* portals;
    int32_t portalCount;
    QoSceneLightA* lightsA;
    int32_t lightACount;
    QoSceneLightB* lightsB;
    int32_t lightBCount;
    QoSceneLightC* lightsC;
    int32_t lightCCount;
    QoSceneZoneFrame zoneFrame;
};

// ---------------------------------------------------------------------------
// A part's own arrays

struct QoSceneLocator {
    const char* name;
    QoMtx matrix;
    uint8_t bytes[2];
};
struct QoSceneMarker {
    QoMtx matrix;
    const char* name;
    uint8_t byte;
};
struct QoSceneLink {
    QoSceneInstance* from;
    QoSceneInstance* to;
};

// ---------------------------------------------------------------------------
// The scene (one record per part)

constexpr int32_t kQoSceneVersion = 10;

struct QoScene {
    int32_t partIndex;
    QoSceneMtlRecord** materialRecords;
    int32_t materialCount;
    QoMaterial** materials;       // materialCount entries
    QoSceneNode** materialNodes;  // the node of each material, or null
    const char* nameTable;
    QoSceneDesc* description;
    QoSceneDrawBlock* draw;
    uint16_t trackCount;
    uint16_t animCount;
    QoSceneTrack* tracks;
    const void** anims;  // null entry: no curve data
    float animRate;
    QoTexAnimSet* texAnimSet;
    QoSceneFrameSeq* frameTable;
    int32_t frameTableCount;
    int32_t version;
    QoScene* nextPart;
    QoScene* firstPart;

    // The part's own arrays.
    const char* partName;
    QoSceneLocator* locators;
    int32_t locatorCount;
    QoSceneMarker* markers;
    int32_t markerCount;
    QoSceneLink* links;
    int32_t linkCount;

    // Specials and lookups.
    uint32_t staticFlags;  // non-zero: the scene's specials are static
    QoSceneSpecialEntry* specials;
    int32_t specialCount;
    QoSceneInstanceInfo* instanceInfo;  // null for none
    QoSceneNamedArray* namedArrays;
    int32_t namedArrayCount;
    // The keyed level curves (null until a loader attaches them), and the
    // locator-number table: per locator number the index of its special
    // entry, 255 none (from the file's character section; null for none).
    const void* curveTable;
    const uint8_t* nameBytes;
    int32_t nameByteCount;
    // The engine side of a scene loaded from a file (qosceneload.h), or null.
    QoSceneLoaded* loaded;
    // Scene draw state (kQoSceneNoInstances, kQoSceneDrawn).
    uint32_t drawFlags;
    // The splines baked into the scene (null until a loader attaches them).
    const QoSceneSpline* splines;
    int32_t splineCount;
    // The physics data prepared beside the scene (the physics library's data
    // header), or null; the engine only keeps it for the game.
    void* physicsData;
    // The joint-remap table of format version 4 on (one byte a joint), or
    // null.
    const uint8_t* jointRemap;
    // The character model (qocharmodel.h): null without a skeleton. Every
    // part shares the first part's.
    QoCharModel* charModel;
};

// Builds the scene from the description with the allocator: every block is
// taken through it (callbacks: alloc(size, 16); arena: rounded up to 16 and
// refused at the arena end). Every count, index, name offset and operand of
// the description is checked; any failure returns null (blocks already
// taken from an arena are only forgotten; callback blocks are freed).
QoScene* QoSceneBuild(QoSceneDesc* description, const QoAllocator* allocator);

// Releases the description's arrays through their allocators.
void QoSceneDescFree(QoSceneDesc* description);

// The global animation override for tracks (0: none).
void QoSceneSetAnimOverride(float factor);
float QoSceneGetAnimOverride();

// Advances the scene's texture-animation set and tracks by dt; returns the
// scene. A null scene does nothing.
QoScene* QoSceneUpdateAnims(QoScene* scene, float dt);

void QoSceneResetForTests();
