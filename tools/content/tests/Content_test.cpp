// The content tool's core: the description reader's errors, the builders'
// checks, the all-or-nothing write and the same bytes on every run.
#include "tools/content/Content.h"
#include "tools/content/Builders.h"

#include "tools/testsupport/qo_test_paths.h"

#include "davade/qo3d/qotex.h"
#include "davade/qo3d/qotexd3d.h"
#include "dovidaz/charsys/CutsceneData.h"

#include <gtest/gtest.h>
#include <squish.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>

namespace fs = std::filesystem;

namespace {

// A fresh empty folder for one test, removed with it.
struct ContentScratch {
    // The folder's full path, set once by the constructor. Tests build their paths below it with
    // "/", and the destructor removes whatever still stands there.
    fs::path dir;
    ContentScratch() {
        // mkdtemp overwrites the six X's in place, so the pattern has to be a writable string of
        // our own and not a literal.
        std::string pattern = (fs::temp_directory_path() / "qo-content-XXXXXX").string();
        // The returned pointer points into the pattern's own bytes; the assignment copies them
        // into dir before the pattern goes out of scope.
        dir = mkdtemp(pattern.data());
    }
    ~ContentScratch() {
        // The overloads that take an error code do not report failures by throwing. An exception
        // leaving a destructor would end the whole test program, so a failed clean-up is passed
        // over.
        std::error_code ec;
        // Only the top folder gets its owner rights back here, not the folders inside it. A test
        // that locks an inner folder has to unlock that one itself before it ends.
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(dir, ec);
    }
    // A copy would hold the same path, and the first of the two to be destroyed would remove the
    // folder under the other.
    ContentScratch(const ContentScratch&) = delete;
    ContentScratch& operator=(const ContentScratch&) = delete;
};

// Everything below a folder: path -> bytes.
std::map<std::string, std::string> ContentTree(const fs::path& dir) {
    // A sorted map, so two trees compare equal whatever order the file system lists its entries
    // in.
    std::map<std::string, std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        // Keys are relative to the folder, which lets trees in different places be compared, as
        // the two-run test does.
        const std::string rel = fs::relative(e.path(), dir).string();
        if (e.is_directory()) {
            // Folders count as entries too, marked by a final slash and without bytes. An empty
            // folder left behind therefore changes the result, and a folder never equals a file of
            // the same name.
            out[rel + "/"] = "";
            continue;
        }
        std::ifstream in(e.path(), std::ios::binary);
        // The empty braces are the default stream iterator, which marks the end of input. Binary
        // mode keeps the bytes as they are on disk.
        out[rel] = std::string(std::istreambuf_iterator<char>(in), {});
    }
    return out;
}

std::string YardPath() { return std::string(QO_SOURCE_ROOT) + "/tools/content/data/yard.txt"; }

constexpr const char* kContentTexture = "begin texture t\n pattern checker\n size 8 8\nend\n";

TEST(ContentParse, BlocksLinesAndCommentsAreRead) {
    const std::string text =
        "\xEF\xBB\xBF# a comment after a byte-order mark\n"
        "\n"
        "begin texture stone   ; a comment after words\n"
        "\tpattern  noise\t# tab and blanks\n"
        "  colours 1 2 3 4 5 6\r\n"
        "end\n"
        "begin level yard\n"
        "end";  // no newline at the end
    std::vector<content::Block> blocks;
    content::Error error;
    // ASSERT and not EXPECT, because the checks below index into blocks and would run past its end
    // after a failed read.
    ASSERT_TRUE(content::ParseText("d.txt", text, &blocks, &error)) << error.Text();
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0].kind, "texture");
    EXPECT_EQ(blocks[0].name, "stone");
    EXPECT_EQ(blocks[0].at.line, 3);
    ASSERT_EQ(blocks[0].lines.size(), 2u);
    EXPECT_EQ(blocks[0].lines[0].keyword, "pattern");
    // Exactly one word: the tab, the double blanks and the comment after the word leave nothing
    // behind.
    EXPECT_EQ(blocks[0].lines[0].words, std::vector<std::string>{"noise"});
    EXPECT_EQ(blocks[0].lines[1].at.line, 5);
    EXPECT_EQ(blocks[0].lines[1].words.size(), 6u);
    // This line ends in a carriage return and a newline. The last word has to be "6" alone,
    // without the carriage return stuck to it.
    EXPECT_EQ(blocks[0].lines[1].words[5], "6");
    EXPECT_EQ(blocks[1].name, "yard");
    // The closing "end" is the last thing in the text, with no newline after it, and still has to
    // close the block.
    EXPECT_TRUE(blocks[1].lines.empty());
}

// A literal's every byte, zero bytes included.
template <size_t N>
std::string ContentBytes(const char (&s)[N]) {
    // N counts the closing zero that the compiler adds, hence N - 1. Passing the length keeps
    // zeros in the middle; building a string from the bare pointer would stop at the first one and
    // cut the test text short.
    return std::string(s, N - 1);
}

// Used to step just over a limit without writing the words out: 33 region lines against a limit of
// 32, or 7 path points against 6. An n of 0 gives an empty string.
std::string ContentRepeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

