// Checking and decoding the code of a program blob.
#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/gfx/vm/program_impl.h"

namespace plat::gfx::vm {

namespace {

using ProgramClass = OpClass;

// Rows are looked up by the numeric value of Op, so their order must follow that enum exactly.
// Each row gives the name, how many source operands follow in the code, whether a destination
// operand comes before them, and the class that decides stage limits and hazard handling. The
// count for "tex" is only the usual one: programParse raises it to 3 for the Grad mode.
constexpr OpInfo kProgramOps[] = {
    {"mov", 1, true, ProgramClass::Componentwise},
    {"add", 2, true, ProgramClass::Componentwise},
    {"sub", 2, true, ProgramClass::Componentwise},
    {"mul", 2, true, ProgramClass::Componentwise},
    {"div", 2, true, ProgramClass::Componentwise},
    {"mad", 3, true, ProgramClass::Componentwise},
    {"min", 2, true, ProgramClass::Componentwise},
    {"max", 2, true, ProgramClass::Componentwise},
    {"fmod", 2, true, ProgramClass::Componentwise},
    {"neg", 1, true, ProgramClass::Componentwise},
    {"abs", 1, true, ProgramClass::Componentwise},
    {"floor", 1, true, ProgramClass::Componentwise},
    {"ceil", 1, true, ProgramClass::Componentwise},
    {"frc", 1, true, ProgramClass::Componentwise},
    {"sqrt", 1, true, ProgramClass::Componentwise},
    {"rsq", 1, true, ProgramClass::Componentwise},
    {"exp", 1, true, ProgramClass::Componentwise},
    {"exp2", 1, true, ProgramClass::Componentwise},
    {"log", 1, true, ProgramClass::Componentwise},
    {"log2", 1, true, ProgramClass::Componentwise},
    {"sin", 1, true, ProgramClass::Componentwise},
    {"cos", 1, true, ProgramClass::Componentwise},
    {"tan", 1, true, ProgramClass::Componentwise},
    {"asin", 1, true, ProgramClass::Componentwise},
    {"acos", 1, true, ProgramClass::Componentwise},
    {"atan", 1, true, ProgramClass::Componentwise},
    {"atan2", 2, true, ProgramClass::Componentwise},
    {"pow", 2, true, ProgramClass::Componentwise},
    {"sat", 1, true, ProgramClass::Componentwise},
    {"dp2", 2, true, ProgramClass::Dot},
    {"dp3", 2, true, ProgramClass::Dot},
    {"dp4", 2, true, ProgramClass::Dot},
    {"lt", 2, true, ProgramClass::Componentwise},
    {"ge", 2, true, ProgramClass::Componentwise},
    {"eq", 2, true, ProgramClass::Componentwise},
    {"ne", 2, true, ProgramClass::Componentwise},
    {"ftoi", 1, true, ProgramClass::Componentwise},
    {"itof", 1, true, ProgramClass::Componentwise},
    {"iadd", 2, true, ProgramClass::Componentwise},
    {"isub", 2, true, ProgramClass::Componentwise},
    {"imul", 2, true, ProgramClass::Componentwise},
    {"idiv", 2, true, ProgramClass::Componentwise},
    {"imod", 2, true, ProgramClass::Componentwise},
    {"ineg", 1, true, ProgramClass::Componentwise},
    {"imin", 2, true, ProgramClass::Componentwise},
    {"imax", 2, true, ProgramClass::Componentwise},
    {"ilt", 2, true, ProgramClass::Componentwise},
    {"ige", 2, true, ProgramClass::Componentwise},
    {"ieq", 2, true, ProgramClass::Componentwise},
    {"ine", 2, true, ProgramClass::Componentwise},
    {"not", 1, true, ProgramClass::Componentwise},
    {"and", 2, true, ProgramClass::Componentwise},
    {"or", 2, true, ProgramClass::Componentwise},
    {"select", 3, true, ProgramClass::Componentwise},
    {"dsx", 1, true, ProgramClass::Derivative},
    {"dsy", 1, true, ProgramClass::Derivative},
    {"tex", 1, true, ProgramClass::Texture},
    {"kill", 1, false, ProgramClass::Kill},
    {"discard", 0, false, ProgramClass::Kill},
    {"if", 1, false, ProgramClass::Flow},
    {"else", 0, false, ProgramClass::Flow},
    {"endif", 0, false, ProgramClass::Flow},
    {"loop", 0, false, ProgramClass::Flow},
    {"cont", 0, false, ProgramClass::Flow},
    {"endloop", 0, false, ProgramClass::Flow},
    {"block", 0, false, ProgramClass::Flow},
    {"endblock", 0, false, ProgramClass::Flow},
    {"break", 0, false, ProgramClass::Flow},
    {"breakc", 1, false, ProgramClass::Flow},
    {"continue", 0, false, ProgramClass::Flow},
    {"continuec", 1, false, ProgramClass::Flow},
};
// Catches a row that is missing or surplus when Op changes, but not two rows in the wrong order.
static_assert(sizeof(kProgramOps) / sizeof(kProgramOps[0]) == size_t(Op::Count));

// An operand unpacked from its code words but still naming a register by file and index;
// programDecodeOperand turns it into store offsets. The fields from addr on matter only when rel
// is set: addr and addrComp pick the temporary component that holds the run-time index, and count
// positions lie stride registers apart, starting at index.
struct ProgramRawOperand {
    File file = File::Temp;
    uint32_t index = 0;
    uint32_t swizzle = kSwizzleIdentity;
    bool rel = false;
    uint32_t addr = 0;
    uint32_t addrComp = 0;
    uint32_t stride = 0;
    uint32_t count = 0;
};

// One parsed instruction. The entry, top and jump fields are worked out from the nesting, not read
// from the code, and jump counts instructions, not words. A forward jump stays 0 until the
// instruction it leads to has been parsed.
struct ProgramRawInst {
    Op op = Op::Mov;
    uint32_t mask = 0;
    bool unmasked = false;
    uint32_t aux = 0;
    uint32_t sources = 0;
    uint32_t entry = 0;
    uint32_t top = 0;
    uint32_t jump = 0;
    ProgramRawOperand dst;
    ProgramRawOperand src[3];
};

// An IF, LOOP or BLOCK whose end has not been parsed yet. programParse keeps these as a stack, so
// only the last one may be closed or given its ELSE or CONT.
struct ProgramOpen {
    Op kind = Op::If;
    uint32_t pc = 0;
    bool second = false;  // IF: its ELSE seen; LOOP: its CONT seen
    uint32_t elsePc = 0;
    // BREAK and CONTINUE inside this construct (and no deeper one) that
    // empty the mask resume at its next ELSE, ENDIF, CONT, ENDLOOP or
    // ENDBLOCK, where the mask is made again.
    std::vector<uint32_t> wait;
};

// Registers of each file: what the code may name.
struct ProgramFiles {
    // Indexed by File; a register index is valid when it is below the entry.
    uint32_t size[kFileCount];
};

// Takes one word from the code, or three for a relative operand, and moves pos past them. On
// false, pos and out may be half changed, so the caller has to give up on the whole program.
bool programReadOperand(const std::vector<uint32_t>& code, size_t* pos, const ProgramFiles& files,
                        uint32_t temps, bool dest, ProgramRawOperand* out) {
    if (*pos >= code.size())
        return false;
    const uint32_t w = code[(*pos)++];
    const uint32_t file = w & 7;
    // Three bits can hold a number past the last file, so this test must come before the value is
    // used to index files.size.
    if (file >= kFileCount || (w & 0xF000) != 0)
        return false;
    out->file = File(file);
    out->index = w >> 16;
    out->swizzle = (w >> 4) & 0xFF;
    out->rel = (w & kOperandRelative) != 0;
    // A destination chooses its components by the instruction's mask, so a swizzle on it is
    // refused, and only temporaries and outputs can be written. A relative destination is allowed.
    if (dest && (out->swizzle != kSwizzleIdentity ||
                 (out->file != File::Temp && out->file != File::Output)))
        return false;
    // The highest register the operand can reach, so one comparison at the end covers the whole
    // relative span. With index 4, stride 3 and count 5 it is 4 + 3 * 4 = 16, and the file needs
    // at least 17 registers.
    uint64_t last = out->index;
    if (out->rel) {
        if (*pos + 2 > code.size())
            return false;
        const uint32_t a = code[(*pos)++];
        const uint32_t b = code[(*pos)++];
        out->addr = a & 0xFFFF;
        out->addrComp = (a >> 16) & 3;
        out->stride = b & 0xFFFF;
        out->count = b >> 16;
        // The zero cases must be refused here: programDecodeOperand divides by the stride, and
        // count - 1 would wrap around for a count of 0.
        if ((a >> 18) != 0 || out->addr >= temps || out->stride == 0 || out->count == 0)
            return false;
        last += uint64_t(out->stride) * (out->count - 1);
    }
    return last < files.size[file];
}

// Reads and checks the whole code; fills the flow fields of each instruction.
bool programParse(const shader::BlobContents& blob, std::vector<ProgramRawInst>* out,
                  uint32_t* tempsOut, uint32_t* depthOut) {
    const std::vector<uint32_t>& code = blob.code;
    // Word 0 holds the number of temporaries and the instructions start at word 1, which is why
    // one word more than the limit is accepted.
    if (code.empty() || code.size() > kMaxCodeWords + 1)
        return false;
    const uint32_t temps = code[0];
    if (temps > kMaxTemps)
        return false;
    ProgramFiles files{};
    files.size[int(File::Temp)] = temps;
    files.size[int(File::Input)] = uint32_t(blob.inputs.size());
    files.size[int(File::Output)] = uint32_t(blob.outputs.size());
    // A constant index has 16 bits, so every direct one passes. Registers beyond what the machine
    // keeps are not an error: programSlot later sends them to the zero slot. A relative span that
    // runs past 65535 is still refused.
    files.size[int(File::Const)] = 65536;
    files.size[int(File::Literal)] = uint32_t(std::min<size_t>(blob.literals.size(), 65536));
    files.size[int(File::IntConst)] = 65536;
    files.size[int(File::BoolConst)] = 65536;
    const bool pixel = blob.stage == shader::Stage::Pixel;

    std::vector<ProgramOpen> open;
    uint32_t depth = 0;
    size_t pos = 1;
    out->clear();
    while (pos < code.size()) {
        const uint32_t w = code[pos++];
        // The low byte is the opcode, the next four bits the write mask and the upper half aux.
        // Bits 13 to 15 must be clear.
        if ((w & 0xFF) >= uint32_t(Op::Count) || (w & 0xE000) != 0)
            return false;
        ProgramRawInst in;
        in.op = Op(w & 0xFF);
        in.mask = (w >> 8) & 0xF;
        in.unmasked = (w & kInstUnmasked) != 0;
        in.aux = w >> 16;
        const OpInfo& info = opInfo(in.op);
        // The index this instruction will have once it is pushed at the end of the loop. Until
        // then it must not be reached through out, so the cases below write its own fields through
        // in.
        const uint32_t pc = uint32_t(out->size());
        in.sources = info.sources;
        if (in.op == Op::Tex) {
            const uint32_t unit = in.aux & 0xF, kind = (in.aux >> 4) & 3, mode = (in.aux >> 6) & 7;
            if ((in.aux >> 9) != 0 || unit >= kMaxSamplerUnits || mode > uint32_t(TexMode::Grad))
                return false;
            (void)kind;
            // Grad takes two more operands than the table says; reading too few would make the
            // next operand word look like an instruction.
            if (mode == uint32_t(TexMode::Grad))
                in.sources = 3;
            // Outside the pixel stage only the Lod mode is accepted.
            if (!pixel && mode != uint32_t(TexMode::Lod))
                return false;
        } else if (in.op == Op::Break || in.op == Op::Breakc) {
            // The low 12 bits of aux are the number of levels to leave. The kAuxWhenZero flag
            // needs a condition to act on, so the unconditional Break may not carry it.
            if ((in.aux & 0x7000) != 0 || (in.op == Op::Break && (in.aux & kAuxWhenZero)))
                return false;
        } else if (in.op == Op::Continuec) {
            if ((in.aux & ~kAuxWhenZero) != 0)
                return false;
        } else if (in.aux != 0) {
            return false;
        }
        // An instruction with a destination must write at least one component. One without may not
        // be marked unmasked, and its mask must be empty unless it is Kill, which needs at least
        // one component to test.
        if (info.dest ? in.mask == 0 : (in.unmasked || (in.op == Op::Kill) != (in.mask != 0)))
            return false;
        if (!pixel && (info.cls == OpClass::Derivative || info.cls == OpClass::Kill))
            return false;
        if (info.dest && !programReadOperand(code, &pos, files, temps, true, &in.dst))
            return false;
        for (uint32_t s = 0; s < in.sources; ++s)
            if (!programReadOperand(code, &pos, files, temps, false, &in.src[s]))
                return false;

        // Structure.
        auto resolve = [&](ProgramOpen& o) {
            for (uint32_t k : o.wait)
                (*out)[k].jump = pc;
            o.wait.clear();
        };
        auto innermostRegion = [&]() -> ProgramOpen* {
            for (size_t k = open.size(); k-- > 0;)
                if (open[k].kind != Op::If)
                    return &open[k];
            return nullptr;
        };
        switch (in.op) {
            case Op::If:
            case Op::Loop:
            case Op::Block:
                // depth always equals open.size(), so entry is also the position of this construct
                // on the stack. The matching ELSE, CONT and end get the same number, and a BREAK
                // or CONTINUE gets that of the region it leaves or continues.
                in.entry = depth;
                open.emplace_back();
                open.back().kind = in.op;
                open.back().pc = pc;
                if (++depth > kMaxNesting)
                    return false;
                break;
            case Op::Else:
                if (open.empty() || open.back().kind != Op::If || open.back().second)
                    return false;
                open.back().second = true;
                open.back().elsePc = pc;
                (*out)[open.back().pc].jump = pc;
                resolve(open.back());
                in.entry = depth - 1;
                break;
            // With IF at 3, ELSE at 6 and ENDIF at 9, instruction 3 jumps to 6 and 6 jumps to 9.
            // Without the ELSE, 3 jumps straight to 9.
            case Op::Endif:
                if (open.empty() || open.back().kind != Op::If)
                    return false;
                (*out)[open.back().second ? open.back().elsePc : open.back().pc].jump = pc;
                resolve(open.back());
                in.entry = --depth;
                open.pop_back();
                break;
            case Op::Cont:
                // A loop has exactly one CONT: a second is refused here, and ENDLOOP refuses a
                // loop that has none.
                if (open.empty() || open.back().kind != Op::Loop || open.back().second)
                    return false;
                open.back().second = true;
                resolve(open.back());
                in.entry = depth - 1;
                break;
            case Op::Endloop:
            case Op::Endblock: {
                const Op kind = in.op == Op::Endloop ? Op::Loop : Op::Block;
                if (open.empty() || open.back().kind != kind ||
                    (kind == Op::Loop && !open.back().second))
                    return false;
                resolve(open.back());
                (*out)[open.back().pc].jump = pc;
                // The end points back to the first instruction of the body, while the opener was
                // just pointed forward to the end.
                in.jump = open.back().pc + 1;
                in.entry = --depth;
                open.pop_back();
                break;
            }
            case Op::Break:
            case Op::Breakc: {
                const uint32_t levels = in.aux & 0xFFF;
                uint32_t seen = 0;
                size_t k = open.size();
                // Only loops and blocks count as levels. With LOOP, IF, BLOCK, IF open and levels
                // = 2, the search passes the inner IF, counts the BLOCK, passes the other IF and
                // stops at the LOOP with k = 0. If the stack runs out first, k has wrapped around,
                // but seen then differs from levels and k is not used.
                while (k-- > 0)
                    if (open[k].kind != Op::If && ++seen == levels)
                        break;
                if (levels == 0 || seen != levels)
                    return false;
                in.entry = uint32_t(k);
                in.top = depth;
                open.back().wait.push_back(pc);
                break;
            }
            case Op::Continue:
            case Op::Continuec: {
                ProgramOpen* region = innermostRegion();
                // The nearest region that is not an IF must be a loop still before its CONT, so a
                // CONTINUE directly inside a BLOCK is refused even when a loop surrounds that
                // block.
                if (!region || region->kind != Op::Loop || region->second)
                    return false;
                in.entry = uint32_t(region - open.data());
                in.top = depth;
                open.back().wait.push_back(pc);
                break;
            }
            default:
                break;
        }
        out->push_back(in);
        if (out->size() > kMaxCodeWords)
            return false;
    }
    if (!open.empty())
        return false;
    *tempsOut = temps;
    *depthOut = 0;
    // The deepest nesting reached: an IF inside a LOOP has entry 1 and gives 2, and code without
    // constructs gives 0.
    for (const ProgramRawInst& in : *out)
        if (in.op == Op::If || in.op == Op::Loop || in.op == Op::Block)
            *depthOut = std::max(*depthOut, in.entry + 1);
    return true;
}

// Any file other than Const and IntConst gets the bool limit, so ask programIsConst first, as both
// callers do.
uint32_t programConstLimit(File f) {
    return f == File::Const      ? kFloatConstRegisters
           : f == File::IntConst ? kIntConstRegisters
                                 : kBoolConstRegisters;
}

bool programIsConst(File f) {
    return f == File::Const || f == File::IntConst || f == File::BoolConst;
}

// The slot of a register; 0 (the zero slot) for a constant the machine does
// not keep.
uint32_t programSlot(const ProgramImpl& p, File f, uint32_t index) {
    // The store is laid out as the zero slot, temporaries, inputs, outputs, literals and then the
    // merged constant ranges. Constants can only be found once p.ranges is filled; before that
    // they would all resolve to slot 0.
    switch (f) {
        case File::Temp:
            return 1 + index;
        case File::Input:
            return p.inputSlot + index;
        case File::Output:
            return p.outputSlot + index;
        case File::Literal:
            return p.literalSlot + index;
        default:
            for (const ConstRange& r : p.ranges)
                if (r.file == f && index >= r.first && index < r.first + r.count)
                    return r.slot + (index - r.first);
            return 0;
    }
}

DecodedOperand programDecodeOperand(const ProgramImpl& p, const ProgramRawOperand& o) {
    DecodedOperand d;
    const uint32_t slot = programSlot(p, o.file, o.index);
    // Each component gets its own offset, with the swizzle already applied. A swizzle of 0x1B
    // holds 3, 2, 1, 0 from its low bits up, so the four offsets read the register in reverse.
    for (uint32_t c = 0; c < 4; ++c)
        d.off[c] = slot * kSlotFloats + ((o.swizzle >> (2 * c)) & 3) * kLanes;
    if (o.rel) {
        d.rel = true;
        d.addr = (1 + o.addr) * kSlotFloats + o.addrComp * kLanes;
        d.stride = o.stride * kSlotFloats;
        d.count = o.count;
        if (programIsConst(o.file)) {
            const uint32_t limit = programConstLimit(o.file);
            // Keeps only the positions the machine has registers for. If the limit were 256, index
            // 250 with stride 4 and count 10 would give 5 / 4 + 1 = 2, meaning registers 250 and
            // 254. Testing the index first keeps the unsigned subtraction from wrapping.
            d.count = o.index >= limit
                          ? 0
                          : std::min<uint32_t>(o.count, (limit - 1 - o.index) / o.stride + 1);
        }
    }
    return d;
}

uint32_t programOperandSlot(const ProgramImpl& p, const ProgramRawOperand& o) {
    return programSlot(p, o.file, o.index);
}

// Whether the code only moves values (see ProgramImpl::copies), followed
// through the temporaries: each component of the store is known by the
// offset of the value it holds. One plain texture read of moved values into
// a whole register may come among the moves (ProgramImpl::readsFirst): its
// register then holds values of its own.
void programFindCopies(const std::vector<ProgramRawInst>& raw, ProgramImpl& p) {
    // At the start each component stands for itself, holding the value at its own offset. An early
    // return anywhere below leaves the copy fields of p as they were, since they are set only at
    // the end, apart from the read's unit, kind and coordinate count.
    const uint32_t components = p.slots * 4;
    std::vector<uint32_t> value(components);
    for (uint32_t k = 0; k < components; ++k)
        value[k] = (k / 4) * kSlotFloats + (k % 4) * kLanes;
    auto isWritable = [](File f) { return f == File::Temp || f == File::Output; };
    bool read = false;
    uint32_t readSlot = 0, readCoord[3] = {};
    // The value component `at` of the store holds, or ~0u for none that is
    // known (a temporary or output read before it is written holds what an
    // earlier run left; the read's register holds its colour once it ran).
    auto known = [&](uint32_t at) {
        const uint32_t from = value[at / kLanes];
        const uint32_t slot = from / kSlotFloats;
        if (read && slot == readSlot)
            return from;
        // Slot 0 passes, because the zero slot is a known value; the slots from 1 up to the inputs
        // are the temporaries.
        if (slot != 0 && slot < p.inputSlot)
            return ~0u;
        if (slot >= p.outputSlot && slot < p.literalSlot)
            return ~0u;
        return from;
    };
    for (size_t i = 0; i < raw.size(); ++i) {
        const ProgramRawInst& r = raw[i];
        const DecodedInst& d = p.code[i];
        // A second texture read skips this branch and fails the test for Mov below, which ends the
        // search.
        if (r.op == Op::Tex && !read) {
            const auto kind = TexKind((r.aux >> 4) & 3);
            if (TexMode((r.aux >> 6) & 7) != TexMode::Plain || r.mask != 0xF || r.dst.rel ||
                r.src[0].rel || !isWritable(r.dst.file))
                return;
            const uint32_t used = kind == TexKind::Tex1D ? 1 : kind == TexKind::Tex2D ? 2 : 3;
            for (uint32_t c = 0; c < used; ++c) {
                readCoord[c] = known(d.src[0].off[c]);
                if (readCoord[c] == ~0u)
                    return;
            }
            read = true;
            readSlot = d.dst.off[0] / kSlotFloats;
            p.readUnit = r.aux & 0xF;
            p.readKind = uint8_t(kind);
            p.readUsed = used;
            // From here on the register is its own origin, so later moves out of it trace back to
            // the colour just read.
            for (uint32_t c = 0; c < 4; ++c)
                value[d.dst.off[c] / kLanes] = d.dst.off[c];
            continue;
        }
        if (r.op != Op::Mov || r.dst.rel || r.src[0].rel || !isWritable(r.dst.file))
            return;
        // All sources are looked up before any component is updated, so a move that swaps x and y
        // of one register sees the old values of both.
        uint32_t next[4] = {};
        for (uint32_t c = 0; c < 4; ++c) {
            if (!(r.mask >> c & 1))
                continue;
            next[c] = known(d.src[0].off[c]);
            if (next[c] == ~0u)
                return;
        }
        for (uint32_t c = 0; c < 4; ++c)
            if (r.mask >> c & 1)
                value[d.dst.off[c] / kLanes] = next[c];
    }
    p.copies = !read;
    p.readsFirst = read;
    p.readSlot = readSlot;
    std::copy(readCoord, readCoord + 3, p.readCoord);
    // For each output component, the offset where its value comes from. A component that no move
    // wrote still names its own offset.
    p.copied.resize(p.blob.outputs.size() * 4);
    for (size_t k = 0; k < p.copied.size(); ++k)
        p.copied[k] = value[size_t(p.outputSlot) * 4 + k];
}

}  // namespace

// A value outside the enum gets the row of mov, so the reference is valid for any argument.
const OpInfo& opInfo(Op op) { return kProgramOps[size_t(op) < size_t(Op::Count) ? size_t(op) : 0]; }

bool checkCode(const shader::BlobContents& blob) {
    std::vector<ProgramRawInst> raw;
    uint32_t temps = 0, depth = 0;
    return programParse(blob, &raw, &temps, &depth);
}

// With a null out this is only a check. Otherwise out should be freshly made, because ranges are
// appended and discards is only ever switched on. Code that fails to parse leaves out untouched.
bool decodeProgram(const shader::BlobContents& blob, ProgramImpl* out) {
    std::vector<ProgramRawInst> raw;
    uint32_t temps = 0, depth = 0;
    if (!programParse(blob, &raw, &temps, &depth))
        return false;
    if (!out)
        return true;
    ProgramImpl& p = *out;
    p.blob = blob;
    p.temps = temps;
    p.depth = depth;
    p.inputSlot = 1 + temps;
    p.outputSlot = p.inputSlot + uint32_t(blob.inputs.size());
    p.literalSlot = p.outputSlot + uint32_t(blob.outputs.size());
    uint32_t next = p.literalSlot + uint32_t(blob.literals.size());

    // The constant registers the code reads, as merged ranges per file.
    std::vector<std::pair<uint32_t, uint32_t>> spans[3];  // [first, end)
    // Records the registers one source may read, cut off at the machine's limit. A relative
    // operand claims its whole span, including registers the stride skips: index 2, stride 3 and
    // count 4 gives [2, 12).
    auto note = [&](const ProgramRawOperand& o) {
        if (!programIsConst(o.file))
            return;
        const uint32_t limit = programConstLimit(o.file);
        const uint64_t last = o.index + (o.rel ? uint64_t(o.stride) * (o.count - 1) : uint64_t(0));
        if (o.index >= limit)
            return;
        const int k = o.file == File::Const ? 0 : o.file == File::IntConst ? 1 : 2;
        spans[k].push_back({o.index, uint32_t(std::min<uint64_t>(last + 1, limit))});
    };
    for (const ProgramRawInst& in : raw)
        for (uint32_t s = 0; s < in.sources; ++s)
            note(in.src[s]);
    const File kinds[3] = {File::Const, File::IntConst, File::BoolConst};
    for (int k = 0; k < 3; ++k) {
        std::sort(spans[k].begin(), spans[k].end());
        for (size_t i = 0; i < spans[k].size();) {
            uint32_t first = spans[k][i].first, end = spans[k][i].second;
            size_t j = i + 1;
            // Spans that overlap or just touch become one range: [0, 4), [4, 6) and [9, 10) give
            // [0, 6) and [9, 10). A relative operand's span thus stays in consecutive slots, which
            // stepping by a fixed stride through the store depends on.
            while (j < spans[k].size() && spans[k][j].first <= end)
                end = std::max(end, spans[k][j++].second);
            p.ranges.push_back(ConstRange{kinds[k], first, end - first, next});
            next += end - first;
            i = j;
        }
    }
    // Must be set before programFindCopies, which sizes its table by it.
    p.slots = next;

    p.code.resize(raw.size());
    for (size_t i = 0; i < raw.size(); ++i) {
        const ProgramRawInst& r = raw[i];
        DecodedInst& d = p.code[i];
        d.op = r.op;
        d.mask = uint8_t(r.mask);
        d.sources = uint8_t(r.sources);
        d.aux = r.aux;
        d.entry = r.entry;
        d.top = r.top;
        d.jump = r.jump;
        d.flags = r.unmasked ? kDecodedUnmasked : 0;
        p.discards = p.discards || r.op == Op::Kill || r.op == Op::Discard;
        const OpInfo& info = opInfo(r.op);
        if (info.dest) {
            d.dst = programDecodeOperand(p, r.dst);
            for (uint32_t c = 0; c < 4; ++c)
                d.dst.off[c] = programOperandSlot(p, r.dst) * kSlotFloats + c * kLanes;
        }
        // A relative operand's register is known only when the code runs, so any relative operand
        // of an instruction with a destination counts as a possible overlap.
        bool hazard = r.dst.rel;
        for (uint32_t s = 0; s < r.sources; ++s) {
            d.src[s] = programDecodeOperand(p, r.src[s]);
            if (!info.dest)
                continue;
            hazard = hazard || r.src[s].rel;
            if (r.src[s].file != r.dst.file || r.src[s].index != r.dst.index)
                continue;
            // The remaining classes with a destination, dot products and texture reads, do not
            // work component by component, so sharing the register is enough.
            if (info.cls != OpClass::Componentwise && info.cls != OpClass::Derivative) {
                hazard = true;
                continue;
            }
            // Components are written in order: a later one must not read an
            // earlier one's new value.
            for (uint32_t late = 0; late < 4; ++late)
                for (uint32_t early = 0; early < late; ++early)
                    if ((r.mask >> late & 1) && (r.mask >> early & 1) &&
                        ((r.src[s].swizzle >> (2 * late)) & 3) == early)
                        hazard = true;
        }
        // Writing r0.xy from r0.yx is a hazard, since y would read the x just written. Writing
        // r0.xy from r0.yy is not: x reads y before y changes.
        if (hazard)
            d.flags |= kDecodedHazard;
    }
    // Comes last because it works on the decoded offsets and the final slot layout.
    programFindCopies(raw, p);
    return true;
}

// ---------------------------------------------------------------------------
// Program

Program::Program() : impl_(std::make_unique<ProgramImpl>()) {}
// Defaulted here, where ProgramImpl is a complete type, which deleting it through a unique_ptr
// requires.
Program::~Program() = default;

// Returns null both when the blob cannot be read and when its code fails the checks, so a caller
// holding a Program knows its code was parsed in full. The result is const, and the accessors
// below only read what was computed here.
std::shared_ptr<const Program> Program::load(const void* bytes, size_t size) {
    shader::BlobContents blob;
    if (!shader::readBlob(bytes, size, &blob))
        return nullptr;
    std::shared_ptr<Program> p(new Program());
    if (!decodeProgram(blob, p->impl_.get()))
        return nullptr;
    return p;
}

shader::Stage Program::stage() const { return impl_->blob.stage; }
// The reference points into this Program and lasts only as long as it does.
const shader::BlobContents& Program::blob() const { return impl_->blob; }
bool Program::discards() const { return impl_->discards; }
bool Program::copies() const { return impl_->copies; }
bool Program::readsThenCopies() const { return impl_->readsFirst; }

}  // namespace plat::gfx::vm
