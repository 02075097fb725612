// Texture sampling, blending and the stencil in the rasteriser at 640 x 480,
// beside Mesa's llvmpipe drawing the same with the same programs in GLSL ES
// (one llvmpipe thread, and its default of one per processor); ours with one
// worker and with the default count (QO_RASTER_THREADS):
// - Bilinear: a full-target quad reading a 512 x 512 texture bilinearly
//   (0.8 and 1.07 texels a pixel);
// - Trilinear: a full-target quad reading a 1024 x 1024 texture through its
//   11 levels (1.6 and 2.13 texels a pixel: between levels 1 and 2);
// - Blended: four full-target quads in colours of alpha 0.5 blended one over
//   the other (source alpha, inverse source alpha);
// - StencilVolume: the stencil-shadow pass over 16 closed boxes in
//   perspective: the boxes twice into the stencil with no colour (back faces
//   counting up where the depth test fails, front faces counting down),
//   then a full-target quad blending 40 % black where the count is not 0.
// Every iteration clears what the scene uses and draws it. Counter: frames
// per second (and full-target pixels shaded per second); the ratio of two
// rates is the cost of one over the other.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "bench/support/gl_peer.h"
#include "platform/gfx/device.h"
#include "platform/gfx/shader/compiler.h"
#include "platform/gfx/testing.h"

