// shadercomp: compiles the shader programs a manifest lists into byte arrays
// of C++, for programs that carry their shaders in their own data.
//
//   shadercomp <manifest> <output.cpp> <output.h> [<depfile>]
//
// The manifest, one statement a line, '#' starts a comment:
//
//   namespace <name>                 the namespace of the arrays (once, first)
//   program <array> <source> <entry> <profile> [NAME[=value] ...]
//   variant <suffix> [NAME[=value] ...]
//
// A program without variants becomes the array <array>; a program followed by
// variant lines becomes one array <array>_<suffix> per variant, compiled with
// the program's defines and then the variant's. Sources and the files they
// #include are found relative to the manifest's folder. Any compile error
// stops the tool with the compiler's messages and exit code 1; the outputs
// are written only when their text changes. The depfile names every file read.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/gfx/shader/compiler.h"
#include "tools/toolfiles.h"

namespace {

namespace fs = std::filesystem;
namespace sh = plat::gfx::shader;

struct ToolDefine {
    std::string name, value;
};

struct ToolVariant {
    std::string suffix;
    std::vector<ToolDefine> defines;
};

struct ToolProgram {
    int line = 0;
    std::string array, source, entry, profile;
    std::vector<ToolDefine> defines;
    std::vector<ToolVariant> variants;
};

struct ToolManifest {
    std::string nameSpace;
    std::vector<ToolProgram> programs;
};

bool toolIsIdentifier(const std::string& s, bool allowColons) {
    if (s.empty())
        return false;
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
        const bool digit = c >= '0' && c <= '9';
        if (allowColons && c == ':' && i + 1 < s.size() && s[i + 1] == ':' && i > 0) {
            ++i;
            continue;
        }
        if (!letter && !(digit && i > 0 && s[i - 1] != ':'))
            return false;
    }
    return s.back() != ':';
}

// The files the compiler asks for, read from the manifest's folder; every
// name read is remembered for the depfile.
class ToolIncludes : public sh::IncludeHandler {
public:
    ToolIncludes(fs::path folder, std::set<std::string>* read)
        : folder_(std::move(folder)), read_(read) {}
    bool open(std::string_view name, bool, std::string* text) override {
        const fs::path path = folder_ / fs::path(name);
        if (!toolRead(path, text))
            return false;
        read_->insert(fs::absolute(path).lexically_normal().string());
        return true;
    }

private:
    fs::path folder_;
    std::set<std::string>* read_;
};

bool toolFail(const std::string& where, int line, const std::string& text) {
    std::fprintf(stderr, "%s:%d: error: %s\n", where.c_str(), line, text.c_str());
    return false;
}

bool toolDefines(const std::vector<std::string>& words, size_t from, std::vector<ToolDefine>* out,
                 const std::string& where, int line) {
    for (size_t i = from; i < words.size(); ++i) {
        const size_t eq = words[i].find('=');
        ToolDefine d{words[i].substr(0, eq),
                     eq == std::string::npos ? "" : words[i].substr(eq + 1)};
        if (!toolIsIdentifier(d.name, false))
            return toolFail(where, line, "'" + words[i] + "' is not a define (NAME or NAME=value)");
        out->push_back(std::move(d));
    }
    return true;
}

bool toolParse(const std::string& where, const std::string& text, ToolManifest* m) {
    std::istringstream lines(text);
    std::string lineText;
    int line = 0;
    while (std::getline(lines, lineText)) {
        ++line;
        const size_t hash = lineText.find('#');
        if (hash != std::string::npos)
            lineText.resize(hash);
        std::istringstream wordStream(lineText);
        std::vector<std::string> w;
        for (std::string word; wordStream >> word;)
            w.push_back(word);
        if (w.empty())
            continue;
        if (w[0] == "namespace") {
            if (w.size() != 2 || !toolIsIdentifier(w[1], true))
                return toolFail(where, line, "expected: namespace <name>");
            if (!m->nameSpace.empty() || !m->programs.empty())
                return toolFail(where, line, "the namespace comes once, before the programs");
            m->nameSpace = w[1];
        } else if (w[0] == "program") {
            if (w.size() < 5)
                return toolFail(where, line,
                                "expected: program <array> <source> <entry> <profile> [defines]");
            ToolProgram p;
            p.line = line;
            p.array = w[1];
            p.source = w[2];
            p.entry = w[3];
            p.profile = w[4];
            if (!toolIsIdentifier(p.array, false))
                return toolFail(where, line, "'" + p.array + "' is not a C++ name");
            if (!toolDefines(w, 5, &p.defines, where, line))
                return false;
            m->programs.push_back(std::move(p));
        } else if (w[0] == "variant") {
            if (w.size() < 2 || m->programs.empty())
                return toolFail(where, line,
                                "expected: variant <suffix> [defines], after a program");
            ToolVariant v;
            v.suffix = w[1];
            if (!toolIsIdentifier(m->programs.back().array + "_" + v.suffix, false))
                return toolFail(where, line, "'" + v.suffix + "' does not make a C++ name");
            if (!toolDefines(w, 2, &v.defines, where, line))
                return false;
            m->programs.back().variants.push_back(std::move(v));
        } else {
            return toolFail(where, line, "unknown statement '" + w[0] + "'");
        }
    }
    if (m->nameSpace.empty())
        return toolFail(where, line, "no namespace statement");
    return true;
}

