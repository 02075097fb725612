/*
 * Checks that what LevelEditor::WriteSections puts out comes back through ReadSections and
 * LoadFile as the same objects, using files held in memory. The fixture's Write and Read are the
 * two ends: Write answers the bytes as a string, which a test compares, searches or replaces with
 * hand-built chunks before Read takes it. Objects live in record lists bound to registry classes,
 * so a test clears or swaps out its list between the two calls, and what it finds afterwards came
 * from the file. The level editor, the class editor, the registry and the warning list are shared
 * globals, and a class must be declared before its objects are written.
 */
#include "dovidaz/Editor/ClassEditor.h"
#include "dovidaz/Editor/LevelEditor.h"
#include "dovidaz/Editor/StubHelper.h"
#include "dovidaz/Keyframe/AnimationManager.h"
#include "dovidaz/Serialise/tests/led_bytes.h"
#include "dovidaz/Serialise/tests/registry_fixture.h"

#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// A lamp laid out as a stub of its class would be: "Int" at 0, a "String"
// of 32 at 4, a "Float" at 36, a "Short" at 40.
struct Lamp {
    int32_t attributes;
    char name[32];
    float power;
    int16_t level;
    void* parent;
    uint8_t ledFile;
};

class LampInterface : public RecordListInterface<Lamp> {
public:
    Lamp* Add(const char* name, float power, int16_t level = 0, int32_t attributes = 0) {
        // The empty braces zero the whole name, and the copy below stops at 31 characters, so byte
        // 32 stays zero and the name is terminated however long the argument is.
        records.push_back(new Lamp{attributes, {}, power, level, nullptr, 0});
        std::strncpy(records.back()->name, name, sizeof records.back()->name - 1);
        return records.back();
    }
    // Objects made while reading go through Add into the same list the tests fill by hand, so a
    // test can count and inspect them there. The name and power start empty; the values of the
    // file are stored over them afterwards.
    void* CreateObject(void*, int32_t, uint32_t, void* parent, ObjectCreateArgs*) override {
        Lamp* l = Add("", 0.0f);
        l->parent = parent;
        return l;
    }
};

// An editor that notes what reaches it.
struct NotingEditor : BaseEditor {
    // Only the pointer to the name is kept, so the text must outlive the editor. The tests pass
    // string literals.
    explicit NotingEditor(const char* editorName) : name(editorName) {}
    bool Init(uintptr_t*, uintptr_t, int32_t) override { return true; }
    const char* GetName() const override { return name; }
    // Writes 42; notes the word read.
    int32_t Serialise(EdStream* stream, ObjectCreateArgs*) override {
        int32_t word = 42;
        // The same call serves both directions: writing sends 42 out, reading replaces it with the
        // word of the file. Only reads are noted, so an earlier Write leaves the words list empty.
        stream->Transfer(&word, 4, 1);
        if (stream->IsReading())
            words.push_back(word);
        return 1;
    }
    const char* name;
    std::vector<int32_t> words;
};

using led_bytes::Chunk;
using led_bytes::ClassEditorSection;
using led_bytes::Descriptor;
using led_bytes::F32;
using led_bytes::File;
using led_bytes::I16;
using led_bytes::I32;
using led_bytes::Str;

// Fixture that gives the level editor a class editor to work through and a temporary memory region
// for loads. No class is declared here; a test does that itself, so that it can also run with
// other classes or with none.
struct LevelEditorSectionsTest : RegistryTest {
    void SetUp() override {
        RegistryTest::SetUp();
        // The class editor has to be in the list for its chunk to be written and for a "Class
        // Editor" chunk to find its reader. Tests with a second editor insert it after this one,
        // which fixes the order in the file.
        g_levelEditor.editors.InsertAfter(&g_classEditor, nullptr);
        uintptr_t cursor = reinterpret_cast<uintptr_t>(load.get());
        loadCursor = cursor;
        loadEnd = cursor + kLoad;
        // The memory manager is handed the addresses of the two members, not their values. That is
        // why they are members, and why Read can rewind the region by setting loadCursor back to
        // its start.
        temp.SetRegion(&loadCursor, &loadEnd);
    }
    void TearDown() override {
        // The list belongs to the global level editor, which outlives the test. Left linked, the
        // class editor would still be in it when the next SetUp inserts it again.
        g_levelEditor.editors.UnlinkAll();
        lamps.Clear();
        RegistryTest::TearDown();
    }

