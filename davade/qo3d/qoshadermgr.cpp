// The shader manager: objects, construction, simplification of attribute
// blocks, look-up, the request, generation and the compile step, constant
// binding and the constant helpers, bind and release.
#include "davade/qo3d/qoshadermgr.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <new>
#include <string>

#include "davade/pc/qod3d.h"
#include "davade/pc/qoinit.h"
#include "davade/pc/qoreport.h"
#include "davade/pc/qouser.h"
#include "davade/qo3d/qod3dapi.h"
#include "davade/qo3d/qodevice.h"
#include "davade/qo3d/qoeffectparam.h"
#include "davade/qo3d/qomtl.h"
#include "davade/qo3d/qoshadercache.h"
#include "davade/qo3d/qoshaderkey.h"
#include "davade/qo3d/qoshaderpair.h"
#include "davade/qocore/qocritsect.h"
#include "davade/shaderBuilder/qoshadertexts.h"
#include "platform/gfx/device.h"
#include "platform/gfx/shader/compiler.h"
#include "platform/os.h"
#include "platform/os_user.h"

// Turns an attribute block and a material into a pair of device shaders with bound constants, kept
// in a fixed table of objects. A request simplifies the block, derives its key and either returns
// the object already held under that key or takes a free slot, generates both sources and compiles
// them, with the disk cache tried before the compiler. Start-up must come first, because requests
// work through the global manager. The manager's two source buffers, builder and slot table are
// shared without a lock; only device calls that create or release shaders enter the device lock.
constinit QoShaderManagerPC* QoShaderMgr = nullptr;
// When nonzero, each successful generation also writes its two sources to the dump folder. It has
// no effect while the builder has no folder name.
constinit uint8_t QoShaderDumpSources = 0;

namespace {

namespace sh = plat::gfx::shader;

constexpr char kShaderMgrSearchPath[] = "./shaders;../davade/shaderBuilder";
constexpr char kShaderMgrDumpFolder[] = "genShaders";
// Bounds the stack buffer of the matrix upload: 32 matrices of 16 floats, 2 KB.
constexpr int32_t kShaderMgrMaxMatrices = 32;
constexpr int32_t kShaderMgrMessageChars = 2000;

// Clock ticks to milliseconds: 5000 ticks at 10 MHz give 0.5. The subtraction is unsigned, so `to`
// must not lie before `from`.
float ShaderMgrMilliseconds(uint64_t from, uint64_t to) {
    return float(double(to - from) * 1000.0 / double(plat::os::clockFrequency()));
}

// Releases the object's device shaders under the device lock.
void ShaderMgrReleaseDevice(QoShaderObjectPC* object) {
    // An object that holds nothing returns without taking the lock. The pointers are cleared at
    // the end, so releasing twice is harmless.
    if (!object->vertexShader && !object->pixelShader)
        return;
    QoCritSectEnter(QoDeviceLock);
    QoD3DReleaseResource(object->vertexShader);
    QoD3DReleaseResource(object->pixelShader);
    QoCritSectLeave(QoDeviceLock);
    object->vertexShader = nullptr;
    object->pixelShader = nullptr;
}

void ShaderMgrCreateVertex(QoShaderObjectPC* object, const void* code, size_t size) {
    QoCritSectEnter(QoDeviceLock);
    QoD3DCreateVertexShader(code, size, &object->vertexShader);
    QoCritSectLeave(QoDeviceLock);
}

void ShaderMgrCreatePixel(QoShaderObjectPC* object, const void* code, size_t size) {
    const QoShaderRenderSetup& s = QoShaderSetup;
    // The pause applies only on the render thread with the switch on, and it comes before the lock
    // so that other threads can use the device during those 10 ms.
    if (s.renderThreadWait && s.renderThreadId && plat::os::currentThreadId() == s.renderThreadId)
        plat::os::sleepMs(10);
    QoCritSectEnter(QoDeviceLock);
    QoD3DCreatePixelShader(code, size, &object->pixelShader);
    QoCritSectLeave(QoDeviceLock);
}

void ShaderMgrLogCompileError(uint32_t key, const char* stage, const std::string& messages) {
    QO_WARNING("shader %08x: the %s program does not compile:\n%.*s", unsigned(key), stage,
               kShaderMgrMessageChars, messages.c_str());
}

// The text the compiler takes: without the counted terminator.
size_t ShaderMgrTextLength(const char* text, int32_t length) {
    // Takes off at most one terminator: a text of length 3 that ends in a zero byte gives 2, while
    // one whose last byte is a character keeps its full length. Null or a length of 0 or less
    // gives 0.
    if (!text || length <= 0)
        return 0;
    return text[length - 1] == '\0' ? size_t(length - 1) : size_t(length);
}

// Feature bits of the simplification (see SimplifyAttributes).
void ShaderMgrClear(QoShaderAttr* a, std::initializer_list<int32_t> bits) {
    for (int32_t bit : bits)
        QoShaderAttrSetFeature(a, bit, false);
}

}  // namespace

