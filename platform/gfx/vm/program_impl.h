// Inside the interpreter: a checked program in the form the machine runs.
//
// Every register the code names lives in one slot of the machine's store
// (kSlotFloats floats: four components of kLanes lanes). Slot 0 is always 0;
// then come the temporaries, the inputs, the outputs, the literals and the
// constant registers the code reads (constants copied lane by lane, so that
// every operand is read the same way).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gfx/shader/blob.h"
#include "platform/gfx/vm/code.h"
#include "platform/gfx/vm/vm.h"

namespace plat::gfx::vm {

constexpr uint32_t kSlotFloats = 4 * kLanes;

struct DecodedOperand {
    // Float offsets in the store of components 0-3, the swizzle applied (a
    // destination's are its own components).
    uint32_t off[4] = {};
    bool rel = false;
    uint32_t addr = 0;    // offset of the element number (an int)
    uint32_t stride = 0;  // floats from one element to the next
    uint32_t count = 0;   // element numbers below this are read and written
};

// Flags of a decoded instruction.
constexpr uint8_t kDecodedUnmasked = 1;
// The result must be made apart and written afterwards: a source reads a
// component the destination has already written, or an operand is relative.
constexpr uint8_t kDecodedHazard = 2;

struct DecodedInst {
    Op op = Op::Mov;
    uint8_t mask = 0;
    uint8_t flags = 0;
    uint8_t sources = 0;
    uint32_t aux = 0;
    // Flow: the construct's entry on the mask stack (BREAK: the target's,
    // CONTINUE: the loop's); `top` the number of constructs open there.
    uint32_t entry = 0;
    uint32_t top = 0;
    uint32_t jump = 0;  // where control goes when no lane runs (ENDLOOP: back)
    DecodedOperand dst;
    DecodedOperand src[3];
};

// A range of constant registers copied into consecutive slots.
struct ConstRange {
    File file = File::Const;
    uint32_t first = 0;  // register
    uint32_t count = 0;
    uint32_t slot = 0;
};

struct ProgramImpl {
    shader::BlobContents blob;
    uint32_t temps = 0;
    uint32_t depth = 0;  // most constructs open at once
    uint32_t slots = 0;
    uint32_t inputSlot = 0;
    uint32_t outputSlot = 0;
    uint32_t literalSlot = 0;
    bool discards = false;  // the code has KILL or DISCARD
    // The code only moves values from inputs, constants and literals into
    // outputs (through temporaries, with swizzles and masks): then copied
    // holds, for component c of output n at 4 * n + c, the offset in the
    // store of the value it ends with (its own, holding 0, when unwritten).
    bool copies = false;
    std::vector<uint32_t> copied;
    // The code is one plain texture read among such moves (its coordinate
    // components moved values, its destination a whole register): `copied`
    // holds as for copies, the read's colour in slot readSlot. The read:
    // sampler unit, TexKind, coordinate components used and the offsets of
    // their values.
    bool readsFirst = false;
    uint32_t readSlot = 0;
    uint32_t readUnit = 0;
    uint8_t readKind = 0;
    uint32_t readUsed = 0;
    uint32_t readCoord[3] = {};
    std::vector<ConstRange> ranges;
    std::vector<DecodedInst> code;
};

// Checks `blob` and, when `out` is not null, decodes it into `out`.
bool decodeProgram(const shader::BlobContents& blob, ProgramImpl* out);

}  // namespace plat::gfx::vm