    // "Lamp": an identifier word, a name, a power and a level.
    EdClassInfo* DeclareLamp() {
        // The offsets are taken from the real struct with offsetof, so Lamp may be reordered
        // without touching the properties. The size 32 given for "Name" must stay equal to the
        // array length in Lamp. The parent and ledFile members are not declared, so they are not
        // part of the file.
        EdClassInfo* c = Class("Lamp", &lamps);
        Prop(c, "Int", "Attributes", int32_t(offsetof(Lamp, attributes)), 0, kEdRoleIdentifier);
        Prop(c, "String", "Name", int32_t(offsetof(Lamp, name)), 32, kEdRoleName);
        Prop(c, "Float", "Power", int32_t(offsetof(Lamp, power)));
        Prop(c, "Short", "Level", int32_t(offsetof(Lamp, level)));
        return c;
    }

    // WriteSections of the level editor into a file.
    // With a scene filter and an object filter of the stream's selection.
    std::string Write(int32_t slot, int32_t sceneFilter = -1, const void* objectFilter = nullptr) {
        std::string space(1 << 20, '\0');
        // The memory file writes into a fixed block of 1 << 20 bytes, 1048576, which has to
        // outlive the handle. A test that writes more than this needs a larger block.
        const int32_t handle = QoMemFileOpen(space.data(), int32_t(space.size()), 1);
        EdFileOutputStream out;
        out.Open(handle);
        out.sceneFilter = sceneFilter;
        out.objectFilter = objectFilter;
        ObjectCreateArgs args{1, slot};
        g_levelEditor.WriteSections(&out, &args);
        out.Close();
        // The position is asked after the stream has closed, so that everything it wrote counts,
        // and before the handle is closed, while there is still a position to ask for. It cuts the
        // unused rest of the block off the answer.
        const int64_t size = QoFileTell(handle);
        QoFileClose(handle);
        return space.substr(0, size_t(size));
    }

    // ReadSections of a file, with the stream's flags and layer; whether the
    // stream ended unfailed at the end of the file.
    bool Read(std::string bytes, int32_t slot = 3, int32_t flags = 0, int32_t layer = 0) {
        // Both steps are needed to start from an empty region: the cursor goes back to the start
        // of the block, and the manager forgets what it handed out during the last read.
        // Descriptions from an earlier Read must not be used after this.
        loadCursor = reinterpret_cast<uintptr_t>(load.get());
        temp.Reset();
        const int32_t handle = QoMemFileOpen(bytes.data(), int32_t(bytes.size()), 0);
        bool clean = false;
        {
            // The stream gets two sources of memory: the pool, and the temporary region that the
            // next Read takes back. Its scope ends before the file handle is closed, so the stream
            // is gone while its handle is still open.
            EdFileInputStream in(&pool, &temp);
            in.flags = flags;
            in.loaderValue = layer;
            in.Open(handle);
            ObjectCreateArgs args{1, slot};
            g_levelEditor.ReadSections(&in, &args, nullptr);
            // A stream that has not failed is not enough. A reader that stops early or skips a
            // chunk by the wrong length would leave the position short of the size, so both
            // conditions are asked for.
            clean = !in.failed && QoFileTell(handle) == int64_t(bytes.size());
        }
        QoFileClose(handle);
        return clean;
    }

    // LevelEditor::LoadFile of one layer file through a load region of the
    // level editor's size; the slot it answers.
    int32_t LoadThroughTheLoadRegion(std::string file, int32_t* outSlot = nullptr) {
        // The 16 spare bytes pay for rounding the start up to a multiple of 16. If the vector
        // begins at 0x1008, the start becomes 0x1010, and the region still ends 8 bytes inside the
        // vector.
        std::vector<uint8_t> region(kLevelEditorLoadRegionSize + 16);
        g_levelEditor.loadStart =
            (reinterpret_cast<uintptr_t>(region.data()) + 15) & ~uintptr_t(15);
        g_levelEditor.loadEnd = g_levelEditor.loadStart + kLevelEditorLoadRegionSize;
        LevelLayerFile layer = {0, int32_t(file.size()), reinterpret_cast<uint8_t*>(file.data())};
        // The leading 0 asks LoadFile to find a slot itself instead of using a given one. The list
        // holds one layer, number 0, which points straight into the file string, so the string
        // must live until LoadFile returns.
        LevelLayerFileList files{0, "levels\\forest.gsc", 1, &layer};
        return g_levelEditor.LoadFile(files, nullptr, nullptr, 0, outSlot);
    }

