// The scene render object: its factory and arrays, the selection of its
// generated shaders; the motion filter's factory and the filter slots that
// do nothing.
#include "davade/qo3d/tests/mtl_fixture.h"

#include "davade/qo3d/qopostfilter.h"
#include "davade/qo3d/qosceneobject.h"

#include <cstdlib>
#include <vector>

namespace {

// A callback allocator that can be told to refuse its n-th block and keeps
// the order in which blocks come back.
int g_sceneObjAllocs = 0;
// The number is compared with the count before the current call, so blocks count from zero: 0
// refuses the first, 1 the second. The count never reaches -1, so with it nothing is refused.
int g_sceneObjRefuseAt = -1;
std::vector<void*> g_sceneObjFreed;

void* SceneObjAlloc(uint32_t size, uint32_t alignment) {
    // The count goes up on a refused call too, so exactly one call fails and the next one is
    // served again.
    if (g_sceneObjAllocs++ == g_sceneObjRefuseAt)
        return nullptr;
    // aligned_alloc wants a size that is a multiple of the alignment, so the size is rounded up:
    // 20 bytes at alignment 16 become (20 + 15) / 16 * 16 = 32.
    return std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
}
void SceneObjFree(void* block) {
    // The address is noted before the block goes. The tests only compare these pointers afterwards
    // and must not read through them.
    g_sceneObjFreed.push_back(block);
    std::free(block);
}
constexpr QoAllocator kSceneObjAllocator = QoAllocatorCallbacks(SceneObjAlloc, SceneObjFree);

class SceneObjects : public mtl_test::MtlShaderTest {
protected:
    // The counters are cleared last, so allocations made while the fixture starts do not shift the
    // index of the block a test wants refused.
    void SetUp() override {
        MtlShaderTest::SetUp();
        QoSceneObjectResetForTests();
        g_sceneObjAllocs = 0;
        g_sceneObjRefuseAt = -1;
        g_sceneObjFreed.clear();
    }
    void TearDown() override {
        QoSceneObjectResetForTests();
        MtlShaderTest::TearDown();
    }
};

// Covers both places where making an object can fail, then a full life of one object with the
// order of its frees.
TEST_F(SceneObjects, FactoryGivesTheBlockBackWhenTheObjectCannotBeMade) {
    for (const int refuse : {0, 1}) {  // the block, then the light list
        g_sceneObjAllocs = 0;
        g_sceneObjRefuseAt = refuse;
        g_sceneObjFreed.clear();
        EXPECT_EQ(QoSceneObjectNew(&kSceneObjAllocator), nullptr) << refuse;
        // With the first block refused there is nothing to give back. With the light list refused
        // the object's own block already exists and has to come back, hence one free.
        EXPECT_EQ(g_sceneObjFreed.size(), refuse == 1 ? 1u : 0u);
    }
    g_sceneObjRefuseAt = -1;
    g_sceneObjFreed.clear();
    QoSceneObject* o = QoSceneObjectNew(&kSceneObjAllocator);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(o) % 16, 0u);
    EXPECT_EQ(o->lights.capacity, kQoSceneObjectLights);
    EXPECT_EQ(o->attr.version, 2u);
    // A new object has storage for its lights only. Giving the matrices a block as well makes the
    // order of two array frees visible.
    ASSERT_TRUE(o->matrices.Resize(2, 2));
    // Both addresses are taken now because the object that holds them is gone after the delete.
    void* lights = o->lights.data;
    void* matrices = o->matrices.data;
    QoSceneObjectDelete(o, &kSceneObjAllocator);
    EXPECT_EQ(g_sceneObjFreed, (std::vector<void*>{matrices, lights, o}))
        << "the arrays from the last to the first, then the block";
    EXPECT_EQ(QoSceneObjectNew(nullptr), nullptr);
}

TEST_F(SceneObjects, RecordArraysGoFromTheLastToTheFirst) {
    QoArray<int32_t> a, b, c, d;
    for (QoArray<int32_t>* x : {&a, &b, &c, &d}) {
        x->allocator = &kSceneObjAllocator;
        ASSERT_TRUE(x->Resize(1, 1));
    }
    // The release sets the data pointers to null, so the expected order has to be written down
    // before it runs.
    const std::vector<void*> order = {d.data, c.data, b.data, a.data};
    QoArraysRelease(a, b, c, d);
    EXPECT_EQ(g_sceneObjFreed, order);
    EXPECT_EQ(a.data, nullptr);
    EXPECT_EQ(d.Count(), 0u);
}

