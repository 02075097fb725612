// The adapter, device creation, loss and reset, references and presentation.
#include <cstring>
#include <string>
#include <vector>

#include "platform/gfx/tests/gfx_fixture.h"
#include "platform/os.h"
#include "platform/ui_headless.h"

namespace {

using plat::kDeviceLost;
using plat::kDeviceNotReset;
using plat::kInvalidCall;
using plat::kNotAvailable;
using plat::kOk;

// Checks the adapter's answers, device creation, loss and reset, reference counts and presentation
// against fixed expected values. The adapter tests make their own object and steer it through test
// hooks and window settings that are shared by the whole process, so they put back what they
// change. The device tests run on the fixture's device and work through sequences where order
// matters, such as loss before reset. This window procedure answers 0 to all messages, because the
// windows serve only as a size to read or a place to present to.
intptr_t gfxDeviceTestProc(plat::ui::Window*, uint32_t, uintptr_t, intptr_t) { return 0; }

TEST(GfxAdapter, IdentityCapsAndInjection) {
    gfx::test::resetForTests();
    // A version number other than kSdkVersion gives no object at all.
    EXPECT_EQ(gfx::createObject(31), nullptr);
    gfx::Object* object = gfx::createObject(gfx::kSdkVersion);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->getAdapterCount(), 1u);

    gfx::AdapterIdentifier id;
    ASSERT_EQ(object->getAdapterIdentifier(0, 0, &id), kOk);
    EXPECT_EQ(id.vendorId, 0u);
    EXPECT_EQ(id.deviceId, 0u);
    EXPECT_STREQ(id.description, "software rasteriser");
    EXPECT_EQ(id.driverVersion >> 48, 1u);             // product
    EXPECT_EQ((id.driverVersion >> 32) & 0xFFFF, 0u);  // version
    EXPECT_EQ((id.driverVersion >> 16) & 0xFFFF, 0u);  // subversion
    EXPECT_EQ(id.driverVersion & 0xFFFF, 1u);          // build
    EXPECT_EQ(object->getAdapterIdentifier(1, 0, &id), kInvalidCall);

    gfx::Caps caps;
    ASSERT_EQ(object->getDeviceCaps(0, gfx::kDeviceTypeHardware, &caps), kOk);
    EXPECT_EQ(caps.vertexShaderVersion, gfx::vertexShaderVersion(3, 0));
    EXPECT_EQ(caps.pixelShaderVersion, gfx::pixelShaderVersion(3, 0));
    EXPECT_TRUE(caps.devCaps & gfx::kDevCapsHwTransformAndLight);
    EXPECT_EQ(caps.numSimultaneousRTs, 4u);
    EXPECT_EQ(caps.maxTextureWidth, 4096u);
    EXPECT_EQ(caps.maxTextureHeight, 4096u);
    // With neither bit set, textures of any size are allowed without the power-of-two conditions.
    EXPECT_EQ(caps.textureCaps & (gfx::kTextureCapsPow2 | gfx::kTextureCapsNonPow2Conditional), 0u);
    EXPECT_EQ(caps.presentationIntervals,
              gfx::kPresentIntervalOne | gfx::kPresentIntervalImmediate);
    EXPECT_EQ(caps.maxVertexShaderConst, 256u);
    EXPECT_EQ(caps.maxPixelShaderConst, 224u);
    EXPECT_TRUE(caps.stencilCaps & gfx::kStencilCapsTwoSided);
    // Must agree with the filter bits below: an anisotropy of 1 means none, so neither anisotropic
    // filter may be offered.
    EXPECT_EQ(caps.maxAnisotropy, 1u);
    EXPECT_EQ(
        caps.textureFilterCaps & (gfx::kFilterCapsMinAnisotropic | gfx::kFilterCapsMagAnisotropic),
        0u);
    EXPECT_EQ(caps.vertexTextureFilterCaps, caps.textureFilterCaps);

