// Part definitions and part files: old layouts read with their defaults,
// refused and hostile files, the scene lookups, scaled variants and their
// purge, the unload of a set and the spawner rows a file places.
#include "dovidaz/Effects/PartDefs.h"

#include "davade/qo3d/qoscene.h"
#include "davade/qofile/qobinfile.h"
#include "davade/qofile/tests/qofile_fixture.h"
#include "davade/qomath/qomtx.h"
#include "dovidaz/Effects/PartSpawners.h"
#include "dovidaz/Serialise/BinFileSlots.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

// A part file's bytes, field by field.
struct PartFileBytes {
    std::vector<uint8_t> out;
    // Appends the bytes as they lie in memory, in the host's byte order and without padding, so
    // the order of the chained calls is the exact layout of the file. Returning the object is what
    // allows the chaining.
    PartFileBytes& Raw(const void* p, size_t n) {
        const auto* b = static_cast<const uint8_t*>(p);
        out.insert(out.end(), b, b + n);
        return *this;
    }
    PartFileBytes& Int(int32_t v) { return Raw(&v, 4); }
    PartFileBytes& Float(float v) { return Raw(&v, 4); }
    PartFileBytes& Short(int16_t v) { return Raw(&v, 2); }
    PartFileBytes& Byte(uint8_t v) { return Raw(&v, 1); }
    PartFileBytes& Name(const char* name) {
        // The field is zeroed and always written whole, so a short name is padded to 16 bytes and
        // a longer one is cut. The records that follow depend on this fixed width.
        char field[16] = {};
        std::strncpy(field, name, 16);  // a 16-character name has no terminator
        return Raw(field, 16);
    }
    PartFileBytes& Floats(int32_t n, float v) {
        for (int32_t i = 0; i < n; ++i)
            Float(v);
        return *this;
    }
};

// A version 5 definition: one instance, trail A and the attached type only,
// no bounce field.
void PartDefsTestV5(PartFileBytes& b, const char* name, const char* instance) {
    b.Name(name).Byte(0).Name(instance);
    b.Float(2.0f).Float(3.0f).Float(-9.0f).Float(10.0f);  // life, launch, gravity, rate
    b.Floats(6, 0.5f).Float(1.0f).Float(0.0f).Float(2.0f).Float(0.0f);
    // Three base angles, then three ranges, each a signed 16-bit value. The -4 lets a reader that
    // forgets the sign show up as 65532.
    for (int16_t a : {100, 200, 300, -4, 5, 6})
        b.Short(a);
    b.Int(0x40);
    b.Name("").Name("").Float(30.0f);  // trail A, attached, rate A
    b.Name("").Name("");               // death, bounce particles
}

// Supplies a scene with three specials whose positions are the instance numbers the tests expect:
// 0 for "rock", 2 for the 16-character name. Entry 1 has no name, so lookups must cope with a null
// name on the way to entry 2.
struct PartDefsTest : FileLayerTest {
    QoSceneSpecialEntry specials[3] = {{nullptr, "rock", nullptr},
                                       {nullptr, nullptr, nullptr},
                                       {nullptr, "ThisNameIsLong16", nullptr}};
    QoScene scene{};

    // The reset comes before InitParts, which would otherwise be undone by it. The scene only
    // points at the fixture's own array, so it is good for the length of one test.
    void SetUp() override {
        FileLayerTest::SetUp();
        Reset();
        InitParts(288, nullptr, nullptr, 0);
        scene.specials = specials;
        scene.specialCount = 3;
    }
    // Undone in the reverse order of SetUp: the part and file state first, the base fixture last.
    void TearDown() override {
        Reset();
        FileLayerTest::TearDown();
    }
    // Definitions, open files and the file source are all global state, so each is cleared between
    // tests.
    static void Reset() {
        PartDefsResetForTests();
        BinFileResetForTests();
        BinFileSourceResetForTests();
    }
    // The name is joined directly to root, which therefore has to end in a separator. A file of
    // the same name is overwritten, while the tests read it back by its bare name.
    void Put(const char* name, const PartFileBytes& b) {
        std::ofstream(root + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(b.out.data()), std::streamsize(b.out.size()));
    }
    // A file of the version with one version 5 style definition per name
    // (only for version 5) and the given spawner bytes after it.
    void PutV5(const char* file, std::initializer_list<const char*> names,
               const PartFileBytes& spawners = PartFileBytes{}.Int(0)) {
        // The layout is the version, the definition count, the definitions and then the spawner
        // block, which begins with its own count. The default block is a lone count of 0.
        PartFileBytes b;
        b.Int(5).Int(int32_t(names.size()));
        for (const char* n : names)
            PartDefsTestV5(b, n, "rock");
        b.Raw(spawners.out.data(), spawners.out.size());
        Put(file, b);
    }
};

