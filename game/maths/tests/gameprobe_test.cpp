#include "game/maths/gameprobe.h"

#include "davade/pc/qoreport.h"
#include "davade/qo3d/qomtl.h"
#include "davade/qo3d/qoscene.h"
#include "davade/qo3d/qotex.h"
#include "davade/qo3d/qotexanim.h"
#include "davade/qo3d/qotextable.h"
#include "davade/qofile/tests/qofile_fixture.h"
#include "game/characters/CharTypes.h"
#include "game/characters/gameobject.h"
#include "game/cutscenes/cutsceneflags.h"
#include "game/flow/gameflow.h"
#include "game/levels/leveldata.h"
#include "game/levels/surfacetypes.h"
#include "game/maths/tests/fakeworld.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Called from both SetUp and TearDown, so a test neither inherits switches from the one before nor
// leaves its own behind. Passing null hooks also unplugs the recorders defined further down.
void ResetAll() {
    GameFlowResetForTests();
    GameProbeResetForTests();
    WorldQueryResetForTests();
    SurfaceTypesResetForTests();
    CutsceneFlagsResetForTests();
    QoTexSetHooks(nullptr);
    QoMtlResetForTests();
    QoTexTableResetForTests();
    QoTexAnimSetHooks(nullptr);
}

// A FakeWorld is a local of the test body, so it is already destroyed when TearDown resets the
// world queries.
struct GroundProbes : ::testing::Test {
    void SetUp() override { ResetAll(); }
    void TearDown() override { ResetAll(); }
};

// The point stands 7 above the floor most tests use. A floor row reads x range, z range, height,
// surface index, so {0, 2, 0, 2, 3, 0} is a floor at height 3 of surface 0.
const QoVec kAbove = {1, 10, 1};

TEST_F(GroundProbes, NothingIsFoundOrTouchedWithoutACollisionScene) {
    GameObject c = {};
    c.entity = FakeEntity(1);
    EXPECT_EQ(ProbeGroundHeight(&c, &kAbove, 20, 0xFF), kNoGroundHeight);  // no world at all
    FakeWorld world;
    world.hasScene = false;
    // This floor would answer the probe, so the missing scene alone explains the empty result.
    world.floors.push_back({0, 2, 0, 2, 3, 0});
    EXPECT_EQ(ProbeGroundHeight(&c, &kAbove, 20, 0xFF), kNoGroundHeight);
    EXPECT_EQ(world.entityCalls, 0);
    EXPECT_TRUE(world.probes.empty());
}

TEST_F(GroundProbes, ProbeGroundHeightTakesOutTheCharacterAndTheListAndPutsThemBack) {
    FakeWorld world;
    world.floors.push_back({0, 2, 0, 2, 3, 0});
    GameObject c = {}, other = {}, bodiless = {};
    c.entity = FakeEntity(1);
    other.entity = FakeEntity(2);
    bodiless.entity = EntityNone();
    // The list also holds c itself, a character without an entity and an empty entry. Only c and
    // other have something to take out, and c must come out once although it is both the prober
    // and listed.
    WorldCharEntry list[4] = {{&c}, {&other}, {&bodiless}, {nullptr}};
    WorldInfo info = {};
    info.charList = list;
    info.charListCount = 4;
    WorldInfo_Current = &info;

    EXPECT_EQ(ProbeGroundHeight(&c, &kAbove, 20, 0xFF), 3);
    ASSERT_EQ(world.probes.size(), 1u);
    const FakeWorld::Probe& probe = world.probes[0];
    EXPECT_EQ(probe.outDuring, (std::vector<Entity*>{FakeEntity(1), FakeEntity(2)}));
    EXPECT_EQ(probe.lift, 0);
    EXPECT_EQ(probe.downRange, 20);
    // The one range argument is used both down and up from the point.
    EXPECT_EQ(probe.upRange, 20);
    EXPECT_EQ(probe.kind, kGroundProbeKindNormal);
    EXPECT_TRUE(world.out.empty());
    EXPECT_TRUE(world.faults.empty()) << world.faults.front();
    // Two entities taken out and two put back; a second removal of c would raise the count.
    EXPECT_EQ(world.entityCalls, 4);

    // Out of range below: nothing found, everything still put back.
    EXPECT_EQ(ProbeGroundHeight(&c, &kAbove, 5, 0xFF), kNoGroundHeight);
    // From y 10 a range of 5 reaches down only to 5, short of the floor at 3. The failed probe
    // must restore the world just as a successful one does.
    EXPECT_TRUE(world.out.empty());

    // Player characters and the switch keep the list in the world.
    c.charFlags = kCharFlagPlayerControlled;
    ProbeGroundHeight(&c, &kAbove, 20, 0xFF);
    // The prober itself still comes out; only the other characters stay in.
    EXPECT_EQ(world.probes.back().outDuring, std::vector<Entity*>{FakeEntity(1)});
    c.charFlags = 0;
    // The player flag is cleared just before, so the switch is tested on its own.
    GroundProbeSkipCharList = 1;
    ProbeGroundHeight(&c, &kAbove, 20, 0xFF);
    EXPECT_EQ(world.probes.back().outDuring, std::vector<Entity*>{FakeEntity(1)});

    // Without a character nothing is taken out.
    GroundProbeSkipCharList = 0;
    ProbeGroundHeight(nullptr, &kAbove, 20, 0xFF);
    EXPECT_TRUE(world.probes.back().outDuring.empty());
    EXPECT_TRUE(world.faults.empty());
}

