/*
 * Writes and reads object lists as whole files, using lamps that own bulbs. The fixture registers
 * both classes over the same Lamp record, fills two interfaces with objects, streams them out,
 * empties the interfaces and compares what a read brings back with a text snapshot. Older layouts
 * and damaged files are written chunk by chunk, so their bytes do not depend on the current
 * writer. FileClasses stands for the classes a file describes about itself, against which stored
 * values are matched with the live ones. Allocators have to be set on a stream before it reads a
 * class description.
 */
#include "dovidaz/Serialise/EdObjectFile.h"

#include "dovidaz/Framework/GameFramework.h"
#include "dovidaz/Framework/ObjectEvents.h"
#include "dovidaz/Serialise/tests/registry_fixture.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// One record serves both classes; a bulb simply leaves most members unregistered. The members
// parent, templ, flags and hooked are bookkeeping for the tests, and a snapshot leaves them out
// because they do not come from the file.
struct Lamp {
    // Null for a top-level object, otherwise the lamp that owns the bulb.
    void* parent;
    int32_t attributes;
    char name[32];
    float power;
    int16_t levels[3];
    uint8_t mask;
    EdClassObjectValue spare;  // a "ClassObject" value
    const void* templ;         // the template it was made from
    uint32_t flags;            // its creation flags
    int32_t hooked;            // the interface's hook 12 saw it
};

// A class interface over Lamp records; the filter (and parent) is the
// parent. Its key record is the lamp's power.
class LampInterface : public RecordListInterface<Lamp> {
public:
    // The name is cut to 31 characters to fit the record. The pointer stays usable until the
    // interface's records are cleared.
    Lamp* Add(const char* name, float power, void* parent = nullptr) {
        records.push_back(new Lamp{parent, 0, {}, power, {}, 0, {}, nullptr, 0, 0});
        std::snprintf(records.back()->name, sizeof records.back()->name, "%s", name);
        return records.back();
    }
    // The template is read as a bare float, matching what WriteObjectKey writes. Without a
    // template the power starts at 0. Template and flags are kept so that a test can see how the
    // object was asked for.
    void* CreateObject(void* templ, int32_t, uint32_t flags, void* parent,
                       ObjectCreateArgs*) override {
        Lamp* made = Add("", templ ? *static_cast<const float*>(templ) : 0.0f, parent);
        made->templ = templ;
        made->flags = flags;
        return made;
    }
    // Returns the number of bytes written, and 0 when the buffer cannot hold the key.
    int32_t WriteObjectKey(void* object, void* destination, int32_t size) override {
        if (size < 4)
            return 0;
        std::memcpy(destination, &static_cast<Lamp*>(object)->power, 4);
        return 4;
    }
    // The object arrives as an integer and has to be cast back. A count instead of a flag also
    // shows a hook that ran twice.
    void Hook12(intptr_t, intptr_t object) override { ++reinterpret_cast<Lamp*>(object)->hooked; }
};

// What files carry of a lamp, on one line.
std::string LampLine(const Lamp* l) {
    char line[160];
    std::snprintf(line, sizeof line, "%s a=%d p=%g l=%d,%d,%d m=%d\n", l->name, int(l->attributes),
                  double(l->power), l->levels[0], l->levels[1], l->levels[2], int(l->mask));
    return line;
}

class ObjectFileFramework : public GameFramework {};

// Keeps only the event ids, since these tests count announcements and do not look into them.
struct ObjectFileRecorder : IFrameworkEventListener {
    int OnEvent(int32_t eventId, FrameworkEventData*) override {
        ids.push_back(eventId);
        return 1;
    }
    std::vector<int32_t> ids;
};

