// Scene files loaded through both descriptor forms, remapped, linked and
// freed; damaged files and failed allocations give everything back.
#include "davade/qo3d/tests/dds_writer.h"
#include "davade/qo3d/tests/devlayer_fixture.h"
#include "davade/qo3d/tests/scene_fixture.h"

#include "davade/pc/qoframe.h"
#include "davade/pc/qoreport.h"
#include "davade/qo3d/qocharmodel.h"
#include "davade/qo3d/qodrawcmd.h"
#include "davade/qo3d/qomtl.h"
#include "davade/qo3d/qoscene.h"
#include "davade/qo3d/qoscenelights.h"
#include "davade/qo3d/qosceneload.h"
#include "davade/qo3d/qosceneservices.h"
#include "davade/qo3d/qotex.h"
#include "davade/qo3d/qotexanim.h"
#include "davade/qo3d/qotexd3d.h"
#include "davade/qo3d/qotexpool.h"
#include "davade/qofile/qofile.h"
#include "davade/qofile/qofiledevice.h"
#include "davade/qofile/qomemfile.h"

#include <stdlib.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using scene_test::AddName;
using scene_test::Push;

// A callback descriptor over the C heap that counts its blocks and can be
// told to refuse the n-th request.
std::set<void*> g_sceneLoadLive;
int32_t g_sceneLoadAllocs = 0;
int32_t g_sceneLoadFailAt = -1;

void* SceneLoadTestAlloc(uint32_t size, uint32_t alignment) {
    if (g_sceneLoadAllocs++ == g_sceneLoadFailAt)
        return nullptr;
    void* p = std::aligned_alloc(alignment < 16 ? 16 : alignment, (size + 15) & ~15u);
    g_sceneLoadLive.insert(p);
    return p;
}
void SceneLoadTestFree(void* p) {
    EXPECT_EQ(g_sceneLoadLive.erase(p), 1u);
    std::free(p);
}

// A DDS file whose every byte of level l is l + 1 (ARGB) or a DXT1 file.
std::vector<uint8_t> SceneLoadDds(uint32_t w, uint32_t levels, bool dxt1) {
    std::vector<uint8_t> b(128, 0);
    std::memcpy(b.data(), "DDS ", 4);
    dds_test::Put32(b, 4, 124);
    dds_test::Put32(b, 8, 0x1007);
    dds_test::Put32(b, 12, w);
    dds_test::Put32(b, 16, w);
    dds_test::Put32(b, 28, levels);
    dds_test::Put32(b, 76, 32);
    if (dxt1) {
        dds_test::Put32(b, 80, 0x4);
        std::memcpy(&b[84], "DXT1", 4);
    } else {
        dds_test::Put32(b, 80, 0x41);
        dds_test::Put32(b, 88, 32);
        dds_test::Put32(b, 92, 0xFF0000);
        dds_test::Put32(b, 96, 0xFF00);
        dds_test::Put32(b, 100, 0xFF);
        dds_test::Put32(b, 104, 0xFF000000u);
    }
    for (uint32_t l = 0; l < levels; ++l) {
        const uint32_t e = w >> l ? w >> l : 1;
        const uint32_t n = dxt1 ? ((e + 3) / 4) * ((e + 3) / 4) * 8 : e * e * 4;
        b.insert(b.end(), n, uint8_t(l + 1));
    }
    return b;
}

// A scene of two materials and two instances, with a texture set of three
// entries (the second without data; the third 256 x 256 with 9 levels),
// a remap table, two linked records and an extra table of version 3.
struct SceneLoadFile {
    QoSceneDesc d;
    std::vector<uint8_t> textures;

