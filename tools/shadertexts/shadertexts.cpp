// shadertexts: makes the shader texts the program carries into C++, with the
// shader build stamp.
//
//   shadertexts <output.cpp> <file> ... -- <source> ...
//
// Each file before "--" becomes one entry of the text table, named by its
// file name (no folder). The stamp's 16 bytes are two 64-bit FNV-1a hashes
// (two offset bases) over every text's name and bytes, every file after "--"
// (the shader builder's sources) and the shader compiler's own build stamp,
// so that any change to the shaders, the generator or the compiler's code
// format gives another stamp. The output is written only when its text
// changes.
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/gfx/shader/compiler.h"
#include "tools/toolfiles.h"

namespace {

namespace fs = std::filesystem;

struct TextsHash {
    uint64_t a = 0xcbf29ce484222325ull;
    uint64_t b = 0x84222325cbf29ce4ull;
    void add(const void* data, size_t n) {
        const auto* p = static_cast<const uint8_t*>(data);
        for (size_t i = 0; i < n; ++i) {
            a = (a ^ p[i]) * 0x100000001b3ull;
            b = (b ^ p[i]) * 0x100000001b3ull;
        }
    }
    void add(const std::string& s) {
        const uint64_t n = s.size();
        add(&n, sizeof n);
        add(s.data(), s.size());
    }
};

// A C string literal of the text, cut into lines.
std::string textsLiteral(const std::string& text) {
    std::string out = "    \"";
    for (unsigned char c : text) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '"':
                out += "\\\"";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n\"\n    \"";
                break;
            default:
                if (c < 0x20 || c >= 0x7F) {
                    char esc[8];
                    std::snprintf(esc, sizeof esc, "\\%03o", c);
                    out += esc;
                } else {
                    out += char(c);
                }
        }
    }
    out += "\"";
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: shadertexts <output.cpp> <file> ... -- <source> ...\n");
        return 2;
    }
    std::vector<fs::path> texts, sources;
    bool afterSeparator = false;
    for (int i = 2; i < argc; ++i) {
        if (std::string(argv[i]) == "--") {
            afterSeparator = true;
            continue;
        }
        (afterSeparator ? sources : texts).push_back(argv[i]);
    }
    TextsHash hash;
    std::string body;
    std::string table;
    for (size_t i = 0; i < texts.size(); ++i) {
        std::string text;
        if (!toolRead(texts[i], &text)) {
            std::fprintf(stderr, "shadertexts: cannot read %s\n", texts[i].string().c_str());
            return 1;
        }
        const std::string name = texts[i].filename().string();
        hash.add(name);
        hash.add(text);
        body += "const char kShaderTextsText" + std::to_string(i) + "[] =\n" + textsLiteral(text) +
                ";\n\n";
        table += "    {\"" + name + "\", kShaderTextsText" + std::to_string(i) + ", " +
                 std::to_string(text.size()) + "},\n";
    }
    for (const fs::path& path : sources) {
        std::string text;
        if (!toolRead(path, &text)) {
            std::fprintf(stderr, "shadertexts: cannot read %s\n", path.string().c_str());
            return 1;
        }
        hash.add(text);
    }
    const std::array<uint8_t, 16>& compilerStamp = plat::gfx::shader::buildStamp();
    hash.add(compilerStamp.data(), compilerStamp.size());

    std::string stamp;
    for (int i = 0; i < 16; ++i) {
        const uint64_t word = i < 8 ? hash.a : hash.b;
        char byte[8];
        std::snprintf(byte, sizeof byte, "0x%02x, ", unsigned((word >> (8 * (i % 8))) & 0xFF));
        stamp += byte;
    }
    std::string cpp =
        "// Made by shadertexts; do not edit.\n"
        "#include \"davade/shaderBuilder/qoshaderpp.h\"\n"
        "#include \"davade/shaderBuilder/qoshadertexts.h\"\n\n"
        "namespace {\n\n" +
        body + "const QoShaderPPEmbedded kShaderTextsTable[] = {\n" + table +
        "    {nullptr, nullptr, 0},\n};\n\n"
        "const uint8_t kShaderTextsStamp[kQoShaderStampBytes] = {" +
        stamp +
        "};\n\n"
        "}  // namespace\n\n"
        "const QoShaderPPEmbedded* QoShaderTexts(int32_t* count) {\n"
        "    if (count)\n"
        "        *count = " +
        std::to_string(texts.size()) +
        ";\n"
        "    return kShaderTextsTable;\n"
        "}\n\n"
        "const uint8_t* QoShaderBuildStamp() { return kShaderTextsStamp; }\n";
    if (!toolWriteIfChanged(argv[1], cpp)) {
        std::fprintf(stderr, "shadertexts: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
