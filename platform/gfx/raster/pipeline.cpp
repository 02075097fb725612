// A draw from the device's state: its programs and their machines, the links
// between the declaration, the vertex program and the pixel program, the
// targets and the tests, the primitives with their clipping, and the draw's
// work spread over the workers (each thread links its own machines once per
// draw).
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>

#include "platform/gfx/format.h"
#include "platform/gfx/raster/raster_internal.h"
#include "platform/gfx/shader/compiler.h"

namespace plat::gfx {
namespace raster {
namespace {

using shader::Usage;

// Machines kept per thread, one per program, for the next draws.
class PipelineMachines {
public:
    vm::Machine* get(const std::shared_ptr<const vm::Program>& program) {
        for (Entry& e : entries_)
            if (e.program == program)
                return e.machine.get();
        Entry e{program, std::make_unique<vm::Machine>(program)};
        vm::Machine* m = e.machine.get();
        if (entries_.size() < kSize) {
            entries_.push_back(std::move(e));
        } else {
            entries_[next_] = std::move(e);
            next_ = (next_ + 1) % kSize;
        }
        return m;
    }

private:
    static constexpr size_t kSize = 32;
    struct Entry {
        std::shared_ptr<const vm::Program> program;
        std::unique_ptr<vm::Machine> machine;
    };
    std::vector<Entry> entries_;
    size_t next_ = 0;
};

// Primitives are assembled this many at a time.
constexpr uint32_t kPipelineChunk = 256;
// The fewest primitives a chunk of a small draw is cut to.
constexpr uint32_t kPipelineLeastChunk = 32;
// A chunk whose vertex numbers span less than this finds repeated vertices
// through a table; others run every reference.
constexpr uint32_t kPipelineMapSpan = 8192;
// Records clipping may add to one primitive.
constexpr uint32_t kPipelineClipRecords = 16;

// Primitives of a chunk, ready for the pixel stage: their screen vertices
// (x, y, z, 1 / w, then the varyings; three per triangle, two per line) and
// the rows each may cover.
struct PipelinePrims {
    struct Prim {
        uint32_t first;  // float offset of its first vertex
        bool line;
        int32_t top, bottom;
    };
    std::vector<float> vertices;
    std::vector<Prim> prims;
    uint64_t rows = 0;  // summed over the primitives
};

struct PipelineScratch {
    PipelineMachines vertexMachines;
    PipelineMachines pixelMachines;
    // The stages as this thread runs them in the draw `boundDraw`.
    uint64_t boundDraw = 0;
    VertexStage vertexStage;
    PixelStage pixelStage;
    // The drawing thread's: the draw's samplers and its chunks' primitives.
    // The samplers, which every worker reads for each texture read, have
    // cache lines of their own: the drawing thread's pixel stage above
    // counts its pixels as it draws.
    alignas(64) SamplerSet samplers;
    std::vector<PipelinePrims> prims;
    std::vector<uint32_t> refVertex;  // a chunk's references: their vertex numbers
    std::vector<uint32_t> refRecord;  // and their records
    std::vector<uint32_t> unique;     // the vertices the chunk runs
    std::vector<uint32_t> stamp;      // the table: the chunk that saw the vertex last
    std::vector<uint32_t> record;     // and its record there
    uint32_t generation = 0;
    std::vector<float> records;
    float clip[kPipelineClipRecords * kMaxRecordFloats];
};

PipelineScratch& pipelineScratch() {
    thread_local PipelineScratch scratch;
    return scratch;
}

// The programs that stand in when none is set: world x view x projection
// with the diffuse colour and texture coordinate 0, and the diffuse colour
// alone without a texture on stage 0.
constexpr char kPipelineFixedVertex[] =
    "float4x4 worldViewProjection : register(c0);\n"
    "void main(float4 p : POSITION, float4 c : COLOR0, float4 t : TEXCOORD0,\n"
    "          out float4 op : POSITION, out float4 oc : COLOR0, out float4 ot : TEXCOORD0) {\n"
    "    op = mul(p, worldViewProjection);\n"
    "    oc = c;\n"
    "    ot = t;\n"
    "}\n";
constexpr char kPipelineFixedPixel[] = "float4 main(float4 c : COLOR0) : COLOR0 { return c; }\n";

std::shared_ptr<const vm::Program> pipelineCompile(const char* text, const char* profile) {
    shader::CompileOutput out;
    if (shader::compile(text, std::strlen(text), {}, nullptr, "main", profile, 0, &out) != kOk)
        return nullptr;
    return vm::Program::load(out.code.data(), out.code.size());
}

enum class PipelineFixed { Vertex, Pixel };

std::shared_ptr<const vm::Program> pipelineFixed(PipelineFixed which) {
    static const std::shared_ptr<const vm::Program> vertex =
        pipelineCompile(kPipelineFixedVertex, "vs_2_0");
    static const std::shared_ptr<const vm::Program> pixel =
        pipelineCompile(kPipelineFixedPixel, "ps_2_0");
    return which == PipelineFixed::Vertex ? vertex : pixel;
}

// What stage 0's colour or alpha operation gives with a texture bound: the
// texture, the diffuse colour (which is also the current colour of stage 0),
// or their product. Selecting (or a disabled stage: the diffuse colour) and
// modulating texture and diffuse are followed; any other operation, argument
// or argument modifier draws as the product.
enum PipelineStageResult : uint32_t {
    kPipelineStageTexture,
    kPipelineStageDiffuse,
    kPipelineStageProduct
};
constexpr uint32_t kPipelineStageResults = 3;

uint32_t pipelineStageArgument(uint32_t argument) {
    switch (argument) {
        case kTaTexture:
            return kPipelineStageTexture;
        case kTaDiffuse:
        case kTaCurrent:
            return kPipelineStageDiffuse;
        default:
            return kPipelineStageProduct;
    }
}

uint32_t pipelineStageResult(const uint32_t* stage, uint32_t op, uint32_t arg1, uint32_t arg2) {
    switch (stage[op]) {
        case kTopDisable:
            return kPipelineStageDiffuse;
        case kTopSelectArg1:
            return pipelineStageArgument(stage[arg1]);
        case kTopSelectArg2:
            return pipelineStageArgument(stage[arg2]);
        default:
            return kPipelineStageProduct;
    }
}

// Texture 0 and the diffuse colour combined as stage 0 says, one program for
// each pair of colour and alpha results, made when first drawn with.
std::shared_ptr<const vm::Program> pipelineFixedTextured(const uint32_t* stage) {
    const uint32_t colour =
        pipelineStageResult(stage, tss::kColourOp, tss::kColourArg1, tss::kColourArg2);
    const uint32_t alpha =
        pipelineStageResult(stage, tss::kAlphaOp, tss::kAlphaArg1, tss::kAlphaArg2);
    static std::once_flag made[kPipelineStageResults][kPipelineStageResults];
    static std::shared_ptr<const vm::Program> programs[kPipelineStageResults]
                                                      [kPipelineStageResults];
    std::call_once(made[colour][alpha], [colour, alpha] {
        static constexpr const char* kColour[] = {"x.rgb", "c.rgb", "x.rgb * c.rgb"};
        static constexpr const char* kAlpha[] = {"x.a", "c.a", "x.a * c.a"};
        std::string text =
            "sampler2D stage0 : register(s0);\n"
            "float4 main(float4 c : COLOR0, float4 t : TEXCOORD0) : COLOR0 {\n"
            "    float4 x = tex2D(stage0, t.xy);\n"
            "    return float4(";
        text += kColour[colour];
        text += ", ";
        text += kAlpha[alpha];
        text += ");\n}\n";
        programs[colour][alpha] = pipelineCompile(text.c_str(), "ps_2_0");
    });
    return programs[colour][alpha];
}

// The semantic a declaration usage names in a program.
Usage pipelineUsage(uint8_t usage) {
    switch (usage) {
        case kUsagePosition:
            return Usage::Position;
        case kUsageBlendWeight:
            return Usage::BlendWeight;
        case kUsageBlendIndices:
            return Usage::BlendIndices;
        case kUsageNormal:
            return Usage::Normal;
        case kUsagePointSize:
            return Usage::PSize;
        case kUsageTexCoord:
            return Usage::TexCoord;
        case kUsageTangent:
            return Usage::Tangent;
        case kUsageBinormal:
            return Usage::Binormal;
        case kUsagePositionT:
            return Usage::PositionT;
        case kUsageColour:
            return Usage::Color;
        case kUsageFog:
            return Usage::Fog;
        case kUsageDepth:
            return Usage::Depth;
        default:
            return Usage::None;
    }
}

// The element that feeds a semantic: its place in `elements`, or -1.
int pipelineElement(const std::vector<VertexElement>& elements, Usage usage, uint8_t index) {
    for (size_t i = 0; i < elements.size(); ++i)
        if (pipelineUsage(elements[i].usage) == usage && elements[i].usageIndex == index)
            return int(i);
    return -1;
}

const shader::SignatureEntry* pipelineFind(const std::vector<shader::SignatureEntry>& entries,
                                           Usage usage, uint8_t index) {
    for (const shader::SignatureEntry& e : entries)
        if (e.usage == usage && e.index == index)
            return &e;
    return nullptr;
}

// A value read from element `i` (marked used), or the fallback.
FetchValue pipelineValue(const std::vector<VertexElement>& elements, int i, uint64_t* used) {
    FetchValue v;
    if (i >= 0) {
        v.stream = elements[size_t(i)].stream;
        v.offset = elements[size_t(i)].offset;
        v.type = elements[size_t(i)].type;
        *used |= uint64_t(1) << i;
    }
    return v;
}

void pipelineWhite(FetchValue* v) {
    if (v->stream < 0)
        std::fill_n(v->fallback, 4, 1.0f);
}

// Clip space to the screen: the viewport (or, for pre-transformed vertices,
// nothing), and the guard band: x and y are clipped at `guard` times w.
struct PipelineProjection {
    float sx = 1.0f, ox = 0.0f, sy = 1.0f, oy = 0.0f, sz = 1.0f, oz = 0.0f;
    float guard = 1.0f;
};

ScreenVertex pipelineProject(const PipelineProjection& pj, const float* r) {
    const float rhw = 1.0f / r[3];
    return {pj.ox + pj.sx * (r[0] * rhw), pj.oy + pj.sy * (r[1] * rhw),
            pj.oz + pj.sz * (r[2] * rhw), rhw, r + 4};
}

// Clip planes: w > 0 (at least kPipelineMinW), 0 <= z <= w, and the guard
// band on x and y.
constexpr uint32_t kPipelinePlanes = 7;
constexpr float kPipelineMinW = 1e-6f;

inline float pipelineDistance(uint32_t plane, const float* r, float guard) {
    switch (plane) {
        case 0:
            return r[3] - kPipelineMinW;
        case 1:
            return r[2];
        case 2:
            return r[3] - r[2];
        case 3:
            return guard * r[3] + r[0];
        case 4:
            return guard * r[3] - r[0];
        case 5:
            return guard * r[3] + r[1];
        default:
            return guard * r[3] - r[1];
    }
}

// The planes a record lies outside of (bit per plane); every plane for a
// position that is not finite.
uint32_t pipelineOutcode(const float* r, float guard) {
    if (!std::isfinite(r[0]) || !std::isfinite(r[1]) || !std::isfinite(r[2]) ||
        !std::isfinite(r[3]))
        return (1u << kPipelinePlanes) - 1;
    uint32_t code = 0;
    for (uint32_t p = 0; p < kPipelinePlanes; ++p)
        if (pipelineDistance(p, r, guard) < 0.0f)
            code |= 1u << p;
    return code;
}

struct PipelineDraw {
    const PixelStage* bounds;  // the pixels that may be drawn and the cull mode
    PipelineProjection projection;
    uint32_t recordFloats;
    PipelineScratch* scratch;
    PipelinePrims* out;
    uint32_t clipUsed = 0;

