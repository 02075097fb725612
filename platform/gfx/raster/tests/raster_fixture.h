// The device fixture on any small back buffer (A8R8G8B8, with a D24S8 depth
// surface), with compiled programs, declarations, float targets and pixel
// reads for the rasteriser's tests. Every object a test makes through the
// fixture is released after it.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/gfx/tests/gfx_fixture.h"

using plat::kInvalidCall;
using plat::kOk;

using RasterFloat4 = std::array<float, 4>;

// Vertex layouts of the tests.
struct RasterClipVertex {  // POSITION float4, TEXCOORD0 float4
    // 32 bytes, with the second group of four floats at offset 16, as useClipLayout declares it.
    // The two must change together.
    float x, y, z, w;
    float u, v, s, t;
};
// 20 bytes, with the colour word at offset 16, as useScreenLayout declares it. Positions are in
// pixels, and rhw is the reciprocal of w.
struct RasterScreenVertex {  // POSITIONT float4, COLOR0 colour word
    float x, y, z, rhw;
    uint32_t colour;
};

// Adds to GfxFixture, which supplies the device, an owner for what a test creates. Helpers that
// make a resource hand back a pointer that the fixture goes on owning, so a test must not release
// it. Helpers that return a value check with EXPECT, because the ASSERT macros can be used only in
// functions returning void.
class RasterTest : public GfxFixture {
public:
    void SetUp() override {
        GfxFixture::SetUp();
        // The size is recorded as given, not read from the surface, so it has to agree with the
        // back buffer that the base fixture creates.
        takeSurfaces(16, 16);
    }

    void TearDown() override {
        // Resources and surfaces go first, while the device that made them still exists.
        releaseMade();
        GfxFixture::TearDown();
    }

    // A new device whose back buffer is width x height.
    void open(uint32_t width, uint32_t height) {
        // Everything made so far is released before the device, whose own release is then expected
        // to leave no references. Pointers obtained from the fixture before this call are invalid
        // after it, and programs, declarations and targets must be made again.
        releaseMade();
        ASSERT_EQ(device->release(), 0u);
        device = nullptr;
        params = windowedParams(width, height);
        ASSERT_EQ(kOk,
                  object->createDevice(0, gfx::kDeviceTypeHardware, nullptr,
                                       gfx::kCreateHardwareVertexProcessing, &params, &device));
        takeSurfaces(width, height);
    }

    uint32_t width() const { return width_; }
    uint32_t height() const { return height_; }

    // The entry point has to be called main. On failure the compiler's messages are printed with
    // the test's own.
    static std::vector<uint8_t> compile(const std::string& text, const char* profile) {
        gfx::shader::CompileOutput out;
        EXPECT_EQ(
            gfx::shader::compile(text.data(), text.size(), {}, nullptr, "main", profile, 0, &out),
            kOk)
            << out.messages;
        return out.code;
    }

    gfx::VertexShader* vertexShader(const std::string& text, const char* profile = "vs_3_0") {
        const std::vector<uint8_t> code = compile(text, profile);
        gfx::VertexShader* s = nullptr;
        EXPECT_EQ(device->createVertexShader(code.data(), code.size(), &s), kOk);
        made_.push_back(s);
        return s;
    }

    gfx::PixelShader* pixelShader(const std::string& text, const char* profile = "ps_3_0") {
        const std::vector<uint8_t> code = compile(text, profile);
        gfx::PixelShader* s = nullptr;
        EXPECT_EQ(device->createPixelShader(code.data(), code.size(), &s), kOk);
        made_.push_back(s);
        return s;
    }

    // Sets the vertex and pixel programs (null text: none).
    void usePrograms(const char* vertexText, const char* pixelText,
                     const char* pixelProfile = "ps_3_0") {
        // Each call compiles and creates new programs, and the earlier ones stay in `made_` until
        // the fixture releases them.
        ASSERT_EQ(device->setVertexShader(vertexText ? vertexShader(vertexText) : nullptr), kOk);
        ASSERT_EQ(
            device->setPixelShader(pixelText ? pixelShader(pixelText, pixelProfile) : nullptr),
            kOk);
    }

