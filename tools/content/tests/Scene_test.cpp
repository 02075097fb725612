// The "scene" block: a scene file of named models at the path the block
// names, read back by the engine's scene loader with a special per model,
// and the block's checks.
#include "tools/content/Content.h"

#include "davade/qo3d/qoinsthandle.h"
#include "davade/qo3d/qonamedinst.h"
#include "davade/qo3d/qoscene.h"
#include "davade/qo3d/qosceneload.h"
#include "davade/qo3d/qosceneservices.h"
#include "davade/qo3d/qotex.h"
#include "davade/qo3d/qotexpool.h"
#include "davade/qo3d/tests/devlayer_fixture.h"
#include "davade/qocore/qomem.h"
#include "davade/qofile/qofile.h"
#include "davade/qofile/qofiledevice.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// SceneBuild puts this block in front of every scene text, so the name "scenetest" is there for
// the models to use. Its six lines also shift the scene's lines: the check test adds 6 to each
// expected line, and that number has to change if a line is added or taken away here.
const char* const kSceneTexture =
    "begin texture scenetest\n"
    "  pattern checker\n"
    "  size 8 8\n"
    "  cell 4\n"
    "  colours 200 40 40  40 40 200\n"
    "end\n";

// Parses the texture and scene as one text, then builds the blocks. The second step runs only if
// the first succeeds, so the error comes from whichever step stopped the build.
bool SceneBuild(const std::string& scene, content::Files* files, content::Error* error) {
    std::vector<content::Block> blocks;
    return content::ParseText("scene.txt", kSceneTexture + scene, &blocks, error) &&
           content::BuildAll(blocks, files, error);
}

// The scene read back by the engine's loader from a folder the files are
// written to, with a software device as the game has.
struct SceneBlockTest : devlayer_test::DevLayerTest {
    std::string root;
    // One mebibyte that the loader takes its memory from. It belongs to the fixture, so it lasts
    // until the test body is done with the scene.
    std::vector<unsigned char> arena = std::vector<unsigned char>(size_t(1) << 20);
    void SetUp() override {
        DevLayerTest::SetUp();
        // Cleared after the base set-up and before the device is made, so that textures, files and
        // scene services left by an earlier test are not carried into this one.
        Reset();
        MakeDevice(16, 16);
        // mkdtemp writes the real folder name over the six X's, so the pattern has to be a
        // writable string. The root is taken from it only on success, and an empty root tells
        // TearDown that there is no folder to remove.
        std::string pattern =
            (std::filesystem::temp_directory_path() / "qo-sceneblock-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
        QoFileInitEx(nullptr, nullptr, 0, 0, 0);
        std::snprintf(g_qoHostDevice.root, sizeof g_qoHostDevice.root, "%s/", root.c_str());
    }
    // The engine's state is reset before the folder goes and before the base class takes down its
    // own. The error code form of remove_all keeps a failed removal from throwing.
    void TearDown() override {
        Reset();
        std::error_code ec;
        if (!root.empty())
            std::filesystem::remove_all(root, ec);
        DevLayerTest::TearDown();
    }
    static void Reset() {
        QoTexDDSResetForTests();
        QoTexPoolResetForTests();
        QoFileResetForTests();
        QoSceneLoadResetForTests();
        QoSceneServicesResetForTests();
    }
};

TEST_F(SceneBlockTest, EachModelIsASpecialOfItsName) {
    content::Files files;
    content::Error error;
    ASSERT_TRUE(
        SceneBuild("begin scene stuff/s.gsc\n"
                   "  model Flag 1 2 0.5 scenetest\n"
                   "  model post 0.2 1 0.2 scenetest 3 0 -1\n"
                   "end\n",
                   &files, &error))
        << error.Text();
    ASSERT_EQ(files.files.count("stuff/s.gsc"), 1u);
    ASSERT_TRUE(content::WriteAll(files, root, &error)) << error.Text();

    // The allocator is given the address of the cursor, so the cursor stays in scope here, beside
    // the arena, for as long as the scene is used.
    uintptr_t cursor = reinterpret_cast<uintptr_t>(arena.data());
    const QoAllocDesc desc = QoAllocatorArena(&cursor, cursor + arena.size());
    // The block wrote the path with a forward slash and the load asks for it with a backslash:
    // both must reach the same file.
    QoScene* scene = QoSceneLoadNamed("stuff\\s.gsc", &desc);
    ASSERT_NE(scene, nullptr);
    // Two models give two specials; the texture block adds none.
    EXPECT_EQ(scene->specialCount, 2);
    QoHSpecial flag = {}, post = {};
    QoSpecialFind(scene, &flag, "flag");  // found without regard to case
    QoSpecialFind(scene, &post, "post");
    ASSERT_TRUE(QoSpecialExists(&flag));
    ASSERT_TRUE(QoSpecialExists(&post));
    EXPECT_STREQ(QoSpecialGetName(&flag), "Flag");
    // The first at the origin, the second at its point.
    ASSERT_NE(QoSpecialGetMtx(&post), nullptr);
    // Row 3 of the matrix holds the translation. The post's line ends in 3 0 -1, so x is 3 and z
    // is -1, while the flag's line gives no point and stays at 0.
    EXPECT_FLOAT_EQ(QoSpecialGetMtx(&post)->m[3][0], 3.0f);
    EXPECT_FLOAT_EQ(QoSpecialGetMtx(&post)->m[3][2], -1.0f);
    EXPECT_FLOAT_EQ(QoSpecialGetMtx(&flag)->m[3][0], 0.0f);
    QoSceneFree(scene);
}

TEST(SceneBlockCheckTest, BadBlocksAreRefusedAtTheirLine) {
    struct Case {
        const char* scene;
        const char* reason;
        // A second model on the scene's third line is expected at 6 + 3 = 9 of the whole text.
        // Faults found for the block as a whole, such as a missing texture, are expected at its
        // "begin" line, 6 + 1 = 7.
        int32_t line;  // in the scene block (the texture block's six lines come first)
    };
    const Case cases[] = {
        {"begin scene stuff/s.txt\n  model a 1 1 1 scenetest\nend\n", "ends in \".gsc\"", 1},
        {"begin scene stuff/s.gsc\nend\n", "has no \"model\"", 1},
        {"begin scene stuff/s.gsc\n  model a 1 1 1 scenetest\n  model A 1 1 1 scenetest\nend\n",
         "a second model \"A\"", 3},
        {"begin scene stuff/s.gsc\n  model a 0 1 1 scenetest\nend\n", "from above 0 to 1000 m", 2},
        {"begin scene stuff/s.gsc\n  model a 1 1 1 scenetest 1 2\nend\n", "x y z, or none", 2},
        {"begin scene stuff/s.gsc\n  model a 1 1 1 scenetest 1 2 5000\nend\n", "within 1000 m", 2},
        {"begin scene stuff/s.gsc\n  model a.b 1 1 1 scenetest\nend\n", "a plain name", 2},
        {"begin scene stuff/s.gsc\n  model a 1 1 1 nosuch\nend\n", "no texture \"nosuch\"", 1},
        {"begin scene ../s.gsc\n  model a 1 1 1 scenetest\nend\n", "not a plain path", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        content::Files files;
        content::Error error;
        EXPECT_FALSE(SceneBuild(c.scene, &files, &error));
        EXPECT_NE(error.reason.find(c.reason), std::string::npos) << error.Text();
        EXPECT_EQ(error.at.line, 6 + c.line) << error.Text();
    }
}

}  // namespace
