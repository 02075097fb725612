// The build tool end to end: the arrays it made of the fixture manifest
// while the build ran, and its failures.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/gfx/shader/compiler.h"
#include "platform/os_system.h"
#include "shaders/shadercomp_fixture.h"
#include "tools/testsupport/qo_test_paths.h"

namespace shader = plat::gfx::shader;

namespace {

// Binary mode keeps CR LF as stored. A file that cannot be opened gives an empty string and no
// error, which the include handler below relies on.
std::string toolReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Serves includes from the same fixture folder as the sources. Since a failed read looks like an
// empty text, an empty include file is also reported as not found.
class ToolIncludes : public shader::IncludeHandler {
public:
    bool open(std::string_view name, bool, std::string* text) override {
        *text = toolReadFile(std::string(QO_TEST_FIXTURES) + "/shadercomp/" + std::string(name));
        return !text->empty();
    }
};

// Compiles every fixture program again through the library and requires the same bytes as the
// arrays built into this test. The sources, defines, entries and profiles listed here must
// therefore match the fixture manifest; a change on one side alone fails the comparison.
TEST(ShaderTool, ArraysEqualTheCompilersCode) {
    namespace fx = shadercomp_fixture;
    struct Case {
        const unsigned char* bytes;
        size_t size;
        const char* source;
        const char* entry;
        const char* profile;
        std::vector<shader::Define> defines;
        const char* uniforms;  // the table's names
    };
    // The depth program appears four times with one source: SCALE is common to all, and at most
    // one further define selects the variant. Only the Rgb variant reads g_DepthUnpack, so its
    // table holds one name more.
    const Case cases[] = {
        {fx::fullScreenVertex,
         sizeof(fx::fullScreenVertex),
         "fullscreen.hlsl",
         "main",
         "vs_1_1",
         {},
         "vs_viewportScaleBias"},
        {fx::depthPixel_Arg,
         sizeof(fx::depthPixel_Arg),
         "depth.hlsl",
         "fragmentProgram",
         "ps_3_0",
         {{"SCALE", "0.5"}, {"_DEPTH_BOTH_ARG", ""}},
         "g_SceneDepthTex fs_projection_params"},
        {fx::depthPixel_Float,
         sizeof(fx::depthPixel_Float),
         "depth.hlsl",
         "fragmentProgram",
         "ps_3_0",
         {{"SCALE", "0.5"}, {"_DEPTH_BOTH_FLOAT", ""}},
         "g_SceneDepthTex fs_projection_params"},
        {fx::depthPixel_None,
         sizeof(fx::depthPixel_None),
         "depth.hlsl",
         "fragmentProgram",
         "ps_3_0",
         {{"SCALE", "0.5"}},
         "g_SceneDepthTex fs_projection_params"},
        {fx::depthPixel_Rgb,
         sizeof(fx::depthPixel_Rgb),
         "depth.hlsl",
         "fragmentProgram",
         "ps_3_0",
         {{"SCALE", "0.5"}, {"_DEPTH_BOTH_RGB", ""}},
         "g_SceneDepthTex fs_projection_params g_DepthUnpack"},
    };
    ToolIncludes includes;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        const std::string text =
            toolReadFile(std::string(QO_TEST_FIXTURES) + "/shadercomp/" + c.source);
        shader::CompileOutput out;
        ASSERT_EQ(shader::compile(text.data(), text.size(), c.defines, &includes, c.entry,
                                  c.profile, 0, &out),
                  plat::kOk)
            << out.messages;
        // Compares length and content in one step, so extra bytes at the end of an array would
        // also fail.
        EXPECT_EQ(std::vector<uint8_t>(c.bytes, c.bytes + c.size), out.code);
        shader::ConstantTable table;
        ASSERT_EQ(shader::getConstantTable(c.bytes, c.size, &table), plat::kOk);
        std::string names;
        // Joins the names with single blanks in table order, so the order of the constants is
        // checked along with their presence.
        for (size_t i = 0; i < table.count(); ++i)
            names += (i ? " " : "") + table.at(i).name;
        EXPECT_EQ(names, c.uniforms);
    }
    shader::ConstantTable table;
    ASSERT_EQ(shader::getConstantTable(fx::fullScreenVertex, sizeof(fx::fullScreenVertex), &table),
              plat::kOk);
    // The viewport constant is the only entry in this table, and its register index has to survive
    // into the built array.
    EXPECT_EQ(table.at(0).index, 57u);
}

