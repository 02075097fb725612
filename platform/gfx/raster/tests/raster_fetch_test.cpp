// Vertex fetch: element types, streams and instancing, pre-transformed and
// fixed-function vertices, and draws refused for reading outside their
// buffers.
#include <cstdlib>
#include <functional>

#include "platform/gfx/raster/tests/raster_fixture.h"

namespace {

// A pre-transformed vertex with 16 more bytes for the element under test.
struct FetchVertex {
    // The position fills the first 16 bytes, so `element` starts at offset 16 and a vertex is 32
    // bytes long. The declaration in the element type test names that offset and drawUp passes
    // sizeof as the stride, so a change of layout here must be matched there.
    float x, y, z, rhw;
    uint8_t element[16];
};

// Two triangles over the whole 16 x 16 target carrying `element`.
std::vector<FetchVertex> fetchQuad(const std::vector<uint8_t>& element) {
    std::vector<FetchVertex> v;
    // Corners are in pixels, as a pre-transformed position takes them. The first triangle covers
    // the top left half of the target and the second the bottom right half; they share the edge
    // from (16, 0) to (0, 16) and wind the same way.
    const float corners[6][2] = {{0, 0}, {16, 0}, {0, 16}, {0, 16}, {16, 0}, {16, 16}};
    for (const auto& c : corners) {
        // The empty braces zero all 16 element bytes before the copy, which must not be longer
        // than that. A one-float element is then followed by 12 zero bytes, so a fetch that read
        // too many components would give w as 0 where the test wants 1.
        FetchVertex f{c[0], c[1], 0.5f, 1.0f, {}};
        std::memcpy(f.element, element.data(), element.size());
        v.push_back(f);
    }
    return v;
}

// Lays the values out in the machine's own byte order, as vertex memory holds them. The calls name
// T because it sets the width of a value, and bare integer literals would be deduced as int: two
// uint16_t values give 4 bytes, not 8.
template <class T>
std::vector<uint8_t> fetchBytes(std::initializer_list<T> values) {
    std::vector<uint8_t> out(values.size() * sizeof(T));
    std::memcpy(out.data(), values.begin(), out.size());
    return out;
}

// Draws one quad per element type with the same value at all six vertices, so interpolation has
// nothing to vary and the target gives back what the fetch produced. Components that a type lacks
// are wanted as 0 for y and z and 1 for w.
TEST_F(RasterTest, ElementTypesArriveAsFourFloats) {
    // Half floats have 5 exponent bits and 10 mantissa bits: 0xC100 is negative, with exponent 16
    // - 15 = 1 and mantissa 256 / 1024, so -(1.25 x 2) = -2.5. Likewise 0x4200 is 1.5 x 2 = 3.
    const struct {
        uint8_t type;
        std::vector<uint8_t> bytes;
        // Signed normalised types divide by their largest positive value and stop at -1: the short
        // -32768 would be just below -1 when divided by 32767. In the 10-bit case 0x201 is 513,
        // which as a signed field is 513 - 1024 = -511, and -511 / 511 = -1.
        RasterFloat4 want;
    } cases[] = {
        {gfx::kDeclFloat1, fetchBytes<float>({1.5f}), {1.5f, 0, 0, 1}},
        {gfx::kDeclFloat2, fetchBytes<float>({1.5f, -2.0f}), {1.5f, -2.0f, 0, 1}},
        {gfx::kDeclFloat3, fetchBytes<float>({1.5f, -2.0f, 3.0f}), {1.5f, -2.0f, 3.0f, 1}},
        {gfx::kDeclFloat4, fetchBytes<float>({1.5f, -2.0f, 3.0f, 4.0f}), {1.5f, -2.0f, 3.0f, 4.0f}},
        // An ARGB word (bytes B, G, R, A) arrives as red, green, blue, alpha.
        {gfx::kDeclColour,
         fetchBytes<uint32_t>({0x80FF4020u}),
         {1.0f, 64.0f / 255.0f, 32.0f / 255.0f, 128.0f / 255.0f}},
        {gfx::kDeclUbyte4, fetchBytes<uint8_t>({1, 2, 3, 250}), {1, 2, 3, 250}},
        {gfx::kDeclUbyte4N, fetchBytes<uint8_t>({0, 51, 255, 128}), {0, 0.2f, 1, 128.0f / 255.0f}},
        {gfx::kDeclFloat16x2, fetchBytes<uint16_t>({0x3C00, 0xC100}), {1.0f, -2.5f, 0, 1}},
        {gfx::kDeclFloat16x4,
         fetchBytes<uint16_t>({0x3800, 0x4200, 0x0000, 0xBC00}),
         {0.5f, 3.0f, 0.0f, -1.0f}},
        {gfx::kDeclShort2, fetchBytes<int16_t>({-7, 300}), {-7, 300, 0, 1}},
        {gfx::kDeclShort2N, fetchBytes<int16_t>({32767, -32768}), {1, -1, 0, 1}},
        {gfx::kDeclUshort4N, fetchBytes<uint16_t>({0, 65535, 0, 65535}), {0, 1, 0, 1}},
        {gfx::kDeclUdec3, fetchBytes<uint32_t>({1u | (2u << 10) | (1023u << 20)}), {1, 2, 1023, 1}},
        {gfx::kDeclDec3N, fetchBytes<uint32_t>({511u | (0x201u << 10)}), {1, -1, 0, 1}},
    };
    usePrograms(nullptr, "float4 main(float4 t : TEXCOORD1) : COLOR0 { return t; }");
    // Wanted values such as 300 and -7 lie outside what an 8-bit colour channel can hold, so the
    // draws go to a float target bound in place of the back buffer.
    gfx::Surface* target = floatTarget(0);
    for (const auto& c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.type));
        // The declaration is rebuilt for each case because only the type of the second element
        // changes. Its usage index 1 is what pairs it with the TEXCOORD1 input of the pixel
        // program.
        useDeclaration({{0, 0, gfx::kDeclFloat4, 0, gfx::kUsagePositionT, 0},
                        {0, 16, c.type, 0, gfx::kUsageTexCoord, 1}});
        // Removes the previous case's texels, which could otherwise pass for the result of a draw
        // that wrote nothing.
        clear();
        ASSERT_EQ(drawUp(gfx::kPrimitiveTriangleList, 2, fetchQuad(c.bytes)), kOk);
        // Opposite corners are read so that both triangles are checked: (0, 0) lies in the first
        // and (15, 15) in the second.
        EXPECT_EQ(texel(target, 0, 0), c.want);
        EXPECT_EQ(texel(target, 15, 15), c.want);
    }
}

