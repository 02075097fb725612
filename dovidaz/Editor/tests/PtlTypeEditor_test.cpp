/*
 * Exercises the editor's particle-type class against a small global table whose entries and
 * records live in the test fixture. Types are made and deleted through g_ptlTypeHelper, while
 * their fields are reached through the references that the class record finds by label, and the
 * tests then compare the raw ParticleType fields. The fixture has to fill the template in entry 0
 * and point the table at its arrays before a type is made. The property list and the "NORMAL" view
 * are checked whole, against names built up in the same order.
 */
#include "dovidaz/Editor/PtlTypeEditor.h"

#include "dovidaz/Editor/EditorHelpers.h"
#include "dovidaz/Effects/ParticleTypes.h"
#include "dovidaz/Serialise/tests/registry_fixture.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// With kSize at 4 the table holds the template and three more types, so a test can fill it with
// three calls of Create().
struct PtlTypeEditorTest : RegistryTest {
    static constexpr int32_t kSize = 4;

    void SetUp() override {
        RegistryTest::SetUp();
        ParticleTypesResetForTests();
        // The arrays have no initialisers of their own, so both are set here: zeroed or default
        // records, and null pointers, which mark an entry as empty.
        for (ParticleType& t : store)
            t = ParticleType{};
        for (ParticleType*& e : entries)
            e = nullptr;
        std::strcpy(store[0].name, "null");
        store[0].rate = 60;
        store[0].life = 1.0f;
        store[0].state = 1;
        store[0].colours[0].colour[0] = 128;
        entries[0] = &store[0];
        // The table only points at the fixture's arrays. Its count starts at 1 because the
        // template already uses entry 0.
        g_particleTypeTable = ParticleTypeTable{entries, kSize, store, 1};
        record = PtlTypeHelper::RegisterClass();
        // A fatal failure in SetUp makes gtest skip the test body, so the tests use record without
        // checking it again.
        ASSERT_NE(record, nullptr);
    }
    void TearDown() override {
        // The particle state is reset while the arrays that the global table points to still
        // exist.
        ParticleTypesResetForTests();
        RegistryTest::TearDown();
    }
    // Gives null when the helper has no free entry or no record to fill; the tests rely on both.
    ParticleType* Create() {
        return static_cast<ParticleType*>(
            g_ptlTypeHelper.CreateObject(nullptr, 0, 0, nullptr, nullptr));
    }

    ParticleType store[kSize];
    ParticleType* entries[kSize];
    EdClassInfo* record = nullptr;
};

TEST_F(PtlTypeEditorTest, NewTypesCopyTheTemplateIntoTheFirstEmptyEntry) {
    // With the template's state at 0, a 1 found in the new record cannot be a copy of it.
    store[0].state = 0;
    ParticleType* first = Create();
    // The search for an empty entry starts at 1, since entry 0 belongs to the template, and entry
    // n is filled from store[n].
    ASSERT_EQ(first, &store[1]);
    EXPECT_EQ(entries[1], first);
    // The name comes from the entry index in four digits, not from the template's "null": entry 1
    // gives "Type0001", entry 3 "Type0003".
    EXPECT_STREQ(first->name, "Type0001");
    EXPECT_EQ(reinterpret_cast<uint8_t*>(first)[47], 1);
    EXPECT_EQ(first->rate, 60);
    EXPECT_EQ(first->colours[0].colour[0], 128);
    EXPECT_EQ(g_particleTypeTable.count, 2);
    // The lookup ignores case and answers with the entry index.
    EXPECT_EQ(Particles_FindType("TYPE0001"), 1);

    ParticleType* second = Create();
    ParticleType* third = Create();
    EXPECT_STREQ(third->name, "Type0003");
    EXPECT_EQ(Create(), nullptr);  // entries 1 to n - 1 all used
    // CountObjects leaves the template out: the table's count is 4 here, the helper's is 3.
    EXPECT_EQ(g_ptlTypeHelper.CountObjects(nullptr), 3);

    // Deleting empties the entry in place and lowers the count from 4 to 3; the types after it
    // keep their indices.
    EXPECT_EQ(g_ptlTypeHelper.DeleteObject(second, 0, nullptr, nullptr), 1);
    EXPECT_EQ(entries[2], nullptr);
    EXPECT_EQ(g_particleTypeTable.count, 3);
    EXPECT_EQ(g_ptlTypeHelper.DeleteObject(&store[0], 0, nullptr, nullptr), 0);  // the template
    EXPECT_EQ(entries[0], &store[0]);
    // The hole at entry 2 is used again, together with its own record.
    EXPECT_EQ(Create(), &store[2]);

    // A size of 1 leaves only the template's entry, so there is nowhere to put a new type.
    g_particleTypeTable = ParticleTypeTable{entries, 1, store, 1};
    EXPECT_EQ(Create(), nullptr);
    // Entry 1 is emptied so that the missing store is the only reason left for the refusal.
    entries[1] = nullptr;
    g_particleTypeTable = ParticleTypeTable{entries, kSize, nullptr, 1};
    EXPECT_EQ(Create(), nullptr);  // no store records to fill
}

