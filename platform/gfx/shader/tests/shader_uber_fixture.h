// The material program pair of fixtures/uber.hlsl (about 300 lines) and the
// eight define sets it is compiled under, shared by the tests and the
// compile benchmark.
#pragma once

#include <fstream>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "platform/gfx/shader/frontend.h"

namespace shadertest {

inline std::vector<std::vector<plat::gfx::shader::Define>> uberDefineSets() {
    using D = plat::gfx::shader::Define;
    return {
        {},
        {D{"DISTANCE_FOG", ""}},
        {D{"NORMALMAP", ""}, D{"DISTANCE_FOG", ""}},
        {D{"SKINNED", ""}, D{"DISTANCE_FOG", ""}},
        {D{"SPECULAR", ""}, D{"SPECULAR_MAP", ""}, D{"LIGHTS", "2"}},
        {D{"ENVMAP", ""}, D{"NORMALMAP", ""}, D{"SPECULAR", ""}},
        {D{"SHADOW", ""}, D{"DETAIL", ""}, D{"LIGHTS", "4"}, D{"DISTANCE_FOG", ""}},
        {D{"SKINNED", ""}, D{"NORMALMAP", ""}, D{"SPECULAR", ""}, D{"SPECULAR_MAP", ""},
         D{"ENVMAP", ""}, D{"DISTANCE_FOG", ""}, D{"LIGHTS", "4"}, D{"SHADOW", ""},
         D{"DETAIL", ""}},
    };
}

// The text of fixtures/uber.hlsl below `fixtures`; empty when it cannot be read.
inline std::string readUberFixture(const std::string& fixtures) {
    std::ifstream in(fixtures + "/uber.hlsl", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace shadertest