// ---------------------------------------------------------------------------
// Objects and buffers

void QoShaderObjectPC::Clear() {
    // Drops the device pointers without releasing them, so an object that still holds shaders must
    // be released first.
    index = -1;
    refCount = 0;
    key = 0;
    clearedWord = 0;
    level = 6;
    reserved = 0;
    flags = 0;
    vertexShader = nullptr;
    pixelShader = nullptr;
    ResetConstants();
}

void QoShaderObjectPC::ResetConstants() {
    // A register of -1 marks a constant the shader does not have, and the setters test for it. The
    // list runs through these same slots, so head and links have to be reset together.
    constantList = nullptr;
    for (QoShaderConstSlot& c : constants)
        c = QoShaderConstSlot{-1, 0, 0, nullptr};
}

void QoBufferRecordRelease(QoShaderSourceBuffer* record) {
    if (!record)
        return;
    record->text.length = 0;
    // Only an owned text is freed. The record is emptied afterwards, so a second call frees
    // nothing.
    if (record->owned)
        std::free(record->text.data);
    record->text = QoShaderText{};
    record->owned = 0;
}

// ---------------------------------------------------------------------------
// The manager

template <typename T>
QoShaderManager<T>::QoShaderManager() {
    // 0 marks an empty entry. The look-up does not search for key 0, so an empty entry cannot
    // match.
    for (uint32_t& k : keys)
        k = 0;
}

template <typename T>
QoShaderManager<T>::~QoShaderManager() {
    if (builder) {
        // A builder placed in the arena gets only its destructor call, since its memory belongs to
        // the arena; `delete` is right only for the one made on the heap.
        if (builderOnHeap) {
            delete builder;
        } else {
            builder->~HLSLShaderBuilder();
        }
        builder = nullptr;
    }
    QoBufferRecordRelease(&sources[1]);
    QoBufferRecordRelease(&sources[0]);
}

// The rules by level, with the block's fields as they stand here: the
// feature word W is feature bits 0 to 31 (its low byte F1 is the same bits),
// F2 to F5 are feature bytes 4 to 7; the block's scale value is its Fresnel
// factor, its count texAnimFrames, its flag byte shadowLayerAlpha and its
// further word the further forward byte; the material's two counts are its
// environment maps and its lightmap textures. The material is not changed.
template <typename T>
QoShaderAttr* QoShaderManager<T>::SimplifyAttributes(QoShaderAttr* a, const QoMaterial* material) {
    // The level comes from the builder, so without one the block is returned unchanged. Otherwise
    // the caller's block is edited in place.
    if (!a || !builder)
        return a;
    const int32_t level = builder->ctx.level;
    auto F = [a](int32_t bit) { return QoShaderAttrFeature(a, bit); };
    const int32_t envMaps = material ? material->envMapCount : 0;
    const int32_t lightmaps = material ? material->lightmapCount : 0;
    if (level == 1) {
        if (!F(33) && !F(53))
            ShaderMgrClear(a, {10, 34});
        // Must run before feature 14 is cleared below. As the feature is then gone, simplifying
        // the same block again does not scale the factor a second time.
        if (F(14))
            a->fresnelFactor *= 0.4f;
        ShaderMgrClear(a, {0, 1, 37, 38, 13, 14});
        if (F(16))
            ShaderMgrClear(a, {5});
        else if (F(5))
            ShaderMgrClear(a, {3});
        // Feature 16 is cleared only here because the choice above still reads it.
        ShaderMgrClear(a, {2, 16, 19, 23, 25, 26, 40, 42, 44, 45, 52, 54});
        if (F(50))
            ShaderMgrClear(a, {3, 5});
    } else if (level >= 2 && level <= 5) {
        ShaderMgrClear(a, {37, 3, 4, 13, 23, 42, 59, 60});
        // Feature 1 is replaced by feature 0 rather than dropped, so the later rules for feature 0
        // apply to it as well.
        if (F(1)) {
            ShaderMgrClear(a, {1});
            QoShaderAttrSetFeature(a, 0, true);
        }
        ShaderMgrClear(a, {16, 52, 54});
        // Feature 5 has to survive these tests before the rules below see it. With one environment
        // map, one lightmap and feature 34 off, this test keeps it and the next clears it; feature
        // 0 then stays unless feature 7 or a frame count above 0 removes it. A null material
        // counts as having no environment maps, so feature 5 goes.
        if (envMaps <= 0)
            ShaderMgrClear(a, {5});
        if (lightmaps > 0 && !F(34))
            ShaderMgrClear(a, {5});
        if (F(34)) {
            if (F(55))
                ShaderMgrClear(a, {5});
            // The count is zeroed along with the feature because the key reads the count by
            // itself; a leftover count would give a separate key.
            if (a->texAnimFrames > 0) {
                ShaderMgrClear(a, {6});
                a->texAnimFrames = 0;
            }
        } else {
            if (F(50) && !(a->shadowLayerAlpha & 1))
                ShaderMgrClear(a, {5});
            if (F(5))
                ShaderMgrClear(a, {17, 37, 39});
            if (F(5))
                ShaderMgrClear(a, {0, 1});
            if (F(5) && F(6))
                ShaderMgrClear(a, {0});
            if (F(7))
                ShaderMgrClear(a, {0});
            if (F(0) && F(2) && F(5))
                ShaderMgrClear(a, {0});
            if (a->texAnimFrames > 0)
                ShaderMgrClear(a, {0});
            a->forwardExtra = 0;
            if (F(3) && F(43))
                ShaderMgrClear(a, {0, 1});
        }
    }
    // Applies at every level and after the level's own rules. At level 6 it is the only rule that
    // changes the block.
    if (builder->GetOptionA())
        ShaderMgrClear(a, {3, 5, 10, 34});
    return a;
}

