// Front end of the shader compiler: preprocessor, parser and checks.
//
// The compiler takes the subset of HLSL described in SUBSET.md beside this
// file and refuses the rest with a message. A compile keeps all of its state
// in its own objects, so compiles may run on several threads at once, and
// every input (text, defines, included files) is treated as outside input:
// sizes and nesting are bounded and nothing is trusted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gfx/shader/ast.h"

namespace plat::gfx::shader {

// Limits of one compile.
constexpr int kMaxErrors = 50;
constexpr int kMaxWarnings = 50;
constexpr int kMaxIncludeDepth = 16;
constexpr int kMaxIncludes = 256;               // #include directives followed in one compile
constexpr int kMaxNesting = 256;                // statements in statements, expression height
constexpr int kMaxMacroDepth = 64;              // macros expanded inside macros
constexpr size_t kMaxTokens = size_t(1) << 18;  // tokens after preprocessing, and made by macros
constexpr size_t kMaxSourceBytes = size_t(4) << 20;  // main text and included texts together
constexpr int kMaxArraySize = 4096;
constexpr int kMaxScalars = 65536;  // scalars of one variable or structure
constexpr int kMaxStructDepth = 8;

// A macro the caller defines before the text: the name and the replacement
// text (may be empty).
struct Define {
    std::string_view name;
    std::string_view value;
};

// Supplies the texts of #include directives.
class IncludeHandler {
public:
    virtual ~IncludeHandler() = default;
    // Puts the text of `name` (as written between the quotes or the angle
    // brackets; `angled` tells which) into `text`; false when there is none.
    virtual bool open(std::string_view name, bool angled, std::string* text) = 0;
};

struct Source {
    std::string_view text;
    std::string_view name = "memory";  // the file name messages give for the main text
    const Define* defines = nullptr;
    size_t defineCount = 0;
    IncludeHandler* includes = nullptr;  // none: every #include is an error
};

enum class Severity : uint8_t { Error, Warning };

// The messages of one compile (use a new object for each), as text, one a line:
// "name(line,column): error: text" or "name(line,column): warning: text".
// Errors stop being recorded after kMaxErrors, warnings after kMaxWarnings.
class Messages {
public:
    // Names the positions refer to; index 0 is the main text.
    uint16_t addFile(std::string_view name);
    const std::vector<std::string>& files() const { return files_; }

    void report(Severity s, const SourcePos& pos, std::string_view text);
    void error(const SourcePos& pos, std::string_view text) { report(Severity::Error, pos, text); }
    void warning(const SourcePos& pos, std::string_view text) {
        report(Severity::Warning, pos, text);
    }

    int errors() const { return errors_; }               // all reported, written or not
    int warnings() const { return warnings_; }           // written
    bool full() const { return errors_ >= kMaxErrors; }  // no further error is written
    const std::string& text() const { return text_; }

private:
    std::vector<std::string> files_;
    std::string text_;
    int errors_ = 0;
    int warnings_ = 0;
};

// Runs the preprocessor alone and writes the tokens it gives, one space apart.
// Returns false (with the messages) when it fails.
bool preprocessToText(const Source& source, std::string* out, Messages* messages);

// Preprocesses, parses and checks `source` as a program for `profile`
// ("vs_2_0", "ps_3_0"...) whose entry is the function `entry`. Returns the
// checked program, or null when any error was reported.
std::unique_ptr<Program> analyse(const Source& source, std::string_view entry,
                                 std::string_view profile, Messages* messages);

}  // namespace plat::gfx::shader