TEST(ContentParse, BadLinesGiveFileLineAndReason) {
    struct Case {
        std::string text;
        const char* message;
    };
    const Case cases[] = {
        {"begin sculpture a\nend\n", "d.txt:1: unknown kind \"sculpture\""},
        {"begin texture\nend\n", "d.txt:1: missing words: \"begin\" takes a kind and a name"},
        {"begin texture a b\nend\n", "d.txt:1: extra words after \"begin texture a\""},
        {"\nbegin texture a\n pattern checker\nbegin texture b\nend\n",
         "d.txt:4: nested begin: the block \"a\" begun on line 2 has no end"},
        {"begin texture a\n pattern checker\n\n", "d.txt:1: unterminated block \"a\": no \"end\""},
        {"pattern checker\n", "d.txt:1: \"pattern\" outside a block (blocks start with \"begin\")"},
        {"end\n", "d.txt:1: \"end\" without a block"},
        {"begin texture a\nend now\n", "d.txt:2: extra words after \"end\""},
        {ContentBytes("begin texture a\n pat\0tern\nend\n"), "d.txt:2: a zero byte in the text"},
    };
    // The checks in the loop are EXPECTs that print the row's text, so one wrong message does not
    // hide the rows after it.
    for (const Case& c : cases) {
        // Fresh for each row, so that the check for emptiness speaks of this read alone.
        std::vector<content::Block> blocks;
        content::Error error;
        EXPECT_FALSE(content::ParseText("d.txt", c.text, &blocks, &error)) << c.text;
        EXPECT_EQ(error.Text(), c.message) << c.text;
        EXPECT_TRUE(blocks.empty()) << "a failed read adds no blocks: " << c.text;
    }
}

TEST(ContentParse, AMissingFileIsAnErrorOfTheFile) {
    std::vector<content::Block> blocks;
    content::Error error;
    EXPECT_FALSE(content::ParseFile("/nonexistent/qo/description.txt", &blocks, &error));
    EXPECT_EQ(error.at.file, "/nonexistent/qo/description.txt");
    EXPECT_EQ(error.at.line, 0);
    EXPECT_NE(error.reason.find("cannot read the file"), std::string::npos);
}

