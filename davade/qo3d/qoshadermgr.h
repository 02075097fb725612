// The shader manager: up to 1000 generated shader objects and the one shader
// builder that writes their sources; the request that finds a material's
// shader by key or makes it (generation, then the disk cache or the shader
// compiler, then the device's shaders and the constants bound against the
// engine constant registry); the constant helpers of shader objects, bind
// and release.
//
// The manager is made at the start-up step "Shader Manager" and used by one
// thread, the one that finalises materials; it takes no lock of its own (a
// debug check reports a second calling thread). Device shaders are made and
// released under the device lock.
//
// Sound forms: a slot handed out again first releases the device shaders it
// still holds; compile errors are logged; the builder's dump folder is
// "genShaders" under the per-user folder and is written only while
// QoShaderDumpSources is set; the include search path names no drive.
#pragma once

#include <cstdint>

#include "davade/shaderBuilder/qoshaderattr.h"
#include "davade/shaderBuilder/qoshaderbuilder.h"
#include "davade/shaderBuilder/qoshaderconst.h"
#include "davade/shaderBuilder/qoshaderpp.h"

namespace plat::gfx {
class VertexShader;
class PixelShader;
namespace shader {
class ConstantTable;
}  // namespace shader
}  // namespace plat::gfx

struct QoMaterial;

constexpr int32_t kQoShaderObjectCount = 1000;
constexpr int32_t kQoShaderSourceCapacity = 71680;
constexpr int32_t kQoShaderVertexSamplerBase = 257;

// Constant record classes and stages of a descriptor.
enum : int32_t {
    kQoConstClassScalar = 1,
    kQoConstClassVector = 2,
    kQoConstClassMatrix = 3,
    kQoConstClassSampler = 4,
    kQoConstStageVertex = 1,
    kQoConstStagePixel = 2,
};

// A descriptor: bits 0-7 register count, 8-15 element count, 16-25 the
// constant id, 26-28 the class, 29-30 the stage.
inline uint32_t QoShaderDescriptor(int32_t registers, int32_t elements, int32_t id, int32_t cls,
                                   int32_t stage) {
    return uint32_t(registers & 0xFF) | uint32_t(elements & 0xFF) << 8 |
           uint32_t(id & 0x3FF) << 16 | uint32_t(cls & 7) << 26 | uint32_t(stage & 3) << 29;
}
inline int32_t QoShaderDescRegisters(uint32_t d) { return int32_t(d & 0xFF); }
inline int32_t QoShaderDescElements(uint32_t d) { return int32_t((d >> 8) & 0xFF); }
inline int32_t QoShaderDescId(uint32_t d) { return int32_t((d >> 16) & 0x3FF); }
inline int32_t QoShaderDescClass(uint32_t d) { return int32_t((d >> 26) & 7); }
inline int32_t QoShaderDescStage(uint32_t d) { return int32_t((d >> 29) & 3); }

// One constant of a shader object (record n belongs to constant id n).
struct QoShaderConstSlot {
    int16_t reg;  // first register, -1 unused; vertex samplers from 257
    int16_t zero;
    uint32_t descriptor;
    QoShaderConstSlot* next;  // the next bound record, in register order
};

// `flags` bits of a shader object.
enum : uint32_t {
    kQoShaderFlagNotShadow = 0x001,
    kQoShaderFlagNormalOutput = 0x002,
    kQoShaderFlagGlow = 0x004,
    kQoShaderFlagDeferred = 0x008,
    kQoShaderFlagDepthOutput = 0x010,
    kQoShaderFlagShadow = 0x020,
    kQoShaderFlagMrtAlphaBlend = 0x040,
    kQoShaderFlagAmbient = 0x080,
    kQoShaderFlagIncandescent = 0x100,
};

struct QoShaderObjectPC {
    int32_t index;  // its slot, -1 when empty
    int32_t refCount;
    uint32_t key;
    int32_t clearedWord;
    QoShaderConstSlot* constantList;
    int32_t level;  // 6 when cleared
    int32_t reserved;
    uint32_t flags;
    QoShaderConstSlot constants[kQoShaderConstCount];
    plat::gfx::VertexShader* vertexShader;
    plat::gfx::PixelShader* pixelShader;