TEST_F(RasterTest, PretransformedQuadLandsOnItsPixelsWithoutTheVertexProgram) {
    useScreenLayout();
    // A vertex program that would move everything away is skipped.
    usePrograms("float4 main(float4 p : POSITION) : POSITION { return p + 100; }", nullptr);
    const uint32_t colour = 0x80FF4020u;
    // A strip of four vertices gives two triangles, the second reusing vertices 1 and 2. The
    // corners (2, 1) and (6, 5) enclose x 2 to 5 and y 1 to 4, which is 16 pixels; the right and
    // bottom edges themselves are not filled.
    const std::vector<RasterScreenVertex> quad = {{2, 1, 0.5f, 1, colour},
                                                  {6, 1, 0.5f, 1, colour},
                                                  {2, 5, 0.5f, 1, colour},
                                                  {6, 5, 0.5f, 1, colour}};
    clear();
    ASSERT_EQ(drawUp(gfx::kPrimitiveTriangleStrip, 2, quad), kOk);
    // The whole target is compared, not just the quad, so a stray pixel outside it fails as surely
    // as a hole inside. The alpha 0x80 must arrive too, as the full word is checked.
    for (uint32_t y = 0; y < height(); ++y)
        for (uint32_t x = 0; x < width(); ++x)
            ASSERT_EQ(pixel32(backBuffer, x, y), (x >= 2 && x < 6 && y >= 1 && y < 5) ? colour : 0u)
                << x << ", " << y;
}