    // A record between `from` (inside) and `to`, at `t` of the way.
    const float* between(const float* from, const float* to, float t) {
        float* r = scratch->clip + size_t(clipUsed++) * kMaxRecordFloats;
        for (uint32_t i = 0; i < recordFloats; ++i)
            r[i] = from[i] + t * (to[i] - from[i]);
        return r;
    }

    void keep(const ScreenVertex* const* v, uint32_t n, int32_t top, int32_t bottom) {
        const uint32_t first = uint32_t(out->vertices.size());
        for (uint32_t i = 0; i < n; ++i) {
            out->vertices.insert(out->vertices.end(), {v[i]->x, v[i]->y, v[i]->z, v[i]->rhw});
            out->vertices.insert(out->vertices.end(), v[i]->varyings,
                                 v[i]->varyings + (recordFloats - 4));
        }
        out->prims.push_back({first, n == 2, top, bottom});
        out->rows += uint64_t(bottom - top + 1);
    }

    void keepTriangle(const ScreenVertex& a, const ScreenVertex& b, const ScreenVertex& c) {
        int32_t top, bottom;
        if (!triangleRows(*bounds, a, b, c, &top, &bottom))
            return;
        const ScreenVertex* v[3] = {&a, &b, &c};
        keep(v, 3, top, bottom);
    }