struct ObjectFileTest : RegistryTest {
    // "Lamp" {Attributes, Name, Power, Levels[3], Mask} with the child list
    // "Bulbs" of class "Bulb" {Name, Power}.
    void SetUp() override {
        RegistryTest::SetUp();
        // Bulb takes index 0 and Lamp index 1. The files written by hand below use these numbers,
        // so the order of the two registrations matters.
        bulb = registry().RegisterClass("Bulb", &bulbs, 0, nullptr, nullptr);
        DeclareBulb(bulb);
        lamp = registry().RegisterClass("Lamp", &lamps, 0, nullptr, nullptr);
        Prop(lamp, "Int", "Attributes", offsetof(Lamp, attributes), 0, kEdRoleIdentifier);
        // This puts Name and Power between Attributes and Levels. Values are stored in the order
        // of registration, and the hand-written records follow the same order.
        DeclareBulb(lamp);
        Prop(lamp, "Short[]", "Levels", offsetof(Lamp, levels), 3);
        // The platform role is what makes this value the mask that is compared with the registry's
        // loadMask.
        Prop(lamp, "Char", "Mask", offsetof(Lamp, mask), 0, kEdRolePlatform);
        // Bulbs become a child list of a lamp, so a bulb with a parent is written inside that lamp
        // and not in a list at the top.
        lamp->AddObject(bulb, "Bulbs");
        registry().AddAlias("OldLamp", "Lamp");
    }
    void TearDown() override {
        lamps.Clear();
        bulbs.Clear();
        RegistryTest::TearDown();
    }
    static void DeclareBulb(EdClassInfo* c) {
        Prop(c, "String", "Name", offsetof(Lamp, name), 32, kEdRoleName);
        Prop(c, "Float", "Power", offsetof(Lamp, power));
    }
    // Hall has a value in each member and two children, while Porch has neither attributes nor
    // children, so both kinds of record occur. The fractions are exact in binary, and 300 and -2
    // need a signed value wider than a byte.
    void Fill() {
        Lamp* a = lamps.Add("Hall", 2.5f);
        a->attributes = 0x40;
        a->levels[0] = 1;
        a->levels[1] = -2;
        a->levels[2] = 300;
        a->mask = 3;
        bulbs.Add("Left", 0.25f, a);
        bulbs.Add("Right", 0.5f, a);
        lamps.Add("Porch", 1.0f);
    }
    // Every lamp, each followed by its bulbs.
    std::string Snapshot() const {
        // Bulbs are matched to lamps by parent pointer. The text holds no addresses, so snapshots
        // taken before and after a reload can be compared, and a bulb tied to the wrong lamp
        // changes the result.
        std::string out;
        for (const Lamp* l : lamps.records) {
            out += LampLine(l);
            for (const Lamp* b : bulbs.records)
                if (b->parent == l)
                    out += "  " + LampLine(b);
        }
        return out;
    }
    // The names only.
    std::string Tree() const {
        std::string out;
        for (const Lamp* l : lamps.records) {
            out += std::string(l->name) + ":";
            for (const Lamp* b : bulbs.records)
                if (b->parent == l)
                    out += std::string(" ") + b->name;
            out += "\n";
        }
        return out;
    }
    // Called between writing and reading, so that what is found afterwards can only have come from
    // the bytes.
    void Forget() {
        lamps.Clear();
        bulbs.Clear();
    }

    LampInterface lamps;
    LampInterface bulbs;
    EdClassInfo* lamp = nullptr;
    EdClassInfo* bulb = nullptr;
};

// A file-side registry in memory of its own, with the built-in types, and a
// memory manager for what reading class descriptions takes.
struct FileClasses {
    // The members are built before this body runs, so both buffers already have their size.
    // Registry and manager then point into them, which means a FileClasses must stay where it is
    // and outlive the streams that use it.
    FileClasses(int32_t classCapacity = kEdClassCapacity) {
        uintptr_t cursor = reinterpret_cast<uintptr_t>(tables.data());
        registry.Init(&cursor, cursor + tables.size(), classCapacity, kEdTypeCapacity,
                      kEdAliasCapacity, kEdSpareCapacity, kEdLayerCapacity);
        registry.RegisterBuiltInTypes();
        uintptr_t at = reinterpret_cast<uintptr_t>(space.data());
        uintptr_t end = at + space.size();
        // The 16 bytes held back leave room for aligning the region.
        memory.CarveRegion(&at, &end, uint32_t(space.size() - 16));
        memory.Init();
    }
    // Both kinds of allocation go to the same manager, so described classes and their strings live
    // exactly as long as this object.
    void Use(EdStream& s) {
        s.stringAllocator = &memory;
        s.objectAllocator = &memory;
    }
    std::vector<uint8_t> tables = std::vector<uint8_t>(0x20000);
    std::vector<uint8_t> space = std::vector<uint8_t>(0x10000);
    MemoryManager memory{"object file classes"};
    EdClassRegistry registry;
};

// A file as another program writes it: the class description, then a list
// of one object of the class.
std::string OneObjectFile(EdClassRegistry& classes, EdClassInfo* c, const void* object) {
    // ReadClass works in both directions: on an output stream it writes the description of the
    // class it is given. The list then names its class by index 0, so the class has to be the
    // first one in the registry passed in.
    return StreamOut([&](EdStream& s) {
        classes.ReadClass(&s, c, nullptr);
        int16_t index = 0, count = 1;
        s.BeginChunk("OLST");
        s.Transfer(&index, 2, 1);
        s.Transfer(&count, 2, 1);
        classes.WriteObject(&s, c, const_cast<void*>(object), nullptr);
        s.EndChunk();
    });
}

TEST_F(ObjectFileTest, AVersion18SectionReadsBackTheObjectsWithTheirChildren) {
    Fill();
    const std::string before = Snapshot();
    // The assertion sits in the lambda because it returns from the function around it, here the
    // callback and not the test.
    const std::string bytes = StreamOut(
        [&](EdStream& s) { ASSERT_EQ(registry().SerialiseObjects(&s, nullptr, nullptr), 1); });
    Forget();
    StreamIn in(bytes);
    EXPECT_EQ(registry().SerialiseObjects(&in.in, nullptr, nullptr), 1);
    // The read must use up the section exactly, as other data could follow it in a real file.
    EXPECT_EQ(in.Position(), int64_t(bytes.size()));
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(Tree(), "Hall: Left Right\nPorch:\n");
    for (Lamp* l : lamps.records) {
        EXPECT_EQ(l->flags, 0x1006u);  // created unannounced, announced once read
        EXPECT_EQ(l->hooked, 1);
    }
}

