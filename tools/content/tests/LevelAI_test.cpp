// A level's AI data from the content tool: the yard's AI file read back by
// the game's reader, the bytes the shared writer gives, the refusals of bad
// AI lines at their file and line, the level text's second character type
// and Bramble's figure.
#include "tools/content/Content.h"

#include "davade/pc/qoreport.h"
#include "davade/qofile/qobinfile.h"
#include "dovidaz/Serialise/BinFileSlots.h"
#include "dovidaz/ai/AIRoutes.h"
#include "dovidaz/ai/AISys.h"
#include "dovidaz/ai/Ai2Write.h"
#include "dovidaz/ai/Locators.h"
#include "dovidaz/ai/RouteLookups.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The path starts from QO_SOURCE_ROOT, which the build has to define as a string, so the tests
// read the descriptions in the source tree and need no copies beside the program.
std::string LevelAITest_data(const char* name) {
    return std::string(QO_SOURCE_ROOT) + "/tools/content/data/" + name;
}

// The files the descriptions build (each must build).
content::Files LevelAITest_build(std::initializer_list<const char*> names) {
    // One list takes the blocks of all the named files before anything is built, so they go
    // through a single BuildAll together.
    std::vector<content::Block> blocks;
    content::Error error;
    // The checks here are EXPECT and not ASSERT because gtest's ASSERT macros return without a
    // value, which a function returning Files can't do. After a failure the caller still gets
    // whatever was built, so callers check for a file before using it.
    for (const char* name : names)
        EXPECT_TRUE(content::ParseFile(LevelAITest_data(name), &blocks, &error)) << error.Text();
    content::Files files;
    EXPECT_TRUE(content::BuildAll(blocks, &files, &error)) << error.Text();
    return files;
}

// A level block of one texture and a floor, with the lines after them.
std::string LevelAITest_level(const std::string& lines) {
    // These six lines fix the line numbers the refusal cases expect, so a line added here shifts
    // them all. The text passed in must end in a newline, as "end" follows it directly.
    return "begin texture t\n  pattern checker\nend\n"
           "begin level test\n  player Wren\n  floor 10 10 t\n" +
           lines + "end\n";
}

// The AI file read by the game's reader into a system with a heap of its own.
struct LevelAITestRead {
    // The whole read happens in the constructor, and the tests then look at sys. The system points
    // into this object's own heap and arena, so records taken from it last only as long as the
    // object, and a copy would still point into the first one's buffers.
    explicit LevelAITestRead(std::vector<uint8_t> file) : bytes(std::move(file)) {
        // The heap's start is rounded up to a multiple of 16: an address ending in 0x08 gives 0x08
        // + 15 = 0x17, masked to 0x10. That moves it by at most 15 bytes, which the 16 spare bytes
        // of the vector cover, so heapEnd stays inside it.
        sys.heapBase = sys.heapCursor = reinterpret_cast<uint8_t*>(
            (reinterpret_cast<uintptr_t>(heap.data()) + 15) & ~uintptr_t(15));
        sys.heapEnd = sys.heapBase + kAISysHeapBytes;
        sys.readFlag = 1;
        cursor = reinterpret_cast<uintptr_t>(arena.data());
        // The bytes and the kind of source are set before the open, because the open is given no
        // file name and has nothing else to say what it should read.
        BinFileSetMemory(bytes.data(), int64_t(bytes.size()));
        BinFileSetNextSource(kBinFileSourceMemory);
        EXPECT_EQ(BinFileOpen(nullptr, kBinFileRead), 1);
        whole = AISys_ReadStream(&sys, &cursor, cursor + arena.size());
        // Taken while the file is still open. The tests expect 0 here: the reader's idea of each
        // record's size must add up to exactly what the tool wrote.
        left = BinFileBytesLeft();
        BinFileClose();
    }
    // Held as a member so that the memory the reader is pointed at stays in place through the
    // read.
    std::vector<uint8_t> bytes;
    std::vector<uint8_t> heap = std::vector<uint8_t>(size_t(kAISysHeapBytes) + 16);
    std::vector<uint8_t> arena = std::vector<uint8_t>(64 * 1024);
    AISys sys;
    uintptr_t cursor = 0;
    int32_t whole = -1;
    // Starts at -1 so that a count never filled in can't pass for a file read to its end.
    int64_t left = -1;
};