namespace {

namespace gfx = plat::gfx;

// Four scenes are described once, as vertices, texels and counters, and drawn by two renderers
// that turn the same data into their own calls. Each benchmark picks the pixel program and the
// state by scene number, makes its resources before the timing loop and then clears and draws once
// per iteration. The stencil scene changes state within the frame, so every iteration has to set
// up its passes again. After its loop BM_Ours reads one pixel back to make sure that the frame is
// more than its clear colour. main registers each scene for both renderers, with one thread and
// with the default count.
constexpr int kWidth = 640;
constexpr int kHeight = 480;

// The order is that of kSamplingSceneNames, and kSceneCount has to stay last, as it sizes that
// array and bounds the loops in main.
enum SamplingScene { kBilinear, kTrilinear, kBlended, kStencilVolume, kSceneCount };
const char* const kSamplingSceneNames[kSceneCount] = {"Bilinear", "Trilinear", "Blended",
                                                      "StencilVolume"};

// A vertex as both draw it: the clip position and four more floats (a
// texture coordinate or a colour).
struct SamplingVertex {
    // The second group of floats starts at byte 16 and the stride is 32; both renderers' vertex
    // layouts depend on it.
    float x, y, z, w;
    float a, b, c, d;
};

// Two triangles over the whole target, the extra floats given per corner
// (top left, top right, bottom left, bottom right).
void samplingQuad(std::vector<SamplingVertex>* out, const float corners[4][4]) {
    const float xy[4][2] = {{-1, 1}, {1, 1}, {-1, -1}, {1, -1}};
    // Corners 0, 1, 2 and 2, 1, 3: both triangles run clockwise on the screen and share the
    // diagonal from top right to bottom left.
    for (int k : {0, 1, 2, 2, 1, 3})
        out->push_back({xy[k][0], xy[k][1], 0.5f, 1, corners[k][0], corners[k][1], corners[k][2],
                        corners[k][3]});
}

// 16 closed boxes, 4 x 4, from z 2 to 3 in view space, through a projection
// with near 1 and far 5; each face clockwise seen from outside.
std::vector<SamplingVertex> samplingBoxes() {
    std::vector<SamplingVertex> out;
    // Corner numbers are bit sets: bit 0 chooses the greater x, bit 1 the greater y, bit 2 the
    // greater z. The first face, 0, 2, 3, 1, is therefore the near one.
    const int faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                             {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            // Centres run from -1.5 to 1.5 in steps of 1 and boxes are 0.7 wide, so gaps of 0.3
            // remain and the middle of the screen is uncovered.
            const float cx = -1.5f + float(i), cy = -1.5f + float(j);
            for (const auto& f : faces)
                for (int t : {0, 1, 2, 0, 2, 3}) {
                    const int c = f[t];
                    const float x = cx + ((c & 1) ? 0.35f : -0.35f);
                    const float y = cy + ((c & 2) ? 0.35f : -0.35f);
                    const float z = (c & 4) ? 3.0f : 2.0f;
                    // The view z goes into w, so the division by w gives the perspective. Depth is
                    // 1.25 (z - 1) / z: 0 at the near plane 1 and 1 at the far plane 5. The near
                    // faces (z = 2) land at 0.625 and the far ones (z = 3) at about 0.833, on
                    // either side of the 0.8 that the depth buffer is cleared to, and the stencil
                    // counting lives on that difference.
                    out.push_back({x, y, (z - 1.0f) * 5.0f / 4.0f, z, 0, 0, 0, 0});
                }
        }
    return out;
}

std::vector<SamplingVertex> samplingVertices(int scene) {
    std::vector<SamplingVertex> out;
    if (scene == kBilinear || scene == kTrilinear) {
        // The coordinates run from 0 to 1 over the target, so the texture's size alone sets the
        // texels per pixel: 512 / 640 = 0.8 across and 512 / 480 = 1.07 down.
        const float uv[4][4] = {{0, 0, 0, 0}, {1, 0, 0, 0}, {0, 1, 0, 0}, {1, 1, 0, 0}};
        samplingQuad(&out, uv);
    } else if (scene == kBlended) {
        const float colours[4][4] = {
            {1, 0, 0, 0.5f}, {0, 1, 0, 0.5f}, {0, 0, 1, 0.5f}, {1, 1, 1, 0.5f}};
        // All four quads go out in one draw call and blend in this order. At alpha 0.5 each layer
        // halves what lies below it, so the clear colour ends with a weight of 1/16.
        for (const float* c : colours) {
            const float corners[4][4] = {{c[0], c[1], c[2], c[3]},
                                         {c[0], c[1], c[2], c[3]},
                                         {c[0], c[1], c[2], c[3]},
                                         {c[0], c[1], c[2], c[3]}};
            samplingQuad(&out, corners);
        }
    } else {
        out = samplingBoxes();
    }
    return out;
}

// The texture's side and its level count.
uint32_t samplingTextureSide(int scene) { return scene == kTrilinear ? 1024 : 512; }
// 11 levels take 1024 down to 1 x 1, as 1024 >> 10 = 1.
uint32_t samplingTextureLevels(int scene) { return scene == kTrilinear ? 11 : 1; }

// Level l's bytes (4 a texel), the same for both.
std::vector<uint8_t> samplingTexels(uint32_t side, uint32_t level) {
    // Valid while side >> level is at least 1; level 10 of a side of 1024 is a single texel of 4
    // bytes.
    const uint32_t n = side >> level;
    std::vector<uint8_t> bytes(size_t(n) * n * 4);
    // Seeding by level makes the bytes repeatable, so both renderers upload the same noise, and it
    // differs from level to level.
    uint32_t seed = 12345u + level;
    for (uint8_t& b : bytes) {
        seed = seed * 1664525u + 1013904223u;
        b = uint8_t(seed >> 24);
    }
    return bytes;
}

void samplingCounters(benchmark::State& state, int scene) {
    const double frames = double(state.iterations());
    // The blended scene shades the target four times, 1,228,800 pixels a frame. For the stencil
    // scene only the darkening quad is counted, not the pixels of the boxes.
    const double layers = scene == kBlended ? 4.0 : 1.0;
    state.counters["frames/s"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
    state.counters["pixels/s"] =
        benchmark::Counter(frames * layers * kWidth * kHeight, benchmark::Counter::kIsRate);
}

// ---------------------------------------------------------------------------
// Ours

constexpr char kSamplingVertex[] =
    "void main(float4 p : POSITION, float4 t : TEXCOORD0,\n"
    "          out float4 op : POSITION, out float4 ot : TEXCOORD0) { op = p; ot = t; }\n";
constexpr char kSamplingTextured[] =
    "sampler2D s : register(s0);\n"
    "float4 main(float4 t : TEXCOORD0) : COLOR0 { return tex2D(s, t.xy); }\n";
// The interpolated extra floats are the colour here, while the textured program takes the first
// two of them as coordinates.
constexpr char kSamplingColour[] = "float4 main(float4 t : TEXCOORD0) : COLOR0 { return t; }\n";
// The colour comes from constant 0, which BM_Ours fills with the darkening colour.
constexpr char kSamplingUniform[] =
    "float4 colour : register(c0);\n"
    "float4 main() : COLOR0 { return colour; }\n";

std::vector<uint8_t> samplingCompile(const char* text, const char* profile) {
    gfx::shader::CompileOutput out;
    gfx::shader::compile(text, std::strlen(text), {}, nullptr, "main", profile, 0, &out);
    return out.code;
}

// threads: 1, or 0 for the default count.
void BM_Ours(benchmark::State& state, int scene, uint32_t threads) {
    gfx::Object* object = gfx::createObject(gfx::kSdkVersion);
    gfx::PresentParameters p;
    p.backBufferWidth = kWidth;
    p.backBufferHeight = kHeight;
    p.backBufferFormat = gfx::kFormatA8R8G8B8;
    p.windowed = true;
    p.enableAutoDepthStencil = true;
    p.autoDepthStencilFormat = gfx::kFormatD24S8;
    gfx::Device* device = nullptr;
    if (object->createDevice(0, gfx::kDeviceTypeHardware, nullptr,
                             gfx::kCreateHardwareVertexProcessing, &p, &device) != plat::kOk) {
        object->release();
        state.SkipWithError("no device");
        return;
    }
    // This setting outlives the device, so it is put back to 0 after the loop; otherwise later
    // benchmarks would inherit it.
    gfx::test::setRasterThreads(threads);
    const std::vector<SamplingVertex> vertices = samplingVertices(scene);
    const std::vector<uint8_t> vs = samplingCompile(kSamplingVertex, "vs_3_0");
    const char* pixelText = scene == kBlended         ? kSamplingColour
                            : scene == kStencilVolume ? kSamplingUniform
                                                      : kSamplingTextured;
    const std::vector<uint8_t> ps = samplingCompile(pixelText, "ps_3_0");
    gfx::VertexShader* vertexShader = nullptr;
    gfx::PixelShader* pixelShader = nullptr;
    device->createVertexShader(vs.data(), vs.size(), &vertexShader);
    device->createPixelShader(ps.data(), ps.size(), &pixelShader);
    const gfx::VertexElement elements[] = {{0, 0, gfx::kDeclFloat4, 0, gfx::kUsagePosition, 0},
                                           {0, 16, gfx::kDeclFloat4, 0, gfx::kUsageTexCoord, 0},
                                           gfx::kDeclEnd};
    gfx::VertexDeclaration* declaration = nullptr;
    device->createVertexDeclaration(elements, &declaration);
    const uint32_t bytes = uint32_t(vertices.size() * sizeof(SamplingVertex));
    gfx::VertexBuffer* buffer = nullptr;
    device->createVertexBuffer(bytes, gfx::kUsageWriteOnly, 0, gfx::kPoolManaged, &buffer);
    void* at = nullptr;
    buffer->lock(0, 0, &at, 0);
    std::memcpy(at, vertices.data(), bytes);
    buffer->unlock();
    device->setVertexShader(vertexShader);
    device->setPixelShader(pixelShader);
    device->setVertexDeclaration(declaration);
    device->setStreamSource(0, buffer, 0, sizeof(SamplingVertex));
    // The quads are drawn without culling; the stencil scene chooses its own culling for each
    // pass.
    device->setRenderState(gfx::rs::kCullMode, gfx::kCullNone);

    gfx::Texture* texture = nullptr;
    if (scene == kBilinear || scene == kTrilinear) {
        const uint32_t side = samplingTextureSide(scene);
        device->createTexture(side, side, samplingTextureLevels(scene), 0, gfx::kFormatA8R8G8B8,
                              gfx::kPoolManaged, &texture);
        for (uint32_t l = 0; l < texture->getLevelCount(); ++l) {
            const std::vector<uint8_t> texels = samplingTexels(side, l);
            gfx::LockedRect locked;
            texture->lockRect(l, &locked, nullptr, 0);
            const uint32_t n = side >> l;
            // Copied line by line because the locked pitch need not equal n * 4.
            for (uint32_t y = 0; y < n; ++y)
                std::memcpy(static_cast<uint8_t*>(locked.bits) + size_t(y) * locked.pitch,
                            texels.data() + size_t(y) * n * 4, n * 4);
            texture->unlockRect(l);
        }
        device->setTexture(0, texture);
        device->setSamplerState(0, gfx::ss::kMagFilter, gfx::kFilterLinear);
        device->setSamplerState(0, gfx::ss::kMinFilter, gfx::kFilterLinear);
        // Without a mip filter only level 0 is read, and the bilinear texture has no other.
        device->setSamplerState(0, gfx::ss::kMipFilter,
                                scene == kTrilinear ? gfx::kFilterLinear : gfx::kFilterNone);
    }
    // The stencil scene is left out because it switches the depth test on and off within the
    // frame.
    if (scene != kStencilVolume)
        device->setRenderState(gfx::rs::kZEnable, 0);
    if (scene == kBlended) {
        device->setRenderState(gfx::rs::kAlphaBlendEnable, 1);
        device->setRenderState(gfx::rs::kSrcBlend, gfx::kBlendSrcAlpha);
        device->setRenderState(gfx::rs::kDestBlend, gfx::kBlendInvSrcAlpha);
    }
    const uint32_t boxTriangles = uint32_t(vertices.size() / 3);
    // With source-alpha blending this keeps 60 % of what is there: a clear value of 192 becomes
    // about 115.
    const float darken[4] = {0, 0, 0, 0.4f};

    plat::Result result = plat::kOk;
    for (auto _ : state) {
        device->beginScene();
        if (scene != kStencilVolume) {
            // This clear colour and the one of the stencil scene are the two values that the check
            // after the loop looks for; change them together.
            device->clear(0, nullptr, gfx::kClearTarget, 0xFF102030u, 1.0f, 0);
            result = device->drawPrimitive(gfx::kPrimitiveTriangleList, 0,
                                           uint32_t(vertices.size() / 3));
        } else {
            // The depth of 0.8 acts as a flat surface cutting through the boxes, between their
            // near and far faces.
            device->clear(0, nullptr, gfx::kClearTarget | gfx::kClearZBuffer | gfx::kClearStencil,
                          0xFFC0C0C0u, 0.8f, 0);
            // The volumes: no colour, no depth writes, depth-fail counting.
            device->setRenderState(gfx::rs::kZEnable, 1);
            device->setRenderState(gfx::rs::kZWriteEnable, 0);
            device->setRenderState(gfx::rs::kZFunc, gfx::kCmpLessEqual);
            device->setRenderState(gfx::rs::kAlphaBlendEnable, 0);
            device->setRenderState(gfx::rs::kColourWriteEnable, 0);
            device->setRenderState(gfx::rs::kStencilEnable, 1);
            // Reference and mask 0x80 with not-equal let a pixel through while its top stencil bit
            // is 0. The write mask 0x7F keeps the counting off that bit, so the passes cannot
            // alter their own test.
            device->setRenderState(gfx::rs::kStencilFunc, gfx::kCmpNotEqual);
            device->setRenderState(gfx::rs::kStencilPass, gfx::kStencilOpKeep);
            device->setRenderState(gfx::rs::kStencilFail, gfx::kStencilOpKeep);
            device->setRenderState(gfx::rs::kStencilRef, 0x80);
            device->setRenderState(gfx::rs::kStencilMask, 0x80);
            device->setRenderState(gfx::rs::kStencilWriteMask, 0x7F);
            // Front faces are clockwise, so culling those draws the back faces.
            device->setRenderState(gfx::rs::kCullMode, gfx::kCullCw);
            // Counting up has to come first. Where a back and a front face both fail the depth
            // test, 0 goes to 1 and back to 0; the other way round the decrement would saturate at
            // 0 and the increment would leave 1, a false shadow.
            device->setRenderState(gfx::rs::kStencilZFail, gfx::kStencilOpIncrSat);
            result = device->drawPrimitive(gfx::kPrimitiveTriangleList, 0, boxTriangles);
            device->setRenderState(gfx::rs::kCullMode, gfx::kCullCcw);
            device->setRenderState(gfx::rs::kStencilZFail, gfx::kStencilOpDecrSat);
            device->drawPrimitive(gfx::kPrimitiveTriangleList, 0, boxTriangles);
            // The darkening quad: 40 % black where the count is not 0, the
            // stencil back to 0.
            device->setRenderState(gfx::rs::kColourWriteEnable, 0xF);
            // The quad is meant to cover the target whatever the depth buffer holds; only the
            // stencil limits it.
            device->setRenderState(gfx::rs::kZEnable, 0);
            // The test now reads the seven counting bits: a count of 1 differs from the reference
            // 0, so the pixel is darkened, and a count of 0 fails.
            device->setRenderState(gfx::rs::kStencilRef, 0);
            device->setRenderState(gfx::rs::kStencilMask, 0x7F);
            // The write mask opens to all eight bits and every outcome writes 0, so the pass wipes
            // the counts while it reads them.
            device->setRenderState(gfx::rs::kStencilWriteMask, 0xFF);
            device->setRenderState(gfx::rs::kStencilPass, gfx::kStencilOpZero);
            device->setRenderState(gfx::rs::kStencilFail, gfx::kStencilOpZero);
            device->setRenderState(gfx::rs::kStencilZFail, gfx::kStencilOpZero);
            device->setRenderState(gfx::rs::kCullMode, gfx::kCullNone);
            device->setRenderState(gfx::rs::kAlphaBlendEnable, 1);
            device->setRenderState(gfx::rs::kSrcBlend, gfx::kBlendSrcAlpha);
            device->setRenderState(gfx::rs::kDestBlend, gfx::kBlendInvSrcAlpha);
            device->setPixelShaderConstantF(0, darken, 1);
            // The corner values can be all 0 because the uniform colour program ignores them.
            const float corners[4][4] = {};
            std::vector<SamplingVertex> quad;
            samplingQuad(&quad, corners);
            device->drawPrimitiveUP(gfx::kPrimitiveTriangleList, 2, quad.data(),
                                    sizeof(SamplingVertex));
            // The quad was drawn from plain memory, so stream 0 is pointed at the box buffer again
            // for the next iteration.
            device->setStreamSource(0, buffer, 0, sizeof(SamplingVertex));
        }
        device->endScene();
    }
    samplingCounters(state, scene);
    gfx::test::setRasterThreads(0);

    // Something was drawn: a pixel is no longer the clear colour (for the
    // volumes, one in the shadow of a box: at (0.25, 0.25) on the screen).
    gfx::Surface* back = nullptr;
    device->getBackBuffer(0, 0, gfx::kBackBufferTypeMono, &back);
    // Pixel (400, 180) is (400 / 320 - 1, 1 - 180 / 240) = (0.25, 0.25). Its ray meets the box
    // centred at (0.5, 0.5): at (0.5, 0.5) on the near face, which passes the depth test, and at
    // (0.75, 0.75) on the far face, which fails it. The count is 1 and the pixel must be dark. The
    // centre pixel used for the other scenes would fall in a gap between boxes.
    const size_t x = scene == kStencilVolume ? 400 : 320, y = scene == kStencilVolume ? 180 : 240;
    uint32_t middle;
    std::memcpy(&middle, back->bits() + y * back->pitch() + x * 4, 4);
    if (result != plat::kOk)
        state.SkipWithError("the draw failed");
    else if (middle == 0xFF102030u || middle == 0xFFC0C0C0u)
        state.SkipWithError("nothing was drawn");
    back->release();
    // Null for the blended and stencil scenes, which make no texture.
    if (texture)
        texture->release();
    buffer->release();
    declaration->release();
    vertexShader->release();
    pixelShader->release();
    device->release();
    object->release();
}

// ---------------------------------------------------------------------------
// llvmpipe

constexpr char kSamplingGlslVertex[] =
    "attribute vec4 pos; attribute vec4 col; varying vec4 t;\n"
    "void main() { gl_Position = pos; t = col; }\n";
constexpr char kSamplingGlslTextured[] =
    "precision highp float; uniform sampler2D s; varying vec4 t;\n"
    "void main() { gl_FragColor = texture2D(s, t.xy); }\n";
constexpr char kSamplingGlslColour[] =
    "precision highp float; varying vec4 t;\n"
    "void main() { gl_FragColor = t; }\n";
constexpr char kSamplingGlslUniform[] =
    "precision highp float; uniform vec4 colour; varying vec4 t;\n"
    "void main() { gl_FragColor = colour; }\n";

void BM_Llvmpipe(benchmark::State& state, int scene, int threads) {
    std::string why;
    benchgl::Peer& peer = benchgl::Peer::shared(kWidth, kHeight, threads, &why);
    if (!peer.isOpen()) {
        state.SkipWithError(why.c_str());
        return;
    }
    const benchgl::Functions& gl = peer.gl();
    const char* fragment = scene == kBlended         ? kSamplingGlslColour
                           : scene == kStencilVolume ? kSamplingGlslUniform
                                                     : kSamplingGlslTextured;
    const benchgl::GLuint program = peer.program(kSamplingGlslVertex, fragment, &why);
    if (!program) {
        state.SkipWithError(("GLSL: " + why).c_str());
        return;
    }
    gl.UseProgram(program);
    const std::vector<SamplingVertex> vertices = samplingVertices(scene);
    // GL reads these vertices from this function's own memory during each draw, so the vector must
    // stay alive and unchanged through the loop.
    gl.VertexAttribPointer(0, 4, benchgl::kFloat, 0, sizeof(SamplingVertex), &vertices[0].x);
    gl.VertexAttribPointer(1, 4, benchgl::kFloat, 0, sizeof(SamplingVertex), &vertices[0].a);
    gl.EnableVertexAttribArray(0);
    gl.EnableVertexAttribArray(1);
    // Stays 0 in the scenes without a texture, which is also the test for deleting it at the end.
    benchgl::GLuint texture = 0;
    if (scene == kBilinear || scene == kTrilinear) {
        gl.GenTextures(1, &texture);
        gl.ActiveTexture(benchgl::kTexture0);
        gl.BindTexture(benchgl::kTexture2D, texture);
        const uint32_t side = samplingTextureSide(scene);
        // The chain must be complete down to 1 x 1: with a mipmap filter GL treats a texture that
        // lacks levels as incomplete and does not sample it.
        for (uint32_t l = 0; l < samplingTextureLevels(scene); ++l) {
            const std::vector<uint8_t> texels = samplingTexels(side, l);
            gl.TexImage2D(benchgl::kTexture2D, benchgl::GLint(l), benchgl::GLint(benchgl::kRgba),
                          benchgl::GLsizei(side >> l), benchgl::GLsizei(side >> l), 0,
                          benchgl::kRgba, benchgl::kUnsignedByte, texels.data());
        }
        gl.TexParameteri(benchgl::kTexture2D, benchgl::kTextureMagFilter,
                         benchgl::GLint(benchgl::kLinear));
        // Has to be set even for the single-level texture, as GL's default minifying filter uses
        // mipmaps and would make it incomplete.
        gl.TexParameteri(
            benchgl::kTexture2D, benchgl::kTextureMinFilter,
            benchgl::GLint(scene == kTrilinear ? benchgl::kLinearMipmapLinear : benchgl::kLinear));
        gl.TexParameteri(benchgl::kTexture2D, benchgl::kTextureWrapS,
                         benchgl::GLint(benchgl::kRepeat));
        gl.TexParameteri(benchgl::kTexture2D, benchgl::kTextureWrapT,
                         benchgl::GLint(benchgl::kRepeat));
        gl.Uniform1i(gl.GetUniformLocation(program, "s"), 0);
    }
    // The location is -1 in programs without this uniform; it is used in the stencil branch alone,
    // whose program has it.
    const benchgl::GLint colour = gl.GetUniformLocation(program, "colour");
    const float corners[4][4] = {};
    std::vector<SamplingVertex> quad;
    samplingQuad(&quad, corners);
    // Times 255 these come to about 16, 32 and 48, the 0x102030 of the quad scenes in BM_Ours.
    gl.ClearColor(0.0625f, 0.125f, 0.1875f, 1.0f);
    gl.ClearDepthf(0.8f);
    gl.ClearStencil(0);
    const benchgl::GLsizei count = benchgl::GLsizei(vertices.size());
    for (auto _ : state) {
        if (scene == kBilinear || scene == kTrilinear) {
            gl.Clear(benchgl::kColorBufferBit);
            gl.DrawArrays(benchgl::kTriangles, 0, count);
        } else if (scene == kBlended) {
            gl.Clear(benchgl::kColorBufferBit);
            // Blending is switched on and off inside the frame, so no state is left over for the
            // next run on the shared context.
            gl.Enable(benchgl::kBlend);
            gl.BlendEquation(benchgl::kFuncAdd);
            gl.BlendFunc(benchgl::kSrcAlpha, benchgl::kOneMinusSrcAlpha);
            gl.DrawArrays(benchgl::kTriangles, 0, count);
            gl.Disable(benchgl::kBlend);
        } else {
            gl.Clear(benchgl::kColorBufferBit | benchgl::kDepthBufferBit |
                     benchgl::kStencilBufferBit);
            // The volumes (GL's front faces are the same triangles as ours).
            gl.Enable(benchgl::kDepthTest);
            gl.DepthFunc(benchgl::kLequal);
            gl.DepthMask(0);
            gl.ColorMask(0, 0, 0, 0);
            gl.Enable(benchgl::kStencilTest);
            gl.StencilFunc(benchgl::kNotEqual, 0x80, 0x80);
            // The same split as in BM_Ours: the top bit is tested, the lower seven count.
            gl.StencilMask(0x7F);
            gl.Enable(benchgl::kCullFaceMode);
            gl.CullFace(benchgl::kFront);
            // The arguments are the actions for stencil failure, depth failure and pass, so the
            // middle one does the counting. GL's plain increment and decrement clamp instead of
            // wrapping, which matches the saturating operations of BM_Ours and again needs the
            // increment first.
            gl.StencilOp(benchgl::kKeep, benchgl::kIncr, benchgl::kKeep);
            gl.DrawArrays(benchgl::kTriangles, 0, count);
            gl.CullFace(benchgl::kBack);
            gl.StencilOp(benchgl::kKeep, benchgl::kDecr, benchgl::kKeep);
            gl.DrawArrays(benchgl::kTriangles, 0, count);
            // The darkening quad.
            gl.Disable(benchgl::kCullFaceMode);
            gl.Disable(benchgl::kDepthTest);
            gl.ColorMask(1, 1, 1, 1);
            gl.StencilFunc(benchgl::kNotEqual, 0, 0x7F);
            // Besides letting the quad zero all eight bits, this opens the mask for the next
            // glClear, which obeys it.
            gl.StencilMask(0xFF);
            gl.StencilOp(benchgl::kZero, benchgl::kZero, benchgl::kZero);
            gl.Enable(benchgl::kBlend);
            gl.BlendEquation(benchgl::kFuncAdd);
            gl.BlendFunc(benchgl::kSrcAlpha, benchgl::kOneMinusSrcAlpha);
            gl.Uniform4f(colour, 0, 0, 0, 0.4f);
            // Only the position moves to the quad. Attribute 1 still reads the boxes' vertices,
            // which does no harm as this program does not use it.
            gl.VertexAttribPointer(0, 4, benchgl::kFloat, 0, sizeof(SamplingVertex), &quad[0].x);
            gl.DrawArrays(benchgl::kTriangles, 0, 6);
            // Back to the boxes, or the next iteration's first pass would read 576 positions from
            // a quad of 6.
            gl.VertexAttribPointer(0, 4, benchgl::kFloat, 0, sizeof(SamplingVertex),
                                   &vertices[0].x);
            gl.Disable(benchgl::kBlend);
            gl.Disable(benchgl::kStencilTest);
            // glClear obeys the depth mask as well; left at 0, the next iteration's clear would
            // not reset the depth.
            gl.DepthMask(1);
        }
        // Waits until the frame is really drawn, so that the time covers the rendering and not
        // just the queueing.
        gl.Finish();
    }
    state.SetLabel(peer.description());
    samplingCounters(state, scene);
    if (texture)
        gl.DeleteTextures(1, &texture);
    gl.UseProgram(0);
    gl.DeleteProgram(program);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Four scenes by two thread counts by two renderers make 16 benchmarks, named for instance
    // RasterSampling/Ours1/Bilinear.
    for (int scene = 0; scene < kSceneCount; ++scene) {
        const std::string name = kSamplingSceneNames[scene];
        for (uint32_t threads : {1u, 0u})
            benchmark::RegisterBenchmark(
                (std::string("RasterSampling/Ours") + (threads ? "1" : "Default") + "/" + name)
                    .c_str(),
                BM_Ours, scene, threads)
                ->UseRealTime()
                ->Unit(benchmark::kMillisecond);
    }
    for (int threads : {1, 0})
        for (int scene = 0; scene < kSceneCount; ++scene)
            benchmark::RegisterBenchmark(
                (std::string("RasterSampling/Llvmpipe") + (threads ? "1" : "Default") + "/" +
                 kSamplingSceneNames[scene])
                    .c_str(),
                BM_Llvmpipe, scene, threads)
                ->UseRealTime()
                ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