// Runs the real tool as a child process on one faulty manifest after another. Each run must exit
// with 1, explain itself on the error stream and leave no output file behind.
TEST(ShaderTool, FailuresStopTheToolWithMessages) {
    // mkdtemp writes the final name over the X characters, so this has to be a writable array and
    // not a pointer to a literal.
    char folderTemplate[] = "/tmp/shadercomp_test_XXXXXX";
    ASSERT_NE(mkdtemp(folderTemplate), nullptr);
    const std::string folder = folderTemplate;
    std::ofstream(folder + "/bad.hlsl") << "float4 main() : COLOR { return missing; }\n";
    std::ofstream(folder + "/good.hlsl") << "float4 main() : COLOR { return 1; }\n";
    struct Case {
        const char* manifest;
        const char* message;
        const char* compilerMessage;  // or null
    };
    const Case cases[] = {
        {"namespace t\nprogram good good.hlsl main ps_2_0\nprogram bad bad.hlsl main ps_2_0\n",
         "manifest.txt:3: error: 'bad' does not compile\n", "bad.hlsl(1,32): error: "},
        {"namespace t\nprogram good good.hlsl main ps_9_0\n"
         "program x good.hlsl main ps_2_0\nprogram x good.hlsl main ps_2_0\n"
         "program y missing.hlsl main ps_2_0\n",
         "manifest.txt:4: error: the array 'x' is made twice", "unknown profile 'ps_9_0'"},
        {"namespace t\nprogram y missing.hlsl main ps_2_0\n", "cannot read 'missing.hlsl'",
         nullptr},
        {"namespace t\nvariant A\n", "manifest.txt:2: error: expected: variant", nullptr},
        {"namespace t\nshader x good.hlsl main ps_2_0\n", "unknown statement 'shader'", nullptr},
        {"program x good.hlsl main ps_2_0\n", "no namespace statement", nullptr},
        {"namespace t\nprogram x good.hlsl main ps_2_0 1BAD\n", "'1BAD' is not a define", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.manifest);
        // The temporary stream closes at the end of this statement, so the manifest is complete on
        // disk before the tool starts. Each case overwrites the previous one.
        std::ofstream(folder + "/manifest.txt") << c.manifest;
        const std::string manifest = folder + "/manifest.txt", cpp = folder + "/out.cpp",
                          header = folder + "/out.h";
        // The build tool sits in the build tree's top folder, above the test programs.
        const std::string tool = qo_test::ProgramDir() + "../shadercomp";
        const char* argv[] = {tool.c_str(), manifest.c_str(), cpp.c_str(), header.c_str(),
                              nullptr};
        // Zero-filled, so the searches below see an empty string if the tool prints nothing.
        char err[4096] = {};
        plat::os::ChildOutput errOut;
        errOut.buffer = err;
        errOut.size = sizeof(err);
        EXPECT_EQ(plat::os::runProcess(argv, nullptr, nullptr, &errOut), 1);
        EXPECT_NE(std::strstr(err, c.message), nullptr) << err;
        if (c.compilerMessage) {
            EXPECT_NE(std::strstr(err, c.compilerMessage), nullptr) << err;
        }
        // The first case has a good program ahead of the bad one, so this also shows that no
        // partial result is written. The folder is shared by all cases, and a file left by one
        // would make the later ones fail too.
        EXPECT_FALSE(std::filesystem::exists(cpp));
        EXPECT_FALSE(std::filesystem::exists(header));
    }
    // The checks in the loop do not end the test when they fail, so the folder is removed in that
    // case as well.
    std::filesystem::remove_all(folder);
}

}  // namespace