// Bad lines inside blocks: each builder's keywords and values.
TEST(ContentBuild, BadBlockLinesGiveFileLineAndReason) {
    struct Case {
        std::string text;
        const char* message;
    };
    const std::string level =
        std::string(kContentTexture) + "begin level l\n player Wren\n floor 4 4 t\n";
    const Case cases[] = {
        {"begin texture t\n pattern checker\n shine 3\nend\n",
         "d.txt:3: unknown keyword \"shine\" in a texture block"},
        {"begin texture t\n pattern\nend\n",
         "d.txt:2: missing words: \"pattern\" takes 1 word, not 0"},
        {"begin texture t\n pattern checker\n size 8 8 8\nend\n",
         "d.txt:3: extra words: \"size\" takes 2 words, not 3"},
        {"begin texture t\n pattern checker\n size 8 eight\nend\n",
         "d.txt:3: not a number: \"eight\" after \"size\""},
        {"begin texture t\n pattern checker\n size 8 nan\nend\n",
         "d.txt:3: not a number: \"nan\" after \"size\""},
        {"begin texture t\n pattern checker\n size 8 12\nend\n",
         "d.txt:3: a texture side is a power of two from 4 to 1024"},
        {"begin texture t\n pattern checker\n size 1e20 -4\nend\n",
         "d.txt:3: a texture side is a power of two from 4 to 1024"},
        {"begin texture t\n pattern checker\n size 1e39 1e39\nend\n",
         "d.txt:3: not a number: \"1e39\" after \"size\""},
        {"begin texture t\n pattern checker\n colours 1e39 0 0 0 0 0\nend\n",
         "d.txt:3: not a number: \"1e39\" after \"colours\""},
        {"begin texture t\n pattern checker\n cell -1e39\nend\n",
         "d.txt:3: not a number: \"-1e39\" after \"cell\""},
        {"begin texture t\n pattern stripes\nend\n",
         "d.txt:2: unknown pattern \"stripes\" (checker, noise or gradient)"},
        {"begin texture t\n pattern noise\n colours 0 0 0 0 0 256\nend\n",
         "d.txt:3: a colour part is a whole number from 0 to 255"},
        {"begin texture t\n size 8 8\nend\n", "d.txt:1: texture \"t\" has no \"pattern\""},
        {"begin texture t\n pattern noise\n seed -1\nend\n",
         "d.txt:3: the seed is a whole number from 0 to 4294967295"},
        {"begin level l\n player Wren\n floor 4 4 marble\nend\n",
         "d.txt:3: no texture \"marble\" (texture blocks come before the level)"},
        {"begin texture t\n pattern checker\nend\nbegin level l\n floor 4 4 t\nend\n",
         "d.txt:4: level \"l\" has no \"player\""},
        {"begin texture t\n pattern checker\nend\nbegin level l\n player Wren\nend\n",
         "d.txt:4: level \"l\" has no \"floor\""},
        {"begin texture t\n pattern checker\nend\nbegin texture t\n pattern noise\nend\n",
         "d.txt:4: a second texture \"t\" (the first is at d.txt:1)"},
        {level + " ramp 0 0 0 4 2 1 up t\nend\n",
         "d.txt:8: unknown direction \"up\" (+x, -x, +z or -z)"},
        {level + " box 0 0 0 1 0 1 t\nend\n",
         "d.txt:8: a size of \"box\" is from above 0 to 10000 m"},
        {level + " box 1e9 0 0 1 1 1 t\nend\n", "d.txt:8: a position of \"box\" is within 10000 m"},
        {level + " box 0 0 0 1 1e39 1 t\nend\n", "d.txt:8: not a number: \"1e39\" after \"box\""},
        {level + " steps 0 0 0 3 2 0.2 1.5 +x t\nend\n", "d.txt:8: a flight has 1 to 64 steps"},
        {level + " pit 3 0 4 2 1 t\nend\n", "d.txt:8: a pit lies outside the floor"},
        {level + " pool 0 0 1 1 1 2 t t\nend\n",
         "d.txt:8: a pool's water stands no higher than its rim"},
        {level + " pool 0 0 1 1 1 0.5 t\nend\n",
         "d.txt:8: missing words: \"pool\" takes 8 words, not 7"},
        {level + " pool 0 0 1 1 1 0.5 t marble\nend\n",
         "d.txt:8: no texture \"marble\" (texture blocks come before the level)"},
        {level + " pool 3 0 4 2 1 0.5 t t\nend\n", "d.txt:8: a pit lies outside the floor"},
        {level + " floor 4 4 t\nend\n", "d.txt:8: a second \"floor\" (the first is on line 7)"},
        {level + " loose a 0 0 0 1 1 t\n loose a 1 0 0 1 1 t\nend\n",
         "d.txt:9: a second loose box \"a\""},
        {level + " loose Crate 0 0 0 1 1 t\n loose crate 1 0 0 1 1 t\nend\n",
         "d.txt:9: a second loose box \"Crate\""},
        {level + " sun 0 0 0 255 255 255\nend\n", "d.txt:8: the sun's direction is not 0 0 0"},
        {"begin texture t\n pattern checker\n size 8 8\n size 16 16\nend\n",
         "d.txt:4: a second \"size\" (the first is on line 3)"},
        {level + " player Bramble\nend\n", "d.txt:8: a second \"player\" (the first is on line 6)"},
        {std::string(kContentTexture) + "begin level l\n player Wren ../Rain\n floor 4 4 t\nend\n",
         "d.txt:6: a character type's name is a plain name of at most 31 characters"},
        {std::string(kContentTexture) + "begin level l\n player A B C D E\n floor 4 4 t\nend\n",
         "d.txt:6: extra words: \"player\" takes at most 4 words, not 5"},
        {level + " vehiclesetup ../Kart\nend\n",
         "d.txt:8: a vehicle set-up's name is a plain name of at most 63 characters"},
        {std::string(kContentTexture) + "begin level l\n player Wren\n floor 1000 1000 t\nend\n",
         "d.txt:5: level \"l\" has too many faces (a mesh or the terrain runs past 65535 corners)"},
        {level + " terrain kill turn_off kill\nend\n",
         "d.txt:8: a terrain line starts with \"surface\" or \"layer\""},
        {level + " terrain surface\nend\n",
         "d.txt:8: missing words: \"terrain\" takes at least 2 words, not 1"},
        {level + " pulse b 0 0 0 0 t\nend\n",
         "d.txt:8: a size of \"pulse\" is from above 0 to 10000 m"},
        {level + " loose b 0 0 0 1 1 t\n pulse B 0 0 0 1 t\nend\n",
         "d.txt:9: a second special \"B\""},
        {level + " path sock_a_00 0 0 0 1 0\nend\n", "d.txt:8: a path's points are x y z each"},
        {level + " path p 0 0 0\n path p 1 1 1\nend\n", "d.txt:9: a second path \"p\""},
        {level + " path p 0 0 2e4\nend\n", "d.txt:8: a position of \"path\" is within 10000 m"},
        {level + " folder a/b\nend\n",
         "d.txt:5: a level's folder and file are plain names of at most 31 characters"},
        {level + " section Terrain surface x\nend\n",
         "d.txt:8: \"Terrain\" is not a section a \"section\" line can fill (a plain name of "
         "at most 31 characters, not one the level writes)"},
        {level + " section a<b> x\nend\n",
         "d.txt:8: \"a<b>\" is not a section a \"section\" line can fill (a plain name of at "
         "most 31 characters, not one the level writes)"},
        {level + " section lightning\nend\n",
         "d.txt:8: missing words: \"section\" takes at least 2 words, not 1"},
        {level + " loose b 0 0 0 1 1 t\n special B 0 0 0 1 1 1 t\nend\n",
         "d.txt:9: a second special \"B\""},
        {level + " special s 0 0 0 1 1 1\nend\n",
         "d.txt:8: missing words: \"special\" takes at least 8 words, not 7"},
        {level + " special s 0 0 0 1 1 1 t 30" + ContentRepeat(" 1 2 3", 33) + "\nend\n",
         "d.txt:8: extra words: \"special\" takes at most 105 words, not 108"},
        {level + " special s 0 0 0 1 0 1 t\nend\n",
         "d.txt:8: a size of \"special\" is from above 0 to 10000 m"},
        {level + " special s 0 0 0 1 1 1 t 1 0 0 1\nend\n",
         "d.txt:8: a special's loop has 2 to 3000 frames"},
        {level + " special s 0 0 0 1 1 1 t 2.5 0 0 1\nend\n",
         "d.txt:8: a special's loop has 2 to 3000 frames"},
        {level + " special s 0 0 0 1 1 1 t 30\nend\n",
         "d.txt:8: a moving special's points are x y z each"},
        {level + " special s 0 0 0 1 1 1 t 30 1 2\nend\n",
         "d.txt:8: a moving special's points are x y z each"},
        {level + " special s 0 0 0 1 1 1 t 30 1 2 2e4\nend\n",
         "d.txt:8: a position of \"special\" is within 10000 m"},
        {level + " special s 0 0 0 1 1 1 t 30 1 2 3 body\nend\n",
         "d.txt:8: a moving special carries no body"},
        {level + " special s 0 0 0 1 1 1 t path\nend\n",
         "d.txt:8: a special's path has 1 to 6 points x y z"},
        {level + " special s 0 0 0 1 1 1 t path 1 2 body\nend\n",
         "d.txt:8: a special's path has 1 to 6 points x y z"},
        {level + " special s 0 0 0 1 1 1 t path" + ContentRepeat(" 1 2 3", 7) + "\nend\n",
         "d.txt:8: a special's path has 1 to 6 points x y z"},
        {level + " special s 0 0 0 1 1 1 t path 1 2 2e4\nend\n",
         "d.txt:8: a position of \"special\" is within 10000 m"},
        {"begin lights l.led\n fogregion 0 0 0 5 4 1 2 3 1 9 0.1\nend\n",
         "d.txt:2: a region's radii are 0 or more, inner below outer"},
        {"begin lights l.led\n fogregion 0 0 0 1 4 1 256 3 1 9 0.1\nend\n",
         "d.txt:2: a fog region's colour is 0 to 255"},
        {"begin lights l.led\n colourregion 0 2e4 0 1 4 1 1 1 1\nend\n",
         "d.txt:2: a region's numbers are within 10000"},
        {"begin lights l.led\n colourregion 0 0 0 1 4 1 1 1\nend\n",
         "d.txt:2: missing words: \"colourregion\" takes 9 words, not 8"},
        {"begin lights l.led\n" + ContentRepeat(" colourregion 0 0 0 1 4 1 1 1 1\n", 33) + "end\n",
         "d.txt:34: a lighting layer holds at most 32 regions"},
        {"begin lights l.led\n deferredlight lamp 0 0 0 255 256 0 1 4 1\nend\n",
         "d.txt:2: a deferred light's colour is 0 to 255"},
        {"begin lights l.led\n deferredlight lamp 0 0 0 255 255 0 4 4 1\nend\n",
         "d.txt:2: a deferred light's radii are 0 or more, inner below outer"},
        {"begin lights l.led\n deferredlight lamp 0 0 0 255 255 0 1 4 -1\nend\n",
         "d.txt:2: a deferred light's intensity is 0 or more"},
    };
    for (const Case& c : cases) {
        std::vector<content::Block> blocks;
        content::Error error;
        // These texts are well formed for the reader, which knows nothing of a block's keywords.
        // Only the build below may refuse them. An ASSERT here ends the whole table at the first
        // row that does not parse.
        ASSERT_TRUE(content::ParseText("d.txt", c.text, &blocks, &error)) << error.Text();
        content::Files files;
        EXPECT_FALSE(content::BuildAll(blocks, &files, &error)) << c.text;
        EXPECT_EQ(error.Text(), c.message) << c.text;
        // This matters most for the rows where a good texture block comes before the faulty level:
        // what was built for the texture must not reach the caller.
        EXPECT_TRUE(files.files.empty()) << "a failed build hands back no files: " << c.text;
    }
}