TEST_F(GroundProbes, AtMostSixteenEntitiesAreExcluded) {
    FakeWorld world;
    GameObject c = {};
    c.entity = FakeEntity(0);
    // The crowd has its full size from the start because the list keeps pointers to its elements,
    // which growth would invalidate.
    std::vector<GameObject> crowd(20);
    std::vector<WorldCharEntry> list;
    for (int i = 0; i < 20; ++i) {
        crowd[i].entity = FakeEntity(i + 1);
        list.push_back({&crowd[i]});
    }
    WorldInfo info = {};
    info.charList = list.data();
    info.charListCount = 20;
    WorldInfo_Current = &info;
    ProbeGroundHeight(&c, &kAbove, 20, 0xFF);
    ASSERT_EQ(world.probes.size(), 1u);
    // The prober takes the first of the sixteen places, which leaves fifteen for the twenty listed
    // characters.
    EXPECT_EQ(world.probes[0].outDuring.size(), 16u);
    EXPECT_EQ(world.probes[0].outDuring.front(), FakeEntity(0));
    EXPECT_TRUE(world.out.empty());
    EXPECT_TRUE(world.faults.empty());
}

TEST_F(GroundProbes, MaskAndOptionRules) {
    FakeWorld world;
    CharTypeInfo type = {};
    GameObject c = {};
    // Without an entity there is nothing to take out or put back, which the zero entityCalls at
    // the end confirms.
    c.entity = EntityNone();
    c.type = &type;
    c.probeOption = 7;

    ProbeGroundHeight(&c, &kAbove, 20, 0x1FF);
    EXPECT_EQ(world.probes.back().mask, 0xFF);  // only the byte, no switch set
    EXPECT_EQ(world.probes.back().option, 7);

    // The switch names bits to remove: 0xFF without 0x0F leaves 0xF0.
    GroundProbeMaskBits = 0x0F;
    ProbeGroundHeight(&c, &kAbove, 20, 0xFF);
    EXPECT_EQ(world.probes.back().mask, 0xF0);
    // A probeMaskTest of 1 on the character's type exempts it from the removal, so the mask is
    // whole again.
    type.probeMaskTest = 1.0f;
    ProbeGroundHeight(&c, &kAbove, 20, 0xFF);
    EXPECT_EQ(world.probes.back().mask, 0xFF);

    GroundProbeUseCharOption = 0;
    ProbeGroundHeight(&c, &kAbove, 20, 0xFF);
    EXPECT_EQ(world.probes.back().option, 0);
    // The switch is back on, but with no character there is no option to take, so 0 is passed.
    GroundProbeUseCharOption = 1;
    ProbeGroundHeight(nullptr, &kAbove, 20, 0xFF);
    EXPECT_EQ(world.probes.back().option, 0);
    EXPECT_EQ(world.entityCalls, 0);
}