template <typename T>
QoShaderManager<T>* QoShaderManager<T>::Create(uintptr_t* cursor, uintptr_t* end,
                                               const char* source, int32_t length) {
    // 1, 2: the objects and the two source buffers; slot 0 is never handed
    // out (handle 0 names no shader).
    auto* m = new (std::nothrow) QoShaderManager<T>();
    if (!m)
        return nullptr;
    for (QoShaderSourceBuffer& b : m->sources) {
        b.text.data = static_cast<char*>(std::malloc(kQoShaderSourceCapacity));
        // `owned` is set only after a successful allocation, so deleting the manager here frees
        // just the buffers it really has.
        if (!b.text.data) {
            delete m;
            return nullptr;
        }
        b.text.length = 0;
        b.text.capacity = kQoShaderSourceCapacity;
        b.owned = 1;
    }
    m->current = nullptr;
    m->currentIndex = -1;
    // The search for a free slot takes objects with a count below 1, so this extra count keeps
    // slot 0 out of it for the manager's lifetime.
    m->objects[0].refCount += 1;

    // 3: the builder at the arena's next 16 bytes (on the heap without one).
    const uintptr_t saved = cursor ? *cursor : 0;
    if (cursor && end) {
        // Rounds up to a multiple of 16: a cursor of 0x1009 gives 0x1010.
        const uintptr_t place = (*cursor + 15) & ~uintptr_t(15);
        // The first test catches a round-up that wraps past the top of the address space. The
        // second must precede the subtraction, which is unsigned and would turn a place beyond the
        // end into a huge amount of room.
        if (place < *cursor || *end < place || *end - place < sizeof(HLSLShaderBuilder)) {
            QO_WARNING("shader manager: no room for the shader builder");
            delete m;
            return nullptr;
        }
        m->builder = new (reinterpret_cast<void*>(place)) HLSLShaderBuilder();
        *cursor = place + sizeof(HLSLShaderBuilder);
    } else {
        m->builder = new (std::nothrow) HLSLShaderBuilder();
        m->builderOnHeap = 1;
        if (!m->builder) {
            delete m;
            return nullptr;
        }
    }
    HLSLShaderBuilder* b = m->builder;

    // 4: the dump folder below the per-user folder ("" without one), the
    // search path.
    char user[kQoUserPathMax];
    std::string dump;
    // No separator is put between the two parts, so the folder has to come with one at its end.
    if (QoGetSaveFolder(user, int32_t(sizeof user)) && user[0])
        dump = std::string(user) + kShaderMgrDumpFolder;
    // A path that does not fit with its terminator becomes "" instead of being cut, and an empty
    // name makes the source writer do nothing.
    b->SetFirstName(dump.size() < size_t(kQoBuilderNameChars) ? dump.c_str() : "");
    b->SetSecondName(kShaderMgrSearchPath);

    // 5: the loader, then the parse.
    const bool loaded = source ? b->LoadDataEx(source, length) : b->LoadData(kQoUberShaderName);
    if (!loaded || !b->ParseLoaded()) {
        QO_WARNING("shader manager: the uber-shader cannot be loaded");
        // The builder's destructor runs while its arena bytes are still reserved; only then does
        // the cursor go back, so a failed start leaves the arena as it was.
        delete m;
        if (cursor)
            *cursor = saved;
        return nullptr;
    }

    // 6 to 8.
    b->SetOptionA(0);
    b->SetTarget(QoShaderLevel, 8, 2);
    QoShaderPPAddNamedSize(&b->ctx, "skinMatrix", 24);
    QoShaderPPAddNamedSize(&b->ctx, "blendShapes", 8);
    // SimplifyAttributes reads this option on each request and removes features 3, 5, 10 and 34
    // when it is set. The comparison reduces the value to 0 or 1 before it is narrowed to a byte.
    b->SetOptionA(uint8_t(QoVendorOldIntel != 0));
    b->SetOptionB(uint8_t(QoVendorAtiShaderModel3 != 0));
    return m;
}