    // Looks for a part of a message, so a test need not repeat the whole wording. Warnings pile up
    // over several reads; a test that checks them case by case has to clear the list in between.
    bool Warned(const char* text) const {
        for (const std::string& w : g_serialiseWarnings)
            if (w.find(text) != std::string::npos)
                return true;
        return false;
    }

    static constexpr uintptr_t kLoad = 0x40000;
    std::unique_ptr<uint8_t[]> load{new uint8_t[kLoad]};
    uintptr_t loadCursor = 0;
    uintptr_t loadEnd = 0;
    MemoryManager temp{"level editor sections test"};
    LampInterface lamps;
};

TEST_F(LevelEditorSectionsTest, SectionsAreWrittenAndReadBack) {
    DeclareLamp();
    lamps.Add("Hall", 0.5f, 3, 0x40);
    lamps.Add("Porch", 2.0f, -7);
    lamps.Add("Scene lamp", 1.0f, 0, int32_t(kEdAttributeFromScene));  // never written
    NotingEditor sound("Sound Editor");
    g_levelEditor.editors.InsertAfter(&sound, &g_classEditor);
    g_levelEditor.scenes[3].fileInfo = 0x1234;

    const std::string file = Write(3);
    // "FileInfo" first, "Resources" (no framework identifier, no scenes),
    // then "Editors" with both editors in list order.
    const std::string head = Chunk("StreamInfo", I32(18)) + Chunk("FileInfo", I32(0x1234)) +
                             Chunk("Resources", Str("") + I32(0));
    ASSERT_EQ(file.substr(0, head.size()), head);
    const std::string editors = file.substr(head.size());
    // A chunk starts with a four-byte length, then its name, then its contents. Starting at 4
    // steps over the length, which depends on everything inside, and compares the name and the
    // editor count 2.
    EXPECT_EQ(editors.substr(4, Str("Editors").size() + 4), Str("Editors") + I32(2));
    EXPECT_NE(file.find(Str("Class Editor")), std::string::npos);
    EXPECT_NE(file.find(Str("Sound Editor")), std::string::npos);

    lamps.Clear();
    // Set back to 0, so that the value checked after the read can only have come from the
    // "FileInfo" chunk.
    g_levelEditor.scenes[3].fileInfo = 0;
    EXPECT_TRUE(Read(file));
    EXPECT_EQ(g_levelEditor.scenes[3].fileInfo, 0x1234);
    EXPECT_EQ(sound.words, std::vector<int32_t>{42});  // its chunk held the word it wrote
    // Three lamps were in the list, but the one marked as coming from the scene was left out of
    // the file. The two others keep their order, so they can be checked by index.
    ASSERT_EQ(lamps.records.size(), 2u);
    EXPECT_STREQ(lamps.records[0]->name, "Hall");
    EXPECT_EQ(lamps.records[0]->power, 0.5f);
    EXPECT_EQ(lamps.records[0]->level, 3);
    EXPECT_EQ(lamps.records[0]->attributes, 0x40);
    EXPECT_STREQ(lamps.records[1]->name, "Porch");
    EXPECT_EQ(lamps.records[1]->level, -7);
}

// The file's class descriptions, names included, live in the load's own
// memory: reading a file again and again takes nothing more from the pool.
TEST_F(LevelEditorSectionsTest, ReadingAFileAgainTakesNothingFromThePool) {
    DeclareLamp();
    lamps.Add("Hall", 0.5f, 3);
    const std::string file = Write(3);
    lamps.Clear();
    // One read is made before the pool is measured, so anything a first read takes once and keeps
    // is not counted. The three reads that follow must leave the cursor exactly where it is.
    ASSERT_TRUE(Read(file));
    lamps.Clear();
    const uintptr_t cursor = pool.ownCursor;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(Read(file));
        ASSERT_EQ(lamps.records.size(), 1u);
        EXPECT_STREQ(lamps.records[0]->name, "Hall");
        lamps.Clear();
    }
    EXPECT_EQ(pool.ownCursor, cursor);
}