    // Tests may present another adapter.
    gfx::AdapterIdentifier other = gfx::test::defaultIdentifier();
    // Starting from a copy of the defaults keeps the fields not named here valid.
    other.vendorId = 0x10DE;
    other.deviceId = 0x0312;
    gfx::test::setIdentifier(&other);
    gfx::Caps fewer = gfx::test::defaultCaps();
    fewer.pixelShaderVersion = gfx::pixelShaderVersion(2, 0);
    fewer.maxAnisotropy = 4;
    gfx::test::setCaps(&fewer);
    // The object made before the hooks were set gives the new answers, so it looks them up at each
    // call and does not keep those from its creation.
    ASSERT_EQ(object->getAdapterIdentifier(0, 0, &id), kOk);
    EXPECT_EQ(id.vendorId, 0x10DEu);
    EXPECT_EQ(id.deviceId, 0x0312u);
    ASSERT_EQ(object->getDeviceCaps(0, gfx::kDeviceTypeHardware, &caps), kOk);
    EXPECT_EQ(caps.pixelShaderVersion, gfx::pixelShaderVersion(2, 0));
    EXPECT_EQ(caps.maxAnisotropy, 4u);
    gfx::test::resetForTests();
    // A count of 0 shows that no call above left a reference on the object.
    EXPECT_EQ(object->release(), 0u);
}

TEST(GfxAdapter, DisplayModesComeFromTheDesktop) {
    plat::ui::resetWindowingForTests();
    // Sets the list that mode enumeration walks, in this order: index 1 is 1280 by 720.
    plat::ui::headless::setDisplayModes({{800, 600, 60, 22}, {1280, 720, 60, 22}});
    // The rate of 75 differs from the 60 in the list, so the later check can tell the current
    // desktop mode from an enumerated one.
    plat::ui::headless::setDesktopMode({1280, 720, 75, 22});
    gfx::Object* object = gfx::createObject(gfx::kSdkVersion);
    EXPECT_EQ(object->getAdapterModeCount(0, gfx::kFormatX8R8G8B8), 2u);
    // A format with alpha is no display format, so it has no modes.
    EXPECT_EQ(object->getAdapterModeCount(0, gfx::kFormatA8R8G8B8), 0u);
    gfx::DisplayMode mode;
    ASSERT_EQ(object->enumAdapterModes(0, gfx::kFormatX8R8G8B8, 1, &mode), kOk);
    EXPECT_EQ(mode.width, 1280u);
    EXPECT_EQ(mode.height, 720u);
    // Indices run from 0 to count - 1; with two modes, 2 is the first one past the end.
    EXPECT_EQ(object->enumAdapterModes(0, gfx::kFormatX8R8G8B8, 2, &mode), kInvalidCall);
    ASSERT_EQ(object->getAdapterDisplayMode(0, &mode), kOk);
    EXPECT_EQ(mode.refreshRate, 75u);
    EXPECT_EQ(mode.format, gfx::kFormatX8R8G8B8);
    object->release();
    plat::ui::resetWindowingForTests();
}