TEST_F(PtlTypeEditorTest, ColoursAreBytesShownAsFractionsAndEditsReachDerivedTypes) {
    ParticleType* parent = Create();
    ParticleType* child = Create();
    // Derives the child from entry 1, the parent's index; edits made to the parent through a
    // reference are then copied to it.
    child->variantBase = 1;
    EdRef* colour = record->FindRef("Colour 2", 0);
    ASSERT_NE(colour, nullptr);

    // A fraction is clamped to 0..1, multiplied by 255 and cut, not rounded: 0.5 gives 127.5 and
    // is stored as 127, 0.999 gives 254.7 and is stored as 254. NaN is stored as 0.
    const struct {
        float in[3];
        uint8_t stored[3];
    } cases[] = {{{1.0f, 0.5f, 0.0f}, {255, 127, 0}},
                 {{0.999f, 0.2f, 0.004f}, {254, 51, 1}},
                 {{2.0f, -1.0f, std::nanf("")}, {255, 0, 0}}};
    for (const auto& c : cases) {
        // Labels count from 1 and the array from 0, so "Colour 2" is colours[1]. The result is the
        // size in bytes, three floats of 4.
        EXPECT_EQ(colour->SetValue(parent, kEdTypeColour3, c.in, sizeof c.in), 12);
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_EQ(parent->colours[1].colour[i], c.stored[i]) << c.in[i];
        EXPECT_EQ(std::memcmp(child->colours[1].colour, parent->colours[1].colour, 3), 0);
        float back[3];
        EXPECT_EQ(colour->GetValue(parent, kEdTypeColour3, back, sizeof back), 12);
        // Reading divides the byte by 255, so the 0.5 written comes back as 127 / 255, about
        // 0.498.
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_FLOAT_EQ(back[i], c.stored[i] / 255.0f);
    }
    // The refresh copies the edited settings but leaves the derived type its own name.
    EXPECT_STREQ(child->name, "Type0002");

    const float gravity = -4.0f;
    record->FindRef("Gravity", 0)->SetValue(parent, kEdTypeFloat, &gravity, 4);
    EXPECT_EQ(child->gravity, -4.0f);
    const int16_t rate = 25;
    record->FindRef("Particles Per Second", 0)->SetValue(parent, kEdTypeShort, &rate, 2);
    EXPECT_EQ(child->rate, 25);

    // "Name" is read only through the reference, and refreshes nothing.
    child->gravity = 9.0f;
    EdRef* name = record->FindRef("Name", 0);
    EXPECT_EQ(name->SetValue(parent, kEdTypeString, "Renamed", 8), 0);
    EXPECT_STREQ(parent->name, "Type0001");
    // The parent's gravity is still -4, so a refresh would have replaced the child's 9.
    EXPECT_EQ(child->gravity, 9.0f);
    std::memcpy(parent->name, "SixteenCharsLong", 16);  // a full field
    char text[32];
    // The 16 characters fill the field with no terminator; the reference adds one, hence 17 bytes.
    EXPECT_EQ(name->GetValue(parent, kEdTypeString, text, sizeof text), 17);
    EXPECT_STREQ(text, "SixteenCharsLong");
}