TEST_F(LevelEditorSectionsTest, TheRemapLeavesOutClassesPastTheLimitAndOutsideTheSelection) {
    EdClassInfo* lamp = DeclareLamp();
    lamps.Add("Hall", 0.5f);
    // "Big" uses 129 classes besides itself; each is hidden, so only a use
    // marks it.
    LampInterface bigs;
    bigs.Add("Huge", 1.0f);
    EdClassInfo* big = Class("Big", &bigs);
    std::vector<std::string> names;
    for (int32_t i = 0; i < kEdClassRemapPerClass + 1; ++i)
        names.push_back("Part" + std::to_string(i));
    // The names are complete before the first pointer to one is handed out. Adding to the vector
    // while registering could move the strings and leave the registry with pointers to the old
    // places.
    for (const std::string& n : names) {
        Class(n.c_str(), nullptr, kEdClassHidden);
        // The type name of the property is the name of the part's class, and this is what makes
        // "Big" use it. All of them sit at offset 0, since only the number of classes used matters
        // here.
        Prop(big, n.c_str(), n.c_str(), 0);
    }

    int32_t remap[kEdClassRemapMarks];
    // The answer is the number of classes that go into the file, and the array maps a registry
    // index to a file index, or to -1 for a class left out. "Lamp" alone remains and gets 0.
    // "Part0" gets -1 because its only user was dropped.
    EXPECT_EQ(registry().BuildClassRemap(nullptr, remap), 1);
    EXPECT_TRUE(Warned("\"Big\" uses more classes"));
    EXPECT_EQ(remap[registry().IndexOfClass(lamp)], 0);
    EXPECT_EQ(remap[registry().IndexOfClass(big)], -1);
    EXPECT_EQ(remap[registry().IndexOfClass(registry().FindClass("Part0"))], -1);
    // A layer no class is in.
    ObjectSelection elsewhere;
    elsewhere.layer = 3;
    EXPECT_EQ(registry().BuildClassRemap(&elsewhere, remap), 0);

    // Written, the file describes "Lamp" only, and only its list is read.
    const std::string file = Write(0);
    // Str puts the length in front of the text, so this looks for a whole string "Big" and not for
    // the three letters inside some longer one.
    EXPECT_EQ(file.find(Str("Big")), std::string::npos);
    lamps.Clear();
    bigs.Clear();
    EXPECT_TRUE(Read(file));
    EXPECT_EQ(lamps.records.size(), 1u);
    EXPECT_TRUE(bigs.records.empty());
}

TEST_F(LevelEditorSectionsTest, TheStreamsSelectionPicksTheTopLevelObjectsWritten) {
    EdClassInfo* lamp = DeclareLamp();
    // Adds the layer file property to the class, which DeclareLamp leaves out. The scene filter is
    // compared with this value, and a lamp added without setting it has 0.
    Prop(lamp, "Char", "LEDFile", int32_t(offsetof(Lamp, ledFile)), 0, kEdRoleLayerFile);
    Lamp* hall = lamps.Add("Hall", 0.5f);
    lamps.Add("Porch", 2.0f)->ledFile = 3;
    lamps.Add("Cellar", 1.0f)->ledFile = 3;
    struct Case {
        int32_t sceneFilter;
        const void* objectFilter;
        std::vector<std::string> read;
    };
    // A filter of -1 or null lets everything through, and when both are set an object has to pass
    // both. "Hall" is in layer file 0, so {0, hall} writes it, while {3, hall} writes nothing at
    // all.
    const Case cases[] = {
        {-1, nullptr, {"Hall", "Porch", "Cellar"}},
        {3, nullptr, {"Porch", "Cellar"}},
        {0, hall, {"Hall"}},
        {3, hall, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sceneFilter);
        const std::string file = Write(0, c.sceneFilter, c.objectFilter);
        LampInterface saved;
        // The lamps are put aside and not deleted, because the later cases still use the pointer
        // to "Hall" as their filter. The read starts from an empty list, and the second swap puts
        // the originals back after the read ones are cleared.
        std::swap(saved.records, lamps.records);
        EXPECT_TRUE(Read(file));
        std::vector<std::string> read;
        for (const Lamp* l : lamps.records)
            read.push_back(l->name);
        EXPECT_EQ(read, c.read);
        lamps.Clear();
        std::swap(saved.records, lamps.records);
    }
}