TEST(GfxAdapter, FormatTypeAndMultisampleAnswers) {
    gfx::test::resetForTests();
    gfx::Object* object = gfx::createObject(gfx::kSdkVersion);
    struct Case {
        uint32_t usage;
        gfx::ResourceType type;
        gfx::Format format;
        plat::Result answer;
    };
    const uint32_t rt = gfx::kUsageRenderTarget;
    const uint32_t ds = gfx::kUsageDepthStencil;
    // The answer depends on usage, type and format together. D24S8 passes with depth usage and
    // fails as a plain texture, L8 can be sampled but not drawn to, and Dxt1 is refused both as a
    // target and as a volume.
    const Case cases[] = {
        {0, gfx::kRtypeTexture, gfx::kFormatA8R8G8B8, kOk},
        {0, gfx::kRtypeTexture, gfx::kFormatL8, kOk},
        {0, gfx::kRtypeCubeTexture, gfx::kFormatDxt5, kOk},
        {0, gfx::kRtypeVolumeTexture, gfx::kFormatA16B16G16R16F, kOk},
        {rt, gfx::kRtypeTexture, gfx::kFormatR32F, kOk},
        {rt, gfx::kRtypeSurface, gfx::kFormatR5G6B5, kOk},
        {ds, gfx::kRtypeSurface, gfx::kFormatD24S8, kOk},
        {ds, gfx::kRtypeTexture, gfx::kFormatD24S8, kOk},
        {rt, gfx::kRtypeTexture, gfx::kFormatDxt1, kNotAvailable},
        {rt, gfx::kRtypeTexture, gfx::kFormatL8, kNotAvailable},
        {0, gfx::kRtypeTexture, gfx::kFormatD24S8, kNotAvailable},
        {0, gfx::kRtypeVolumeTexture, gfx::kFormatDxt1, kNotAvailable},
        {ds, gfx::kRtypeTexture, gfx::kFormatIntz, kNotAvailable},
        {ds, gfx::kRtypeTexture, gfx::kFormatRawz, kNotAvailable},
        {ds, gfx::kRtypeTexture, gfx::kFormatDf24, kNotAvailable},
        {rt, gfx::kRtypeSurface, gfx::kFormatNull, kNotAvailable},
        {0, gfx::kRtypeTexture, 77, kNotAvailable},
        {0, gfx::kRtypeIndexBuffer, gfx::kFormatIndex16, kOk},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(object->checkDeviceFormat(0, gfx::kDeviceTypeHardware, gfx::kFormatX8R8G8B8,
                                            c.usage, c.type, c.format),
                  c.answer)
            << "usage " << c.usage << " type " << c.type << " format " << c.format;
    }
    // A test can accept a vendor format; the rest keep the adapter's answers.
    gfx::test::setFormatAnswer([](uint32_t, gfx::ResourceType, gfx::Format f) {
        // Answering kNotReady passes the question on to the adapter. The lambda captures nothing,
        // as it must convert to a plain function pointer.
        return f == gfx::kFormatIntz ? kOk : plat::kNotReady;
    });
    EXPECT_EQ(object->checkDeviceFormat(0, 1, gfx::kFormatX8R8G8B8, ds, gfx::kRtypeTexture,
                                        gfx::kFormatIntz),
              kOk);
    // The hook declined this format, so the refusal is the adapter's own.
    EXPECT_EQ(object->checkDeviceFormat(0, 1, gfx::kFormatX8R8G8B8, ds, gfx::kRtypeTexture,
                                        gfx::kFormatRawz),
              kNotAvailable);
    gfx::test::resetForTests();

    // The back buffer may add alpha to the display format, but a different pixel layout, as in the
    // next check, is refused.
    EXPECT_EQ(object->checkDeviceType(0, 1, gfx::kFormatX8R8G8B8, gfx::kFormatA8R8G8B8, false),
              kOk);
    EXPECT_EQ(object->checkDeviceType(0, 1, gfx::kFormatX8R8G8B8, gfx::kFormatR5G6B5, false),
              kNotAvailable);
    // Starts at a value the adapter would not give, so both checks show that the call writes it.
    uint32_t quality = 99;
    EXPECT_EQ(object->checkDeviceMultiSampleType(0, 1, gfx::kFormatA8R8G8B8, true,
                                                 gfx::kMultisampleNone, &quality),
              kOk);
    EXPECT_EQ(quality, 1u);
    EXPECT_EQ(object->checkDeviceMultiSampleType(0, 1, gfx::kFormatA8R8G8B8, true, 2, &quality),
              kNotAvailable);
    // A refused type also sets the quality count, to 0.
    EXPECT_EQ(quality, 0u);
    object->release();
}