TEST_F(GroundProbes, ProbeReflectionHeightOnlyAnswersOverReflectiveFloors) {
    FakeWorld world;
    world.floors.push_back({0, 2, 0, 2, 3, 0});   // "default"
    world.floors.push_back({4, 6, 0, 2, 2, 11});  // "killreflect"
    world.floors.push_back({8, 9, 0, 2, 1, 40});  // no such surface
    ReflectionProbeRange = 50;
    // The probe does hit the floor at height 3, but surface 0 lacks the reflect flag, so the
    // height is withheld.
    EXPECT_EQ(ProbeReflectionHeight(&kAbove), kNoGroundHeight);
    const FakeWorld::Probe& probe = world.probes.back();
    EXPECT_EQ(probe.kind, kGroundProbeKindFlagged);
    EXPECT_EQ(probe.downRange, 50);
    EXPECT_EQ(probe.mask, 255);
    EXPECT_EQ(probe.option, 0);

    const QoVec overMirror = {5, 10, 1};
    EXPECT_EQ(ProbeReflectionHeight(&overMirror), 2);
    // The floor's surface index 40 has no row to look up, so it must count as not reflective.
    const QoVec overBad = {8.5f, 10, 1};
    EXPECT_EQ(ProbeReflectionHeight(&overBad), kNoGroundHeight);
    // The flag is one-shot: the next plain probe is normal again.
    ProbeGroundHeight(nullptr, &kAbove, 20, 0xFF);
    EXPECT_EQ(world.probes.back().kind, kGroundProbeKindNormal);

    // A range of 5 from y 10 ends at 5, and the mirror floor is at 2.
    ReflectionProbeRange = 5;
    EXPECT_EQ(ProbeReflectionHeight(&overMirror), kNoGroundHeight);  // out of range
}

TEST_F(GroundProbes, ProbeSolidGroundHeightLooksOnlyDownOverOrdinarySurfaces) {
    EXPECT_EQ(ProbeSolidGroundHeight(&kAbove), kNoGroundHeight);  // no world
    FakeWorld world;
    // A null point is turned away before any probe is made, as the empty record shows.
    EXPECT_EQ(ProbeSolidGroundHeight(nullptr), kNoGroundHeight);
    EXPECT_TRUE(world.probes.empty());
    world.floors.push_back({0, 2, 0, 2, 3, 0});
    EXPECT_EQ(ProbeSolidGroundHeight(&kAbove), 3.0f);
    const FakeWorld::Probe& probe = world.probes.back();
    EXPECT_EQ(probe.downRange, kSolidGroundProbeRange);
    // No upward range: a floor above the point must not be taken for the ground.
    EXPECT_EQ(probe.upRange, 0.0f);
    EXPECT_EQ(probe.mask, 0);  // no flagged surface counts
    EXPECT_EQ(probe.kind, kGroundProbeKindNormal);
    const QoVec besideIt = {5, 10, 1};
    EXPECT_EQ(ProbeSolidGroundHeight(&besideIt), kNoGroundHeight);
    world.hasScene = false;
    EXPECT_EQ(ProbeSolidGroundHeight(&kAbove), kNoGroundHeight);
}

TEST_F(GroundProbes, SurfaceTypeTableRows) {
    // Floors refer to surfaces by row number, so the position of a row matters as much as its
    // content. The reflection test, for one, relies on row 11 being "killreflect".
    EXPECT_STREQ(SurfaceTypeTable[0].name, "default");
    EXPECT_STREQ(SurfaceTypeTable[27].name, "detonatorslippy");
    EXPECT_STREQ(SurfaceTypeTable[31].name, "spinbackwards");
    std::vector<std::string> reflective;
    for (const SurfaceType& s : SurfaceTypeTable)
        if (s.flags & kSurfaceFlagReflect)
            reflective.push_back(s.name);
    // The names are gathered in table order, so this fixes both which rows reflect and their
    // sequence.
    EXPECT_EQ(reflective,
              (std::vector<std::string>{"reflect", "killreflect", "pushslippy", "grabberreflect"}));
    EXPECT_EQ(SurfaceTypeTable[16].friction, 0.1f);
    EXPECT_EQ(SurfaceTypeTable[1].debris, -1);
}

