// Helpers of the shader front-end tests.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "platform/gfx/shader/frontend.h"

namespace shadertest {

struct Compiled {
    bool ok = false;
    std::string messages;
    std::string dump;
};

// Runs the front end on a text in memory without defines or includes. A null program means failure
// and leaves the dump empty; messages are copied either way, so tests can also see warnings of a
// successful run.
inline Compiled compile(std::string_view text, std::string_view profile = "ps_2_0",
                        std::string_view entry = "main") {
    plat::gfx::shader::Source src;
    src.text = text;
    plat::gfx::shader::Messages m;
    auto p = plat::gfx::shader::analyse(src, entry, profile, &m);
    Compiled c;
    c.ok = p != nullptr;
    c.messages = m.text();
    if (p)
        c.dump = plat::gfx::shader::dumpProgram(*p);
    return c;
}

// Include texts by name.
class MapIncludes : public plat::gfx::shader::IncludeHandler {
public:
    std::map<std::string, std::string> files;
    // The bool is ignored, so quoted and angle-bracket includes share one map. On a miss *text
    // stays untouched.
    bool open(std::string_view name, bool, std::string* text) override {
        auto it = files.find(std::string(name));
        if (it == files.end())
            return false;
        *text = it->second;
        return true;
    }
};

}  // namespace shadertest