// The layout of version 16: "ObjectList" chunks naming their class, "Object"
// records with an inner "Object" body, child lists in "Component" chunks.
void WriteVersion16Lamp(EdStream& s, const char* name, int32_t attributes, float power,
                        const int16_t (&levels)[3], uint8_t mask,
                        const std::vector<std::pair<const char*, float>>& children) {
    // The outer chunk carries attributes and mask as a header. The inner one holds the properties
    // of the class in order, so for a lamp both values appear a second time.
    s.BeginChunk("Object");
    s.Transfer(&attributes, 4, 1);
    s.Transfer(&mask, 1, 1);
    s.BeginChunk("Object");
    s.Transfer(&attributes, 4, 1);
    s.SerialiseStringBuf(const_cast<char*>(name), 32);
    s.Transfer(&power, 4, 1);
    // Arrays have a 2-byte count in this version, unlike in the older ones.
    int16_t n = 3;
    s.Transfer(&n, 2, 1);
    s.Transfer(const_cast<int16_t*>(levels), 2, 3);
    s.Transfer(&mask, 1, 1);
    // A lamp without children gets no "Component" chunk at all, and the reader has to cope with
    // its absence.
    if (!children.empty()) {
        s.BeginChunk("Component");
        s.BeginChunk("ObjectList");
        // The class is given by name here, and the count takes 4 bytes. An "OLST" chunk uses a
        // 2-byte index and a 2-byte count instead.
        s.SerialiseStringBuf(const_cast<char*>("Bulb"), 0);
        int32_t count = int32_t(children.size());
        s.Transfer(&count, 4, 1);
        for (const auto& [childName, childPower] : children) {
            // Bulb registers neither attributes nor mask, so they appear as zeros in the header
            // and are missing from the body, which is just name and power.
            int32_t zero = 0;
            uint8_t noMask = 0;
            float p = childPower;
            s.BeginChunk("Object");
            s.Transfer(&zero, 4, 1);
            s.Transfer(&noMask, 1, 1);
            s.BeginChunk("Object");
            s.SerialiseStringBuf(const_cast<char*>(childName), 32);
            s.Transfer(&p, 4, 1);
            s.EndChunk();
            s.EndChunk();
        }
        s.EndChunk();
        s.EndChunk();
    }
    s.EndChunk();
    s.EndChunk();
}

TEST_F(ObjectFileTest, AVersion16FileReadsIntoTheSameObjectsAsTheVersion18File) {
    Fill();
    const std::string expected = Snapshot();
    const std::string v18 =
        StreamOut([&](EdStream& s) { registry().SerialiseObjects(&s, nullptr, nullptr); });
    const std::string v16 = StreamOut(
        [&](EdStream& s) {
            // The section opens with the number of lists that follow.
            int32_t lists = 2;
            s.Transfer(&lists, 4, 1);
            s.BeginChunk("ObjectList");  // the bulbs' top-level list: none
            s.SerialiseStringBuf(const_cast<char*>("Bulb"), 0);
            int32_t none = 0;
            s.Transfer(&none, 4, 1);
            s.EndChunk();
            s.BeginChunk("ObjectList");
            s.SerialiseStringBuf(const_cast<char*>("Lamp"), 0);
            int32_t two = 2;
            s.Transfer(&two, 4, 1);
            // These are the values Fill gives the lamps, so both files have to end in the same
            // snapshot.
            WriteVersion16Lamp(s, "Hall", 0x40, 2.5f, {1, -2, 300}, 3,
                               {{"Left", 0.25f}, {"Right", 0.5f}});
            WriteVersion16Lamp(s, "Porch", 0, 1.0f, {0, 0, 0}, 0, {});
            s.EndChunk();
        },
        16);
    for (const std::string* bytes : {&v18, &v16}) {
        Forget();
        // The version is not in these bytes, so the stream must be told which layout to expect.
        StreamIn in(*bytes, bytes == &v16 ? 16 : 18);
        EXPECT_EQ(registry().SerialiseObjects(&in.in, nullptr, nullptr), 1);
        EXPECT_EQ(Snapshot(), expected);
        EXPECT_EQ(Tree(), "Hall: Left Right\nPorch:\n");
    }
}

TEST_F(ObjectFileTest, AnAiscriptListCreatesNothingAndTheStreamGoesOn) {
    LampInterface scripts;
    // The class has a working interface and is written like any other, so nothing but its name
    // keeps the reader from creating its objects.
    EdClassInfo* script = registry().RegisterClass("AIScript", &scripts, 0, nullptr, nullptr);
    DeclareBulb(script);
    scripts.Add("Patrol", 1.0f);
    scripts.Add("Guard", 2.0f);
    lamps.Add("Hall", 2.5f);
    const std::string bytes = StreamOut([&](EdStream& s) {
        registry().WriteObjectList(&s, script, nullptr, nullptr);
        registry().WriteObjectList(&s, lamp, nullptr, nullptr);
    });
    scripts.Clear();
    lamps.Clear();
    StreamIn in(bytes);
    // A skipped list still counts as read. Had its bytes not been passed over, the lamp list
    // behind it would not be found.
    EXPECT_TRUE(registry().ReadObjectList(&in.in, nullptr, nullptr, nullptr, 0));
    EXPECT_TRUE(scripts.records.empty());
    EXPECT_TRUE(registry().ReadObjectList(&in.in, nullptr, nullptr, nullptr, 0));
    ASSERT_EQ(lamps.records.size(), 1u);
    EXPECT_STREQ(lamps.records[0]->name, "Hall");
    // With no list left the call returns false, and failed stays 0: the end of the data is not an
    // error.
    EXPECT_FALSE(registry().ReadObjectList(&in.in, nullptr, nullptr, nullptr, 0));
    EXPECT_EQ(in.in.failed, 0);
}