TEST_F(GroundProbes, KillHeight) {
    EXPECT_EQ(GetKillHeight(nullptr), -5.0f);
    LevelData level = {};
    level.terrainLowLimit = -10;
    WorldInfo info = {};
    EXPECT_EQ(GetKillHeight(&info), -5.0f);  // no level record
    info.level = &level;
    // The kill height lies 1 below the terrain's low limit: -10 - 1 = -11. Without a world or a
    // level record it is -5.
    EXPECT_EQ(GetKillHeight(&info), -11.0f);
    // The override replaces the low limit and loses the same 1, giving 9. It wins over the level
    // and also applies with no world.
    SetKillHeightOverride(10);
    EXPECT_EQ(GetKillHeight(&info), 9.0f);
    EXPECT_EQ(GetKillHeight(nullptr), 9.0f);
    // 0 means no override, so 0 itself cannot be set as one.
    SetKillHeightOverride(0);
    EXPECT_EQ(GetKillHeight(nullptr), -5.0f);
}

TEST_F(GroundProbes, ArenaAlloc16) {
    alignas(16) unsigned char window[64];
    // The fill makes writes visible: the block must come back zeroed and the byte just after it
    // must keep 0xAB.
    std::memset(window, 0xAB, sizeof window);
    const uintptr_t base = reinterpret_cast<uintptr_t>(window);
    uintptr_t cursor = base + 1, end = base + sizeof window;
    void* block = ArenaAlloc16(&cursor, &end, 16);
    // The window is aligned to 16, so base + 1 rounds up to base + 16, and a block of 16 moves the
    // cursor to base + 32.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block), base + 16);
    EXPECT_EQ(cursor, base + 32);
    for (int i = 16; i < 32; ++i)
        EXPECT_EQ(window[i], 0);
    EXPECT_EQ(window[32], 0xAB);

    // 32 + 32 = 64 would meet the end exactly and is refused; 31 stops at 63 and fits. A refusal
    // leaves the cursor where it was.
    EXPECT_EQ(ArenaAlloc16(&cursor, &end, 32), nullptr);  // would reach end
    EXPECT_EQ(cursor, base + 32);
    EXPECT_NE(ArenaAlloc16(&cursor, &end, 31), nullptr);
    EXPECT_EQ(ArenaAlloc16(nullptr, &end, 1), nullptr);
    EXPECT_EQ(ArenaAlloc16(&cursor, nullptr, 1), nullptr);
    // The cursor starts 3 below the largest address, so rounding it up to 16 would overflow to 0
    // and pass a plain comparison with the end.
    uintptr_t top = ~uintptr_t{0} - 3, topEnd = ~uintptr_t{0};
    EXPECT_EQ(ArenaAlloc16(&top, &topEnd, 1), nullptr);  // aligning would wrap
}