    explicit SceneLoadFile(uint32_t version) {
        d.version = version;
        d.animRate = 1.0f;
        const uint32_t water = AddName(d, "water");
        Push(d.parts, QoScenePartDesc{});
        for (uint32_t m = 0; m < 2; ++m) {
            Push(d.materialDescs, QoSceneMtlDesc{0, 0, {}, {-1, -1, -1, -1}, {1, 1, 1, 1}});
            Push(d.materials, QoSceneMtlRefDesc{m, kQoSceneNone});
        }
        for (int i = 0; i < 2; ++i) {
            QoSceneInstanceDesc inst = {};
            inst.flags = kQoInstanceVisible;
            inst.track = kQoSceneNone;
            Push(d.instances, inst);
        }
        AddTexture(SceneLoadDds(8, 1, false), 8, kQoTexFormatArgb, 1, true);
        AddTexture({}, 4, kQoTexFormatDxt1, 1, false);
        AddTexture(SceneLoadDds(256, 9, true), 256, kQoTexFormatDxt1, 9, true);
        for (uint16_t r : {2, 0, 2, 1})
            Push(d.remap, r);
        Push(d.linked, QoSceneLinkedDesc{0, 2, 7, 1, water});
        Push(d.linked, QoSceneLinkedDesc{1, 2, 3, 0, 0});
        d.extraVersion = 3;
        Push(d.extraRecs, QoSceneExtraRecDesc{0, 2});
        Push(d.extraIndices, uint16_t(2));
        Push(d.extraIndices, uint16_t(0));
    }
    ~SceneLoadFile() { QoSceneDescFree(&d); }
    SceneLoadFile(const SceneLoadFile&) = delete;
    SceneLoadFile& operator=(const SceneLoadFile&) = delete;

    void AddTexture(const std::vector<uint8_t>& dds, int32_t side, int32_t format, int32_t levels,
                    bool present) {
        QoSceneTexEntryDesc e{};
        e.present = present ? 1 : 0;
        e.width = e.height = side;
        e.format = format;
        e.levels = levels;
        e.dataSize = uint32_t(dds.size());
        e.words[0] = kQoTexDefaultSamplerDesc;
        e.words[2] = 4;
        Push(d.texEntries, e);
        textures.insert(textures.end(), dds.begin(), dds.end());
    }
    // No texture set, remap table, linked records or extra table.
    void Untextured() {
        d.texEntries.count = 0;
        textures.clear();
        d.remap.count = 0;
        d.linked.count = 0;
        d.extraVersion = 0;
    }
    std::vector<uint8_t> Bytes() { return scene_test::WriteSceneFile(d, textures); }
};

