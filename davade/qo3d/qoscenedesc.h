// The scene description: what the scene reader (qosceneread.h) yields from a
// scene file and QoSceneBuild (qoscene.h) turns into a QoScene.
//
// Every array is an engine array over the reader's allocator. Names are
// offsets into the name table (0: none); references between arrays are
// element numbers. Nothing here has been checked against anything else: the
// reader checks each record's own sizes, the build checks every number
// against the array it indexes.
#pragma once

#include "davade/qocore/qoarray.h"
#include "davade/qomath/qotypes.h"

#include <cstdint>

constexpr uint32_t kQoSceneNone = 0xFFFFFFFFu;

// A part: its name and the ranges of the shared locator, marker and link
// arrays that it owns.
struct QoScenePartDesc {
    uint32_t name;
    uint32_t locatorFirst, locatorCount;
    uint32_t markerFirst, markerCount;
    uint32_t linkFirst, linkCount;
};

// A material description: five switches (two-sided, alpha blend, alpha test,
// unlit, lightmapped), texture-set indices (-1 none), colour.
struct QoSceneMtlDesc {
    uint32_t name;
    uint32_t shader;
    uint8_t switches[5];
    int32_t textures[4];
    float colour[4];
};

// A mesh: its format words and ranges of the vertex bytes and 16-bit indices.
struct QoSceneMeshDesc {
    uint32_t name;
    uint32_t format;
    uint32_t stride;
    uint32_t vertexCount;
    uint32_t vertexOffset;  // byte offset into vertexData
    uint32_t indexCount;
    uint32_t indexFirst;                    // element number in indexData
    uint32_t material;                      // scene material number, kQoSceneNone for none
    uint32_t kind = 0;                      // geometry kind (a byte)
    uint32_t boneFirst = 0, boneCount = 0;  // its bone-index bytes in meshBones
};

// A mesh part (a level of detail): a mesh, a range of the shared 16-bit
// material numbers, its flag word (16 bits) and, unless partFirst is
// kQoSceneNone, a range of as many mesh numbers in meshPartMeshes.
struct QoSceneMeshPartDesc {
    uint32_t mesh;  // kQoSceneNone for none
    uint32_t materialFirst;
    uint32_t materialCount;
    uint32_t flags = 0;
    uint32_t partFirst = kQoSceneNone;
};

struct QoSceneInstanceDesc {
    QoMtx matrix;
    QoMtx baseMatrix;
    QoVec boundsMin;
    QoVec boundsMax;
    QoVec sphereCentre;
    float sphereRadius;
    QoVec offset;
    uint32_t name;
    uint32_t flags;
    uint32_t track;                             // kQoSceneNone for none
    uint32_t partSelectFirst, partSelectCount;  // floats of partSelects (zero-terminated)
    uint32_t meshPartFirst, meshPartCount;
    uint16_t windSway[2];
};

// An animation: a byte range of animData holding one sampled animation.
struct QoSceneAnimDesc {
    uint32_t offset;
    uint32_t size;  // 0: no curve data
};

struct QoSceneTrackDesc {
    float rate;
    float holdTime;
    float startTime;
    float time;
    uint32_t flags;
    uint32_t anim;
    uint32_t instance;  // kQoSceneNone for none
};

// A frame sequence: a range of the shared key times and key bytes.
struct QoSceneFrameSeqDesc {
    uint32_t keyFirst;
    uint32_t keyCount;
    uint32_t frameCount;
};

// A draw-list command as stored: code, kind and a 32-bit operand.
struct QoSceneCmdDesc {
    uint8_t code;
    uint8_t kind;
    uint32_t operand;
};

struct QoSceneLightmapDesc {
    int32_t kind;
    int32_t textures[3];
    float offset[4];
    int32_t word;
};

struct QoSceneDrawDescDesc {
    uint32_t first;
    uint32_t second;
    uint32_t count;
    uint32_t mesh;
};

struct QoSceneNodeDesc {
    uint32_t name;
    uint32_t flags;
    uint32_t firstCommand;
    uint32_t commandCount;
};

struct QoSceneLocatorDesc {
    uint32_t name;
    QoMtx matrix;
    uint8_t bytes[2];
};
struct QoSceneMarkerDesc {
    QoMtx matrix;
    uint32_t name;
    uint8_t byte;
};
struct QoSceneLinkDesc {
    uint32_t from;  // instance numbers
    uint32_t to;
};