TEST_F(GroundProbes, SceneResetCutsceneMaskAndWorldInfo) {
    QoSceneTrack tracks[2] = {};
    tracks[0].startTime = 1;
    tracks[0].time = 5;
    tracks[1].startTime = 2;
    tracks[1].time = 7;
    // Only the addresses of these items are used, to tell the link's first position from its
    // current one.
    int items[3];
    QoSceneSpecialLink link = {&items[0], &items[2]};
    // The first entry has no link, so the reset has to step over it to reach the second.
    QoSceneSpecialEntry specials[2] = {{nullptr, nullptr, nullptr}, {&link, nullptr, nullptr}};
    QoScene scene = {};
    scene.tracks = tracks;
    scene.trackCount = 2;
    scene.staticFlags = 1;
    scene.specials = specials;
    scene.specialCount = 2;
    ResetSceneInstanceAnims(&scene);
    EXPECT_EQ(tracks[0].time, 1);
    EXPECT_EQ(tracks[1].time, 2);
    EXPECT_EQ(link.current, &items[2]);  // a static scene keeps its specials
    // With the flag gone the same call also rewinds the link to its first item.
    scene.staticFlags = 0;
    ResetSceneInstanceAnims(&scene);
    EXPECT_EQ(link.current, &items[0]);
    ResetSceneInstanceAnims(nullptr);

    CutsceneFlagMask = 0x8001;
    // The mask is both returned and stored in CutsceneFlagsApplied.
    EXPECT_EQ(ApplyCutsceneFlagMask(), 0x8001u);
    EXPECT_EQ(CutsceneFlagsApplied, 0x8001u);

    EXPECT_EQ(GetWorldInfo(), nullptr);
    WorldInfo info = {};
    WorldInfo_Current = &info;
    EXPECT_EQ(GetWorldInfo(), &info);
}

// ---- Loaders --------------------------------------------------------------

struct ScriptLoad {
    std::string path;
    // The cursor's value on entry, noted before the recorder moves it.
    uintptr_t cursor;
    uintptr_t end;
    int32_t frameRate;
};
std::vector<ScriptLoad> g_scriptLoads;
std::vector<std::string> g_warnings;

// Acts as a load that takes 10 bytes. The results run 100, 200, 300, so a test can tell from a
// returned value which load it came from. 10 is not a multiple of 4, which also shows whether the
// caller aligns between loads.
int32_t RecordScriptLoad(const char* path, uintptr_t* cursor, uintptr_t end, int32_t frameRate) {
    g_scriptLoads.push_back({path, cursor ? *cursor : 0, end, frameRate});
    if (cursor)
        *cursor += 10;
    return static_cast<int32_t>(g_scriptLoads.size()) * 100;
}

void RecordWarning(const char* line) { g_warnings.push_back(line); }

struct ScriptLists : FileLayerTest {
    void SetUp() override {
        FileLayerTest::SetUp();
        // The reset unplugs the texture animation hooks, so it has to come before the recorder is
        // installed. The directories are made last, after the base class has set up the file
        // layer.
        ResetAll();
        g_scriptLoads.clear();
        g_warnings.clear();
        QoReportResetForTests();
        QoSetWarningHook(RecordWarning);
        // Static, so the pointer handed over stays valid after SetUp returns.
        static const QoTexAnimHooks hooks = {RecordScriptLoad};
        QoTexAnimSetHooks(&hooks);
        mk("stuff");
        mk("stuff/ats");
    }
    void TearDown() override {
        ResetAll();
        QoReportResetForTests();
        FileLayerTest::TearDown();
    }
    std::vector<std::string> loadedPaths() const {
        std::vector<std::string> out;
        for (const ScriptLoad& l : g_scriptLoads)
            out.push_back(l.path);
        return out;
    }
};

TEST_F(ScriptLists, LoadsEveryListedScriptInOrder) {
    // The list mixes a comment after a name, a blank line, extra words and leading spaces. Only
    // the first word of each line counts, and a subfolder in a name is kept.
    put("stuff/ats/ats.txt", "water.ats ; the sea\n\nlava.ats extra words\n  sky\\clouds.ats\n");
    uintptr_t cursor = 0x1001;
    // 300 is the result of the third and last load; a sum would be 600.
    EXPECT_EQ(LoadScriptFileList("stuff\\ats", "ats.txt", &cursor, 0x9000), 300);
    EXPECT_EQ(loadedPaths(),
              (std::vector<std::string>{"stuff\\ats\\water.ats", "stuff\\ats\\lava.ats",
                                        "stuff\\ats\\sky\\clouds.ats"}));
    // The cursor moved up to a multiple of 4 for each name before the loads.
    EXPECT_EQ(g_scriptLoads[0].cursor, 0x1004u);
    // 0x1004 + 10 is 0x100E, no multiple of 4, so the cursor passes from one load to the next
    // without being rounded again.
    EXPECT_EQ(g_scriptLoads[1].cursor, 0x1004u + 10);
    EXPECT_EQ(g_scriptLoads[0].end, 0x9000u);
    EXPECT_EQ(g_scriptLoads[0].frameRate, 60);
    EXPECT_TRUE(g_warnings.empty());
}

