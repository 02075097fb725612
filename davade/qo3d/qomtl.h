// Materials: the material record, the material system (creation in groups,
// each material's render list, the per-frame usage and the sort-layer lists),
// the finalising step after a material's settings change and the creators of
// the built-in materials.
//
// The material system. QoMtlInitEx gives it room for a number of materials.
// Every material belongs to one of kQoMtlGroups groups, the group current
// when it was created (QoMtlSetCreateGroup, each thread its own). A group keeps its members in
// creation order, a flags word (kQoMtlGroupPrimitiveDraws: primitive draws
// were pushed this frame) and a usage bitmap with one bit per member: set
// when the member's render list received commands this frame. Each material
// has its own render list (QoRenderList: group, index in the group, lighting
// record, draw list). Draw code asks for a material's list with QoMtlUseList,
// which marks it used and, the first time in a frame, starts it with the
// set-material command (128) and a marker (135). At the end of a frame's
// building, QoMtlBuildLayerLists chains the used lists into the sort-layer
// sub-lists 136 (opaque), 159 (blended or alpha-tested) and 182 (late), in
// that order, group by group and member by member; the pass builder walks the
// groups the same way. QoMtlFrameReset (run when the render buffer turns
// over) empties the used lists, the bitmaps and the groups' flags.
//
// Main thread only; the render thread reads materials while it replays a
// frame, and the main thread does not change materials in use.
#pragma once

#include <cstdint>

#include "davade/qo3d/qodrawlist.h"
#include "davade/shaderBuilder/qoshaderattr.h"
#include "davade/shaderBuilder/qoshaderconst.h"

struct QoMaterial;

constexpr int32_t kQoMtlGroups = 16;
constexpr int32_t kQoMtlShaderIds = 4;
constexpr uint16_t kQoMtlNoShader = 1000;  // ids above name no shader object

// Sort layers (also the codes of their sub-lists).
enum : int32_t {
    kQoMtlLayerOpaque = 136,
    kQoMtlLayerBlended = 159,
    kQoMtlLayerLate = 182,
};

// Group flags.
enum : uint32_t {
    kQoMtlGroupPrimitiveDraws = 0x2,
    kQoMtlGroupAnimated = 0x4,  // a member has a texture-coordinate animation (qomtlanim.h)
};

// QoMtlCreate options.
enum : uint32_t {
    kQoMtlCreateUnlit = 0x1,  // the render list has no lighting record
};

struct QoRndrStateRecord;  // qorenderstate.h

// What a render list's draws were last given: the lighting and fog change
// counts of the render-state record, and the frame.
// What a draw list was last brought up to: per command group the version
// of the render state's group it was given (lights, camera, fog, fade,
// mirroring, vertex groups, parameter record), the state's overall change
// count, and the frame.
enum : int32_t {
    kQoSyncLights = 0,
    kQoSyncCamera,
    kQoSyncFog,
    kQoSyncFade,
    kQoSyncMirror,
    kQoSyncGroups,
    kQoSyncParams,
    kQoSyncGroupCount,
};
struct QoLightingCache {
    uint16_t versions[kQoSyncGroupCount];
    int32_t overall;
    uint32_t frame;
};

struct QoRenderListMtlState;  // qorenderlist.h

// A render list: a material's own (made with the material), or a private one
// opened for the frame (QoRenderListOpen, davade/qo3d/qorenderlist.h), which
// also has an owner, a material state, and the list opened before it.
struct QoRenderList {
    int16_t group;
    int16_t index;             // in its group
    QoLightingCache lighting;  // the lighting its draws were last given
    uint8_t lit;               // 0 for a material created unlit
    uint8_t screenSpace;       // drawn with the 2-D pass's view: given no camera block
    QoDrawList list;
    QoMaterial* material;
    const void* owner;            // private lists: the record that owns the list
    QoRenderListMtlState* state;  // private lists: their material state
    QoDrawList* drawList;         // private lists: &list
    QoRenderList* next;           // private lists: the list opened before this one
    // The lightmap value the static-object pass last pushed into the list,
    // valid in frame lightmapFrame (QoMtlFrameSerial) only.
    uint32_t lightmap;
    uint32_t lightmapFrame;
};