class SceneLoad : public devlayer_test::DevLayerTest {
protected:
    void SetUp() override {
        DevLayerTest::SetUp();
        Reset();
        QoSetWarningsOff(1);
        MakeDevice(16, 16);
        water_ = QoShaderType{"WATER", nullptr};
        other_ = QoShaderType{"stone", nullptr};
        QoShaderTypeAdd(&other_);
        QoShaderTypeAdd(&water_);
    }
    void TearDown() override {
        Reset();
        QoSetWarningsOff(0);
        if (!root_.empty())
            std::system(("rm -rf '" + root_ + "'").c_str());
        DevLayerTest::TearDown();
        for (void* p : g_sceneLoadLive)
            std::free(p);
        g_sceneLoadLive.clear();
    }
    static void Reset() {
        QoTexDDSResetForTests();
        QoTexPoolResetForTests();
        QoFileResetForTests();
        QoSceneLoadResetForTests();
        QoSceneServicesResetForTests();
        QoTexAnimScriptsResetForTests();
        QoDynamicLightPoolResetForTests();
        g_sceneLoadAllocs = 0;
        g_sceneLoadFailAt = -1;
    }
    // A memory file over the bytes (the load closes it).
    static int32_t MemFile(std::vector<uint8_t>& bytes) {
        return QoMemFileOpen(bytes.data(), int32_t(bytes.size()), 0);
    }
    void WriteFile(const char* name, const std::vector<uint8_t>& bytes) {
        if (root_.empty()) {
            char tmpl[] = "/tmp/qosceneloadXXXXXX";
            ASSERT_NE(mkdtemp(tmpl), nullptr);
            root_ = std::string(tmpl) + "/";
            QoFileInitEx(nullptr, nullptr, 0, 0, 0);
            std::strcpy(g_qoHostDevice.root, root_.c_str());
        }
        std::ofstream(root_ + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    // The load left nothing behind.
    void ExpectNothingLeft() {
        EXPECT_EQ(QoSceneDescPoolUsed(), 0);
        EXPECT_TRUE(g_sceneLoadLive.empty());
        EXPECT_EQ(QoSceneExtraTables, nullptr);
        EXPECT_EQ(QoTexAnimGroupCount(), 0);
        for (int32_t h = 1; h <= 4; ++h)
            EXPECT_EQ(QoTexTableEntryOf(h), nullptr) << h;
    }
    QoShaderType water_{}, other_{};
    std::string root_;
};

const QoAllocDesc kSceneLoadHeap = QoAllocatorCallbacks(SceneLoadTestAlloc, SceneLoadTestFree);

TEST_F(SceneLoad, LoadsRemapsLinksAndFreesEverything) {
    struct Case {
        uint32_t version;
        int32_t quality;
        int32_t bigSide;
    } cases[] = {{6, 0, 64}, {7, 1, 256}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        g_pcSettings.TextureQuality = c.quality;
        SceneLoadFile f(c.version);
        std::vector<uint8_t> bytes = f.Bytes();
        // The texture-animation script the first linked record names.
        QoTexAnimScript* script = QoTexAnimScriptCreate(nullptr, 0, 4, "Water");
        ASSERT_NE(script, nullptr);
        script->code[script->codeLength++] = kQoTexAnimTex;
        script->code[script->codeLength++] = 1;
        QoTexAnimLinkScript(script);
        QoScene* scene = QoSceneLoadFile(&kSceneLoadHeap, "ignored", MemFile(bytes));
        ASSERT_NE(scene, nullptr);
        QoSceneLoaded* l = scene->loaded;
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(l->slot, 0);
        EXPECT_EQ(l->fileVersion, int32_t(c.version));
        const int32_t* ids = l->texSet.ids;
        ASSERT_GT(ids[0], 0);
        EXPECT_EQ(ids[1], 0);
        ASSERT_GT(ids[2], 0);
        EXPECT_EQ(QoTexWidth(ids[0]), 8);
        EXPECT_EQ(QoTexWidth(ids[2]), c.bigSide);
        // Entries below the highest linked end are remapped, the rest kept.
        EXPECT_EQ(l->remap[0], ids[2]);
        EXPECT_EQ(l->remap[1], ids[0]);
        EXPECT_EQ(l->remap[2], ids[2]);
        EXPECT_EQ(l->remap[3], 1);
        QoSceneLinkedRecord* r = l->linked;
        EXPECT_EQ(r[0].prev, nullptr);
        EXPECT_EQ(r[0].next, &r[1]);
        EXPECT_EQ(r[1].prev, &r[0]);
        EXPECT_EQ(r[1].next, nullptr);
        EXPECT_EQ(r[0].flags, 0);
        EXPECT_EQ(r[1].range, l->remap + 1);
        EXPECT_EQ(r[0].material, scene->materials[1]);
        ASSERT_NE(r[0].draw, nullptr);
        EXPECT_EQ(r[0].draw->shaderType, &water_);  // found without case
        EXPECT_EQ(r[0].draw->material, scene->materials[1]);
        EXPECT_EQ(r[0].draw->range, l->remap);
        EXPECT_EQ(r[1].draw->shaderType, nullptr);
        // Each linked record runs its script as one animation group; a
        // script that is not loaded never animates.
        ASSERT_NE(r[0].vm, nullptr);
        ASSERT_NE(r[1].vm, nullptr);
        EXPECT_EQ(r[0].vm->script, script);
        EXPECT_EQ(r[0].vm->frameTable, reinterpret_cast<int16_t*>(l->remap));
        EXPECT_EQ(r[0].vm->frameCount, 2);
        EXPECT_EQ(r[1].vm->script, nullptr);
        EXPECT_EQ(QoTexAnimGroupCount(), 1);
        const int32_t before = r[1].material->textureHandle;
        QoTexAnimUpdate(1.0f / 30);
        EXPECT_EQ(r[0].material->textureHandle, int16_t(l->remap[1]));
        EXPECT_EQ(r[1].material->textureHandle, before);
        ASSERT_EQ(QoSceneExtraTables, l->extra);
        EXPECT_EQ(l->extra->records[0].indices[0], ids[2]);
        EXPECT_EQ(l->extra->records[0].indices[1], ids[0]);
        EXPECT_EQ(l->extra->materials, scene->materials);
        QoSceneServiceRecord rec;
        const QoSceneServiceCall expected[] = {kQoSvcRendererFixupLinked, kQoSvcRendererFixupScene,
                                               kQoSvcDeviceFixupScene, kQoSvcPostFixupScene};
        for (QoSceneServiceCall call : expected) {
            ASSERT_TRUE(QoSceneServiceTake(&rec));
            EXPECT_EQ(rec.call, call);
        }
        EXPECT_FALSE(QoSceneServiceTake(&rec));

        // A post-processing list on the geometry block is released with it.
        static int postList;
        l->geometry->postList = &postList;
        QoSceneFreeRef(&scene);
        EXPECT_NE(scene, nullptr);  // the pointer stays
        const QoSceneServiceCall undo[] = {kQoSvcRendererUndoLinked, kQoSvcRendererUndoMaterials,
                                           kQoSvcPostListRelease};
        for (QoSceneServiceCall call : undo) {
            ASSERT_TRUE(QoSceneServiceTake(&rec));
            EXPECT_EQ(rec.call, call);
        }
        EXPECT_EQ(rec.subject, &postList);
        ExpectNothingLeft();
        QoTexAnimScriptFree(script);
    }
}

// The engine frame advances the texture animations: a material whose script
// shows frame 0 for 6/60 s shows frame 1 once a frame of that time has ended.
TEST_F(SceneLoad, AnAnimatedMaterialShowsItsSecondFrameAfterItsFrameTime) {
    SceneLoadFile f(7);
    std::vector<uint8_t> bytes = f.Bytes();
    QoTexAnimScript* script = QoTexAnimScriptCreate(nullptr, 0, 16, "Water");
    ASSERT_NE(script, nullptr);
    const int16_t code[] = {
        kQoTexAnimRate, int16_t(QoTexAnimTicks(6)), 0, kQoTexAnimTex, 0, kQoTexAnimTex, 1,
        kQoTexAnimEnd};
    for (int16_t word : code)
        script->code[script->codeLength++] = word;
    QoTexAnimLinkScript(script);
    QoScene* scene = QoSceneLoadFile(&kSceneLoadHeap, "ignored", MemFile(bytes));
    ASSERT_NE(scene, nullptr);
    const QoSceneLoaded* l = scene->loaded;
    const QoMaterial* animated = l->linked[0].material;
    ASSERT_NE(l->remap[0], l->remap[1]);

    QoFrameResetForTests();
    QoFixedFrameTime = 0.1f;  // 409 script ticks, as 6/60 s is
    QoFrameBegin();
    QoFrameEnd();
    EXPECT_EQ(animated->textureHandle, int16_t(l->remap[0]));
    QoFrameBegin();
    QoFrameEnd();
    EXPECT_EQ(animated->textureHandle, int16_t(l->remap[1]));
    QoFrameResetForTests();

    QoSceneFreeRef(&scene);
    QoSceneServiceRecord rec;
    while (QoSceneServiceTake(&rec)) {
    }
    ExpectNothingLeft();
    QoTexAnimScriptFree(script);
}

TEST_F(SceneLoad, BumpLoadsByNameFreeNothingButTheirSlot) {
    SceneLoadFile f(7);
    WriteFile("level.gsc", f.Bytes());
    std::vector<uint8_t> arena(1 << 20);
    uintptr_t cursor = reinterpret_cast<uintptr_t>(arena.data());
    QoSceneMarkInstances = 1;
    QoScene* a = QoSceneLoadBump(&cursor, "level.gsc");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(QoSceneLoadInProgress, 0);
    EXPECT_EQ(a->draw->instances[0].flags, kQoInstanceVisible | 0x20u);
    EXPECT_EQ(a->draw->instances[1].flags, kQoInstanceVisible | 0x20u);
    QoSceneMarkInstances = 0;
    const uintptr_t after = cursor;
    EXPECT_GT(after, reinterpret_cast<uintptr_t>(arena.data()));
    QoScene* b = QoSceneLoadNamed("level.gsc", &kSceneLoadHeap);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->draw->instances[0].flags, kQoInstanceVisible);
    EXPECT_EQ(b->loaded->slot, 1);
    const int32_t textureOfA = a->loaded->texSet.ids[0];
    QoSceneFree(a);
    EXPECT_EQ(cursor, after);
    EXPECT_EQ(QoTexTableEntryOf(textureOfA), nullptr);
    EXPECT_EQ(QoSceneExtraTables, b->loaded->extra);  // only a's table left the list
    EXPECT_EQ(b->loaded->extra->next, nullptr);
    QoSceneFree(a);  // a second free does nothing
    // The freed slot is taken again.
    QoScene* c = QoSceneLoadNamed("level.gsc", &kSceneLoadHeap);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->loaded->slot, 0);
    QoSceneFree(c);
    QoSceneFree(b);
    ExpectNothingLeft();
    EXPECT_EQ(QoSceneLoadNamed("missing.gsc", &kSceneLoadHeap), nullptr);
}