TEST_F(ScriptLists, EmptyOrMissingListsLoadNothing) {
    put("stuff/ats/ats.txt", "; nothing here\n\n");
    uintptr_t cursor = 0;
    EXPECT_EQ(LoadScriptFileList("stuff\\ats", "ats.txt", &cursor, 0), 0);
    EXPECT_EQ(LoadScriptFileList("stuff\\ats", "none.txt", &cursor, 0), 0);
    EXPECT_EQ(LoadScriptFileList(nullptr, "ats.txt", &cursor, 0), 0);
    EXPECT_EQ(LoadScriptFileList("stuff\\ats", nullptr, &cursor, 0), 0);
    EXPECT_TRUE(g_scriptLoads.empty());
}

TEST_F(ScriptLists, UnsafeAndOverlongNamesAreSkippedWithAWarning) {
    put("stuff/ats/ats.txt",
        "..\\..\\secret.ats\n\\abs.ats\nc:\\x.ats\n" + std::string(60, 'n') + ".ats\nok.ats\n");
    uintptr_t cursor = 0;
    // The four refused names never reach the recorder, so ok.ats is its first call and gives 100.
    // The name of sixty n's is 64 characters long with its ending.
    EXPECT_EQ(LoadScriptFileList("stuff\\ats", "ats.txt", &cursor, 0), 100);
    EXPECT_EQ(loadedPaths(), std::vector<std::string>{"stuff\\ats\\ok.ats"});
    EXPECT_EQ(g_warnings.size(), 4u);
    // The folder argument is held to the same rule as the listed names.
    EXPECT_EQ(LoadScriptFileList("..\\stuff", "ats.txt", &cursor, 0), 0);  // folder itself
}

TEST_F(ScriptLists, NamesBeyondThirtyTwoAreIgnored) {
    std::string list;
    for (int i = 0; i < 40; ++i)
        list += "s" + std::to_string(i) + ".ats\n";
    put("stuff/ats/ats.txt", list);
    uintptr_t cursor = 0;
    // Names s0 to s31 are loaded, so the last result is 32 x 100. The eight left over share a
    // single warning.
    EXPECT_EQ(LoadScriptFileList("stuff\\ats", "ats.txt", &cursor, 0), 3200);
    ASSERT_EQ(g_scriptLoads.size(), 32u);
    EXPECT_EQ(g_scriptLoads.back().path, "stuff\\ats\\s31.ats");
    EXPECT_EQ(g_warnings.size(), 1u);
}

TEST_F(ScriptLists, UtfSixteenListsAreReadToo) {
    // The text opens with a byte order mark and its lines end in carriage return and line feed.
    // The second name has a letter outside ASCII, so it is skipped with the one warning.
    const char16_t text[] = u"\xFEFFwater.ats\r\nl\u00E4va.ats\r\n";
    put("stuff/ats/ats.txt",
        std::string(reinterpret_cast<const char*>(text), sizeof text - sizeof(char16_t)));
    uintptr_t cursor = 0;
    LoadScriptFileList("stuff\\ats", "ats.txt", &cursor, 0);
    EXPECT_EQ(loadedPaths(), std::vector<std::string>{"stuff\\ats\\water.ats"});
    EXPECT_EQ(g_warnings.size(), 1u);
}

TEST_F(ScriptLists, ThePermanentDataStepNeedsTheListFile) {
    uintptr_t cursor = 0;
    // With no list file on disk the step gives 0 and loads nothing; once the file exists the same
    // call loads its entries.
    EXPECT_EQ(LoadPermData_TextureAnimScripts(&cursor, 0), 0);
    EXPECT_TRUE(g_scriptLoads.empty());
    put("stuff/ats/ats.txt", "a.ats\n");
    EXPECT_EQ(LoadPermData_TextureAnimScripts(&cursor, 0), 100);
    EXPECT_EQ(loadedPaths(), std::vector<std::string>{"stuff\\ats\\a.ats"});
}