struct QoMtlGroup {
    uint32_t flags;
    uint32_t* usage;  // one bit per member
    QoMaterial** members;
    int32_t count;
};
extern QoMtlGroup QoMtlGroups[kQoMtlGroups];

// The shader inputs of the attribute block that the render-state code reads
// (the builder's part is QoShaderAttr); copied together with it.
struct QoMtlShaderInputs {
    uint32_t attrFlags;    // 0x200: the lighting bits of the depth byte are cleared
    float stencilValue;    // percent, 0 to 100
    int32_t videoWord;     // 1 for video materials
    uint8_t attrA;         // bits 3-5 the texture-use mode
    uint8_t attrB;         // bit 4 forces the blended layer; bit 1 the second depth family
    uint8_t attrC;         // bit 4 forces the blended layer
    int32_t textured;      // set by QoMtlUpdate
    uint8_t options[6];    // O1 to O6
    uint8_t furtherFlags;  // bits 0-1 the depth family, bit 4 fog, bit 7 no shadows
    float envRotation[3];  // degrees; 0, 0, 0: none
    int32_t furtherInput;
    uint8_t featureByte;  // bit 6: QoMtlShaderAttrDefaults fixes the shading parameters
    float shadingParams[6];
    uint8_t shadingFlags[3];
    float layerBias[kQoShaderLayers];    // mip-map bias of each layer
    int32_t layerKind[kQoShaderLayers];  // texture kind of each layer
};

// What the render thread's material set-up reads beyond the fields above.
struct QoMtlSetupInputs {
    uint8_t shaderOptions;    // bit 4 built-in shaders; bits 0-1 the motion amount; bit 1 shadow
    uint8_t builtinFeatures;  // feature byte of the built-in shaders
    uint8_t specialPassOption;
    uint8_t motion;            // may draw in the velocity pass
    int32_t texture2;          // second texture handle
    int32_t stageTextures[2];  // stages 1 and 2 above shader level 5
    int32_t extraMap;          // stage 2 of the built-in path
    uint32_t extraColours[2];  // engine colour words
    uint32_t extraColourStamps[2];
    float param;  // the fog-like parameter of the second extra colour
    uint32_t paramStamp;
    uint8_t paramToConst2;  // below shader level 3 also upload constant 2
    float filterLevel;      // mip-map bias
    float filterLevel2;     // the second filter value
    uint8_t blendFields;    // two 2-bit fields: bits 0-1 source, 2-3 destination
    float motionAmount;
    uint8_t acceptsConstBlock;
    uint32_t drawFlags[2];
    uint8_t forceDepthShader;  // a draw flag: draw with the depth shaders
};

// The texture-coordinate animation of one layer (QoMtlAnimUpdate,
// qomtlanim.h): U and V types (1 frozen, 2 scroll, 3 sine, 4 cosine), speeds
// and amplitudes; `empty` is -1 while the layer has none.
struct QoMtlUvAnim {
    uint8_t uType;
    uint8_t vType;
    float uSpeed;
    float vSpeed;
    float uAmplitude;
    float vAmplitude;
    int32_t empty;
};

struct QoMaterial {
    uint16_t shaderIds[kQoMtlShaderIds];
    QoShaderAttr shaderAttr;
    QoMtlShaderInputs inputs;
    uint8_t copyByte;  // low three bits kept by QoMtlCopy
    uint8_t copyByte2;
    uint8_t blendByte;  // bits 0-3 blend mode; bits 4-5 text (and filter) mode
    uint8_t depthByte;  // bits 6-7 depth mode; 4-5 cull mode; 0-3 lighting bits
    uint8_t alphaByte;  // bits 0-3 flags; bits 4-6 alpha-test mode
    uint8_t alphaRef;
    uint8_t passByte;   // bit 0 forces the blended layer
    uint8_t flagsByte;  // bit 1 unlit clone; bit 3 alpha-tested cutout
    uint16_t optionWord;
    QoRenderList* renderList;
    int32_t sortLayer;
    float r, g, b;
    float alpha;
    int32_t textureHandle;  // 0 none
    int32_t colourWrite;
    uint8_t kind;  // 168 video, 151 screen texture, 175 and 176 built-in kinds
    uint8_t kind2;
    uint16_t kindOption;