TEST_F(PartDefsTest, AVersion5FileTakesTheDefaultsOfTheFieldsItLacks) {
    PutV5("old.par", {"Chip"});
    // The second argument is 0 for the permanent set and 1 for a level file. The result is the set
    // the file went into, here 1 as the first free level set, and not a success flag.
    ASSERT_EQ(Parts_ReadPartFileWithScene("old.par", 1, &scene), 1);
    const PartDef* d = Parts_GetDef(Parts_FindByName("Chip"));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->instances[0], 0);  // "rock" is the scene's special 0
    // Version 5 stores a single instance, so the other places keep the values that mean empty and
    // only one is counted as resolved.
    EXPECT_EQ(d->instances[1], kPartInstanceNone);
    EXPECT_EQ(d->sources[1], kPartSourceNone);
    EXPECT_EQ(d->resolvedCount, 1);
    EXPECT_EQ(d->trailTypeB, -1);
    // Rate A was written as 30, whereas rate B is absent from the layout and falls back to 60. The
    // bounce, trigger distance, radius, tint and sounds below are defaults in the same way.
    EXPECT_FLOAT_EQ(d->trailRateA, 30.0f);
    EXPECT_FLOAT_EQ(d->trailRateB, 60.0f);
    EXPECT_FLOAT_EQ(d->bounce, 0.75f);
    EXPECT_FLOAT_EQ(d->triggerDistance, 25.0f);
    EXPECT_FLOAT_EQ(d->radius, 0.1f);
    EXPECT_FLOAT_EQ(d->tint[2], 1.0f);
    EXPECT_EQ(d->soundIds[3], -1);
    EXPECT_EQ(d->rotationBase[2], 300);
    EXPECT_EQ(d->rotationRange[0], -4);  // 16-bit values sign-extended
    EXPECT_EQ(d->set, 1);
    EXPECT_EQ(d->loadFlag, 1);
    EXPECT_EQ(g_partSystem.recordCount, 1);
}

TEST_F(PartDefsTest, AVersion12FileReadsItsEightInstancesAndSignExtendedRotations) {
    PartFileBytes b;
    b.Int(12).Int(1).Name("Shard");
    // The eight source bytes stand before the eight names and pair up by position: the first
    // "rock" goes with source 1 and is found, the second goes with source 7 and is not.
    b.Byte(0).Byte(1).Byte(7).Byte(0).Byte(0).Byte(0).Byte(0).Byte(0);  // sources
    b.Name("ThisNameIsLong16").Name("rock").Name("rock").Name("NULL instance").Name("nowhere");
    for (int32_t i = 5; i < 8; ++i)
        b.Name("");
    b.Byte(1);                                                       // choice mode
    b.Float(1.0f).Float(2.0f).Float(-5.0f).Float(4.0f).Float(0.3f);  // life .. bounce
    b.Floats(10, 0.0f);
    for (int16_t a : {-16384, 0, 32767, -1, 0, 1})
        b.Short(a);
    // Three names and two rates here, where version 5 has two names and one rate. The 6.0 must
    // therefore replace the default of 60 for rate B.
    b.Int(0).Name("").Name("").Name("").Float(5.0f).Float(6.0f);
    // The bounce part is the definition's own name, which can only resolve if the lookup runs
    // after the record has been entered in the table.
    b.Name("").Name("").Name("Shard");  // death, bounce particles; the bounce part
    for (int32_t i = 0; i < 4; ++i)
        b.Name("");
    b.Byte(0).Byte(0).Byte(0).Byte(0).Float(12.0f);
    b.Int(0);  // no spawners
    Put("v12.par", b);
    ASSERT_EQ(Parts_ReadPartFileWithScene("v12.par", 0, &scene), 0);
    const int32_t index = Parts_FindByName("Shard");
    const PartDef* d = Parts_GetDef(index);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->rotationBase[0], -16384);
    EXPECT_EQ(d->rotationBase[2], 32767);
    EXPECT_EQ(d->rotationRange[0], -1);
    // A 16-character name matches without a terminator; source 1 searches
    // the permanent scenes (this is set 0); source 7 searches nothing.
    EXPECT_EQ(d->instances[0], 2);
    EXPECT_EQ(d->instances[1], 0);
    EXPECT_EQ(d->instances[2], kPartInstanceNotFound);
    EXPECT_EQ(d->instances[3], kPartInstanceNull);
    EXPECT_EQ(d->instances[4], kPartInstanceNotFound);
    EXPECT_EQ(d->instances[5], kPartInstanceNone);
    // The two instances found and the two not found make 4. The explicit "NULL instance" and the
    // empty names are left out of the count.
    EXPECT_EQ(d->resolvedCount, 4);  // 9998 counts, 9999 does not
    EXPECT_EQ(d->flags & kPartDefNoModel, 0u);
    EXPECT_EQ(d->bouncePart, index);  // resolved at once, itself read by now
    EXPECT_FLOAT_EQ(d->triggerDistance, 12.0f);
    EXPECT_FLOAT_EQ(d->trailRateB, 6.0f);
    EXPECT_TRUE(g_partSystem.permanentFileRead);
}