// The three matrices are chosen so that their order shows in the pixels. World then view takes x =
// -1 to -0.5 and then to 0; view first would take it to -0.5 and then to -0.25, and the quad would
// start at column 6 instead of 8.
TEST_F(RasterTest, FixedFunctionTransformsByWorldViewProjectionAndModulatesTexture0) {
    useDeclaration({{0, 0, gfx::kDeclFloat3, 0, gfx::kUsagePosition, 0},
                    {0, 12, gfx::kDeclColour, 0, gfx::kUsageColour, 0}});
    usePrograms(nullptr, nullptr);
    // World halves, view moves right by 0.5, projection halves y: the quad
    // from -1 to 1 lands on x 0 .. 1 and y -0.25 .. 0.25.
    gfx::Matrix world{{{0.5f, 0, 0, 0}, {0, 0.5f, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    // Vectors are rows multiplied from the left, so a translation sits in the last row of the
    // matrix.
    gfx::Matrix view{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0.5f, 0, 0, 1}}};
    gfx::Matrix projection{{{1, 0, 0, 0}, {0, 0.5f, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
    ASSERT_EQ(device->setTransform(gfx::kTransformWorld, &world), kOk);
    ASSERT_EQ(device->setTransform(gfx::kTransformView, &view), kOk);
    ASSERT_EQ(device->setTransform(gfx::kTransformProjection, &projection), kOk);
    struct Vertex {
        float x, y, z;
        uint32_t colour;
    };
    const uint32_t green = 0xC000FF00u;
    const std::vector<Vertex> quad = {
        {-1, 1, 0.5f, green}, {1, 1, 0.5f, green}, {-1, -1, 0.5f, green}, {1, -1, 0.5f, green}};
    // With 8 pixels to a clip unit, x from 0 to 1 becomes columns 8 to 15. For y, which points up
    // in clip space, 0.25 becomes (1 - 0.25) x 8 = 6 and -0.25 becomes 10, so rows 6 to 9 are
    // covered.
    auto expect = [&](uint32_t inside) {
        for (uint32_t y = 0; y < height(); ++y)
            for (uint32_t x = 0; x < width(); ++x)
                ASSERT_EQ(pixel32(backBuffer, x, y), (x >= 8 && y >= 6 && y < 10) ? inside : 0u)
                    << x << ", " << y;
    };
    clear();
    ASSERT_EQ(drawUp(gfx::kPrimitiveTriangleStrip, 2, quad), kOk);
    expect(green);
    // With a texture on stage 0 its texels multiply the diffuse colour.
    gfx::Texture* texture = nullptr;
    ASSERT_EQ(device->createTexture(4, 4, 1, 0, gfx::kFormatA8R8G8B8, gfx::kPoolManaged, &texture),
              kOk);
    gfx::LockedRect locked;
    ASSERT_EQ(texture->lockRect(0, &locked, nullptr, 0), kOk);
    for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 0; x < 4; ++x) {
            // All texels are alike because the declaration has no texture coordinate: whichever
            // texel is sampled, the result is the same.
            const uint32_t grey = 0xFF808080u;
            // Rows are stepped by the locked pitch, which may be larger than the 16 bytes that
            // four texels take.
            std::memcpy(static_cast<uint8_t*>(locked.bits) + y * locked.pitch + x * 4, &grey, 4);
        }
    ASSERT_EQ(texture->unlockRect(0), kOk);
    ASSERT_EQ(device->setTexture(0, texture), kOk);
    clear();
    ASSERT_EQ(drawUp(gfx::kPrimitiveTriangleStrip, 2, quad), kOk);
    // Green is 0xFF x 0x80 / 0xFF = 0x80, while red and blue stay 0. The diffuse alpha 0xC0 no
    // longer appears, though it did in the draw without a texture.
    expect(0xFF008000u);  // stage 0's alpha: the texture's alone
    texture->release();
}

// Without a pixel program stage 0 combines texture 0 and the diffuse colour
// by its colour and alpha operations: selecting either (a disabled stage
// gives the diffuse colour) or modulating them.
TEST_F(RasterTest, FixedFunctionFollowsStageZerosColourAndAlphaOperations) {
    struct Vertex {
        float x, y, z, rhw;
        uint32_t colour;
        float u, v;
    };
    useDeclaration({{0, 0, gfx::kDeclFloat4, 0, gfx::kUsagePositionT, 0},
                    {0, 16, gfx::kDeclColour, 0, gfx::kUsageColour, 0},
                    {0, 20, gfx::kDeclFloat2, 0, gfx::kUsageTexCoord, 0}});
    usePrograms(nullptr, nullptr);
    const uint32_t diffuse = 0x80FF8040u;
    const std::vector<Vertex> quad = {{0, 0, 0.5f, 1, diffuse, 0, 0},
                                      {4, 0, 0.5f, 1, diffuse, 1, 0},
                                      {0, 4, 0.5f, 1, diffuse, 0, 1},
                                      {4, 4, 0.5f, 1, diffuse, 1, 1}};
    // One texel and one level, so neither the coordinates nor the choice of level can affect the
    // sampled value.
    gfx::Texture* t = texture(1, 1, 1);
    ASSERT_EQ(device->setTexture(0, t), kOk);
    const uint32_t kMod = gfx::kTopModulate, kSel1 = gfx::kTopSelectArg1,
                   kSel2 = gfx::kTopSelectArg2, kOff = gfx::kTopDisable;
    const uint32_t kTex = gfx::kTaTexture, kCur = gfx::kTaCurrent, kDif = gfx::kTaDiffuse;
    // Worked through for the second row: red 255 x 128 / 255 = 128 (0x80), green 128 x 128 / 255 =
    // 64.3 (0x40), blue 64 x 128 / 255 = 32.1 (0x20), and alpha 0xC0 from the texture. In the
    // fifth row alpha is modulated instead: 192 x 128 / 255 = 96.4 (0x60). The fourth selects the
    // current colour and wants the diffuse one, as no stage comes before stage 0. The last wants
    // the texture's alpha although the colour operation is disabled.
    struct Case {
        uint32_t texel;
        uint32_t colourOp, colourArg1, colourArg2, alphaOp, alphaArg1, alphaArg2;
        uint32_t expected;
    } cases[] = {
        // The device's defaults: colour texture x current, alpha the texture's.
        {0x80FFFFFFu, kMod, kTex, kCur, kSel1, kTex, kCur, 0x80FF8040u},
        {0xC0808080u, kMod, kTex, kCur, kSel1, kTex, kCur, 0xC0804020u},
        {0xC0808080u, kSel1, kTex, kCur, kSel1, kTex, kCur, 0xC0808080u},
        {0xC0808080u, kSel2, kTex, kCur, kSel2, kTex, kDif, 0x80FF8040u},
        {0xC0808080u, kSel1, kDif, kTex, kMod, kTex, kDif, 0x60FF8040u},
        {0xC0808080u, kOff, kTex, kCur, kSel1, kTex, kCur, 0xC0FF8040u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << c.texel << " " << c.expected);
        fillLevel(t, 0, c.texel);
        // Stage states stay set from one draw to the next, so all six are written for every case
        // and none depends on the case before it.
        const uint32_t states[6][2] = {
            {gfx::tss::kColourOp, c.colourOp},     {gfx::tss::kColourArg1, c.colourArg1},
            {gfx::tss::kColourArg2, c.colourArg2}, {gfx::tss::kAlphaOp, c.alphaOp},
            {gfx::tss::kAlphaArg1, c.alphaArg1},   {gfx::tss::kAlphaArg2, c.alphaArg2}};
        for (const auto& st : states)
            ASSERT_EQ(device->setTextureStageState(0, st[0], st[1]), kOk);
        clear();
        ASSERT_EQ(drawUp(gfx::kPrimitiveTriangleStrip, 2, quad), kOk);
        const uint32_t got = pixel32(backBuffer, 1, 2);
        // Channels are compared one at a time with a tolerance of 1, since products such as 64.3
        // may be rounded either way. Comparing whole words would not work: a difference of 1 in
        // red is 0x10000 in the word.
        for (int shift = 0; shift < 32; shift += 8) {
            const int g = int(got >> shift & 0xFF), e = int(c.expected >> shift & 0xFF);
            EXPECT_LE(std::abs(g - e), 1) << std::hex << got << " channel " << std::dec << shift;
        }
    }
}

// Four vertices of a quad a quarter of the target wide, six indices, and an
// instance stream of clip offsets and tags.
struct FetchInstanced {
    // The program adds the instance's x and y to the clip position and passes its z on as red, so
    // a pixel's red tells which instance covered it. Alpha is 1 wherever anything is drawn, which
    // the test of refused draws relies on.
    static constexpr char kProgram[] =
        "void main(float2 p : POSITION, float4 i : TEXCOORD1,\n"
        "          out float4 op : POSITION, out float4 ot : TEXCOORD0) {\n"
        "    op = float4(p + i.xy, 0.5, 1); ot = float4(i.z, 0, 0, 1);\n"
        "}\n";
    float quad[4][2] = {{-1, 1}, {-0.5f, 1}, {-1, 0.5f}, {-0.5f, 0.5f}};
    // A step of 0.5 in clip space is 4 pixels on a 16-pixel target, and negative y moves down, so
    // the three copies run along the diagonal with tags 1, 2 and 3. Tags start at 1 to differ from
    // the cleared 0.
    float instances[3][4] = {{0, 0, 1, 0}, {0.5f, -0.5f, 2, 0}, {1, -1, 3, 0}};
    std::vector<uint16_t> indices = {0, 1, 2, 2, 1, 3};
};

// Stream 0 holds the quad that is repeated and stream 1 one element per copy; the frequencies set
// on the two streams turn a single indexed draw into three.
TEST_F(RasterTest, InstancingDrawsEachInstanceWithItsOwnData) {
    FetchInstanced data;
    useDeclaration({{0, 0, gfx::kDeclFloat2, 0, gfx::kUsagePosition, 0},
                    {1, 0, gfx::kDeclFloat4, 0, gfx::kUsageTexCoord, 1}});
    usePrograms(FetchInstanced::kProgram, kRasterTexCoordPixel);
    gfx::Surface* target = floatTarget(0);
    ASSERT_EQ(device->setStreamSource(0, vertexBuffer(data.quad, sizeof(data.quad)), 0, 8), kOk);
    ASSERT_EQ(
        device->setStreamSource(1, vertexBuffer(data.instances, sizeof(data.instances)), 0, 16),
        kOk);
    ASSERT_EQ(device->setIndices(indexBuffer(data.indices)), kOk);
    // The count 3 on the indexed stream is the number of instances, and the 1 on stream 1 moves it
    // forward one element after each instance.
    ASSERT_EQ(device->setStreamSourceFreq(0, gfx::kStreamIndexedData | 3), kOk);
    ASSERT_EQ(device->setStreamSourceFreq(1, gfx::kStreamInstanceData | 1), kOk);
    clear();
    ASSERT_EQ(device->beginScene(), kOk);
    ASSERT_EQ(device->drawIndexedPrimitive(gfx::kPrimitiveTriangleList, 0, 0, 4, 0, 2), kOk);
    ASSERT_EQ(device->endScene(), kOk);
    // Instance n covers the 4 x 4 pixels from (4n, 4n).
    for (uint32_t y = 0; y < height(); ++y)
        for (uint32_t x = 0; x < width(); ++x) {
            // Integer division gives the 4 x 4 block. Pixel (5, 6) is in block (1, 1) and wants
            // tag 2; (13, 13) is on the diagonal as well, but would need a fourth instance, so it
            // wants 0.
            const float want = (x / 4 == y / 4 && x < 12) ? float(x / 4 + 1) : 0.0f;
            ASSERT_EQ(texel(target, x, y)[0], want) << x << ", " << y;
        }
}

TEST_F(RasterTest, IndexedDrawsStartAtTheStartIndexAndAddTheBaseVertex) {
    // Two quads of four vertices, positions in stream 0 and tags in stream
    // 1; the indices begin with three that the draw must not read.
    const float positions[8][2] = {{-1, 1}, {-0.5f, 1}, {-1, 0.5f}, {-0.5f, 0.5f},
                                   {0, 0},  {0.5f, 0},  {0, -0.5f}, {0.5f, -0.5f}};
    float tags[8][4] = {};
    // The x and y of the tags stay 0, so the shared vertex program moves nothing and only the
    // positions place the quads.
    for (int v = 0; v < 8; ++v)
        tags[v][2] = v < 4 ? 1.0f : 2.0f;
    useDeclaration({{0, 0, gfx::kDeclFloat2, 0, gfx::kUsagePosition, 0},
                    {1, 0, gfx::kDeclFloat4, 0, gfx::kUsageTexCoord, 1}});
    usePrograms(FetchInstanced::kProgram, kRasterTexCoordPixel);
    gfx::Surface* target = floatTarget(0);
    ASSERT_EQ(device->setStreamSource(0, vertexBuffer(positions, sizeof(positions)), 0, 8), kOk);
    ASSERT_EQ(device->setStreamSource(1, vertexBuffer(tags, sizeof(tags)), 0, 16), kOk);
    ASSERT_EQ(device->setIndices(indexBuffer({900, 900, 900, 0, 1, 2, 2, 1, 3})), kOk);
    clear();
    ASSERT_EQ(device->beginScene(), kOk);
    // The base vertex is 4 and the start index 3, so indices 0 to 3 fetch vertices 4 to 7 from
    // both streams. Starting at index 0 would ask for vertex 904, far past the eight there are.
    ASSERT_EQ(device->drawIndexedPrimitive(gfx::kPrimitiveTriangleList, 4, 0, 4, 3, 2), kOk);
    ASSERT_EQ(device->endScene(), kOk);
    for (uint32_t y = 0; y < height(); ++y)
        for (uint32_t x = 0; x < width(); ++x) {
            // The second quad spans 0 to 0.5 in x and 0 to -0.5 in y, which is columns and rows 8
            // to 11. Its tag 2 shows that the base vertex was added for stream 1 too.
            const bool second = x >= 8 && x < 12 && y >= 8 && y < 12;
            ASSERT_EQ(texel(target, x, y)[0], second ? 2.0f : 0.0f) << x << ", " << y;
        }
}

// Starts from one valid set of bindings and breaks a single limit per case, so a refusal can be
// traced to that limit. The failure counters and the untouched target are checked at the end.
TEST_F(RasterTest, DrawsReadingOutsideTheirBuffersAreRefusedAndCounted) {
    FetchInstanced data;
    useDeclaration({{0, 0, gfx::kDeclFloat2, 0, gfx::kUsagePosition, 0},
                    {1, 0, gfx::kDeclFloat4, 0, gfx::kUsageTexCoord, 1}});
    usePrograms(FetchInstanced::kProgram, kRasterTexCoordPixel);
    gfx::Surface* target = floatTarget(0);
    gfx::VertexBuffer* quad = vertexBuffer(data.quad, sizeof(data.quad));
    gfx::VertexBuffer* instances = vertexBuffer(data.instances, sizeof(data.instances));
    gfx::IndexBuffer* six = indexBuffer(data.indices);
    gfx::IndexBuffer* beyond = indexBuffer({0, 1, 4});
    // Runs before each case because the cases change streams, frequencies and indices, and a
    // leftover change would make the next draw fail for the wrong reason.
    auto bind = [&] {
        ASSERT_EQ(device->setStreamSource(0, quad, 0, 8), kOk);
        ASSERT_EQ(device->setStreamSource(1, instances, 0, 16), kOk);
        ASSERT_EQ(device->setStreamSourceFreq(0, gfx::kStreamIndexedData | 3), kOk);
        ASSERT_EQ(device->setStreamSourceFreq(1, gfx::kStreamInstanceData | 1), kOk);
        ASSERT_EQ(device->setIndices(six), kOk);
    };
    auto indexed = [&](int32_t base, uint32_t start, uint32_t count) {
        return device->drawIndexedPrimitive(gfx::kPrimitiveTriangleList, base, 0, 4, start, count);
    };
    // The quad buffer is 4 x 8 = 32 bytes and the instance buffer 3 x 16 = 48. With a stream
    // offset of 4, vertex 3 would read bytes 28 to 35, past 32. A fourth instance, or vertex 3
    // reading stream 1 per vertex, would need bytes 48 to 63. Starting at index 1, two triangles
    // need indices 1 to 6, but the last is 5.
    const struct {
        const char* name;
        std::function<plat::Result()> draw;
    } cases[] = {
        {"an index past the vertices",
         [&] {
             device->setIndices(beyond);
             return indexed(0, 0, 1);
         }},
        {"the base vertex moving past the vertices", [&] { return indexed(1, 0, 2); }},
        {"the base vertex moving below vertex 0", [&] { return indexed(-1, 0, 2); }},
        {"indices past the index buffer", [&] { return indexed(0, 1, 2); }},
        {"a stream offset moving past the vertices",
         [&] {
             device->setStreamSource(0, quad, 4, 8);
             return indexed(0, 0, 2);
         }},
        {"a stream without a buffer",
         [&] {
             device->setStreamSource(1, nullptr, 0, 16);
             return indexed(0, 0, 2);
         }},
        {"more instances than the instance stream holds",
         [&] {
             device->setStreamSourceFreq(0, gfx::kStreamIndexedData | 4);
             return indexed(0, 0, 2);
         }},
        {"instance data read per vertex past its buffer",
         [&] {
             device->setStreamSourceFreq(0, 1);
             device->setStreamSourceFreq(1, 1);
             return indexed(0, 0, 2);
         }},
        {"vertices past the buffer",
         [&] { return device->drawPrimitive(gfx::kPrimitiveTriangleList, 2, 1); }},
    };
    ASSERT_EQ(device->beginScene(), kOk);
    bind();
    ASSERT_EQ(indexed(0, 0, 2), kOk);  // as bound, the draw is sound
    // The valid draw has left pixels with alpha 1, so the target is cleared, and the counters
    // reset, before the refused draws begin.
    clear();
    device->resetStats();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bind();
        EXPECT_EQ(c.draw(), kInvalidCall);
    }
    // The caller's memory: its elements within its stride, its indices
    // within the vertices it names.
    useDeclaration({{0, 0, gfx::kDeclFloat2, 0, gfx::kUsagePosition, 0},
                    {0, 8, gfx::kDeclFloat4, 0, gfx::kUsageTexCoord, 1}});
    const float vertices[4][6] = {};
    const uint16_t indices[3] = {0, 1, 3};
    // The second element ends at byte 8 + 16 = 24, which does not fit in a stride of 16. The two
    // indexed calls after it use the full stride of 24 and differ only in the vertex count: index
    // 3 is outside 3 vertices but inside 4.
    EXPECT_EQ(device->drawPrimitiveUP(gfx::kPrimitiveTriangleList, 1, vertices, 16), kInvalidCall);
    EXPECT_EQ(device->drawIndexedPrimitiveUP(gfx::kPrimitiveTriangleList, 0, 3, 1, indices,
                                             gfx::kFormatIndex16, vertices, 24),
              kInvalidCall);
    EXPECT_EQ(device->drawIndexedPrimitiveUP(gfx::kPrimitiveTriangleList, 0, 4, 1, indices,
                                             gfx::kFormatIndex16, vertices, 24),
              kOk);
    ASSERT_EQ(device->endScene(), kOk);

    const gfx::Stats stats = device->stats();
    // Of the nine cases, eight go through the indexed draw and the last through drawPrimitive. The
    // accepted call from caller memory adds nothing to the failures.
    EXPECT_EQ(stats.failed[size_t(gfx::Op::DrawIndexedPrimitive)], 8u);
    EXPECT_EQ(stats.failed[size_t(gfx::Op::DrawPrimitive)], 1u);
    EXPECT_EQ(stats.failed[size_t(gfx::Op::DrawPrimitiveUP)], 1u);
    EXPECT_EQ(stats.failed[size_t(gfx::Op::DrawIndexedPrimitiveUP)], 1u);
    // The accepted draw has all its vertices at one point and so covers no pixel; an alpha other
    // than 0 would therefore come from a draw that should have been refused.
    for (uint32_t y = 0; y < height(); ++y)
        for (uint32_t x = 0; x < width(); ++x)
            ASSERT_EQ(texel(target, x, y)[3], 0.0f) << x << ", " << y;
}

}  // namespace