// Checks the values a new motion filter starts with, then that one delete frees one block, and
// last the two ways its factory answers null.
TEST_F(SceneObjects, MotionFilterAsCreated) {
    QoMotionFilter* f = QoMotionFilterNew(&kSceneObjAllocator);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(f) % 16, 0u);
    EXPECT_EQ(f->enabled, 0);
    // An unresolved handle is index -1 together with a null table; both are checked, since 0 would
    // be a valid index.
    for (const QoPostParamHandle& h : f->handles) {
        EXPECT_EQ(h.index, -1);
        EXPECT_EQ(h.table, nullptr);
    }
    EXPECT_EQ(f->shader, nullptr);
    EXPECT_EQ(f->shutterBase, 0.0f);
    EXPECT_EQ(f->shutterLength, 0.0f);
    EXPECT_EQ(f->tapExponent, 1.0f);
    EXPECT_FALSE(f->IsActive());
    QoPostFilterDelete(f, &kSceneObjAllocator);
    EXPECT_EQ(g_sceneObjFreed.size(), 1u);
    // The count so far is the index of the next block, so this refuses the very next allocation
    // however many came before.
    g_sceneObjRefuseAt = g_sceneObjAllocs;
    EXPECT_EQ(QoMotionFilterNew(&kSceneObjAllocator), nullptr);
    EXPECT_EQ(QoMotionFilterNew(nullptr), nullptr);
}

TEST_F(SceneObjects, FilterSlotsInTheirOrder) {
    QoMainFilter main;
    // The calls go through the root type, so the effects checked below show that the main filter's
    // own versions are reached.
    QoPostFilterGen& root = main;
    root.Reset(640, 480);
    EXPECT_EQ(main.historyReset, 1) << "the main filter's reset raises the request";
    root.Render();
    EXPECT_EQ(main.renders, 1u);
    EXPECT_TRUE(main.ReadLuminance()) << "without a query there is nothing to wait for";
    // The filters whose slots do nothing keep working through the root.
    QoSpeedBlurFilter blur;
    QoEdgeAAFilter edge;
    QoSSAOFilter ssao;
    QoDeferredFilter deferred;
    for (QoPostFilterGen* f :
         std::initializer_list<QoPostFilterGen*>{&blur, &edge, &ssao, &deferred}) {
        f->CreateTargets(640, 480, nullptr);
        f->ReleaseTargets();
        f->Reset(640, 480);
        f->ReleaseShaders();
        f->Disable();
        EXPECT_FALSE(f->IsActive());
    }
    // A value other than zero is needed here, or a reset that cleared the count would go
    // unnoticed.
    deferred.lightCount = 3;
    deferred.Reset(640, 480);
    EXPECT_EQ(deferred.lightCount, 3) << "its reset keeps the light list";
}

// The attribute block of a lit textured material, which the shader manager
// can make shaders for.
void SceneObjFromMaterial(QoSceneObject& o, const QoMaterial* m) {
    o.attr = m->shaderAttr;
    o.material = m;
}

