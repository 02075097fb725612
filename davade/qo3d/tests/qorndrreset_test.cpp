// Around a device reset: the cached device objects are released, and the
// surface references give their surfaces up and take them again.
#include "davade/qo3d/tests/devlayer_fixture.h"

#include "davade/qo3d/qorndrowners.h"
#include "davade/qo3d/qorndrreset.h"
#include "davade/qo3d/qotex.h"
#include "davade/qo3d/qotexd3d.h"

namespace {

namespace gfx = plat::gfx;

// The cache and surface reference tables hold raw pointers to device objects. They are emptied
// before the device is made and again before the base fixture takes it down, so no entry outlives
// the device it came from.
class RndrReset : public devlayer_test::DevLayerTest {
protected:
    void SetUp() override {
        DevLayerTest::SetUp();
        QoRndrResetTablesResetForTests();
        MakeDevice();
    }
    void TearDown() override {
        QoRndrResetTablesResetForTests();
        DevLayerTest::TearDown();
    }
    static gfx::Device* Device() { return QoDeviceRecord.device; }
};

TEST_F(RndrReset, TheReleaseOfTheDefaultPoolReleasesEveryCachedObject) {
    // Each object is held once more by the test: after the release one
    // reference is left.
    gfx::VertexBuffer* first = nullptr;
    gfx::VertexBuffer* last = nullptr;
    gfx::Texture* grouped = nullptr;
    ASSERT_EQ(Device()->createVertexBuffer(64, 0, 0, gfx::kPoolDefault, &first), plat::kOk);
    ASSERT_EQ(Device()->createVertexBuffer(64, 0, 0, gfx::kPoolDefault, &last), plat::kOk);
    ASSERT_EQ(
        Device()->createTexture(4, 4, 1, 0, gfx::kFormatA8R8G8B8, gfx::kPoolManaged, &grouped),
        plat::kOk);
    // The creation reference passes to the tables below; this extra one belongs to the test and
    // keeps the objects alive for the checks at the end.
    for (gfx::Resource* r : {static_cast<gfx::Resource*>(first), static_cast<gfx::Resource*>(last),
                             static_cast<gfx::Resource*>(grouped)})
        r->addRef();
    // Fills the first and the last cell of the table and the separate last pointer, so a loop that
    // stops short or forgets the extra pointer is caught.
    QoRndrCachedObjects[0] = first;
    QoRndrCachedObjects[kQoRndrCachedObjects - 1] = grouped;  // the last of group 10
    QoRndrCachedObjectLast = last;

    QoRndrReleaseDefaultPool(1);
    for (gfx::Resource* entry : QoRndrCachedObjects)
        EXPECT_EQ(entry, nullptr);
    EXPECT_EQ(QoRndrCachedObjectLast, nullptr);
    // release returns the references left. 0 means that the pool release dropped exactly one:
    // fewer would leave a count here, more would have destroyed the object already.
    EXPECT_EQ(first->release(), 0u);
    EXPECT_EQ(last->release(), 0u);
    EXPECT_EQ(grouped->release(), 0u);
    QoRndrReleaseCachedObjects();  // an empty table: nothing to do
}

TEST_F(RndrReset, SurfaceReferencesGiveTheirSurfacesUpAndTakeThemAgain) {
    gfx::Texture* texture = nullptr;
    ASSERT_EQ(QoD3DCreateTexture(16, 8, 2, gfx::kUsageRenderTarget, gfx::kFormatA8R8G8B8,
                                 gfx::kPoolDefault, &texture),
              plat::kOk);
    gfx::Surface* depth = nullptr;
    ASSERT_EQ(Device()->createDepthStencilSurface(32, 24, gfx::kFormatD24S8, 0, 0, false, &depth),
              plat::kOk);
    QoTexture target{};
    target.width = 16;
    target.height = 8;
    target.d3dTexture = texture;
    QoTexture ownDepth{};
    ownDepth.width = 32;
    ownDepth.height = 24;
    ownDepth.ownDepth = depth;

    QoSurfaceRef& level1 = QoSurfaceRefs[3];
    QoSurfaceRef& own = QoSurfaceRefs[kQoSurfaceRefs - 1];
    QoSurfaceRef& empty = QoSurfaceRefs[7];
    // Level 1 of the 16 x 8 texture is the 8 x 4 surface. The second reference takes the depth
    // surface its texture holds, and slot 7 gets no texture at all.
    level1.Set(&target, false, 1, 0);
    own.Set(&ownDepth, false, 0, 0);
    ASSERT_NE(level1.surface, nullptr);
    ASSERT_EQ(own.surface, depth);
    // A held level counts on its texture.
    const auto texRefs = [texture] {
        const uint32_t refs = texture->addRef();
        texture->release();
        return refs - 1;
    };
    // One reference from the creation and one through the held level.
    EXPECT_EQ(texRefs(), 2u);

    QoRndrReleaseDefaultPool(1);
    EXPECT_EQ(texRefs(), 1u);
    EXPECT_EQ(level1.surface, nullptr);
    // Texture and level survive the release; they are what the surface is found by again later.
    EXPECT_EQ(level1.texture, &target);
    EXPECT_EQ(level1.level, 1);
    EXPECT_EQ(own.surface, nullptr);
    gfx::SurfaceDesc desc{};
    EXPECT_EQ(depth->getDesc(&desc), plat::kOk) << "the texture's own surface is not released";

    // Zeroed so that the sizes checked below must have been written by the recreate step.
    level1.width = level1.height = 0;
    own.width = own.height = 0;
    QoRndrFirstOwnerRecreate();
    gfx::Surface* expected = nullptr;
    // getSurfaceLevel adds a reference that the test has to give back, hence the count of 3 below.
    ASSERT_EQ(texture->getSurfaceLevel(1, &expected), plat::kOk);
    EXPECT_EQ(level1.surface, expected);
    EXPECT_EQ(texRefs(), 3u);  // the reference and `expected`
    // Level 1 halves each side: 16 to 8 and 8 to 4.
    EXPECT_EQ(level1.width, 8);
    EXPECT_EQ(level1.height, 4);
    EXPECT_EQ(own.surface, depth);
    EXPECT_EQ(own.width, 32);
    EXPECT_EQ(own.height, 24);
    EXPECT_EQ(empty.surface, nullptr) << "a reference without a texture gets no surface";

    // Taking the surfaces twice holds each once.
    QoRndrSurfaceRefsReacquire();
    EXPECT_EQ(level1.surface, expected);
    EXPECT_EQ(texRefs(), 3u);
    // The test's own hold goes first, then those of the references. The texture's final release
    // returning 0 proves that no hold was left behind on the way.
    expected->release();
    level1.Release();
    own.Release();
    depth->release();
    EXPECT_EQ(texture->release(), 0u);
}

}  // namespace