    // What the shader builder reads.
    uint8_t opacityBits;      // three bits; 1 means fully opaque
    uint8_t deferredClass;    // two bits; 0 and 2 allow deferred and depth output
    uint8_t noMrtBlend;       // no blending into the extra render targets
    uint8_t alphaTested;      // the alpha-test flag
    int32_t overrideTexture;  // may stand in for layer 0's texture
    int32_t motionBlurSamples;
    uint8_t previousPosition;   // the previous world position is computed
    uint8_t use2dW;             // 2-D w in the vertex program
    uint8_t perspectiveDivide;  // perspective divide in the vertex program
    uint8_t forcePs20;          // pixel programs of level 2 compile for ps_2_0
    // What the shader manager's simplification reads below level 6: the
    // environment maps the material has (0 or less drops the cube map) and
    // its lightmap textures (any drops it unless the lightmap is smooth).
    int32_t envMapCount;
    int32_t lightmapCount;
    // The shader feature mask: the SHADER_PASS_ flags it asks for; 0: deferred.
    int32_t passFlags;
    uint8_t status;  // bit 0 survives QoMtlReset
    // Particle drawing: the description's flags byte of the last draw, and
    // the pass bits (0x2 and 0x4 set, 0x1 clear once chosen for particles).
    uint8_t particleFlags;
    uint8_t particlePass;

    // The values of its generated shader's per-material constants.
    QoShaderConstValues constValues;
    QoMtlSetupInputs setup;
    // What scene texture animations write beyond the attribute block's
    // layer textures: the further texture slots (0 for kinds 5 and 10, 1 to
    // 4 for kinds 6 to 9) and two texture-coordinate offsets per layer.
    int32_t animTextures[5];
    float layerUvOffset[kQoShaderLayers][2];
    // What the instance draw reads (QoRndrDrawInstance): the three filter
    // bytes of the material filter modes and the override layer (0: none) of
    // the per-layer material overrides.
    uint8_t filterBytes[3];
    uint8_t overrideLayer;
    // Texture-coordinate animation: per layer (all empty after QoMtlReset);
    // the layer group, whose bit (low 5 bits) in the frozen-group mask stops
    // it; two static bytes, either of them 1 stopping it too.
    QoMtlUvAnim uvAnim[kQoShaderLayers];
    uint8_t layerGroup;
    uint8_t staticBytes[2];
    // A character model's material: its material slot (body, head, hat and
    // so on; 0 none) and its variant flags (kQoMtlFlaggedVariant).
    uint8_t mappingSlot;
    uint8_t mappingFlags;
    // The material a particle draw takes in this one's place (null: none);
    // the kind-7 particle material names the screen-copy material here.
    QoMaterial* linkedMaterial;
    // A scalar animation parameter scripts and bosses drive (0.2 to 5.0
    // once set; 0 after QoMtlReset).
    float animScalar;
};

// The variant bit of a character model material's flags: materials of the
// flagged variant and plain ones of one slot get their own replacement.
constexpr uint8_t kQoMtlFlaggedVariant = 0x02;

// Stores the scalar animation parameter, held to 0.2..5.0; nothing for a
// null material.
void QoMtlSetScalar(QoMaterial* material, float value);

// Field helpers.
inline int32_t QoMtlBlendMode(const QoMaterial* m) { return m->blendByte & 0x0F; }
inline int32_t QoMtlDepthMode(const QoMaterial* m) { return m->depthByte >> 6; }
inline int32_t QoMtlCullMode(const QoMaterial* m) { return (m->depthByte >> 4) & 3; }
inline int32_t QoMtlAlphaTestMode(const QoMaterial* m) { return (m->alphaByte >> 4) & 7; }
inline void QoMtlSetBlendMode(QoMaterial* m, int32_t mode) {
    m->blendByte = uint8_t((m->blendByte & 0xF0) | (mode & 0x0F));
}
inline void QoMtlSetDepthMode(QoMaterial* m, int32_t mode) {
    m->depthByte = uint8_t((m->depthByte & 0x3F) | ((mode & 3) << 6));
}
inline void QoMtlSetCullMode(QoMaterial* m, int32_t mode) {
    m->depthByte = uint8_t((m->depthByte & 0xCF) | ((mode & 3) << 4));
}
inline void QoMtlSetLightingBits(QoMaterial* m, int32_t bits) {
    m->depthByte = uint8_t((m->depthByte & 0xF0) | (bits & 0x0F));
}
inline void QoMtlSetAlphaTestMode(QoMaterial* m, int32_t mode) {
    m->alphaByte = uint8_t((m->alphaByte & 0x8F) | ((mode & 7) << 4));
}
inline void QoMtlSetTextMode(QoMaterial* m, int32_t mode) {
    m->blendByte = uint8_t((m->blendByte & 0xCF) | ((mode & 3) << 4));
}