TEST_F(LevelEditorSectionsTest, ALayerFileLoadsThroughTheLoadRegion) {
    DeclareLamp();
    lamps.Add("Hall", 0.5f, 3);
    g_levelEditor.scenes[0].fileInfo = 9;
    std::string file = Write(0);
    lamps.Clear();
    g_levelEditor.scenes[0].fileInfo = 0;
    // The load region of the level editor's size holds the file's classes.
    int32_t slot = -1;
    // Slot 0 is still free at this point although its fileInfo was used for writing, so the load
    // takes it. The slot is answered twice, as the result and through the pointer, and both must
    // agree.
    EXPECT_EQ(LoadThroughTheLoadRegion(file, &slot), 0);
    EXPECT_EQ(slot, 0);
    EXPECT_EQ(g_levelEditor.scenes[0].fileInfo, 9);
    ASSERT_EQ(lamps.records.size(), 1u);
    EXPECT_STREQ(lamps.records[0]->name, "Hall");
    EXPECT_TRUE(g_serialiseWarnings.empty());
}

// A record of twelve floats, for files of many classes.
struct Gauge {
    float values[12];
    void* parent;
};
class GaugeInterface : public RecordListInterface<Gauge> {
public:
    void* CreateObject(void*, int32_t, uint32_t, void* parent, ObjectCreateArgs*) override {
        records.push_back(new Gauge{{}, parent});
        return records.back();
    }
};

// A level's worth of classes: the file-side tables and every description
// fit in the load region with room to spare.
TEST_F(LevelEditorSectionsTest, ALayerFileOfManyClassesLoadsThroughTheLoadRegion) {
    constexpr int32_t kClasses = 64;
    std::vector<std::unique_ptr<GaugeInterface>> kinds;
    std::vector<std::string> names;  // the registry keeps pointers to them
    // Room for 64 class names and 64 * 12 property names, 832 strings. With it the vector does not
    // grow in the loop below, where names are added while the registry already holds pointers to
    // earlier ones.
    names.reserve(kClasses * 13);
    for (int32_t i = 0; i < kClasses; ++i)
        names.push_back("Gauge" + std::to_string(i));
    for (int32_t i = 0; i < kClasses; ++i) {
        kinds.push_back(std::make_unique<GaugeInterface>());
        EdClassInfo* c = Class(names[size_t(i)].c_str(), kinds.back().get());
        for (int32_t v = 0; v < 12; ++v) {
            const std::string property = "Reading" + std::to_string(v);
            names.push_back(property);
            Prop(c, "Float", names.back().c_str(), int32_t(sizeof(float)) * v);
        }
        // The first value is the number of the class and the other eleven are 0. Objects read into
        // the wrong class would therefore show up as a wrong number in the last loop.
        kinds.back()->records.push_back(new Gauge{{float(i)}, nullptr});
    }
    std::string file = Write(0);
    for (auto& k : kinds)
        k->Clear();
    EXPECT_EQ(LoadThroughTheLoadRegion(file), 0);
    EXPECT_TRUE(g_serialiseWarnings.empty());
    for (int32_t i = 0; i < kClasses; ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(kinds[size_t(i)]->records.size(), 1u);
        EXPECT_EQ(kinds[size_t(i)]->records[0]->values[0], float(i));
    }
}

TEST_F(LevelEditorSectionsTest, EditorChunksGoToTheEditorOfTheirNameAndOthersAreSkipped) {
    NotingEditor sound("Sound Editor");
    g_levelEditor.editors.InsertAfter(&sound, &g_classEditor);
    // Three bytes are too few for even one word, so a reader that tried to make sense of such a
    // chunk instead of stepping over it by its length would run out of data.
    const std::string junk = "\x7f\x7f\x7f";
    const std::string body =
        Chunk("FileInfo", I32(77)) + Chunk("Settings", junk) + Chunk("Future", junk) +
        Chunk("Resources", Str("ID") + I32(0)) +
        Chunk("Editors", I32(3) + Chunk("SOUND editor", I32(5)) + Chunk("Unknown", junk) +
                             Chunk("sound editor", I32(6))) +
        Chunk("Animations", junk);  // version 18 holds no animations: skipped
    struct Case {
        int32_t slot;
        int32_t fileInfoOfSlot3;
    };
    // Slots -1 and 120 lie outside the scene table. The file must still be read to its end and the
    // editors must still get their chunks; only the file information has no slot to go to, so slot
    // 3 keeps its 0.
    for (const Case& c : {Case{3, 77}, Case{-1, 0}, Case{120, 0}}) {
        SCOPED_TRACE(c.slot);
        g_levelEditor.scenes[3].fileInfo = 0;
        sound.words.clear();
        EXPECT_TRUE(Read(File(18, body), c.slot));
        EXPECT_EQ(g_levelEditor.scenes[3].fileInfo, c.fileInfoOfSlot3);
        // Both spellings reach the one editor, since names are compared without case, and in file
        // order. The unknown chunk between them must be stepped over exactly for the 6 to arrive.
        EXPECT_EQ(sound.words, (std::vector<int32_t>{5, 6}));
    }
}

