// The VFX library: its data file reader with its limits and compaction, the
// look-ups, the writer's round trip and the library's life.
#include "dovidaz/Effects/VfxLibrary.h"

#include "davade/pc/qoreport.h"
#include "davade/qofile/qofile.h"
#include "davade/qofile/qofpar.h"
#include "davade/qofile/tests/qofile_fixture.h"
#include "dovidaz/Effects/BeamDefs.h"
#include "dovidaz/Effects/VfxThing.h"
#include "dovidaz/Memory/FrameworkMemory.h"
#include "dovidaz/Memory/tests/arena_pool.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The game's callback names, as the Callback keyword looks them up.
void VfxLibraryTest_boom(const QoMtx*) {}
// A registry of one entry. The getter can ignore its index because the count is 1, and it reports
// "Boom" while the data says "boom", so a match has to ignore case.
int32_t VfxLibraryTest_callbackCount() { return 1; }
void VfxLibraryTest_callbackGet(int32_t, const char** name, intptr_t* id) {
    *name = "Boom";
    *id = reinterpret_cast<intptr_t>(&VfxLibraryTest_boom);
}

// Gives each test an arena as the framework pool, reset parser state and a warning hook that
// swallows messages, since several tests feed lines that are meant to be dropped.
struct VfxLibraryTest : FileLayerTest {
    void SetUp() override {
        FileLayerTest::SetUp();
        QoFParResetForTests();
        g_frameworkPool = &arena.pool;
        QoSetWarningHook([](const char*) {});
    }
    // The library and the beam definitions are released before the arena is checked, because
    // AllReturned expects every block back. The base fixture is torn down last, the reverse of
    // SetUp.
    void TearDown() override {
        VfxLibraryResetForTests();
        VfxBeamDefs_Clear();
        QoReportResetForTests();
        QoFParResetForTests();
        EXPECT_TRUE(arena.AllReturned());
        FrameworkMemoryResetForTests();
        FileLayerTest::TearDown();
    }
    // Reads the text as the data file, with the callback names registered.
    void Read(const std::string& text, int32_t editable = 0) {
        // Order matters: the library is set up first, then the lookups are registered, and only
        // then is the text read, because its Callback lines need the names.
        Vfx_InitData(editable);
        Vfx_SetLookup(kVfxLookupCallbackCount,
                      reinterpret_cast<void*>(&VfxLibraryTest_callbackCount));
        Vfx_SetLookup(kVfxLookupCallbackGet, reinterpret_cast<void*>(&VfxLibraryTest_callbackGet));
        Vfx_ReadDataTextForTests(text.c_str(), editable);
    }
    // Falls back to a blank command when the definition is unknown or k is past its count, so a
    // wrong count shows up as a failed comparison and not as a read outside the array. It is
    // static because a reference to it is returned.
    const VfxCommand& Cmd(const char* def, int32_t k) {
        static const VfxCommand none{};
        const VfxDef* d = Vfx_GetDef(Vfx_FindByName(def));
        return d && k < d->commandCount ? d->commands[k] : none;
    }

    TestArenaPool arena{"vfx library", 1 << 22};
};

// "later" stands after the block that names it, so the VFX line cannot find its target while
// reading, and "nobody" is not in the callback registry. In the Special line the fourth number is
// an opacity of 0, and the fifth and sixth are the scales 1 and 2.
constexpr char kVfxLibraryTestData[] =
    "; effects\n"
    "Begin glow\n"
    "  Move 1 2 3\n"
    "  Flags 4\n"
    "  Special \"lightBlob\" 2 0.5 0.5 0 1 2 0 0 0 90 0 0 0 0 5 5 0 0 0 0 0 0 0 0 2 3 1\n"
    "  Wait 0.5\n"
    "  SFX thud 0.8\n"
    "  VFX later 1\n"
    "  Callback boom 2\n"
    "  Callback nobody 2\n"
    "End\n"
    "Begin later\n"
    "  WaitUntil 1.25\n"
    "  Special other 0 0 0 0\n"
    "End\n"
    "BEAM_BEGIN yardarc\n"
    "  BEAM_STARTWIDTH 0.4\n"
    "BEAM_END\n";