TEST_F(SceneObjects, SelectShaderFlagsAndHandles) {
    StartShaders(8, 8, 6);
    QoMaterial* m = mtl_test::LitTexturedMaterial(0);
    QoSceneObject o;
    ASSERT_TRUE(o.Init(&g_qoDefaultAllocator));
    SceneObjFromMaterial(o, m);
    // The entry in the light list is a null pointer. The selection is still expected to count it
    // as one light, so it goes by the length of the list.
    QoLight* light = nullptr;
    ASSERT_NE(o.lights.GetAtGrow(0), nullptr);
    *o.lights.GetAt(0) = light;
    o.animBytes[1] = 0x20;
    // 0xC5 is 1100 0101 in binary and 0x45 is 0100 0101: the selection is expected to clear bit 7
    // and keep the other bits.
    o.shaderFlags = 0xC5;
    o.layerValues[0] = 1.0f, o.layerValues[1] = 2.0f, o.layerValues[2] = 3.0f;
    // Leftover handles in the two slots this selection does not use; they must read 0 afterwards.
    o.shaderHandles[2] = o.shaderHandles[3] = 77;
    EXPECT_EQ(QoRndrSelectShader(&o), nullptr) << "the selection answers null";
    EXPECT_EQ(o.lit, 1);
    // The light count sits in bits 3 to 5 of the flags, so one light reads as 1 after the shift.
    EXPECT_EQ((o.lightFlags >> 3) & 7, 1);
    EXPECT_EQ(o.shaderFlags, 0x45);
    EXPECT_TRUE(o.flags & kQoSceneObjLayered);
    ASSERT_NE(o.shaderHandles[0], 0);
    EXPECT_EQ(o.shaderHandles[1], 0) << "no cache asked for";
    EXPECT_EQ(o.shaderHandles[2], 0);
    EXPECT_EQ(o.shaderHandles[3], 0);
    QoShaderObjectPC& shader = QoShaderMgr->objects[o.shaderHandles[0]];
    // Taken after the first selection. The second must release the handle it replaces, or each
    // selection of the same object would raise the count by one.
    const int32_t uses = shader.refCount;
    QoRndrSelectShader(&o);
    EXPECT_EQ(shader.refCount, uses) << "one use given back, one taken";

    // A skinned object without a skin record gets its shader back.
    o.flags = kQoSceneObjSkinned | kQoSceneObjFog;
    QoShaderObjectPC* skinned = QoRndrSelectShader(&o);
    ASSERT_NE(skinned, nullptr);
    EXPECT_EQ(o.shaderHandles[0], skinned->index);
    EXPECT_TRUE(o.flags2 & kQoSceneObjNoSkin);
    EXPECT_EQ(QoRndrShaderFogWord, 0) << "fog counts at level 2 only";
    // The object keeps its fog flag from above, so the changed level alone turns the fog word from
    // 0 to 1.
    QoShaderLevel = 2;
    QoRndrSelectShader(&o);
    QoShaderLevel = 6;
    EXPECT_EQ(QoRndrShaderFogWord, 1);
    int skin = 0;
    // The address only has to differ from null. With a skin record present the selection answers
    // null again and leaves the no-skin flag down, which is why flags2 is cleared first.
    o.skin = &skin;
    o.flags2 = 0;
    EXPECT_EQ(QoRndrSelectShader(&o), nullptr);
    EXPECT_EQ(o.flags2, 0);
}

TEST_F(SceneObjects, SelectShaderCacheByVariantAndClass) {
    StartShaders(8, 8, 6);
    QoMaterial* m = mtl_test::LitTexturedMaterial(0);
    QoSceneObject a, b;
    for (QoSceneObject* o : {&a, &b}) {
        ASSERT_TRUE(o->Init(&g_qoDefaultAllocator));
        SceneObjFromMaterial(*o, m);
        o->cacheShader = 1;
        o->variant = 7;
        // Class 18 is the highest one with an entry; class 19 below gets no second shader.
        o->objectClass = 18;  // entry 151, the last
    }
    // The pending reset has to run before the lookup. Otherwise the 5 would count as a filled
    // entry and be handed to the object.
    QoObjectShaderCache[151] = 5;  // stale: a reset is pending
    QoRndrSelectShader(&a);
    EXPECT_EQ(QoObjectShaderCacheResetPending, 0);
    EXPECT_EQ(QoObjectShaderCache[0], kQoShaderCacheEmpty);
    ASSERT_NE(QoObjectShaderCache[151], kQoShaderCacheEmpty);
    EXPECT_NE(QoObjectShaderCache[151], 5);
    EXPECT_EQ(a.shaderHandles[1], QoObjectShaderCache[151]);
    // A number planted by hand: if the second object made its own shader instead of reading the
    // entry, its handle would not be 9.
    QoObjectShaderCache[151] = 9;
    QoRndrSelectShader(&b);
    EXPECT_EQ(b.shaderHandles[1], 9) << "a filled entry is taken as it is";
    // Outside the cache, or with caching off: no second shader.
    b.objectClass = 19;
    QoRndrSelectShader(&b);
    EXPECT_EQ(b.shaderHandles[1], 0);
    // Class 0 is back inside the cache, so only the switch turned off below can explain the
    // missing second shader.
    b.objectClass = 0;
    QoObjectShaderCaching = 0;
    QoRndrSelectShader(&b);
    EXPECT_EQ(b.shaderHandles[1], 0);
}

}  // namespace
