// A program as text.
#include <cstdio>
#include <string>

#include "platform/gfx/vm/program_impl.h"

namespace plat::gfx::vm {

namespace {

// Turns a program blob into a readable listing: a header with the profile, signatures, uniforms
// and literals, then one line per instruction. disassemble unpacks the blob and builds the header;
// a Disassembler then walks the code words with a single read position. Operands take one or three
// words and are read in the order they are stored, since a miscounted one would shift everything
// decoded after it.
constexpr char kDisasmFiles[] = "rvoclib?";
constexpr char kDisasmComps[] = "xyzw";

// Nine significant digits are enough to get the same 32-bit float back from the text; fewer could
// print two different literals alike.
std::string disasmFloat(float f) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.9g", double(f));
    return buf;
}

// Index 0 is left out, except for TexCoord and Color, which carry their number even then.
std::string disasmSemantic(const shader::SignatureEntry& e) {
    std::string s = shader::usageName(e.usage);
    if (e.index != 0 || e.usage == shader::Usage::TexCoord || e.usage == shader::Usage::Color)
        s += std::to_string(e.index);
    return s;
}

// A full mask prints as nothing; 0x5 prints as .xz.
std::string disasmMask(uint32_t mask) {
    if (mask == 0xF)
        return "";
    std::string s = ".";
    for (int c = 0; c < 4; ++c)
        if (mask >> c & 1)
            s += kDisasmComps[c];
    return s;
}

class Disassembler {
public:
    explicit Disassembler(const std::vector<uint32_t>& code) : code_(code) {}

    // Reads one operand at pos_ and moves past it. A relative one comes out as c8[r2.x * 4; 10]:
    // register 8 plus 4 times the element number in r2.x, with 10 elements. comps lists the
    // components the operation uses; only sources look at it.
    std::string operand(const std::vector<uint32_t>& comps, bool dest, uint32_t mask) {
        const uint32_t w = code_[pos_++];
        const uint32_t file = w & 7, swz = (w >> 4) & 0xFF, index = w >> 16;
        std::string s(1, kDisasmFiles[file]);
        if (w & kOperandRelative) {
            const uint32_t a = code_[pos_++], b = code_[pos_++];
            s += std::to_string(index) + "[r" + std::to_string(a & 0xFFFF) + "." +
                 kDisasmComps[(a >> 16) & 3] + " * " + std::to_string(b & 0xFFFF) + "; " +
                 std::to_string(b >> 16) + "]";
        } else {
            s += std::to_string(index);
        }
        if (dest)
            return s + disasmMask(mask);
        std::string sw;
        // The swizzle is dropped only when all four components are read in place; three components
        // in place still print .xyz.
        bool identity = comps.size() == 4;
        for (uint32_t c : comps) {
            const uint32_t from = (swz >> (2 * c)) & 3;
            sw += kDisasmComps[from];
            identity = identity && from == c;
        }
        return identity ? s : s + "." + sw;
    }