TEST(GfxAdapter, CreationFailsOnlyWhenAskedOrGivenBadParameters) {
    plat::ui::resetWindowingForTests();
    gfx::test::resetForTests();
    gfx::Object* object = gfx::createObject(gfx::kSdkVersion);
    gfx::Device* device = nullptr;
    // Takes the parameters by value, so whatever creation writes back is lost to the caller. The
    // test of the filled-in size further down calls createDevice itself for that reason.
    auto create = [&](gfx::PresentParameters p, plat::ui::Window* window = nullptr) {
        return object->createDevice(0, 1, window, gfx::kCreateHardwareVertexProcessing, &p,
                                    &device);
    };
    gfx::PresentParameters good;
    good.backBufferWidth = 8;
    good.backBufferHeight = 8;
    good.backBufferFormat = gfx::kFormatX8R8G8B8;

    // The count runs down with each attempt: two calls fail and the third makes a device.
    gfx::test::failDeviceCreation(plat::kOutOfVideoMemory, 2);
    EXPECT_EQ(create(good), plat::kOutOfVideoMemory);
    EXPECT_EQ(create(good), plat::kOutOfVideoMemory);
    EXPECT_EQ(device, nullptr);
    ASSERT_EQ(create(good), kOk);
    ASSERT_NE(device, nullptr);
    // Each device made here is released before the next attempt reuses the variable.
    EXPECT_EQ(device->release(), 0u);

    // Cases start from a copy of the good set and spoil one thing, so a refusal has one cause.
    gfx::PresentParameters bad = good;
    bad.multiSampleType = 2;
    EXPECT_EQ(create(bad), kInvalidCall);
    // Types the adapter is made to offer are taken, below their quality count.
    gfx::test::setMultiSampleAnswer([](uint32_t type, gfx::Format, uint32_t* levels) {
        *levels = 2;
        // The levels are set to 2 for refused types as well, which the check on type 4 below makes
        // use of.
        return type == 2 ? kOk : kNotAvailable;
    });
    uint32_t levels = 0;
    EXPECT_EQ(object->checkDeviceMultiSampleType(0, 1, gfx::kFormatX8R8G8B8, true, 2, &levels),
              kOk);
    EXPECT_EQ(levels, 2u);
    EXPECT_EQ(object->checkDeviceMultiSampleType(0, 1, gfx::kFormatX8R8G8B8, true, 4, &levels),
              kNotAvailable);
    // The hook wrote 2, but the object turns the count of a refused type into 0.
    EXPECT_EQ(levels, 0u);
    // Two levels allow qualities 0 and 1, so 1 is accepted and 2 fails.
    bad.multiSampleQuality = 1;
    ASSERT_EQ(create(bad), kOk);
    EXPECT_EQ(device->release(), 0u);
    bad.multiSampleQuality = 2;
    EXPECT_EQ(create(bad), kInvalidCall);
    // Removed so that the remaining cases are judged by the adapter's own rules.
    gfx::test::setMultiSampleAnswer(nullptr);
    bad = good;
    bad.backBufferFormat = gfx::kFormatR5G6B5;
    EXPECT_EQ(create(bad), kInvalidCall);
    bad = good;
    bad.windowed = false;
    // A zero size can only be filled in from a window; a full-screen device has to name its width.
    bad.backBufferWidth = 0;
    EXPECT_EQ(create(bad), kInvalidCall);
    bad = good;
    bad.enableAutoDepthStencil = true;
    // The adapter does not offer this depth format, so the device cannot make its automatic depth
    // buffer.
    bad.autoDepthStencilFormat = gfx::kFormatIntz;
    EXPECT_EQ(create(bad), kInvalidCall);
    bad = good;
    // The capabilities list one and immediate as the intervals on offer, and this is neither.
    bad.presentationInterval = 2;
    EXPECT_EQ(create(bad), kInvalidCall);

    // A windowed device of size 0 takes the window's client size.
    ASSERT_TRUE(plat::ui::registerClass("GfxTest", gfxDeviceTestProc, 0));
    // The width and height differ, so a mix-up of the two would show in the sizes checked below.
    plat::ui::Window* window = plat::ui::createWindow("GfxTest", "gfx", 0, 0, 0, 24, 20);
    ASSERT_NE(window, nullptr);
    gfx::PresentParameters sized;
    // Creation writes the size and format it chose back through this pointer.
    gfx::PresentParameters* out = &sized;
    ASSERT_EQ(
        object->createDevice(0, 1, window, gfx::kCreateSoftwareVertexProcessing, out, &device),
        kOk);
    EXPECT_EQ(sized.backBufferWidth, 24u);
    EXPECT_EQ(sized.backBufferHeight, 20u);
    EXPECT_EQ(sized.backBufferFormat, gfx::kFormatX8R8G8B8);
    EXPECT_TRUE(device->getSoftwareVertexProcessing());
    EXPECT_EQ(device->release(), 0u);
    EXPECT_EQ(object->release(), 0u);
    // Drops the window class and window, after the device and object that used them are gone.
    plat::ui::resetWindowingForTests();
}