TEST_F(SceneLoad, DamagedFilesGiveEverythingBack) {
    struct Case {
        const char* what;
        void (*spoil)(SceneLoadFile&);
    } cases[] = {
        {"remap entry past the set", [](SceneLoadFile& f) { f.d.remap[0] = 3; }},
        {"linked range past the remap table", [](SceneLoadFile& f) { f.d.linked[1].count = 4; }},
        {"material number", [](SceneLoadFile& f) { f.d.linked[0].material = 2; }},
        {"shader-type name offset", [](SceneLoadFile& f) { f.d.linked[0].shaderType = 999; }},
        {"extra record past its indices", [](SceneLoadFile& f) { f.d.extraRecs[0].count = 3; }},
        {"extra index past the set", [](SceneLoadFile& f) { f.d.extraIndices[1] = 7; }},
        {"entry size", [](SceneLoadFile& f) { f.d.texEntries[0].dataSize += 4; }},
        {"texture data cut short",
         [](SceneLoadFile& f) { f.textures.resize(f.textures.size() - 1); }},
        {"no trailing word", [](SceneLoadFile& f) { f.d.version = 6, f.Untextured(); }},
    };
    for (const Case& c : cases) {
        SceneLoadFile f(7);
        c.spoil(f);
        std::vector<uint8_t> bytes = f.Bytes();
        if (f.d.version == 6)  // the word cut off again
            bytes.resize(bytes.size() - 4);
        EXPECT_EQ(QoSceneLoadFile(&kSceneLoadHeap, nullptr, MemFile(bytes)), nullptr) << c.what;
        ExpectNothingLeft();
    }
    // Cut anywhere in the body.
    SceneLoadFile f(7);
    const std::vector<uint8_t> whole = f.Bytes();
    for (size_t cut = 0; cut < whole.size() - f.textures.size(); cut += 97) {
        std::vector<uint8_t> bytes(whole.begin(), whole.begin() + std::ptrdiff_t(cut));
        bytes.push_back(0);
        EXPECT_EQ(QoSceneLoadFile(&kSceneLoadHeap, nullptr, MemFile(bytes)), nullptr) << cut;
    }
    ExpectNothingLeft();
}