template <typename T>
T* QoShaderManager<T>::FindOrAllocate(uint32_t key, int32_t* slot) {
    *slot = -1;
    // Key 0 goes straight to a free slot, so it is not shared. A hit raises the count and leaves
    // *slot at -1, which tells the caller that nothing has to be built.
    if (key != 0) {
        // Eight words at a time (two 4-word vector compares), then the one
        // found.
        using Words = uint32_t __attribute__((vector_size(16)));
        constexpr int32_t kBlock = 8;
        // Whole blocks are copied from the key table, so a count that is not a multiple of 8 would
        // read past its end.
        static_assert(kQoShaderObjectCount % kBlock == 0);
        const Words wanted = {key, key, key, key};
        for (int32_t block = 0; block < kQoShaderObjectCount; block += kBlock) {
            Words a, b;
            std::memcpy(&a, keys + block, sizeof a);
            std::memcpy(&b, keys + block + 4, sizeof b);
            // Each equal lane becomes all ones. For a key at index 21, blocks 0 and 8 show
            // nothing; in block 16 the second vector holds entries 20 to 23 and its lane 1
            // matches, and the loop below then finds the index.
            const Words hit = (a == wanted) | (b == wanted);
            if (!(hit[0] | hit[1] | hit[2] | hit[3]))
                continue;
            for (int32_t i = block; i < block + kBlock; ++i) {
                if (keys[i] == key) {
                    ++objects[i].refCount;
                    return &objects[i];
                }
            }
        }
    }
    // The free object is returned with its count still below 1; until the caller sets the count,
    // another search would hand out the same slot. A full table gives null.
    for (int32_t i = 0; i < kQoShaderObjectCount; ++i) {
        if (objects[i].refCount < 1) {
            *slot = i;
            return &objects[i];
        }
    }
    return nullptr;
}

template <typename T>
void QoShaderManager<T>::Compile(T* object, uint32_t key, int32_t slot, const char* vertexSource,
                                 int32_t vertexLength, const char* pixelSource, int32_t pixelLength,
                                 int32_t level) {
    // 1. A slot handed out again lets go of what it held.
    ShaderMgrReleaseDevice(object);
    // The key is recorded before anything can fail. A shader that does not compile therefore stays
    // in the table without device shaders, and the next request for its nonzero key finds it
    // instead of compiling again.
    object->key = key;
    // The slot can come straight from an outside caller through QoShaderProgramCreate, so it is
    // checked before it indexes the table.
    if (slot >= 0 && slot < kQoShaderObjectCount)
        keys[slot] = key;
    object->index = slot;
    object->level = level;
    object->ResetConstants();
    if (!vertexSource)
        return;  // the generation failed

    // 2. The disk cache.
    uint8_t* cachedVertex = nullptr;
    uint8_t* cachedPixel = nullptr;
    int32_t cachedVertexSize = 0;
    int32_t cachedPixelSize = 0;
    // A hit has already filled in the object's constants, so this path needs no binding. The two
    // code blocks belong to this method and are freed once the device shaders are made.
    if (QoShaderCacheRead(object, level, &cachedVertex, &cachedVertexSize, &cachedPixel,
                          &cachedPixelSize)) {
        ShaderMgrCreateVertex(object, cachedVertex, size_t(cachedVertexSize));
        std::free(cachedVertex);
        if (pixelSource && cachedPixel)
            ShaderMgrCreatePixel(object, cachedPixel, size_t(cachedPixelSize));
        std::free(cachedPixel);
        return;
    }

    // 3, 4. The compiler.
    const char* vertexProfile = QoShaderVertexProfile(level);
    // At level 2 the table gives ps_1_4; the request raises it to ps_2_0 through this switch when
    // the material asks for it.
    const char* pixelProfile = forcePixel20 ? "ps_2_0" : QoShaderPixelProfile(level);
    if (!vertexProfile || !pixelProfile) {
        QO_WARNING("shader %08x: no shader profiles at level %d", unsigned(key), int(level));
        return;
    }
    const uint32_t flags = level >= 3 ? sh::kCompileAvoidFlowControl
                                      : sh::kCompileAvoidFlowControl | sh::kCompileLegacy;
    sh::CompileOutput vertex;
    if (sh::compile(vertexSource, ShaderMgrTextLength(vertexSource, vertexLength), {}, nullptr,
                    "vertexProgram", vertexProfile, flags, &vertex, "vertex") != plat::kOk) {
        ShaderMgrLogCompileError(key, "vertex", vertex.messages);
        return;
    }
    // Both programs are compiled before either device shader is made, so an error in the pixel
    // program does not leave an object with just a vertex shader.
    sh::CompileOutput pixel;
    if (pixelSource &&
        sh::compile(pixelSource, ShaderMgrTextLength(pixelSource, pixelLength), {}, nullptr,
                    "fragmentProgram", pixelProfile, flags, &pixel, "pixel") != plat::kOk) {
        ShaderMgrLogCompileError(key, "pixel", pixel.messages);
        return;
    }

    // 5, 6. Device shaders, constants, the cache file.
    ShaderMgrCreateVertex(object, vertex.code.data(), vertex.code.size());
    if (pixelSource)
        ShaderMgrCreatePixel(object, pixel.code.data(), pixel.code.size());
    // Must come before the cache write, which stores the object's constant records along with the
    // codes.
    QoShaderBindConstants(object, &vertex.constants, pixelSource ? &pixel.constants : nullptr,
                          level);
    QoShaderCacheWrite(object, vertex.code.data(), int32_t(vertex.code.size()),
                       pixelSource ? pixel.code.data() : nullptr,
                       pixelSource ? int32_t(pixel.code.size()) : 0, level);
}

