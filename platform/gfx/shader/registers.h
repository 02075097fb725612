// Registers of a checked program's uniforms (the rules are in compiler.h).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/gfx/shader/compiler.h"

namespace plat::gfx::shader {

// Where one uniform lives.
struct UniformRegisters {
    const VarDecl* var = nullptr;
    RegisterSet set = RegisterSet::None;
    uint32_t index = 0;
    uint32_t count = 0;
};

struct RegisterMap {
    // The uniforms the entry reaches, in the order of Program::uniforms.
    std::vector<UniformRegisters> uniforms;

    const UniformRegisters* find(const VarDecl* var) const;
};

// Registers one element of a uniform of type `element` takes in `set`.
uint32_t registersPerElement(const Type& element, RegisterSet set, Packing packing);

// Gives every uniform of `program` its registers and makes its constant
// table. False, with an error in `messages`, when a range runs past
// kMaxRegisters or a name is longer than kMaxConstantName.
bool allocateRegisters(const Program& program, Messages* messages, RegisterMap* map,
                       std::vector<ConstantDesc>* table);

}  // namespace plat::gfx::shader
