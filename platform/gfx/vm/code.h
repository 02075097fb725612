// The code format of compiled shader programs: what the compiler writes into
// a program blob's code section (blob.h) and what the interpreter checks and
// runs.
//
// Registers hold four 32-bit components. Each operation says how it reads
// them: float operations read floats; int operations read two's-complement
// ints; bools are ints that are 0 or 1.
//
// Files:
//   r  temporaries, as many as the code's first word says (read and written)
//   v  inputs, one per input signature entry (read)
//   o  outputs, one per output signature entry (read and written)
//   c  float constants, i int constants (four ints), b bool constants (one
//      bool, in x): set by the caller; registers past those it gives read 0
//   l  the blob's literal pool (read)
//
// The code section: one word with the number of temporaries, then
// instructions. An instruction is one word, then its destination operand
// (when the operation has one), then its source operands:
//
//   instruction  bits 0-7 operation, 8-11 write mask (KILL: the components
//                tested), 12 unmasked write, 13-15 zero, 16-31 aux
//   operand      bits 0-2 file, 3 relative, 4-11 swizzle (two bits per
//                component, x first; a destination's is 0xE4), 12-15 zero,
//                16-31 register
//   relative     two more words: bits 0-15 the temporary holding the element
//                number, 16-17 its component, 18-31 zero; then bits 0-15 the
//                registers from one element to the next (at least 1), 16-31
//                the number of elements (at least 1). Element e of the
//                operand is register + e x stride; an element number outside
//                0 .. count - 1 reads 0 and writes nothing.
//
// A write changes the components of the write mask in the lanes that run,
// or in every lane of the batch when "unmasked" is set (the compiler sets it
// for values that live within one statement, so that lanes outside a branch
// still compute them for their neighbours' derivatives).
//
// Control flow is structured; the interpreter finds the matching
// instructions itself:
//   IF src.x        runs what follows in the lanes where src.x is not 0
//   ELSE            then in the other lanes
//   ENDIF
//   LOOP            repeats its body (at most kMaxLoopIterations times)
//   CONT            where the lanes that continued join again (once per loop,
//                   at its own level)
//   ENDLOOP         the next iteration, while any lane runs
//   BLOCK/ENDBLOCK  a body run once that BREAK can leave (inlined functions
//                   with early returns)
//   BREAK n         the running lanes leave the n-th enclosing LOOP or BLOCK
//   BREAKC n src.x  the same for the lanes where src.x is not 0 (aux bit 15:
//                   where it is 0)
//   CONTINUE(C)     the running lanes (or those where src.x is not 0, or 0)
//                   skip to the CONT of the innermost loop
// aux of BREAK and BREAKC: bits 0-11 the level n (1 = innermost), bit 15 the
// sense; of CONTINUEC: bit 15 the sense.
//
// Texture reads: TEX dest, coordinate [, ddx, ddy]; aux bits 0-3 the sampler
// unit, 4-5 the kind (TexKind), 6-8 the mode (TexMode). Lod, Bias and Proj
// read the level, the bias or the divisor from the coordinate's w.
//
// Pixel programs only: DSX, DSY, KILL, DISCARD and texture reads other than
// Lod.
#pragma once

#include <cstdint>
#include <vector>

namespace plat::gfx::shader {
struct BlobContents;
}