using GfxDevice = GfxFixture;

TEST_F(GfxDevice, LostThenNotResetThenReset) {
    EXPECT_EQ(device->testCooperativeLevel(), kOk);
    // Sets the first stage of loss, in which even a reset is refused; the test must move on to
    // NotReset before recovery can work.
    gfx::test::setDeviceLoss(device, gfx::test::LossStage::Lost);
    EXPECT_EQ(device->testCooperativeLevel(), kDeviceLost);
    EXPECT_EQ(device->present(nullptr, nullptr, nullptr, nullptr), kDeviceLost);
    EXPECT_EQ(device->reset(&params), kDeviceLost);

    gfx::test::setDeviceLoss(device, gfx::test::LossStage::NotReset);
    EXPECT_EQ(device->testCooperativeLevel(), kDeviceNotReset);
    // Presenting still answers lost in the second stage; the change shows in testCooperativeLevel
    // alone.
    EXPECT_EQ(device->present(nullptr, nullptr, nullptr, nullptr), kDeviceLost);

    // A new shape, unlike the fixture's 16 by 16, shows that reset rebuilds the back buffer from
    // the new parameters.
    gfx::PresentParameters bigger = windowedParams(32, 8);
    ASSERT_EQ(device->reset(&bigger), kOk);
    EXPECT_EQ(device->testCooperativeLevel(), kOk);
    EXPECT_EQ(device->present(nullptr, nullptr, nullptr, nullptr), kOk);
    gfx::Surface* back = nullptr;
    ASSERT_EQ(device->getBackBuffer(0, 0, gfx::kBackBufferTypeMono, &back), kOk);
    EXPECT_EQ(back->width(), 32u);
    EXPECT_EQ(back->height(), 8u);
    // Reset also fits the viewport to the new back buffer without a call from the program.
    gfx::Viewport vp;
    ASSERT_EQ(device->getViewport(&vp), kOk);
    EXPECT_EQ(vp.width, 32u);
    EXPECT_EQ(vp.height, 8u);
    back->release();
}