    void useDeclaration(std::initializer_list<gfx::VertexElement> elements) {
        std::vector<gfx::VertexElement> list(elements);
        // The device gets a pointer without a count, so the end marker is what tells it where the
        // list stops. Callers leave it out.
        list.push_back(gfx::kDeclEnd);
        gfx::VertexDeclaration* d = nullptr;
        ASSERT_EQ(device->createVertexDeclaration(list.data(), &d), kOk);
        made_.push_back(d);
        ASSERT_EQ(device->setVertexDeclaration(d), kOk);
    }

    // The layouts of RasterClipVertex and RasterScreenVertex.
    void useClipLayout() {
        useDeclaration({{0, 0, gfx::kDeclFloat4, 0, gfx::kUsagePosition, 0},
                        {0, 16, gfx::kDeclFloat4, 0, gfx::kUsageTexCoord, 0}});
    }
    void useScreenLayout() {
        useDeclaration({{0, 0, gfx::kDeclFloat4, 0, gfx::kUsagePositionT, 0},
                        {0, 16, gfx::kDeclColour, 0, gfx::kUsageColour, 0}});
    }

    // A render target of four floats a pixel, bound at `index`.
    gfx::Surface* floatTarget(uint32_t index, gfx::Format format = gfx::kFormatA32B32G32R32F) {
        gfx::Surface* s = nullptr;
        EXPECT_EQ(device->createRenderTarget(width_, height_, format, 0, 0, true, &s), kOk);
        made_.push_back(s);
        // Binding at index 0 puts this surface in place of the back buffer for later draws and
        // clears; pixels must then be read from the surface returned here.
        EXPECT_EQ(device->setRenderTarget(index, s), kOk);
        return s;
    }

    // `size` is in bytes, and no stride is kept: the caller gives that to setStreamSource. Pass
    // sizeof an array, not of a pointer to it.
    gfx::VertexBuffer* vertexBuffer(const void* data, uint32_t size) {
        gfx::VertexBuffer* b = nullptr;
        EXPECT_EQ(device->createVertexBuffer(size, 0, 0, gfx::kPoolManaged, &b), kOk);
        made_.push_back(b);
        void* p = nullptr;
        EXPECT_EQ(b->lock(0, 0, &p, 0), kOk);
        std::memcpy(p, data, size);
        EXPECT_EQ(b->unlock(), kOk);
        return b;
    }

    gfx::IndexBuffer* indexBuffer(const std::vector<uint16_t>& indices) {
        gfx::IndexBuffer* b = nullptr;
        // Two bytes an index, to agree with the 16-bit format: six indices make 12 bytes.
        const uint32_t size = uint32_t(indices.size() * 2);
        EXPECT_EQ(device->createIndexBuffer(size, 0, gfx::kFormatIndex16, gfx::kPoolManaged, &b),
                  kOk);
        made_.push_back(b);
        void* p = nullptr;
        EXPECT_EQ(b->lock(0, 0, &p, 0), kOk);
        std::memcpy(p, indices.data(), size);
        EXPECT_EQ(b->unlock(), kOk);
        return b;
    }

    // A managed texture of `levels` levels (0: the whole chain).
    gfx::Texture* texture(uint32_t width, uint32_t height, uint32_t levels,
                          gfx::Format format = gfx::kFormatA8R8G8B8) {
        gfx::Texture* t = nullptr;
        EXPECT_EQ(device->createTexture(width, height, levels, 0, format, gfx::kPoolManaged, &t),
                  kOk);
        made_.push_back(t);
        return t;
    }

    // Writes a level's rows of `rowBytes` bytes from `bytes`, one row after
    // another.
    static void fillLevel(gfx::Texture* t, uint32_t level, const void* bytes, uint32_t rowBytes,
                          uint32_t rows) {
        gfx::LockedRect locked;
        ASSERT_EQ(t->lockRect(level, &locked, nullptr, 0), kOk);
        // Source rows are packed while the texture's rows lie a pitch apart, so they are copied
        // one by one. A single copy would put rows after the first in the wrong place whenever the
        // pitch exceeds `rowBytes`.
        for (uint32_t y = 0; y < rows; ++y)
            std::memcpy(static_cast<uint8_t*>(locked.bits) + y * uint32_t(locked.pitch),
                        static_cast<const uint8_t*>(bytes) + y * rowBytes, rowBytes);
        ASSERT_EQ(t->unlockRect(level), kOk);
    }