TEST_F(VfxLibraryTest, EachKeywordStoresItsCommandAtTheCurrentTimeAndMatrix) {
    Read(kVfxLibraryTestData);
    ASSERT_EQ(Vfx_GetDefCount(), 2);
    EXPECT_EQ(Vfx_FindByName("GLOW"), 0);
    EXPECT_EQ(Vfx_FindByName("nothing"), -1);
    EXPECT_EQ(Vfx_FindByName(nullptr), -1);
    const VfxDef* glow = Vfx_GetDef(0);
    // Ten lines lie between Begin and End counting none of the markers as commands: only Special,
    // SFX, VFX and the two Callbacks are stored, while Move, Flags and Wait just change the state
    // that later commands pick up.
    ASSERT_EQ(glow->commandCount, 5);

    const VfxCommand& special = Cmd("glow", 0);
    EXPECT_EQ(special.kind, kVfxCmdSpecial);
    EXPECT_EQ(special.flags, kVfxCmdBillboard);
    // Row 3 of the matrix holds the translation, so Move 1 2 3 puts 2 in its second column.
    EXPECT_FLOAT_EQ(special.matrix.m[3][1], 2.0f);
    EXPECT_FLOAT_EQ(special.value, 2.0f);
    EXPECT_FLOAT_EQ(special.opacity, 1.0f);  // 0 reads as 1
    ASSERT_NE(special.params, nullptr);
    // Zero scales read as 1; the rest in the record's order.
    EXPECT_FLOAT_EQ(special.params->scaleFrom, 1.0f);
    EXPECT_FLOAT_EQ(special.params->scaleTo, 2.0f);
    EXPECT_FLOAT_EQ(special.params->rotYTo, 90.0f);
    EXPECT_FLOAT_EQ(special.params->offYFrom, 5.0f);
    EXPECT_FLOAT_EQ(special.params->scaleZTo, 1.0f);
    EXPECT_EQ(special.params->easing, 2);
    EXPECT_EQ(special.params->pass, 3);
    EXPECT_EQ(special.params->defaultLighting, 1);
    // No scene holds the special: the name waits in the pool.
    EXPECT_STREQ(special.pendingName, "lightBlob");
    EXPECT_STREQ(Vfx_GetCommandTargetName(&special), "lightBlob");

    // The Flags line applied to one command only; Wait moved the time.
    const VfxCommand& sfx = Cmd("glow", 1);
    EXPECT_EQ(sfx.kind, kVfxCmdSfx);
    EXPECT_EQ(sfx.flags, 0);
    EXPECT_FLOAT_EQ(sfx.start, 0.5f);
    EXPECT_FLOAT_EQ(sfx.value, 0.8f);
    EXPECT_EQ(sfx.target, -1);
    EXPECT_STREQ(sfx.pendingName, "thud");

    // A later definition resolves only when the names are resolved again.
    VfxCommand& nested = const_cast<VfxCommand&>(Cmd("glow", 2));
    EXPECT_EQ(nested.target, -1);
    // Resolving writes into the stored command, so the reference taken above sees the target
    // change from -1 to 1, the index of "later".
    Vfx_ResolveNames();
    EXPECT_EQ(nested.target, 1);
    EXPECT_STREQ(Vfx_GetCommandTargetName(&nested), "later");

    // Callbacks keep the game's function (identity matrix); an unknown name
    // keeps 0 and its name.
    const VfxCommand& boom = Cmd("glow", 3);
    EXPECT_EQ(boom.target, reinterpret_cast<intptr_t>(&VfxLibraryTest_boom));
    // The Move line still applies at this point and would give 2 here; 0 shows that the callback
    // did not take the current matrix.
    EXPECT_FLOAT_EQ(boom.matrix.m[3][1], 0.0f);
    EXPECT_STREQ(Vfx_GetCommandTargetName(&boom), "Boom");
    EXPECT_EQ(Cmd("glow", 4).target, 0);
    EXPECT_STREQ(Cmd("glow", 4).pendingName, "nobody");

    // Lengths: where the last command ends (SFX and VFX last 0.1 s).
    EXPECT_FLOAT_EQ(Vfx_GetDefLength(0), 2.0f);
    // WaitUntil sets the time to 1.25, and the special's duration of 0 is taken as 1, giving 2.25.
    EXPECT_FLOAT_EQ(Vfx_GetDefLength(1), 2.25f);  // duration 0 reads as 1
    // An index with no definition has length 0.
    EXPECT_FLOAT_EQ(Vfx_GetDefLength(7), 0.0f);

    // One handle per special name; the beam block made its definition.
    EXPECT_EQ(g_vfxLibrary->specialCount, 2);
    ASSERT_NE(VfxBeamDefs.Head(), nullptr);
    EXPECT_STREQ(VfxBeamDefs.Head()->DisplayName(), "yardarc");
    EXPECT_FLOAT_EQ(VfxBeamDefs.Head()->startWidth, 0.4f);
}