TEST_F(GfxDevice, ResetWaitsForDefaultPoolResources) {
    gfx::Texture* target = nullptr;
    gfx::Texture* managed = nullptr;
    gfx::VertexBuffer* dynamic = nullptr;
    // This and the dynamic buffer live in the default pool and block a reset while the test holds
    // them; the managed texture between them does not.
    ASSERT_EQ(device->createTexture(8, 8, 1, gfx::kUsageRenderTarget, gfx::kFormatA8R8G8B8,
                                    gfx::kPoolDefault, &target),
              kOk);
    ASSERT_EQ(device->createTexture(4, 4, 1, 0, gfx::kFormatA8R8G8B8, gfx::kPoolManaged, &managed),
              kOk);
    ASSERT_EQ(device->createVertexBuffer(64, gfx::kUsageDynamic | gfx::kUsageWriteOnly, 0,
                                         gfx::kPoolDefault, &dynamic),
              kOk);
    gfx::LockedRect lr;
    ASSERT_EQ(managed->lockRect(0, &lr, nullptr, 0), kOk);
    // 16 bytes fill one row of four 32-bit pixels; the last of them is read again after the reset.
    std::memset(lr.bits, 0x5A, 16);
    ASSERT_EQ(managed->unlockRect(0), kOk);
    // Any value other than the default will do: the check after the reset looks for the default.
    ASSERT_EQ(device->setRenderState(gfx::rs::kCullMode, gfx::kCullNone), kOk);

    // Refused while the target or the buffer lives; the device waits to be reset.
    EXPECT_EQ(device->reset(&params), kInvalidCall);
    // A refused reset leaves the device in need of one, although it was never set as lost.
    EXPECT_EQ(device->testCooperativeLevel(), kDeviceNotReset);
    target->release();
    // The texture is gone, but the test still holds the vertex buffer.
    EXPECT_EQ(device->reset(&params), kInvalidCall);
    // A default-pool buffer that is only bound does not hold the reset up.
    ASSERT_EQ(device->setStreamSource(0, dynamic, 0, 16), kOk);
    // Gives up the test's own reference, leaving the stream binding as the buffer's one hold.
    // Reset undoes bindings itself, so this does not count as in use.
    dynamic->release();
    gfx::Surface* back = nullptr;
    ASSERT_EQ(device->getBackBuffer(0, 0, gfx::kBackBufferTypeMono, &back), kOk);
    EXPECT_EQ(device->reset(&params), kInvalidCall);  // the back buffer is held
    // With this last outside reference gone, the same call succeeds.
    back->release();
    ASSERT_EQ(device->reset(&params), kOk);
    EXPECT_EQ(device->testCooperativeLevel(), kOk);

    // States are back to their defaults, streams unbound; managed data kept.
    uint32_t cull = 0;
    ASSERT_EQ(device->getRenderState(gfx::rs::kCullMode, &cull), kOk);
    EXPECT_EQ(cull, gfx::kCullCcw);
    gfx::VertexBuffer* bound = nullptr;
    uint32_t offset = 1;
    uint32_t stride = 1;
    ASSERT_EQ(device->getStreamSource(0, &bound, &offset, &stride), kOk);
    // The stream is empty, so the get hands out no reference and there is nothing to release.
    EXPECT_EQ(bound, nullptr);
    ASSERT_EQ(managed->lockRect(0, &lr, nullptr, gfx::kLockReadOnly), kOk);
    EXPECT_EQ(static_cast<uint8_t*>(lr.bits)[15], 0x5A);
    managed->unlockRect(0);
    managed->release();
}

TEST_F(GfxDevice, GetsHandOutTheSameObjects) {
    gfx::Surface* a = nullptr;
    gfx::Surface* b = nullptr;
    ASSERT_EQ(device->getBackBuffer(0, 0, gfx::kBackBufferTypeMono, &a), kOk);
    ASSERT_EQ(device->getBackBuffer(0, 0, gfx::kBackBufferTypeMono, &b), kOk);
    EXPECT_EQ(a, b);
    EXPECT_EQ(device->getBackBuffer(0, 1, gfx::kBackBufferTypeMono, &b), kInvalidCall);
    // Both references belong to the same surface, and b has since been passed to a failed call, so
    // both are given back through a.
    a->release();
    a->release();
    ASSERT_EQ(device->getDepthStencilSurface(&a), kOk);
    ASSERT_EQ(device->getDepthStencilSurface(&b), kOk);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->usage(), gfx::kUsageDepthStencil);
    a->release();
    b->release();

    // Level surfaces count on their texture.
    gfx::Texture* texture = nullptr;
    ASSERT_EQ(device->createTexture(8, 8, 0, 0, gfx::kFormatA8R8G8B8, gfx::kPoolManaged, &texture),
              kOk);
    // Asking for 0 levels makes the full chain: 8, 4, 2 and 1 pixels wide.
    EXPECT_EQ(texture->getLevelCount(), 4u);
    ASSERT_EQ(texture->getSurfaceLevel(2, &a), kOk);
    ASSERT_EQ(texture->getSurfaceLevel(2, &b), kOk);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->width(), 2u);
    // Surfaces share the texture's count. Dropping the texture's own reference leaves the two
    // taken for level 2, and the texture stays alive through them.
    EXPECT_EQ(texture->release(), 2u);
    a->release();
    // The last surface reference takes the count to 0 and ends the texture too.
    EXPECT_EQ(b->release(), 0u);

    gfx::CubeTexture* cube = nullptr;
    // A size of 4 with a full chain has levels 0 to 2, so level 3 is refused below, as is face 6
    // when faces run from 0 to 5.
    ASSERT_EQ(device->createCubeTexture(4, 0, 0, gfx::kFormatDxt1, gfx::kPoolManaged, &cube), kOk);
    ASSERT_EQ(cube->getCubeMapSurface(gfx::kCubeFaceNegativeZ, 1, &a), kOk);
    ASSERT_EQ(cube->getCubeMapSurface(gfx::kCubeFaceNegativeZ, 1, &b), kOk);
    EXPECT_EQ(a, b);
    gfx::Surface* other = nullptr;
    ASSERT_EQ(cube->getCubeMapSurface(gfx::kCubeFacePositiveZ, 1, &other), kOk);
    EXPECT_NE(a, other);
    other->release();
    EXPECT_EQ(cube->getCubeMapSurface(6, 0, &other), kInvalidCall);
    EXPECT_EQ(cube->getCubeMapSurface(0, 3, &other), kInvalidCall);
    a->release();
    b->release();

    // A texture released while bound lives until it is unbound.
    ASSERT_EQ(device->createTexture(4, 4, 1, 0, gfx::kFormatL8, gfx::kPoolManaged, &texture), kOk);
    ASSERT_EQ(device->setTexture(3, texture), kOk);
    // The count returned covers the program's references and not the binding, so it reads 0 while
    // the texture lives on in stage 3.
    EXPECT_EQ(texture->release(), 0u);
    gfx::BaseTexture* bound = nullptr;
    ASSERT_EQ(device->getTexture(3, &bound), kOk);
    EXPECT_EQ(bound, texture);
    // Returns the reference that getTexture added, leaving the binding as the only hold again.
    bound->release();
    // Ends the texture's life; the pointer must not be used after this.
    ASSERT_EQ(device->setTexture(3, nullptr), kOk);
    EXPECT_EQ(cube->release(), 0u);
}