// Taking the array by reference makes the compiler insist on the full record size. The copy has
// one char more than the record, which leaves room for the terminator when a name fills the whole
// field.
std::string LevelAITest_name(const char (&name)[kAIRecordNameSize]) {
    char out[kAIRecordNameSize + 1];
    AIRecordName_Get(name, out);
    return out;
}

// The numbers below are those of yard.txt, so moving, adding or reordering its AI lines means
// changing them here too. Records are fetched by index in places, which makes their order part of
// what is tested.
TEST(ContentLevelAI, TheYardsAIFileReadsBackWithItsAreasLocatorsSetAndBramble) {
    content::Files files = LevelAITest_build({"yard.txt"});
    // Asked with count before the lookup below, since operator[] on a map would quietly add an
    // empty file under a missing name.
    ASSERT_EQ(files.files.count("levels/yard/ai/Yard.ai2"), 1u);
    LevelAITestRead read(files.files["levels/yard/ai/Yard.ai2"]);
    EXPECT_EQ(read.left, 0);
    AISys& sys = read.sys;
    // Fatal on purpose of the loop below: with any other count, an index could have no area behind
    // it to take a name from.
    ASSERT_EQ(AISys_TriggerAreaCount(&sys), 3);
    const char* areas[] = {"floor", "ramp1", "ramp2"};
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(LevelAITest_name(AISys_GetTriggerAreaByIndex(&sys, i)->fixedName), areas[i]);
    const AIAREA* floor = AISys_GetTriggerAreaByIndex(&sys, 0);
    EXPECT_FLOAT_EQ(floor->size.x, 40.0f);
    EXPECT_FLOAT_EQ(floor->size.z, 40.0f);
    // Bramble's two posts, the handcart's and the two karts' stands, the
    // four spawn places by the north wall, the race ring's six round the
    // pit, the ledge block's top, the balloon lift by the pit's rim and the
    // walker's place by the west wall.
    ASSERT_EQ(sys.locatorCount, 18);
    for (int32_t i = 0; i < 6; ++i) {
        const std::string name = "yard_ring_" + std::to_string(i);
        const AILOCATOR* ring = AISys_GetLocatorPos(&sys, name.c_str());
        ASSERT_NE(ring, nullptr) << name;
        const float x = ring->position.x, z = ring->position.z;
        // The pit spans x 3.5 to 8.5 and z 2 to 6. A place is inside only when both coordinates
        // are, so one at x 6, z 7 passes, and so does one exactly on the rim. Only the points
        // themselves are tested, not the way between them.
        EXPECT_FALSE(x > 3.5f && x < 8.5f && z > 2.0f && z < 6.0f) << name << " in the pit";
    }
    // A full turn is 65536 steps, so 180 degrees is 32768, or 0x8000. As a signed 16-bit yaw that
    // reads as -32768, and without the cast the comparison would fail.
    EXPECT_EQ(uint16_t(AISys_GetLocatorPos(&sys, "yard_ring_3")->yaw), 0x8000);  // 180 degrees
    for (int32_t i = 0; i < 4; ++i) {
        const std::string name = "yard_spawn_" + std::to_string(i);
        const AILOCATOR* spawn = AISys_GetLocatorPos(&sys, name.c_str());
        ASSERT_NE(spawn, nullptr) << name;
        EXPECT_FLOAT_EQ(spawn->position.z, 18.5f) << name;
        EXPECT_EQ(uint16_t(spawn->yaw), 0x8000) << name;
    }
    const AILOCATOR* south = AISys_GetLocatorPos(&sys, "south");
    const AILOCATOR* north = AISys_GetLocatorPos(&sys, "NORTH");
    ASSERT_NE(south, nullptr);
    ASSERT_NE(north, nullptr);
    EXPECT_FLOAT_EQ(south->position.z, -4.0f);
    EXPECT_FLOAT_EQ(north->position.z, 4.0f);
    EXPECT_EQ(south->yaw, 0);
    EXPECT_EQ(uint16_t(north->yaw), 0x8000);  // 180 degrees
    ASSERT_EQ(sys.creatureCount, 5);
    // AISys_GetLocatorByIndex gives a creature record here, not a locator; the locators are
    // fetched by name through AISys_GetLocatorPos. Of the five records counted, the first four are
    // looked at one by one.
    const AICREATURE* bramble = AISys_GetLocatorByIndex(&sys, 0);
    ASSERT_NE(bramble, nullptr);
    EXPECT_EQ(LevelAITest_name(bramble->scriptName), "yard");
    EXPECT_EQ(bramble->creatureCount, 1);
    EXPECT_FLOAT_EQ(bramble->position.x, -3.0f);
    EXPECT_FLOAT_EQ(bramble->position.z, -4.0f);
    // Compares pointers: the record must lead to the very locator that the lookup by name returns,
    // not to an equal one. Its position agrees with that locator's too, z -4 in both.
    EXPECT_EQ(bramble->locator, south);
    // The handcart, on its own script at its stand south of the start.
    const AICREATURE* cart = AISys_GetLocatorByIndex(&sys, 1);
    ASSERT_NE(cart, nullptr);
    EXPECT_EQ(LevelAITest_name(cart->scriptName), "cart");
    EXPECT_EQ(cart->locator, AISys_GetLocatorPos(&sys, "cartstand"));
    EXPECT_FLOAT_EQ(cart->position.z, -11.0f);
    // The kart on the open ground of the south-east, on the handcart's script.
    const AICREATURE* kart = AISys_GetLocatorByIndex(&sys, 2);
    ASSERT_NE(kart, nullptr);
    // The handcart and both karts share this script name, so it can't tell their records apart;
    // the stand each one is tied to does.
    EXPECT_EQ(LevelAITest_name(kart->scriptName), "cart");
    EXPECT_EQ(kart->locator, AISys_GetLocatorPos(&sys, "kartstand"));
    EXPECT_FLOAT_EQ(kart->position.x, 14.0f);
    EXPECT_FLOAT_EQ(kart->position.z, -17.0f);
    // The second kart, parked across the way north of it, facing east.
    const AICREATURE* kart2 = AISys_GetLocatorByIndex(&sys, 3);
    ASSERT_NE(kart2, nullptr);
    EXPECT_EQ(LevelAITest_name(kart2->scriptName), "cart");
    EXPECT_EQ(kart2->locator, AISys_GetLocatorPos(&sys, "kartstand2"));
    EXPECT_FLOAT_EQ(kart2->position.z, -3.0f);

    // The level lists Bramble beside its party, and the yard's AI scripts
    // (Bramble's, the handcart's and the other Brambles') and their list are written where the
    // level's AI load reads them.
    const std::vector<uint8_t>& text = files.files["levels/yard/Yard.txt"];
    // The three lines are searched for as one string, so they must stand next to each other and in
    // this order. What comes before or after them in the file is left open.
    EXPECT_NE(std::string(text.begin(), text.end())
                  .find("character Wren player\ncharacter Wren_Rain player\n"
                        "character Bramble resident\n"),
              std::string::npos);
    // The scripts have a description of their own, which is built here without the yard's.
    content::Files scripts = LevelAITest_build({"yardai.txt"});
    EXPECT_EQ(scripts.files.count("levels/yard/ai/yard.scp"), 1u);
    EXPECT_EQ(scripts.files.count("levels/yard/ai/cart.scp"), 1u);
    EXPECT_EQ(scripts.files.count("levels/yard/ai/bramble.scp"), 1u);
    EXPECT_EQ(scripts.files.count("levels/yard/ai/walker.scp"), 1u);
    const std::vector<uint8_t>& list = scripts.files["levels/yard/ai/script.txt"];
    // The whole text is compared: one name to a line without the ".scp" ending, in this order,
    // with a newline after the last one as well.
    EXPECT_EQ(std::string(list.begin(), list.end()), "yard\ncart\nbramble\nwalker\n");
}