template class QoShaderManager<QoShaderObjectPC>;

// ---------------------------------------------------------------------------
// Start-up, shut-down

QoShaderManagerPC* QoShaderManagerStartUp(uintptr_t* cursor, uintptr_t* end) {
    QoShaderKeyInit();
    QoShaderConstBuildRegistry(QoShaderLevel);
    // A second start-up keeps the manager that exists. After a failed one the pointer is still
    // null, so a later call tries again.
    if (!QoShaderMgr)
        QoShaderMgr = QoShaderManagerPC::Create(cursor, end, nullptr, 0);
    return QoShaderMgr;
}

void QoShaderManagerShutdown() {
    QoShaderManagerPC* m = QoShaderMgr;
    if (!m)
        return;
    // The global is cleared first, so the entry points that read it find no manager during the
    // teardown. The device shaders are released here because the manager's destructor does not do
    // it.
    QoShaderMgr = nullptr;
    for (QoShaderObjectPC& object : m->objects)
        ShaderMgrReleaseDevice(&object);
    delete m;
}

// ---------------------------------------------------------------------------
// Requests

const char* QoShaderVertexProfile(int32_t level) {
    // Levels 2 and 3 share a vertex profile, as do 4 and 5, while each level has its own pixel
    // profile: level 5 pairs vs_2_a with ps_2_b. A level outside 1 to 6 gives null, which makes
    // the compile step warn and stop.
    static const char* const kProfiles[7] = {nullptr,  "vs_1_1", "vs_2_0", "vs_2_0",
                                             "vs_2_a", "vs_2_a", "vs_3_0"};
    return level >= 1 && level <= 6 ? kProfiles[level] : nullptr;
}

const char* QoShaderPixelProfile(int32_t level) {
    static const char* const kProfiles[7] = {nullptr,  "ps_1_1", "ps_1_4", "ps_2_0",
                                             "ps_2_a", "ps_2_b", "ps_3_0"};
    return level >= 1 && level <= 6 ? kProfiles[level] : nullptr;
}

void QoShaderProgramCreate(QoShaderObjectPC* object, uint32_t key, int32_t slot,
                           const char* vertexSource, int32_t vertexLength, const char* pixelSource,
                           int32_t pixelLength, int32_t level) {
    if (QoShaderMgr && object)
        QoShaderMgr->Compile(object, key, slot, vertexSource, vertexLength, pixelSource,
                             pixelLength, level);
}

bool QoShaderBuildAndCompile(QoShaderObjectPC* object, const ShaderBuildDesc* desc, uint32_t key,
                             int32_t slot, int32_t level, float* times) {
    QoShaderManagerPC* m = QoShaderMgr;
    if (!m || !object || !desc)
        return false;
    // These buffers belong to the manager and are overwritten by the next generation, so each
    // build must finish with its text before another begins.
    QoShaderText& vertex = m->sources[0].text;
    QoShaderText& pixel = m->sources[1].text;
    const uint64_t t0 = plat::os::clockNow();
    const bool generated = QoShaderBuildPair(m->builder, desc, &vertex, &pixel);
    const uint64_t t1 = plat::os::clockNow();
    if (generated && QoShaderDumpSources) {
        char name[32];
        std::snprintf(name, sizeof name, "%08x.hlsl", unsigned(key));
        QoShaderWriteFile(m->builder, name, "vs_", vertex.data, vertex.length);
        QoShaderWriteFile(m->builder, name, "ps_", pixel.data, pixel.length);
    }
    if (!generated)
        QO_WARNING("shader %08x: the generation failed", unsigned(key));
    // The clock is read again so that writing dumps counts in neither time: times[0] is the
    // generation and times[1] the compile step, including the disk cache.
    const uint64_t t2 = plat::os::clockNow();
    // After a failed generation the call is still made, with null sources: it releases what the
    // slot held and records the key, then returns.
    m->Compile(object, key, slot, generated ? vertex.data : nullptr, vertex.length,
               generated ? pixel.data : nullptr, pixel.length, level);
    const uint64_t t3 = plat::os::clockNow();
    if (times) {
        times[0] = ShaderMgrMilliseconds(t0, t1);
        times[1] = ShaderMgrMilliseconds(t2, t3);
    }
    // Reports the generation alone; a compile error shows as missing device shaders on the object.
    return generated;
}