TEST_F(VfxLibraryTest, FullTablesAndDuplicatesDropLines) {
    std::string text = "Begin twice\nSFX a 1\nEnd\nBegin TWICE\nSFX b 1\nSFX c 1\nEnd\n";
    text += "Begin full\n";
    // Three lines more than a definition can hold; the surplus is dropped and the count stays at
    // the maximum.
    for (int32_t i = 0; i < kVfxCommandMax + 3; ++i)
        text += "SFX s" + std::to_string(i) + " 1\n";
    text += "End\nSFX outside 1\n";
    // Numbering starts at 2 because "twice" and "full" hold indices 0 and 1, and "TWICE" takes
    // none. Each name therefore matches its index: d149 fills the last place, and the two names
    // after it find the table full.
    for (int32_t i = 2; i < kVfxDefMax + 2; ++i)
        text += "Begin d" + std::to_string(i) + "\nSFX x 1\nEnd\n";
    Read(text);
    EXPECT_EQ(Vfx_GetDefCount(), kVfxDefMax);
    EXPECT_EQ(Vfx_GetDef(0)->commandCount, 1) << "the duplicate block's lines went nowhere";
    EXPECT_STREQ(Cmd("twice", 0).pendingName, "a");
    EXPECT_EQ(Vfx_GetDef(1)->commandCount, kVfxCommandMax);
    EXPECT_NE(Vfx_FindByName("d149"), -1);
    EXPECT_EQ(Vfx_FindByName("d150"), -1) << "the 151st definition";
}

TEST_F(VfxLibraryTest, CompactionKeepsEverySpecialOnItsOwnParameters) {
    // Several specials across definitions: after compaction each command
    // still reads its own record, inside the exact-size array.
    std::string text;
    // The scales become 1, 2, 11, 12, 21 and 22. All differ, so a command pointing at another's
    // record is caught, and the + 1 avoids 0, which would be read as 1.
    for (int32_t d = 0; d < 3; ++d) {
        text += "Begin s" + std::to_string(d) + "\n";
        for (int32_t k = 0; k < 2; ++k)
            text += "Special blob 1 0 0 1 " + std::to_string(d * 10 + k + 1) + "\n";
        text += "End\n";
    }
    text += "Begin empty\nEnd\n";
    Read(text);
    ASSERT_EQ(g_vfxLibrary->paramCount, 6);
    for (int32_t d = 0; d < 3; ++d)
        for (int32_t k = 0; k < 2; ++k) {
            const VfxSpecialParams* p = Cmd(("s" + std::to_string(d)).c_str(), k).params;
            ASSERT_NE(p, nullptr);
            // The bounds prove that the pointer was moved into the final array; a pointer left on
            // the old storage could still show the right scale.
            EXPECT_GE(p, g_vfxLibrary->params);
            EXPECT_LT(p, g_vfxLibrary->params + g_vfxLibrary->paramCount);
            EXPECT_FLOAT_EQ(p->scaleFrom, float(d * 10 + k + 1));
        }
    EXPECT_EQ(Vfx_GetDef(3)->commandCount, 0);
    EXPECT_FLOAT_EQ(Vfx_GetDefLength(3), 0.0f);
}