    void keepLine(const ScreenVertex& a, const ScreenVertex& b) {
        int32_t top, bottom;
        if (!lineRows(*bounds, a, b, &top, &bottom))
            return;
        const ScreenVertex* v[2] = {&a, &b};
        keep(v, 2, top, bottom);
    }

    void triangle(const float* a, const float* b, const float* c) {
        const float g = projection.guard;
        const uint32_t ca = pipelineOutcode(a, g), cb = pipelineOutcode(b, g),
                       cc = pipelineOutcode(c, g);
        if (ca & cb & cc)
            return;
        if (!(ca | cb | cc)) {
            keepTriangle(pipelineProject(projection, a), pipelineProject(projection, b),
                         pipelineProject(projection, c));
            return;
        }
        // Any vertex that is not finite has every bit: nothing would be left.
        if (ca == (1u << kPipelinePlanes) - 1 || cb == (1u << kPipelinePlanes) - 1 ||
            cc == (1u << kPipelinePlanes) - 1)
            return;
        const float* polygon[2][12] = {{a, b, c}};
        uint32_t n = 3, side = 0;
        clipUsed = 0;
        const uint32_t planes = ca | cb | cc;
        for (uint32_t p = 0; p < kPipelinePlanes; ++p) {
            if (!(planes >> p & 1))
                continue;
            const float* const* in = polygon[side];
            const float** out = polygon[side ^ 1];
            uint32_t m = 0;
            for (uint32_t i = 0; i < n; ++i) {
                const float* cur = in[i];
                const float* next = in[(i + 1) % n];
                const float dc = pipelineDistance(p, cur, g);
                const float dn = pipelineDistance(p, next, g);
                if (dc >= 0.0f)
                    out[m++] = cur;
                if ((dc >= 0.0f) != (dn >= 0.0f)) {
                    // Always from the inside vertex, so that a shared edge is
                    // cut at the same point from both sides.
                    if (dc >= 0.0f)
                        out[m++] = between(cur, next, dc / (dc - dn));
                    else
                        out[m++] = between(next, cur, dn / (dn - dc));
                }
            }
            n = m;
            side ^= 1;
            if (n < 3)
                return;
        }
        ScreenVertex screen[12];
        for (uint32_t i = 0; i < n; ++i)
            screen[i] = pipelineProject(projection, polygon[side][i]);
        for (uint32_t i = 1; i + 1 < n; ++i)
            keepTriangle(screen[0], screen[i], screen[i + 1]);
    }