// ---------------------------------------------------------------------------
// The material system

// Room for `capacity` materials (at least 1) with their render lists; a
// second call gives the earlier room back first. 0 when it cannot be had.
int32_t QoMtlInitEx(int32_t capacity);
// Gives the room back; every material is gone.
void QoMtlShutdown();
// Sets the calling thread's creation group (0 to 15, 0 at a thread's start)
// and returns the previous one; other ids change nothing and return -1.
int32_t QoMtlSetCreateGroup(int32_t group);
// The calling thread's creation group.
int32_t QoMtlGetCreateGroup();
// A new material in the group (-1: the creation group): reset, white, alpha
// 1, on the opaque layer, with its render list. Null, reported, when the
// system has no room left or is not started, or the group is not 0 to 15.
QoMaterial* QoMtlCreate(int32_t group, uint32_t options);
// The number of materials made and not released.
int32_t QoMtlCount();
// Gives a material made by QoMtlCreate back to the material system (the
// release of a material made for one use, such as a texture replacement): it
// leaves its group at once, so no further draw reaches it, and its slot is
// reused by QoMtlCreate from the second frame turn-over (QoMtlFrameReset) on,
// so the lists of the frame being built and of the one being replayed stay
// valid. False, changing nothing, for
// null, the default material, a material not of the system or one released
// already.
bool QoMtlRelease(QoMaterial* material);

// Texture changes of materials the render thread may be drawing: the
// material's own texture becomes the handle at the next frame hand-over
// (QoRenderBufferFlip, which the frame end runs under the device lock, held
// by the render thread while it draws a frame), and the material is then
// finalised (QoMtlUpdate). A second request for a material before then
// replaces the first; releasing the material drops its request. False,
// nothing waiting, for null or when kQoMtlHandOverChanges requests wait.
constexpr int32_t kQoMtlHandOverChanges = 64;
bool QoMtlSetTextureAtHandOver(QoMaterial* material, int32_t handle);
// Whether a change waits for the material (its handle into *handle).
bool QoMtlTextureWaiting(const QoMaterial* material, int32_t* handle);
// The waiting changes made, in the order asked (the hand-over's step).
void QoMtlApplyHandOverChanges();

// The material's render list for this frame's draws: marked used in its
// group (and, with `primitive`, the group's primitive-draw flag set);
// started with commands 128 and 135 the first time in a frame. Null for a
// material without a render list.
QoDrawList* QoMtlUseList(QoMaterial* material, bool primitive = false);
// Pushes into `out`, for each sort layer with used materials, a jump with the
// layer's code into a chain of those materials' lists, each ended by a jump
// (141) to the next and the last one to a marker (135) after the layer's
// jump; then an end command (132). False when a command was dropped.
bool QoMtlBuildLayerLists(QoDrawList* out);
// The used lists emptied, the bitmaps and the primitive-draw flags cleared,
// the frame serial advanced.
void QoMtlFrameReset();
// The same without advancing the frame serial (a draw pass was closed).
void QoMtlListsEmpty();
// Frames turned over since start.
extern uint32_t QoMtlFrameSerial;