// A character model read from the file goes with the scene.
TEST_F(SceneLoad, ACharacterModelLoadsAndGoesWithTheScene) {
    SceneLoadFile f(7);
    Push(f.d.charHeader, QoSceneCharHeaderDesc{4, 1, {}, {}});
    Push(f.d.charJoints, QoSceneCharJointDesc{{}, {}, 255, 0, 0});
    Push(f.d.charVariantTable, uint8_t(1));
    std::vector<uint8_t> bytes = f.Bytes();
    QoScene* scene = QoSceneLoadFile(&kSceneLoadHeap, nullptr, MemFile(bytes));
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(QoSceneJointCount(scene), 1);
    EXPECT_TRUE(QoSceneHasVariantTable(scene));
    QoSceneFree(scene);
    ExpectNothingLeft();
}

// A three-layer lightmap of the scene's own DXT1 textures (handles 1 to 3 in
// an empty table) loads as one merged texture on ordinary settings, which
// goes with the scene; with "UseHires" the three layers stay.
TEST_F(SceneLoad, ThreeLayerLightmapsLoadMergedWithoutHighResolution) {
    for (int32_t hires : {0, 1}) {
        SCOPED_TRACE(hires);
        g_pcSettings.UseHires = uint8_t(hires);
        SceneLoadFile f(7);
        f.Untextured();
        for (int i = 0; i < 3; ++i)
            f.AddTexture(SceneLoadDds(8, 2, true), 8, kQoTexFormatDxt1, 2, true);
        Push(f.d.lightmaps, QoSceneLightmapDesc{0, {1, 2, 3}, {0, 0, 0, 0}, 0});
        std::vector<uint8_t> bytes = f.Bytes();
        QoScene* scene = QoSceneLoadFile(&kSceneLoadHeap, nullptr, MemFile(bytes));
        ASSERT_NE(scene, nullptr);
        const int32_t* ids = scene->loaded->texSet.ids;
        const QoLightmapRecord& l = scene->draw->lightmaps[0];
        if (hires) {
            EXPECT_EQ(l.kind, 0);
            EXPECT_EQ(l.textures[2], 3);
            EXPECT_EQ(ids[2], 3);
        } else {
            EXPECT_EQ(l.kind, 5);
            EXPECT_EQ(l.textures[0], 4) << "a new texture";
            EXPECT_EQ(ids[0], 4);
            EXPECT_EQ(ids[1], 0);
            EXPECT_EQ(ids[2], 0);
            for (int32_t h = 1; h <= 3; ++h)
                EXPECT_EQ(QoTexTableEntryOf(h), nullptr) << h;
        }
        QoSceneFree(scene);
        ExpectNothingLeft();
    }
}