TEST_F(GfxDevice, PresentShowsTheBackBufferThroughTheGammaRamp) {
    ASSERT_TRUE(plat::ui::registerClass("GfxPresent", gfxDeviceTestProc, 0));
    plat::ui::Window* window = plat::ui::createWindow("GfxPresent", "gfx", 0, 0, 0, 16, 16);
    ASSERT_NE(window, nullptr);
    plat::ui::showWindow(window, plat::ui::kSwShowNormal);

    ASSERT_EQ(device->clear(0, nullptr, gfx::kClearTarget, 0x00112233, 1.0f, 0), kOk);
    gfx::Rect corner{12, 12, 16, 16};
    // Overwrites a 4 by 4 corner, so that one frame holds two colours to send through the ramp.
    ASSERT_EQ(device->clear(1, &corner, gfx::kClearTarget, 0x80FF0080, 1.0f, 0), kOk);
    gfx::GammaRamp ramp;
    // An inverted ramp. The factor 257 spreads 8 bits over 16, as 255 * 257 = 65535, so entry 0 is
    // full and entry 255 is zero.
    for (int i = 0; i < 256; ++i)
        ramp.red[i] = ramp.green[i] = ramp.blue[i] = uint16_t((255 - i) * 257);
    device->setGammaRamp(0, 0, &ramp);
    gfx::GammaRamp back;
    device->getGammaRamp(0, &back);
    EXPECT_EQ(std::memcmp(&back, &ramp, sizeof(ramp)), 0);

    ASSERT_EQ(device->present(nullptr, nullptr, nullptr, nullptr), kOk);
    // Lets the window layer take in the presented frame before it is read.
    plat::ui::pumpBackend();
    plat::ui::PresentedFrame frame = plat::ui::lastPresentedFrame();
    ASSERT_EQ(frame.width, 16);
    ASSERT_EQ(frame.height, 16);
    // Channels are inverted one by one: 0x11 becomes 0xEE, 0x22 becomes 0xDD and 0x33 becomes
    // 0xCC.
    EXPECT_EQ(frame.pixels[0], 0xFFEEDDCCu);
    // The corner's 0xFF, 0x00 and 0x80 become 0x00, 0xFF and 0x7F, and the clear's alpha of 0x80
    // does not show.
    EXPECT_EQ(frame.pixels[15 * 16 + 15], 0xFF00FF7Fu);  // alpha is always opaque

    // The identity ramp shows the image as it is.
    for (int i = 0; i < 256; ++i)
        ramp.red[i] = ramp.green[i] = ramp.blue[i] = uint16_t(i * 257);
    device->setGammaRamp(0, 0, &ramp);
    // Nothing was drawn since the last present. Getting the original colour back shows that the
    // ramp is applied on the way out and never to the back buffer itself.
    ASSERT_EQ(device->present(nullptr, nullptr, nullptr, nullptr), kOk);
    plat::ui::pumpBackend();
    frame = plat::ui::lastPresentedFrame();
    EXPECT_EQ(frame.pixels[0], 0xFF112233u);
}