TEST_F(ObjectFileTest, AClassUnderAnOldNameReadsThroughTheAliasAndTheFileLayout) {
    // The writing program's "OldLamp": Power stored as an Int, a "Colour"
    // the live class lacks, no Mask and no Levels, Name after Power.
    struct OldLamp {
        int32_t power;
        float colour[3];
        char name[32];
    };
    std::vector<uint8_t> oldTables(0x20000);
    uintptr_t cursor = reinterpret_cast<uintptr_t>(oldTables.data());
    EdClassRegistry old;
    // Eight classes, four aliases, no spare entries and two layers are enough for a writer with
    // one class.
    ASSERT_TRUE(old.Init(&cursor, cursor + oldTables.size(), 8, kEdTypeCapacity, 4, 0, 2));
    old.RegisterBuiltInTypes();
    ListInterface oldHelper;
    EdClassInfo* oldLamp = old.RegisterClass("OldLamp", &oldHelper, 0, nullptr, nullptr);
    Prop(oldLamp, "Int", "Power", offsetof(OldLamp, power));
    Prop(oldLamp, "Colour3", "Colour", offsetof(OldLamp, colour));
    Prop(oldLamp, "String", "Name", offsetof(OldLamp, name), 32, kEdRoleName);
    // The 7 is a whole number stored as an Int, so it comes back as 7.0 after conversion, whereas
    // copying its bits into the float would give a tiny value.
    OldLamp stored = {7, {0.5f, 0.25f, 1.0f}, "Cellar"};

    const std::string bytes = OneObjectFile(old, oldLamp, &stored);
    FileClasses file;
    StreamIn in(bytes);
    file.Use(in.in);
    // With no class passed in, ReadClass creates the described one in the file's registry. The
    // live registry is not touched.
    EdClassInfo* described = file.registry.ReadClass(&in.in, nullptr, nullptr);
    ASSERT_NE(described, nullptr);
    EXPECT_STREQ(described->name, "OldLamp");
    EXPECT_EQ(described->properties.GetCount(), 3);
    // The file's registry tells the reader how the values are stored. "OldLamp" resolves to the
    // live Lamp through the alias, and properties pair up by name. Colour has no partner, so its
    // 12 bytes must be passed over for Name to come out right.
    EXPECT_TRUE(registry().ReadObjectList(&in.in, &file.registry, nullptr, nullptr, 0));
    EXPECT_EQ(in.Position(), int64_t(bytes.size()));
    ASSERT_EQ(lamps.records.size(), 1u);
    const Lamp& read = *lamps.records[0];
    EXPECT_STREQ(read.name, "Cellar");
    EXPECT_EQ(read.power, 7.0f);   // the stored Int converted to the live Float
    EXPECT_EQ(read.levels[2], 0);  // not stored: as constructed
    EXPECT_EQ(in.in.failed, 0);
}

// A file may name a property the live class keeps out of streams (here one
// the writer never lists): its stored value is read past, not applied.
TEST_F(ObjectFileTest, AStoredValueForAPropertyKeptOutOfStreamsIsIgnored) {
    // The property lies over the hook counter, so a stored value that was wrongly applied would
    // show as 1234 or more.
    Prop(lamp, "Int", "Secret", offsetof(Lamp, hooked), 0, kEdRefNotStreamed);
    struct OldLamp {
        int32_t secret;
        char name[32];
    };
    FileClasses writer;
    ListInterface oldHelper;
    EdClassInfo* oldLamp =
        writer.registry.RegisterClass("OldLamp", &oldHelper, 0, nullptr, nullptr);
    Prop(oldLamp, "Int", "Secret", offsetof(OldLamp, secret));
    Prop(oldLamp, "String", "Name", offsetof(OldLamp, name), 32, kEdRoleName);
    OldLamp stored = {1234, "Attic"};

    const std::string bytes = OneObjectFile(writer.registry, oldLamp, &stored);
    // Writer and reader have separate registries, so the description can reach the reader through
    // the bytes alone.
    FileClasses file;
    StreamIn in(bytes);
    file.Use(in.in);
    ASSERT_NE(file.registry.ReadClass(&in.in, nullptr, nullptr), nullptr);
    EXPECT_TRUE(registry().ReadObjectList(&in.in, &file.registry, nullptr, nullptr, 0));
    EXPECT_EQ(in.Position(), int64_t(bytes.size()));
    ASSERT_EQ(lamps.records.size(), 1u);
    EXPECT_STREQ(lamps.records[0]->name, "Attic");  // the value after it still lines up
    EXPECT_LE(lamps.records[0]->hooked, 1);         // only the hook's count
    EXPECT_EQ(in.in.failed, 0);
}