// Brings a render list's lighting up to date before its next draw. Nothing
// is pushed while the cache's overall count equals the render-state
// record's in the same frame. A list's first sync of a frame starts its
// versions at 0 (a new list): the lights and the fog are always given then,
// the other groups once the record's version is not 0. Then, for each
// command group whose version in the cache differs from the record's, in
// this order, the group's snapshot (made once a
// frame for every list, until a setter clears it) is pushed as a call and
// the cache takes the group's version: the light set (148, QoRndrSnapLights;
// not for an unlit list), the camera block (154, QoRndrSnapCamera; not for
// a screen-space list, nor before a camera was copied into the record), the fog record (166), the
// fade record (165), the mirroring (171: the record's own address while mirrored, else null), the
// vertex groups (169; without a table nothing is pushed but the version is
// taken) and a copy of the parameter record (177). Then the overall count.
// Nothing more is pushed once a snapshot cannot be had.
void QoRndrListSyncLighting(QoRenderList* entry, QoLightingCache* cache, QoRndrStateRecord* state,
                            QoDrawList* list);

// ---------------------------------------------------------------------------
// The record

// Zeroes every field but status bit 0 and the render list, and gives the
// block its defaults (QoShaderAttrInit) and the layers no animation.
void QoMtlReset(QoMaterial* material);
// The pass flags of a material's request: its own, SHADER_PASS_DEFERRED when
// it stores none, without 0x80, 0x10 and 0x04 unless the render set-up's
// switch allows them (QoShaderSetup.passOptions).
int32_t QoMtlShaderPassFlags(const QoMaterial* material);

// Finalises a material after its settings changed: the attribute block's
// fix-up, the sort layer, the textured flag, the lighting bits, the shaders.
// Returns the material (null for null).
QoMaterial* QoMtlUpdate(QoMaterial* material);
// The shaders of a material (see the source for the steps).
void QoMtlSelectShaders(QoMaterial* material);
// The sort layer QoMtlUpdate derives.
int32_t QoMtlSortLayer(const QoMaterial* material);

// Copies the attribute block and the shader inputs; returns the destination.
QoMaterial* QoMtlShaderAttrCopy(QoMaterial* destination, const QoMaterial* source);
// The fixed shading parameters when bit 6 of the feature byte is set.
void QoMtlShaderAttrDefaults(QoMtlShaderInputs* block);
// Every member copied; returns the destination.
QoMaterial* QoMtlAssign(QoMaterial* destination, const QoMaterial* source);
// QoMtlAssign keeping the destination's copy-byte low bits, second copy
// byte and render list.
void QoMtlCopy(QoMaterial* destination, const QoMaterial* source);
// A new material (in the creation group) with the source's settings.
QoMaterial* QoMtlClone(const QoMaterial* source);
void QoMtlSetBlendDepth(QoMaterial* material, int32_t blendMode, int32_t depthMode);

// A video stream's material and frame textures as QoMtlSetVideo reads them.
struct QoMtlVideoStream {
    QoMaterial* material;
    int32_t frameTexture;      // below shader level 6
    int32_t planeTextures[3];  // at level 6
};
void QoMtlSetVideo(QoMtlVideoStream* stream);

// The default material (made once, with its texture from the built-in DDS
// image); later calls return it.
QoMaterial* QoMtlCreateDefault();
extern QoMaterial* QoMtlDefault;
extern int32_t QoMtlDefaultTexture;  // its texture handle, 0 when none could be made
// Releases the default texture (its device texture, on whichever device made
// it) and its table slot; the default material keeps no texture. The
// material start-up and the default material's creation do this for a
// texture of a device that is gone; the shut-down does it before the device
// goes.
void QoMtlReleaseDefaultTexture();
// The built-in default texture's DDS file: kQoMtlDefaultDdsSize bytes.
constexpr uint32_t kQoMtlDefaultDdsSize = 4224;
void QoMtlDefaultDds(uint8_t out[kQoMtlDefaultDdsSize]);
// The two debug materials.
void QoMtlCreateDebugPair(QoMaterial* out[2]);
// A text material with a draw block of `blockSize` bytes carved, 16-byte
// aligned, from the caller's arena [*cursor, end); null, reported, when the
// block passes the end (the cursor then stays). It draws its texture as
// layer 0 times the vertex colour and a white diffuse, unlit; `options`
// choose its blend, depth, text and pass settings.
QoMaterial* QoMtlCreateTextMaterial(void** record, uintptr_t* cursor, uintptr_t end,
                                    uint32_t blockSize, int32_t textureHandle, uint32_t options,
                                    int32_t group);

void QoMtlResetForTests();