TEST(ContentBuild, TwoBlocksWritingOneFileIsAnError) {
    content::Files files;
    content::Error error;
    // The place passed along is that of the block asking for the file; it is used only to say
    // where a refused request came from.
    EXPECT_TRUE(files.PutText("a/b.txt", "x", {"d.txt", 3}, &error));
    EXPECT_FALSE(files.PutText("a/b.txt", "y", {"d.txt", 9}, &error));
    EXPECT_EQ(error.Text(), "d.txt:9: the file \"a/b.txt\" is already written by another block");
    // One example for each refused form: empty, absolute, a step up, a doubled slash, a single
    // dot, a backslash, a folder without a file name, and a blank.
    for (const char* bad : {"", "/abs", "a/../b", "a//b", "a/./b", "a\\b", "dir/", "a b"}) {
        EXPECT_FALSE(files.PutText(bad, "x", {"d.txt", 1}, &error)) << bad;
        EXPECT_NE(error.reason.find("not a plain path"), std::string::npos) << bad;
    }
    // Just "a/b.txt" from the first call: a refused request must not leave an entry behind.
    EXPECT_EQ(files.files.size(), 1u);
}

// A text block is written line by line, comments and spacing left out; its
// name is the file's path.
TEST(ContentBuild, ATextBlockWritesItsLinesAsTheFile) {
    std::vector<content::Block> blocks;
    content::Error error;
    // The second block's name steps out of the output folder. The reader takes it all the same,
    // because names are checked as paths only when the file is put into the set.
    ASSERT_TRUE(content::ParseText("d.txt",
                                   "begin text chars/moves.txt\n"
                                   "  # a comment\n"
                                   "  move_start\n"
                                   "    attacker   character Wren  action jump\n"
                                   "  move_end\n"
                                   "end\n"
                                   "begin text ../up.txt\n"
                                   "end\n",
                                   &blocks, &error))
        << error.Text();
    content::Files files;
    EXPECT_FALSE(content::BuildAll(blocks, &files, &error));
    EXPECT_NE(error.reason.find("not a plain path"), std::string::npos) << error.Text();
    // Takes off the block with the bad path, the last one read, and leaves the good one to be
    // built alone.
    blocks.pop_back();
    // The same files object goes in again after the failed build, which relies on that build
    // having put nothing into it; a "chars/moves.txt" left over would clash with the new one.
    ASSERT_TRUE(content::BuildAll(blocks, &files, &error)) << error.Text();
    const std::vector<uint8_t>& bytes = files.files.at("chars/moves.txt");
    // Words are joined by single blanks: the runs of spaces around "character Wren" shrink, the
    // indents go, and the comment line leaves no empty line in the file.
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()),
              "move_start\nattacker character Wren action jump\nmove_end\n");
}