struct QoSceneSpecialDesc {
    uint32_t name;
    uint32_t instance;  // kQoSceneNone for none
};

struct QoSceneNamedArrayDesc {
    uint32_t name;
    uint32_t count;       // elements of 12 bytes
    uint32_t dataOffset;  // byte offset into namedData
};

// Material list: for each scene material its description and node.
struct QoSceneMtlRefDesc {
    uint32_t description;
    uint32_t node;  // kQoSceneNone for none
};

// Static objects: the command table, per level a range of the shared material
// and command indices, and per object its flag byte, box and (with fading)
// two fade distances.
struct QoSceneStaticLevelDesc {
    uint32_t lightmap;
    uint32_t first;
    uint32_t count;
};

struct QoSceneZoneDesc {
    uint32_t planeFirst, planeCount;    // planes of zonePlanes
    uint32_t portalFirst, portalCount;  // entries of zonePortals
    uint32_t flags;
    uint32_t level;
};
struct QoScenePortalDesc {
    QoVec4 plane;
    uint32_t pointFirst, pointCount;  // points of portalPoints
    uint32_t zoneBehind, zoneFront;
    int32_t group;
    uint32_t state;
};

// Texture-animation set: records with ranges of the shared channels and
// texture handles.
struct QoSceneTexAnimChannelDesc {
    uint32_t value;
    int16_t start;
    int16_t length;
    uint8_t active;
    uint8_t flags;
    int8_t kind;
};
struct QoSceneTexAnimRecDesc {
    uint32_t key;
    int16_t materials[4];
    int16_t id;
    uint32_t channelFirst, channelCount;
    uint32_t textureFirst, textureCount;
    uint16_t kindCounts[11];
};

// The engine-side tables read after the texture-animation set, which the
// scene load (qosceneload.h) fixes up: the texture set's entries (their DDS
// data follow the body in the file), the 16-bit remap table of texture-set
// indices, the linked records and the extra table.
struct QoSceneTexEntryDesc {
    uint8_t present;  // 0: the entry has no data in the file
    int32_t width, height, format, levels;
    uint32_t flags;     // bit 3 cube map, bit 31 a texture the scene does not own
    uint32_t dataSize;  // its bytes in the file, the 128-byte header included
    uint32_t words[3];  // sampler descriptor, border colour, layout word
};
struct QoSceneLinkedDesc {
    uint32_t first;  // its range of the remap table
    uint16_t count;
    uint8_t flags;
    uint32_t material;    // scene material number
    uint32_t shaderType;  // name offset of its shader type
};
struct QoSceneExtraRecDesc {
    uint32_t first, count;  // its range of extraIndices
};

// The character model (optional, after the rest of the body): its header
// (zero or one record), the skeleton's joints, per joint its skinning-matrix
// index (255 none), the modifier remap (joint id -> joint, 255 none), one
// joint entry per locator of the first part, the mesh layers (scene mesh
// numbers, kQoSceneNone for none), the sub-models (part numbers) and the
// variant table's bytes; then, each optional, the joints' names (name
// offsets, one per joint), the material slots (one per material
// description) and the locator-number table.
struct QoSceneCharHeaderDesc {
    uint32_t variantTableWord;
    uint8_t mirror;
    QoVec boundsMin, boundsMax;
};
struct QoSceneCharJointDesc {
    QoMtx bind;
    QoMtx inverseBind;  // model space to the joint's bind space
    uint8_t parent;     // 255 root
    uint8_t flags;
    uint8_t group;
};
struct QoSceneCharLocatorDesc {
    uint8_t joint;  // 255: the model's root
    QoMtx offset;
};
struct QoSceneCharLayerDesc {
    uint32_t skinnedA;
    uint32_t skinnedB;
};
// The material slot (body, head, hat and so on; 0 none) of a material
// description, which the character definition's material mappings replace,
// and its variant flags.
struct QoSceneCharMtlSlotDesc {
    uint8_t slot;
    uint8_t flags;
};