TEST_F(LevelEditorSectionsTest, ClassEditorChunkThenAnUnknownOne) {
    DeclareLamp();
    lamps.Add("Hall", 0.5f, 3);
    const std::string classEditor =
        StreamOut([](EdStream& s) { g_classEditor.Serialise(&s, nullptr); });
    lamps.Clear();
    // The class editor's bytes come from its own Serialise and get their chunk header here. The
    // unknown chunk behind them shows whether the reader stands at the right place once the class
    // editor is done.
    const std::string file = File(18, Chunk("Editors", I32(2) + Chunk("Class Editor", classEditor) +
                                                           Chunk("Terrain Editor", I32(9))));
    EXPECT_TRUE(Read(file));
    ASSERT_EQ(lamps.records.size(), 1u);
    EXPECT_STREQ(lamps.records[0]->name, "Hall");
}

// The class editor's chunk of a file of the given version holding one lamp
// "Hall" (power 0.5, level 3): its class description and its object list in
// that version's layouts.
std::string OldLampFile(int32_t version) {
    const int32_t kString = 5, kInt = 2, kFloat = 4, kShort = 1;
    // The values below follow the order of these descriptors and not the offsets: "Level" at 40 is
    // stored before "Power" at 36. Changing the order here means changing it in the values as
    // well.
    const std::string descriptors = Descriptor(kInt, "Attributes", 0, 0, kEdRoleIdentifier) +
                                    Descriptor(kString, "Name", 4, 32, kEdRoleName) +
                                    Descriptor(kShort, "Level", 40, 0, 0) +
                                    Descriptor(kFloat, "Power", 36, 0, 0);
    // Up to version 4 a "Short" takes four bytes.
    const std::string values = I32(0) + Str("Hall") + (version <= 4 ? I32(3) : I16(3)) + F32(0.5f);
    std::string classChunk, list;
    // Four layouts of the same lamp. Below version 8 the descriptors and objects stand bare in
    // their lists; up to 11 they are wrapped in "Types" and "Object"; up to 16 the values get a
    // second "Object" inside the first; from 17 on the list names its class by index 0 instead of
    // by name.
    if (version < 8) {
        classChunk = Chunk("Class", Str("OldLamp") + I32(4) + descriptors);
        list = Chunk("ObjectList", Str("OldLamp") + I32(1) + I32(0) + values);
    } else if (version <= 11) {
        classChunk = Chunk("Class", Str("OldLamp") + Chunk("Types", I32(4) + descriptors));
        list = Chunk("ObjectList", Str("OldLamp") + I32(1) +
                                       Chunk("Object", I32(0) + std::string(1, '\0') + values));
    } else if (version <= 16) {
        classChunk = Chunk("Class", Str("OldLamp") + Chunk("Types", I32(4) + descriptors));
        list = Chunk("ObjectList",
                     Str("OldLamp") + I32(1) +
                         Chunk("Object", I32(0) + std::string(1, '\0') + Chunk("Object", values)));
    } else {
        classChunk = Chunk("Class", Str("OldLamp") + Chunk("Types", I32(4) + descriptors));
        list =
            Chunk("OLST", I16(0) + I16(1) + Chunk("MOBJ", I32(0) + std::string(1, '\0') + values));
    }
    return Chunk("ClassList", I32(1) + classChunk) + I32(1) + list;
}

