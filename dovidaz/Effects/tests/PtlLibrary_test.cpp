/*
 * Writes particle libraries to memory in chosen file versions, saves them in a scratch folder,
 * loads them back and compares the global type, slot and placed-emitter tables with what went in.
 * Those tables are shared state, so each test starts from reset globals and a freshly initialised
 * particle system, and some reset again between cases. The usual path is Type, Write (which calls
 * Put), Particles_LoadLibrary, then Particles_FindType and Particles_GetType. Where the writer
 * cannot produce the wanted data, a test patches the kept image and calls Put again. Load mode 0
 * fills slot 0, while modes 1 and 2 take slots from 1 upwards.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "davade/qo3d/qomtl.h"
#include "davade/qo3d/qotex.h"
#include "davade/qo3d/qotexddswrite.h"
#include "davade/qo3d/tests/devlayer_fixture.h"
#include "davade/qofile/qobinfile.h"
#include "davade/qofile/tests/qofile_fixture.h"
#include "dovidaz/Effects/EmitterCalls.h"
#include "dovidaz/Effects/ParticleEmitter.h"
#include "dovidaz/Effects/ParticleSystem.h"
#include "dovidaz/Effects/ParticleTypes.h"
#include "dovidaz/Effects/Particles.h"
#include "dovidaz/Effects/PtlLibrary.h"
#include "dovidaz/Serialise/BinFileSlots.h"

namespace {

// A scratch folder and the particle system with room for `kTypes` types.
struct PtlLibraryTest : FileLayerTest {
    static constexpr int32_t kTypes = 400;
    std::vector<uint8_t> arena;

    // Resets the globals before Particles_Init, because some tests call TearDown and SetUp by hand
    // inside a loop and need the same starting point each time. The arena is sized by
    // Particles_InitBytes with the same four numbers that Particles_Init gets, so these must be
    // changed together.
    void SetUp() override {
        FileLayerTest::SetUp();
        Reset();
        arena.assign(size_t(Particles_InitBytes(16, 4, 16, kTypes)), 0);
        uintptr_t at = reinterpret_cast<uintptr_t>(arena.data());
        uintptr_t end = at + arena.size();
        ASSERT_TRUE(Particles_Init(&at, &end, "", 16, 4, 16, kTypes));
        Particles_ResetLibraries();
    }
    // The globals are reset while the arena still exists, since they were set up from its address
    // range.
    void TearDown() override {
        Reset();
        FileLayerTest::TearDown();
    }
    static void Reset() {
        ParticleSystemResetForTests();
        ParticleTypesResetForTests();
        PtlLibraryResetForTests();
        BinFileResetForTests();
        BinFileSourceResetForTests();
    }
    // Starts from the null type so that a test states just the fields it cares about. strncpy
    // writes 15 bytes, padding a short name with zeros, and leaves the byte after them as
    // Particles_FillNullType set it.
    static ParticleType Type(const char* name) {
        ParticleType t;
        Particles_FillNullType(&t);
        std::strncpy(t.name, name, 15);
        return t;
    }
    // Writes a library of these types (and placed emitters) as file `name`.
    void Write(const char* name, int32_t version, const std::vector<ParticleType>& types,
               const std::vector<PlacedEmitter>& placed = {}, int32_t groups = 0) {
        // Holds at least one element even for no groups; the library then gets a null pointer and
        // a count of 0 instead of this buffer.
        std::vector<std::array<char, 16>> groupNames(size_t(groups > 0 ? groups : 1));
        for (int32_t i = 0; i < groups; ++i)
            std::snprintf(groupNames[size_t(i)].data(), 16, "group%d", i);
        PtlWriteLibrary library{};
        library.types = types.data();
        library.typeCount = int32_t(types.size());
        library.placed = placed.data();
        library.placedCount = int32_t(placed.size());
        library.writePlaced = true;
        library.groupNames =
            groups > 0 ? reinterpret_cast<const char(*)[16]>(groupNames.data()) : nullptr;
        library.groupCount = groups;
        // A generous upper bound that is trimmed to the written size below. One type and one group
        // give 64 + 1200 + 16 = 1280 bytes. Raise the per-record sizes if a record grows beyond
        // them.
        bytes.assign(64 + types.size() * 1200 + placed.size() * 100 + size_t(groups) * 16, 0);
        const int64_t n =
            Particles_WriteLibraryToMemory(bytes.data(), int64_t(bytes.size()), version, library);
        // A failed ASSERT returns from this helper alone, so the file is not written but the
        // calling test goes on and sees a failed load or an older file.
        ASSERT_GT(n, 0);
        bytes.resize(size_t(n));
        Put(name);
    }
    // Saves whatever `bytes` holds now, which lets a test alter the image after Write and store it
    // under another name.
    void Put(const char* name) {
        std::ofstream(root + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    // Reads back the first type of a one-type library of the version.
    const ParticleType* RoundTrip(int32_t version, const ParticleType& t, int32_t mode = 0) {
        Write("one.ptl", version, {t}, {}, 1);  // 43 to 47 hold types only after group names
        const int32_t slot = Particles_LoadLibrary("one.ptl", mode, nullptr);
        // EXPECT rather than ASSERT, because ASSERT needs a function returning void. Callers check
        // the returned pointer themselves where a null would matter.
        EXPECT_NE(slot, -1) << version;
        return Particles_GetType(Particles_FindType(t.name));
    }
    // The image last written. Tests copy, cut or patch it before calling Put.
    std::vector<uint8_t> bytes;
};

TEST_F(PtlLibraryTest, EveryVersionReadsBackWhatWasWritten) {
    // The values set here differ from those expected for versions that do not store the field, so
    // a field that is lost shows up. Star points, for example, are 7 here and 5 when the version
    // lacks them.
    ParticleType t = Type("Smoke");
    t.rate = 120;
    t.onTime = 0.5f;
    t.offTime = 0.25f;
    t.life = 2.0f;
    t.kind = 3;
    t.shape = 4;
    t.special = 2;
    t.gravity = -3.0f;
    t.emitterVariation[0] = 0.75f;
    t.randomStart[1] = 0.5f;
    t.startVelocity[2] = 6.0f;
    t.colours[0] = {0.0f, {200, 100, 50, 0}};
    t.drawLayer = 3;
    t.textureSet = 2;
    t.ghostCount = 2;
    t.ghostSeparation = 0.125f;
    t.starPoints = 7;
    t.drag = 0.5f;
    t.hitPointCount = 3;
    for (int32_t v = kPtlVersionMin; v <= kPtlVersionMax; ++v) {
        SCOPED_TRACE(v);
        // A fresh system for each version. Otherwise the lookup by name could find the type left
        // by the version before, and slot 0 would still be taken.
        TearDown();
        SetUp();
        const ParticleType* r = RoundTrip(v, t);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->rate, 120);
        // Before version 28 times are whole frames at 60 a second: 0.5 becomes 30 frames and 30 /
        // 60 gives 0.5 again. A time that is no multiple of 1/60 would come back shortened.
        EXPECT_FLOAT_EQ(r->onTime, v >= 28 ? 0.5f : float(int16_t(0.5f * 60)) / 60.0f);
        EXPECT_FLOAT_EQ(r->life, 2.0f);
        EXPECT_EQ(r->kind, 3);
        EXPECT_EQ(r->shape, 4);
        EXPECT_EQ(r->special, 2);
        EXPECT_FLOAT_EQ(r->gravity, -3.0f);
        EXPECT_FLOAT_EQ(r->emitterVariation[0], 0.75f);
        EXPECT_FLOAT_EQ(r->randomStart[1], 0.5f);
        // Fields added in later versions must read as their defaults from older files, and each
        // version number here is the first one that carries the field.
        EXPECT_FLOAT_EQ(r->startVelocity[2], v >= 29 ? 6.0f : 0.0f);
        EXPECT_EQ(r->colours[0].colour[0], 200);
        EXPECT_EQ(r->colours[0].colour[1], 100);
        EXPECT_EQ(r->drawLayer, v >= 17 ? 3 : 0);
        EXPECT_EQ(r->textureSet, v >= 46 ? 2 : 0);
        EXPECT_EQ(r->ghostCount, v >= 16 ? 2 : 0);
        EXPECT_EQ(r->starPoints, v >= 25 ? 7 : 5);
        EXPECT_FLOAT_EQ(r->drag, v >= 44 ? 0.5f : 0.0f);
        // From here on most fields were not set above, so they check the defaults that a loaded
        // type ends up with, whatever the version.
        EXPECT_FLOAT_EQ(r->cutOffRadius, 25.0f);
        EXPECT_FLOAT_EQ(r->cameraCutOffRadius, 0.5f);
        EXPECT_EQ(r->hitPointCount, 3);
        EXPECT_EQ(r->valueC, 1);
        EXPECT_FLOAT_EQ(r->rateDivisor, 4.0f);
        EXPECT_FLOAT_EQ(r->valueE, 0.1f);
        EXPECT_EQ(r->state, 1);
        EXPECT_EQ(r->ownedEmitters[7], -1);
        EXPECT_GT(r->maxLive, 1) << "worked out after loading";
        // RoundTrip loads with mode 0, which uses slot 0.
        EXPECT_EQ(g_ptlLibrary.slots[0].inUse, 1);
    }
}

TEST_F(PtlLibraryTest, VersionsOutsideTheRangeAndBadFilesTakeNoSlot) {
    // Values on both sides of the accepted range, plus a negative one. The file is just the
    // version and four zero bytes, so the load has to be refused on the version.
    for (int32_t v : {4, 51, -1}) {
        bytes.assign(8, 0);
        std::memcpy(bytes.data(), &v, 4);
        Put("bad.ptl");
        EXPECT_EQ(Particles_LoadLibrary("bad.ptl", 1, nullptr), -1) << v;
    }
    bytes.assign(2, 0x20);  // not even a version
    Put("short.ptl");
    EXPECT_EQ(Particles_LoadLibrary("short.ptl", 0, nullptr), -1);
    EXPECT_EQ(Particles_LoadLibrary("missing.ptl", 1, nullptr), -1);
    // A failed load must not leave a slot marked as used, or repeated failures would use up the
    // slots.
    for (const PtlSlot& s : g_ptlLibrary.slots)
        EXPECT_EQ(s.inUse, 0);
    // A writer refuses them too.
    PtlWriteLibrary none{};
    // The writer reports refusal as 0 bytes, whereas the loader reports it as -1, since 0 is a
    // valid slot.
    uint8_t buffer[64];
    EXPECT_EQ(Particles_WriteLibraryToMemory(buffer, sizeof buffer, 51, none), 0);
}

TEST_F(PtlLibraryTest, OldRulesOfTheRecords) {
    ParticleType t = Type("old");
    // Rates per frame before version 28: 2 a frame, 1 every third frame, none.
    const struct {
        // A positive count is particles per frame, 2 * 60 = 120 a second. A negative one is frames
        // per particle, 60 / 3 = 20 a second. The number serves as the failure message; the writer
        // derives its own from `rate`.
        int16_t written;
        int16_t rate;
    } rates[] = {{2, 120}, {-3, 20}, {0, 0}};
    for (const auto& c : rates) {
        TearDown();
        SetUp();
        bytes.clear();
        // Write through the writer with a rate that gives that frame count.
        t.rate = c.rate;
        // 27 is the last version that stores rates per frame.
        const ParticleType* r = RoundTrip(27, t);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->rate, c.rate) << c.written;
    }
    // On time at least 1 / rate.
    TearDown();
    SetUp();
    // At 10 particles a second one particle takes 0.1 seconds, so an on time of 0.05 is raised to
    // 0.1.
    t.rate = 10;
    t.onTime = 0.05f;
    EXPECT_FLOAT_EQ(RoundTrip(50, t)->onTime, 0.1f);
    // The rate divisor: raised to 4 in version 36 only.
    for (int32_t v : {36, 37}) {
        TearDown();
        SetUp();
        // Version 37 keeps 3, which shows that the raise is tied to one version and is not a
        // general minimum.
        t.rateDivisor = 3.0f;
        EXPECT_FLOAT_EQ(RoundTrip(v, t)->rateDivisor, v == 36 ? 4.0f : 3.0f);
    }
    // Star points clamped to 3..20; kind 7 always draws in layer 2.
    for (int32_t points : {1, 40}) {
        TearDown();
        SetUp();
        t.starPoints = uint8_t(points);
        t.kind = 7;
        // Layer 4 is asked for so that the 2 read back can come from nothing but kind 7.
        t.drawLayer = 4;
        const ParticleType* r = RoundTrip(50, t);
        EXPECT_EQ(r->starPoints, points == 1 ? 3 : 20);
        EXPECT_EQ(r->drawLayer, 2);
    }
    // Ghosts as a 4-byte integer in version 20; shape 6 doubles z in 18 and 19.
    TearDown();
    SetUp();
    t = Type("ghost");
    t.ghostCount = 3;
    t.shape = 6;
    t.emitterVariation[2] = 1.5f;
    // The doubling happens in the round trip itself and the writer does not halve the value first,
    // so 1.5 goes in and 3.0 comes out. Saving to version 19 therefore changes such a type.
    const ParticleType* r = RoundTrip(19, t);
    EXPECT_EQ(r->ghostCount, 3);
    EXPECT_FLOAT_EQ(r->emitterVariation[2], 3.0f);
}

// These fields pick table entries later, so a file must not be able to put them out of range. An
// index that is too large falls back to 0, while the hit point count is clamped to the nearer end:
// 100 becomes 8 and -3 becomes 0.
TEST_F(PtlLibraryTest, IndexFieldsOutsideTheirTablesAreBroughtIn) {
    ParticleType t = Type("wild");
    t.kind = 40;
    t.drawLayer = 9;
    t.textureSet = 7;
    t.shape = 13;
    t.special = 200;
    t.hitPointCount = 100;
    t.group = -5;
    const ParticleType* r = RoundTrip(50, t);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->kind, 0);
    EXPECT_EQ(r->drawLayer, 0);
    EXPECT_EQ(r->textureSet, 0);
    EXPECT_EQ(r->shape, 0);
    EXPECT_EQ(r->special, 0);
    EXPECT_EQ(r->hitPointCount, 8);
    EXPECT_EQ(r->group, 0);
    // The second type covers the other end of two fields: a group that is too high and a negative
    // hit point count.
    TearDown();
    SetUp();
    t = Type("grouped");
    t.group = 40;
    t.hitPointCount = -3;
    r = RoundTrip(50, t);
    EXPECT_EQ(r->group, 0) << "above 32 is stored as 0";
    EXPECT_EQ(r->hitPointCount, 0);
    // A material lookup of any loaded kind stays inside the set.
    EXPECT_EQ(Particles_TypeMaterial(r), nullptr) << "no texture set loaded here";
}

TEST_F(PtlLibraryTest, GroupNamesAndTheGeneralName) {
    // The file has more names than the group table is expected to keep. The surplus must still be
    // read past, or the type records behind them would be read from the wrong place.
    Write("groups.ptl", 50, {Type("a"), Type("b")}, {}, 40);
    ASSERT_EQ(Particles_LoadLibrary("groups.ptl", 0, nullptr), 0);
    EXPECT_STREQ(g_particleSystem.groupNames[0], "group0");
    EXPECT_STREQ(g_particleSystem.groupNames[31], "group31");
    // Index 0 belongs to the null type, which stays in the table with no library loaded, so a type
    // from a file has index 1 or higher.
    EXPECT_GE(Particles_FindType("b"), 1) << "types after 40 group names";
    // Frees slot 0 so that the next load with mode 0 can use it.
    Particles_UnloadLibrary(0);
    // Version 42 has no group names. The loader supplies one general name and must also clear the
    // names left by the previous library.
    Write("old.ptl", 42, {Type("c")});
    ASSERT_EQ(Particles_LoadLibrary("old.ptl", 0, nullptr), 0);
    EXPECT_STREQ(g_particleSystem.groupNames[0], "General");
    EXPECT_STREQ(g_particleSystem.groupNames[1], "");
    // Versions 43 to 47 without group names carry no types.
    Write("empty.ptl", 45, {Type("d")});
    // The load itself succeeds and takes slot 1, as slot 0 is still in use; the type is simply not
    // there.
    ASSERT_EQ(Particles_LoadLibrary("empty.ptl", 2, nullptr), 1);
    EXPECT_EQ(Particles_FindType("d"), -1);
}

TEST_F(PtlLibraryTest, LevelLibrariesReadTheirPlacedEmittersAndUnloadThem) {
    Write("general.ptl", 50, {Type("smoke")});
    ASSERT_EQ(Particles_LoadLibrary("general.ptl", 0, nullptr), 0);
    std::vector<PlacedEmitter> placed(3);
    for (PlacedEmitter& p : placed) {
        p = PlacedEmitter{};
        // Written with a capital while the type is called "dust": the lookup ignores case, which
        // is why a single missing type is counted further down.
        std::strcpy(p.typeName, "Dust");
        p.scale = 1.0f;
        p.switchIndex = -1;
        p.bounce = 0.9f;
        p.visibilityMask = 7;
    }
    placed[1].position = {1.0f, 2.0f, 3.0f};
    placed[1].placeAngleY = 0x4000;
    placed[1].phase = 1.5f;
    std::strcpy(placed[2].typeName, "nothing");
    // One group name is needed here, because version 45 would otherwise carry no types.
    Write("level.ptl", 45, {Type("dust")}, placed, 1);
    const int32_t slot = Particles_LoadLibrary("level.ptl", 1, nullptr);
    ASSERT_EQ(slot, 1);
    const int32_t dust = Particles_FindType("dust");
    // Types from a level library are put in the level group, whatever group their record held.
    EXPECT_EQ(Particles_GetType(dust)->group, kParticleLevelGroup);
    EXPECT_EQ(g_particleSystem.levelTypeCount, 1);
    EXPECT_EQ(g_ptlLibrary.placedCount, 3);
    EXPECT_EQ(g_ptlLibrary.missingTypes, 1);
    EXPECT_EQ(g_ptlLibrary.slots[1].rangeManaged, 0) << "every scale 1";
    const PlacedEmitter& p = g_ptlLibrary.placed[1];
    EXPECT_EQ(p.type, dust);
    // Loading resolves the type but starts nothing, so the record has no emitter handle yet.
    EXPECT_EQ(p.handle, kPlacedNotStarted);
    EXPECT_EQ(p.slot, 1);
    EXPECT_FLOAT_EQ(p.position.z, 3.0f);
    EXPECT_EQ(p.placeAngleY, 0x4000);
    EXPECT_FLOAT_EQ(p.phase, 1.5f);
    EXPECT_EQ(g_ptlLibrary.placed[2].type, -1);
    EXPECT_EQ(Particles_SlotPlacedCount(1), 3);
    // A second level library with a scaled emitter becomes range managed.
    placed.resize(1);
    // One scale other than 1 is enough to make the slot range managed.
    placed[0].scale = 2.0f;
    Write("other.ptl", 50, {}, placed);
    EXPECT_EQ(Particles_LoadLibrary("other.ptl", 1, nullptr), 2);
    EXPECT_EQ(g_ptlLibrary.slots[2].rangeManaged, 1);
    // Unloading a level slot frees its records and keeps its types.
    int32_t running = -1;
    // Loading started no emitter, so one is started by hand and its handle stored in a record of
    // slot 1. This gives the unload something to stop.
    Particles_StartEmitter(&running, dust, 0, 0, 0);
    g_ptlLibrary.placed[1].handle = running;
    Particles_UnloadLibrary(1);
    // Four records were in use, three from slot 1 and one from slot 2, and the one from slot 2
    // must survive.
    EXPECT_EQ(g_ptlLibrary.placedCount, 1);
    EXPECT_EQ(g_ptlLibrary.placed[1].handle, -1);
    EXPECT_EQ(Particles_GetEmitter(running), nullptr) << "its emitter stopped";
    // The type also keeps its index, so records and emitters that refer to it by number stay
    // valid.
    EXPECT_EQ(Particles_FindType("dust"), dust);
    // Unloading slot 0 removes every type.
    Particles_UnloadAll();
    // The null type at index 0 is what remains.
    EXPECT_EQ(g_particleTypeTable.count, 1);
    EXPECT_EQ(Particles_FindType("dust"), -1);
    EXPECT_EQ(g_particleSystem.levelTypeCount, 0);
}

TEST_F(PtlLibraryTest, AFullTableKeepsWhatFitsAndReadsOnPastTheRest) {
    // 395 types in the table: a general library of 8 keeps its first 5.
    ParticleTypeTable& table = g_particleTypeTable;
    // Fills indices 1 to 394 directly. With the null type that makes 395 of 400, leaving room for
    // new0 to new4.
    for (int32_t i = 1; i < 395; ++i) {
        table.store[i] = Type("filler");
        table.entries[i] = &table.store[i];
        ++table.count;
    }
    std::vector<ParticleType> types;
    for (int32_t i = 0; i < 8; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "new%d", i);
        types.push_back(Type(name));
    }
    std::vector<PlacedEmitter> placed(1);
    std::strcpy(placed[0].typeName, "new1");
    placed[0].scale = 1.0f;
    // The placed emitter names a type that fits, so its lookup can succeed if the stream is still
    // in step after the three dropped types.
    Write("full.ptl", 50, types, placed);
    EXPECT_EQ(Particles_LoadLibrary("full.ptl", 1, nullptr), 1);
    EXPECT_EQ(table.count, 400);
    EXPECT_GE(Particles_FindType("new4"), 1);
    EXPECT_EQ(Particles_FindType("new5"), -1);
    // A full table is not a failed load: the slot is kept and the overflow is flagged through this
    // counter instead.
    EXPECT_EQ(g_ptlLibrary.overflowFrames, kPtlOverflowFrames);
    EXPECT_EQ(g_ptlLibrary.placedCount, 1) << "read after the skipped records";
    EXPECT_EQ(g_ptlLibrary.placed[0].type, Particles_FindType("new1"));
}

TEST_F(PtlLibraryTest, TruncatedRecordsAndHugeCountsKeepNothingHalfRead) {
    Write("whole.ptl", 50, {Type("first"), Type("second")});
    // Put saves `bytes`, so the intact image is kept apart for the later cases.
    const std::vector<uint8_t> whole = bytes;
    // Cut inside the second record.
    bytes.assign(whole.begin(), whole.end() - 100);
    Put("cut.ptl");
    EXPECT_EQ(Particles_LoadLibrary("cut.ptl", 0, nullptr), 0);
    EXPECT_GE(Particles_FindType("first"), 1);
    EXPECT_EQ(Particles_FindType("second"), -1);
    EXPECT_EQ(g_particleTypeTable.count, 2);
    // A type count far beyond the file and a negative one.
    for (int32_t count : {0x7FFFFFFF, -4}) {
        // Empties slot 0 and the type table, so that the counts below belong to this file alone.
        Particles_UnloadLibrary(0);
        bytes = whole;
        std::memcpy(bytes.data() + 8, &count, 4);  // version, group count, type count
        Put("count.ptl");
        EXPECT_EQ(Particles_LoadLibrary("count.ptl", 0, nullptr), 0) << count;
        EXPECT_EQ(g_particleTypeTable.count, count < 0 ? 1 : 3) << count;
    }
    // A sound count of 6: the entries beyond the fourth are read and dropped.
    Particles_UnloadLibrary(0);
    ParticleType loud = Type("loud");
    for (int32_t i = 0; i < 4; ++i)
        loud.sounds[i] = {-1, i + 1, 10 * i};
    Write("loud.ptl", 50, {loud, Type("after")});
    // The writer wrote no sound entries (no names): splice six in.
    const size_t soundAt = 8 + 4 + 974;
    int32_t six = 6;
    std::vector<uint8_t> spliced(bytes.begin(), bytes.begin() + long(soundAt));
    spliced.insert(spliced.end(), reinterpret_cast<uint8_t*>(&six),
                   reinterpret_cast<uint8_t*>(&six) + 4);
    for (int32_t i = 0; i < 6; ++i) {
        // An entry is 24 bytes: a 16-byte name, the mode at byte 16 and four more bytes left at
        // zero.
        uint8_t entry[24] = {};
        std::snprintf(reinterpret_cast<char*>(entry), 16, "s%d", i);
        const int32_t mode = i + 1;
        std::memcpy(entry + 16, &mode, 4);
        spliced.insert(spliced.end(), entry, entry + 24);
    }
    // The 4 skips the writer's own sound count, which the spliced count of six replaces.
    spliced.insert(spliced.end(), bytes.begin() + long(soundAt) + 4, bytes.end());
    bytes = spliced;
    Put("loud6.ptl");
    EXPECT_EQ(Particles_LoadLibrary("loud6.ptl", 0, nullptr), 0);
    const ParticleType* r = Particles_GetType(Particles_FindType("loud"));
    ASSERT_NE(r, nullptr);
    // Entry 3 was written with mode 3 + 1 = 4, so the fourth entry was the last one kept.
    EXPECT_EQ(r->sounds[3].mode, 4);
    EXPECT_EQ(r->sounds[0].id, -1) << "no sound of that name";
    // The two dropped entries take 48 bytes. If they were not read, the next record would start
    // too early and this type would be lost.
    EXPECT_GE(Particles_FindType("after"), 1) << "the stream stays in step";
}

// The render device the texture loads need.
struct PtlLibraryDevice : devlayer_test::DevLayerTest {
    using DevLayerTest::MakeDevice;
    using DevLayerTest::ResetAll;
    // testing::Test declares TestBody as pure virtual, so it needs a body here. The test calls
    // static functions of this struct and creates no object of it.
    void TestBody() override {}
};

// A texture set's materials: the base with the texture, the derived ones
// by the slot table (each drawing the texture), slot 7 without the texture,
// the empty slots.
TEST_F(PtlLibraryTest, ATextureSetBuildsItsMaterialsFromOneTexture) {
    PtlLibraryDevice::ResetAll();
    PtlLibraryDevice::MakeDevice(16, 16);
    ASSERT_EQ(QoMtlInitEx(64), 1);
    // 16 * 16 pixels of four bytes, each byte 200. The colour does not matter; the test needs a
    // valid texture to load.
    const std::vector<uint8_t> rgba(16 * 16 * 4, 200);
    bytes = QoTexDDSWriteDxt(rgba.data(), 16, 16, 1, QoTexDDSWriteForm::Dxt5);
    ASSERT_FALSE(bytes.empty());
    Put("puff.dds");
    // The name is given without its extension, and puff.dds is found. Passing setsLoaded as the
    // index appends the set, here as set 0.
    ASSERT_TRUE(Particles_LoadTextureSet(g_particleSystem.setsLoaded, nullptr, nullptr, "puff"));
    const ParticleTextureSet& set = g_particleSystem.sets[0];
    EXPECT_EQ(set.loaded, 1);
    EXPECT_EQ(g_particleSystem.setsLoaded, 1);
    ASSERT_NE(set.texture, 0);
    const struct {
        int32_t slot, blend, depth;
        bool textured;
        // For slots with 0 the sort layer is not checked.
        int32_t sortLayer;  // 0: the material system's own
    } slots[] = {{0, 2, 1, true, 0},    {1, 0, 3, true, 0},   {3, 3, 1, true, 0},
                 {7, 1, 0, false, 151}, {8, 6, 0, true, 0},   {11, 3, 1, true, 0},
                 {16, 1, 1, true, 176}, {17, 3, 1, true, 176}};
    for (const auto& c : slots) {
        const QoMaterial* m = set.materials[c.slot];
        ASSERT_NE(m, nullptr) << c.slot;
        EXPECT_EQ(QoMtlBlendMode(m), c.blend) << c.slot;
        // The depth value for slot 7 in the table is a filler and is not compared.
        if (c.slot != 7) {
            EXPECT_EQ(QoMtlDepthMode(m), c.depth) << c.slot;
        }
        EXPECT_EQ(m->textureHandle != 0, c.textured) << c.slot;
        if (c.textured) {
            // Drawn as the texture times the particle's colour, both faces.
            EXPECT_EQ(m->shaderAttr.layerTexture[0], set.texture) << c.slot;
            EXPECT_EQ(m->constValues.diffuseColor[0], 0xFFFFFFFFu) << c.slot;
            EXPECT_EQ(QoMtlCullMode(m), 2) << c.slot;
        }
        if (c.sortLayer) {
            EXPECT_EQ(m->sortLayer, c.sortLayer) << c.slot;
        }
    }
    // The conversion drops the fraction: 0.999 * 255 = 254.745 gives 254, and 0.25 * 255 = 63.75
    // gives 63 below.
    EXPECT_EQ(set.materials[1]->alphaRef, uint8_t(0.999f * 255.0f));
    EXPECT_EQ(set.materials[7]->alphaRef, uint8_t(0.25f * 255.0f));
    EXPECT_EQ(set.materials[6], nullptr);
    EXPECT_EQ(set.materials[9], nullptr);
    EXPECT_NE(set.extra, nullptr);
    // A type of another set that is not loaded draws with set 0.
    ParticleType t = Type("t");
    t.textureSet = 3;
    t.kind = 8;
    // Kind 8 uses material slot 8, so the fallback changes the set but not the slot.
    EXPECT_EQ(Particles_TypeMaterial(&t), set.materials[8]);
    // The texture is released and the material system shut down before the device state they were
    // created with is reset.
    QoTexReleaseDDS(set.texture);
    QoMtlShutdown();
    PtlLibraryDevice::ResetAll();
}

TEST_F(PtlLibraryTest, AtMost512PlacedEmittersAreRead) {
    std::vector<PlacedEmitter> placed(600);
    for (size_t i = 0; i < placed.size(); ++i) {
        placed[i] = PlacedEmitter{};
        // Just "p0" has a matching type; the other names serve to show which records were kept.
        std::snprintf(placed[i].typeName, 16, "p%u", unsigned(i % 1000));
        placed[i].scale = 1.0f;
    }
    Write("many.ptl", 50, {Type("p0")}, placed);
    EXPECT_EQ(Particles_LoadLibrary("many.ptl", 1, nullptr), 1);
    EXPECT_EQ(g_ptlLibrary.placedCount, kPlacedEmitterCount);
    EXPECT_STREQ(g_ptlLibrary.placed[511].typeName, "p511");
    // Of the 512 records kept, all but "p0" lack a type. The 88 records beyond the limit are not
    // counted as missing.
    EXPECT_EQ(g_ptlLibrary.missingTypes, 511);
    Write("more.ptl", 50, {}, {placed[0]});
    // With the record table full the load still succeeds and takes a slot; it merely gets no
    // placed emitters.
    EXPECT_EQ(Particles_LoadLibrary("more.ptl", 1, nullptr), 2);
    EXPECT_EQ(Particles_SlotPlacedCount(2), 0) << "no record left";
    Particles_UnloadLibrary(1);
    EXPECT_EQ(g_ptlLibrary.placedCount, 0);
}

TEST_F(PtlLibraryTest, SlotsAreTakenInOrderAndReserved) {
    Write("lib.ptl", 50, {});
    // Counting starts at 1 because slot 0 is kept for mode 0. It is still free when the next load
    // fails, and is not handed out.
    for (int32_t want = 1; want < kPtlSlots; ++want)
        EXPECT_EQ(Particles_LoadLibrary("lib.ptl", 2, nullptr), want);
    EXPECT_EQ(Particles_LoadLibrary("lib.ptl", 1, nullptr), -1) << "no slot free";
    EXPECT_EQ(Particles_ReserveSlot(nullptr), -1);
    Particles_UnloadLibrary(4);
    // The freed slot in the middle is found again, and reserving it also makes it the current
    // slot.
    EXPECT_EQ(Particles_ReserveSlot(nullptr), 4);
    EXPECT_EQ(g_ptlLibrary.currentSlot, 4);
    EXPECT_EQ(Particles_IsFileWritable("lib.ptl"), 1);
    // A file that does not exist yet counts as writable, since it can be created.
    EXPECT_EQ(Particles_IsFileWritable("missing.ptl"), 1);
}

}  // namespace
