// libFuzzer target: any bytes as shader text through the front end of the
// shader compiler. The first byte picks the profile, the entry, whether the
// caller gives defines, whether the preprocessor also runs alone and whether
// the whole compile runs (its table must read back from its code, and code
// generation must report no internal error); the text
// may include itself ("self.h"), a fixed text ("a.h") or nothing else.
// Built by tools/fuzz.sh with clang; not part of the normal build.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "platform/gfx/shader/compiler.h"
#include "platform/gfx/shader/frontend.h"

namespace {

namespace sh = plat::gfx::shader;

class FuzzIncludes : public sh::IncludeHandler {
public:
    explicit FuzzIncludes(std::string_view self) : self_(self) {}
    bool open(std::string_view name, bool, std::string* text) override {
        if (name == "self.h") {
            *text = std::string(self_);
            return true;
        }
        if (name == "a.h") {
            *text = "#define A_H 1\nfloat4 fromA(float4 v) { return v * A_H; }\n";
            return true;
        }
        return false;
    }

private:
    std::string_view self_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const char* const kProfiles[] = {"vs_1_1", "vs_2_0", "vs_2_a", "vs_3_0", "ps_1_1",
                                            "ps_1_4", "ps_2_0", "ps_2_a", "ps_2_b", "ps_3_0"};
    static const sh::Define kDefines[] = {{"A", "1"}, {"F", "x + 1"}, {"STATIC", "static"}};
    if (size == 0 || size > (1u << 16))
        return 0;
    const uint8_t flags = data[0];
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    FuzzIncludes includes(text);
    sh::Source src;
    src.text = text;
    src.includes = &includes;
    if (flags & 0x20) {
        src.defines = kDefines;
        src.defineCount = sizeof kDefines / sizeof kDefines[0];
    }
    const char* profile = kProfiles[(flags & 0x0F) % 10];
    const bool vertex = profile[0] == 'v';
    const char* entry = (flags & 0x10) ? "main" : vertex ? "vertexProgram" : "fragmentProgram";

    sh::Messages messages;
    if (auto program = sh::analyse(src, entry, profile, &messages)) {
        const std::string dump = sh::dumpProgram(*program);
        (void)dump;
    }
    if (flags & 0x40) {
        sh::Messages more;
        std::string out;
        sh::preprocessToText(src, &out, &more);
    }
    // The whole compile: the table read back from the code is the compile's.
    if (flags & 0x80) {
        sh::CompileOutput out;
        const std::span<const sh::Define> defines(src.defines, src.defineCount);
        const plat::Result r =
            sh::compile(text.data(), text.size(), defines, &includes, entry, profile, 0, &out);
        // Code generation never fails for a reason of its own: no message's
        // text (after the first "): error: " of its line) starts "internal
        // error".
        for (size_t line = 0; line < out.messages.size();) {
            size_t end = out.messages.find('\n', line);
            if (end == std::string::npos)
                end = out.messages.size();
            const size_t at = out.messages.find("): error: ", line);
            if (at < end && out.messages.compare(at + 10, 14, "internal error") == 0)
                std::abort();
            line = end + 1;
        }
        if (r == plat::kOk) {
            sh::ConstantTable table;
            if (sh::getConstantTable(out.code.data(), out.code.size(), &table) != plat::kOk ||
                table != out.constants)
                std::abort();
        }
    }
    return 0;
}