TEST_F(LevelEditorSectionsTest, FilesOfOlderVersionsReadIntoTheLiveClasses) {
    DeclareLamp();
    // The file calls the class "OldLamp" while the registry knows "Lamp". Without the alias the
    // class would be unknown and its object would not reach the lamps list.
    registry().AddAlias("OldLamp", "Lamp");
    // Creating the manager is enough for the level editor to find it; nothing here passes it on.
    // It has to exist before the reads, or the animation would have nowhere to go.
    AnimationManager animations(&pool);
    // One animation "Swing" of no lists, as versions 9 to 14 hold it.
    const std::string swing =
        Chunk("Animations", I32(1) +
                                Chunk("Animation", F32(1.0f) + F32(1.0f) + I32(0) + Str("Swing") +
                                                       Str("Door") + I32(0)) +
                                I32(0));
    struct Case {
        int32_t version;
        int32_t layer;
        int32_t animationsRead;
    };
    // The versions sit on both sides of the layout changes. The animation arrives only from
    // version 11 in layer 0: the same file read as layer 1 leaves it out, and versions 4, 16 and
    // 17 lie outside the range that holds it in this form.
    for (const Case& c :
         {Case{4, 0, 0}, Case{11, 0, 1}, Case{11, 1, 0}, Case{16, 0, 0}, Case{17, 0, 0}}) {
        SCOPED_TRACE(c.version * 10 + c.layer);
        lamps.Clear();
        animations.animations.DeleteAll();
        const std::string file =
            File(c.version, ClassEditorSection(OldLampFile(c.version)) + swing);
        EXPECT_TRUE(Read(file, 3, 0, c.layer));
        ASSERT_EQ(lamps.records.size(), 1u);
        EXPECT_STREQ(lamps.records[0]->name, "Hall");
        EXPECT_EQ(lamps.records[0]->power, 0.5f);
        EXPECT_EQ(lamps.records[0]->level, 3);
        EXPECT_EQ(animations.animations.GetCount(), c.animationsRead);
    }
}

// A program that knows none of the classes: a fresh registry with the
// built-in types.
void ForgetClasses(std::unique_ptr<uint8_t[]>& tables) {
    // The caller owns the new tables, because the registry lives inside them from here on. They
    // must stay allocated until the registry has been released, which the tests do as their last
    // step.
    EdClassRegistryResetForTests();
    tables.reset(new uint8_t[RegistryTest::kTables]);
    uintptr_t cursor = reinterpret_cast<uintptr_t>(tables.get());
    RegistryTest::registry().Init(&cursor, cursor + RegistryTest::kTables, kEdClassCapacity,
                                  kEdTypeCapacity, kEdAliasCapacity, kEdSpareCapacity,
                                  kEdLayerCapacity);
    RegistryTest::registry().RegisterBuiltInTypes();
}

TEST_F(LevelEditorSectionsTest, AnUnknownClassBecomesAStubAndIsWrittenBackByteForByte) {
    DeclareLamp();
    lamps.Add("Hall", 0.5f, 3, 0x40);
    lamps.Add("Porch", 2.0f, -7);
    // Written while "Lamp" is still a declared class. After the registry is replaced, this string
    // is all that is left to describe the class, and the stub has to be built from it.
    const std::string original = Write(0);
    std::unique_ptr<uint8_t[]> other;
    ForgetClasses(other);

    // Without the stub flag the objects are skipped, said so, and nothing is
    // made.
    EXPECT_TRUE(Read(original, 0));
    EXPECT_EQ(registry().classCount, 0);
    EXPECT_TRUE(Warned("2 objects of class \"Lamp\" are skipped: the class is not known"));

    EXPECT_TRUE(Read(original, 0, kEdStreamFlagMakeStubs));
    EdClassInfo* stub = registry().FindClass("Lamp");
    ASSERT_NE(stub, nullptr);
    auto* helper = static_cast<StubHelper*>(stub->classInterface);
    EXPECT_EQ(helper->CountObjects(nullptr), 2);
    // The last property is the "Short" at offset 40, two bytes long, so the data ends at 42.
    // Padding after it does not count.
    EXPECT_EQ(helper->layout.dataSize, 42);
    EXPECT_EQ(Write(0), original);
    // The registry's tables are in a block local to this test, which is freed before TearDown
    // runs. Releasing here happens while the block still exists.
    registry().Release();
}

// A crate holds a pointer to its lid; the lid's class is described after the
// crate's.
struct Crate {
    int32_t count;
    // Naming the type as a struct here also declares it, so the pointer can come before the
    // definition of Lid below.
    struct Lid* lid;
    void* parent;
};
struct Lid {
    int32_t value;
    void* parent;
};