TEST_F(GfxDevice, SmallDeviceWideValues) {
    // The value is in bytes: 512 MiB.
    EXPECT_EQ(device->getAvailableTextureMem(), 512u << 20);
    EXPECT_EQ(device->getNumberOfSwapChains(), 1u);
    uint32_t passes = 0;
    EXPECT_EQ(device->validateDevice(&passes), kOk);
    EXPECT_EQ(passes, 1u);
    gfx::SwapChain* chain = nullptr;
    gfx::SwapChain* again = nullptr;
    ASSERT_EQ(device->getSwapChain(0, &chain), kOk);
    ASSERT_EQ(device->getSwapChain(0, &again), kOk);
    EXPECT_EQ(chain, again);
    gfx::PresentParameters pp;
    ASSERT_EQ(chain->getPresentParameters(&pp), kOk);
    EXPECT_EQ(pp.backBufferWidth, 16u);
    // Both gets returned the same chain with a reference each, so it is released twice.
    chain->release();
    again->release();
    gfx::CreationParameters cp;
    ASSERT_EQ(device->getCreationParameters(&cp), kOk);
    EXPECT_EQ(cp.behaviorFlags, gfx::kCreateHardwareVertexProcessing);
    gfx::Object* owner = nullptr;
    ASSERT_EQ(device->getObject(&owner), kOk);
    // The device hands back the very object that made it, with a reference to release.
    EXPECT_EQ(owner, object);
    owner->release();

    // The raster position follows a 60 Hz clock: 16 rows plus one of blank.
    plat::os::setTestClock(true, 0);
    gfx::RasterStatus rs;
    // With the test clock held at 0 the position is the top row.
    ASSERT_EQ(device->getRasterStatus(0, &rs), kOk);
    EXPECT_FALSE(rs.inVBlank);
    EXPECT_EQ(rs.scanLine, 0u);
    // A refresh takes 16666666 ns and a seventeenth of it is 980392 ns. Eight rows are 7843136 ns,
    // and the extra 1000 ns keep rounding from leaving the position just short of row 8.
    plat::os::advanceTestClock(1000000000ull / 60 / 17 * 8 + 1000);
    ASSERT_EQ(device->getRasterStatus(0, &rs), kOk);
    EXPECT_EQ(rs.scanLine, 8u);
    // The same step again reaches 15688272 ns, just past 16 rows, which is the blank one. There
    // the scan line reads 0.
    plat::os::advanceTestClock(1000000000ull / 60 / 17 * 8 + 1000);
    ASSERT_EQ(device->getRasterStatus(0, &rs), kOk);
    EXPECT_TRUE(rs.inVBlank);
    EXPECT_EQ(rs.scanLine, 0u);
    // Gives the clock back, as it is shared with the tests that run later.
    plat::os::setTestClock(false);

    // The device cursor goes to the window layer.
    plat::ui::resetWindowingForTests();
    // The window layer was reset just before, so the cursor starts out visible with no position
    // left over.
    device->setCursorPosition(5, 7, 0);
    // The answer is the visibility before the call: hiding returns true, and showing again returns
    // false. The cursor therefore ends visible, as the record confirms.
    EXPECT_TRUE(device->showCursor(false));
    EXPECT_FALSE(device->showCursor(true));
    plat::ui::headless::CursorRecord cursor = plat::ui::headless::cursor();
    EXPECT_EQ(cursor.deviceX, 5);
    EXPECT_EQ(cursor.deviceY, 7);
    EXPECT_TRUE(cursor.deviceVisible);
}

}  // namespace