    QoShaderObjectPC() { Clear(); }
    // The object holds both its vertex and its pixel program.
    bool HasBothPrograms() const { return vertexShader && pixelShader; }
    // Empty: index -1, no references, key 0, level 6, no constants, no
    // shaders (the device shaders are not released here).
    void Clear();
    // Every constant record unused and the list empty.
    void ResetConstants();
};

// A record holding an owned text buffer: the manager's two source buffers.
struct QoShaderSourceBuffer {
    QoShaderText text;  // data, bytes used, capacity
    uint8_t owned;
};
// Closes the record (nothing left used), frees the buffer when owned and
// clears its pointers.
void QoBufferRecordRelease(QoShaderSourceBuffer* record);

template <typename T>
class QoShaderManager {
public:
    // Slot 0 (4.141's AdjustAttributes): clears in the block, for the
    // builder's level, what that level cannot run; returns the block.
    virtual QoShaderAttr* SimplifyAttributes(QoShaderAttr* attr, const QoMaterial* material);
    virtual ~QoShaderManager();

    // Builds the manager: the 1000 objects, the two source buffers, the
    // builder carved from the arena (cursor, end) at the next 16 bytes, its
    // names, the uber-shader loaded (the caller's text, or when `source` is
    // null the program's main source) and parsed, the target, the named sizes
    // and the options. Null (and everything built given back) on failure.
    static QoShaderManager* Create(uintptr_t* cursor, uintptr_t* end, const char* source,
                                   int32_t length);

    // The object with that nonzero key (one more reference; *slot -1), else
    // the first whose references have all been dropped (*slot its number),
    // else null.
    T* FindOrAllocate(uint32_t key, int32_t* slot);
    // The compile step: the object takes the key, slot and level; the disk
    // cache or the compiler gives its programs; it gets its device shaders
    // and bound constants.
    void Compile(T* object, uint32_t key, int32_t slot, const char* vertexSource,
                 int32_t vertexLength, const char* pixelSource, int32_t pixelLength, int32_t level);

    // The shader the render thread set last (null when none).
    T* CurrentShader() const { return current; }

    T objects[kQoShaderObjectCount];
    uint32_t keys[kQoShaderObjectCount];  // each object's key, for the look-up
    int32_t currentIndex = -1;
    T* current = nullptr;  // the shader the render thread set last
    HLSLShaderBuilder* builder = nullptr;
    QoShaderSourceBuffer sources[2] = {};
    uint8_t forcePixel20 = 0;  // the current request's material asks for ps_2_0
    uint32_t ownerThread = 0;  // the first thread that asked for shaders
    uint8_t otherThreadReported = 0;
    uint8_t builderOnHeap = 0;  // made without an arena

private:
    QoShaderManager();
};

using QoShaderManagerPC = QoShaderManager<QoShaderObjectPC>;

// The engine's manager, null before the start-up step and after shut-down.
extern QoShaderManagerPC* QoShaderMgr;
// While set, every generated pair is written into the builder's dump folder
// (QoShaderWriteFile). Clear at start.
extern uint8_t QoShaderDumpSources;

// The start-up step: the key table, the registry at QoShaderLevel, the
// manager (over the arena). Returns the manager or null.
QoShaderManagerPC* QoShaderManagerStartUp(uintptr_t* cursor, uintptr_t* end);
// Releases every object's device shaders and the manager with its builder.
void QoShaderManagerShutdown();

// The request: the block simplified for the level, the description and key,
// the object found or made. Null when the level refuses the block or no slot
// is free. `times` (two floats, milliseconds of generation and compile, only
// on a miss) and `created` (counts the objects made) may be null.
QoShaderObjectPC* QoShaderRequest(QoShaderAttr* attr, const QoMaterial* material, int32_t passFlags,
                                  int32_t textureLimit, bool stampFree, float* times,
                                  int32_t* created);

