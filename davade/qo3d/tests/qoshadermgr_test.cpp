// The shader manager and the disk cache: construction, simplification by
// level, requests (shared objects, motion blur, level rules, flags), the
// compile step with its device shaders and bound constants, cache hits that
// equal compiles without compiling, the version check and purge, file names,
// damaged cache files, no per-user folder, the constant helpers, bind and
// release, and the second-thread report.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "davade/pc/qoappnames.h"
#include "davade/pc/qod3d.h"
#include "davade/pc/qoreport.h"
#include "davade/qo3d/qomtl.h"
#include "davade/qo3d/qoshadercache.h"
#include "davade/qo3d/qoshaderkey.h"
#include "davade/qo3d/qoshadermgr.h"
#include "davade/qo3d/tests/devlayer_fixture.h"
#include "davade/shaderBuilder/qoshadertexts.h"
#include "platform/gfx/shader/compiler.h"
#include "platform/os_file.h"
#include "platform/os_user.h"
#include "platform/tests/scoped_env.h"

namespace {

using devlayer_test::DevLayerTest;

// The warning and debug message hooks both append to this one list. It is a function-local static
// because the hooks are captureless lambdas and cannot reach a fixture member.
std::vector<std::string>& MgrReports() {
    static std::vector<std::string> lines;
    return lines;
}

// Matches a substring of any line gathered since the list was last cleared, whichever hook it came
// from. A test that expects a fresh report must therefore clear the list first.
bool MgrReported(const char* part) {
    for (const std::string& line : MgrReports())
        if (line.find(part) != std::string::npos)
            return true;
    return false;
}

// A file that cannot be opened reads as "<missing>", which keeps it apart from an empty file and
// makes a failed comparison readable.
std::string MgrRead(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return "<missing>";
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Replaces the whole file. The temporary stream closes at the end of the statement, so the bytes
// are there for the next read. The folder must already exist.
void MgrWrite(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// True for folders as well as files; the tests rely on that for the dump folder and for a
// directory named like a cache file.
bool MgrExists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// The cache files (".DAT" names but VERSION.DAT) of a folder.
int MgrCacheFiles(const std::string& folder) {
    // The count stays 0 when the search cannot be opened, so a folder that does not exist yet
    // counts as one without cache files.
    int count = 0;
    if (plat::os::DirSearch* s = plat::os::findFirst((folder + "/*").c_str())) {
        std::string name;
        bool dir = false;
        while (plat::os::findNext(s, &name, &dir))
            count += !dir && name.find(".DAT") != std::string::npos && name != "VERSION.DAT";
        plat::os::findClose(s);
    }
    return count;
}

// Texture 3 on layer 0, Phong and glow give the compiled pair a sampler, constants of its own and
// the glow flag, which the request tests look for.
QoMaterial MgrMaterial() {
    QoMaterial m{};
    QoMtlReset(&m);
    m.opacityBits = 1;
    m.shaderAttr.layerTexture[0] = 3;
    QoShaderAttrSetFeature(&m.shaderAttr, kQoFeatPhong, true);
    QoShaderAttrSetFeature(&m.shaderAttr, kQoFeatGlow, true);
    return m;
}

// Manager, cache, builder and report state are global, so the fixture resets them before and after
// each test. Each test gets its own per-user root in a scratch folder, and each manager is built
// in the fixture's arena.
class ShaderMgrTest : public DevLayerTest {
protected:
    ScratchFolder scratch;
    ScopedEnv env;
    // The 64 bytes beyond the builder's size leave room for rounding the cursor up to a multiple
    // of 16, which takes at most 15.
    std::vector<uint8_t> arena = std::vector<uint8_t>(sizeof(HLSLShaderBuilder) + 64);
    uintptr_t cursor = 0;
    uintptr_t end = 0;

    void SetUp() override {
        DevLayerTest::SetUp();
        // Must precede the first Start, as the builder's dump folder and the cache folder are both
        // formed below this root.
        env.set("QO_USER_ROOT", scratch.path().c_str());
        MgrResetAll();
    }
    // The reverse of SetUp: the shader state is reset while the base fixture is still up.
    void TearDown() override {
        MgrResetAll();
        DevLayerTest::TearDown();
    }
    // The hooks go in last, after the report state has been reset, so that the reset cannot affect
    // them. Tests call this only through SetUp and TearDown; Start leaves the reports and the
    // cache state alone.
    void MgrResetAll() {
        QoShaderManagerResetForTests();
        QoShaderCacheResetForTests();
        QoShaderBuilderResetForTests();
        QoAppNamesResetForTests();
        QoReportResetForTests();
        MgrReports().clear();
        QoSetWarningHook([](const char* line) { MgrReports().push_back(line); });
        QoSetDebugMsgHook([](const char* line) { MgrReports().push_back(line); });
    }

    // The device and the manager as the start-up makes them, at a level.
    QoShaderManagerPC* Start(int32_t level) {
        // The old manager goes first because its device is about to be reset and its builder lies
        // in the arena that is reused below. Pointers to objects from an earlier Start are stale
        // after this call.
        QoShaderManagerShutdown();
        QoDeviceResetForTests();
        QoD3DApiResetForTests();
        MakeDevice(32, 32, level);
        cursor = reinterpret_cast<uintptr_t>(arena.data());
        end = cursor + arena.size();
        return QoShaderManagerStartUp(&cursor, &end);
    }

    std::string CacheFolder() const {
        return scratch.path() + "/Documents/Orbisk/GameTitle/CachedShaders";
    }
    // The name depends on the object's key and on the adapter and vendor switch at the time of the
    // call. Ask for it before releasing the object, as a release sets the key to 0, and under the
    // settings the request ran with.
    std::string CacheFile(const QoShaderObjectPC* object, int32_t level) const {
        char name[32];
        QoShaderCacheFileName(object->key, level, name, sizeof name);
        return CacheFolder() + "/" + name;
    }
};

// The object's bound constants as text: id, register, descriptor.
std::string MgrConstants(const QoShaderObjectPC* o) {
    // Slots live in the object's own array, so a slot's offset in it is the constant's id. The
    // text holds no addresses, so two objects from different managers can be compared: id 18 at
    // register 10 begins "18@10:". An entry takes at most 33 characters, well within the 64.
    std::string text;
    for (const QoShaderConstSlot* c = o->constantList; c; c = c->next) {
        char entry[64];
        std::snprintf(entry, sizeof entry, "%d@%d:%08x ", int(c - o->constants), int(c->reg),
                      unsigned(c->descriptor));
        text += entry;
    }
    return text;
}

TEST_F(ShaderMgrTest, ConstructionAsTheStartUpMakesIt) {
    // Set before Start because the start-up turns it into the builder's option A, checked below.
    // It is a global, so the test puts it back to 0.
    QoVendorOldIntel = 1;
    QoShaderManagerPC* m = Start(3);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(QoShaderMgr, m);
    HLSLShaderBuilder* b = m->builder;
    const uintptr_t place = reinterpret_cast<uintptr_t>(b);
    EXPECT_EQ(place % 16, 0u);
    EXPECT_GE(place, reinterpret_cast<uintptr_t>(arena.data()));
    // The cursor ends right behind the builder, so whatever the start-up builds next in the arena
    // cannot overlap it.
    EXPECT_EQ(cursor, place + sizeof(HLSLShaderBuilder));
    ASSERT_EQ(b->ctx.namedSizeCount, 2);
    EXPECT_STREQ(b->ctx.namedSizes[0].name, "skinMatrix");
    EXPECT_EQ(b->ctx.namedSizes[0].value, 24);
    EXPECT_STREQ(b->ctx.namedSizes[1].name, "blendShapes");
    EXPECT_EQ(b->ctx.namedSizes[1].value, 8);
    EXPECT_STREQ(b->secondName, "./shaders;../davade/shaderBuilder");
    // The root is joined with backslashes here, yet the dump test finds its files under the same
    // path written with forward slashes.
    EXPECT_EQ(std::string(b->firstName),
              scratch.path() + "/Documents\\Orbisk\\GameTitle\\genShaders");
    EXPECT_EQ(b->ctx.level, 3);
    EXPECT_STREQ(b->ctx.centroidSuffix, "_centroid");
    EXPECT_EQ(b->GetOptionA(), 1);
    EXPECT_EQ(m->current, nullptr);
    // Null and -1 together mean that nothing is bound yet.
    EXPECT_EQ(m->currentIndex, -1);
    EXPECT_EQ(m->sources[0].text.capacity, kQoShaderSourceCapacity);
    // Slot 0 is never handed out.
    int32_t slot = -1;
    EXPECT_EQ(m->FindOrAllocate(1234, &slot), &m->objects[1]);
    EXPECT_EQ(slot, 1);
    QoVendorOldIntel = 0;

    // No room in the arena: no manager, the cursor where it was.
    QoShaderManagerShutdown();
    // 64 bytes cannot hold a builder, so the start-up has to fail without moving the cursor; a
    // caller can go on using the arena.
    std::vector<uint8_t> small(64);
    uintptr_t c = reinterpret_cast<uintptr_t>(small.data());
    uintptr_t e = c + small.size();
    EXPECT_EQ(QoShaderManagerStartUp(&c, &e), nullptr);
    EXPECT_EQ(c, reinterpret_cast<uintptr_t>(small.data()));
    // With no manager a request answers null, so callers must be ready for that even with a valid
    // material.
    QoMaterial material = MgrMaterial();
    EXPECT_EQ(QoShaderRequest(&material.shaderAttr, &material, 0, 0, false, nullptr, nullptr),
              nullptr);
}

// SimplifyAttributes edits the block in place and takes the level from the builder, so one manager
// is enough: SetTarget switches the level between the parts.
TEST_F(ShaderMgrTest, SimplificationByLevel) {
    QoShaderManagerPC* m = Start(6);
    ASSERT_NE(m, nullptr);
    QoShaderAttr a;
    QoShaderAttrInit(&a);
    // With every feature bit on, a bit cleared at level 6 would show in the byte comparison.
    std::memset(a.featureBytes, 0xFF, sizeof a.featureBytes);
    a.fresnelFactor = 1.0f;
    a.texAnimFrames = 3;
    const QoShaderAttr before = a;
    m->SimplifyAttributes(&a, nullptr);
    EXPECT_EQ(std::memcmp(&before, &a, sizeof a), 0);

    // Level 1: the vertex-texture normal map scales the factor once per call.
    m->builder->SetTarget(1, 8, 2);
    QoShaderAttrInit(&a);
    QoShaderAttrSetFeature(&a, kQoFeatVtfNormalMap, true);
    a.fresnelFactor = 1.0f;
    m->SimplifyAttributes(&a, nullptr);
    EXPECT_FLOAT_EQ(a.fresnelFactor, 0.4f);
    // The call clears the bit, so it is set again for the second round. The factor goes 1.0 * 0.4
    // = 0.4, then 0.4 * 0.4 = 0.16.
    QoShaderAttrSetFeature(&a, kQoFeatVtfNormalMap, true);
    m->SimplifyAttributes(&a, nullptr);
    EXPECT_FLOAT_EQ(a.fresnelFactor, 0.16f);
    EXPECT_FALSE(QoShaderAttrFeature(&a, kQoFeatVtfNormalMap));

    // Levels 2 to 5.
    struct Case {
        const char* name;
        // The bits in set are switched on before the call. Afterwards those in kept must be on and
        // those in cleared off; other bits are not looked at, so a side effect has to be listed to
        // be noticed.
        std::vector<int32_t> set;
        int32_t envMaps, lightmaps, frames;
        std::vector<int32_t> kept, cleared;
    } cases[] = {
        {"parallax becomes a normal map",
         {kQoFeatParallaxMap},
         1,
         0,
         0,
         {kQoFeatNormalMap},
         {kQoFeatParallaxMap}},
        {"no environment maps",
         {kQoFeatCubeEnvMap, kQoFeatGlow, kQoFeatPhong},
         0,
         0,
         0,
         {},
         {kQoFeatCubeEnvMap, kQoFeatGlow, kQoFeatPhong}},
        {"a cube map drops the normal map",
         {kQoFeatCubeEnvMap, kQoFeatNormalMap, kQoFeatAnisotropic},
         1,
         0,
         0,
         {kQoFeatCubeEnvMap},
         {kQoFeatNormalMap, kQoFeatAnisotropic}},
        {"lightmaps drop the cube map", {kQoFeatCubeEnvMap}, 1, 2, 0, {}, {kQoFeatCubeEnvMap}},
        {"a smooth lightmap keeps it",
         {kQoFeatCubeEnvMap, kQoFeatSmoothLightmap},
         1,
         2,
         0,
         {kQoFeatCubeEnvMap, kQoFeatSmoothLightmap},
         {}},
        {"animation drops layer 1 with a smooth lightmap",
         {kQoFeatSmoothLightmap, kQoFeatLayer1},
         1,
         0,
         2,
         {kQoFeatSmoothLightmap},
         {kQoFeatLayer1}},
        {"animation drops the normal map", {kQoFeatNormalMap}, 1, 0, 2, {}, {kQoFeatNormalMap}},
    };
    // Level 3 stands for the whole range from 2 to 5; the other levels are not run here.
    m->builder->SetTarget(3, 8, 2);
    for (const Case& c : cases) {
        QoShaderAttrInit(&a);
        a.forwardExtra = 7;
        a.texAnimFrames = c.frames;
        for (int32_t bit : c.set)
            QoShaderAttrSetFeature(&a, bit, true);
        QoMaterial material = MgrMaterial();
        // The material's counts choose the rule. With 0 environment maps the cube map, glow and
        // Phong all go, so the other cases pass 1 to stay clear of that rule.
        material.envMapCount = c.envMaps;
        material.lightmapCount = c.lightmaps;
        m->SimplifyAttributes(&a, &material);
        for (int32_t bit : c.kept)
            EXPECT_TRUE(QoShaderAttrFeature(&a, bit)) << c.name << " " << bit;
        for (int32_t bit : c.cleared)
            EXPECT_FALSE(QoShaderAttrFeature(&a, bit)) << c.name << " " << bit;
    }
    // The block still holds the last case, so this sees its 7 set back to 0.
    EXPECT_EQ(a.forwardExtra, 0);
    // Option A clears at every level.
    m->builder->SetTarget(6, 8, 2);
    m->builder->SetOptionA(1);
    QoShaderAttrInit(&a);
    for (int32_t bit : {kQoFeatPhong, kQoFeatCubeEnvMap, kQoFeatRefraction, kQoFeatSmoothLightmap})
        QoShaderAttrSetFeature(&a, bit, true);
    // Level 6 alone changed nothing in the first part, so what is cleared here is due to option A.
    m->SimplifyAttributes(&a, nullptr);
    EXPECT_EQ(a.featureBytes[0] | a.featureBytes[1] | a.featureBytes[4], 0);
}

TEST_F(ShaderMgrTest, RequestsShareObjectsAndBindRegistryConstants) {
    ASSERT_NE(Start(6), nullptr);
    QoMaterial m = MgrMaterial();
    int32_t created = 0;
    // Both times start at -1, so a value of 0 or more shows that the request wrote them.
    float times[2] = {-1.0f, -1.0f};
    QoShaderObjectPC* a = QoShaderRequest(&m.shaderAttr, &m, 0, 0, false, times, &created);
    ASSERT_NE(a, nullptr);
    EXPECT_GE(times[0], 0.0f);
    EXPECT_GE(times[1], 0.0f);
    // The same description gives the same key, so the object is found again: its count rises to 2,
    // while created, which is added to and not set, stays at 1.
    QoShaderObjectPC* b = QoShaderRequest(&m.shaderAttr, &m, 0, 0, false, nullptr, &created);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->refCount, 2);
    EXPECT_EQ(created, 1);
    EXPECT_EQ(a->index, 1);
    EXPECT_EQ(a->level, 6);
    EXPECT_NE(a->key, 0u);
    ASSERT_NE(a->vertexShader, nullptr);
    ASSERT_NE(a->pixelShader, nullptr);
    // The whole word is compared, so a flag too many fails as well as a missing one.
    EXPECT_EQ(a->flags, kQoShaderFlagNotShadow | kQoShaderFlagGlow | kQoShaderFlagDepthOutput |
                            kQoShaderFlagAmbient | kQoShaderFlagIncandescent);

    // Only constants the engine does not upload itself are bound, in
    // register order, each record the one of its id.
    int32_t count = 0;
    int32_t last = -1;
    bool sampler = false;
    for (const QoShaderConstSlot* c = a->constantList; c; c = c->next, ++count) {
        // A slot's position in the array and the id inside its descriptor must agree, since the
        // list can be read either way.
        const int32_t id = int32_t(c - a->constants);
        EXPECT_EQ(QoShaderDescId(c->descriptor), id);
        // Registers may repeat but never fall along the list; last starts at -1 so that register 0
        // passes.
        EXPECT_GE(c->reg, last);
        last = c->reg;
        const QoShaderConstRecord* r = QoShaderConstGet(id);
        EXPECT_EQ(r->global, 0) << id;
        sampler |= QoShaderDescClass(c->descriptor) == kQoConstClassSampler;
    }
    EXPECT_GE(count, 3);  // layer0_sampler, layer0_diffuse, the specular pair
    EXPECT_TRUE(sampler);
    // The world matrix is not bound through the object, and register -1 is the mark of a slot
    // without one.
    EXPECT_EQ(a->constants[kQoConstIdWorld].reg, -1);

    // A shadow pass is another object with its own flags.
    QoShaderObjectPC* shadow =
        QoShaderRequest(&m.shaderAttr, &m, SHADER_PASS_SHADOW, 0, false, nullptr, nullptr);
    ASSERT_NE(shadow, nullptr);
    EXPECT_NE(shadow, a);
    // Of the low seven bits only the shadow flag may be set; higher bits are left unchecked.
    EXPECT_EQ(shadow->flags & 0x7F, kQoShaderFlagShadow);

    // Bind makes the shaders current; release lets the slot go.
    QoShaderBind(a);
    EXPECT_EQ(QoRndrCurrentVertexShader, a->vertexShader);
    EXPECT_EQ(QoRndrCurrentPixelShader, a->pixelShader);
    EXPECT_EQ(QoShaderMgr->current, a);
    // The count was 2, yet one release empties the slot outright: it does not count down. Whoever
    // still holds the pointer then sees an object with key 0 and no shaders.
    QoShaderRelease(a);
    EXPECT_EQ(a->vertexShader, nullptr);
    EXPECT_EQ(a->key, 0u);
    EXPECT_EQ(a->index, -1);
    EXPECT_EQ(a->refCount, 0);
    // The freed slot is the first one available, so the same address comes back, but as a new
    // object, which takes created to 2.
    EXPECT_EQ(QoShaderRequest(&m.shaderAttr, &m, 0, 0, false, nullptr, &created), a);
    EXPECT_EQ(created, 2);
}

TEST_F(ShaderMgrTest, LevelRulesMotionBlurAndFullSlots) {
    QoShaderManagerPC* mgr = Start(6);
    ASSERT_NE(mgr, nullptr);
    QoMaterial m = MgrMaterial();
    // At level 6 a block whose first combine mode is none is refused; level 1 below accepts the
    // same mode.
    m.shaderAttr.layerCombine[0] = kQoCombineNone;
    EXPECT_EQ(QoShaderRequest(&m.shaderAttr, &m, 0, 0, false, nullptr, nullptr), nullptr);

    // Motion blur: key 0, a new object each time, written but never read.
    m = MgrMaterial();
    QoShaderObjectPC* one =
        QoShaderRequest(&m.shaderAttr, &m, SHADER_PASS_MOTION_BLUR, 0, false, nullptr, nullptr);
    QoShaderObjectPC* two =
        QoShaderRequest(&m.shaderAttr, &m, SHADER_PASS_MOTION_BLUR, 0, false, nullptr, nullptr);
    ASSERT_NE(one, nullptr);
    ASSERT_NE(two, nullptr);
    EXPECT_NE(one, two);
    // A released slot has key 0 too, so this key cannot identify an object, and two equal requests
    // end in two slots. The cache file is still written under it.
    EXPECT_EQ(one->key, 0u);
    EXPECT_NE(two->vertexShader, nullptr);
    EXPECT_TRUE(MgrExists(CacheFile(one, 6)));

    // No free slot: none.
    for (QoShaderObjectPC& o : mgr->objects)
        o.refCount = 1;
    // A count other than 0 marks a slot as taken. The unlit bit gives this request a key of its
    // own, since an object already present would be handed out even with all slots taken.
    QoMaterial other = MgrMaterial();
    QoShaderAttrSetFeature(&other.shaderAttr, kQoFeatUnlit, true);
    EXPECT_EQ(QoShaderRequest(&other.shaderAttr, &other, 0, 0, false, nullptr, nullptr), nullptr);
    for (QoShaderObjectPC& o : mgr->objects)
        o.refCount = 0;

    // Level 1: only blocks whose combine modes are 255 first or all 0; no
    // cache file is read or written.
    ASSERT_NE(Start(1), nullptr);
    // The level 6 requests above left files in the folder, so the check compares with this count
    // and not with 0.
    const int before = MgrCacheFiles(CacheFolder());
    QoMaterial low = MgrMaterial();
    low.shaderAttr.layerCombine[1] = 2;
    EXPECT_EQ(QoShaderRequest(&low.shaderAttr, &low, 0, 0, false, nullptr, nullptr), nullptr);
    // Mode 2 is still in the second entry; none in the first entry is enough for the block to
    // pass.
    low.shaderAttr.layerCombine[0] = kQoCombineNone;
    QoShaderObjectPC* o = QoShaderRequest(&low.shaderAttr, &low, 0, 0, false, nullptr, nullptr);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->level, 1);
    EXPECT_EQ(MgrCacheFiles(CacheFolder()), before);
}

// A cached pair loads without the compiler: a manager whose source cannot
// compile still gets the shaders, constants and flags of the compile.
TEST_F(ShaderMgrTest, ACacheHitEqualsTheCompileWithoutCompiling) {
    for (int32_t level : {2, 6}) {
        // Each round needs the cache on again, because the round before ends with it switched off.
        QoShaderCacheResetForTests();
        ASSERT_NE(Start(level), nullptr);
        QoMaterial m = MgrMaterial();
        QoShaderObjectPC* compiled =
            QoShaderRequest(&m.shaderAttr, &m, SHADER_PASS_DEFERRED, 0, false, nullptr, nullptr);
        ASSERT_NE(compiled, nullptr);
        ASSERT_NE(compiled->vertexShader, nullptr) << level;
        // Taken as plain values now, because the shutdown below ends the manager that owns the
        // object.
        const std::string constants = MgrConstants(compiled);
        const uint32_t flags = compiled->flags;
        const uint32_t key = compiled->key;
        const std::string file = CacheFile(compiled, level);
        ASSERT_TRUE(MgrExists(file));

        QoShaderManagerShutdown();
        QoShaderCacheResetForTests();
        uintptr_t c = reinterpret_cast<uintptr_t>(arena.data());
        uintptr_t e = c + arena.size();
        static const char kBroken[] = "this is no program;\n";
        // Create is called directly, as the way to hand in the broken text, so the key set-up is
        // done here by hand.
        QoShaderKeyInit();
        QoShaderMgr = QoShaderManagerPC::Create(&c, &e, kBroken, int32_t(sizeof kBroken - 1));
        ASSERT_NE(QoShaderMgr, nullptr);
        m = MgrMaterial();
        QoShaderObjectPC* cached =
            QoShaderRequest(&m.shaderAttr, &m, SHADER_PASS_DEFERRED, 0, false, nullptr, nullptr);
        ASSERT_NE(cached, nullptr);
        // The key must not depend on the program text given to Create; with another key the file
        // would not be found and the broken text would be compiled.
        EXPECT_EQ(cached->key, key);
        EXPECT_NE(cached->vertexShader, nullptr) << level;
        EXPECT_NE(cached->pixelShader, nullptr) << level;
        EXPECT_EQ(MgrConstants(cached), constants) << level;
        EXPECT_EQ(cached->flags, flags) << level;
        EXPECT_FALSE(MgrReported("does not compile"));
        // Without the cache the same source fails to compile, and says so.
        QoShaderCacheSwitches.off = 1;
        // The changed feature gives a new key, so the request cannot be met by the object already
        // in memory.
        QoShaderAttrSetFeature(&m.shaderAttr, kQoFeatUnlit, true);
        QoShaderObjectPC* uncached =
            QoShaderRequest(&m.shaderAttr, &m, SHADER_PASS_DEFERRED, 0, false, nullptr, nullptr);
        // A failed compile still returns an object, only without shaders. Callers have to test the
        // shader pointers and not just the object.
        ASSERT_NE(uncached, nullptr);
        EXPECT_EQ(uncached->vertexShader, nullptr);
        EXPECT_TRUE(MgrReported("does not compile"));
        MgrReports().clear();
    }
}

TEST_F(ShaderMgrTest, AStaleVersionFileClearsTheFolder) {
    ASSERT_NE(Start(6), nullptr);
    const std::string folder = CacheFolder();
    ASSERT_TRUE(plat::os::makeDirectoryAll(folder.c_str()));
    // VERSION.DAT is a 32-bit number, low byte first, followed by the 16 bytes of the build stamp.
    // Here the stamp is the current one and only the number, 46 where 47 is current, is out of
    // date.
    std::string stale(4, '\0');
    stale[0] = 46;
    stale.append(reinterpret_cast<const char*>(QoShaderBuildStamp()), 16);
    MgrWrite(folder + "/VERSION.DAT", stale);
    MgrWrite(folder + "/600000001.DAT", "old");
    MgrWrite(folder + "/notes.txt", "kept");
    // A directory with a cache file's name: the purge may remove files only.
    ASSERT_EQ(mkdir((folder + "/folder.DAT").c_str(), 0755), 0);
    QoMaterial m = MgrMaterial();
    // The folder was filled after Start, so it is the request that runs the version check and the
    // purge.
    QoShaderObjectPC* o = QoShaderRequest(&m.shaderAttr, &m, 0, 0, false, nullptr, nullptr);
    ASSERT_NE(o, nullptr);
    EXPECT_FALSE(MgrExists(folder + "/600000001.DAT"));
    EXPECT_EQ(MgrRead(folder + "/notes.txt"), "kept");
    EXPECT_TRUE(MgrExists(folder + "/folder.DAT"));
    std::string fresh = stale;
    fresh[0] = 47;
    EXPECT_EQ(MgrRead(folder + "/VERSION.DAT"), fresh);
    // The check runs once per run: a stale file written now stays.
    MgrWrite(folder + "/VERSION.DAT", stale);
    // A new key sends the request past the objects in memory to the cache, where a second check
    // would have rewritten the version file.
    QoShaderAttrSetFeature(&m.shaderAttr, kQoFeatUnlit, true);
    ASSERT_NE(QoShaderRequest(&m.shaderAttr, &m, 0, 0, false, nullptr, nullptr), nullptr);
    EXPECT_EQ(MgrRead(folder + "/VERSION.DAT"), stale);
    // One file for each of the two requests; VERSION.DAT and the directory are not counted.
    EXPECT_EQ(MgrCacheFiles(folder), 2);
}

TEST_F(ShaderMgrTest, FileNamesFollowTheAdapterAndTheVendorSwitch) {
    QoDeviceRecord.vendorId = 0x10DE;
    QoDeviceRecord.deviceId = 0x0400;
    char name[32];
    g_pcSettings.AllowVendorExtensions = 1;
    // The leading 6 is the level. The rest is the key mixed with the device id in the high half
    // and the vendor id in the low half, as eight hex digits: 163446a6.
    QoShaderCacheFileName(0x12345678, 6, name, sizeof name);
    EXPECT_STREQ(name, "6163446a6.DAT");  // 0x12345678 ^ 0x040010DE
    g_pcSettings.AllowVendorExtensions = 0;
    QoShaderCacheFileName(0x12345678, 6, name, sizeof name);
    EXPECT_STREQ(name, "60b1a2353.DAT");

    // Earlier files are unreachable once the switch changes: compiled again.
    ASSERT_NE(Start(6), nullptr);
    QoMaterial m = MgrMaterial();
    ASSERT_NE(QoShaderRequest(&m.shaderAttr, &m, 0, 0, false, nullptr, nullptr), nullptr);
    EXPECT_EQ(MgrCacheFiles(CacheFolder()), 1);
    // A fresh manager has no objects, so the request must turn to the files, and the switch set
    // after it makes their names differ.
    ASSERT_NE(Start(6), nullptr);
    g_pcSettings.AllowVendorExtensions = 1;
    ASSERT_NE(QoShaderRequest(&m.shaderAttr, &m, 0, 0, false, nullptr, nullptr), nullptr);
    EXPECT_EQ(MgrCacheFiles(CacheFolder()), 2);

    // A shader without constants of its own: its file starts with -1.
    QoMaterial plain{};
    QoMtlReset(&plain);
    QoShaderObjectPC* shadow =
        QoShaderRequest(&plain.shaderAttr, &plain, SHADER_PASS_SHADOW, 0, false, nullptr, nullptr);
    ASSERT_NE(shadow, nullptr);
    EXPECT_EQ(shadow->constantList, nullptr);
    // The word -1 ends the list of constants in a cache file, so with no constants it comes first.
    EXPECT_EQ(MgrRead(CacheFile(shadow, 6)).substr(0, 4), std::string(4, '\xff'));
}

// Damaged cache files are misses: the file goes and the compile writes it
// again, whole.
TEST_F(ShaderMgrTest, DamagedCacheFilesAreMissesAndDeleted) {
    ASSERT_NE(Start(6), nullptr);
    QoMaterial m = MgrMaterial();
    QoShaderObjectPC* o = QoShaderRequest(&m.shaderAttr, &m, 0, 0, false, nullptr, nullptr);
    ASSERT_NE(o, nullptr);
    const std::string file = CacheFile(o, 6);
    // Each constant takes 12 bytes: id at 0, register at 4, a zero word at 6, descriptor at 8.
    // After the last comes the word -1; counted from it, the level is at 4, the vertex code's size
    // at 12 and the code itself at 16. The damages below use these offsets.
    const std::string good = MgrRead(file);
    ASSERT_GT(good.size(), 40u);
    // Writes low byte first, whatever the host's byte order: 149 becomes 95 00 00 00 in hex.
    auto put32 = [](std::string& s, size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            s[at + size_t(i)] = char(v >> (8 * i));
    };
    struct Damage {
        const char* name;
        std::function<void(std::string&)> apply;
    } damages[] = {
        {"truncated", [](std::string& s) { s.resize(s.size() - 5); }},
        {"a byte more", [](std::string& s) { s.push_back('x'); }},
        {"empty", [](std::string& s) { s.clear(); }},
        {"id 149", [&](std::string& s) { put32(s, 0, 149); }},
        {"id twice", [](std::string& s) { s.replace(12, 12, s.substr(0, 12)); }},
        {"zero word", [](std::string& s) { s[6] = 1; }},
        {"descriptor of another id", [](std::string& s) { s[10] = char(s[10] ^ 1); }},
        {"register moved", [](std::string& s) { s[4] = char(s[4] + 1); }},
        {"vertex size past the end",
         [&](std::string& s) {
             // The length 4 is given because the search is for raw bytes. 0x7FFFFFF0 is still
             // positive as an int32, but adding an offset of 16 or more would overflow, so the
             // size has to be compared with the bytes that are left.
             const size_t at = s.find(std::string("\xff\xff\xff\xff", 4)) + 12;
             put32(s, at, 0x7FFFFFF0);
         }},
        {"the vertex code's magic",
         [](std::string& s) {
             const size_t at = s.find(std::string("\xff\xff\xff\xff", 4)) + 16;
             s[at] = char(s[at] ^ 0x5A);
         }},
        {"another level",
         [&](std::string& s) { put32(s, s.find(std::string("\xff\xff\xff\xff", 4)) + 4, 5); }},
    };
    for (const Damage& d : damages) {
        std::string bad = good;
        d.apply(bad);
        MgrWrite(file, bad);
        // Without the release the request would find the object in memory and never open the
        // damaged file. The reports are cleared for the same reason: "damaged" must come from this
        // case.
        QoShaderRelease(o);
        MgrReports().clear();
        o = QoShaderRequest(&m.shaderAttr, &m, 0, 0, false, nullptr, nullptr);
        ASSERT_NE(o, nullptr) << d.name;
        EXPECT_NE(o->vertexShader, nullptr) << d.name;
        EXPECT_TRUE(MgrReported("damaged")) << d.name;
        // Equality with the first file also requires that compiling the same description twice
        // gives the same bytes.
        EXPECT_EQ(MgrRead(file), good) << d.name;
    }
}

TEST_F(ShaderMgrTest, WithoutAPerUserFolderTheCacheIsOff) {
    env.set("QO_USER_ROOT", nullptr);
    env.set("XDG_DATA_HOME", nullptr);
    env.set("XDG_DOCUMENTS_DIR", nullptr);
    env.set("HOME", nullptr);
    // Starts as "x" so that the empty string afterwards shows that the failing call wrote to the
    // buffer.
    char folder[64] = "x";
    EXPECT_FALSE(QoShaderCacheFolder(folder, sizeof folder));
    EXPECT_STREQ(folder, "");
    QoShaderManagerPC* mgr = Start(6);
    ASSERT_NE(mgr, nullptr);
    EXPECT_STREQ(mgr->builder->firstName, "");
    // Dumping is on with nowhere to write; the request must still deliver its shaders, and a
    // direct write reports 0.
    QoShaderDumpSources = 1;
    QoMaterial m = MgrMaterial();
    QoShaderObjectPC* o = QoShaderRequest(&m.shaderAttr, &m, 0, 0, false, nullptr, nullptr);
    ASSERT_NE(o, nullptr);
    EXPECT_NE(o->vertexShader, nullptr);
    EXPECT_EQ(QoShaderWriteFile(mgr->builder, "a.hlsl", "vs_", "x", 1), 0);
}

TEST_F(ShaderMgrTest, DumpedSourcesGoToTheirFolderOnlyWhenAsked) {
    QoShaderManagerPC* mgr = Start(6);
    ASSERT_NE(mgr, nullptr);
    const std::string dump = scratch.path() + "/Documents/Orbisk/GameTitle/genShaders";
    QoMaterial m = MgrMaterial();
    QoShaderObjectPC* o = QoShaderRequest(&m.shaderAttr, &m, 0, 0, false, nullptr, nullptr);
    ASSERT_NE(o, nullptr);
    EXPECT_FALSE(MgrExists(dump));
    QoShaderDumpSources = 1;
    // A new key is needed here: the earlier object would be returned as it is, and no source would
    // be generated to dump.
    QoShaderAttrSetFeature(&m.shaderAttr, kQoFeatUnlit, true);
    o = QoShaderRequest(&m.shaderAttr, &m, 0, 0, false, nullptr, nullptr);
    ASSERT_NE(o, nullptr);
    char name[32];
    // The dump is named by the plain key, without the level and the adapter ids that go into a
    // cache file's name.
    std::snprintf(name, sizeof name, "/vs_%08x.hlsl", unsigned(o->key));
    const std::string vertex = MgrRead(dump + name);
    EXPECT_NE(vertex.find("vertexProgram"), std::string::npos);
    // Sources are built in a buffer of fixed capacity, so a zero byte here would mean that more
    // than the text was written.
    EXPECT_EQ(vertex.find('\0'), std::string::npos);
    std::snprintf(name, sizeof name, "/ps_%08x.hlsl", unsigned(o->key));
    EXPECT_NE(MgrRead(dump + name).find("fragmentProgram"), std::string::npos);
}

TEST_F(ShaderMgrTest, ConstantHelpers) {
    MakeDevice(32, 32, 6);
    QoShaderObjectPC o;
    // The slot is filled by hand, so no manager or compile is needed: registers 10 to 17, room for
    // two matrices of four registers. The 48 floats make three matrices, so the third has data
    // that must not arrive.
    QoShaderConstSlot& matrix = o.constants[18];
    matrix = {10, 0, QoShaderDescriptor(8, 2, 18, kQoConstClassMatrix, kQoConstStageVertex),
              nullptr};
    float m[48];
    for (int i = 0; i < 48; ++i)
        m[i] = float(i);
    // Transposed; the count limited to the record's registers.
    EXPECT_EQ(QoShaderObjectSetConstant(&o, 18, 0, 3, m), plat::kOk);
    float back[16] = {};
    Dev()->getVertexShaderConstantF(10, back, 4);
    EXPECT_EQ(back[1], 4.0f);  // row 0, column 1 of the upload is m[1][0]
    EXPECT_EQ(back[4], 1.0f);
    Dev()->getVertexShaderConstantF(14, back, 4);
    // The second matrix starts at m[16], and its row 1, column 0 is m[20], which is 20.
    EXPECT_EQ(back[1], 20.0f);  // the second matrix
    float beyond[4] = {-1, -1, -1, -1};
    Dev()->getVertexShaderConstantF(18, beyond, 1);
    // Register 18 would read 32, the value of m[32], had the third matrix been written; the -1 it
    // starts from shows that the read took place.
    EXPECT_EQ(beyond[0], 0.0f);  // the third matrix was not written
    // Untransposed at an element of 4.
    EXPECT_EQ(QoShaderConstSetUntransposed(&matrix, 1, 1, m), plat::kOk);
    // Element 1 lies four registers after 10, at 14. Its second value is m[1] = 1 as it stands,
    // where a transposed upload would give 4.
    Dev()->getVertexShaderConstantF(14, back, 1);
    EXPECT_EQ(back[1], 1.0f);

    QoShaderConstSlot& vector = o.constants[52];
    vector = {3, 0, QoShaderDescriptor(1, 1, 52, kQoConstClassVector, kQoConstStagePixel), nullptr};
    EXPECT_EQ(QoShaderConstSetFloat(&vector, 2.5f), plat::kOk);
    Dev()->getPixelShaderConstantF(3, back, 1);
    EXPECT_EQ(back[0], 2.5f);
    // The buffer held 1 here from the read before, so the 0 comes from the register: a single
    // float goes to the first component and the second is zero.
    EXPECT_EQ(back[1], 0.0f);
    EXPECT_EQ(QoD3DLastResult(), plat::kOk);
    // An id without a register does nothing.
    EXPECT_EQ(QoShaderObjectSetConstant(&o, 53, 0, 1, m), 0);

    float colour[4];
    // The lowest byte comes out first: 0x33 is 51, so 51 / 255 = 0.2, then 0x00 gives 0, 0xFF
    // gives 1 and the top byte 0x80 about 0.502. The second helper takes the fourth value from its
    // argument instead.
    QoShaderColourToFloats(0x80FF0033u, colour);
    EXPECT_FLOAT_EQ(colour[0], 0x33 / 255.0f);
    EXPECT_FLOAT_EQ(colour[1], 0.0f);
    EXPECT_FLOAT_EQ(colour[2], 1.0f);
    EXPECT_FLOAT_EQ(colour[3], 0x80 / 255.0f);
    QoShaderColourToFloatsAlpha(0x80FF0033u, 0.25f, colour);
    EXPECT_FLOAT_EQ(colour[3], 0.25f);
}

TEST_F(ShaderMgrTest, ASecondThreadIsReported) {
    ASSERT_NE(Start(6), nullptr);
    QoMaterial m = MgrMaterial();
    // The first request comes from the test's own thread; the report is about a later one from
    // another thread.
    ASSERT_NE(QoShaderRequest(&m.shaderAttr, &m, 0, 0, false, nullptr, nullptr), nullptr);
    EXPECT_FALSE(MgrReported("takes no lock"));
    std::thread other([&m] { QoShaderRequest(&m.shaderAttr, &m, 0, 0, false, nullptr, nullptr); });
    // The hook appends to the shared list from the other thread, so the list may be read only
    // after the join.
    other.join();
    EXPECT_TRUE(MgrReported("takes no lock"));
}

}  // namespace

// Needs neither a device nor the fixture: the pointers are only tested for null, first with one
// program, then with both, then with the other alone.
TEST(ShaderObject, HasBothProgramsOnlyWithTheVertexAndThePixelProgram) {
    QoShaderObjectPC o;
    EXPECT_FALSE(o.HasBothPrograms());
    alignas(8) uint8_t vertex[8] = {}, pixel[8] = {};
    o.vertexShader = reinterpret_cast<plat::gfx::VertexShader*>(vertex);
    EXPECT_FALSE(o.HasBothPrograms());
    o.pixelShader = reinterpret_cast<plat::gfx::PixelShader*>(pixel);
    EXPECT_TRUE(o.HasBothPrograms());
    o.vertexShader = nullptr;
    EXPECT_FALSE(o.HasBothPrograms());
    // Both pointers are null again before the object is destroyed, so its destruction cannot take
    // the local byte arrays for device shaders.
    o.pixelShader = nullptr;
}
