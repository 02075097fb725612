// The rasteriser at 640 x 480, beside Mesa's llvmpipe drawing the same
// triangles with the same programs in GLSL ES (one llvmpipe thread, and its
// default of one per processor), and beside a plain C++ edge-function fill
// of the same triangles in one flat colour each:
// - Small: 20,000 small Gouraud-shaded triangles (about 30 pixels each),
//   no depth test;
// - Large: 200 large Gouraud-shaded triangles (about 6,000 pixels each, four
//   times the screen together) at random depths, depth-tested (less).
// Every iteration clears the colour (and the depth) and draws the set in one
// call. The programs: the position through four dot products with the rows
// of a matrix (the identity) and the colour passed on; the pixel program
// returns the interpolated colour. Counters: triangles and pixels (those the
// triangles cover, hidden or not) per second; the ratio of a pair's rates is
// the cost of one over the other.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "bench/support/gl_peer.h"
#include "platform/gfx/device.h"
#include "platform/gfx/shader/compiler.h"

namespace {

namespace gfx = plat::gfx;

// Two fixed triangle sets are drawn by three renderers, and the plain fill doubles as the
// reference for the other two. rasterBenchSet builds the sets once and counts their covered pixels
// with rasterBenchFill, and those counts feed the pixel rate of each renderer. BM_Ours also
// compares the coverage of its last frame with a fresh fill and reports an error when they differ.
// This works because the frames are cleared to 0 and no triangle has a zero colour word. main
// touches the sets while registering, so building them falls outside the timings.
constexpr int kWidth = 640;
constexpr int kHeight = 480;

// A vertex as both draw it: the clip position and a colour word (bytes B,
// G, R, A for ours, read as R, G, B, A by GL: the same cost).
struct RasterBenchVertex {
    // Sixteen bytes, which puts the colour at offset 16 and makes the stride 20. The vertex
    // declaration in BM_Ours and the attribute pointers in BM_Llvmpipe rely on this layout.
    float x, y, z, w;
    uint32_t colour;
};

struct RasterBenchSet {
    const char* name;
    std::vector<RasterBenchVertex> vertices;
    bool depth = false;
    uint64_t pixels = 0;  // covered by the triangles, counted one by one
};

// A linear congruential step that wraps modulo 2^32. The low 8 bits, the least random of such a
// generator, are dropped, which leaves 0 to 16777215.
uint32_t rasterBenchRandom(uint32_t* seed) {
    *seed = *seed * 1664525u + 1013904223u;
    return *seed >> 8;
}

// 24 bits fit a float exactly, so dividing by 2^24 gives 0 up to but not including 1.
float rasterBenchUniform(uint32_t* seed) { return float(rasterBenchRandom(seed)) / 16777216.0f; }

// `count` triangles whose corners lie in boxes of `side` pixels placed at
// random on the screen, at random depths when `depth` is set.
RasterBenchSet rasterBenchMake(const char* name, uint32_t count, float side, bool depth,
                               uint32_t seed) {
    RasterBenchSet set;
    set.name = name;
    set.depth = depth;
    for (uint32_t i = 0; i < count; ++i) {
        // Taking the side off the range keeps the whole box on the screen: with a side of 284,
        // left stays within 0 to 356.
        const float left = rasterBenchUniform(&seed) * (float(kWidth) - side);
        const float top = rasterBenchUniform(&seed) * (float(kHeight) - side);
        for (int k = 0; k < 3; ++k) {
            const float px = left + rasterBenchUniform(&seed) * side;
            const float py = top + rasterBenchUniform(&seed) * side;
            const float z = depth ? 0.05f + 0.9f * rasterBenchUniform(&seed) : 0.5f;
            // The alpha byte is always 255, so a drawn pixel never holds the word 0, which the
            // coverage check in BM_Ours needs.
            const uint32_t colour = 0xFF000000u | rasterBenchRandom(&seed);
            // From pixels to clip space with w = 1 and y turned upwards: (160, 60) becomes (-0.5,
            // 0.75). 320 and 240 are half of kWidth and kHeight and have to change with them.
            set.vertices.push_back({px / 320.0f - 1.0f, 1.0f - py / 240.0f, z, 1.0f, colour});
        }
    }
    return set;
}

// ---------------------------------------------------------------------------
// The plain C++ fill: each triangle in fixed point (1/256 pixel) over its
// bounds, pixel (i, j) sampled at (i, j), top-left edges kept, the depth
// (when tested) interpolated in float.

struct RasterBenchImage {
    std::vector<uint32_t> colour = std::vector<uint32_t>(size_t(kWidth) * kHeight);
    std::vector<float> depth = std::vector<float>(size_t(kWidth) * kHeight);
};

// Writes the triangles' colours; answers the pixels they cover.
uint64_t rasterBenchFill(const RasterBenchSet& set, RasterBenchImage* image) {
    uint64_t covered = 0;
    // Written as t + 2 < size so that an empty set or an incomplete last triangle is passed over
    // without the unsigned size wrapping.
    for (size_t t = 0; t + 2 < set.vertices.size(); t += 3) {
        const RasterBenchVertex* v[3] = {&set.vertices[t], &set.vertices[t + 1],
                                         &set.vertices[t + 2]};
        int64_t X[3], Y[3];
        float sx[3], sy[3];
        for (int i = 0; i < 3; ++i) {
            // As the device's viewport maps them.
            sx[i] = 320.0f + 320.0f * v[i]->x;
            sy[i] = 240.0f + -240.0f * v[i]->y;
            // Corners snap to the nearest 1/256 pixel, so 10.5 becomes 2688. From here on coverage
            // is exact integer arithmetic.
            X[i] = std::lrint(double(sx[i]) * 256.0);
            Y[i] = std::lrint(double(sy[i]) * 256.0);
        }
        // Twice the signed area, in units of 1/65536 pixel. It needs 64 bits: 163,840 x 122,880,
        // the full screen in fixed point, is already about 2 x 10^10.
        int64_t area = (X[1] - X[0]) * (Y[2] - Y[0]) - (Y[1] - Y[0]) * (X[2] - X[0]);
        // A triangle without area covers nothing and would divide by zero in the depth slopes.
        if (area == 0)
            continue;
        // Exchanging corners 1 and 2 makes the area positive, so inside always means edge values
        // of 0 or more. All the corner arrays change together, as the depth plane below pairs v
        // with sx and sy. Corner 0, which gives the flat colour, stays put.
        if (area < 0) {
            std::swap(v[1], v[2]);
            std::swap(X[1], X[2]);
            std::swap(Y[1], Y[2]);
            std::swap(sx[1], sx[2]);
            std::swap(sy[1], sy[2]);
            area = -area;
        }
        // The lower bound rounds up and the upper one down to whole pixels: a minimum of 2688
        // (10.5) gives (2688 + 255) >> 8 = 11, a maximum of 2688 gives 10. If the clamped range is
        // empty the loops do not run.
        const int x0 = std::max<int>(0, int((std::min({X[0], X[1], X[2]}) + 255) >> 8));
        const int x1 = std::min<int>(kWidth - 1, int(std::max({X[0], X[1], X[2]}) >> 8));
        const int y0 = std::max<int>(0, int((std::min({Y[0], Y[1], Y[2]}) + 255) >> 8));
        const int y1 = std::min<int>(kHeight - 1, int(std::max({Y[0], Y[1], Y[2]}) >> 8));
        int64_t stepX[3], stepY[3], row[3];
        for (int k = 0; k < 3; ++k) {
            const int a = k, b = (k + 1) % 3;
            const int64_t dx = X[b] - X[a], dy = Y[b] - Y[a];
            // With y downwards and a positive area the corners run clockwise, so an edge going up
            // is a left edge and a level one going right is a top edge.
            const bool topLeft = dy < 0 || (dy == 0 && dx > 0);
            // One pixel is 256 units, hence the factor in both steps.
            stepX[k] = -dy * 256;
            stepY[k] = dx * 256;
            // The edge value at the first pixel of the bounds. Taking 1 off the other edges turns
            // an exact 0 into -1, so a pixel lying on an edge shared by two triangles goes to one
            // of them only.
            row[k] = -dy * (int64_t(x0) * 256 - X[a]) + dx * (int64_t(y0) * 256 - Y[a]) -
                     (topLeft ? 0 : 1);
        }
        // Depth: a plane over the screen.
        const double doubled = double(area) / 65536.0;
        const float dz1 = v[1]->z - v[0]->z, dz2 = v[2]->z - v[0]->z;
        // Depth change per pixel in x. For corners (0, 0), (10, 0), (0, 10) with depths 0.2, 0.4,
        // 0.2 it is (0.2 x 10 - 0 x 0) / 100 = 0.02, and zy comes to 0.
        const float zx = float((dz1 * (sy[2] - sy[0]) - dz2 * (sy[1] - sy[0])) / doubled);
        const float zy = float((dz2 * (sx[1] - sx[0]) - dz1 * (sx[2] - sx[0])) / doubled);
        const uint32_t colour = v[0]->colour;
        for (int y = y0; y <= y1; ++y) {
            int64_t e0 = row[0], e1 = row[1], e2 = row[2];
            uint32_t* line = image->colour.data() + size_t(y) * kWidth;
            float* depth = image->depth.data() + size_t(y) * kWidth;
            // Evaluated anew for each line, so rounding from the repeated z += zx cannot build up
            // beyond one line.
            float z = v[0]->z + zx * (float(x0) - sx[0]) + zy * (float(y) - sy[0]);
            for (int x = x0; x <= x1; ++x) {
                // The sign bit of the OR is set if any of the three is negative, so one comparison
                // tests all three edges.
                if ((e0 | e1 | e2) >= 0) {
                    // Counted before the depth test, so hidden pixels are in the total.
                    ++covered;
                    if (!set.depth || z < depth[x]) {
                        line[x] = colour;
                        if (set.depth)
                            depth[x] = z;
                    }
                }
                e0 += stepX[0];
                e1 += stepX[1];
                e2 += stepX[2];
                z += zx;
            }
            for (int k = 0; k < 3; ++k)
                row[k] += stepY[k];
        }
    }
    return covered;
}

void rasterBenchClear(RasterBenchImage* image) {
    std::fill(image->colour.begin(), image->colour.end(), 0u);
    // 1.0 lies beyond the deepest triangle (below 0.95), so the first one to reach a pixel always
    // passes.
    std::fill(image->depth.begin(), image->depth.end(), 1.0f);
}

RasterBenchSet& rasterBenchSet(int which) {
    // Three random corners in a square span 11/144 of it on average: a side of 20 gives about 31
    // pixels, a side of 284 about 6,160. Being static, the vertices also stay put while GL reads
    // them through a raw pointer.
    static RasterBenchSet sets[2] = {rasterBenchMake("Small", 20000, 20.0f, false, 1),
                                     rasterBenchMake("Large", 200, 284.0f, true, 2)};
    RasterBenchSet& set = sets[which];
    // 0 means not counted yet. The fill here goes to a scratch image just for its return value.
    if (!set.pixels) {
        RasterBenchImage image;
        rasterBenchClear(&image);
        set.pixels = rasterBenchFill(set, &image);
    }
    return set;
}

void rasterBenchCounters(benchmark::State& state, const RasterBenchSet& set) {
    // To be called after the timing loop, when the iteration count is final; kIsRate divides the
    // totals by the elapsed time.
    const double triangles = double(set.vertices.size() / 3) * double(state.iterations());
    state.counters["triangles/s"] = benchmark::Counter(triangles, benchmark::Counter::kIsRate);
    state.counters["pixels/s"] = benchmark::Counter(double(set.pixels) * double(state.iterations()),
                                                    benchmark::Counter::kIsRate);
}

void BM_Cxx(benchmark::State& state, int which) {
    const RasterBenchSet& set = rasterBenchSet(which);
    RasterBenchImage image;
    for (auto _ : state) {
        rasterBenchClear(&image);
        rasterBenchFill(set, &image);
        benchmark::DoNotOptimize(image.colour.data());
    }
    rasterBenchCounters(state, set);
}

// ---------------------------------------------------------------------------
// Ours

constexpr char kRasterBenchVertex[] =
    "float4 rows[4] : register(c0);\n"
    "void main(float4 p : POSITION, float4 c : COLOR0,\n"
    "          out float4 op : POSITION, out float4 oc : COLOR0) {\n"
    "    op = float4(dot(p, rows[0]), dot(p, rows[1]), dot(p, rows[2]), dot(p, rows[3]));\n"
    "    oc = c;\n"
    "}\n";
constexpr char kRasterBenchPixel[] = "float4 main(float4 c : COLOR0) : COLOR0 { return c; }\n";
// Shared by our constants and GL's uniforms. As the rows are the identity, the four dot products
// cost time but leave the position as it was.
const float kRasterBenchRows[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

std::vector<uint8_t> rasterBenchCompile(const char* text, const char* profile) {
    gfx::shader::CompileOutput out;
    gfx::shader::compile(text, std::strlen(text), {}, nullptr, "main", profile, 0, &out);
    return out.code;
}

void BM_Ours(benchmark::State& state, int which) {
    const RasterBenchSet& set = rasterBenchSet(which);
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
    const std::vector<uint8_t> vs = rasterBenchCompile(kRasterBenchVertex, "vs_3_0");
    const std::vector<uint8_t> ps = rasterBenchCompile(kRasterBenchPixel, "ps_3_0");
    gfx::VertexShader* vertexShader = nullptr;
    gfx::PixelShader* pixelShader = nullptr;
    device->createVertexShader(vs.data(), vs.size(), &vertexShader);
    device->createPixelShader(ps.data(), ps.size(), &pixelShader);
    // The offsets follow RasterBenchVertex: four floats at 0, the colour word at 16.
    const gfx::VertexElement elements[] = {{0, 0, gfx::kDeclFloat4, 0, gfx::kUsagePosition, 0},
                                           {0, 16, gfx::kDeclColour, 0, gfx::kUsageColour, 0},
                                           gfx::kDeclEnd};
    gfx::VertexDeclaration* declaration = nullptr;
    device->createVertexDeclaration(elements, &declaration);
    const uint32_t bytes = uint32_t(set.vertices.size() * sizeof(RasterBenchVertex));
    gfx::VertexBuffer* buffer = nullptr;
    device->createVertexBuffer(bytes, gfx::kUsageWriteOnly, 0, gfx::kPoolManaged, &buffer);
    void* at = nullptr;
    buffer->lock(0, 0, &at, 0);
    std::memcpy(at, set.vertices.data(), bytes);
    buffer->unlock();
    device->setVertexShader(vertexShader);
    device->setPixelShader(pixelShader);
    device->setVertexShaderConstantF(0, &kRasterBenchRows[0][0], 4);
    device->setVertexDeclaration(declaration);
    device->setStreamSource(0, buffer, 0, sizeof(RasterBenchVertex));
    // The random corners come in both windings, and the plain fill draws both, so culling would
    // make the coverage differ.
    device->setRenderState(gfx::rs::kCullMode, gfx::kCullNone);
    device->setRenderState(gfx::rs::kZEnable, set.depth ? 1 : 0);
    device->setRenderState(gfx::rs::kZFunc, gfx::kCmpLess);
    // Only the set that tests depth pays for clearing it.
    const uint32_t clearFlags = gfx::kClearTarget | (set.depth ? gfx::kClearZBuffer : 0);
    const uint32_t triangles = uint32_t(set.vertices.size() / 3);

    plat::Result result = plat::kOk;
    for (auto _ : state) {
        device->beginScene();
        // Clearing to 0 is what lets the check below tell untouched pixels from drawn ones.
        device->clear(0, nullptr, clearFlags, 0, 1.0f, 0);
        result = device->drawPrimitive(gfx::kPrimitiveTriangleList, 0, triangles);
        device->endScene();
    }
    rasterBenchCounters(state, set);

    // The pixels written must be those the plain fill covers.
    gfx::Surface* back = nullptr;
    device->getBackBuffer(0, 0, gfx::kBackBufferTypeMono, &back);
    RasterBenchImage image;
    rasterBenchClear(&image);
    rasterBenchFill(set, &image);
    uint64_t differ = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            uint32_t word;
            std::memcpy(&word, back->bits() + size_t(y) * back->pitch() + size_t(x) * 4, 4);
            // Compares coverage alone: the colours differ by design, interpolated here and flat in
            // the fill.
            differ += (word != 0) != (image.colour[size_t(y) * kWidth + x] != 0);
        }
    // A failed draw is reported in preference to the pixel differences it would cause.
    if (result != plat::kOk)
        state.SkipWithError("the draw failed");
    else if (differ)
        state.SkipWithError(
            (std::to_string(differ) + " pixels differ from the plain fill").c_str());
    back->release();
    buffer->release();
    declaration->release();
    vertexShader->release();
    pixelShader->release();
    device->release();
    object->release();
}

// ---------------------------------------------------------------------------
// llvmpipe

constexpr char kRasterBenchGlslVertex[] =
    "attribute vec4 pos; attribute vec4 col; varying vec4 c;\n"
    "uniform vec4 r0, r1, r2, r3;\n"
    "void main() {\n"
    "  gl_Position = vec4(dot(pos, r0), dot(pos, r1), dot(pos, r2), dot(pos, r3));\n"
    "  c = col;\n"
    "}\n";
constexpr char kRasterBenchGlslFragment[] =
    "precision highp float; varying vec4 c;\n"
    "void main() { gl_FragColor = c; }\n";

void BM_Llvmpipe(benchmark::State& state, int which, int threads) {
    const RasterBenchSet& set = rasterBenchSet(which);
    std::string why;
    // The peer is shared between runs, so this function sets all the state it depends on and puts
    // back what it changed at the end.
    benchgl::Peer& peer = benchgl::Peer::shared(kWidth, kHeight, threads, &why);
    if (!peer.isOpen()) {
        state.SkipWithError(why.c_str());
        return;
    }
    const benchgl::Functions& gl = peer.gl();
    const benchgl::GLuint program =
        peer.program(kRasterBenchGlslVertex, kRasterBenchGlslFragment, &why);
    if (!program) {
        state.SkipWithError(("GLSL: " + why).c_str());
        return;
    }
    // Uniforms go to the program in use, so it has to be current before they are set.
    gl.UseProgram(program);
    for (int i = 0; i < 4; ++i) {
        const std::string name = "r" + std::to_string(i);
        gl.Uniform4f(gl.GetUniformLocation(program, name.c_str()), kRasterBenchRows[i][0],
                     kRasterBenchRows[i][1], kRasterBenchRows[i][2], kRasterBenchRows[i][3]);
    }
    // The pointers lead straight into the set's vertices. Location 0 must be pos and location 1
    // col.
    gl.VertexAttribPointer(0, 4, benchgl::kFloat, 0, sizeof(RasterBenchVertex), &set.vertices[0].x);
    // The 1 asks for normalised values, so bytes 0 to 255 arrive as 0 to 1.
    gl.VertexAttribPointer(1, 4, benchgl::kUnsignedByte, 1, sizeof(RasterBenchVertex),
                           &set.vertices[0].colour);
    gl.EnableVertexAttribArray(0);
    gl.EnableVertexAttribArray(1);
    if (set.depth) {
        gl.Enable(benchgl::kDepthTest);
        gl.DepthFunc(benchgl::kLess);
    } else {
        // Switched off explicitly, since the context may have been used by another run.
        gl.Disable(benchgl::kDepthTest);
    }
    gl.ClearColor(0, 0, 0, 0);
    gl.ClearDepthf(1.0f);
    const unsigned int clearBits =
        benchgl::kColorBufferBit | (set.depth ? benchgl::kDepthBufferBit : 0);
    for (auto _ : state) {
        gl.Clear(clearBits);
        gl.DrawArrays(benchgl::kTriangles, 0, benchgl::GLsizei(set.vertices.size()));
        // GL may queue its work; without waiting for it the loop would time little more than the
        // submission.
        gl.Finish();
    }
    state.SetLabel(peer.description());
    rasterBenchCounters(state, set);
    gl.Disable(benchgl::kDepthTest);
    gl.UseProgram(0);
    gl.DeleteProgram(program);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    for (int which : {0, 1}) {
        // The first call builds and counts both sets, before any benchmark starts.
        const std::string name = rasterBenchSet(which).name;
        benchmark::RegisterBenchmark(("Raster/Ours/" + name).c_str(), BM_Ours, which)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("Raster/Cxx/" + name).c_str(), BM_Cxx, which)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
    }
    // 0 asks for the default thread count and is named so: Raster/Llvmpipe1/Small against
    // Raster/LlvmpipeDefault/Small. Real time is measured because work done on other threads does
    // not show in the main thread's CPU time.
    for (int threads : {1, 0})
        for (int which : {0, 1})
            benchmark::RegisterBenchmark(
                (std::string("Raster/Llvmpipe") + (threads ? "1" : "Default") + "/" +
                 rasterBenchSet(which).name)
                    .c_str(),
                BM_Llvmpipe, which, threads)
                ->UseRealTime()
                ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