// Generation into the manager's buffers, then the compile step; the two
// times in milliseconds when asked. False when the generation fails (the
// object then has no shaders).
bool QoShaderBuildAndCompile(QoShaderObjectPC* object, const ShaderBuildDesc* desc, uint32_t key,
                             int32_t slot, int32_t level, float* times);
// The same under the other name of the operation.
bool QoShaderBuildProgram(QoShaderObjectPC* object, const ShaderBuildDesc* desc, uint32_t key,
                          int32_t slot, int32_t level, float* times);
// The compile step under the other name (the manager's Compile).
void QoShaderProgramCreate(QoShaderObjectPC* object, uint32_t key, int32_t slot,
                           const char* vertexSource, int32_t vertexLength, const char* pixelSource,
                           int32_t pixelLength, int32_t level);

// The profiles of a level ("vs_2_0", "ps_1_4", ...); null outside 1 to 6.
const char* QoShaderVertexProfile(int32_t level);
const char* QoShaderPixelProfile(int32_t level);

// Binds the object's constant records from the compiled programs' constant
// tables (the vertex table first; either may be null) and sets flags bits 7
// and 8.
void QoShaderBindConstants(QoShaderObjectPC* object, const plat::gfx::shader::ConstantTable* vertex,
                           const plat::gfx::shader::ConstantTable* pixel, int32_t level);

// Writes data to "<builder's dump folder>\<prefix><name>"; 0 when the file
// cannot be created, else 1.
int32_t QoShaderWriteFile(ShaderBuilderGen* builder, const char* name, const char* prefix,
                          const void* data, int32_t size);

// Constant helpers. Stage 1 records go to the vertex-shader float constants,
// others to the pixel-shader ones; each returns the device result (kept as
// the device layer's last result); a null record does nothing (kInvalidCall).
int32_t QoShaderConstSetVectors(const QoShaderConstSlot* c, int32_t first, int32_t count,
                                const float* data);
int32_t QoShaderConstSetVectorsAt4(const QoShaderConstSlot* c, int32_t element, int32_t count,
                                   const float* data);
int32_t QoShaderConstSetMatrices(const QoShaderConstSlot* c, int32_t first, int32_t count,
                                 const float* data);
int32_t QoShaderConstSetVector(const QoShaderConstSlot* c, const float* data);
int32_t QoShaderConstSetFloat(const QoShaderConstSlot* c, float x);
// By class: scalars, vectors and samplers as vectors, matrices transposed
// (or untransposed in the second form).
int32_t QoShaderConstSet(const QoShaderConstSlot* c, int32_t first, int32_t count,
                         const float* data);
int32_t QoShaderConstSetUntransposed(const QoShaderConstSlot* c, int32_t first, int32_t count,
                                     const float* data);

// Effect parameter slots (qoeffectparam.h).
struct QoEffectParamSlot;
// One constant (four floats) at the slot's register through the setter its
// kind word names; the device result, also kept as the device layer's last
// result. An empty slot or null values set nothing (kInvalidCall).
int32_t QoShaderConstSet(const QoEffectParamSlot* slot, const float* values);
// The integer as a float in the constant's first value, the others 0.
int32_t QoShaderConstSetFloat(const QoEffectParamSlot* slot, int32_t value);

// By (object, constant id): nothing (0) when the object has no register for it.
int32_t QoShaderObjectSetConstant(const QoShaderObjectPC* object, int32_t id, int32_t first,
                                  int32_t count, const float* data);
// A packed colour as four floats (byte / 255, lowest byte first); the second
// form takes w from its argument.
void QoShaderColourToFloats(uint32_t colour, float out[4]);
void QoShaderColourToFloatsAlpha(uint32_t colour, float alpha, float out[4]);

// Binds the object's shaders through the cached bind (qoshaderpair.h) and
// makes it the manager's current shader. Null does nothing.
void QoShaderBind(QoShaderObjectPC* object);
// Under the device lock releases its device shaders; then key 0, no
// references, index -1.
void QoShaderRelease(QoShaderObjectPC* object);

void QoShaderManagerResetForTests();