// One small level is made twice, once from text by the tool and once as a structure filled by
// hand, and the two files must match byte for byte. That also pins every value the tool fills in
// where the text is silent.
TEST(ContentLevelAI, TheToolWritesTheSameBytesAsTheSharedWriter) {
    std::vector<content::Block> blocks;
    content::Error error;
    ASSERT_TRUE(content::ParseText("t.txt",
                                   LevelAITest_level("  aiarea pad 1 0 2  3 1 4\n"
                                                     "  ailocator post 5 0 6 180\n"
                                                     "  ailocator gate -5 0 6 0\n"
                                                     "  aiset both gate post\n"
                                                     "  aicreature guard Wren post guard 2\n"),
                                   &blocks, &error))
        << error.Text();
    content::Files files;
    ASSERT_TRUE(content::BuildAll(blocks, &files, &error)) << error.Text();
    ai2write::File f;
    f.version = 24;
    f.areas.push_back({"pad", {1, 0, 2}, {3, 1, 4}, 0, 0, 0});
    // The last word holds the yaw too: the game places its locators by it.
    ai2write::Locator post{"post", {5, 0, 6}, int16_t(0x8000), 0, 0, 0xFFFF, {0, 0}, 0x8000};
    ai2write::Locator gate{"gate", {-5, 0, 6}, 0, 0, 0, 0xFFFF, {0, 0}, 0};
    f.locators = {post, gate};
    // A set holds the indexes of its locators, in the order its line names them. The locators are
    // stored as post 0 and gate 1, so "gate post" becomes 1, 0, with 2 as their count.
    f.sets.push_back({"both", 2, {1, 0}});
    ai2write::Creature c;
    c.name = "guard";
    c.type = "Wren";
    c.script = "guard";
    // The aicreature line gives no position or yaw: both come from the locator it names, here post
    // at x 5, z 6, turned 180 degrees. The height is left at its default, which has to agree with
    // the post's 0.
    c.position[0] = 5, c.position[2] = 6;
    c.yaw = int16_t(0x8000);
    // The 2 that ends the aicreature line goes into both fields.
    c.count = c.perRow = 2;
    c.locator = "post";
    // The value for a record that no aiplace line puts on a route.
    c.node = 0xFFFF;
    f.creatures.push_back(c);
    EXPECT_EQ(files.files["levels/test/ai/test.ai2"], ai2write::Write(f));
    // A level without AI lines has no AI file.
    blocks.clear();
    // The results are emptied along with the blocks, as a file left from the first build would
    // make the count below 1.
    files = content::Files{};
    ASSERT_TRUE(content::ParseText("t.txt", LevelAITest_level(""), &blocks, &error));
    ASSERT_TRUE(content::BuildAll(blocks, &files, &error)) << error.Text();
    EXPECT_EQ(files.files.count("levels/test/ai/test.ai2"), 0u);
}