// A cutscene streamed in parts: the later parts are files of their own, the
// first names their count and size.
TEST(ContentBuild, ACutsceneInPartsWritesEachPartAndTheFirstNamesThem) {
    const std::string block = "begin cutscene Long\n frames 10\n node n 0 0 0\n";
    std::vector<content::Block> blocks;
    content::Error error;
    ASSERT_TRUE(content::ParseText("d.txt", block + " stream 3\nend\n", &blocks, &error))
        << error.Text();
    content::Files files;
    ASSERT_TRUE(content::BuildAll(blocks, &files, &error)) << error.Text();
    // The first part has no number in its name, so "stream 3" gives Long, Long1 and Long2. A Long3
    // would mean that the count had been taken as the number of later parts.
    ASSERT_EQ(files.files.count("cut/Long1.cu2"), 1u);
    ASSERT_EQ(files.files.count("cut/Long2.cu2"), 1u);
    EXPECT_EQ(files.files.count("cut/Long3.cu2"), 0u);
    const std::vector<uint8_t>& first = files.files.at("cut/Long.cu2");
    // Has to come before the copy below, which reads a whole header's worth of bytes whatever the
    // file's size.
    ASSERT_GE(first.size(), sizeof(CutsceneHeader));
    CutsceneHeader h;
    // Copied out instead of casting the pointer, since a vector of bytes promises neither the
    // header's alignment nor an object of that type.
    std::memcpy(&h, first.data(), sizeof h);
    EXPECT_TRUE(h.dataFlags & kCutsceneDataBuffers);
    EXPECT_EQ(h.partCount, 3);
    // One size is stored for the later parts; it is compared with the file of the first of them.
    EXPECT_EQ(h.partSize, files.files.at("cut/Long1.cu2").size());
    // 1 and 100 lie just outside the range at either end; 2.5 lies inside it but is not whole.
    for (const char* bad : {" stream 1\n", " stream 100\n", " stream 2.5\n"}) {
        // Reading adds to the list and does not empty it, so without this the earlier cutscene of
        // the same name would be built again along with the new one.
        blocks.clear();
        ASSERT_TRUE(content::ParseText("d.txt", block + bad + "end\n", &blocks, &error));
        content::Files none;
        EXPECT_FALSE(content::BuildAll(blocks, &none, &error)) << bad;
        EXPECT_EQ(error.Text(), "d.txt:4: \"stream\" takes a whole number from 2 to 99") << bad;
    }
}

// "section" lines make one section per name (names matched without regard
// to case), in the order the names first appear, after the sections the
// level writes itself; a section's lines keep their order.
TEST(ContentBuild, SectionLinesGatherIntoNamedSectionsOfTheLevelText) {
    std::vector<content::Block> blocks;
    content::Error error;
    ASSERT_TRUE(content::ParseText("d.txt",
                                   std::string(kContentTexture) +
                                       "begin level l\n player Wren\n floor 4 4 t\n"
                                       " section backdrop backdrop_start\n"
                                       " section lightning lightning_start\n"
                                       " socks sock_start 0\n"
                                       " section Backdrop obj \"cloud 1\"  velx -3\n"
                                       " section levelbeforeload max_railcreatures 2\n"
                                       "end\n",
                                   &blocks, &error))
        << error.Text();
    content::Files files;
    // The build succeeds although no block describes the character type Wren: a level only names
    // its player's type and does not need the description in the same run.
    ASSERT_TRUE(content::BuildAll(blocks, &files, &error)) << error.Text();
    const std::vector<uint8_t>& bytes = files.files.at("levels/l/l.txt");
    const std::string text(bytes.begin(), bytes.end());
    // The socks come first although their line stands third in the block, because the level writes
    // that section itself. "Backdrop" joins the section opened as "backdrop" and takes its
    // spelling. The quoted "cloud 1" stays as it is, while the two blanks before velx become one.
    const std::string want =
        "\n<socks>\nsock_start 0\n</socks>\n"
        "\n<backdrop>\nbackdrop_start\nobj \"cloud 1\" velx -3\n</backdrop>\n"
        "\n<lightning>\nlightning_start\n</lightning>\n"
        "\n<levelbeforeload>\nmax_railcreatures 2\n</levelbeforeload>\n";
    // Without this check a text shorter than the expected one would make the subtraction below
    // wrap round to a huge position, and substr would throw.
    ASSERT_GE(text.size(), want.size());
    // Only the tail is compared, so the sections that the level writes before these may change
    // without breaking the test.
    EXPECT_EQ(text.substr(text.size() - want.size()), want);
}

// ---- Writing --------------------------------------------------------------------

content::Files ContentSample() {
    // Three plain, different paths, so no request is expected to fail and no error object is
    // passed. They cover a file two folders deep, one with 200 bytes and one directly in the
    // output folder.
    content::Files files;
    files.PutText("levels/yard/Yard.txt", "character Wren player\n", {}, nullptr);
    files.PutText("textures/t.dds", std::string(200, 'x'), {}, nullptr);
    // An empty file has to be made as well; the write test looks for it by name.
    files.PutText("top.txt", "", {}, nullptr);
    return files;
}

TEST(ContentWrite, WritesEveryFileAndLeavesNoTemporaryFolder) {
    ContentScratch scratch;
    const fs::path out = scratch.dir / "made" / "data";  // made with its parents
    content::Error error;
    ASSERT_TRUE(content::WriteAll(ContentSample(), out.string(), &error)) << error.Text();
    // The comparison is exact and includes folders, so a temporary folder left beside the files
    // would show up as an extra entry.
    const std::map<std::string, std::string> want = {
        {"levels/", ""},
        {"levels/yard/", ""},
        {"levels/yard/Yard.txt", "character Wren player\n"},
        {"textures/", ""},
        {"textures/t.dds", std::string(200, 'x')},
        {"top.txt", ""},
    };
    EXPECT_EQ(ContentTree(out), want);
}

TEST(ContentWrite, AnOldDataSetIsReplacedFileByFileAndOtherFilesStay) {
    ContentScratch scratch;
    fs::create_directories(scratch.dir / "levels/yard");
    // The unnamed stream is closed at the end of this statement, so the bytes are on disk before
    // the write under test begins.
    std::ofstream(scratch.dir / "levels/yard/Yard.txt") << "old";
    std::ofstream(scratch.dir / "keep.txt") << "mine";
    content::Error error;
    ASSERT_TRUE(content::WriteAll(ContentSample(), scratch.dir.string(), &error)) << error.Text();
    auto tree = ContentTree(scratch.dir);
    EXPECT_EQ(tree["levels/yard/Yard.txt"], "character Wren player\n");
    // Indexing adds a missing key, so the count below could not tell that keep.txt was lost. This
    // check of its bytes does.
    EXPECT_EQ(tree["keep.txt"], "mine");
    // Seven is the sample's three files and three folders plus keep.txt.
    EXPECT_EQ(tree.size(), 7u) << "no temporary folder is left";
}