// Every request the load makes refused in turn (the draw records among
// them): null, and everything taken so far given back.
TEST_F(SceneLoad, EveryFailedAllocationFailsTheLoadCleanly) {
    // Without and with a character model.
    for (int withModel = 0; withModel < 2; ++withModel) {
        SCOPED_TRACE(withModel);
        g_sceneLoadAllocs = 0;
        g_sceneLoadFailAt = -1;
        SceneLoadFile f(7);
        if (withModel)
            Push(f.d.charJoints, QoSceneCharJointDesc{{}, {}, 255, 0, 0});
        std::vector<uint8_t> bytes = f.Bytes();
        QoScene* scene = QoSceneLoadFile(&kSceneLoadHeap, nullptr, MemFile(bytes));
        ASSERT_NE(scene, nullptr);
        EXPECT_EQ(QoSceneJointCount(scene), withModel);
        const int32_t requests = g_sceneLoadAllocs;
        QoSceneFree(scene);
        ExpectNothingLeft();
        for (int32_t n = 0; n < requests; ++n) {
            g_sceneLoadAllocs = 0;
            g_sceneLoadFailAt = n;
            std::vector<uint8_t> copy = bytes;
            EXPECT_EQ(QoSceneLoadFile(&kSceneLoadHeap, nullptr, MemFile(copy)), nullptr) << n;
            ExpectNothingLeft();
        }
    }
}

TEST_F(SceneLoad, ThePoolHoldsSixtyFourScenes) {
    SceneLoadFile f(7);
    f.Untextured();
    std::vector<uint8_t> bytes = f.Bytes();
    std::vector<QoScene*> scenes;
    for (int32_t i = 0; i < kQoSceneDescPoolSize; ++i) {
        std::vector<uint8_t> copy = bytes;
        scenes.push_back(QoSceneLoadFile(&kSceneLoadHeap, nullptr, MemFile(copy)));
        ASSERT_NE(scenes.back(), nullptr) << i;
    }
    std::vector<uint8_t> copy = bytes;
    EXPECT_EQ(QoSceneLoadFile(&kSceneLoadHeap, nullptr, MemFile(copy)), nullptr);
    for (QoScene* s : scenes)
        QoSceneFree(s);
    ExpectNothingLeft();
}

}  // namespace