TEST_F(ObjectFileTest, TheSingleClassFilterWritesOnlyThatClassWithACountOfOne) {
    Fill();
    const std::string bytes = StreamOut([&](EdStream& s) {
        // The filter leaves one list in the section, which the count checked below confirms.
        s.classFilter = bulb;
        registry().SerialiseObjects(&s, nullptr, nullptr);
    });
    StreamIn in(bytes);
    int32_t lists = 0;
    in.in.Transfer(&lists, 4, 1);
    EXPECT_EQ(lists, 1);
    ASSERT_NE(in.in.BeginChunk("OLST"), nullptr);
    int16_t index = -1, count = -1;
    in.in.Transfer(&index, 2, 1);
    in.in.Transfer(&count, 2, 1);
    EXPECT_EQ(index, registry().IndexOfClass(bulb));
    // Both bulbs have Hall as parent and belong to its child list. The list is still written, with
    // a count of 0.
    EXPECT_EQ(count, 0);  // bulbs live under lamps only
    in.in.EndChunk();
    EXPECT_EQ(in.Position(), int64_t(bytes.size()));

    // Layer and category filters; classes without interface are never listed.
    const std::string none = StreamOut([&](EdStream& s) {
        // Neither class was registered with a category, so no list passes the filter and the
        // section is just its 4-byte count of zero.
        s.textFilter = "Lights";
        registry().SerialiseObjects(&s, nullptr, nullptr);
    });
    EXPECT_EQ(none, std::string(4, '\0'));
}

TEST_F(ObjectFileTest, LoadMasksSkipObjectsAndNoChildrenLeavesTheChildLists) {
    Fill();
    // Garden is the lamp that has to be dropped: its mask 4 and the load mask 2 have no bit in
    // common.
    lamps.Add("Garden", 3.0f)->mask = 4;
    const std::string bytes =
        StreamOut([&](EdStream& s) { registry().SerialiseObjects(&s, nullptr, nullptr); });
    Forget();
    registry().loadMask = 2;  // Hall (3) shares bit 1, Garden (4) does not, Porch has none
    StreamIn in(bytes);
    // This is set on the reading side, so the bulbs are in the file and have to be passed over.
    // The check of the position shows that they and the skipped lamp were.
    in.in.flags = kEdStreamFlagNoChildren;
    EXPECT_EQ(registry().SerialiseObjects(&in.in, nullptr, nullptr), 1);
    EXPECT_EQ(Tree(), "Hall:\nPorch:\n");
    EXPECT_EQ(registry().skippedObjects, 1);
    EXPECT_EQ(in.Position(), int64_t(bytes.size()));
}

// The key record is a single buffer that the class shares between its objects. On reading, each
// lamp's key is put there and handed to CreateObject as the template, so whatever an interface
// needs of it has to be taken during that call.
TEST_F(ObjectFileTest, ParameterPartsBecomeTheTemplateAndTopLevelObjectsJoinTheSceneList) {
    struct Key {
        float power;
    };
    EdClassInfo* keyClass = Class("Lamp Params", nullptr, kEdClassAnimation);
    Prop(keyClass, "Float", "Power", 0);
    Key key = {};
    lamp->paramsClass = keyClass;
    lamp->paramsRecord = &key;
    lamp->paramsRecordSize = int32_t(sizeof key);
    Fill();
    ObjectRefList written;
    // The third member receives the top-level objects as they are written, and on reading as they
    // are created.
    ObjectCreateArgs writing{1, -1, &written};
    const std::string bytes =
        StreamOut([&](EdStream& s) { registry().SerialiseObjects(&s, nullptr, &writing); });
    EXPECT_EQ(written.GetCount(), 2);  // the two lamps; bulbs have parents
    Forget();
    // Writing has left Porch's power of 1.0 in the record. Clearing it makes sure that the value
    // checked later was put there by the read.
    key.power = 0.0f;
    ObjectRefList scene;
    ObjectCreateArgs reading{1, -1, &scene};
    StreamIn in(bytes);
    registry().SerialiseObjects(&in.in, nullptr, &reading);
    ASSERT_EQ(lamps.records.size(), 2u);
    // The template is the address of the shared record itself, so by now it holds the key of Porch
    // and no longer the 2.5 of Hall.
    EXPECT_EQ(lamps.records[0]->templ, &key);
    EXPECT_EQ(key.power, 1.0f);  // the last lamp's key
    ASSERT_EQ(scene.GetCount(), 2);
    // The scene list follows the order in the file and refers to the new objects along with their
    // live class.
    EXPECT_EQ(scene.refs.Head()->ref.object, lamps.records[0]);
    EXPECT_EQ(scene.refs.Head()->ref.classInfo, lamp);
    EXPECT_EQ(Tree(), "Hall: Left Right\nPorch:\n");
}