    std::string run() {
        std::string out;
        pos_ = 1;
        int indent = 1;
        uint32_t n = 0;
        while (pos_ < code_.size()) {
            const uint32_t w = code_[pos_++];
            const Op op = Op(w & 0xFF);
            const uint32_t mask = (w >> 8) & 0xF, aux = w >> 16;
            const OpInfo& info = opInfo(op);
            // These close or divide a construct, so they print one level further out; ELSE and
            // CONT step back in after their line.
            if (op == Op::Else || op == Op::Endif || op == Op::Endloop || op == Op::Endblock ||
                op == Op::Cont)
                --indent;
            char head[16];
            std::snprintf(head, sizeof head, "%4u ", n++);
            std::string line = head + std::string(size_t(2 * std::max(indent, 0)), ' ');
            std::string name = info.name;
            std::vector<uint32_t> comps;
            for (uint32_t c = 0; c < 4; ++c)
                if (mask >> c & 1)
                    comps.push_back(c);
            uint32_t sources = info.sources;
            if (op == Op::Tex) {
                static const char* const kKinds[] = {"1d", "2d", "3d", "cube"};
                static const char* const kModes[] = {"", ".lod", ".bias", ".proj", ".grad"};
                const uint32_t mode = (aux >> 6) & 7;
                name += std::string(".") + kKinds[(aux >> 4) & 3] + (mode < 5 ? kModes[mode] : "");
                // Grad has ddx and ddy after the coordinate; all three have to be consumed to
                // reach the next instruction.
                if (mode == uint32_t(TexMode::Grad))
                    sources = 3;
            }
            if (w & kInstUnmasked)
                name += "!";
            line += name;
            std::vector<std::string> parts;
            if (info.dest)
                parts.push_back(operand({}, true, mask));
            for (uint32_t s = 0; s < sources; ++s) {
                std::vector<uint32_t> read = comps;
                if (info.cls == OpClass::Dot) {
                    read.clear();
                    // Counts on Dp2, Dp3 and Dp4 being neighbours in Op: Dp3 gives 1 + 2 = 3
                    // components, whatever the write mask.
                    for (uint32_t c = 0; c < uint32_t(op) - uint32_t(Op::Dp2) + 2; ++c)
                        read.push_back(c);
                } else if (info.cls == OpClass::Texture || info.cls == OpClass::Flow) {
                    read = info.cls == OpClass::Flow ? std::vector<uint32_t>{0}
                                                     : std::vector<uint32_t>{0, 1, 2, 3};
                }
                parts.push_back(operand(read, false, mask));
            }
            if (op == Op::Tex)
                parts.push_back("s" + std::to_string(aux & 0xF));
            if (op == Op::Break || op == Op::Breakc)
                parts.insert(parts.begin(), std::to_string(aux & 0xFFF));
            // The operands are appended to the line later, so the z ends up right behind the name.
            if ((op == Op::Breakc || op == Op::Continuec) && (aux & kAuxWhenZero))
                line += "z";
            for (size_t k = 0; k < parts.size(); ++k)
                line += (k == 0 ? " " : ", ") + parts[k];
            out += line + "\n";
            if (op == Op::If || op == Op::Else || op == Op::Loop || op == Op::Block ||
                op == Op::Cont)
                ++indent;
        }
        return out;
    }

private:
    // A reference, so the vector has to outlive the Disassembler.
    const std::vector<uint32_t>& code_;
    size_t pos_ = 0;
};

}  // namespace

std::string disassemble(const void* bytes, size_t size) {
    shader::BlobContents blob;
    if (!shader::readBlob(bytes, size, &blob))
        return "invalid program\n";
    std::string out = std::string(shader::profileName(blob.profile)) + "\n";
    for (const shader::SignatureEntry& e : blob.inputs)
        out +=
            "input v" + std::to_string(e.reg) + disasmMask(e.mask) + " " + disasmSemantic(e) + "\n";
    for (const shader::SignatureEntry& e : blob.outputs)
        out += "output o" + std::to_string(e.reg) + disasmMask(e.mask) + " " + disasmSemantic(e) +
               "\n";
    // Indexed by the numeric value of d.set, so the letters have to stay in that enum's order.
    static constexpr char kSets[] = "?csbi";
    for (const shader::ConstantDesc& d : blob.constants)
        out += "uniform " + d.name + " " + kSets[int(d.set)] + std::to_string(d.index) +
               (d.count > 1 ? " (" + std::to_string(d.count) + ")" : "") + "\n";
    for (size_t i = 0; i < blob.literals.size(); ++i) {
        out += "literal l" + std::to_string(i) + " = (";
        for (int c = 0; c < 4; ++c)
            out += (c ? ", " : "") + disasmFloat(blob.literals[i][size_t(c)]);
        out += ")\n";
    }
    // Word 0 is this count and not an instruction, which is why run starts at word 1.
    out += "temps " + std::to_string(blob.code[0]) + "\n";
    return out + Disassembler(blob.code).run();
}

}  // namespace plat::gfx::vm