namespace {

// A light record: kind, colour, range and the packed mode, mark and name.
void SceneLoadAddLight(QoSceneDesc& d, uint32_t kind, uint32_t mode, uint32_t mark, uint32_t name) {
    uint32_t words[38] = {};
    const float one = 1.0f, shine = -1.0f, at = 5.0f;
    for (int i : {0, 5, 10, 15})
        std::memcpy(&words[i], &one, 4);
    std::memcpy(&words[9], &shine, 4);  // row 2: it shines down
    std::memcpy(&words[12], &at, 4);    // row 3: at x = 5
    words[32] = kind;
    words[33] = 255, words[34] = 51, words[35] = 0;
    words[36] = 12;
    words[37] = mode | mark << 4 | name << 8;
    for (uint32_t w : words)
        Push(d.lightsA, w);
}

QoDynamicLight* SceneLoadPoolLight(const char* name) {
    for (int32_t i = 0; i < kQoDynamicLightSlots; ++i)
        if (QoDynamicLightInUse[i] && QoDynamicLightPool[i].GetName() &&
            std::strcmp(QoDynamicLightPool[i].GetName(), name) == 0)
            return &QoDynamicLightPool[i];
    return nullptr;
}

}  // namespace

// The scene's light records become its light list; the marked ones are
// mirrored into the pool by name (letter case aside, one record per name)
// and go back when the scene is freed. Records out of range stay unnamed
// and unmirrored.
TEST_F(SceneLoad, MarkedLightsAreMirroredByNameAndGoBackBeforeTheScene) {
    SceneLoadFile f(7);
    const uint32_t sun = AddName(f.d, "Sun"), sunLower = AddName(f.d, "sun");
    const uint32_t lamp = AddName(f.d, "lamp");
    SceneLoadAddLight(f.d, 0, 1, 2, sun);
    SceneLoadAddLight(f.d, 1, 0, 2, sunLower);  // the same record: overwrites the sun's
    SceneLoadAddLight(f.d, 1, 0, 2, lamp);
    SceneLoadAddLight(f.d, 1, 0, 2, 0xFFFF);  // a name beyond the table
    SceneLoadAddLight(f.d, 7, 0, 2, lamp);    // no such kind
    SceneLoadAddLight(f.d, 1, 9, 2, lamp);    // no such mode
    SceneLoadAddLight(f.d, 1, 0, 0, lamp);    // not marked
    std::vector<uint8_t> bytes = f.Bytes();
    QoDynamicLight* other = FreeDynamicLightRecord();  // a light of the game's own
    ASSERT_NE(other, nullptr);
    QoScene* scene = QoSceneLoadFile(&kSceneLoadHeap, "ignored", MemFile(bytes));
    ASSERT_NE(scene, nullptr);

    const QoLightArray* list = QoSceneLightList(scene);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->Count(), 7u);
    const QoLight& first = list->data[0];
    EXPECT_EQ(first.lightType, kQoLightDirectional);
    EXPECT_EQ(first.shadowKind, 1);
    EXPECT_TRUE(first.UsesModeTwo());
    EXPECT_STREQ(first.name.data, "Sun");
    EXPECT_FLOAT_EQ(first.diffuse[1], 0.2f);
    EXPECT_EQ(first.range, 12.0f);
    EXPECT_EQ(first.direction.y, -1.0f);
    EXPECT_EQ(list->data[2].position.x, 5.0f);
    for (uint32_t i : {3u, 4u, 5u}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(list->data[i].name.count, 0u);
        EXPECT_FALSE(list->data[i].UsesModeTwo());
    }
    EXPECT_EQ(list->data[4].enabled, 0);
    EXPECT_FALSE(list->data[6].UsesModeTwo());

    EXPECT_EQ(QoDynamicLightSceneCount(), 2);
    QoDynamicLight* mirroredSun = SceneLoadPoolLight("sun");
    ASSERT_NE(mirroredSun, nullptr);
    EXPECT_EQ(mirroredSun->lightType, kQoLightPoint) << "the second of the name overwrote it";
    EXPECT_EQ(mirroredSun->enabled, 1);
    EXPECT_EQ(mirroredSun->GetName(), list->data[1].name.data) << "the scene's name, the last";
    QoDynamicLight* mirroredLamp = SceneLoadPoolLight("lamp");
    ASSERT_NE(mirroredLamp, nullptr);
    EXPECT_FLOAT_EQ(mirroredLamp->diffuse[0], 1.0f);
    EXPECT_EQ(mirroredLamp->range, 12.0f);

    // Loading it again finds the same records.
    std::vector<uint8_t> again = f.Bytes();
    QoScene* second = QoSceneLoadFile(&kSceneLoadHeap, "ignored", MemFile(again));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(QoDynamicLightSceneCount(), 2);
    QoSceneFree(second);
    EXPECT_EQ(QoDynamicLightSceneCount(), 0);
    QoSceneFree(scene);  // its records are already back: nothing changes
    EXPECT_EQ(QoDynamicLightSceneCount(), 0);
    EXPECT_EQ(QoDynamicLightInUse[QoDynamicLightIndex(other)], 1) << "the game's own light stays";
    ExpectNothingLeft();
}

