// The code generator: a checked program into the interpreter's code
// (platform/gfx/vm/code.h) and the blob's literal pool.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/gfx/shader/registers.h"

namespace plat::gfx::shader {

// Writes the code of `program`, whose uniforms live where `map` says, and
// the literals it reads. False, with an error in `messages`, when the
// program does not fit the interpreter (too many temporaries, literals or
// nested constructs, code too long, a sampler past s15).
bool lowerProgram(const Program& program, const RegisterMap& map, Messages* messages,
                  std::vector<std::array<float, 4>>* literals, std::vector<uint32_t>* code);

}  // namespace plat::gfx::shader