TEST_F(VfxLibraryTest, AWrittenFileReadsBackAndTheOldOneBecomesTheBackup) {
    // An earlier file has to exist, or the save would have nothing to turn into the backup.
    put("vfx.cfg", "old");
    Read(kVfxLibraryTestData);
    ASSERT_EQ(Vfx_SaveDataFile("vfx.cfg"), 1);
    EXPECT_EQ(slurp("vfx.cfg.bak"), "old");
    const std::string written = slurp("vfx.cfg");
    // Searching backwards from position 0 can only match at the very start, so this tests the
    // file's opening text.
    EXPECT_EQ(written.rfind("; VFX data file\r\n; ----------------\r\n;\r\n; USAGE:\r\n", 0), 0u);
    // The writer puts out the absolute time and the whole matrix for a command, not the Move and
    // Wait lines they came from.
    EXPECT_NE(written.find("BEGIN\tglow\r\n\tWaitUntil\t0.00\r\n\tMatrix\t\t1.00 0.00"),
              std::string::npos);
    // The opacity was read as 0 and is written as 1.00, so the file carries the value in use and
    // not the one typed.
    EXPECT_NE(written.find("\tFlags\t4\r\n\tSpecial\t\"lightBlob\"\t2.00 0.50 0.50 1.00 1.00 2.00"),
              std::string::npos);
    EXPECT_NE(written.find("BEAM_BEGIN\tyardarc\r\n\tBEAM_TYPE\t\t\t1\r\n"), std::string::npos);

    // Read back into a fresh library: the same definitions and commands.
    std::vector<VfxCommand> before(Vfx_GetDef(0)->commands,
                                   Vfx_GetDef(0)->commands + Vfx_GetDef(0)->commandCount);
    VfxLibraryResetForTests();
    VfxBeamDefs_Clear();
    Vfx_InitData(0);
    // The lookups are registered again before reading, as in Read, so that the written callback
    // name finds its function.
    Vfx_SetLookup(kVfxLookupCallbackCount, reinterpret_cast<void*>(&VfxLibraryTest_callbackCount));
    Vfx_SetLookup(kVfxLookupCallbackGet, reinterpret_cast<void*>(&VfxLibraryTest_callbackGet));
    Vfx_ReadDataFile("vfx.cfg", 0);
    ASSERT_EQ(Vfx_GetDefCount(), 2);
    ASSERT_EQ(Vfx_GetDef(0)->commandCount, int8_t(before.size()));
    for (size_t k = 0; k < before.size(); ++k) {
        const VfxCommand& a = before[k];
        const VfxCommand& b = Vfx_GetDef(0)->commands[k];
        EXPECT_EQ(a.kind, b.kind) << k;
        EXPECT_EQ(a.flags, b.flags) << k;
        EXPECT_FLOAT_EQ(a.start, b.start) << k;
        EXPECT_FLOAT_EQ(a.value, b.value) << k;
        EXPECT_FLOAT_EQ(a.matrix.m[3][2], b.matrix.m[3][2]) << k;
    }
    EXPECT_FLOAT_EQ(Vfx_GetDefLength(1), 2.25f);
    EXPECT_STREQ(Vfx_GetCommandTargetName(&Vfx_GetDef(0)->commands[3]), "Boom");
    ASSERT_NE(VfxBeamDefs.Head(), nullptr);
    EXPECT_FLOAT_EQ(VfxBeamDefs.Head()->startWidth, 0.4f);
}

TEST_F(VfxLibraryTest, AMissingFileLeavesAnEmptyLibraryAndOneLoad) {
    Vfx_InitData(0);
    // A missing file still returns 1 and counts as the one load, which is why Vfx_LoadData returns
    // 0 further down.
    EXPECT_EQ(Vfx_ReadDataFile("no/such.cfg", 0), 1);
    EXPECT_EQ(Vfx_GetDefCount(), 0);
    EXPECT_EQ(Vfx_FindByName("glow"), -1);
    EXPECT_EQ(Vfx_GetDef(0), nullptr);
    EXPECT_EQ(Vfx_LoadData(), 0) << "a second load does nothing";
    VfxThing thing;
    thing.Init();
    QoMtx m;
    QoMtxSetIdentity(&m);
    // With no definitions, index 0 is already out of range, so starting by index and by name both
    // give -1.
    EXPECT_EQ(thing.Start(0, &m, -1, 0), -1);
    EXPECT_EQ(thing.StartByName("glow", &m), -1);
    VfxThingResetForTests();
}

TEST_F(VfxLibraryTest, APartStyleIndexOutsideTheTableIsNone) {
    // The expected pointers are addresses inside this table, so the look-up hands out the caller's
    // own records; the table must outlive its use, hence static.
    static const VfxPartStyle kStyles[2] = {{"a", {}}, {"b", {}}};
    Vfx_SetPartStyles(kStyles, 2);
    const struct {
        int32_t index;
        const PartSpawnerCallbacks* expected;
    } cases[] = {{0, &kStyles[0].block},
                 {1, &kStyles[1].block},
                 {2, nullptr},
                 {-1, nullptr},
                 {1 << 20, nullptr}};
    for (const auto& c : cases)
        EXPECT_EQ(Vfx_GetPartStyle(c.index), c.expected) << c.index;
    // The same table with a count of 0: the count alone decides, so even index 0 gives none.
    Vfx_SetPartStyles(kStyles, 0);
    EXPECT_EQ(Vfx_GetPartStyle(0), nullptr);
}

}  // namespace