struct QoSceneDesc {
    QoAllocator allocator;  // the record the arrays allocate through
    uint32_t version;
    float animRate;
    uint32_t boundsWords[2];
    QoVec bounds[2];      // the scene's box: minimum, maximum
    QoArray<char> names;  // the name table; offset 0 is the empty name
    QoArray<QoScenePartDesc> parts;
    QoArray<QoSceneMtlDesc> materialDescs;
    QoArray<QoSceneMtlRefDesc> materials;
    QoArray<QoSceneMeshDesc> meshes;
    QoArray<uint8_t> vertexData;
    QoArray<uint16_t> indexData;
    QoArray<uint8_t> meshBones;
    QoArray<QoSceneMeshPartDesc> meshParts;
    QoArray<uint16_t> meshPartMaterials;
    QoArray<uint16_t> meshPartMeshes;
    QoArray<QoMtx> matrices;
    QoArray<QoSceneInstanceDesc> instances;
    QoArray<float> partSelects;
    QoArray<QoSceneAnimDesc> anims;
    QoArray<uint8_t> animData;
    QoArray<QoSceneTrackDesc> tracks;
    QoArray<QoSceneFrameSeqDesc> frameSeqs;
    QoArray<float> frameKeyTimes;
    QoArray<uint8_t> frameKeyValues;
    QoArray<QoSceneCmdDesc> commands;
    QoArray<QoSceneLightmapDesc> lightmaps;
    QoArray<QoSceneDrawDescDesc> drawDescs;
    QoArray<QoSceneNodeDesc> nodes;
    QoArray<QoSceneLocatorDesc> locators;
    QoArray<QoSceneMarkerDesc> markers;
    QoArray<QoSceneLinkDesc> links;
    QoArray<QoSceneSpecialDesc> specials;
    QoArray<QoSceneNamedArrayDesc> namedArrays;
    QoArray<uint8_t> namedData;
    // Static objects.
    QoArray<QoSceneCmdDesc> staticCommands;
    QoArray<QoSceneStaticLevelDesc> staticLevels;
    QoArray<uint32_t> staticMaterialIndices;
    QoArray<uint32_t> staticCommandIndices;
    QoArray<float> staticDistances;
    QoArray<float> staticDrawDistances;
    QoArray<QoVec4> staticBounds;  // two per object
    QoArray<uint8_t> staticFlags;  // one per object
    QoArray<float> staticFades;    // two per object, or empty
    // Zones and portals.
    QoArray<QoSceneZoneDesc> zones;
    QoArray<QoVec4> zonePlanes;
    QoArray<uint16_t> zonePortals;
    QoArray<QoScenePortalDesc> portals;
    QoArray<QoVec> portalPoints;
    // Lights.
    QoArray<uint32_t> lightsA;  // 38 words a light
    QoArray<uint32_t> lightsB;  // 41 words a light
    QoArray<uint32_t> lightsC;  // 40 words a light
    // Texture-animation set (present when texAnimVersion is not 0).
    uint32_t texAnimVersion;
    QoArray<QoSceneTexAnimRecDesc> texAnimRecs;
    QoArray<QoSceneTexAnimChannelDesc> texAnimChannels;
    QoArray<int16_t> texAnimTextures;
    // Engine-side tables (present from the "TSET" chunk on).
    QoArray<QoSceneTexEntryDesc> texEntries;
    QoArray<uint16_t> remap;
    QoArray<QoSceneLinkedDesc> linked;
    uint32_t extraVersion;  // 0: no extra table
    QoArray<QoSceneExtraRecDesc> extraRecs;
    QoArray<uint16_t> extraIndices;
    // Character model (present when the body ends with the "CHRM" section).
    QoArray<QoSceneCharHeaderDesc> charHeader;
    QoArray<QoSceneCharJointDesc> charJoints;
    QoArray<uint8_t> charJointToMatrix;
    QoArray<uint8_t> charRemap;
    QoArray<QoSceneCharLocatorDesc> charLocators;
    QoArray<QoSceneCharLayerDesc> charLayers;
    QoArray<uint32_t> charSubModels;
    QoArray<uint8_t> charVariantTable;
    QoArray<uint32_t> charJointNames;                   // empty: no names
    QoArray<QoSceneCharMtlSlotDesc> charMaterialSlots;  // empty: no slots
    // The numbered locators: per locator number (at most 256) the index of
    // its special record, 255 none; empty: the model numbers no locators.
    QoArray<uint8_t> locatorNumbers;
};