    void line(const float* a, const float* b) {
        const float g = projection.guard;
        const uint32_t ca = pipelineOutcode(a, g), cb = pipelineOutcode(b, g);
        if (ca & cb)
            return;
        if (ca == (1u << kPipelinePlanes) - 1 || cb == (1u << kPipelinePlanes) - 1)
            return;
        float t0 = 0.0f, t1 = 1.0f;
        for (uint32_t p = 0; p < kPipelinePlanes; ++p) {
            if (!((ca | cb) >> p & 1))
                continue;
            const float da = pipelineDistance(p, a, g), db = pipelineDistance(p, b, g);
            if (da < 0.0f)
                t0 = std::max(t0, da / (da - db));
            else if (db < 0.0f)
                t1 = std::min(t1, da / (da - db));
        }
        if (t0 >= t1)
            return;
        clipUsed = 0;
        const float* from = t0 > 0.0f ? between(a, b, t0) : a;
        const float* to = t1 < 1.0f ? between(a, b, t1) : b;
        keepLine(pipelineProject(projection, from), pipelineProject(projection, to));
    }
};

// The references primitive `i` of `type` uses (triangles keep their
// winding); answers how many.
inline uint32_t pipelineReferences(uint32_t type, uint32_t i, uint32_t refs[3]) {
    switch (type) {
        case kPrimitiveTriangleList:
            refs[0] = 3 * i;
            refs[1] = 3 * i + 1;
            refs[2] = 3 * i + 2;
            return 3;
        case kPrimitiveTriangleStrip:
            refs[0] = (i & 1) ? i + 1 : i;
            refs[1] = (i & 1) ? i : i + 1;
            refs[2] = i + 2;
            return 3;
        case kPrimitiveTriangleFan:
            refs[0] = 0;
            refs[1] = i + 1;
            refs[2] = i + 2;
            return 3;
        case kPrimitiveLineList:
            refs[0] = 2 * i;
            refs[1] = 2 * i + 1;
            return 2;
        default:  // line strip
            refs[0] = i;
            refs[1] = i + 1;
            return 2;
    }
}

// World x view x projection as the fixed-function program's registers: one
// column of the row-vector matrix per register.
void pipelineFixedConstants(const PipelineState& p, float out[4][4]) {
    const Matrix& world = p.transforms[kTransformWorld];
    const Matrix& view = p.transforms[kTransformView];
    const Matrix& projection = p.transforms[kTransformProjection];
    float wv[4][4], wvp[4][4];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += world.m[r][k] * view.m[k][c];
            wv[r][c] = sum;
        }
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += wv[r][k] * projection.m[k][c];
            wvp[r][c] = sum;
        }
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            out[c][r] = wvp[r][c];
}

vm::Constants pipelineConstants(const float (*floats)[4], uint32_t floatCount,
                                const int32_t (*ints)[4], const int32_t* bools) {
    vm::Constants k;
    k.floats = floats;
    k.floatCount = floatCount;
    k.ints = ints;
    k.intCount = kIntConstants;
    k.bools = bools;
    k.boolCount = kBoolConstants;
    return k;
}

// The programs of a draw: pre-transformed positions skip the vertex program;
// without a program of a stage, the fixed-function one stands in.
struct PipelinePrograms {
    std::shared_ptr<const vm::Program> vertex;  // null for pre-transformed positions
    std::shared_ptr<const vm::Program> pixel;
    bool fixedVertex = false;
    bool fixedPixel = false;
};

// Links the declaration, the vertex program (or the pre-transformed
// elements) and the pixel program: the vertex inputs, the varyings and the
// pixel inputs. `used` gets a bit per element read. kInvalidCall when a
// vertex program has no position.
Result pipelineLink(const std::vector<VertexElement>& elements, const PipelinePrograms& programs,
                    int positionT, PipelineScratch& scratch, VertexStage& vs, PixelStage& ps,
                    uint64_t* used) {
    if (programs.vertex) {
        const shader::BlobContents& blob = programs.vertex->blob();
        vs.machine = scratch.vertexMachines.get(programs.vertex);
        for (const shader::SignatureEntry& e : blob.inputs) {
            VertexStage::Input& in = vs.inputs[vs.inputCount++];
            in.reg = e.reg;
            in.value = pipelineValue(elements, pipelineElement(elements, e.usage, e.index), used);
            if (programs.fixedVertex && e.usage == Usage::Color)
                pipelineWhite(&in.value);  // no diffuse colour: white
        }
        const shader::SignatureEntry* position = pipelineFind(blob.outputs, Usage::Position, 0);
        if (!position)
            return kInvalidCall;
        vs.positionReg = position->reg;
    } else {
        vs.position = pipelineValue(elements, positionT, used);
    }

    ps.machine = scratch.pixelMachines.get(programs.pixel);
    vm::Machine& pm = *ps.machine;
    const bool clampColours = programs.pixel->blob().profile < shader::Profile::Ps30;
    for (const shader::SignatureEntry& e : programs.pixel->blob().inputs) {
        float* in[4];
        for (uint32_t c = 0; c < 4; ++c) {
            in[c] = pm.input(e.reg, c);
            std::fill_n(in[c], vm::kLanes, 0.0f);  // what nothing writes reads 0
        }
        if (e.usage == Usage::VPos) {
            ps.vpos[0] = in[0];
            ps.vpos[1] = in[1];
            continue;
        }
        if (e.usage == Usage::VFace) {
            ps.vface = in[0];
            continue;
        }
        if (e.usage == Usage::Position || vs.varyingCount == kMaxVaryings)
            continue;
        const uint32_t k = vs.varyingCount++;
        PixelStage::Varying& v = ps.varyings[k];
        v.clamp = clampColours && e.usage == Usage::Color;
        for (uint32_t c = 0; c < 4; ++c)
            v.input[c] = (e.mask >> c & 1) ? in[c] : nullptr;
        VertexStage::Source& source = vs.varyings[k];
        if (programs.vertex) {
            if (const shader::SignatureEntry* out =
                    pipelineFind(programs.vertex->blob().outputs, e.usage, e.index)) {
                source.reg = out->reg;
                source.mask = out->mask;
            }
        } else {
            source.value =
                pipelineValue(elements, pipelineElement(elements, e.usage, e.index), used);
            if (programs.fixedPixel && e.usage == Usage::Color)
                pipelineWhite(&source.value);
        }
    }
    ps.varyingCount = vs.varyingCount;
    vs.recordFloats = 4 + 4 * vs.varyingCount;
    return kOk;
}

// Where pixels go: the targets the pixel program writes through their write
// masks, the depth surface, and the pixels that may be drawn (the viewport
// within every surface written, and the scissor rectangle).
void pipelineOutputs(const PipelineState& p, const vm::Program& pixel, PixelStage& ps) {
    const Viewport& vp = p.viewport;
    ps.left = int32_t(vp.x);
    ps.top = int32_t(vp.y);
    ps.right = int32_t(vp.x + vp.width);
    ps.bottom = int32_t(vp.y + vp.height);
    auto within = [&ps](const Surface* s) {
        ps.right = std::min(ps.right, int32_t(s->width()));
        ps.bottom = std::min(ps.bottom, int32_t(s->height()));
    };
    if (p.renderTargets[0])
        within(p.renderTargets[0]);
    vm::Machine& pm = *ps.machine;
    // A program that only copies is not run: its outputs are read where the
    // values it would copy lie.
    ps.copies = pixel.copies() && !pixelsReferenceOnly();
    ps.readsThenCopies = pixel.readsThenCopies() && !pixelsReferenceOnly();
    auto result = [&pm, &ps](uint32_t reg, uint32_t c) {
        return ps.copies || ps.readsThenCopies ? pm.copySource(reg, c) : pm.output(reg, c);
    };
    const std::vector<shader::SignatureEntry>& outputs = pixel.blob().outputs;
    for (uint32_t i = 0; i < kMaxRenderTargets; ++i) {
        Surface* target = p.renderTargets[i];
        const shader::SignatureEntry* out = pipelineFind(outputs, Usage::Color, uint8_t(i));
        const uint32_t maskState =
            i == 0 ? rs::kColourWriteEnable : rs::kColourWriteEnable1 + i - 1;
        const uint32_t mask = p.renderStates[maskState] & 0xF;
        const FormatInfo* info = target ? formatInfo(target->format()) : nullptr;
        if (!out || !mask || !info || !info->colourTarget || info->block || info->depth)
            continue;
        within(target);
        PixelTarget& t = ps.targets[ps.targetCount++];
        t.bits = target->bits();
        t.pitch = target->pitch();
        t.format = target->format();
        t.bytes = info->bytes;
        t.writeMask = mask;
        t.unorm = t.format != kFormatA16B16G16R16F && t.format != kFormatR32F &&
                  t.format != kFormatA32B32G32R32F;
        t.words =
            (t.format == kFormatA8R8G8B8 || t.format == kFormatX8R8G8B8) && !pixelsReferenceOnly();
        for (uint32_t c = 0; c < 4; ++c)
            t.output[c] = result(out->reg, c);
    }
    const uint32_t* states = p.renderStates;
    Surface* depth = p.depthStencil;
    const FormatInfo* depthInfo = depth ? formatInfo(depth->format()) : nullptr;
    const bool depthSurface = depthInfo && depthInfo->depth && depthInfo->bytes == 4;
    if (depthSurface && (states[rs::kZEnable] || states[rs::kStencilEnable])) {
        within(depth);
        ps.depthBits = depth->bits();
        ps.depthPitch = depth->pitch();
        ps.depthTest = states[rs::kZEnable] != 0;
        ps.depthWrite = ps.depthTest && states[rs::kZWriteEnable] != 0;
        ps.depthFunc = states[rs::kZFunc];
        if (const shader::SignatureEntry* out = pipelineFind(outputs, Usage::Depth, 0))
            ps.depthOutput = ps.depthTest ? result(out->reg, 0) : nullptr;
        // The stencil: the clockwise set, and the counter-clockwise one for
        // counter-clockwise triangles in the two-sided mode.
        ps.stencil = states[rs::kStencilEnable] != 0;
        ps.stencilRef = states[rs::kStencilRef] & 0xFF;
        ps.stencilMask = states[rs::kStencilMask] & 0xFF;
        ps.stencilWriteMask = states[rs::kStencilWriteMask] & 0xFF;
        StencilSide& cw = ps.stencilSides[0];
        cw.func = states[rs::kStencilFunc];
        cw.fail = states[rs::kStencilFail];
        cw.zfail = states[rs::kStencilZFail];
        cw.pass = states[rs::kStencilPass];
        StencilSide& ccw = ps.stencilSides[1];
        ccw = cw;
        if (states[rs::kTwoSidedStencilMode]) {
            ccw.func = states[rs::kCcwStencilFunc];
            ccw.fail = states[rs::kCcwStencilFail];
            ccw.zfail = states[rs::kCcwStencilZFail];
            ccw.pass = states[rs::kCcwStencilPass];
        }
    }

    // The alpha test reads COLOR0's alpha; without COLOR0 it passes.
    const shader::SignatureEntry* colour0 = pipelineFind(outputs, Usage::Color, 0);
    if (states[rs::kAlphaTestEnable] && colour0) {
        ps.alphaTest = true;
        ps.alphaFunc = states[rs::kAlphaFunc];
        ps.alphaRef = states[rs::kAlphaRef] & 0xFF;
        ps.alphaOutput = result(colour0->reg, 3);
    }
    // The tests may run before the program unless it writes the depth, or
    // something after them could still drop a pixel whose failing changes
    // the stencil.
    const bool mayDrop = pixel.discards() || ps.alphaTest;
    for (uint32_t side = 0; side < 2; ++side) {
        const StencilSide& st = ps.stencilSides[side];
        const bool failsKeep = !ps.stencil || ps.stencilWriteMask == 0 ||
                               ((st.fail < kStencilOpZero || st.fail > kStencilOpDecr) &&
                                (st.zfail < kStencilOpZero || st.zfail > kStencilOpDecr));
        ps.earlyTests[side] = !ps.depthOutput && (!mayDrop || failsKeep);
        ps.commitEarly[side] = ps.earlyTests[side] && !mayDrop && !pixelsReferenceOnly();
    }
    ps.skipProgram = ps.targetCount == 0 && !mayDrop && !ps.depthOutput;

    PixelBlend& blend = ps.blend;
    blend.enabled = states[rs::kAlphaBlendEnable] != 0;
    auto factor = [](uint32_t v, uint32_t fallback) {
        return v >= kBlendZero && v <= kBlendSrcAlphaSat ? v : fallback;
    };
    auto operation = [](uint32_t v) {
        return v >= kBlendOpAdd && v <= kBlendOpMax ? v : kBlendOpAdd;
    };
    blend.src = factor(states[rs::kSrcBlend], kBlendOne);
    blend.dst = factor(states[rs::kDestBlend], kBlendZero);
    blend.op = operation(states[rs::kBlendOp]);
    if (states[rs::kSeparateAlphaBlendEnable]) {
        blend.srcAlpha = factor(states[rs::kSrcBlendAlpha], kBlendOne);
        blend.dstAlpha = factor(states[rs::kDestBlendAlpha], kBlendZero);
        blend.opAlpha = operation(states[rs::kBlendOpAlpha]);
    } else {
        blend.srcAlpha = blend.src;
        blend.dstAlpha = blend.dst;
        blend.opAlpha = blend.op;
    }
    if (p.renderStates[rs::kScissorTestEnable]) {
        ps.left = std::max(ps.left, p.scissor.left);
        ps.top = std::max(ps.top, p.scissor.top);
        ps.right = std::min(ps.right, p.scissor.right);
        ps.bottom = std::min(ps.bottom, p.scissor.bottom);
    }
    ps.cullMode = p.renderStates[rs::kCullMode];
    ps.lastPixel = p.renderStates[rs::kLastPixel] != 0;
}

// Runs the vertices of primitives first .. first + count - 1 once each (a
// chunk's repeated vertices found through a table) and answers their
// records, by reference, in scratch.refRecord.
void pipelineChunk(const VertexStage& vs, const FetchSource& source, uint32_t type,
                   uint32_t instance, uint32_t first, uint32_t count, PipelineScratch& scratch) {
    scratch.refVertex.clear();
    uint32_t low = UINT32_MAX, high = 0;
    for (uint32_t i = first; i < first + count; ++i) {
        uint32_t refs[3];
        const uint32_t n = pipelineReferences(type, i, refs);
        for (uint32_t j = 0; j < n; ++j) {
            const uint32_t v = source.vertex(refs[j]);
            low = std::min(low, v);
            high = std::max(high, v);
            scratch.refVertex.push_back(v);
        }
    }
    const size_t refCount = scratch.refVertex.size();
    scratch.refRecord.resize(refCount);
    scratch.unique.clear();
    if (high - low < kPipelineMapSpan) {
        if (scratch.stamp.empty()) {
            scratch.stamp.assign(kPipelineMapSpan, 0);
            scratch.record.assign(kPipelineMapSpan, 0);
        }
        if (++scratch.generation == 0) {
            std::fill(scratch.stamp.begin(), scratch.stamp.end(), 0);
            scratch.generation = 1;
        }
        for (size_t i = 0; i < refCount; ++i) {
            const uint32_t at = scratch.refVertex[i] - low;
            if (scratch.stamp[at] != scratch.generation) {
                scratch.stamp[at] = scratch.generation;
                scratch.record[at] = uint32_t(scratch.unique.size());
                scratch.unique.push_back(scratch.refVertex[i]);
            }
            scratch.refRecord[i] = scratch.record[at];
        }
    } else {
        for (size_t i = 0; i < refCount; ++i) {
            scratch.refRecord[i] = uint32_t(i);
            scratch.unique.push_back(scratch.refVertex[i]);
        }
    }
    scratch.records.resize(scratch.unique.size() * vs.recordFloats);
    runVertexStage(vs, source, scratch.unique.data(), uint32_t(scratch.unique.size()), instance,
                   scratch.records.data());
}

// Primitives are handed to the pixel stage this many chunks at a time.
constexpr uint32_t kPipelineWindow = 16;
// Below this many rows of primitives a window's pixels are drawn on the
// drawing thread alone.
constexpr uint64_t kPipelineShareRows = 128;

// One draw as every worker sees it (read-only while they run, but for the
// sample count).
struct PipelineJob {
    uint64_t id = 0;
    const PipelineState* state = nullptr;
    const std::vector<VertexElement>* elements = nullptr;
    PipelinePrograms programs;
    int positionT = -1;
    FetchSource source;
    SamplerSet* samplers = nullptr;
    float fixedConstants[4][4] = {};
    PipelineProjection projection;
    PixelStage bounds;  // the drawing thread's pixel stage
    uint32_t recordFloats = 4;
    uint32_t type = 0;
    uint32_t primitiveCount = 0;
    uint32_t chunk = 0;  // primitives a chunk
    uint32_t chunksPerInstance = 0;
    // The window: chunks firstChunk .. firstChunk + chunkCount - 1, whose
    // primitives go to prims[0 ..].
    uint64_t firstChunk = 0;
    uint32_t chunkCount = 0;
    std::vector<PipelinePrims>* prims = nullptr;
    uint32_t bands = 1;
    std::atomic<uint64_t> samples{0};
};

std::atomic<uint64_t> g_pipelineDraws{0};

// This thread's stages for the job's draw (linked once per draw and thread).
// False when the programs do not link.
bool pipelineBind(const PipelineJob& job, PipelineScratch& scratch, uint64_t* used) {
    if (scratch.boundDraw == job.id)
        return true;
    scratch.boundDraw = 0;
    VertexStage& vs = scratch.vertexStage;
    PixelStage& ps = scratch.pixelStage;
    vs = VertexStage{};
    ps = PixelStage{};
    uint64_t elementsUsed = 0;
    if (failed(pipelineLink(*job.elements, job.programs, job.positionT, scratch, vs, ps,
                            &elementsUsed)))
        return false;
    if (used)
        *used = elementsUsed;
    const PipelineState& p = *job.state;
    pipelineOutputs(p, *job.programs.pixel, ps);
    if (vs.machine) {
        if (job.programs.fixedVertex) {
            vm::Constants k;
            k.floats = job.fixedConstants;
            k.floatCount = 4;
            vs.machine->setConstants(k);
        } else {
            vs.machine->setConstants(pipelineConstants(p.vertexFloats, kVertexFloatConstants,
                                                       p.vertexInts, p.vertexBools));
        }
        vs.machine->setSampler(&job.samplers->vertex);
    }
    ps.machine->setConstants(
        pipelineConstants(p.pixelFloats, kPixelFloatConstants, p.pixelInts, p.pixelBools));
    ps.machine->setSampler(&job.samplers->pixel);
    scratch.boundDraw = job.id;
    return true;
}

// Chunk `k` of the window: its vertices, then its primitives clipped,
// projected and kept with their rows.
void pipelineVertices(void* argument, uint32_t k) {
    PipelineJob& job = *static_cast<PipelineJob*>(argument);
    PipelineScratch& scratch = pipelineScratch();
    PipelinePrims& out = (*job.prims)[k];
    out.vertices.clear();
    out.prims.clear();
    out.rows = 0;
    if (!pipelineBind(job, scratch, nullptr))
        return;
    const uint64_t chunk = job.firstChunk + k;
    const uint32_t instance = uint32_t(chunk / job.chunksPerInstance);
    const uint32_t first = uint32_t(chunk % job.chunksPerInstance) * job.chunk;
    const uint32_t count = std::min(job.chunk, job.primitiveCount - first);
    const VertexStage& vs = scratch.vertexStage;
    pipelineChunk(vs, job.source, job.type, instance, first, count, scratch);

    PipelineDraw draw;
    draw.bounds = &job.bounds;
    draw.projection = job.projection;
    draw.recordFloats = vs.recordFloats;
    draw.scratch = &scratch;
    draw.out = &out;
    const float* records = scratch.records.data();
    const size_t refCount = scratch.refRecord.size();
    auto at = [&](size_t ref) {
        return records + size_t(scratch.refRecord[ref]) * vs.recordFloats;
    };
    if (job.type == kPrimitiveLineList || job.type == kPrimitiveLineStrip) {
        for (size_t i = 0; i + 1 < refCount; i += 2)
            draw.line(at(i), at(i + 1));
    } else {
        for (size_t i = 0; i + 2 < refCount; i += 3)
            draw.triangle(at(i), at(i + 1), at(i + 2));
    }
}

// Band `band` of the window: every primitive, in the draw's order, over the
// band's rows.
void pipelinePixels(void* argument, uint32_t band) {
    PipelineJob& job = *static_cast<PipelineJob*>(argument);
    PipelineScratch& scratch = pipelineScratch();
    if (!pipelineBind(job, scratch, nullptr))
        return;
    PixelStage& ps = scratch.pixelStage;
    ps.bandCount = job.bands;
    ps.band = band;
    ps.samples = 0;
    for (uint32_t k = 0; k < job.chunkCount; ++k) {
        const PipelinePrims& prims = (*job.prims)[k];
        const float* vertices = prims.vertices.data();
        const uint32_t stride = job.recordFloats;
        auto vertex = [&](uint32_t at) {
            const float* v = vertices + at;
            return ScreenVertex{v[0], v[1], v[2], v[3], v + 4};
        };
        for (const PipelinePrims::Prim& prim : prims.prims) {
            if (!bandHasRows(ps, prim.top, prim.bottom))
                continue;
            if (prim.line)
                drawLine(ps, vertex(prim.first), vertex(prim.first + stride));
            else
                drawTriangle(ps, vertex(prim.first), vertex(prim.first + stride),
                             vertex(prim.first + 2 * stride));
        }
    }
    job.samples.fetch_add(ps.samples, std::memory_order_relaxed);
}

}  // namespace
}  // namespace raster