// ---- The rope material ----------------------------------------------------

struct TexLoad {
    std::string path;
    uintptr_t cursor;
};
std::vector<TexLoad> g_texLoads;
bool g_texFails = false;

// The tests only compare this address. Being static, it is the same on each call.
QoTexture* FakeTexture() {
    static char texture[16];
    return reinterpret_cast<QoTexture*>(texture);
}

// g_texFails turns the load into a failure, but the attempt is still logged.
QoTexture* RecordTexLoad(const char* path, uintptr_t* cursor, uintptr_t*) {
    g_texLoads.push_back({path, cursor ? *cursor : 0});
    return g_texFails ? nullptr : FakeTexture();
}

struct RopeMaterials : ::testing::Test {
    void SetUp() override {
        ResetAll();
        g_texLoads.clear();
        g_texFails = false;
        static const QoTexHooks tex = {RecordTexLoad};
        QoTexSetHooks(&tex);
        // Room for materials is made after ResetAll, whose material reset would otherwise undo it.
        ASSERT_EQ(QoMtlInitEx(8), 1);
    }
    void TearDown() override { ResetAll(); }
};

TEST_F(RopeMaterials, InitRopeMtlLoadsTheTextureAndSetsTheMaterialUp) {
    uintptr_t cursor = 0x1001, end = 0x9000;
    QoMaterial* m = InitRopeMtl("rope", &cursor, &end);
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(g_texLoads.size(), 1u);
    EXPECT_EQ(g_texLoads[0].path, "stuff\\rope");
    // 0x1001 was rounded up to a multiple of 16 before the texture was loaded.
    EXPECT_EQ(g_texLoads[0].cursor, 0x1010u);
    EXPECT_EQ(RopeMaterial, m);
    // Opaque, culled the other way round, its alpha-byte flags clear: the
    // opaque layer once finalised.
    EXPECT_EQ(m->blendByte, 0x00);
    EXPECT_EQ(m->depthByte, 0x10);
    EXPECT_EQ(m->alphaByte & 0x03, 0);
    EXPECT_EQ(m->alpha, 1.0f);
    // The material holds a handle and not the texture, so the check goes through the texture table
    // to get back to the loaded one.
    ASSERT_NE(QoTexTableEntryOf(m->textureHandle), nullptr);
    EXPECT_EQ(QoTexTableEntryOf(m->textureHandle)->texture, FakeTexture());
    EXPECT_EQ(m->sortLayer, kQoMtlLayerOpaque);
}

TEST_F(RopeMaterials, FailuresLeaveNoMaterial) {
    uintptr_t cursor = 0, end = 0;
    // An existing material is put in place so that the null afterwards shows the failure clearing
    // it.
    RopeMaterial = QoMtlCreate(-1, 0);
    EXPECT_EQ(InitRopeMtl(nullptr, &cursor, &end), nullptr);
    EXPECT_EQ(RopeMaterial, nullptr);

    const std::string longName(58, 'r');  // "stuff\" + 58 does not fit 64 with its end
    EXPECT_EQ(InitRopeMtl(longName.c_str(), &cursor, &end), nullptr);
    EXPECT_TRUE(g_texLoads.empty());
    // One letter fewer: 6 + 57 characters and the terminator fill the 64 exactly.
    EXPECT_NE(InitRopeMtl(longName.substr(1).c_str(), &cursor, &end), nullptr);

    g_texFails = true;
    EXPECT_EQ(InitRopeMtl("rope", &cursor, &end), nullptr);
    // The call before the failed load had succeeded, so the earlier rope material was dropped and
    // not kept.
    EXPECT_EQ(RopeMaterial, nullptr);
    g_texFails = false;
    QoMtlResetForTests();  // no material can be made
    EXPECT_EQ(InitRopeMtl("rope", &cursor, &end), nullptr);
    EXPECT_EQ(RopeMaterial, nullptr);
}

}  // namespace
