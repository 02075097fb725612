// The shader compiler: text in, a program blob out.
//
// `compile` runs the front end (frontend.h), gives the program's uniforms
// their registers, and writes the blob the device's shader objects are made
// from: its stage and profile, the compiler's build stamp, the input and
// output signatures, the constant table, a literal pool and the code. The
// constant table says where each uniform lives, by name; `getConstantTable`
// reads it back from a blob that was stored (a disk cache), after checking
// the whole blob.
//
// Registers:
// - uniforms with a binding (`: register(c4)`, `: c0`) take their registers
//   first, the whole range of the type, even when the program never reads
//   them; bindings may overlap;
// - the other uniforms the entry reaches follow in declaration order, each at
//   the lowest registers of its set that no earlier uniform holds; uniforms
//   the entry does not reach get none and are not in the table;
// - sets: float constants `c` (float, and bool or int bound to `c`), samplers
//   `s` from s0, bool constants `b`, int constants `i`;
// - per element: a scalar or vector takes one `c` register, a matrix one per
//   column (float4x3: 3), or one per row when declared `row_major` (4); an int
//   scalar or vector one `i` register; a bool one `b` register per component;
//   a sampler one `s` register. Arrays take their elements one after the
//   other.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gfx/shader/frontend.h"
#include "platform/result.h"

namespace plat::gfx::shader {

// Compile flags. They are recorded in the blob and change nothing else.
constexpr uint32_t kCompileAvoidFlowControl = 0x200;
constexpr uint32_t kCompileLegacy = 0x10000;

enum class ConstantClass : uint8_t { Scalar, Vector, Matrix, Object };
enum class ConstantType : uint8_t {
    Bool,
    Int,
    Float,
    Sampler,
    Sampler1D,
    Sampler2D,
    Sampler3D,
    SamplerCube,
};

// Registers of one set above this are never used.
constexpr uint32_t kMaxRegisters = 65536;
// Uniform names in a constant table are 1 to this many bytes.
constexpr size_t kMaxConstantName = 255;

// One uniform of a program.
struct ConstantDesc {
    std::string name;
    RegisterSet set = RegisterSet::Float;
    uint32_t index = 0;  // first register
    uint32_t count = 0;  // registers, all elements together
    ConstantClass cls = ConstantClass::Scalar;
    ConstantType type = ConstantType::Float;
    uint8_t rows = 1;       // matrices: rows; otherwise 1
    uint8_t columns = 1;    // vectors: components; matrices: columns; otherwise 1
    uint32_t elements = 1;  // array elements; 1 when not an array

    bool operator==(const ConstantDesc&) const = default;
};

// The uniforms of one program, in declaration order (globals, then the
// entry's uniform parameters).
class ConstantTable {
public:
    ConstantTable() = default;
    explicit ConstantTable(std::vector<ConstantDesc> entries) : entries_(std::move(entries)) {}

    // The entry of that name, or null.
    const ConstantDesc* find(std::string_view name) const;
    size_t count() const { return entries_.size(); }
    // Entry i; an empty entry (no name, no registers) when i >= count().
    const ConstantDesc& at(size_t i) const;

    const std::vector<ConstantDesc>& entries() const { return entries_; }
    bool operator==(const ConstantTable&) const = default;

private:
    std::vector<ConstantDesc> entries_;
};

struct CompileOutput {
    std::vector<uint8_t> code;  // the blob; empty when the compile failed
    std::string messages;       // errors and warnings, one a line (SUBSET.md)
    ConstantTable constants;
};

// Compiles `length` bytes of `text` as a program for `profile` ("vs_2_0",
// "ps_3_0"...) whose entry is the function `entry`, with the caller's
// defines and include handler (null: every #include is an error). `flags`
// are recorded in the blob. `sourceName` is the name messages give the text.
// Returns kOk with the blob, the table and any warnings; kFail with the
// messages when the text does not compile; kInvalidCall for a null output,
// or a null text of nonzero length. Equal input gives equal bytes.
Result compile(const char* text, size_t length, std::span<const Define> defines,
               IncludeHandler* includes, std::string_view entry, std::string_view profile,
               uint32_t flags, CompileOutput* out, std::string_view sourceName = "memory");

// Reads the constant table of a blob made by `compile` (of this build: the
// build stamp must match). Every part of the blob is checked against its
// size first; a blob that fails gives kInvalidCall and an empty table.
Result getConstantTable(const void* code, size_t size, ConstantTable* out);

// The 16 bytes that name this compiler's blob and code format; they change
// whenever the format does, so code made by another build is refused.
const std::array<uint8_t, 16>& buildStamp();

}  // namespace plat::gfx::shader
