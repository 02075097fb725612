// The interpreter's machine: one program's registers and its run over a
// batch of lanes.
//
// Lanes run together: every operation computes a whole batch, four lanes at
// a time, and writes the lanes that run (or all of them when the code says
// the value is unmasked). Control flow keeps a mask of the running lanes and
// a stack of three words per open construct: the mask to restore at its end,
// the lanes still in it (IF: those that took the branch) and, for loops, the
// iterations run.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/gfx/vm/program_impl.h"

namespace plat::gfx::vm {

namespace {

// Executes decoded shader code over registers stored component by component, with one float per
// lane. The constructor lays out the register file and spreads the literals; the caller then sets
// constants, writes inputs through input(), runs, and reads output(). The run loop either computes
// straight into the destination register or into a side buffer that commit() copies for the
// running lanes. Texture reads share one request object, and three members remember which of its
// fields the last read filled. Register memory is read as floats, ints or words alike, so these
// types are may_alias.
typedef float MachineVF __attribute__((vector_size(16), may_alias));
typedef int32_t MachineVI __attribute__((vector_size(16), may_alias));
typedef uint32_t MachineVU __attribute__((vector_size(16), may_alias));
typedef int32_t MachineInt __attribute__((may_alias));
typedef uint32_t MachineWord __attribute__((may_alias));

// The vector types are dereferenced directly, so p has to be 16-byte aligned: a register component
// plus a multiple of four lanes.
inline MachineVF machineLoadF(const float* p) { return *reinterpret_cast<const MachineVF*>(p); }
inline MachineVI machineLoadI(const float* p) { return *reinterpret_cast<const MachineVI*>(p); }
inline MachineVU machineLoadU(const float* p) { return *reinterpret_cast<const MachineVU*>(p); }
// The overload is chosen by the type an operation's lambda returns, so int and bool results are
// stored as bits and never converted to float.
inline void machineStore(float* p, MachineVF v) { *reinterpret_cast<MachineVF*>(p) = v; }
inline void machineStore(float* p, MachineVI v) { *reinterpret_cast<MachineVI*>(p) = v; }
inline void machineStore(float* p, MachineVU v) { *reinterpret_cast<MachineVU*>(p) = v; }

// Bools of a comparison (all bits set where true) as 0 or 1.
inline MachineVI machineBool(MachineVI m) { return m & 1; }

// Takes a where m is all ones and b where it is 0. m has to be a raw comparison result, not the 0
// or 1 of machineBool, or the bits of both values would mix.
inline MachineVF machineSelect(MachineVI m, MachineVF a, MachineVF b) {
    const MachineVI r =
        (reinterpret_cast<const MachineVI&>(a) & m) | (reinterpret_cast<const MachineVI&>(b) & ~m);
    return reinterpret_cast<const MachineVF&>(r);
}

// The order of the tests matters for NaN: NaN > 0 is false, so it falls through to 0.
inline float machineSat(float x) { return x > 0.0f ? (x < 1.0f ? x : 1.0f) : 0.0f; }

inline int32_t machineIdiv(int32_t a, int32_t b) {
    if (b == 0)
        return 0;
    // INT32_MIN / -1 overflows a signed division. Negating as unsigned wraps instead, so that case
    // gives INT32_MIN again.
    if (b == -1)
        return int32_t(0u - uint32_t(a));
    return a / b;
}

// The remainder by -1 is 0 for every a; answering it here also keeps INT32_MIN % -1, which
// overflows, away from the division.
inline int32_t machineImod(int32_t a, int32_t b) { return (b == 0 || b == -1) ? 0 : a % b; }

// A read's gradients: for its first `gradients` coordinate components the
// differences across each quad's row and column of n lanes; those of the
// components up to `before` (what an earlier read wrote) back to 0.
inline void machineGradients(SampleRequest& q, uint32_t gradients, uint32_t before, uint32_t n) {
    // Whole arrays are cleared, not just n lanes, because the earlier read may have covered a
    // larger batch.
    for (uint32_t c = gradients; c < before; ++c) {
        std::fill_n(q.ddx[c], kLanes, 0.0f);
        std::fill_n(q.ddy[c], kLanes, 0.0f);
    }
    for (uint32_t c = 0; c < gradients; ++c)
        for (uint32_t g = 0; g < n; g += 4) {
            // Lanes 0 and 1 of a quad are its top row, 2 and 3 its bottom row. Coordinates 1, 3,
            // 2, 8 give ddx 2, 2, 6, 6 and ddy 1, 5, 1, 5.
            const float* x = q.coord[c] + g;
            q.ddx[c][g] = q.ddx[c][g + 1] = x[1] - x[0];
            q.ddx[c][g + 2] = q.ddx[c][g + 3] = x[3] - x[2];
            q.ddy[c][g] = q.ddy[c][g + 2] = x[2] - x[0];
            q.ddy[c][g + 1] = q.ddy[c][g + 3] = x[3] - x[1];
        }
}

}  // namespace

Machine::Machine(std::shared_ptr<const Program> program) : program_(std::move(program)) {
    const ProgramImpl& p = *program_->impl_;
    // Sixteen floats more than the slots need are 64 bytes of slack, which lets regs_ start on a
    // 64-byte boundary inside the vector.
    store_.assign(size_t(p.slots) * kSlotFloats + 16, 0.0f);
    const uintptr_t at = reinterpret_cast<uintptr_t>(store_.data());
    // With the data at 16 past a boundary this skips 48 bytes, 12 floats; the outer % 64 makes it
    // 0 when the data is aligned already. regs_ points into store_, so store_ must not be resized
    // after this.
    regs_ = store_.data() + ((64 - at % 64) % 64) / sizeof(float);
    stack_.assign(size_t(p.depth) * 3 + 3, 0);
    request_ = std::make_unique<SampleRequest>();
    // Literals are copied to every lane once, here. No run refreshes them, so their slots have to
    // stay unwritten for the life of the machine.
    for (size_t i = 0; i < p.blob.literals.size(); ++i)
        for (uint32_t c = 0; c < 4; ++c)
            std::fill_n(regs_ + (p.literalSlot + i) * kSlotFloats + c * kLanes, kLanes,
                        p.blob.literals[i][c]);
}

Machine::~Machine() = default;

// Copies the constants the program's ranges name into their registers, so the caller's arrays are
// not needed after the call. The values stay until the next call and serve any number of runs.
void Machine::setConstants(const Constants& k) {
    const ProgramImpl& p = *program_->impl_;
    for (const ConstRange& r : p.ranges) {
        for (uint32_t n = 0; n < r.count; ++n) {
            const uint32_t reg = r.first + n;
            // The zeros stand when the array is null or the register lies past the count given.
            // With floatCount 4, a range covering c2 to c5 gets c2 and c3 from the caller and
            // zeros for c4 and c5.
            MachineWord words[4] = {0, 0, 0, 0};
            if (r.file == File::Const && k.floats && reg < k.floatCount) {
                std::memcpy(words, k.floats[reg], sizeof(words));
            } else if (r.file == File::IntConst && k.ints && reg < k.intCount) {
                std::memcpy(words, k.ints[reg], sizeof(words));
            } else if (r.file == File::BoolConst && k.bools && reg < k.boolCount) {
                // Any nonzero bool becomes exactly 1, and it goes to all four components, so the
                // swizzle of the operand does not matter.
                const uint32_t b = k.bools[reg] != 0 ? 1 : 0;
                words[0] = words[1] = words[2] = words[3] = b;
            }
            // Written as words, so the bits of int constants reach the float storage unchanged.
            auto* slot = reinterpret_cast<MachineWord*>(regs_ + (r.slot + n) * kSlotFloats);
            for (uint32_t c = 0; c < 4; ++c)
                std::fill_n(slot + c * kLanes, kLanes, words[c]);
        }
    }
}

// Points at kLanes consecutive floats, one per lane, for the caller to fill before a run; null for
// a register or component the program does not have. Registers keep their contents between runs,
// so lanes that are not refilled hold old values.
float* Machine::input(uint32_t reg, uint32_t component) {
    const ProgramImpl& p = *program_->impl_;
    if (reg >= p.blob.inputs.size() || component > 3)
        return nullptr;
    return regs_ + (p.inputSlot + reg) * kSlotFloats + component * kLanes;
}

// The values belong to the last run and are overwritten by the next one, so copy them out before
// running again.
const float* Machine::output(uint32_t reg, uint32_t component) const {
    const ProgramImpl& p = *program_->impl_;
    if (reg >= p.blob.outputs.size() || component > 3)
        return nullptr;
    return regs_ + (p.outputSlot + reg) * kSlotFloats + component * kLanes;
}

// Gives the place recorded in the program's copied table for an output component, as an offset
// from regs_. Null when the program has neither copies nor a first read, or when there is no such
// output.
const float* Machine::copySource(uint32_t reg, uint32_t component) const {
    const ProgramImpl& p = *program_->impl_;
    if (!(p.copies || p.readsFirst) || reg >= p.blob.outputs.size() || component > 3)
        return nullptr;
    return regs_ + p.copied[size_t(reg) * 4 + component];
}

// Up to four vertices use the narrow version of the loop. A count of 0 is raised to 1. For 3
// vertices, run<4>(3) computes four lanes but counts only the first three as running.
void Machine::runVertices(uint32_t count) {
    count = std::clamp<uint32_t>(count, 1, kLanes);
    if (count <= 4)
        run<4>(count);
    else
        run<kLanes>(count);
}

// Returns one bit per lane, set where the pixel was killed; quad q has bits 4q to 4q + 3. The quad
// count is clamped to at least 1.
uint32_t Machine::runQuads(uint32_t quads) {
    quads = std::clamp<uint32_t>(quads, 1, kLanes / 4);
    return quads == 1 ? run<4>(4) : run<kLanes>(quads * 4);
}

// Performs the read described by the program's read fields without stepping through any
// instruction, and leaves the result in the register at readSlot. Its coordinates must be in their
// registers already. It does nothing for a program without such a read.
void Machine::runRead(uint32_t quads) {
    const ProgramImpl& p = *program_->impl_;
    if (!p.readsFirst)
        return;
    quads = std::clamp<uint32_t>(quads, 1, kLanes / 4);
    // As runQuads runs the read: over 4 lanes for one quad, else over all.
    const uint32_t n = quads == 1 ? 4 : kLanes;
    const uint32_t lanes = quads * 4;
    SampleRequest& q = *request_;
    q.unit = p.readUnit;
    q.kind = TextureKind(p.readKind);
    q.lod = LodSource::Gradients;
    q.lanes = lanes;
    q.mask = (1u << lanes) - 1;
    const uint32_t used = p.readUsed;
    for (uint32_t c = 0; c < used; ++c) {
        // Sizes the compiler knows: moves in registers rather than a call.
        if (n == kLanes)
            std::memcpy(q.coord[c], regs_ + p.readCoord[c], kLanes * sizeof(float));
        else
            std::memcpy(q.coord[c], regs_ + p.readCoord[c], 4 * sizeof(float));
    }
    // Clears only coordinates the previous read used and this one does not: a 2D read after a cube
    // read zeroes the third. texture() keeps the same bookkeeping, so either may follow the other.
    for (uint32_t c = used; c < requestCoords_; ++c)
        std::fill_n(q.coord[c], kLanes, 0.0f);
    requestCoords_ = used;
    if (requestLevel_)
        std::fill_n(q.level, kLanes, 0.0f);
    requestLevel_ = false;
    // Without gradients to derive, the count passed is 0, and whatever an earlier read left in ddx
    // and ddy is cleared.
    const bool derived = !sampler_ || sampler_->needsGradients(q.unit);
    machineGradients(q, derived ? used : 0, requestGradients_, n);
    requestGradients_ = derived ? used : 0;
    float* const at = regs_ + size_t(p.readSlot) * kSlotFloats;
    if (sampler_) {
        // The four components of a slot lie kLanes floats apart, so a register can be passed as
        // the sampler's result array.
        sampler_->sample(q, reinterpret_cast<float(*)[kLanes]>(at));
        return;
    }
    // With no sampler the read gives 0, 0, 0, 1, as texture() does.
    for (uint32_t c = 0; c < 4; ++c)
        std::fill_n(at + c * kLanes, n, c == 3 ? 1.0f : 0.0f);
}

// N is the number of lanes computed, lanes the number that count. Lanes from lanes up to N are
// computed along with their group of four but are in no mask, so they cannot run a branch, be
// killed or keep a loop going. Returns the mask of killed lanes.
template <uint32_t N>
uint32_t Machine::run(uint32_t lanes) {
    const ProgramImpl& p = *program_->impl_;
    float* const R = regs_;
    const uint32_t all = (1u << lanes) - 1;
    // cur is the set of running lanes and always a subset of all. killed only collects; killed
    // lanes stay in cur and go on computing.
    uint32_t cur = all, killed = 0;
    uint32_t* const stack = stack_.data();
    alignas(64) float dstTmp[4][kLanes];
    alignas(64) float srcTmp[3][4][kLanes];
    const DecodedInst* const code = p.code.data();
    const size_t end = p.code.size();
    const DecodedInst* ip = nullptr;
    bool direct = true;

    // Component c of source s (relative operands gathered lane by lane).
    // Read for every component of every operation: taken in place, with the
    // gathering of relative operands a call of its own.
    auto gather = [&](uint32_t s, uint32_t c) __attribute__((noinline))->const float* {
        // Each lane may address another element. The element number is compared as unsigned, so a
        // negative one counts as very large and reads 0 like any other out of range. The stride
        // here is in floats: with e = 3, lane l reads base[3 * stride + l], the same lane three
        // elements on.
        const DecodedOperand& o = ip->src[s];
        auto* t = reinterpret_cast<MachineWord*>(srcTmp[s][c]);
        const auto* a = reinterpret_cast<const MachineWord*>(R + o.addr);
        const auto* base = reinterpret_cast<const MachineWord*>(R + o.off[c]);
        for (uint32_t l = 0; l < N; ++l) {
            const uint32_t e = a[l];
            t[l] = e < o.count ? base[e * o.stride + l] : 0;
        }
        return srcTmp[s][c];
    };
    auto src = [&](uint32_t s, uint32_t c) __attribute__((always_inline))->const float* {
        const DecodedOperand& o = ip->src[s];
        // A plain operand is returned as a pointer into the registers, not a copy, so it can be
        // the very memory the instruction writes.
        if (__builtin_expect(!o.rel, 1))
            return R + o.off[c];
        return gather(s, c);
    };
    // Either the destination register itself or a buffer that commit() copies later. Operations
    // have to write through this and must fill all N lanes, since the in-place case has no mask.
    auto dst = [&](uint32_t c) __attribute__((always_inline))->float* {
        return direct ? R + ip->dst.off[c] : dstTmp[c];
    };
    // Writes what was made apart.
    auto commit = [&]() {
        if (direct)
            return;
        // Unmasked writes reach every lane of the batch, even with cur empty, but not the lanes
        // past it.
        const uint32_t lanesOn = (ip->flags & kDecodedUnmasked) ? all : cur;
        const DecodedOperand& o = ip->dst;
        const auto* a = reinterpret_cast<const MachineWord*>(R + o.addr);
        for (uint32_t c = 0; c < 4; ++c) {
            if (!(ip->mask >> c & 1))
                continue;
            const auto* t = reinterpret_cast<const MachineWord*>(dstTmp[c]);
            auto* d = reinterpret_cast<MachineWord*>(R + o.off[c]);
            for (uint32_t l = 0; l < N; ++l) {
                if (!(lanesOn >> l & 1))
                    continue;
                if (!o.rel) {
                    // The destination's element number is read per lane as well; a lane whose
                    // number is not below count writes nothing.
                    d[l] = t[l];
                } else if (a[l] < o.count) {
                    d[a[l] * o.stride + l] = t[l];
                }
            }
        }
    };
    // Componentwise operations over groups of four lanes.
    auto vec1 = [&](auto fn) {
        // Components are finished one after the other, so in place the result for x is stored
        // before the source of y is read. For a move of r0.yx to r0.xy that would hand the new x
        // to y; such instructions need the side buffer.
        for (uint32_t c = 0; c < 4; ++c)
            if (ip->mask >> c & 1) {
                const float* a = src(0, c);
                float* d = dst(c);
                for (uint32_t g = 0; g < N; g += 4)
                    machineStore(d + g, fn(a + g));
            }
    };
    auto vec2 = [&](auto fn) {
        for (uint32_t c = 0; c < 4; ++c)
            if (ip->mask >> c & 1) {
                const float* a = src(0, c);
                const float* b = src(1, c);
                float* d = dst(c);
                for (uint32_t g = 0; g < N; g += 4)
                    machineStore(d + g, fn(a + g, b + g));
            }
    };
    auto vec3 = [&](auto fn) {
        for (uint32_t c = 0; c < 4; ++c)
            if (ip->mask >> c & 1) {
                const float* a = src(0, c);
                const float* b = src(1, c);
                const float* e = src(2, c);
                float* d = dst(c);
                for (uint32_t g = 0; g < N; g += 4)
                    machineStore(d + g, fn(a + g, b + g, e + g));
            }
    };
    // Lane by lane (library functions).
    auto lane1 = [&](auto fn) {
        // The function also runs for lanes that are not running, on whatever their registers hold,
        // so fn has to accept every float.
        for (uint32_t c = 0; c < 4; ++c)
            if (ip->mask >> c & 1) {
                const float* a = src(0, c);
                float* d = dst(c);
                for (uint32_t l = 0; l < N; ++l)
                    d[l] = fn(a[l]);
            }
    };
    auto lane2 = [&](auto fn) {
        for (uint32_t c = 0; c < 4; ++c)
            if (ip->mask >> c & 1) {
                const float* a = src(0, c);
                const float* b = src(1, c);
                float* d = dst(c);
                for (uint32_t l = 0; l < N; ++l)
                    d[l] = fn(a[l], b[l]);
            }
    };
    // For operations with no plain vector form; fn has to be defined for every pair of ints, since
    // lanes that do not run are computed too.
    auto int2 = [&](auto fn) {
        for (uint32_t c = 0; c < 4; ++c)
            if (ip->mask >> c & 1) {
                const auto* a = reinterpret_cast<const MachineInt*>(src(0, c));
                const auto* b = reinterpret_cast<const MachineInt*>(src(1, c));
                auto* d = reinterpret_cast<MachineInt*>(dst(c));
                for (uint32_t l = 0; l < N; ++l)
                    d[l] = fn(a[l], b[l]);
            }
    };
    // The sums are complete before the first component is written, so a destination that is also a
    // source does not disturb them. Products are added from x onwards, which fixes how the result
    // rounds.
    auto dot = [&](uint32_t n) __attribute__((always_inline)) {
        alignas(16) float sum[kLanes];
        // R is only a valid placeholder for the components a shorter product leaves out; the loops
        // below stop at n.
        const float* a[4] = {R, R, R, R};
        const float* b[4] = {R, R, R, R};
        for (uint32_t k = 0; k < n; ++k) {
            a[k] = src(0, k);
            b[k] = src(1, k);
        }
        for (uint32_t g = 0; g < N; g += 4) {
            MachineVF s = machineLoadF(a[0] + g) * machineLoadF(b[0] + g);
            for (uint32_t k = 1; k < n; ++k)
                s = s + machineLoadF(a[k] + g) * machineLoadF(b[k] + g);
            machineStore(sum + g, s);
        }
        for (uint32_t c = 0; c < 4; ++c)
            if (ip->mask >> c & 1)
                std::memcpy(dst(c), sum, N * sizeof(float));
    };
    // Uses the values of all four lanes of a quad, running or not. Both lanes of a row (or column)
    // get the same difference.
    auto derivative = [&](bool dy) {
        for (uint32_t c = 0; c < 4; ++c)
            if (ip->mask >> c & 1) {
                const float* a = src(0, c);
                float* d = dst(c);
                for (uint32_t g = 0; g < N; g += 4) {
                    const float* x = a + g;
                    float r[4];
                    if (!dy) {
                        r[0] = r[1] = x[1] - x[0];
                        r[2] = r[3] = x[3] - x[2];
                    } else {
                        r[0] = r[2] = x[2] - x[0];
                        r[1] = r[3] = x[3] - x[1];
                    }
                    std::memcpy(d + g, r, sizeof(r));
                }
            }
    };
    auto texture = [&]() {
        SampleRequest& q = *request_;
        const uint32_t aux = ip->aux;
        const auto kind = TexKind((aux >> 4) & 3);
        const auto mode = TexMode((aux >> 6) & 7);
        q.unit = aux & 0xF;
        // A plain cast between the two enums, so their values have to stay in the same order.
        q.kind = TextureKind(kind);
        q.lod = mode == TexMode::Lod    ? LodSource::Level
                : mode == TexMode::Bias ? LodSource::Bias
                                        : LodSource::Gradients;
        q.lanes = lanes;
        // Only the running lanes are asked for; their neighbours still supply coordinates for the
        // derivatives.
        q.mask = cur;
        const uint32_t used = kind == TexKind::Tex1D ? 1 : kind == TexKind::Tex2D ? 2 : 3;
        // For a relative operand this is gathered into the buffer of component 3, which the
        // coordinate reads below do not touch, so w stays valid until the division.
        const float* w = src(0, 3);
        for (uint32_t c = 0; c < used; ++c)
            std::memcpy(q.coord[c], src(0, c), N * sizeof(float));
        // The request is reused by every read, so coordinates the last one filled beyond this
        // one's count go back to 0; fields already 0 are not touched again.
        for (uint32_t c = used; c < requestCoords_; ++c)
            std::fill_n(q.coord[c], kLanes, 0.0f);
        requestCoords_ = used;
        const bool level = mode == TexMode::Lod || mode == TexMode::Bias;
        if (level)
            std::memcpy(q.level, w, N * sizeof(float));
        else if (requestLevel_)
            std::fill_n(q.level, kLanes, 0.0f);
        requestLevel_ = level;
        // The division comes before the derivatives, so that these are differences of the
        // projected coordinates.
        if (mode == TexMode::Proj)
            for (uint32_t c = 0; c < used; ++c)
                for (uint32_t l = 0; l < N; ++l)
                    q.coord[c][l] = q.coord[c][l] / w[l];
        // The derivatives of the coordinates across the quads, but for a
        // level given and for a sampler whose reads never look at them.
        const bool derived = mode != TexMode::Lod && mode != TexMode::Grad &&
                             (!sampler_ || sampler_->needsGradients(q.unit));
        const uint32_t gradients = mode == TexMode::Grad || derived ? used : 0;
        if (mode == TexMode::Grad) {
            // Grad takes ddx and ddy from its second and third source rather than from the quads;
            // what is left of an earlier, wider read is cleared as in machineGradients.
            for (uint32_t c = gradients; c < requestGradients_; ++c) {
                std::fill_n(q.ddx[c], kLanes, 0.0f);
                std::fill_n(q.ddy[c], kLanes, 0.0f);
            }
            for (uint32_t c = 0; c < used; ++c) {
                std::memcpy(q.ddx[c], src(1, c), N * sizeof(float));
                std::memcpy(q.ddy[c], src(2, c), N * sizeof(float));
            }
        } else {
            machineGradients(q, gradients, requestGradients_, N);
        }
        requestGradients_ = gradients;
        // Every lane of a whole register: the read writes it in place (the
        // lanes past the batch's hold what they held; nothing reads them).
        if (sampler_ && direct && cur == all && ip->mask == 0xF) {
            sampler_->sample(q, reinterpret_cast<float(*)[kLanes]>(R + ip->dst.off[0]));
            return;
        }
        // Starts at 0 because the sampler is not called when no lane runs, yet an unmasked read
        // still stores its result.
        alignas(64) float out[4][kLanes] = {};
        if (!sampler_)
            std::fill_n(out[3], kLanes, 1.0f);
        else if (q.mask)
            sampler_->sample(q, out);
        for (uint32_t c = 0; c < 4; ++c)
            if (ip->mask >> c & 1)
                std::memcpy(dst(c), out[c], N * sizeof(float));
    };
    // Condition of a flow instruction: the lanes where src.x is not 0 (or
    // is 0 with the sense bit).
    auto test = [&]() -> uint32_t {
        // Compares words, not floats: only all bits zero counts as 0.
        const auto* a = reinterpret_cast<const MachineWord*>(src(0, 0));
        uint32_t m = 0;
        for (uint32_t l = 0; l < N; ++l)
            m |= uint32_t(a[l] != 0) << l;
        // Inverting also sets the bits above the batch, which the last step drops. For 3 lanes
        // with m = 101, the inverse cut to 111 leaves 010.
        if (ip->aux & kAuxWhenZero)
            m = ~m;
        return m & all;
    };
    // Lanes `gone` leave every construct above `target` and the target's
    // running set.
    auto leave = [&](uint32_t gone, uint32_t target, uint32_t top, bool breaking) {
        // Both words of the inner constructs lose the lanes, or an ENDIF or ELSE on the way out
        // would bring them back. Say lane 0 breaks from an IF (entry 1) in a loop (entry 0): it
        // goes from stack[3], stack[4] and stack[1], but stays in stack[0], which ENDLOOP
        // restores.
        for (uint32_t k = target + 1; k < top; ++k) {
            stack[3 * k] &= ~gone;
            stack[3 * k + 1] &= ~gone;
        }
        // A continue leaves the target's second word alone, and CONT takes the lanes back from
        // there.
        if (breaking)
            stack[3 * target + 1] &= ~gone;
        cur &= ~gone;
    };

    size_t pc = 0;
    while (pc < end) {
        ip = &code[pc++];
        // In place only when every lane of the batch is to be written and the decoder saw no
        // hazard. The in-place path ignores rel and overwrites sources as it goes, so the decoder
        // has to flag relative destinations and overlaps that a component-by-component write would
        // spoil.
        direct = !(ip->flags & kDecodedHazard) && ((ip->flags & kDecodedUnmasked) || cur == all);
        // Cases that break go on to commit(). Flow, KILL and DISCARD have no result and use
        // continue; a new operation with a destination has to break, or its buffered result is
        // lost.
        switch (ip->op) {
            case Op::Mov:
                // Moves words, so ints and NaN bits pass through unchanged.
                vec1([](const float* a) { return machineLoadU(a); });
                break;
            case Op::Add:
                vec2([](const float* a, const float* b) {
                    return machineLoadF(a) + machineLoadF(b);
                });
                break;
            case Op::Sub:
                vec2([](const float* a, const float* b) {
                    return machineLoadF(a) - machineLoadF(b);
                });
                break;
            case Op::Mul:
                vec2([](const float* a, const float* b) {
                    return machineLoadF(a) * machineLoadF(b);
                });
                break;
            case Op::Div:
                vec2([](const float* a, const float* b) {
                    return machineLoadF(a) / machineLoadF(b);
                });
                break;
            case Op::Mad:
                vec3([](const float* a, const float* b, const float* e) {
                    const MachineVF prod = machineLoadF(a) * machineLoadF(b);
                    return prod + machineLoadF(e);
                });
                break;
            case Op::Min:
                vec2([](const float* a, const float* b) {
                    const MachineVF x = machineLoadF(a), y = machineLoadF(b);
                    // If x is NaN, y is taken; if y is NaN, y < x is false and x stays. Equal
                    // values give x, so the minimum of 0 and -0 depends on the order of the
                    // operands.
                    return machineSelect((y < x) | (x != x), y, x);
                });
                break;
            case Op::Max:
                vec2([](const float* a, const float* b) {
                    const MachineVF x = machineLoadF(a), y = machineLoadF(b);
                    return machineSelect((y > x) | (x != x), y, x);
                });
                break;
            case Op::Fmod:
                lane2([](float a, float b) { return std::fmod(a, b); });
                break;
            case Op::Neg:
                vec1([](const float* a) { return -machineLoadF(a); });
                break;
            case Op::Abs:
                // Clears the sign bit, so -0 becomes 0 and a NaN stays a NaN.
                vec1([](const float* a) { return machineLoadU(a) & 0x7FFFFFFFu; });
                break;
            case Op::Floor:
                lane1([](float a) { return std::floor(a); });
                break;
            case Op::Ceil:
                lane1([](float a) { return std::ceil(a); });
                break;
            case Op::Frc:
                // -0.25 gives 0.75. A tiny negative input such as -1e-10 rounds to exactly 1, so
                // the result is not strictly below 1.
                lane1([](float a) { return a - std::floor(a); });
                break;
            case Op::Sqrt:
                lane1([](float a) { return std::sqrt(a); });
                break;
            case Op::Rsq:
                // 0 gives infinity and a negative input NaN; neither is caught here.
                lane1([](float a) { return 1.0f / std::sqrt(a); });
                break;
            case Op::Exp:
                lane1([](float a) { return std::exp(a); });
                break;
            case Op::Exp2:
                lane1([](float a) { return std::exp2(a); });
                break;
            case Op::Log:
                lane1([](float a) { return std::log(a); });
                break;
            case Op::Log2:
                lane1([](float a) { return std::log2(a); });
                break;
            case Op::Sin:
                lane1([](float a) { return std::sin(a); });
                break;
            case Op::Cos:
                lane1([](float a) { return std::cos(a); });
                break;
            case Op::Tan:
                lane1([](float a) { return std::tan(a); });
                break;
            case Op::Asin:
                lane1([](float a) { return std::asin(a); });
                break;
            case Op::Acos:
                lane1([](float a) { return std::acos(a); });
                break;
            case Op::Atan:
                lane1([](float a) { return std::atan(a); });
                break;
            case Op::Atan2:
                lane2([](float a, float b) { return std::atan2(a, b); });
                break;
            case Op::Pow:
                lane2([](float a, float b) { return std::pow(a, b); });
                break;
            case Op::Sat:
                lane1([](float a) { return machineSat(a); });
                break;
            case Op::Dp2:
            case Op::Dp3:
            case Op::Dp4:
                // Dp2, Dp3 and Dp4 have to stay adjacent in Op: Dp4 gives 2 + 2 = 4 components.
                dot(uint32_t(ip->op) - uint32_t(Op::Dp2) + 2);
                break;
            case Op::Lt:
                vec2([](const float* a, const float* b) {
                    return machineBool(machineLoadF(a) < machineLoadF(b));
                });
                break;
            case Op::Ge:
                vec2([](const float* a, const float* b) {
                    // Not the inverse of Lt: with a NaN operand, Lt, Ge and Eq all give 0, while
                    // Ne gives 1.
                    return machineBool(machineLoadF(a) >= machineLoadF(b));
                });
                break;
            case Op::Eq:
                vec2([](const float* a, const float* b) {
                    return machineBool(machineLoadF(a) == machineLoadF(b));
                });
                break;
            case Op::Ne:
                vec2([](const float* a, const float* b) {
                    return machineBool(machineLoadF(a) != machineLoadF(b));
                });
                break;
            case Op::Ftoi:
                for (uint32_t c = 0; c < 4; ++c)
                    if (ip->mask >> c & 1) {
                        const float* a = src(0, c);
                        auto* d = reinterpret_cast<MachineInt*>(dst(c));
                        for (uint32_t l = 0; l < N; ++l)
                            d[l] = floatToInt(a[l]);
                    }
                break;
            case Op::Itof:
                vec1([](const float* a) {
                    // Ints beyond 24 bits of precision are rounded: 16777217 becomes 16777216.
                    return __builtin_convertvector(machineLoadI(a), MachineVF);
                });
                break;
            case Op::Iadd:
                vec2([](const float* a, const float* b) {
                    // Added as unsigned so that overflow wraps: 2147483647 + 1 gives -2147483648.
                    // Subtraction, multiplication and negation do the same.
                    return machineLoadU(a) + machineLoadU(b);
                });
                break;
            case Op::Isub:
                vec2([](const float* a, const float* b) {
                    return machineLoadU(a) - machineLoadU(b);
                });
                break;
            case Op::Imul:
                vec2([](const float* a, const float* b) {
                    return machineLoadU(a) * machineLoadU(b);
                });
                break;
            case Op::Idiv:
                int2([](int32_t a, int32_t b) { return machineIdiv(a, b); });
                break;
            case Op::Imod:
                int2([](int32_t a, int32_t b) { return machineImod(a, b); });
                break;
            case Op::Ineg:
                vec1([](const float* a) { return 0u - machineLoadU(a); });
                break;
            case Op::Imin:
                int2([](int32_t a, int32_t b) { return b < a ? b : a; });
                break;
            case Op::Imax:
                int2([](int32_t a, int32_t b) { return b > a ? b : a; });
                break;
            case Op::Ilt:
                vec2([](const float* a, const float* b) {
                    return machineBool(machineLoadI(a) < machineLoadI(b));
                });
                break;
            case Op::Ige:
                vec2([](const float* a, const float* b) {
                    return machineBool(machineLoadI(a) >= machineLoadI(b));
                });
                break;
            case Op::Ieq:
                vec2([](const float* a, const float* b) {
                    return machineBool(machineLoadI(a) == machineLoadI(b));
                });
                break;
            case Op::Ine:
                vec2([](const float* a, const float* b) {
                    return machineBool(machineLoadI(a) != machineLoadI(b));
                });
                break;
            case Op::Not:
                vec1([](const float* a) { return machineBool(machineLoadI(a) == 0); });
                break;
            case Op::And:
                vec2([](const float* a, const float* b) {
                    // Each side is tested against 0 before they are combined; a bitwise and of,
                    // say, 2 and 1 would give 0.
                    return machineBool((machineLoadI(a) != 0) & (machineLoadI(b) != 0));
                });
                break;
            case Op::Or:
                vec2([](const float* a, const float* b) {
                    return machineBool((machineLoadI(a) != 0) | (machineLoadI(b) != 0));
                });
                break;
            case Op::Select:
                vec3([](const float* a, const float* b, const float* e) {
                    // The condition is tested as an int and the values are picked as bits, so one
                    // operation serves floats, ints and bools.
                    const MachineVI m = machineLoadI(a) != 0;
                    return (machineLoadI(b) & m) | (machineLoadI(e) & ~m);
                });
                break;
            case Op::Dsx:
            case Op::Dsy:
                derivative(ip->op == Op::Dsy);
                break;
            case Op::Tex:
                texture();
                break;
            case Op::Kill:
                for (uint32_t c = 0; c < 4; ++c)
                    if (ip->mask >> c & 1) {
                        const float* a = src(0, c);
                        for (uint32_t l = 0; l < N; ++l)
                            if (a[l] < 0.0f)
                                killed |= (1u << l) & cur;
                    }
                continue;
            case Op::Discard:
                // The lanes go on running, so their values remain available to the quad's
                // derivatives.
                killed |= cur;
                continue;
            case Op::If: {
                uint32_t* e = stack + 3 * ip->entry;
                // Both words are stored before any jump, because ELSE and ENDIF read them even
                // when the branch itself was skipped.
                e[0] = cur;
                e[1] = cur & test();
                cur = e[1];
                if (!cur)
                    pc = ip->jump;
                continue;
            }
            case Op::Else: {
                const uint32_t* e = stack + 3 * ip->entry;
                // With e[0] = 1111 and e[1] = 0011 this gives 1100. If lane 0 broke out of the
                // first branch, leave() took it from both words, 1110 and 0010, and the result is
                // still 1100.
                cur = e[0] & ~e[1];
                if (!cur)
                    pc = ip->jump;
                continue;
            }
            case Op::Endif:
            case Op::Endblock:
                // Takes back the lanes that entered, less those that left for a construct further
                // out. Lanes that broke out of this very BLOCK are still in the first word and run
                // again.
                cur = stack[3 * ip->entry];
                continue;
            case Op::Loop:
            case Op::Block: {
                uint32_t* e = stack + 3 * ip->entry;
                e[0] = e[1] = cur;
                e[2] = 0;
                // Only a LOOP is skipped when no lane runs; a BLOCK is stepped through, and
                // unmasked writes in it still take effect.
                if (!cur && ip->op == Op::Loop)
                    pc = ip->jump;
                continue;
            }
            case Op::Cont:
                // The second word holds the lanes still in the loop: those that reached this point
                // and those that continued, but not those that broke out.
                cur = stack[3 * ip->entry + 1];
                continue;
            case Op::Endloop: {
                uint32_t* e = stack + 3 * ip->entry;
                cur = e[1];
                // e[2] counts finished iterations. After the last one allowed it reaches
                // kMaxLoopIterations and the loop ends even if lanes remain.
                if (cur && ++e[2] < kMaxLoopIterations)
                    pc = ip->jump;
                else
                    cur = e[0];
                continue;
            }
            case Op::Break:
            case Op::Breakc:
            case Op::Continue:
            case Op::Continuec: {
                const bool conditional = ip->op == Op::Breakc || ip->op == Op::Continuec;
                // Masked with cur because test() also looks at lanes that are not running.
                const uint32_t gone = cur & (conditional ? test() : all);
                if (!gone)
                    continue;
                leave(gone, ip->entry, ip->top, ip->op == Op::Break || ip->op == Op::Breakc);
                // Skips ahead only once nobody is left; otherwise the remaining lanes carry on
                // with the next instruction.
                if (!cur)
                    pc = ip->jump;
                continue;
            }
            case Op::Count:
                continue;
        }
        commit();
    }
    return killed & all;
}

// The body of the template is in this file, so both widths in use are instantiated here.
template uint32_t Machine::run<4>(uint32_t);
template uint32_t Machine::run<kLanes>(uint32_t);

// ---------------------------------------------------------------------------
// Test helpers

VertexRun runVertex(const std::vector<uint8_t>& blob, const Constants& constants,
                    const std::vector<std::vector<Float4>>& inputs, Sampler* sampler) {
    VertexRun out;
    std::shared_ptr<const Program> program = Program::load(blob.data(), blob.size());
    if (!program || program->stage() != shader::Stage::Vertex)
        return out;
    Machine m(program);
    m.setConstants(constants);
    m.setSampler(sampler);
    const size_t nIn = program->blob().inputs.size(), nOut = program->blob().outputs.size();
    for (size_t first = 0; first < inputs.size(); first += kLanes) {
        const size_t count = std::min<size_t>(kLanes, inputs.size() - first);
        // Registers a vertex does not supply are set to 0 explicitly, because the lanes still hold
        // the inputs of the batch before. r stays below nIn and c below 4, so input() does not
        // return null.
        for (size_t v = 0; v < count; ++v)
            for (uint32_t r = 0; r < nIn; ++r)
                for (uint32_t c = 0; c < 4; ++c)
                    m.input(r, c)[v] =
                        r < inputs[first + v].size() ? inputs[first + v][r][c] : 0.0f;
        m.runVertices(uint32_t(count));
        // Has to happen before the next batch, which overwrites the output registers. Outputs are
        // appended in the order of the input vertices.
        for (size_t v = 0; v < count; ++v) {
            std::vector<Float4> o(nOut);
            for (uint32_t r = 0; r < nOut; ++r)
                for (uint32_t c = 0; c < 4; ++c)
                    o[r][c] = m.output(r, c)[v];
            out.outputs.push_back(o);
        }
    }
    out.ok = true;
    return out;
}

// Runs a single quad: entries 0 and 1 of inputs are the top row, 2 and 3 the bottom row, as the
// derivatives expect.
PixelRun runPixel(const std::vector<uint8_t>& blob, const Constants& constants,
                  const std::array<std::vector<Float4>, 4>& inputs, Sampler* sampler) {
    PixelRun out;
    std::shared_ptr<const Program> program = Program::load(blob.data(), blob.size());
    if (!program || program->stage() != shader::Stage::Pixel)
        return out;
    Machine m(program);
    m.setConstants(constants);
    m.setSampler(sampler);
    const size_t nIn = program->blob().inputs.size(), nOut = program->blob().outputs.size();
    for (uint32_t l = 0; l < 4; ++l)
        for (uint32_t r = 0; r < nIn; ++r)
            for (uint32_t c = 0; c < 4; ++c)
                m.input(r, c)[l] = r < inputs[l].size() ? inputs[l][r][c] : 0.0f;
    // Bit l is set when lane l was killed. Its outputs are still copied below, so the caller has
    // to check the bit before using them.
    out.discarded = m.runQuads(1);
    for (uint32_t l = 0; l < 4; ++l) {
        out.outputs[l].resize(nOut);
        for (uint32_t r = 0; r < nOut; ++r)
            for (uint32_t c = 0; c < 4; ++c)
                out.outputs[l][r][c] = m.output(r, c)[l];
    }
    out.ok = true;
    return out;
}

}  // namespace plat::gfx::vm