TEST_F(ObjectFileTest, ClassObjectValuesCarryTheirObjectWhole) {
    // Registered last, so this value follows the mask in the stream.
    Prop(lamp, "ClassObject", "Spare", offsetof(Lamp, spare));
    Lamp* a = lamps.Add("Hall", 2.5f);
    // Without a parent this bulb is in no child list, and the lamp list can carry it only through
    // the value that points to it.
    Lamp* inner = bulbs.Add("Loose", 0.75f);
    a->spare = EdClassObjectValue{bulb, inner, 0};
    lamps.Add("Porch", 1.0f);  // an empty value: only its presence byte
    ObjectFileFramework framework;
    ObjectFileRecorder recorder;
    framework.AddEventListener(&recorder);
    const std::string bytes =
        StreamOut([&](EdStream& s) { registry().WriteObjectList(&s, lamp, nullptr, nullptr); });
    Forget();
    StreamIn in(bytes);
    EXPECT_TRUE(registry().ReadObjectList(&in.in, nullptr, nullptr, nullptr, 0));
    ASSERT_EQ(lamps.records.size(), 2u);
    ASSERT_EQ(bulbs.records.size(), 1u);
    EXPECT_EQ(lamps.records[0]->spare.classInfo, bulb);
    // The value refers to the bulb made by the read, so the old pointer has been replaced and not
    // restored from the file.
    EXPECT_EQ(lamps.records[0]->spare.object, bulbs.records[0]);
    EXPECT_STREQ(bulbs.records[0]->name, "Loose");
    EXPECT_EQ(lamps.records[1]->spare.object, nullptr);
    // The lamps are announced; the value's bulb (creation flags 2) is not.
    EXPECT_EQ(recorder.ids.size(), 2u);
    framework.RemoveEventListener(&recorder);
}

// A stream holding one "OLST" of the given class index whose rest the case
// writes (nothing at all for an empty chunk), then a list that a good read
// reaches.
std::string LampList(const std::function<void(EdStream&)>& body, int16_t index = 1,
                     bool indexed = true) {
    // A class index of 1 stands for Lamp. With indexed false and an empty body the chunk holds
    // nothing at all.
    return StreamOut([&](EdStream& s) {
        s.BeginChunk("OLST");
        if (indexed)
            s.Transfer(&index, 2, 1);
        body(s);
        s.EndChunk();
        int16_t next = 0;
        s.BeginChunk("OLST");
        // The same zero serves as index and as count, which makes an empty list of bulbs. It can
        // be found only if the reader left the first chunk at its end.
        s.Transfer(&next, 2, 1);
        s.Transfer(&next, 2, 1);
        s.EndChunk();
    });
}

std::function<void(EdStream&)> LampCount(int16_t count) {
    // The count is captured by value because the function returned here runs after the argument is
    // gone. The copy inside gives Transfer something it may write to.
    return [count](EdStream& s) {
        int16_t n = count;
        s.Transfer(&n, 2, 1);
    };
}