bool QoShaderBuildProgram(QoShaderObjectPC* object, const ShaderBuildDesc* desc, uint32_t key,
                          int32_t slot, int32_t level, float* times) {
    return QoShaderBuildAndCompile(object, desc, key, slot, level, times);
}

QoShaderObjectPC* QoShaderRequest(QoShaderAttr* attr, const QoMaterial* material, int32_t passFlags,
                                  int32_t textureLimit, bool stampFree, float* times,
                                  int32_t* created) {
    QoShaderManagerPC* m = QoShaderMgr;
    if (!m || !attr)
        return nullptr;
    const uint32_t thread = plat::os::currentThreadId();
    // The first thread to ask becomes the owner. A request from another thread is reported once
    // and then served like any other.
    if (m->ownerThread == 0) {
        m->ownerThread = thread;
    } else if (thread != m->ownerThread && !m->otherThreadReported) {
        m->otherThreadReported = 1;
        QO_DEBUG_MSG("shader manager: asked by thread %u after thread %u; it takes no lock",
                     unsigned(thread), unsigned(m->ownerThread));
    }
    // 1, 2.
    m->SimplifyAttributes(attr, material);
    ShaderBuildDesc desc;
    QoShaderBuildDescMake(&desc, attr, material, passFlags, textureLimit);
    const uint32_t key = QoShaderBuildKey(&desc, stampFree);
    // 3.
    const int32_t level = desc.level;
    const uint8_t* combine = attr->layerCombine;
    // Blocks with unusable layer combines are turned away before the look-up, so they neither take
    // a slot nor raise a count.
    if (level >= 2 && combine[0] == kQoCombineNone)
        return nullptr;
    if (level == 1 &&
        !(combine[0] == kQoCombineNone || (combine[0] == 0 && combine[1] == 0 && combine[2] == 0)))
        return nullptr;
    // 4, 5.
    int32_t slot = -1;
    QoShaderObjectPC* object = m->FindOrAllocate(key, &slot);
    // A negative slot means an existing shader; its flags and constants are left as they are.
    if (!object || slot < 0)
        return object;
    // 6 to 8.
    m->forcePixel20 = uint8_t(level == 2 && material && material->forcePs20);
    QoShaderBuildAndCompile(object, &desc, key, slot, level, times);
    m->forcePixel20 = 0;
    // Only the two bits that constant binding or the cache set during the build are kept. The
    // others may come from the slot's previous shader and are worked out anew from the
    // description.
    uint32_t flags = object->flags & (kQoShaderFlagAmbient | kQoShaderFlagIncandescent);
    if (!desc.shadowPass)
        flags |= kQoShaderFlagNotShadow;
    if (desc.normalOutput)
        flags |= kQoShaderFlagNormalOutput;
    if (!desc.shadowPass && QoShaderAttrFeature(attr, kQoFeatGlow))
        flags |= kQoShaderFlagGlow;
    if (desc.deferred)
        flags |= kQoShaderFlagDeferred;
    if (desc.depthOutput)
        flags |= kQoShaderFlagDepthOutput;
    if (desc.shadowPass)
        flags |= kQoShaderFlagShadow;
    if (desc.mrtAlphaBlend)
        flags |= kQoShaderFlagMrtAlphaBlend;
    object->flags = flags;
    if (created)
        ++*created;
    // Claims the slot for the caller, since the look-up counts hits but not new objects.
    object->refCount = 1;
    return object;
}

// ---------------------------------------------------------------------------
// Constants

