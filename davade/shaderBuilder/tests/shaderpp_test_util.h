// Helpers of the shader preprocessor tests: a context on the heap, captured
// warnings, runs into strings and the generation sequence of a program pair.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "davade/pc/qoreport.h"
#include "davade/qofile/qofile.h"
#include "davade/shaderBuilder/qoshaderconst.h"
#include "davade/shaderBuilder/qoshaderpp.h"

namespace spptest {

inline std::vector<std::string>& Warnings() {
    static std::vector<std::string> lines;
    return lines;
}

struct Context {
    std::unique_ptr<QoShaderPPContext> owned = std::make_unique<QoShaderPPContext>();
    QoShaderPPContext* ctx = owned.get();
    Context() { QoShaderPPInit(ctx); }
    ~Context() { QoShaderPPRelease(ctx); }
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    bool parse(const std::string& text) {
        return QoShaderPPParse(ctx, text.data(), int32_t(text.size()));
    }
    // One run of the whole tree; "<failed>" when the run fails.
    std::string run(bool withOutput = true) {
        QoShaderText out{};
        const bool ok = QoShaderPPRun(ctx, nullptr, withOutput ? &out : nullptr);
        std::string text = ok ? std::string(out.data ? out.data : "", size_t(out.length))
                              : std::string("<failed>");
        QoShaderTextFree(&out);
        return text;
    }
    const char* value(const char* name) {
        const QoShaderPPDefine* d = QoShaderPPFindDefine(ctx, name);
        return d ? (d->value ? d->value : "<none>") : "<absent>";
    }
};

using Defines = std::vector<std::pair<const char*, const char*>>;

struct Define {
    const char* name;
    const char* value;
    int exported;
};

// The program pair as the shader builder makes it: use counts and defines
// reset, the define set, three dry runs, "_SHADERBUILDER_DEBUG", then the
// vertex and the pixel output runs, each headed by the exported defines.
// False when a step fails.
inline bool Generate(Context& c, const std::vector<Define>& defines, std::string* vertex,
                     std::string* pixel) {
    QoShaderPPResetUses(c.ctx);
    QoShaderPPClearDefines(c.ctx);
    for (const Define& d : defines)
        if (!QoShaderPPDefineName(c.ctx, d.name, d.value, d.exported))
            return false;
    for (int i = 0; i < 3; ++i)
        if (!QoShaderPPRun(c.ctx, nullptr, nullptr))
            return false;
    QoShaderPPDefineName(c.ctx, "_SHADERBUILDER_DEBUG", nullptr, 0);
    std::string* texts[2] = {vertex, pixel};
    for (int stage = 0; stage < 2; ++stage) {
        QoShaderText out{};
        for (int32_t i = 0; i < c.ctx->defineCount; ++i) {
            const QoShaderPPDefine& d = c.ctx->defines[i];
            if (d.exported) {
                const std::string line =
                    std::string("#define ") + d.name + " " + (d.value ? d.value : "") + "\r\n";
                QoShaderTextAppend(&out, line.data(), int32_t(line.size()));
            }
        }
        c.ctx->stage = stage;
        const bool ok = QoShaderPPRun(c.ctx, nullptr, &out);
        if (ok)
            texts[stage]->assign(out.data ? out.data : "", size_t(out.length));
        QoShaderTextFree(&out);
        if (!ok)
            return false;
    }
    return true;
}

// Captures warnings and resets the globals the tests touch.
class Test : public ::testing::Test {
protected:
    void SetUp() override {
        QoReportResetForTests();
        QoShaderConstResetForTests();
        Warnings().clear();
        QoSetWarningHook([](const char* line) { Warnings().push_back(line); });
    }
    void TearDown() override {
        QoReportResetForTests();
        QoShaderConstResetForTests();
        QoFileResetForTests();
    }
    static bool Warned(const char* part) {
        for (const std::string& w : Warnings())
            if (w.find(part) != std::string::npos)
                return true;
        return false;
    }
};

}  // namespace spptest