// Two outcomes are told apart. Data that can be passed over, such as a negative count, an index of
// 200 among two classes or an empty chunk, leaves the stream usable. A count or an object that
// runs past its chunk marks the stream as failed. In neither case does a lamp remain.
TEST_F(ObjectFileTest, CountsAndIndicesFromTheFileAreChecked) {
    struct Case {
        const char* what;
        std::string bytes;
        bool failed;
    };
    const std::vector<Case> cases = {
        {"negative count, read as none", LampList(LampCount(-3)), false},
        {"count past the chunk", LampList(LampCount(30000)), true},
        {"class index outside the table", LampList(LampCount(1), 200), false},
        {"empty list chunk", LampList([](EdStream&) {}, 1, false), false},
        {"object cut short", LampList([](EdStream& s) {
             // One object is announced, but its chunk ends after 4 bytes, too few for a lamp's
             // record.
             LampCount(1)(s);
             s.BeginChunk("MOBJ");
             int32_t word = 0;
             s.Transfer(&word, 4, 1);
             s.EndChunk();
         }),
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Forget();
        StreamIn in(c.bytes);
        registry().ReadObjectList(&in.in, nullptr, nullptr, nullptr, 0);
        EXPECT_EQ(in.in.failed != 0, c.failed);
        EXPECT_TRUE(lamps.records.empty());
        // After a harmless case the second list must still be found, so the first chunk was closed
        // properly.
        if (!c.failed) {
            EXPECT_TRUE(registry().ReadObjectList(&in.in, nullptr, nullptr, nullptr, 0));
        }
    }
}

TEST_F(ObjectFileTest, ClassDescriptionsRefuseWhatTheFileCannotHold) {
    // Components, a parameter class named before it is described, and a
    // description round trip.
    EdClassInfo* keyClass = Class("Lamp Params", nullptr, kEdClassAnimation);
    lamp->paramsClass = keyClass;
    const std::string bytes = StreamOut([&](EdStream& s) {
        // Lamp refers to its parameter class one step before that class is described, which is the
        // case the first block is about.
        for (EdClassInfo* c : {bulb, lamp, keyClass})  // in registry order
            registry().ReadClass(&s, c, nullptr);
    });
    {
        FileClasses file;
        StreamIn in(bytes);
        file.Use(in.in);
        ASSERT_NE(file.registry.ReadClass(&in.in, nullptr, nullptr), nullptr);
        EdClassInfo* readLamp = file.registry.ReadClass(&in.in, nullptr, nullptr);
        ASSERT_NE(readLamp, nullptr);
        // The class is remembered by name and looked up when asked for, so the answer changes from
        // null to the class once the third description has been read.
        EXPECT_EQ(readLamp->GetParamsClass(), nullptr);  // not described yet
        ASSERT_NE(file.registry.ReadClass(&in.in, nullptr, nullptr), nullptr);
        ASSERT_NE(readLamp->GetParamsClass(), nullptr);
        EXPECT_STREQ(readLamp->GetParamsClass()->name, "Lamp Params");
        EXPECT_EQ(readLamp->properties.GetCount(), 5);
        ASSERT_EQ(readLamp->components.GetCount(), 1);
        EXPECT_STREQ(readLamp->components.Head()->name, "Bulbs");
        EXPECT_STREQ(readLamp->components.Head()->componentClass->name, "Bulb");
        // Null has two meanings: here the descriptions have simply run out, and failed stays 0. In
        // the blocks below it comes with failed set to 1.
        EXPECT_EQ(file.registry.ReadClass(&in.in, nullptr, nullptr), nullptr);  // no more
        EXPECT_EQ(in.in.failed, 0);
    }
    {
        // A registry of one class: the second description fails cleanly.
        FileClasses file(1);
        StreamIn in(bytes);
        file.Use(in.in);
        EXPECT_NE(file.registry.ReadClass(&in.in, nullptr, nullptr), nullptr);
        EXPECT_EQ(file.registry.ReadClass(&in.in, nullptr, nullptr), nullptr);
        EXPECT_EQ(file.registry.classCount, 1);
        EXPECT_EQ(in.in.failed, 1);
    }
    {
        // A property count larger than its chunk ends the read.
        const std::string broken = StreamOut([](EdStream& s) {
            s.BeginChunk("Class");
            s.SerialiseStringBuf(const_cast<char*>("Lamp"), 0);
            s.BeginChunk("Types");
            // The chunk ends right after this number, so 1000 properties cannot follow.
            int32_t count = 1000;
            s.Transfer(&count, 4, 1);
            s.EndChunk();
            s.EndChunk();
        });
        FileClasses file;
        StreamIn in(broken);
        file.Use(in.in);
        EXPECT_EQ(file.registry.ReadClass(&in.in, nullptr, nullptr), nullptr);
        // The class was already named when its properties turned out wrong, and it must not stay
        // in the table half described.
        EXPECT_EQ(file.registry.classCount, 0);
        EXPECT_EQ(in.in.failed, 1);
    }
}

TEST_F(ObjectFileTest, OldRecordsFindObjectsByNameAndReadTheirValues) {
    // Version 11: "ObjectList" of "Lamp" holding two old records: a new lamp,
    // then one naming the existing lamp "Porch" (flag 0x2000000).
    Lamp* porch = lamps.Add("Porch", 1.0f);
    const std::string bytes = StreamOut(
        [](EdStream& s) {
            s.BeginChunk("ObjectList");
            s.SerialiseStringBuf(const_cast<char*>("Lamp"), 0);
            int32_t count = 2;
            s.Transfer(&count, 4, 1);
            for (int i = 0; i < 2; ++i) {
                // The second record has the flag and so carries the name of an existing object
                // before its values. It is written as "porch", which shows that the search ignores
                // case.
                uint32_t flagWord = i ? 0x2000000u : 0;
                uint8_t mask = 0;
                int32_t attributes = 5 + i;
                float power = 4.0f + float(i);
                int16_t levels[3] = {1, 2, 3};
                // There is no inner body in this version: header and values share one chunk, and
                // arrays have no count.
                s.BeginChunk("Object");
                s.Transfer(&flagWord, 4, 1);
                s.Transfer(&mask, 1, 1);
                if (i)
                    s.SerialiseStringBuf(const_cast<char*>("porch"), 0);
                s.Transfer(&attributes, 4, 1);
                s.SerialiseStringBuf(const_cast<char*>(i ? "Porch" : "Attic"), 0);
                s.Transfer(&power, 4, 1);
                s.Transfer(levels, 2, 1);  // version 11 holds an array's first element
                s.Transfer(&mask, 1, 1);
                s.EndChunk();
            }
            s.EndChunk();
        },
        11);
    StreamIn in(bytes, 11);
    EXPECT_TRUE(registry().ReadObjectList(&in.in, nullptr, nullptr, nullptr, 0));
    EXPECT_EQ(in.in.failed, 0);
    ASSERT_EQ(lamps.records.size(), 2u);
    // The second record gives 4 + 1 for the power and 5 + 1 for the attributes, which replace the
    // 1.0 and 0 Porch had.
    EXPECT_EQ(porch->power, 5.0f);
    EXPECT_EQ(porch->attributes, 6);
    // The new lamp is appended behind Porch, though its record comes first in the file.
    EXPECT_STREQ(lamps.records[1]->name, "Attic");
    // These creation flags lack the 0x1000 that objects of version 18 are given.
    EXPECT_EQ(lamps.records[1]->flags, 0x6u);
    EXPECT_EQ(lamps.records[1]->levels[0], 1);
    // A single level was stored, so the others keep the zero they were created with.
    EXPECT_EQ(lamps.records[1]->levels[1], 0);
}

// Crates are made from their key alone: the name it holds (an empty name
// makes none).
class CrateInterface : public RecordListInterface<Lamp> {
public:
    void* CreateObject(void* templ, int32_t, uint32_t, void* parent, ObjectCreateArgs*) override {
        const char* keyName = static_cast<const char*>(templ);
        // Refusing an empty name makes a cleared key visible in the results: no crate appears.
        if (!keyName || !keyName[0])
            return nullptr;
        records.push_back(new Lamp{parent, 0, {}, 0.0f, {}, 0, {}, templ, 0, 0});
        // The limit of 31 keeps the read within the 32-byte key even if it has no terminator.
        std::snprintf(records.back()->name, sizeof records.back()->name, "%.31s", keyName);
        return records.back();
    }
    int32_t WriteObjectKey(void* object, void* destination, int32_t size) override {
        if (size < 32)
            return 0;
        // The whole buffer is copied, not just the text, so no remains of a longer earlier name
        // are left in the key.
        std::memcpy(destination, static_cast<Lamp*>(object)->name, 32);
        return 32;
    }
};

// One key record serves one crate after another. A part that lacks its values must not let the key
// of the previous crate through, or a damaged file would create a copy of that crate.
TEST_F(ObjectFileTest, AParameterPartLackingItsValuesMakesTheDefaultKeyNotThePreviousOne) {
    CrateInterface crates;
    EdClassInfo* crateParams = Class("Crate Params", nullptr, kEdClassAnimation);
    Prop(crateParams, "String", "Template", 0, 32);
    EdClassInfo* crate = Class("Crate", &crates);
    char key[32] = {};
    crate->paramsClass = crateParams;
    crate->paramsRecord = key;
    crate->paramsRecordSize = int32_t(sizeof key);

    // A damaged file: its "Crate Params" describe no property, so the crate's
    // parameter part holds no name.
    FileClasses writing;
    EdClassRegistry& writer = writing.registry;
    CrateInterface written;
    // It has the name of the live class but no properties, so the parameter part of the box is
    // written without a name in it.
    EdClassInfo* nameless =
        writer.RegisterClass("Crate Params", nullptr, kEdClassAnimation, nullptr, nullptr);
    EdClassInfo* writtenCrate = writer.RegisterClass("Crate", &written, 0, nullptr, nullptr);
    writtenCrate->paramsClass = nameless;
    Lamp box = {};
    std::snprintf(box.name, sizeof box.name, "Box");
    const std::string damaged = StreamOut([&](EdStream& s) {
        writer.ReadClass(&s, nameless, nullptr);
        writer.ReadClass(&s, writtenCrate, nullptr);
        // The nameless parameter class took index 0 in the writer, so the crate is class 1.
        int16_t index = 1, count = 1;
        s.BeginChunk("OLST");
        s.Transfer(&index, 2, 1);
        s.Transfer(&count, 2, 1);
        writer.WriteObject(&s, writtenCrate, &box, nullptr);
        s.EndChunk();
    });

    struct Case {
        // Puts the record into its default state before a read. With null, the record is cleared
        // to zeros.
        void (*reset)(void*, int32_t);
        const char* made;  // the crates read, by name
    };
    const Case cases[] = {
        {nullptr, ""},  // a plain record is cleared: the empty name makes nothing
        {[](void* record, int32_t) { std::snprintf(static_cast<char*>(record), 32, "Spare"); },
         "Spare "},
    };
    for (const Case& c : cases) {
        crate->paramsReset = c.reset;
        // A crate saved just before leaves its key in the record.
        Lamp barrel = {};
        std::snprintf(barrel.name, sizeof barrel.name, "Barrel");
        // The bytes are thrown away; the call is made for its side effect of leaving "Barrel" in
        // the shared key.
        StreamOut([&](EdStream& s) { registry().WriteObject(&s, crate, &barrel, nullptr); });
        ASSERT_STREQ(key, "Barrel");
        crates.Clear();
        // Class descriptions are read afresh for each case, so every round starts with an empty
        // file-side registry.
        FileClasses file;
        StreamIn in(damaged);
        file.Use(in.in);
        ASSERT_NE(file.registry.ReadClass(&in.in, nullptr, nullptr), nullptr);
        ASSERT_NE(file.registry.ReadClass(&in.in, nullptr, nullptr), nullptr);
        // The list counts as read even when its crate was not made, and the object's bytes are
        // still passed over to the end.
        EXPECT_TRUE(registry().ReadObjectList(&in.in, &file.registry, nullptr, nullptr, 0));
        EXPECT_EQ(in.in.failed, 0);
        EXPECT_EQ(in.Position(), int64_t(damaged.size()));
        std::string made;
        for (const Lamp* l : crates.records)
            made += std::string(l->name) + " ";
        // An empty result means that the cleared key made nothing, and "Spare " that the reset
        // function's default was used. "Barrel " would be the key left from the save.
        EXPECT_EQ(made, c.made);
    }
}

}  // namespace