TEST_F(LevelEditorSectionsTest, StubsFindTheStubsOfTheirComponentClasses) {
    CappedRecordInterface<Crate> crates;
    CappedRecordInterface<Lid> lids;  // lids are held by crates, never listed
    // The crate is registered first, so its description comes first in the file. On reading, the
    // stub of "Crate" meets a property of type "Lid*" before any class "Lid" exists, and the link
    // has to be found later.
    EdClassInfo* crate = Class("Crate", &crates);
    EdClassInfo* lid = Class("Lid", &lids);
    Prop(lid, "Int", "Value", int32_t(offsetof(Lid, value)));
    Prop(crate, "Int", "Count", int32_t(offsetof(Crate, count)));
    Prop(crate, "Lid*", "Top", int32_t(offsetof(Crate, lid)));
    Lid top{5, nullptr};
    crates.records.push_back(new Crate{2, &top, nullptr});
    const std::string original = Write(0);
    std::unique_ptr<uint8_t[]> other;
    ForgetClasses(other);

    EXPECT_TRUE(Read(original, 0, kEdStreamFlagMakeStubs));
    EdClassInfo* stubCrate = registry().FindClass("Crate");
    EdClassInfo* stubLid = registry().FindClass("Lid");
    ASSERT_TRUE(stubCrate && stubLid);
    EXPECT_EQ(stubCrate->FindRef("Top", 0)->ReferencedClass(), stubLid);
    void* made = stubCrate->classInterface->NextObject(nullptr, nullptr);
    ASSERT_NE(made, nullptr);
    // The field pointer of "Top" leads to the lid itself, so the property of the lid's stub can
    // read from it directly. The value 5 shows that the contents came along and not just the type.
    void* madeLid = stubCrate->FindRef("Top", 0)->GetFieldPtr(made);
    int32_t value = 0;
    stubLid->FindRef("Value", 0)->GetValue(madeLid, kEdTypeInt, &value, 4);
    EXPECT_EQ(value, 5);
    EXPECT_EQ(Write(0), original);
    registry().Release();
}

TEST_F(LevelEditorSectionsTest, HostileClassEditorChunksAreRefused) {
    DeclareLamp();
    registry().AddAlias("OldLamp", "Lamp");
    const std::string good = OldLampFile(17);
    // Three words stand before the text "OLST": its string length, the chunk length and the list
    // count, four bytes each. Cutting 12 bytes earlier leaves the class list alone, so that the
    // cases can add a list count of their own.
    const std::string classList = good.substr(0, good.find("OLST") - 12);  // without the list count
    const std::string types = Chunk("TypeList", I32(1) + Chunk("Type", Str("Int") + I32(4)));
    struct Case {
        const char* what;
        std::string body;
        const char* warning;
    };
    const Case cases[] = {
        {"too many types", Chunk("TypeList", I32(33)), "a type list of 33 types"},
        {"negative type count", Chunk("TypeList", I32(-1)), "type count -1"},
        {"type count past its chunk",
         Chunk("TypeList", I32(3) + Chunk("Type", Str("Int") + I32(4))), "type count 3"},
        {"too many classes", types + Chunk("ClassList", I32(257)), "a class list of 257 classes"},
        {"class count without descriptions", Chunk("ClassList", I32(1) + Chunk("Other", I32(0))),
         "without its class descriptions"},
        {"object count negative", classList + I32(1) + Chunk("OLST", I16(0) + I16(-2)),
         "object count -2"},
        {"list count past the chunk", classList + I32(40000), "list count 40000"},
        {"class index outside the file's list",
         classList + I32(1) +
             Chunk("OLST", I16(1) + I16(1) + Chunk("MOBJ", I32(0) + std::string(1, '\0'))),
         nullptr},
        {"a string longer than its chunk",
         Chunk("ClassList", I32(1) + Chunk("Class", I32(500) + "Lamp")), "string"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_serialiseWarnings.clear();
        lamps.Clear();
        const int32_t classes = registry().classCount;
        // The answer of Read is not checked here, since the cases differ only in what must not
        // happen. Stubs are asked for, so a class wrongly accepted from a bad description would
        // raise the class count.
        Read(File(17, ClassEditorSection(c.body)), 3, kEdStreamFlagMakeStubs);
        EXPECT_TRUE(lamps.records.empty());
        EXPECT_EQ(registry().classCount, classes);
        if (c.warning) {
            EXPECT_TRUE(Warned(c.warning));
        }
    }
    // An "Editors" count that its chunk cannot hold.
    g_serialiseWarnings.clear();
    // The chunk ends right after the count, so not one of the 1000 editors can be there. Unlike in
    // the loop above, the whole read must also fail.
    EXPECT_FALSE(Read(File(18, Chunk("Editors", I32(1000)))));
    EXPECT_TRUE(Warned("editor count 1000"));
}

}  // namespace