// Writes `text` to `path` unless the file already holds it.
bool toolWrite(const fs::path& path, const std::string& text) {
    if (toolWriteIfChanged(path, text))
        return true;
    std::fprintf(stderr, "shadercomp: cannot write %s\n", path.string().c_str());
    return false;
}

std::string toolDepEscape(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == ' ' || c == '#' || c == '\\')
            out += '\\';
        if (c == '$')
            out += '$';
        out += c;
    }
    return out;
}

std::string toolDefineText(const std::vector<ToolDefine>& defines) {
    std::string s;
    for (const ToolDefine& d : defines)
        s += " " + d.name + (d.value.empty() ? "" : "=" + d.value);
    return s;
}

int toolRun(int argc, char** argv) {
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr, "usage: shadercomp <manifest> <output.cpp> <output.h> [<depfile>]\n");
        return 2;
    }
    const fs::path manifestPath = fs::absolute(argv[1]).lexically_normal();
    const fs::path cppPath = argv[2], headerPath = argv[3];
    const std::string where = manifestPath.string();
    std::string manifestText;
    if (!toolRead(manifestPath, &manifestText)) {
        std::fprintf(stderr, "shadercomp: cannot read %s\n", where.c_str());
        return 1;
    }
    ToolManifest manifest;
    if (!toolParse(where, manifestText, &manifest))
        return 1;

    const fs::path folder = manifestPath.parent_path();
    std::set<std::string> read{where};
    ToolIncludes includes(folder, &read);
    std::set<std::string> names;
    const std::string banner =
        "// Made by shadercomp from " + manifestPath.filename().string() + "; do not edit.\n";
    std::string cpp = banner + "#include \"" + headerPath.filename().string() + "\"\n\nnamespace " +
                      manifest.nameSpace + " {\n";
    std::string header = banner + "#pragma once\n\nnamespace " + manifest.nameSpace + " {\n\n";
    bool ok = true;
    for (const ToolProgram& p : manifest.programs) {
        const fs::path sourcePath = (folder / p.source).lexically_normal();
        std::string text;
        if (!toolRead(sourcePath, &text)) {
            ok = toolFail(where, p.line, "cannot read '" + p.source + "'");
            continue;
        }
        read.insert(sourcePath.string());
        std::vector<ToolVariant> variants = p.variants;
        if (variants.empty())
            variants.push_back(ToolVariant{});
        for (const ToolVariant& v : variants) {
            const std::string array = v.suffix.empty() ? p.array : p.array + "_" + v.suffix;
            if (!names.insert(array).second) {
                ok = toolFail(where, p.line, "the array '" + array + "' is made twice");
                continue;
            }
            std::vector<ToolDefine> all = p.defines;
            all.insert(all.end(), v.defines.begin(), v.defines.end());
            std::vector<sh::Define> defines;
            for (const ToolDefine& d : all)
                defines.push_back(sh::Define{d.name, d.value});
            sh::CompileOutput out;
            const plat::Result r = sh::compile(text.data(), text.size(), defines, &includes,
                                               p.entry, p.profile, 0, &out, sourcePath.string());
            if (r != plat::kOk) {
                ok = toolFail(where, p.line, "'" + array + "' does not compile");
                std::fputs(out.messages.c_str(), stderr);
                continue;
            }
            std::fputs(out.messages.c_str(), stderr);  // warnings
            const std::string about =
                p.source + " " + p.entry + " " + p.profile + toolDefineText(all);
            const std::string size = std::to_string(out.code.size());
            header += "// " + about + "\nextern const unsigned char " + array + "[" + size + "];\n";
            cpp += "\n// " + about + "\nconst unsigned char " + array + "[" + size + "] = {";
            for (size_t i = 0; i < out.code.size(); ++i) {
                char byte[8];
                std::snprintf(byte, sizeof(byte), "0x%02x,", out.code[i]);
                cpp += (i % 16 == 0 ? "\n    " : " ");
                cpp += byte;
            }
            cpp += "\n};\n";
        }
    }
    if (!ok)
        return 1;
    cpp += "\n}  // namespace " + manifest.nameSpace + "\n";
    header += "\n}  // namespace " + manifest.nameSpace + "\n";
    if (!toolWrite(cppPath, cpp) || !toolWrite(headerPath, header))
        return 1;
    if (argc == 5) {
        std::string dep = toolDepEscape(fs::absolute(cppPath).lexically_normal().string()) + ":";
        for (const std::string& f : read)
            dep += " \\\n  " + toolDepEscape(f);
        dep += "\n";
        if (!toolWrite(argv[4], dep))
            return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) { return toolRun(argc, argv); }