TEST_F(PartDefsTest, RefusedFilesChangeNothing) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;  // empty: no file
    };
    // The versions 0 and 21 are refused although the rest of the file is well formed. The last
    // case has only two of the four version bytes.
    const Case cases[] = {
        {"no file", {}},
        {"version 0", PartFileBytes{}.Int(0).Int(0).Int(0).out},
        {"version 21", PartFileBytes{}.Int(21).Int(0).Int(0).out},
        {"a cut version", {5, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removing the previous case's file keeps the cases independent, so that an empty case
        // really means a missing file.
        std::remove((root + "bad.par").c_str());
        if (!c.bytes.empty())
            Put("bad.par", PartFileBytes{}.Raw(c.bytes.data(), c.bytes.size()));
        EXPECT_EQ(Parts_ReadPartFileWithScene("bad.par", 1, &scene), -1);
        // A refused file must not hold on to a set or a scene slot, since there are only seven
        // level sets to give out.
        EXPECT_EQ(g_partSystem.setInUse[1], 0);
        EXPECT_EQ(g_partSystem.sceneSlots[0].set, -1);
    }
    // Seven level sets in use: an eighth level file has no set.
    PutV5("ok.par", {});
    // Reading the same file again takes a fresh set each time, from 1 up to 7. Set 0 is not handed
    // out to level files even when it is free.
    for (int32_t set = 1; set <= 7; ++set)
        EXPECT_EQ(Parts_ReadPartFileWithScene("ok.par", 1, nullptr), set);
    EXPECT_EQ(Parts_ReadPartFileWithScene("ok.par", 1, nullptr), -1);
}

TEST_F(PartDefsTest, HostileCountsAndCutRecordsLoseOnlyWhatIsMissing) {
    // A negative count reads as none, and the spawner count after it is read.
    PutV5("neg.par", {}, PartFileBytes{}.Int(-3));
    // The definition count in this file is 0 and the -3 is the spawner count. The file still
    // counts as read and takes set 1.
    EXPECT_EQ(Parts_ReadPartFileWithScene("neg.par", 1, nullptr), 1);
    EXPECT_EQ(g_partSystem.recordCount, 0);
    // A file that claims two definitions but ends inside the second keeps
    // the first.
    PartFileBytes b;
    b.Int(5).Int(2);
    PartDefsTestV5(b, "Whole", "rock");
    PartDefsTestV5(b, "Cut", "rock");
    // The last two fields are 16-byte names, so dropping 20 bytes removes the final one and 4
    // bytes of the one before. The spawner count is absent as well.
    b.out.resize(b.out.size() - 20);
    Put("cut.par", b);
    // The set is 2 because the file read before still holds set 1. A cut record does not make the
    // whole read fail.
    EXPECT_EQ(Parts_ReadPartFileWithScene("cut.par", 1, &scene), 2);
    EXPECT_NE(Parts_FindByName("Whole"), -1);
    EXPECT_EQ(Parts_FindByName("Cut"), -1);
    EXPECT_EQ(g_partSystem.recordCount, 1);
}

TEST_F(PartDefsTest, DefinitionsBeyondTheTableAreDroppedAndTheSpawnersStillRead) {
    // Two names more than the table holds: with 128 records, d0 to d127 fit, and d128 and d129 are
    // dropped.
    std::vector<std::string> names;
    for (int32_t i = 0; i < kPartDefCapacity + 2; ++i)
        names.push_back("d" + std::to_string(i));
    PartFileBytes b;
    b.Int(5).Int(int32_t(names.size()));
    for (const std::string& n : names)
        PartDefsTestV5(b, n.c_str(), "rock");
    // A spawner is a position of three floats, a definition name and three 16-bit angles. It is
    // only read correctly if the dropped definitions before it are still consumed in full;
    // otherwise the count would be taken from the middle of a definition.
    b.Int(1).Float(1.0f).Float(2.0f).Float(3.0f).Name("d0").Short(0).Short(0).Short(0);
    Put("many.par", b);
    EXPECT_EQ(Parts_ReadPartFileWithScene("many.par", 1, &scene), 1);
    EXPECT_EQ(g_partSystem.recordCount, kPartDefCapacity);
    EXPECT_EQ(Parts_FindByName("d128"), -1);
    EXPECT_EQ(Parts_CountSpawners(), 1);
}

TEST_F(PartDefsTest, FileSpawnersFindTheirDefinitionInTheirSetOrThePermanentOne) {
    PutV5("general.par", {"Shared"});
    ASSERT_EQ(Parts_ReadPartFileWithScene("general.par", 0, &scene), 0);
    PartFileBytes spawners;
    spawners.Int(3);
    // 16384 is a quarter of the 65536 units in a full turn, which the orientation check below
    // relies on.
    spawners.Float(4.0f).Float(0.5f).Float(-2.0f).Name("Own").Short(16384).Short(0).Short(0);
    spawners.Float(0.0f).Float(0.0f).Float(0.0f).Name("Shared").Short(0).Short(0).Short(0);
    spawners.Float(0.0f).Float(0.0f).Float(0.0f).Name("Unknown").Short(0).Short(0).Short(0);
    PutV5("level.par", {"Own"}, spawners);
    ASSERT_EQ(Parts_ReadPartFileWithScene("level.par", 1, &scene), 1);
    // "Unknown" is in neither set 1 nor set 0 and gets no row. "Own" and "Shared" take rows 0 and
    // 1 in file order.
    EXPECT_EQ(Parts_CountSpawners(), 2);
    const PartSpawner& own = PartSpawnerRows[0];
    EXPECT_EQ(own.def, Parts_FindByNameInSet("Own", 1));
    EXPECT_EQ(own.set, 1);
    EXPECT_FLOAT_EQ(own.position[2], -2.0f);
    EXPECT_EQ(own.angles[2], 16384);  // the file's X angle is the third field
    EXPECT_EQ(own.state, kPartSpawnerOn);
    EXPECT_FLOAT_EQ(own.cameraDistance, kPartSpawnerFarAway);
    // A quarter turn about X takes the Y axis to Z.
    EXPECT_NEAR(own.orientation.m[1][2], 1.0f, 1e-5f);
    EXPECT_EQ(PartSpawnerRows[1].def, Parts_FindByName("Shared"));
    EXPECT_EQ(PartSpawnerRows[1].set, 1);  // the file's set, not the definition's
}

TEST_F(PartDefsTest, UnloadingASetEmptiesItsDefinitionsSpawnersAndScenes) {
    PutV5("general.par", {"Keep"});
    // "Keep" takes record 0, so the level file's definitions land in records 1 and 2, with a
    // spawner on the first of them.
    PutV5("level.par", {"GoA", "GoB"},
          PartFileBytes{}.Int(1).Floats(3, 0.0f).Name("GoA").Short(0).Short(0).Short(0));
    ASSERT_EQ(Parts_ReadPartFileWithScene("general.par", 0, nullptr), 0);
    ASSERT_EQ(Parts_ReadPartFileWithScene("level.par", 1, &scene), 1);
    Parts_ActivateSet(1);
    ASSERT_EQ(g_partSystem.recordCount, 3);
    // The level scene lookup is given no scene, so it depends on the set that was activated just
    // before. After the unload the same call must find nothing.
    EXPECT_EQ(Parts_FindInstanceInLevelScene("rock"), 0);
    Parts_UnloadSet(1);
    EXPECT_EQ(g_partSystem.recordCount, 1);
    EXPECT_EQ(Parts_FindByName("GoA"), -1);
    // Record 1 held "GoA"; an emptied record gives null instead of a pointer to stale data.
    EXPECT_EQ(Parts_GetDef(1), nullptr);
    EXPECT_NE(Parts_FindByName("Keep"), -1);
    EXPECT_EQ(Parts_CountSpawners(), 0);
    EXPECT_EQ(PartSetActive[1], 0u);
    EXPECT_EQ(g_partSystem.setInUse[1], 0);
    EXPECT_EQ(Parts_FindInstanceInLevelScene("rock"), -1);
    // The freed records take the next file.
    PutV5("next.par", {"Next"});
    EXPECT_EQ(Parts_ReadPartFileWithScene("next.par", 1, &scene), 1);
    // Both set 1 and record 1 are used again, while record 0 still belongs to "Keep".
    EXPECT_EQ(Parts_FindByName("Next"), 1);
    // Unlike the unload of one level set, this also removes the permanent set, so "Keep" goes
    // along with "Next".
    Parts_UnloadAllSets();
    EXPECT_EQ(g_partSystem.recordCount, 0);
}

TEST_F(PartDefsTest, TheInstanceLookupTakesNullAndNamedSpecialsOnly) {
    struct Case {
        const char* name;
        const QoScene* scene;
        int32_t want;
    };
    // "NULL instance" is answered without any scene. Case matters, and an empty name must not be
    // matched with the unnamed special 1.
    const Case cases[] = {
        {"NULL instance", nullptr, kPartInstanceNull},
        {"rock", &scene, 0},
        {"ThisNameIsLong16AndMore", &scene, 2},  // compared over 16 characters
        {"Rock", &scene, -1},
        {"", &scene, -1},
        {nullptr, &scene, -1},
        {"rock", nullptr, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Parts_FindInstance(c.name, c.scene), c.want) << (c.name ? c.name : "(null)");
}

// Records 0..16 in use: the first variant of record 0 lands in record 17.
struct PartVariantsTest : PartDefsTest {
    // The table is filled by hand instead of from a file. A name marks a record as in use, and an
    // instance other than none lets it be emitted. All scales are 1, so a variant's fields show
    // the requested scale directly.
    void SetUp() override {
        PartDefsTest::SetUp();
        for (int32_t i = 0; i <= 16; ++i) {
            PartDef& d = PartDefTable[i];
            if (i == 0)
                std::memcpy(d.name, "PlankPiecesLarge", 16);  // no terminator
            else
                std::snprintf(d.name, sizeof d.name, "p%d", int(i));
            d.instances[0] = 0;
            d.scale = 1.0f;
            d.drawScale = d.endEffectScale = 1.0f;
            d.launchSpeed = 2.0f;
            d.gravity = -10.0f;
            d.positionSpread[1] = 0.5f;
            d.triggerDistance = 25.0f;
            d.lifeBase = 3.0f;
            d.set = 1;
        }
        // The count is kept by hand and has to match the loop above, as later checks compare it
        // after variants are added and purged.
        g_partSystem.recordCount = 17;
    }
};

TEST_F(PartVariantsTest, ScalesWithinReachReturnAnExistingDefinition) {
    struct Case {
        float scale;
        int32_t want;
    };
    // Scales of 2 and 0.5 are near enough to 1 for the base to serve. Zero and negative scales
    // also give the base, so no copy is made with a collapsed or mirrored size.
    const Case cases[] = {{1.0f, 0}, {2.0f, 0}, {0.5f, 0}, {0.0f, 0}, {-3.0f, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(Parts_GetScaledVariant(0, c.scale), c.want) << c.scale;
    EXPECT_EQ(g_partSystem.recordCount, 17);
    EXPECT_EQ(Parts_GetScaledVariant(-1, 3.0f), -1);
    EXPECT_EQ(Parts_GetScaledVariant(128, 3.0f), -1);
    EXPECT_EQ(Parts_GetScaledVariant(20, 3.0f), -1);  // not in use
}

TEST_F(PartVariantsTest, AFarScaleMakesANamedScaledCopyThatLaterCallsShare) {
    const int32_t v = Parts_GetScaledVariant(0, 3.0f);
    ASSERT_EQ(v, 17);
    const PartDef& d = PartDefTable[v];
    // The first 12 characters of the base name are followed by the record number in three digits.
    // With 17 that makes 15 characters, which leaves room for the terminator in the 16-byte field.
    EXPECT_STREQ(d.name, "PlankPiecesL017");
    EXPECT_FLOAT_EQ(d.scale, 3.0f);
    EXPECT_EQ(d.baseIndex, 0);
    EXPECT_EQ(d.set, 1);
    // Lengths, speeds and accelerations are multiplied by the scale: 2 becomes 6, -10 becomes -30,
    // 0.5 becomes 1.5 and 25 becomes 75.
    EXPECT_FLOAT_EQ(d.drawScale, 3.0f);
    EXPECT_FLOAT_EQ(d.launchSpeed, 6.0f);
    EXPECT_FLOAT_EQ(d.gravity, -30.0f);
    EXPECT_FLOAT_EQ(d.positionSpread[1], 1.5f);
    EXPECT_FLOAT_EQ(d.triggerDistance, 75.0f);
    EXPECT_FLOAT_EQ(d.lifeBase, 3.0f);  // not a size
    EXPECT_EQ(g_partSystem.recordCount, 18);
    // Near 3 the variant serves, also when asked through the variant.
    EXPECT_EQ(Parts_GetScaledVariant(0, 4.0f), v);
    // A request through a variant is led back to its base, and the scale stays relative to that
    // base. Hence 1.0 asked of the variant gives record 0, not the variant itself.
    EXPECT_EQ(Parts_GetScaledVariant(v, 3.5f), v);
    EXPECT_EQ(Parts_GetScaledVariant(v, 1.0f), 0);
    // Far from both: another one.
    EXPECT_EQ(Parts_GetScaledVariant(0, 20.0f), 18);
    // A definition in use without an instance is not taken for a variant.
    PartDefTable[19].instances[0] = kPartInstanceNone;
    std::strcpy(PartDefTable[19].name, "bare");
    // Record 19 has a name, so it is neither free to overwrite nor a candidate without an
    // instance. The new copy goes into record 20.
    EXPECT_EQ(Parts_GetScaledVariant(0, 200.0f), 20);
}

TEST_F(PartVariantsTest, TheFullTableHandsOutTheBestCandidate) {
    // Names alone are enough to occupy records 17 to 127, leaving no room for a copy.
    for (int32_t i = 17; i < kPartDefCapacity; ++i)
        std::snprintf(PartDefTable[i].name, 16, "f%d", int(i));
    // Scale 3 would normally get its own variant, as above. With no free record the nearest
    // existing definition serves instead, here the base at scale 1.
    EXPECT_EQ(Parts_GetScaledVariant(0, 3.0f), 0);
}

TEST_F(PartVariantsTest, AnUnusedVariantIsPurgedWithItsSpawners) {
    const int32_t v = Parts_GetScaledVariant(0, 3.0f);
    ASSERT_EQ(v, 17);
    const float at[3] = {0, 0, 0};
    // A spawner does not keep its variant alive: the purge below removes both. The second spawner,
    // on the base, shows that only the variant's rows are taken.
    ASSERT_NE(Parts_CreateSpawner(v, at), -1);
    ASSERT_NE(Parts_CreateSpawner(0, at), -1);
    g_partSystem.clock = 4.0f;  // used 4 s ago: kept
    // 768 calls, six for each record, so the outcome does not hang on how much of the table a
    // single call covers.
    for (int32_t i = 0; i < 6 * kPartDefCapacity; ++i)
        Parts_PurgeVariants();
    EXPECT_STREQ(PartDefTable[v].name, "PlankPiecesL017");
    // Last used at 0, the variant outlives a wait of 4 s but not one of 5.5 s.
    g_partSystem.clock = 5.5f;
    for (int32_t i = 0; i < 6 * kPartDefCapacity; ++i)
        Parts_PurgeVariants();
    EXPECT_EQ(PartDefTable[v].name[0], 0);
    EXPECT_EQ(PartDefTable[v].instances[0], kPartInstanceNone);
    EXPECT_EQ(g_partSystem.recordCount, 17);
    EXPECT_EQ(Parts_CountSpawners(), 1);  // the base definition's stays
    // The base has been idle just as long, but the purge is for scaled copies and leaves it in
    // place.
    EXPECT_EQ(Parts_FindByName("PlankPiecesLarge"), 0);
}

TEST_F(PartVariantsTest, TheBurstAndGapMaximaAndTheRowChecks) {
    PartDefTable[2].burstBase = 1.0f;
    PartDefTable[2].burstRandom = 0.5f;
    PartDefTable[2].gapBase = 2.0f;
    PartDefTable[2].gapRandom = 0.25f;
    // The maximum is the base plus the full random part: 1 + 0.5 for the burst and 2 + 0.25 for
    // the gap. An index outside the table gives 0.
    EXPECT_FLOAT_EQ(Parts_MaxBurstTime(2), 1.5f);
    EXPECT_FLOAT_EQ(Parts_MaxGapTime(2), 2.25f);
    EXPECT_FLOAT_EQ(Parts_MaxBurstTime(-1), 0.0f);
    EXPECT_FLOAT_EQ(Parts_MaxGapTime(500), 0.0f);
    // Every spawner entry point ignores rows outside 0..39.
    const float at[3] = {1, 2, 3};
    ASSERT_EQ(Parts_CreateSpawner(2, at), 0);
    for (int32_t row : {-1, 40, 1000}) {
        Parts_KillSpawner(row);
        Parts_SetSpawnerPos(row, 0, 0, 0);
        Parts_SetSpawnerAngles(row, 1, 2, 3);
        Parts_ScheduleSpawner(row, 0.0f);
    }
    EXPECT_EQ(Parts_CountSpawners(), 1);
    Parts_KillSpawner(0);
    // Killing an empty row again is ignored, so the count stays at 0.
    Parts_KillSpawner(0);
    EXPECT_EQ(Parts_CountSpawners(), 0);
    // A definition that cannot be emitted gets no row.
    PartDefTable[3].instances[0] = kPartInstanceNone;
    EXPECT_EQ(Parts_CreateSpawner(3, at), -1);
}

TEST_F(PartVariantsTest, SpawnersOfOneDefinitionWithoutRandomTimesBurstInStep) {
    // Without random times the cycle is 1 + 2 = 3 s and is counted from clock 0, not from the
    // spawner's creation. The windows open at 0, 3, 6 and 9, so spawners made at 7.5 and 8.25 both
    // wait for 9.
    PartDef& d = PartDefTable[4];
    d.burstBase = 1.0f;
    d.gapBase = 2.0f;
    d.emissionRate = 4.0f;
    const float at[3] = {0, 0, 0};
    g_partSystem.clock = 7.5f;  // inside the gap after the window [6, 7)
    const int32_t a = Parts_CreateSpawner(4, at);
    g_partSystem.clock = 8.25f;
    const int32_t b = Parts_CreateSpawner(4, at);
    for (int32_t row : {a, b}) {
        SCOPED_TRACE(row);
        EXPECT_FLOAT_EQ(PartSpawnerRows[row].windowStart, 9.0f);
        EXPECT_FLOAT_EQ(PartSpawnerRows[row].windowEnd, 7.0f);      // between windows
        // At 4 parts a second the interval is 0.25 s. Putting the last emission at 9 - 0.25 makes
        // the first part due just as the window opens.
        EXPECT_FLOAT_EQ(PartSpawnerRows[row].lastEmission, 8.75f);  // start - 1 / rate
    }
    // With a random time the window opens now.
    d.burstRandom = 0.5f;
    const int32_t c = Parts_CreateSpawner(4, at);
    EXPECT_FLOAT_EQ(PartSpawnerRows[c].windowStart, 8.25f);
    // The end is the start plus the base of 1 plus a random part below 0.5, so it lies from 9.25
    // up to but not including 9.75.
    EXPECT_GE(PartSpawnerRows[c].windowEnd, 9.25f);
    EXPECT_LT(PartSpawnerRows[c].windowEnd, 9.75f);
    EXPECT_FLOAT_EQ(PartSpawnerRows[c].lastEmission, 8.25f);  // 0.25 x trunc(8.25 / 0.25)
}

TEST_F(PartVariantsTest, ADebrisSpawnerOpensItsBurstWindowAtOnce) {
    PartDef& d = PartDefTable[5];
    d.burstBase = 0.5f;
    d.gapBase = 9.0f;
    d.emissionRate = 10.0f;
    g_partSystem.clock = 20.0f;
    const QoVec at = {1, 2, 3};
    // The window opens at the current clock and not on the shared cycle, so the burst does not
    // wait for the 9 s gap. The last emission is set one interval back, 20 - 0.1, which makes the
    // first part due immediately.
    const int32_t row = Parts_SpawnDebris(5, &at, 2);
    ASSERT_NE(row, -1);
    // A reference, not a copy, so the checks after each setter further down see the row's current
    // values.
    const PartSpawner& r = PartSpawnerRows[row];
    EXPECT_EQ(r.remainingBursts, 2);
    EXPECT_FLOAT_EQ(r.windowStart, 20.0f);
    EXPECT_FLOAT_EQ(r.windowEnd, 20.5f);
    EXPECT_FLOAT_EQ(r.lastEmission, 19.9f);
    EXPECT_FLOAT_EQ(r.position[1], 2.0f);
    // No definition, one without a model, a scale far from 1 (a variant).
    EXPECT_EQ(Parts_SpawnDebris(-1, &at, 1), -1);
    PartDefTable[6].instances[0] = kPartInstanceNone;
    EXPECT_EQ(Parts_SpawnDebris(6, &at, 1), -1);
    const int32_t scaled = Parts_SpawnDebrisScaled(5, &at, 1, 3.0f);
    ASSERT_NE(scaled, -1);
    // Scale 3 is out of reach of the base, so a variant is made in record 17, the first free one,
    // and the row refers to that instead of definition 5.
    EXPECT_EQ(PartSpawnerRows[scaled].def, 17);
    // The setters: the matrix loses its translation, the tint turns the
    // override on, the callbacks are kept and cleared.
    QoMtx m;
    // 0x4000 is a quarter turn, which makes m[2][0] clearly different from zero, so the comparison
    // below proves the rotation was kept. Row 3 holds the translation that must be dropped.
    QoMtxSetRotY(&m, 0x4000);
    m.m[3][0] = 5.0f;
    Parts_SetSpawnerMatrix(row, &m);
    EXPECT_FLOAT_EQ(r.orientation.m[3][0], 0.0f);
    EXPECT_FLOAT_EQ(r.orientation.m[2][0], m.m[2][0]);
    Parts_SetSpawnerTint(row, 0.5f, 0.25f, 1.0f);
    EXPECT_EQ(r.tintOverride, 1);
    EXPECT_FLOAT_EQ(r.tint[1], 0.25f);
    PartSpawnerCallbacks callbacks{};
    callbacks.callbacks.user = 77;
    Parts_SetSpawnerCallbacks(row, &callbacks);
    EXPECT_EQ(r.callbacks.user, 77u);
    Parts_ClearSpawnerCallbacks(row);
    EXPECT_EQ(r.callbacks.user, 0u);
    // Rows -1 and 40 lie just outside the valid 0 to 39. The setters have to return without
    // writing, since they have no result to report an error with.
    for (int32_t bad : {-1, 40}) {
        Parts_SetSpawnerTint(bad, 0, 0, 0);
        Parts_SetSpawnerCallbacks(bad, &callbacks);
        Parts_ClearSpawnerCallbacks(bad);
        Parts_SetSpawnerMatrix(bad, &m);
    }
    // Forty rows at most.
    while (Parts_SpawnDebris(5, &at, 1) != -1) {
    }
    EXPECT_EQ(Parts_CountSpawners(), kPartSpawnerRows);
}

}  // namespace