// Two routes: the level's, and a joinable one whose second link joins the
// level's; the spawn record's characters start on the second at its node.
TEST(ContentLevelAI, RoutesKeepTheirJoiningMarksAndASpawnRecordItsRouteNode) {
    std::vector<content::Block> blocks;
    content::Error error;
    ASSERT_TRUE(content::ParseText("t.txt",
                                   LevelAITest_level("  ailocator post 5 0 6 180\n"
                                                     "  aicreature guard Wren post guard\n"
                                                     "  airoute main\n"
                                                     "  airoutenode main a 0 0 0 1\n"
                                                     "  airoutenode main b 0 0 4 1\n"
                                                     "  airoutelink main a b\n"
                                                     "  airoute home joinable\n"
                                                     "  airoutenode home gate 3 0 3 0.5\n"
                                                     "  airoutenode home den 6 0 3 0.5\n"
                                                     "  airoutenode home far 6 0 8 0.5\n"
                                                     "  airoutelink home den far\n"
                                                     "  airoutelink home gate den joins\n"
                                                     "  aiplace guard home DEN\n"),
                                   &blocks, &error))
        << error.Text();
    content::Files files;
    ASSERT_TRUE(content::BuildAll(blocks, &files, &error)) << error.Text();
    LevelAITestRead read(files.files["levels/test/ai/test.ai2"]);
    EXPECT_EQ(read.left, 0);
    AISys& sys = read.sys;
    const AIRouteSet* routes = sys.graphData;
    ASSERT_NE(routes, nullptr);
    // Fatal, because both routes are then taken by index, in the order of their airoute lines.
    ASSERT_EQ(routes->count, 2);
    const AIPath* main = routes->routes[0];
    const AIPath* home = routes->routes[1];
    ASSERT_NE(main, nullptr);
    ASSERT_NE(home, nullptr);
    EXPECT_STREQ(main->name, "main");
    EXPECT_STREQ(home->name, "home");
    EXPECT_EQ(main->routeFlags, 0);
    EXPECT_EQ(home->routeFlags, kAIRouteJoinable);
    ASSERT_EQ(home->connectionCount, 2);
    // Links keep the order of their lines, not of the nodes: den to far was written first and is
    // link 0, gate to den is link 1 and the only one marked "joins".
    EXPECT_EQ(home->connections[0].linkFlags, 0);
    EXPECT_EQ(home->connections[1].linkFlags, kAIRouteLinkJoins);
    // Each link's length and way: east 3 m, north 5 m.
    EXPECT_FLOAT_EQ(home->connections[1].length, 3.0f);
    // Directions use the same 65536 steps to a turn, with 0 along +z. Going from gate at (3, 3) to
    // den at (6, 3) is a quarter turn, 16384 or 0x4000. The direction runs from the first node
    // named to the second, so the link written the other way round would point west.
    EXPECT_EQ(home->connections[1].direction, 0x4000);
    EXPECT_FLOAT_EQ(home->connections[0].length, 5.0f);
    EXPECT_EQ(home->connections[0].direction, 0);
    // Node 1 is den, the end of one link and the start of the other, and both count toward it.
    EXPECT_EQ(home->nodes[1].connectionCount, 2);
    EXPECT_FLOAT_EQ(home->nodes[0].radius, 0.5f);
    const AICREATURE* guard = AISys_GetLocatorByIndex(&sys, 0);
    ASSERT_NE(guard, nullptr);
    EXPECT_EQ(guard->recordGraph, home);
    // The aiplace line says "DEN" while the node was written "den", so this also shows that node
    // names are matched without regard to case. The record points at the node inside the route's
    // own array.
    EXPECT_EQ(guard->recordNode, &home->nodes[1]);
}