void QoShaderBindConstants(QoShaderObjectPC* object, const sh::ConstantTable* vertex,
                           const sh::ConstantTable* pixel, int32_t level) {
    object->ResetConstants();
    for (int32_t id = 0; id < kQoShaderConstCount; ++id) {
        const QoShaderConstRecord* r = QoShaderConstGet(id);
        if (!r || r->id < 0)
            continue;
        const sh::ConstantDesc* c = nullptr;
        int32_t stage = 0;
        // A constant found in the vertex table is bound there even if the pixel program has it
        // too; the pixel table is tried only when the vertex one gives nothing.
        if ((r->stages & kQoShaderConstVertex) && r->vertexName && vertex &&
            (c = vertex->find(r->vertexName)))
            stage = kQoConstStageVertex;
        else if ((r->stages & kQoShaderConstPixel) && r->pixelName && pixel &&
                 (c = pixel->find(r->pixelName)))
            stage = kQoConstStagePixel;
        if (!stage || (level >= 2 && r->global))
            continue;
        const int32_t cls = c->cls == sh::ConstantClass::Object   ? kQoConstClassSampler
                            : c->cls == sh::ConstantClass::Matrix ? kQoConstClassMatrix
                            : c->cls == sh::ConstantClass::Vector ? kQoConstClassVector
                                                                  : kQoConstClassScalar;
        // Vertex samplers are shifted by the base so that they do not share numbers with pixel
        // samplers: sampler 2 becomes base + 2 in the vertex stage and stays 2 in the pixel stage.
        const int32_t reg =
            int32_t(c->index) + (cls == kQoConstClassSampler && stage == kQoConstStageVertex
                                     ? kQoShaderVertexSamplerBase
                                     : 0);
        // The slot stores 16 signed bits. A larger register would wrap, possibly to a negative
        // number, which means "not present".
        if (reg > INT16_MAX)
            continue;
        const int32_t registers = c->count < 255 ? int32_t(c->count) : 255;
        const int32_t elements = c->elements < 255 ? int32_t(c->elements) : 255;
        QoShaderConstSlot& slot = object->constants[id];
        slot.reg = int16_t(reg);
        slot.zero = 0;
        slot.descriptor = QoShaderDescriptor(registers, elements, id, cls, stage);
        // In ascending register order, after records of the same register.
        QoShaderConstSlot** link = &object->constantList;
        while (*link && (*link)->reg <= slot.reg)
            link = &(*link)->next;
        slot.next = *link;
        *link = &slot;
    }
    // These names are looked up directly, whether or not they got a slot above. The request
    // carries the resulting two flags over when it rebuilds the rest.
    const bool ambient =
        (vertex && vertex->find("vs_ambientColor")) || (pixel && pixel->find("ambientColor"));
    const bool glow = (vertex && vertex->find("vs_incandescentGlow")) ||
                      (pixel && pixel->find("incandescentGlow"));
    object->flags = (object->flags & ~(kQoShaderFlagAmbient | kQoShaderFlagIncandescent)) |
                    (ambient ? uint32_t(kQoShaderFlagAmbient) : 0u) |
                    (glow ? uint32_t(kQoShaderFlagIncandescent) : 0u);
}

int32_t QoShaderConstSetVectors(const QoShaderConstSlot* c, int32_t first, int32_t count,
                                const float* data) {
    // Only the arguments are checked, not the constant's size: `first` and `count` must stay
    // within its registers, or the ones after them are overwritten.
    if (!c || c->reg < 0 || count <= 0 || !data)
        return plat::kInvalidCall;
    const uint32_t start = uint32_t(c->reg + first);
    return QoShaderDescStage(c->descriptor) == kQoConstStageVertex
               ? QoD3DSetVertexShaderConstantF(start, data, uint32_t(count))
               : QoD3DSetPixelShaderConstantF(start, data, uint32_t(count));
}

int32_t QoShaderConstSetVectorsAt4(const QoShaderConstSlot* c, int32_t element, int32_t count,
                                   const float* data) {
    return QoShaderConstSetVectors(c, 4 * element, 4 * count, data);
}

int32_t QoShaderConstSetMatrices(const QoShaderConstSlot* c, int32_t first, int32_t count,
                                 const float* data) {
    if (!c || c->reg < 0 || count <= 0 || !data)
        return plat::kInvalidCall;
    if (count > kShaderMgrMaxMatrices)
        count = kShaderMgrMaxMatrices;
    // Cut to the registers the constant has. One matrix for a constant of 3 registers sends 3
    // instead of 4; for 10 registers with first 1 and count 2, the room is 6, so 6 of the 8 are
    // sent.
    int32_t registers = 4 * count;
    const int32_t room = QoShaderDescRegisters(c->descriptor) - 4 * first;
    if (registers > room)
        registers = room;
    if (registers <= 0)
        return plat::kInvalidCall;
    // Only the matrices that are sent.
    const int32_t sent = (registers + 3) / 4;
    float transposed[kShaderMgrMaxMatrices * 16];
    // Each register receives one column of the input, so data[3] lands at index 12. When only 3
    // registers are sent, the fourth column (elements 3, 7, 11 and 15) is left out.
    for (int32_t m = 0; m < sent; ++m)
        for (int32_t row = 0; row < 4; ++row)
            for (int32_t col = 0; col < 4; ++col)
                transposed[m * 16 + col * 4 + row] = data[m * 16 + row * 4 + col];
    return QoShaderConstSetVectors(c, 4 * first, registers, transposed);
}

int32_t QoShaderConstSetVector(const QoShaderConstSlot* c, const float* data) {
    return QoShaderConstSetVectors(c, 0, 1, data);
}

int32_t QoShaderConstSetFloat(const QoShaderConstSlot* c, float x) {
    const float v[4] = {x, 0.0f, 0.0f, 0.0f};
    return QoShaderConstSetVectors(c, 0, 1, v);
}