TEST(ContentWrite, AFailureHalfWayLeavesTheOutputFolderAsItWas) {
    ContentScratch scratch;
    fs::create_directories(scratch.dir / "levels/yard");
    std::ofstream(scratch.dir / "levels/yard/Yard.txt") << "old";
    // "textures/t.dds" cannot be put in place: a folder stands there.
    fs::create_directories(scratch.dir / "textures/t.dds/inside");
    // Taken after the blocking folder is in place, so that folder and the one inside it are part
    // of what has to be unchanged, as are the bytes of the old level text.
    const auto before = ContentTree(scratch.dir);
    content::Error error;
    EXPECT_FALSE(content::WriteAll(ContentSample(), scratch.dir.string(), &error));
    EXPECT_NE(error.reason.find("textures/t.dds"), std::string::npos) << error.Text();
    EXPECT_EQ(ContentTree(scratch.dir), before) << "the old file is back, nothing new is left";
}

TEST(ContentWrite, AFileThatCannotBeWrittenLeavesNoTemporaryFolder) {
    ContentScratch scratch;
    std::ofstream(scratch.dir / "keep.txt") << "mine";
    content::Files files = ContentSample();
    // 304 characters in one name, more than the 255 bytes that common file systems allow. The path
    // is a plain one, so the set takes it and the failure comes only when writing. Unlike missing
    // rights, this limit holds for root too.
    files.PutText("levels/" + std::string(300, 'n') + ".txt", "too long a name", {}, nullptr);
    const auto before = ContentTree(scratch.dir);
    content::Error error;
    EXPECT_FALSE(content::WriteAll(files, scratch.dir.string(), &error));
    EXPECT_NE(error.reason.find("cannot write"), std::string::npos) << error.Text();
    EXPECT_EQ(ContentTree(scratch.dir), before);
}

TEST(ContentWrite, AnOutputFolderThatCannotBeMadeGetsNothing) {
    ContentScratch scratch;
    // A folder cannot be made below a regular file, whoever runs the test, so this needs no skip
    // for root.
    const fs::path blocked = scratch.dir / "file";
    std::ofstream(blocked) << "a file, not a folder";
    content::Error error;
    EXPECT_FALSE(content::WriteAll(ContentSample(), (blocked / "data").string(), &error));
    EXPECT_EQ(error.Text(), (blocked / "data").string() + ":0: cannot make the output folder");
    EXPECT_FALSE(content::WriteAll(ContentSample(), "", &error));
    // The one entry is the blocking file itself.
    EXPECT_EQ(ContentTree(scratch.dir).size(), 1u);
}

TEST(ContentWrite, AnUnwritableOutputFolderGetsNothingAndNoTemporaryFolder) {
    // Root may write to a folder whatever its permission bits say, so the refusal this test waits
    // for would not come.
    if (geteuid() == 0)
        GTEST_SKIP() << "folder permissions do not hold for root";
    ContentScratch scratch;
    const fs::path out = scratch.dir / "locked";
    fs::create_directories(out);
    // Without the write right, the folder can still be entered and listed, but nothing can be
    // created in it.
    fs::permissions(out, fs::perms::owner_read | fs::perms::owner_exec);
    content::Error error;
    EXPECT_FALSE(content::WriteAll(ContentSample(), out.string(), &error));
    EXPECT_EQ(error.at.file, out.string());
    // The checks above are EXPECTs, so this line is reached even when one fails. It has to be: the
    // scratch folder's destructor gives rights back to its own top folder only.
    fs::permissions(out, fs::perms::owner_all);
    EXPECT_TRUE(fs::is_empty(out));
}

TEST(ContentWrite, ABadDescriptionWritesNothing) {
    ContentScratch scratch;
    std::ofstream(scratch.dir / "bad.txt")
        << std::string(kContentTexture)
        << "begin level l\n player Wren\n floor 4 4 t\n box 1\nend\n";
    std::vector<content::Block> blocks;
    content::Error error;
    // Reading succeeds: "box 1" is a fine line for the reader, and that a box takes 7 words is
    // known only to the level's builder.
    ASSERT_TRUE(content::ParseFile((scratch.dir / "bad.txt").string(), &blocks, &error));
    content::Files files;
    EXPECT_FALSE(content::BuildAll(blocks, &files, &error));
    EXPECT_EQ(error.at.line, 8);
    EXPECT_TRUE(files.files.empty());
}

// ---- The sample data set ------------------------------------------------------------

content::Files ContentYard() {
    std::vector<content::Block> blocks;
    content::Error error;
    // gtest's ASSERT macros work only in functions returning void, so a failure here is recorded
    // and the function goes on. The test has then already failed, whatever the returned set holds.
    EXPECT_TRUE(content::ParseFile(YardPath(), &blocks, &error)) << error.Text();
    content::Files files;
    EXPECT_TRUE(content::BuildAll(blocks, &files, &error)) << error.Text();
    return files;
}

TEST(ContentYardData, TheYardDescriptionGivesTheLevelsFilesAndNoOthers) {
    // Each of these is read back in the round-trip tests: a new file needs
    // its reader there too.
    const std::vector<std::string> want = {
        "levels/yard/Yard.bur",  // read back in BloomScatter_test.cpp
        "levels/yard/Yard.gsc", "levels/yard/Yard.phm",
        "levels/yard/Yard.sct",  // read back in BloomScatter_test.cpp
        "levels/yard/Yard.txt",
        "levels/yard/Yard_ai_graph.led",  // read back in LevelGraph_test.cpp
        "levels/yard/Yard_cam.gsc", "levels/yard/ai/Yard.ai2",
        // The grapple ropes' texture under its seven names: the start-up's
        // rope materials load them (game/tests/FirstLevel_test.cpp).
        "stuff/Rope1", "stuff/Rope2", "stuff/Rope3", "stuff/Rope4", "stuff/Rope5", "stuff/Rope6",
        "stuff/Rope7",
        // The birds' extras scene and its texture: the level load reads them
        // (game/flow/tests/YardFlock_test.cpp).
        "stuff/extras/yardbirds.gsc", "textures/checker.dds", "textures/gradient.dds",
        "textures/grass.dds",  // the scattered tufts' special
        "textures/noise.dds", "textures/pale.dds", "textures/yard_bird.dds"};
    std::vector<std::string> got;
    // Naming a member of the returned object directly keeps the whole temporary alive for the
    // length of the loop. A function handing out a reference to that member would not.
    for (const auto& [path, bytes] : ContentYard().files)
        got.push_back(path);
    EXPECT_EQ(got, want);
}