TEST_F(PtlTypeEditorTest, PropertiesAreRegisteredInOrder) {
    EXPECT_STREQ(record->categoryPath, "Level Editor.Particle Type");
    EXPECT_EQ(record->flags & kEdClassPlacedInScene, kEdClassPlacedInScene);
    EXPECT_STREQ(g_edClassRegistry.GetLayerSuffix(record->layerIndex), "_ptl");

    std::vector<std::string> expected = {"Name"};
    // Appends the 16 labels of one envelope, time before value for each of its eight keys. The
    // value part carries its own spaces: " " makes "Colour 1", " Value " makes "Alpha Value 1".
    auto envelope = [&](const char* label, const char* value) {
        for (int i = 1; i <= 8; ++i) {
            expected.push_back(std::string(label) + " Time " + std::to_string(i));
            expected.push_back(std::string(label) + value + std::to_string(i));
        }
    };
    envelope("Colour", " ");
    envelope("Alpha", " Value ");
    for (const char* n : {"Emitter Vel", "Gravity", "Random Start", "Start Velocity",
                          "Emitter Variation", "Particles Per Second", "Particle Life",
                          "Particle Drag", "On Time", "Random On Time", "Off Time",
                          "Random Off Time", "CutOff Rad", "CutOn Rad", "DrawCutOff Rad",
                          "SoundCutOff Rad", "CameraCutOff Rad", "Number of Ghosts",
                          "Ghost Seperation"})
        expected.push_back(n);
    envelope("Width", " Value ");
    envelope("Height", " Value ");
    expected.push_back("Min Size");
    expected.push_back("Max Size");
    envelope("Rotation", " Value ");
    for (const char* n : {"Min Rotation", "Max Rotation", "Jibber X Freq", "Jibber X Amp",
                          "Jibber Y Freq", "Jibber Y Amp"})
        expected.push_back(n);

    std::vector<std::string> names;
    for (EdRef* r = record->properties.Head(); r; r = r->Next()) {
        names.push_back(r->name);
        // The size is taken after the push, so it is 1 only for "Name", the one property with the
        // extra bit 2.
        EXPECT_EQ(r->flags, names.size() == 1 ? 0x10000002u : 0x10000000u) << r->name;
    }
    EXPECT_EQ(names, expected);

    const struct {
        const char* name;
        int32_t type;
    } types[] = {{"Name", kEdTypeString},       {"Colour 8", kEdTypeColour3},
                 {"Colour Time 8", kEdTypeFloat}, {"Random Start", kEdTypeVec3},
                 {"Particles Per Second", kEdTypeShort}, {"Number of Ghosts", kEdTypeChar},
                 {"Jibber Y Amp", kEdTypeFloat}};
    for (const auto& t : types)
        EXPECT_EQ(record->FindRef(t.name, 0)->typeIndex, t.type) << t.name;
    EXPECT_EQ(record->FindRef("Name", 0)->count, 16);

    // Plain fields land where the particle system reads them.
    ParticleType* type = Create();
    // Pairs a label with the field it must write; a label ending in n belongs to array element n -
    // 1, as "Height Time 8" does to height[7].
    const struct {
        const char* name;
        const float* field;
    } fields[] = {{"Alpha Value 3", &type->alpha[2].value},
                  {"Height Time 8", &type->height[7].time},
                  {"Rotation Value 1", &type->rotation[0].value},
                  {"CutOn Rad", &type->cutOnRadius},
                  {"Ghost Seperation", &type->ghostSeparation},
                  {"Jibber X Amp", &type->jitter[1]},
                  {"Particle Drag", &type->drag}};
    float value = 1.0f;
    for (const auto& f : fields) {
        // Each field gets a different value, 2 to 8, so a write that lands in another listed field
        // does not pass.
        value += 1.0f;
        record->FindRef(f.name, 0)->SetValue(type, kEdTypeFloat, &value, 4);
        EXPECT_EQ(*f.field, value) << f.name;
    }
}