int32_t QoShaderConstSet(const QoShaderConstSlot* c, int32_t first, int32_t count,
                         const float* data) {
    if (c && QoShaderDescClass(c->descriptor) == kQoConstClassMatrix)
        return QoShaderConstSetMatrices(c, first, count, data);
    return QoShaderConstSetVectors(c, first, count, data);
}

int32_t QoShaderConstSetUntransposed(const QoShaderConstSlot* c, int32_t first, int32_t count,
                                     const float* data) {
    // For matrices `first` and `count` are scaled by 4 registers, and the data must already be in
    // register order. Unlike the transposing path, nothing is cut to the constant's size.
    if (c && QoShaderDescClass(c->descriptor) == kQoConstClassMatrix)
        return QoShaderConstSetVectorsAt4(c, first, count, data);
    return QoShaderConstSetVectors(c, first, count, data);
}

int32_t QoShaderConstSet(const QoEffectParamSlot* slot, const float* values) {
    if (!slot || slot->reg < 0 || !values)
        return plat::kInvalidCall;
    const uint32_t reg = uint32_t(slot->reg);
    return QoEffectParamIsVertex(slot) ? QoD3DSetVertexShaderConstantF(reg, values, 1)
                                       : QoD3DSetPixelShaderConstantF(reg, values, 1);
}

int32_t QoShaderConstSetFloat(const QoEffectParamSlot* slot, int32_t value) {
    const float v[4] = {float(value), 0.0f, 0.0f, 0.0f};
    return QoShaderConstSet(slot, v);
}

int32_t QoShaderObjectSetConstant(const QoShaderObjectPC* object, int32_t id, int32_t first,
                                  int32_t count, const float* data) {
    // A constant the shader does not use gives 0 rather than an error code, so callers can set an
    // id without first asking whether it is bound.
    if (!object || id < 0 || id >= kQoShaderConstCount || object->constants[id].reg < 0)
        return 0;
    return QoShaderConstSet(&object->constants[id], first, count, data);
}

void QoShaderColourToFloats(uint32_t colour, float out[4]) {
    // The lowest byte comes first: 0xFF804000 gives 0, 0.251, 0.502 and 1.
    for (int32_t i = 0; i < 4; ++i)
        out[i] = float((colour >> (8 * i)) & 0xFF) / 255.0f;
}

void QoShaderColourToFloatsAlpha(uint32_t colour, float alpha, float out[4]) {
    QoShaderColourToFloats(colour, out);
    out[3] = alpha;
}

void QoShaderBind(QoShaderObjectPC* object) {
    if (!object)
        return;
    const QoShaderPair pair{object->vertexShader, object->pixelShader};
    QoShaderBind(&pair);
    // Binding works without a manager too; then there is just no record of the current shader. A
    // null object returns earlier and leaves both the bound pair and the record alone.
    if (QoShaderManagerPC* m = QoShaderMgr) {
        m->current = object;
        m->currentIndex = object->index;
    }
}

void QoShaderRelease(QoShaderObjectPC* object) {
    if (!object)
        return;
    ShaderMgrReleaseDevice(object);
    QoShaderManagerPC* m = QoShaderMgr;
    // The slot is found from the object's address, so an object outside the table changes no
    // entry. Clearing the key is needed because a look-up would otherwise return the released
    // object.
    if (m && object >= m->objects && object < m->objects + kQoShaderObjectCount)
        m->keys[object - m->objects] = 0;
    object->key = 0;
    // The count is set to 0 rather than lowered by one, so the shader is gone for all its holders
    // and the slot is free at once.
    object->refCount = 0;
    object->index = -1;
}

// ---------------------------------------------------------------------------
// Dumped sources

int32_t QoShaderWriteFile(ShaderBuilderGen* builder, const char* name, const char* prefix,
                          const void* data, int32_t size) {
    // Null data is accepted with size 0, which writes an empty file.
    if (!builder || !name || !prefix || !builder->firstName[0] || size < 0 || (!data && size))
        return 0;
    plat::os::makeDirectoryAll(builder->firstName);
    const std::string path = std::string(builder->firstName) + "\\" + prefix + name;
    FILE* file = plat::os::fopenHost(path.c_str(), "wb");
    if (!file)
        return 0;
    // The counted terminator is not written.
    size_t n = size_t(size);
    if (n > 0 && static_cast<const char*>(data)[n - 1] == '\0')
        --n;
    // The close is a statement of its own, so the file is closed even after a short write, and an
    // error that appears only when the buffer is flushed still makes the result 0.
    const bool written = n == 0 || std::fwrite(data, 1, n, file) == n;
    const bool closed = std::fclose(file) == 0;
    return written && closed ? 1 : 0;
}

void QoShaderManagerResetForTests() {
    QoShaderManagerShutdown();
    QoShaderDumpSources = 0;
}