// The workshop, the customiser's level: its files, and its player is the
// custom character the character descriptions draw with Wren's model.
TEST(ContentWorkshopData, TheWorkshopIsBuiltWithTheCustomCharacterAsItsPlayer) {
    std::vector<content::Block> blocks;
    content::Error error;
    // Both descriptions are gathered in one list and built in one go, so a file that the two would
    // both write is an error here.
    for (const char* name : {"wren.txt", "workshop.txt"})
        ASSERT_TRUE(content::ParseFile(std::string(QO_SOURCE_ROOT) + "/tools/content/data/" + name,
                                       &blocks, &error))
            << error.Text();
    content::Files files;
    ASSERT_TRUE(content::BuildAll(blocks, &files, &error)) << error.Text();
    // Unlike the yard's test, this asks only that these files are there; further files do not fail
    // it.
    for (const char* path :
         {"levels/workshop/Workshop.gsc", "levels/workshop/Workshop.phm",
          "levels/workshop/Workshop_cam.gsc", "textures/boards.dds", "chars/wren/Wren_Custom.cd"})
        EXPECT_EQ(files.files.count(path), 1u) << path;
    EXPECT_EQ(files.files.count("chars/wren/Wren_Custom_default.as"), 0u);  // Wren's set
    // Indexing gives an empty text when the file is missing, so the search below fails as an
    // ordinary check instead of throwing.
    const std::vector<uint8_t>& text = files.files["levels/workshop/Workshop.txt"];
    EXPECT_NE(std::string(text.begin(), text.end()).find("character Wren_Custom player\n"),
              std::string::npos);
}

// The shed, the level after the yard: a room of its own textures with Wren
// as its player.
TEST(ContentShedData, TheShedIsBuiltAsARoomWithWrenAsItsPlayer) {
    std::vector<content::Block> blocks;
    content::Error error;
    // Read without wren.txt: the level needs only the name of its player's type.
    ASSERT_TRUE(content::ParseFile(std::string(QO_SOURCE_ROOT) + "/tools/content/data/shed.txt",
                                   &blocks, &error))
        << error.Text();
    content::Files files;
    ASSERT_TRUE(content::BuildAll(blocks, &files, &error)) << error.Text();
    for (const char* path :
         {"levels/shed/Shed.gsc", "levels/shed/Shed.phm", "levels/shed/Shed_cam.gsc",
          "textures/planks.dds", "textures/sacking.dds"})
        EXPECT_EQ(files.files.count(path), 1u) << path;
    const std::vector<uint8_t>& text = files.files["levels/shed/Shed.txt"];
    EXPECT_NE(std::string(text.begin(), text.end()).find("character Wren player\n"),
              std::string::npos);
}

// The top level of a DXT file of the texture block, decoded: RGBA bytes;
// empty (0 x 0, a test failure) when the texture loader would refuse the file.
std::vector<uint8_t> ContentDecodeTop(const std::vector<uint8_t>& dds, int* w, int* h) {
    *w = *h = 0;
    QoTexDDSInfo info;
    // The order of the two tests matters: the format is looked at only once the check has passed
    // and filled info in.
    if (!QoTexDDSCheck(dds.data(), dds.size(), &info) ||
        (info.format != kQoTexFormatDxt1 && info.format != kQoTexFormatDxt5)) {
        // Records the failure and goes on, as the function has to return a value. Callers notice
        // the empty result by the width of 0, or, for the noise, by the missing spread.
        ADD_FAILURE() << "not a DXT1 or DXT5 file the texture loader takes";
        return {};
    }
    *w = info.width;
    *h = info.height;
    const int flags = info.format == kQoTexFormatDxt5 ? squish::kDxt5 : squish::kDxt1;
    // What is left of the file's size without its pixel data is the header, so this is also the
    // offset at which the top level's blocks begin.
    const size_t header = info.fileBytes - info.dataBytes;
    // Four bytes a texel. Widening before multiplying keeps the product out of int.
    std::vector<uint8_t> rgba(size_t(*w) * size_t(*h) * 4);
    // Reads only as many blocks as this width and height need; smaller levels after them are not
    // touched.
    squish::DecompressImage(rgba.data(), *w, *h, dds.data() + header, flags);
    return rgba;
}