// Once the drawing thread has taken the queue, a scene loaded on another
// thread mirrors its lights at that thread's next frame step, not while the
// pool may be read; a scene freed before that step mirrors nothing.
TEST_F(SceneLoad, ScenesLoadedInTheBackgroundMirrorAtTheNextFrameStep) {
    SceneLoadFile f(7);
    SceneLoadAddLight(f.d, 1, 0, 2, AddName(f.d, "lamp"));
    std::vector<uint8_t> bytes = f.Bytes(), more = f.Bytes();
    QoDynamicLightSyncPending();  // this thread draws
    QoScene* scene = nullptr;
    QoScene* freed = nullptr;
    std::thread loader([&] {
        scene = QoSceneLoadFile(&kSceneLoadHeap, "ignored", MemFile(bytes));
        freed = QoSceneLoadFile(&kSceneLoadHeap, "ignored", MemFile(more));
        QoSceneFree(freed);
    });
    loader.join();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(QoDynamicLightSceneCount(), 0) << "not while the pool may be read";
    QoDynamicLightSyncPending();
    EXPECT_EQ(QoDynamicLightSceneCount(), 1);
    ASSERT_NE(SceneLoadPoolLight("lamp"), nullptr);
    QoDynamicLightSyncPending();
    EXPECT_EQ(QoDynamicLightSceneCount(), 1) << "each queued scene once";
    QoSceneFree(scene);
    EXPECT_EQ(QoDynamicLightSceneCount(), 0);
    ExpectNothingLeft();
}

// With every pool record taken the mirroring skips the lights; a dynamic
// light's name override wins over its own name.
TEST_F(SceneLoad, AFullPoolMirrorsNothingAndTheOverrideNamesTheLight) {
    SceneLoadFile f(7);
    SceneLoadAddLight(f.d, 1, 0, 2, AddName(f.d, "lamp"));
    std::vector<uint8_t> bytes = f.Bytes();
    for (int32_t i = 0; i < kQoDynamicLightSlots; ++i)
        ASSERT_NE(FreeDynamicLightRecord(), nullptr);
    QoScene* scene = QoSceneLoadFile(&kSceneLoadHeap, "ignored", MemFile(bytes));
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(QoDynamicLightSceneCount(), 0);
    QoSceneFree(scene);
    ExpectNothingLeft();

    QoDynamicLight& light = QoDynamicLightPool[0];
    char own[] = "own";
    light.name.data = own;
    light.name.count = 3;
    light.name.allocator = nullptr;  // nothing to give back
    EXPECT_STREQ(light.GetName(), "own");
    light.SetName("override");
    EXPECT_STREQ(light.GetName(), "override");
    light.SetName(nullptr);
    light.Release();
    EXPECT_EQ(light.GetName(), nullptr);
    EXPECT_EQ(light.name.data, nullptr);
}