Result rasterise(Device& device, const DrawCall& call) {
    using namespace raster;
    DeviceState& state = device.state();
    const PipelineState& p = state.pipeline;
    // Fixed-function vertex formats (setFVF) are not drawn.
    if (!p.declaration)
        return kOk;
    PipelineScratch& scratch = pipelineScratch();

    PipelineJob job;
    job.id = g_pipelineDraws.fetch_add(1, std::memory_order_relaxed) + 1;
    job.state = &p;
    job.elements = &p.declaration->elements();
    PipelinePrograms& programs = job.programs;
    job.positionT = pipelineElement(*job.elements, Usage::PositionT, 0);
    if (job.positionT < 0) {
        programs.fixedVertex = !p.vertexShader;
        programs.vertex =
            programs.fixedVertex ? pipelineFixed(PipelineFixed::Vertex) : p.vertexShader->program();
        if (!programs.vertex)
            return kInvalidCall;
    }
    programs.fixedPixel = !p.pixelShader;
    programs.pixel = !programs.fixedPixel       ? p.pixelShader->program()
                     : p.textures[0] != nullptr ? pipelineFixedTextured(p.stageStates[0])
                                                : pipelineFixed(PipelineFixed::Pixel);
    if (!programs.pixel)
        return kInvalidCall;
    if (programs.fixedVertex)
        pipelineFixedConstants(p, job.fixedConstants);
    prepareSamplers(p, &scratch.samplers);
    job.samplers = &scratch.samplers;

    uint64_t used = 0;
    if (!pipelineBind(job, scratch, &used))
        return kInvalidCall;
    // Every read the draw makes, checked before anything is drawn.
    Result r = prepareFetch(state, call, *job.elements, used, &job.source);
    if (failed(r))
        return r;
    // Points are not drawn.
    if (call.primitiveType == kPrimitivePointList)
        return kOk;
    const PixelStage& ps = scratch.pixelStage;
    if (ps.left >= ps.right || ps.top >= ps.bottom)
        return kOk;
    job.bounds = ps;
    job.recordFloats = scratch.vertexStage.recordFloats;
    if (scratch.vertexStage.machine) {
        const Viewport& vp = p.viewport;
        job.projection.sx = float(vp.width) * 0.5f;
        job.projection.ox = float(vp.x) + float(vp.width) * 0.5f;
        job.projection.sy = -float(vp.height) * 0.5f;
        job.projection.oy = float(vp.y) + float(vp.height) * 0.5f;
        job.projection.sz = vp.maxZ - vp.minZ;
        job.projection.oz = vp.minZ;
        job.projection.guard = 8.0f;
    } else {
        job.projection.guard = 16384.0f;  // pixels
    }

    // The primitives a window of chunks at a time: the chunks' vertices run
    // (spread over the workers), then every band draws the window's
    // primitives in order over its own rows.
    job.type = call.primitiveType;
    job.primitiveCount = call.primitiveCount;
    // A draw of one window's primitives or fewer (one instance) is cut into
    // smaller chunks, one a worker (down to kPipelineLeastChunk primitives,
    // and still one window), so that its vertices too run on every worker.
    const uint32_t threads = workerCount();
    job.chunk = kPipelineChunk;
    if (job.source.instances == 1 && threads > 1 &&
        call.primitiveCount <= kPipelineChunk * kPipelineWindow &&
        call.primitiveCount >= 2 * kPipelineLeastChunk) {
        const uint32_t share = (call.primitiveCount + threads - 1) / threads;
        const uint32_t window = (call.primitiveCount + kPipelineWindow - 1) / kPipelineWindow;
        job.chunk = std::min(kPipelineChunk, std::max({share, window, kPipelineLeastChunk}));
    }
    job.chunksPerInstance = (call.primitiveCount + job.chunk - 1) / job.chunk;
    job.bands = bandCount(threads);
    job.prims = &scratch.prims;
    const uint64_t chunks = uint64_t(job.chunksPerInstance) * job.source.instances;
    for (uint64_t start = 0; start < chunks; start += kPipelineWindow) {
        job.firstChunk = start;
        job.chunkCount = uint32_t(std::min<uint64_t>(kPipelineWindow, chunks - start));
        if (scratch.prims.size() < job.chunkCount)
            scratch.prims.resize(job.chunkCount);
        runOnWorkers(job.chunkCount, pipelineVertices, &job);
        uint64_t rows = 0;
        for (uint32_t k = 0; k < job.chunkCount; ++k)
            rows += scratch.prims[k].rows;
        if (rows == 0)
            continue;
        if (job.bands > 1 && rows >= kPipelineShareRows) {
            runOnWorkers(job.bands, pipelinePixels, &job);
        } else {
            const uint32_t bands = job.bands;
            job.bands = 1;
            pipelinePixels(&job, 0);
            job.bands = bands;
        }
    }
    const uint64_t samples = job.samples.load(std::memory_order_relaxed);
    if (samples)
        addOcclusionSamples(device, samples);
    return kOk;
}

}  // namespace plat::gfx