// The view as indented lines: groups end in "...", properties are plain.
void Dump(const EdViewGroup* group, int depth, std::string* out) {
    for (const EdViewItem* item = group->items.Head(); item; item = item->Next()) {
        out->append(size_t(depth) * 2, ' ');
        // An item stands for a nested group or for one property. The dots come from the group's
        // own name; nothing is added here but the line end.
        if (item->group) {
            *out += std::string(item->group->name) + "\n";
            Dump(item->group, depth + 1, out);
        } else {
            *out += std::string(item->property->name) + "\n";
        }
    }
}

TEST_F(PtlTypeEditorTest, TheNormalViewNestsItsGroups) {
    EdClassView* view = record->FindView("NORMAL");
    ASSERT_NE(view, nullptr);
    std::string dump;
    Dump(&view->root, 0, &dump);

    std::string want;
    auto line = [&](int depth, const std::string& text) {
        want += std::string(size_t(depth) * 2, ' ') + text + "\n";
    };
    // Each of the eight keys is a group of its own, with its time and value one level deeper.
    auto entries = [&](int depth, const char* label, const char* value) {
        for (int i = 1; i <= 8; ++i) {
            const std::string n = std::to_string(i);
            line(depth, std::string(label) + " Entry " + n + "...");
            line(depth + 1, std::string(label) + " Time " + n);
            line(depth + 1, std::string(label) + value + n);
        }
    };
    line(0, "Name");
    line(0, "Particle Colour...");
    line(1, "Colour Envelope...");
    entries(2, "Colour", " ");
    // The alpha envelope is nested inside the colour envelope, after its eight entries, not beside
    // it.
    line(2, "Alpha Envelope...");
    entries(3, "Alpha", " Value ");
    line(0, "Emitter Settings...");
    for (const char* n : {"Emitter Vel", "Gravity", "Random Start", "Start Velocity",
                          "Emitter Variation", "Particles Per Second", "Particle Life",
                          "Particle Drag"})
        line(1, n);
    line(1, "Emitter Timing...");
    for (const char* n : {"On Time", "Random On Time", "Off Time", "Random Off Time"})
        line(2, n);
    line(1, "Repeat / Radii...");
    for (const char* n :
         {"CutOff Rad", "CutOn Rad", "DrawCutOff Rad", "SoundCutOff Rad", "CameraCutOff Rad"})
        line(2, n);
    line(1, "Particle Ghosts...");
    line(2, "Number of Ghosts");
    line(2, "Ghost Seperation");
    line(1, "Particle Size...");
    line(2, "Width Envelope...");
    entries(3, "Width", " Value ");
    // The height, rotation and jibber groups all lie inside the width envelope, and the size
    // limits inside the height envelope, so the depths here must not be evened out.
    line(3, "Height Envelope...");
    entries(4, "Height", " Value ");
    line(4, "Min Size");
    line(4, "Max Size");
    line(3, "Particle Rotation...");
    line(4, "Rotation Envelope...");
    entries(5, "Rotation", " Value ");
    line(4, "Min Rotation");
    line(4, "Max Rotation");
    line(3, "Particle Jibber...");
    for (const char* n : {"Jibber X Freq", "Jibber X Amp", "Jibber Y Freq", "Jibber Y Amp"})
        line(4, n);
    // One comparison of the whole text covers order, depth, and missing or extra lines.
    EXPECT_EQ(dump, want);
}

}  // namespace
