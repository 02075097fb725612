// Helpers of the interpreter tests: compiling a text, constants by register.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gfx/shader/compiler.h"
#include "platform/gfx/vm/vm.h"

namespace vmtest {

// The blob of `text` (entry "main"); empty, with a test failure, when it
// does not compile.
inline std::vector<uint8_t> compile(const std::string& text, const char* profile,
                                    const char* entry = "main") {
    plat::gfx::shader::CompileOutput out;
    plat::gfx::shader::compile(text.data(), text.size(), {}, nullptr, entry, profile, 0, &out);
    EXPECT_FALSE(out.code.empty()) << out.messages << "\n" << text;
    return out.code;
}

// Float constant registers c0 .. c255, set by register.
struct FloatRegs {
    float regs[256][4] = {};
    void set(uint32_t r, float x, float y = 0, float z = 0, float w = 0) {
        regs[r][0] = x, regs[r][1] = y, regs[r][2] = z, regs[r][3] = w;
    }
    plat::gfx::vm::Constants constants() const {
        plat::gfx::vm::Constants c;
        c.floats = regs;
        c.floatCount = 256;
        return c;
    }
};

using plat::gfx::vm::Float4;

// One quad whose lanes all get `inputs` from a function of the lane.
template <class F>
std::array<std::vector<Float4>, 4> quadInputs(F f) {
    std::array<std::vector<Float4>, 4> in;
    for (uint32_t l = 0; l < 4; ++l)
        in[l] = f(l);
    return in;
}

}  // namespace vmtest