    // Fills a level of a 32-bit texture with one word.
    static void fillLevel(gfx::Texture* t, uint32_t level, uint32_t word) {
        // The size is asked for per level, as levels below the first are smaller.
        gfx::SurfaceDesc desc;
        ASSERT_EQ(t->getLevelDesc(level, &desc), kOk);
        const std::vector<uint32_t> words(size_t(desc.width) * desc.height, word);
        fillLevel(t, level, words.data(), desc.width * 4, desc.height);
    }

    void pixelConstant(uint32_t reg, const RasterFloat4& v) {
        ASSERT_EQ(device->setPixelShaderConstantF(reg, v.data(), 1), kOk);
    }

    void samplerState(uint32_t sampler, uint32_t type, uint32_t value) {
        ASSERT_EQ(device->setSamplerState(sampler, type, value), kOk);
    }

    // Keeps a resource the test made itself until the test ends.
    void keep(gfx::Resource* r) { made_.push_back(r); }

    // Clears every target to 0 and the depth to 1.
    void clear() {
        // The last argument is a stencil value, which has no effect here because the stencil flag
        // is not among those passed.
        ASSERT_EQ(device->clear(0, nullptr, gfx::kClearTarget | gfx::kClearZBuffer, 0, 1.0f, 0),
                  kOk);
    }

    // The stride is sizeof(V), so V must match the current declaration, padding included. The
    // scene is opened and closed here, so do not call this inside one. The draw's own result is
    // returned after the scene ends, which lets a test expect a failure.
    template <class V>
    plat::Result drawUp(uint32_t type, uint32_t count, const std::vector<V>& vertices) {
        EXPECT_EQ(device->beginScene(), kOk);
        plat::Result r = device->drawPrimitiveUP(type, count, vertices.data(), sizeof(V));
        EXPECT_EQ(device->endScene(), kOk);
        return r;
    }

    // Steps 16 bytes a pixel, so the surface must hold four 32-bit floats a pixel. A floatTarget
    // made with a narrower format cannot be read this way.
    static RasterFloat4 texel(gfx::Surface* s, uint32_t x, uint32_t y) {
        RasterFloat4 v;
        std::memcpy(v.data(), s->bits() + y * s->pitch() + x * 16, 16);
        return v;
    }

    using GfxFixture::pixel32;

    // The pixels of a 32-bit target that are not 0, row by row: '#' or '.'.
    std::string covered(gfx::Surface* s) const {
        // A 16 x 16 target gives 16 lines of 17 characters, newline included. A pixel drawn with
        // the value 0 looks the same as one not drawn, so draw in another colour.
        std::string out;
        for (uint32_t y = 0; y < height_; ++y) {
            for (uint32_t x = 0; x < width_; ++x)
                out += pixel32(s, x, y) ? '#' : '.';
            out += '\n';
        }
        return out;
    }

    gfx::Surface* backBuffer = nullptr;
    gfx::Surface* depth = nullptr;

private:
    // Both calls hand out a reference that releaseMade gives back. The old pointers are
    // overwritten, so they must have been released before.
    void takeSurfaces(uint32_t width, uint32_t height) {
        ASSERT_EQ(device->getBackBuffer(0, 0, gfx::kBackBufferTypeMono, &backBuffer), kOk);
        ASSERT_EQ(device->getDepthStencilSurface(&depth), kOk);
        width_ = width;
        height_ = height;
    }

    void releaseMade() {
        for (gfx::Resource* r : made_)
            r->release();
        // Emptying the list and nulling the surfaces makes a second call harmless, as happens when
        // a test calls open and TearDown follows.
        made_.clear();
        if (backBuffer)
            backBuffer->release();
        if (depth)
            depth->release();
        backBuffer = depth = nullptr;
    }

    // Holds one reference to each resource, released in the order of creation.
    std::vector<gfx::Resource*> made_;
    uint32_t width_ = 0;
    uint32_t height_ = 0;
};

// Programs the tests share.
constexpr char kRasterPassVertex[] =
    "void main(float4 p : POSITION, float4 t : TEXCOORD0,\n"
    "          out float4 op : POSITION, out float4 ot : TEXCOORD0) { op = p; ot = t; }\n";
// Returns the coordinate unchanged, so with a float target the test reads the interpolated values
// directly.
constexpr char kRasterTexCoordPixel[] =
    "float4 main(float4 t : TEXCOORD0) : COLOR0 { return t; }\n";
