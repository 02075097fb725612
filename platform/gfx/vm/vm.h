// The shader interpreter: runs compiled programs (shader/compiler.h) over
// batches of vertices and over 2 x 2 pixel quads.
//
// A Program is a checked blob, made once (when the device makes a shader):
// loading refuses a blob whose code is unsound, and nothing is checked again
// while it runs. A Machine runs one program: the caller sets its constants
// and sampler, fills its input registers, runs a batch and reads its output
// registers. Programs are immutable and may be shared between threads; a
// Machine belongs to one thread at a time.
//
// Registers are held lane by lane: component c of register n is kLanes
// floats. A vertex batch is 1 to kLanes vertices, lane i the i-th vertex. A
// pixel batch is 1 to kLanes / 4 quads; lanes 4q .. 4q + 3 are quad q's
// top-left, top-right, bottom-left and bottom-right pixels. Every lane of a
// quad runs (those outside the primitive are helper lanes that only serve
// the derivatives); the caller writes only the pixels it covers.
//
// Every operation is computed in full float precision, as the C++ operation
// of the same name (compiled with -ffp-contract=off) computes it; see the
// README for the intrinsic functions' formulas.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/shader/blob.h"

namespace plat::gfx::vm {

constexpr uint32_t kLanes = 16;

// The constant registers a program reads. Registers past a count read 0.
struct Constants {
    const float (*floats)[4] = nullptr;
    uint32_t floatCount = 0;
    const int32_t (*ints)[4] = nullptr;
    uint32_t intCount = 0;
    const int32_t* bools = nullptr;  // any nonzero value is true
    uint32_t boolCount = 0;
};

enum class TextureKind : uint8_t { Tex1D, Tex2D, Tex3D, Cube };

// Where a read's level of detail comes from.
enum class LodSource : uint8_t {
    Gradients,  // ddx and ddy of the coordinates (tex2D, tex2Dproj, tex2Dgrad...)
    Bias,       // the gradients, and `level` added to the level they give
    Level,      // `level` is the level (tex2Dlod, texCUBElod)
};

// One texture read of a batch.
struct SampleRequest {
    uint32_t unit = 0;  // the sampler register, s0 = 0
    TextureKind kind = TextureKind::Tex2D;
    LodSource lod = LodSource::Gradients;
    uint32_t lanes = 0;  // lanes of the batch
    uint32_t mask = 0;   // bit i: lane i needs its result
    // The coordinates (tex2Dproj: already divided by w); components the kind
    // does not use are 0.
    float coord[4][kLanes] = {};
    // Per lane: the row's right minus left and the column's bottom minus top
    // of each coordinate (for tex2Dgrad the program's own), 0 with Level.
    float ddx[4][kLanes] = {};
    float ddy[4][kLanes] = {};
    float level[kLanes] = {};  // Bias and Level
};

class Sampler {
public:
    virtual ~Sampler() = default;
    // Writes out[component][lane] for the lanes of request.mask (others may
    // be left as they are: they hold 0).
    virtual void sample(const SampleRequest& request, float out[4][kLanes]) = 0;
    // Whether reads of sampler register `unit` look at the coordinates'
    // derivatives (false: a read without Level or Bias may leave ddx and
    // ddy at 0).
    virtual bool needsGradients(uint32_t unit) const {
        (void)unit;
        return true;
    }
};

struct ProgramImpl;

class Program {
public:
    // The program of a blob, or null when any part of the blob is unsound.
    static std::shared_ptr<const Program> load(const void* bytes, size_t size);
    ~Program();

    shader::Stage stage() const;
    const shader::BlobContents& blob() const;
    // Whether a run can discard lanes (the code holds clip or discard).
    bool discards() const;
    // Whether the code only moves values from inputs, constants and
    // literals into outputs (swizzled and masked, through temporaries), so
    // that a run changes nothing but the outputs (see Machine::copySource).
    bool copies() const;
    // Whether the code is one plain texture read (no level, bias, divide or
    // gradients of its own, a whole register written) among such moves, its
    // coordinates moved values too: a run is the read alone
    // (Machine::runRead), the outputs read where copySource points.
    bool readsThenCopies() const;

private:
    friend class Machine;
    Program();
    std::unique_ptr<ProgramImpl> impl_;
};

class Machine {
public:
    explicit Machine(std::shared_ptr<const Program> program);
    ~Machine();
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    const Program& program() const { return *program_; }
    // Copies the constants the program reads (call again when they change).
    void setConstants(const Constants& constants);
    // Texture reads go here; without a sampler they read (0, 0, 0, 1).
    void setSampler(Sampler* sampler) { sampler_ = sampler; }

    // Component `component` of input or output register `reg`, kLanes
    // floats; null for a register the program has not.
    float* input(uint32_t reg, uint32_t component);
    const float* output(uint32_t reg, uint32_t component) const;
    // For a program that copies (Program::copies): the kLanes floats that
    // hold, once the inputs are filled, what a run would leave in component
    // `component` of output `reg` (an input's, a constant's or a literal's
    // component; the output's own, 0, when the code leaves it unwritten), so
    // that the run can be left out; for one that reads then copies, once
    // runRead ran (the read's colour among them). Null for a register the
    // program has not, and for a program that does more.
    const float* copySource(uint32_t reg, uint32_t component) const;

    // Runs a vertex program over `count` vertices (1 to kLanes).
    void runVertices(uint32_t count);
    // Runs a pixel program over `quads` quads (1 to kLanes / 4); answers the
    // lanes discarded (bit i for lane i).
    uint32_t runQuads(uint32_t quads);
    // For a program that reads then copies (Program::readsThenCopies): what
    // runQuads does over `quads` quads but the moves, the texture read into
    // its register.
    void runRead(uint32_t quads);

private:
    template <uint32_t N>
    uint32_t run(uint32_t lanes);

    std::shared_ptr<const Program> program_;
    std::vector<float> store_;  // every register slot, 64-byte aligned within
    float* regs_ = nullptr;
    std::vector<uint32_t> stack_;  // three words per open construct
    Sampler* sampler_ = nullptr;
    std::unique_ptr<SampleRequest> request_;
    // Components of the request's coordinates and gradients, and whether its
    // level, that earlier reads wrote (the others are 0).
    uint32_t requestCoords_ = 0;
    uint32_t requestGradients_ = 0;
    bool requestLevel_ = false;
};

// Test helpers: one run through a Machine.
using Float4 = std::array<float, 4>;

struct VertexRun {
    bool ok = false;                           // false when the blob is refused
    std::vector<std::vector<Float4>> outputs;  // [vertex][output register]
};
// inputs[vertex][input register]; any number of vertices.
VertexRun runVertex(const std::vector<uint8_t>& blob, const Constants& constants,
                    const std::vector<std::vector<Float4>>& inputs, Sampler* sampler = nullptr);

struct PixelRun {
    bool ok = false;
    std::array<std::vector<Float4>, 4> outputs;  // [lane][output register]
    uint32_t discarded = 0;                      // bit i: lane i
};
// inputs[lane][input register] of one quad.
PixelRun runPixel(const std::vector<uint8_t>& blob, const Constants& constants,
                  const std::array<std::vector<Float4>, 4>& inputs, Sampler* sampler);

// The program as text: signatures, constants, literals and code, one
// instruction a line; "invalid program" for a blob that is refused.
std::string disassemble(const void* bytes, size_t size);

}  // namespace plat::gfx::vm