TEST(ContentYardData, TheTexturesShowTheirPatterns) {
    const content::Files files = ContentYard();
    int w = 0, h = 0;
    // DXT stores its end colours with 5 bits for red and blue and 6 for green, so decoded values
    // are off by a few steps. A difference of up to 8 in each part passes; the alpha has to be
    // exactly 255.
    auto near = [](const uint8_t* p, std::array<int, 3> c) {
        for (int i = 0; i < 3; ++i)
            if (std::abs(int(p[i]) - c[size_t(i)]) > 8)
                return false;
        return p[3] == 255;
    };
    // The checker: squares of 16 texels of the two colours, top left first.
    std::vector<uint8_t> t = ContentDecodeTop(files.files.at("textures/checker.dds"), &w, &h);
    // The width also guards the indexing below, which has 128 written into it: texel (x, y) starts
    // at byte (y * 128 + x) * 4. After a failed decode w is 0 and the test stops here.
    ASSERT_EQ(w, 128);
    const std::array<int, 3> light{178, 170, 150}, dark{128, 122, 108};
    EXPECT_TRUE(near(&t[0], light));
    // Texel (15, 15), the last of the first square. The next checks step over its edge: (16, 0)
    // and (0, 16) are dark, and (16, 16), across the corner, is light again.
    EXPECT_TRUE(near(&t[(15 * 128 + 15) * 4], light));
    EXPECT_TRUE(near(&t[16 * 4], dark));
    EXPECT_TRUE(near(&t[(16 * 128) * 4], dark));
    EXPECT_TRUE(near(&t[(16 * 128 + 16) * 4], light));
    // The gradient: the first colour on the top row, the second at the
    // bottom, red falling row by row.
    t = ContentDecodeTop(files.files.at("textures/gradient.dds"), &w, &h);
    ASSERT_EQ(w, 64);
    EXPECT_TRUE(near(&t[0], {200, 140, 90}));
    // Row 63 is the last of the 64 rows.
    EXPECT_TRUE(near(&t[size_t(63 * 64) * 4], {120, 70, 50}));
    // An even fall from 200 to 120 puts row 32 near 159, so both comparisons have about 40 to
    // spare and compression error cannot turn them round.
    EXPECT_GT(t[0], t[size_t(32 * 64) * 4]);
    EXPECT_GT(t[size_t(32 * 64) * 4], t[size_t(63 * 64) * 4]);
    // The noise: within the two colours, and far from flat.
    t = ContentDecodeTop(files.files.at("textures/noise.dds"), &w, &h);
    // They start at the wrong ends, so the first texel sets both. With no texels the spread is 0 -
    // 255 = -255, and the last check fails.
    int lo = 255, hi = 0;
    for (size_t i = 0; i < t.size(); i += 4) {
        // Green is the part measured: 112 and 160 are its values in the two colours, widened by
        // the same 8 that the other patterns are allowed.
        EXPECT_GE(t[i + 1], 112 - 8);
        EXPECT_LE(t[i + 1], 160 + 8);
        lo = std::min(lo, int(t[i + 1]));
        hi = std::max(hi, int(t[i + 1]));
    }
    // Half of the 48 between the two colours' greens; a single flat colour would give a spread
    // near 0.
    EXPECT_GT(hi - lo, 24);
}

TEST(ContentYardData, TwoRunsWriteTheSameBytes) {
    ContentScratch scratch;
    content::Error error;
    ASSERT_TRUE(content::WriteAll(ContentYard(), (scratch.dir / "one").string(), &error));
    // The description is read and built afresh for each run, so the comparison covers the builders
    // as well as the writing.
    ASSERT_TRUE(content::WriteAll(ContentYard(), (scratch.dir / "two").string(), &error));
    const auto one = ContentTree(scratch.dir / "one");
    // Two empty trees would be equal too; this makes sure there is something to compare.
    EXPECT_GE(one.size(), 7u);
    // Compared inside EXPECT_TRUE, because EXPECT_EQ would print the contents of both trees,
    // textures and all, on a difference.
    EXPECT_TRUE(one == ContentTree(scratch.dir / "two"));
}

// ---- The program ----------------------------------------------------------------------

// Runs qo_content (beside the test programs' folder) with the words; its exit
// code, and what it printed in *out.
int ContentRun(const std::string& words, std::string* out) {
    // "../" is added straight on, so ProgramDir() has to end in a slash.
    const std::string program = qo_test::ProgramDir() + "../tools/content/qo_content";
    // The words reach the shell as they are, so callers quote their own paths. Joining the error
    // stream to the output is what lets the tests see messages from either.
    const std::string command = "'" + program + "' " + words + " 2>&1";
    // Callers use one string for several runs, and the text of an earlier run must not stay in
    // front.
    out->clear();
    FILE* pipe = popen(command.c_str(), "r");
    // An exit code lies between 0 and 255, so -1 cannot be mistaken for one.
    if (!pipe)
        return -1;
    char buffer[512];
    // Reads until the program closes its output. Closing the pipe earlier could end the program in
    // the middle of its printing.
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        out->append(buffer, n);
    // pclose waits for the program and returns a wait status, not the exit code, which the macros
    // below take out of it. A program ended by a signal gives -1.
    const int status = pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ContentProgram, ABadLineIsPrintedAndNothingIsWritten) {
    ContentScratch scratch;
    const fs::path bad = scratch.dir / "bad.txt";
    std::ofstream(bad) << kContentTexture
                       << "begin level l\n player Wren\n floor 4 4 t\n box 1\nend\n";
    const fs::path out = scratch.dir / "data";
    std::string printed;
    // The output folder is the first word and the descriptions follow. The good yard comes before
    // the bad file, so a program that wrote each description as it went would leave the yard
    // behind.
    EXPECT_EQ(
        ContentRun("'" + out.string() + "' '" + YardPath() + "' '" + bad.string() + "'", &printed),
        1);
    // The whole output is compared, so the program has to print this one line and nothing else,
    // and name the file at fault out of the two.
    EXPECT_EQ(printed, bad.string() + ":8: missing words: \"box\" takes 7 words, not 1\n");
    EXPECT_FALSE(fs::exists(out)) << "not even the yard of the first, good file";

    // The same command without the bad file has to succeed, which shows that the refusal above
    // came from that file and not from the paths or the program.
    EXPECT_EQ(ContentRun("'" + out.string() + "' '" + YardPath() + "'", &printed), 0) << printed;
    EXPECT_TRUE(fs::is_regular_file(out / "levels/yard/Yard.gsc"));
    // Wrong usage has an exit code of its own, 2, apart from the 1 of a faulty description.
    EXPECT_EQ(ContentRun("", &printed), 2);
    EXPECT_NE(printed.find("usage: qo_content"), std::string::npos);
}

}  // namespace