TEST(ContentLevelAI, BadAILinesAreRefusedAtTheirLineAndNothingIsBuilt) {
    // One refusal: the AI lines put into the level, the line of the whole text the error must
    // name, and a part of its reason. With the first AI line on 7, a fault in the third is
    // expected at 9. For a repeated name it is the second use that is blamed, even when only its
    // capitals differ.
    struct Case {
        const char* lines;
        int32_t line;
        const char* reason;
    };
    // The level block begins on line 4: its first AI line is line 7.
    const Case cases[] = {
        {"  aiarea pad 1 0 2 3 1\n", 7, "missing words"},
        {"  aiarea pad 1 0 2 3 0 4\n", 7, "size"},
        {"  aiarea pad 1 x 2 3 1 4\n", 7, "not a number"},
        {"  aiarea pad 20000 0 2 3 1 4\n", 7, "within 10000 m"},
        {"  aiarea ThisNameIsTooLong 1 0 2 3 1 4\n", 7, "1 to 15 characters"},
        {"  aiarea pad 1 0 2 3 1 4\n  aiarea PAD 1 0 2 3 1 4\n", 8, "a second AI area"},
        {"  ailocator post 1 0 2 400\n", 7, "yaw"},
        {"  ailocator post 1 0 2 0\n  ailocator Post 1 0 2 0\n", 8, "a second AI locator"},
        {"  aiset both gate\n", 7, "no AI locator \"gate\""},
        {"  aiset both post\n  ailocator post 1 0 2 0\n", 7, "locators come before"},
        {"  ailocator post 1 0 2 0\n  aicreature g Wren gate guard\n", 8, "no AI locator"},
        {"  ailocator post 1 0 2 0\n  aicreature g Wren post guard 0\n", 8, "1 to 16"},
        {"  ailocator post 1 0 2 0\n  aicreature g Wren post guard 1.5\n", 8, "1 to 16"},
        {"  ailocator post 1 0 2 0\n  aicreature g Wren post AScriptNameTooLong\n", 8,
         "script name"},
        {"  character a/b\n", 7, "plain name"},
        {"  airoute r\n  airoute R\n", 8, "a second AI route"},
        {"  airoute r open\n", 7, "\"joinable\""},
        {"  airoutenode r a 0 0 0 1\n", 7, "no AI route \"r\""},
        {"  airoute r\n  airoutenode r a 0 0 0 0\n", 8, "radius"},
        {"  airoute r\n  airoutenode r a 0 0 0 1\n  airoutenode r A 1 0 0 1\n", 9, "a second node"},
        {"  airoute r\n  airoutenode r a 0 0 0 1\n  airoutelink r a b\n", 9, "no node \"b\""},
        {"  airoute r\n  airoutenode r a 0 0 0 1\n  airoutelink r a a\n", 9, "two nodes"},
        {"  airoute r\n  airoutenode r a 0 0 0 1\n  airoutenode r b 1 0 0 1\n"
         "  airoutelink r a b join\n",
         10, "\"joins\""},
        {"  airoute r\n  airoutenode r a 0 0 0 1\n  aiplace g r a\n", 9, "no AI spawn record"},
        {"  ailocator post 1 0 2 0\n  aicreature g Wren post guard\n  aiplace g r a\n", 9,
         "no AI route"},
        {"  ailocator post 1 0 2 0\n  aicreature g Wren post guard\n  airoute r\n"
         "  aiplace g r a\n",
         10, "no node \"a\""},
        {"  airoute r\n  airoutelink r a\n", 8, "missing words"},
    };
    for (const Case& k : cases) {
        // Adds the case's text to any failure message, since the checks below are the same for
        // every row.
        SCOPED_TRACE(k.lines);
        std::vector<content::Block> blocks;
        content::Error error;
        // The parser must accept each of these texts: the refusals belong to the build, where the
        // words of a line get their meaning. A parse failure ends the whole test, while the EXPECT
        // checks below let the remaining cases run.
        ASSERT_TRUE(content::ParseText("bad.txt", LevelAITest_level(k.lines), &blocks, &error));
        content::Files files;
        EXPECT_FALSE(content::BuildAll(blocks, &files, &error));
        EXPECT_EQ(error.at.file, "bad.txt");
        EXPECT_EQ(error.at.line, k.line);
        EXPECT_NE(error.reason.find(k.reason), std::string::npos) << error.reason;
        // A refused AI line holds back the level's text too, not just the AI file. Files is made
        // anew for each case, so nothing from an earlier row can be counted.
        EXPECT_EQ(files.files.count("levels/test/ai/test.ai2"), 0u);
        EXPECT_EQ(files.files.count("levels/test/test.txt"), 0u);
    }
}

TEST(ContentLevelAI, BrambleIsAFigureOfItsOwnWithSixMotions) {
    // Wren is built in the same run because the test compares the two figures' models.
    content::Files files = LevelAITest_build({"wren.txt", "bramble.txt"});
    for (const char* path : {"chars/bramble/Bramble_zod.ghg", "chars/bramble/Bramble_default.as",
                             "chars/bramble/Bramble_default.pak", "chars/bramble/Bramble.cd"})
        EXPECT_EQ(files.files.count(path), 1u) << path;
    // Its own model, not Wren's.
    EXPECT_NE(files.files["chars/bramble/Bramble_zod.ghg"], files.files["chars/wren/Wren_zod.ghg"]);
    const std::vector<uint8_t>& set = files.files["chars/bramble/Bramble_default.as"];
    const std::string text(set.begin(), set.end());
    // Each motion is looked for by its full name, such as "Bramble_idle", anywhere in the set's
    // text; their order doesn't matter.
    for (const char* motion : {"idle", "walk", "run", "jump", "fall", "land"})
        EXPECT_NE(text.find(std::string("Bramble_") + motion), std::string::npos) << motion;
}

}  // namespace