namespace plat::gfx::vm {

// Changes with every change of the format; part of the compiler's build stamp.
constexpr uint32_t kCodeVersion = 1;

constexpr uint32_t kMaxTemps = 4096;
constexpr uint32_t kMaxNesting = 1024;  // IF, LOOP and BLOCK open at once
constexpr uint32_t kMaxLoopIterations = 4096;
constexpr uint32_t kMaxSamplerUnits = 16;
// The longest code section the compiler writes (the device takes blobs of
// at most 1 MiB).
constexpr uint32_t kMaxCodeWords = 196608;
constexpr uint32_t kMaxLiterals = 65535;
// Constant registers the interpreter keeps; higher ones read 0.
constexpr uint32_t kFloatConstRegisters = 256;
constexpr uint32_t kIntConstRegisters = 16;
constexpr uint32_t kBoolConstRegisters = 16;

enum class File : uint8_t { Temp, Input, Output, Const, Literal, IntConst, BoolConst };
constexpr uint32_t kFileCount = 7;

enum class Op : uint8_t {
    Mov,
    // float
    Add,
    Sub,
    Mul,
    Div,
    Mad,  // a * b + c, rounded after the product and after the sum
    Min,  // the other operand when one is NaN
    Max,
    Fmod,  // remainder with the sign of a
    Neg,
    Abs,
    Floor,
    Ceil,
    Frc,  // a - floor(a)
    Sqrt,
    Rsq,  // 1 / sqrt(a)
    Exp,
    Exp2,
    Log,
    Log2,
    Sin,
    Cos,
    Tan,
    Asin,
    Acos,
    Atan,
    Atan2,  // atan2(a, b)
    Pow,
    Sat,  // a clamped to 0..1, NaN to 0
    Dp2,  // ((a.x * b.x + a.y * b.y) + ...) into every written component
    Dp3,
    Dp4,
    Lt,  // bool results
    Ge,
    Eq,
    Ne,
    Ftoi,  // truncates; NaN gives 0, out of range the nearest int
    Itof,
    // int
    Iadd,
    Isub,
    Imul,
    Idiv,  // x / 0 gives 0
    Imod,  // x % 0 gives 0
    Ineg,
    Imin,
    Imax,
    Ilt,
    Ige,
    Ieq,
    Ine,
    // bool
    Not,
    And,
    Or,
    Select,  // a != 0 ? b : c, per component
    // pixel quads
    Dsx,  // right minus left of the same row
    Dsy,  // bottom minus top of the same column
    Tex,
    Kill,  // discards the lanes where a tested component is below 0
    Discard,
    // flow
    If,
    Else,
    Endif,
    Loop,
    Cont,
    Endloop,
    Block,
    Endblock,
    Break,
    Breakc,
    Continue,
    Continuec,
    Count
};

enum class TexKind : uint8_t { Tex1D, Tex2D, Tex3D, Cube };
enum class TexMode : uint8_t { Plain, Lod, Bias, Proj, Grad };

enum class OpClass : uint8_t {
    Componentwise,  // component c of the result from component c of the sources
    Dot,            // one value from several components, into every written one
    Texture,
    Derivative,
    Kill,
    Flow,
};

struct OpInfo {
    const char* name;
    uint8_t sources;
    bool dest;
    OpClass cls;
};

const OpInfo& opInfo(Op op);

// Word layouts.
constexpr uint32_t kInstUnmasked = 1u << 12;
constexpr uint32_t kOperandRelative = 1u << 3;
constexpr uint32_t kSwizzleIdentity = 0xE4;
constexpr uint32_t kAuxWhenZero = 1u << 15;

constexpr uint32_t instWord(Op op, uint32_t mask, bool unmasked, uint32_t aux) {
    return uint32_t(op) | (mask << 8) | (unmasked ? kInstUnmasked : 0) | (aux << 16);
}
constexpr uint32_t operandWord(File file, uint32_t index, uint32_t swizzle, bool relative) {
    return uint32_t(file) | (relative ? kOperandRelative : 0) | (swizzle << 4) | (index << 16);
}
constexpr uint32_t texAux(uint32_t unit, TexKind kind, TexMode mode) {
    return unit | (uint32_t(kind) << 4) | (uint32_t(mode) << 6);
}

// Float to int as Ftoi converts (and the compiler folds literals): truncated;
// NaN gives 0, values out of range the nearest int.
inline int32_t floatToInt(float x) {
    if (x != x)
        return 0;
    if (x >= 2147483648.0f)
        return INT32_MAX;
    if (x < -2147483648.0f)
        return INT32_MIN;
    return int32_t(x);
}

// Checks a blob's code against its signatures and literal pool: operations,
// operands and their registers, masks, nesting, stages. The compiler's
// output always passes; code that fails is refused before anything runs it.
bool checkCode(const shader::BlobContents& blob);

}  // namespace plat::gfx::vm
