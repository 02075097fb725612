// The magic kind: its registration and defaults, its section in every
// version (with the damaged and over-long names a file may hold), pushing
// and returning, stacks and their order, coins paid once, progress
// restored twice, projectile hits, the level text's sound block, and a
// level without the kind.
#include "game/gizmokinds/GizmoMagic.h"

#include "davade/pc/qoframetime.h"
#include "davade/qo3d/qoscene.h"
#include "davade/qofile/qobinfile.h"
#include "davade/qomath/qomtx.h"
#include "dovidaz/Framework/WorldQuery.h"
#include "dovidaz/Memory/FrameworkMemory.h"
#include "dovidaz/Memory/MemoryManager.h"
#include "dovidaz/Sound/SoundInterface.h"
#include "dovidaz/Sound/SoundInternal.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/CharContexts.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/CharTypes.h"
#include "game/characters/GameObjects.h"
#include "game/characters/gameobject.h"
#include "game/flow/GameCamera.h"
#include "game/flow/gameflow.h"
#include "game/framework/GameHelpers.h"
#include "game/gameplay/tests/sent_bolt.h"
#include "game/gizmokinds/CondGizmoSeams.h"
#include "game/gizmokinds/magic/MagicTarget.h"
#include "game/gizmokinds/magic/MagicThrow.h"
#include "game/gizmokinds/pickups/CoinSpawn.h"
#include "game/gizmos/GizKeep.h"
#include "game/gizmos/GizStream.h"
#include "game/gizmos/GizTypes.h"
#include "game/gizmos/KindSet.h"
#include "game/gizmos/LevelProp.h"
#include "game/gizmos/tests/PropClip.h"
#include "game/interactions/GameSfx.h"
#include "game/levels/PropGroupFile.h"
#include "game/levels/PropGroups.h"
#include "game/levels/leveldata.h"
#include "game/progress/Darts.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace {

// One frame at thirty a second. SetUp stores it in GameFrameTime and Frame passes it to the
// manager and to the animations, so they all advance by the same step.
constexpr float kMagicDt = 1.0f / 30.0f;
// The clip length is also given to GameAnimSet_AddObject. It sets how many pushed frames a test
// needs: ten bring an object to its end, two do not.
constexpr int32_t kMagicClipFrames = 10;

using MagicBytes = std::vector<uint8_t>;

// Runs the record function twice, first with no buffer to learn the size, then into a buffer of
// just that size. The function must therefore write the same bytes both times, and an expectation
// inside it is checked twice.
MagicBytes MagicWrite(const std::function<void()>& record) {
    GizWrite_Begin(nullptr, 0, 0);
    record();
    const int32_t size = GizWrite_End();
    // A size of zero or less gives an empty vector rather than a huge one from the cast to size_t.
    MagicBytes out(size_t(size > 0 ? size : 0));
    GizWrite_Begin(out.data(), int32_t(out.size()), 0);
    record();
    GizWrite_End();
    return out;
}

// Builds a small world with the magic kind alone registered, real animation and sound systems, and
// a character to do the pushing. Tests name their objects with Scene, create them with Magic, set
// fields by hand, call RestoreProgress so the manager counts stacks, and then step time with
// Frames.
class GizmoMagicTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(FrameworkArenaTake(&arena, 0x400000));
        // The pool takes 0x300000 of the arena's 0x400000 bytes, which leaves a quarter of it for
        // what start-up itself may need.
        ASSERT_TRUE(FrameworkMemoryStartUp(&pool, &arena.cursor, &arena.end, 0x300000, 0, nullptr));
        Game_Pool = &pool;
        GizmoTypes_ResetForTests();
        GizmoMagicResetForTests();
        CoinSpawnResetForTests();
        GameSfxResetForTests();
        // The null pair ends the list. Magic is the first and only entry, so its kind index is 0
        // here.
        static const GizmoTypeEntry kList[] = {{GizmoMagic_Describe, nullptr}, {nullptr, nullptr}};
        registryArena.assign(16 * 1024, 0);
        // Rounds up to a multiple of 16: an address ending in 9 moves on 7 bytes. At most 15 bytes
        // are lost, so the 15 KB used below still lie inside the 16 KB vector.
        uintptr_t r = (reinterpret_cast<uintptr_t>(registryArena.data()) + 15) & ~uintptr_t(15);
        uintptr_t rEnd = r + 15 * 1024;
        ASSERT_NE(GizmoTypes_Register(&r, &rEnd, kList, 0), nullptr);
        // The 16 spare bytes cover the rounding below, so the full 32 KB remain for the level
        // whatever address the vector gets.
        levelArena.assign(32 * 1024 + 16, 0);
        world.arenaCursor = (reinterpret_cast<uintptr_t>(levelArena.data()) + 15) & ~uintptr_t(15);
        world.arenaEnd = world.arenaCursor + 32 * 1024;
        world.level = &level;
        world.area = &area;
        scene.specials = nullptr;
        world.levelScene = &scene;
        sys = new GameAnimSys(&specials);
        world.gameAnimSys = sys;
        world.gizmos = CreateGizmoSys(&world, &world.arenaCursor, &world.arenaEnd);
        ASSERT_NE(world.gizmos, nullptr);
        manager = GizmoMagic_GetManager(&world);
        ASSERT_NE(manager, nullptr);
        // The global points into the fixture, so TearDown has to clear it before the fixture is
        // destroyed.
        WorldInfo_Current = &world;
        GameFrameTime = kMagicDt;
        si = new SoundInterface;
        ASSERT_TRUE(si->Init());
    }
    void TearDown() override {
        // The gizmo set goes first, while the animation system and the memory pool it was built
        // with still exist. The arena that holds the pool is freed last.
        Gizmos_DestroySet(world.gizmos);
        world.gizmos = nullptr;
        delete sys;
        delete si;
        WorldInfo_Current = nullptr;
        GizmoTypes_ResetForTests();
        GizmoMagicResetForTests();
        CoinSpawnResetForTests();
        GameSfxResetForTests();
        SoundInterfaceResetForTests();
        Game_Pool = nullptr;
        FrameworkMemoryResetForTests();
        std::free(reinterpret_cast<void*>(arena.base));
    }

    // A scene of the named specials, each an instance with a unit sphere
    // standing at its height.
    void Scene(std::initializer_list<const char*> names) {
        // Names are appended to those of earlier calls, so a test may call this repeatedly and the
        // scene keeps growing.
        for (const char* n : names) {
            sceneNames.emplace_back(n);
            QoSceneInstance& inst = instances.emplace_back();
            QoMtxSetIdentity(&inst.matrix);
            inst.baseMatrix = inst.matrix;
            inst.sphereCentre = {0.0f, 0.0f, 0.0f};
            inst.sphereRadius = 0.5f;
        }
        // The table is rebuilt whole and handed to the scene again below, because the vector may
        // have moved its storage while growing.
        entries.clear();
        for (size_t i = 0; i < sceneNames.size(); ++i)
            entries.push_back({nullptr, sceneNames[i].c_str(), &instances[i]});
        scene.specials = entries.data();
        scene.specialCount = int32_t(entries.size());
        scene.instanceInfo = &info;
    }
    // A magic object of one animated level object of its name.
    GizmoMagic* Magic(const char* name) {
        // The name must already have been passed to Scene, since the special object is looked up
        // there by name. Callers that need the object check the result for null.
        GizmoMagic* g = GizmoMagic_From(manager->AddGizmo(&world, nullptr, 0, 0));
        if (!g)
            return nullptr;
        std::snprintf(g->name, sizeof g->name, "%s", name);
        ZuboSpecial* s = Gizmos_MakeSpecialObject(&specials, &scene, name, nullptr, nullptr);
        if (s) {
            // The animation is given a pointer to these bytes, so they are kept in the fixture for
            // the rest of the test and not in a local.
            clips.push_back(PropClip_Make(kMagicClipFrames));
            const QoSceneTrack record = PropClip_Record();
            s->SetOwnAnimation(&record, clips.back().data());
        }
        GameAnimSet_AddObject(g->animSet, s, nullptr, 1.0f, float(kMagicClipFrames), 1, 1);
        return g;
    }
    // One frame: the users claim their objects, the manager runs, then the
    // objects' animations advance.
    void Frame(std::initializer_list<GizmoMagic*> pushed = {}) {
        // A claim lasts for the frame in which it is made, so it is renewed every time. Calling
        // Frame with no objects is how a test lets go of them.
        for (GizmoMagic* g : pushed)
            g->user = &wren;
        manager->PostUpdate(&world, kMagicDt);
        // The animations move before the animation system updates its sets, so the state a test
        // reads after Frame already includes this frame's movement.
        for (ZuboSpecial* s = specials.Head(); s; s = s->Next())
            s->UpdateAnim(kMagicDt);
        GameAnimSys_Update(sys);
    }
    void Frames(int32_t n, std::initializer_list<GizmoMagic*> pushed = {}) {
        for (int32_t i = 0; i < n; ++i)
            Frame(pushed);
    }
    // Gives the state of the object's animation set: at its start, at its end, or something
    // between while it moves.
    static int32_t Progress(const GizmoMagic* g) { return g->animSet->progressState; }
    // Samples of the names, ids 0, 1, ... in order.
    void Samples(std::initializer_list<const char*> names) {
        for (const char* name : names) {
            SoundSample s{};
            s.name = SoundPoolStrDup(name);
            // The id is the number of samples present before this one is added, which gives 0 to
            // the first in a fresh interface and 1 to the next.
            s.flags = uint32_t(si->sampleCount);
            si->AddSample(&s);
        }
    }

    FrameworkArena arena{};
    MemoryManager pool{"magic tests"};
    std::vector<uint8_t> registryArena;
    std::vector<uint8_t> levelArena;
    // Deques, because the scene table keeps pointers to the characters of these strings and to the
    // instances. Growing a deque at its end leaves its elements in place, where a vector would
    // move them.
    std::deque<std::string> sceneNames;
    std::deque<QoSceneInstance> instances;
    std::vector<QoSceneSpecialEntry> entries;
    QoSceneInstanceInfo info = {0, nullptr, 0};
    QoScene scene = {};
    std::deque<std::vector<uint8_t>> clips;
    ZuboSpecialList specials;
    // Owned by the fixture, as is the sound interface below: SetUp creates both and TearDown
    // deletes them.
    GameAnimSys* sys = nullptr;
    LevelData level{};
    AreaData area{};
    WorldInfo world{};
    GizmoMagicManager* manager = nullptr;
    SoundInterface* si = nullptr;
    // The character Frame uses as the pusher. Tests that need a second one make their own.
    GameObject wren{};
};

TEST_F(GizmoMagicTest, TheKindIsDescribedWithItsFlagsDefaultsAndOutputs) {
    GizmoTypeDesc desc{};
    // Describing the kind also stores the given index in GizKind_Magic, which is checked a few
    // lines down.
    GizmoMagic_Describe(4, &desc);
    EXPECT_STREQ(desc.typeName, "Magic");
    EXPECT_STREQ(desc.prefix, "");
    EXPECT_EQ(desc.word, 0);
    EXPECT_EQ(desc.callbacks.flags, 0x4380u);
    EXPECT_EQ(desc.callbacks.createManager, GizmoMagic_CreateManager);
    EXPECT_EQ(GizKind_Magic, 4);
    // Back to the index from SetUp's registration. Left at 4, it would no longer match the
    // one-entry list the manager was created from.
    GizKind_Magic = 0;
    GizmoMagic* g = GizmoMagic_From(manager->AddGizmo(&world, nullptr, 0, 0));
    ASSERT_NE(g, nullptr);
    EXPECT_FLOAT_EQ(g->useRange, 3.0f);
    EXPECT_EQ(g->fileFlags, 0x800u);
    EXPECT_EQ(g->stackIndex, -1);
    EXPECT_EQ(g->processSample, -1);
    EXPECT_FLOAT_EQ(g->coinSpread, 1.75f);
    EXPECT_FLOAT_EQ(g->extraValue, 0.5f);
    EXPECT_EQ(manager->GetSectionVersion(), 20);
    const char* const names[] = {"AtEnd",
                                 "NotAtStart",
                                 "AtStart",
                                 "StackComplete",
                                 "StackCompleteInOrder",
                                 "Destroyed/Thrown",
                                 "Complete",
                                 "BeingUsed"};
    ASSERT_EQ(g->GetOutputCount(), 8);
    for (int32_t i = 0; i < 8; ++i)
        EXPECT_STREQ(g->GetOutputName(i), names[i]);
    // An index just past the last output gives null, which lets a caller walk the names without
    // knowing their count.
    EXPECT_EQ(g->GetOutputName(8), nullptr);
    EXPECT_EQ(g->GetOutput(2, 0), 1) << "AtStart";
    // The second argument of GetOutput forces an answer: a hidden object reports 0 for a state it
    // is really in, unless the caller passes 1.
    g->SetVisible(0);
    EXPECT_EQ(g->GetOutput(2, 0), 0) << "hidden, unforced";
    EXPECT_EQ(g->GetOutput(2, 1), 1) << "forced";
    // The area flag is read when the defaults are set, so an existing object has to have
    // SetDefaults called again before its coin spread changes from 1.75 to 12.
    area.flags = kAreaFlagVehicle;
    g->SetDefaults();
    EXPECT_FLOAT_EQ(g->coinSpread, 12.0f);
}

TEST_F(GizmoMagicTest, TheSectionRoundTripsAndOlderVersionsReadTheirFields) {
    Scene({"rock"});
    GizmoMagic* g = Magic("rock");
    ASSERT_NE(g, nullptr);
    // The values below differ from the defaults checked in the test above, such as a range of 4
    // against 3 and a stack of 2 against -1, so a field that the loader skipped would show.
    g->position = {1.0f, 2.0f, 3.0f};
    g->returnDelay = 2.0f;
    g->holdTime = 0.5f;
    g->useRange = 4.0f;
    g->fileFlags = 0x4C1;
    g->stackIndex = 2;
    g->orderMask = 0x5;
    g->spareByte = 9;
    static_cast<GizmoMagicObjectData*>(g->animSet->head->extra)->objectFlags = 0x2;
    g->forwardSpeed = 1.5f;
    g->noReturnTime = 6.0f;
    g->coinValue = 25;
    g->coinYaw = 0x4000;
    g->coinOffset = {0.0f, 1.0f, 0.0f};
    g->extraValue = 0.25f;
    // This link holds a name but no resolved object. The save writes an empty name for it, which
    // is why the object read back has no link.
    g->link = new GizmoMagicLink;
    std::snprintf(g->link->name, sizeof g->link->name, "%s", "crate");
    const MagicBytes bytes = MagicWrite([&] { EXPECT_EQ(g->SaveData(nullptr), 1); });

    // Loads the bytes into a new object through the in-memory file source and returns the object
    // with the loader's result. The objects stay in the manager until TearDown, so every call adds
    // one more.
    const auto read = [&](const MagicBytes& b, int32_t version) {
        MagicBytes copy = b;
        copy.push_back(0);
        // The size given is that of the original bytes, so the extra zero lies outside the file
        // and a record cut short really does run out of data.
        g_binFileSource = {kBinFileSourceMemory, copy.data(), int64_t(b.size()), nullptr};
        EXPECT_EQ(BinFileOpen(nullptr, kBinFileRead), 1);
        GizmoMagic* back = GizmoMagic_From(manager->AddGizmo(&world, nullptr, 0, 0));
        const int r = back->LoadData(&world, version);
        BinFileClose();
        return std::make_pair(back, r);
    };
    // The loader's result is 1 or 2 for a record it could read, depending on the version, and 0
    // for one it could not.
    auto [back, r] = read(bytes, 20);
    EXPECT_EQ(r, 1) << "the common part follows";
    EXPECT_STREQ(back->name, "rock");
    EXPECT_FLOAT_EQ(back->position.z, 3.0f);
    EXPECT_FLOAT_EQ(back->holdTime, 0.5f);
    EXPECT_EQ(back->fileFlags, 0x4C1u);
    EXPECT_EQ(back->stackIndex, 2);
    EXPECT_EQ(back->orderMask, 0x5);
    EXPECT_EQ(back->spareByte, 9);
    ASSERT_EQ(back->animSet->objectCount, 1);
    EXPECT_EQ(static_cast<GizmoMagicObjectData*>(back->animSet->head->extra)->objectFlags, 0x2);
    EXPECT_FLOAT_EQ(back->noReturnTime, 6.0f);
    EXPECT_EQ(back->coinValue, 25);
    EXPECT_EQ(back->coinYaw, 0x4000);
    EXPECT_FLOAT_EQ(back->extraValue, 0.25f);
    EXPECT_EQ(back->link, nullptr) << "an unresolved link name is not written";

    // Older records written by hand.
    const auto old = [](int32_t v, uint8_t order, const char* name16) {
        return MagicWrite([=] {
            // From version 18 the name is a string with its own length. Before that it is 16 raw
            // bytes, and the test name fills all of them, leaving no room for a terminator.
            if (v >= 18)
                GizWrite_String("old_magic");
            else
                GizWrite_Bytes(name16, 16);
            const QoVec at = {5.0f, 0.0f, 0.0f};
            GizWrite_Vec3(&at);
            if (v == 1)
                GizWrite_Vec3(&at);
            GizWrite_Float(1.0f);
            if (v >= 8)
                GizWrite_Float(0.0f);
            GizWrite_Float(2.0f);
            // Version 1 alone has these fields, along with a second vector above and a byte below.
            // The loader must step over them or everything that follows is read from the wrong
            // place.
            if (v == 1) {
                GizWrite_Vec3(&at);
                GizWrite_Short(0);
            }
            // These are the file flags. The 0x2 comes back as 0x802 or as 0x2, depending on the
            // version.
            GizWrite_UInt(0x2);
            GizWrite_UChar(1);
            if (v >= 11)
                GizWrite_UChar(order);
            GizWrite_UChar(0);
            if (v == 1)
                GizWrite_UChar(0);
            GameAnimSet_Save(nullptr, nullptr, nullptr);
            GizWrite_Float(1.0f);
            GizWrite_Float(1.0f);
            if (v >= 6)
                GizWrite_Float(0.0f);
            // The 2.0 is the sparkle scale the table expects from version 11 on. Versions 1 and 4
            // lack the field and get 1.0.
            if (v >= 7)
                GizWrite_Float(2.0f);
            if (v >= 3)
                GizWrite_Float(0.0f);
            if (v >= 4) {
                // Version 4 has a number here, which ends up in legacyValue. Later versions have a
                // name instead, and legacyValue stays at -1 for them.
                if (v == 4)
                    GizWrite_Short(7);
                else
                    GizWrite_String("gone");
                GizWrite_Short(3);
                GizWrite_Short(0);
                GizWrite_Short(0);
                GizWrite_Vec3(&at);
            }
            // This is the coin spread. Records older than version 10 keep the default of 1.75.
            if (v >= 10)
                GizWrite_Float(5.0f);
            // Three sample names, of which the first matches a known sample and the others are
            // empty.
            if (v >= 14)
                for (const char* s : {"hum", "", ""})
                    GizWrite_String(s);
            // This is extraValue. Records without it read back as 1.0, not as the 0.5 a new object
            // has.
            if (v >= 17)
                GizWrite_Float(3.0f);
        });
    };
    // The first sample of a fresh interface gets id 0, which is the process sample the table
    // expects from version 15 on.
    Samples({"hum"});
    // Rows sit on both sides of the versions where the meaning of a field changes. In version 11
    // the order byte is a position, so 3 becomes the bit 1 << 2 = 4; in version 12 it is already a
    // mask and stays 3. Up to version 12 the flags gain 0x800, so 0x2 reads as 0x802. Up to
    // version 18 the result is 2, and from 19 it is 1.
    const struct {
        int32_t version;
        uint8_t orderByte;
        int result;
        uint8_t orderMask;
        uint32_t fileFlags;
        float sparkleScale, extraValue;
        int16_t legacy, process;
        const char* name;
    } cases[] = {
        {1, 0, 2, 0, 0x802, 1.0f, 1.0f, -1, -1, "sixteen_chars_ab"},
        {4, 0, 2, 0, 0x802, 1.0f, 1.0f, 7, -1, "sixteen_chars_ab"},
        {11, 3, 2, 4, 0x802, 2.0f, 1.0f, -1, -1, "sixteen_chars_ab"},
        {12, 3, 2, 3, 0x802, 2.0f, 1.0f, -1, -1, "sixteen_chars_ab"},
        {13, 3, 2, 3, 0x2, 2.0f, 1.0f, -1, -1, "sixteen_chars_ab"},
        {14, 0, 2, 0, 0x2, 2.0f, 1.0f, -1, -1, "sixteen_chars_ab"},
        {15, 0, 2, 0, 0x2, 2.0f, 1.0f, -1, 0, "sixteen_chars_ab"},
        {18, 0, 2, 0, 0x2, 2.0f, 3.0f, -1, 0, "old_magic"},
        {19, 0, 1, 0, 0x2, 2.0f, 3.0f, -1, 0, "old_magic"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        auto [o, result] = read(old(c.version, c.orderByte, "sixteen_chars_ab"), c.version);
        EXPECT_EQ(result, c.result);
        EXPECT_STREQ(o->name, c.name) << "16 bytes without a terminator get one";
        EXPECT_FLOAT_EQ(o->position.x, 5.0f);
        EXPECT_EQ(o->orderMask, c.orderMask);
        EXPECT_EQ(o->fileFlags, c.fileFlags);
        EXPECT_FLOAT_EQ(o->sparkleScale, c.sparkleScale);
        EXPECT_FLOAT_EQ(o->extraValue, c.extraValue);
        EXPECT_EQ(o->legacyValue, c.legacy);
        EXPECT_EQ(o->processSample, c.process) << "version 14 keeps no samples";
        EXPECT_FLOAT_EQ(o->coinSpread, c.version >= 10 ? 5.0f : 1.75f);
    }

    // A version-20 link name whose length byte says 255: all of it is read
    // and the record still ends where it should.
    GizmoMagicLink* savedLink = g->link;
    g->link = nullptr;
    MagicBytes longLink = MagicWrite([&] { g->SaveData(nullptr); });
    g->link = savedLink;
    // An empty string takes one byte, its length, and the link name is the last field, so removing
    // one byte removes exactly that name.
    longLink.pop_back();  // the empty link name
    longLink.push_back(255);
    // The 254 letters and the zero after them make up the 255 bytes that the length promises.
    for (int32_t i = 0; i < 254; ++i)
        longLink.push_back(uint8_t('a' + i % 26));
    longLink.push_back(0);
    auto [linked, lr] = read(longLink, 20);
    EXPECT_EQ(lr, 1);
    ASSERT_NE(linked->link, nullptr);
    // The object keeps 31 letters and a terminator. The rest is read from the file and dropped.
    EXPECT_EQ(std::strlen(linked->link->name), 31u);
    EXPECT_EQ(linked->link->name[0], 'a');
    EXPECT_TRUE(linked->runFlags & kMagicRunLinkPending);
    // Cut short inside the name: the record fails instead of reading on.
    MagicBytes cut(longLink.begin(), longLink.end() - 100);
    EXPECT_EQ(read(cut, 20).second, 0);
}

TEST_F(GizmoMagicTest, APushedObjectReachesItsGoalAndALetGoObjectPlaysBack) {
    Scene({"a", "b", "c"});
    GizmoMagic* stays = Magic("a");
    GizmoMagic* returns = Magic("b");
    GizmoMagic* early = Magic("c");
    // The three objects differ in how they are let go: one at its goal without the return flag,
    // one at its goal with it, and one let go halfway.
    returns->fileFlags |= kMagicFileReturns;
    manager->RestoreProgress(&world, nullptr);
    // Ten frames carry both objects to the end of the clip. Neither is claimed after this.
    Frames(10, {stays, returns});
    EXPECT_EQ(Progress(stays), kGameAnimAtEnd);
    EXPECT_EQ(stays->GetOutput(0, 0), 1) << "AtEnd";
    EXPECT_EQ(stays->GetOutput(7, 0), 1) << "BeingUsed";
    // Two frames move the object off its start but not to its end, so letting go should play it
    // back even without the return flag.
    Frames(2, {early});
    EXPECT_NE(Progress(early), kGameAnimAtStart);
    Frames(15);
    EXPECT_EQ(Progress(stays), kGameAnimAtEnd) << "no return delay, no return flag: stays";
    EXPECT_EQ(stays->GetOutput(6, 0), 1) << "Complete";
    EXPECT_EQ(stays->GetOutput(7, 0), 0);
    EXPECT_EQ(Progress(returns), kGameAnimAtStart) << "the return flag: back at once";
    EXPECT_EQ(returns->GetOutput(6, 0), 0) << "a returning object is never complete";
    EXPECT_EQ(Progress(early), kGameAnimAtStart);
    EXPECT_EQ(early->GetOutput(2, 0), 1) << "AtStart";
}

TEST_F(GizmoMagicTest, AStackCompletesInOrderOnlyWhenItsMembersArrivedInOrder) {
    Scene({"s1", "s2", "s3"});
    GizmoMagic* m[3] = {Magic("s1"), Magic("s2"), Magic("s3")};
    for (int32_t i = 0; i < 3; ++i) {
        m[i]->stackIndex = 1;
        // One bit for each place in the order: 1, 2 and 4 for the first, second and third member.
        m[i]->orderMask = uint8_t(1u << i);
    }
    // The numbers are indices into m in the order they are pushed. The second case swaps the first
    // two, so the stack is complete but not in order.
    const struct {
        int32_t order[3];
        int32_t inOrder;
    } cases[] = {{{0, 1, 2}, 1}, {{1, 0, 2}, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.inOrder);
        // The same objects serve both cases, so they go back to their starts first, and
        // RestoreProgress then clears and recounts the stack.
        for (GizmoMagic* g : m)
            GameAnimSet_SnapToStart(g->animSet);
        manager->RestoreProgress(&world, nullptr);
        MagicStack* s = &manager->stacks[1];
        // RestoreProgress fills in the member count from the stack indices, which therefore have
        // to be set before it runs.
        ASSERT_EQ(s->memberCount, 3);
        for (int32_t k = 0; k < 3; ++k) {
            GizmoMagic* g = m[c.order[k]];
            Frames(8, {g});
            EXPECT_EQ(Progress(g), kGameAnimAtEnd);
            // The member list is sorted by arrival: in the second case it becomes s2, s1, s3.
            EXPECT_EQ(s->members[k], g) << "placed on top of the others";
            EXPECT_EQ(g->GetOutput(3, 0), k == 2 ? 1 : 0) << k;
        }
        EXPECT_EQ(s->placedCount, 3);
        EXPECT_FLOAT_EQ(s->liftHeight, 2.0f) << "two unit-high members below the top";
        // Nobody pushes during these frames, which shows that the outputs of a complete stack hold
        // after its last member is let go.
        Frames(3);
        EXPECT_EQ(m[0]->GetOutput(3, 0), 1) << "StackComplete";
        EXPECT_EQ(m[0]->GetOutput(4, 0), c.inOrder) << "StackCompleteInOrder";
    }
}

TEST_F(GizmoMagicTest, TwoMembersOfOneStackCannotMoveInTheSameFrame) {
    Scene({"s1", "s2"});
    GizmoMagic* a = Magic("s1");
    GizmoMagic* b = Magic("s2");
    a->stackIndex = b->stackIndex = 0;
    manager->RestoreProgress(&world, nullptr);
    // Both are claimed in each frame, but the stack lets one member move at a time and the first
    // one wins.
    Frames(2, {a, b});
    // Two frames are too few to reach the end of the clip, so a member counts as placed from the
    // time it starts to move, not from its arrival.
    EXPECT_EQ(manager->stacks[0].placedCount, 1);
    EXPECT_EQ(Progress(b), kGameAnimAtStart) << "its pusher was refused";
}

TEST_F(GizmoMagicTest, CoinsArePaidOnceUnlessTheObjectMaySwitchOnAgain) {
    Scene({"chest"});
    GizmoMagic* g = Magic("chest");
    g->coinValue = 30;
    manager->RestoreProgress(&world, nullptr);
    // First without the flag, then with it. The spawn record is cleared for each case so that the
    // counts start from zero.
    for (const uint32_t again : {0u, uint32_t(kMagicFileCoinsAgain)}) {
        SCOPED_TRACE(again);
        CoinSpawnResetForTests();
        g->runFlags &= ~kMagicRunCoinsPaid;  // a fresh level
        g->fileFlags = (g->fileFlags & ~kMagicFileCoinsAgain) | again;
        // In both rounds the object is pushed home, let go, then switched off and on, which puts
        // it back at its start so that it can be completed a second time.
        for (int32_t round = 0; round < 2; ++round) {
            Frames(20, {g});
            Frames(5);
            g->SetActive(0);
            g->SetActive(1);
            EXPECT_EQ(Progress(g), kGameAnimAtStart) << "switched on: back at its start";
        }
        EXPECT_EQ(CoinSpawn_Record.itemSpawns, again ? 2 : 1);
        // The recorded amount is that of one payment and not a sum: it is 30 after two spawns as
        // well.
        EXPECT_EQ(CoinSpawn_Record.itemAmount, 30);
    }
}

TEST_F(GizmoMagicTest, RestoringProgressTwiceCountsEachMemberOnceAndKeepsTheFlags) {
    Scene({"s1", "s2"});
    GizmoMagic* a = Magic("s1");
    GizmoMagic* b = Magic("s2");
    a->stackIndex = b->stackIndex = 3;
    b->stackIndex = 3;
    manager->RestoreProgress(&world, nullptr);
    Frames(8, {a});
    ASSERT_EQ(manager->stacks[3].placedCount, 1);
    // These flags are set by hand so that the record has something to carry. The placed flag, set
    // by the pushing above, must not survive the restore.
    a->runFlags |= kMagicRunCoinsPaid | kMagicRunDestroyed;
    b->flags &= uint16_t(~kGizmoVisible);
    void* record = manager->CreateProgress(&world);
    ASSERT_NE(record, nullptr);
    manager->StoreProgress(&world, record);
    // A restore starts its count afresh, so the second pass still finds two members and not four.
    // Placement is not brought back: the member placed when the record was stored is not counted.
    for (int32_t pass = 0; pass < 2; ++pass) {
        manager->RestoreProgress(&world, record);
        EXPECT_EQ(manager->stacks[3].memberCount, 2) << pass;
        EXPECT_EQ(manager->stacks[3].placedCount, 0) << pass;
        EXPECT_FLOAT_EQ(manager->stacks[3].liftHeight, 0.0f) << pass;
    }
    EXPECT_TRUE(a->runFlags & kMagicRunCoinsPaid);
    EXPECT_TRUE(a->runFlags & kMagicRunDestroyed);
    EXPECT_FALSE(a->runFlags & kMagicRunPlaced);
    EXPECT_FALSE(b->flags & kGizmoVisible);
    EXPECT_TRUE(b->flags & kGizmoActive);
    // The record belongs to the caller. It comes back as a void pointer, and deleting it needs the
    // real type for its destructor to run.
    delete static_cast<GizmoProgress*>(record);
}

TEST_F(GizmoMagicTest, HitsShatterOrPushObjectsAndBounceOffTheRest) {
    Scene({"glass", "boulder", "plain"});
    GizmoMagic* glass = Magic("glass");
    GizmoMagic* boulder = Magic("boulder");
    GizmoMagic* plain = Magic("plain");
    glass->fileFlags |= kMagicFileShatters;
    boulder->fileFlags |= kMagicFilePushedByHits;
    manager->RestoreProgress(&world, nullptr);
    for (GizmoMagic* g : {glass, boulder, plain})
        g->position = {0.0f, 0.0f, 0.0f};
    // OnHit returns 1 when the hit did something to the object and 0 when it did not.
    EXPECT_EQ(glass->OnHit(-1), 1);
    EXPECT_EQ(glass->GetOutput(5, 0), 1) << "Destroyed/Thrown";
    EXPECT_EQ(Progress(glass), kGameAnimAtEnd);
    EXPECT_FALSE(GameAnimSet_GetVisibleState(glass->animSet));
    EXPECT_EQ(glass->OnHit(-1), 0) << "once destroyed, no more";
    EXPECT_EQ(boulder->OnHit(-1), 1);
    // No one claims the boulder in these frames. The forced-move flag set by the hit carries it to
    // its end.
    Frames(10);
    EXPECT_EQ(Progress(boulder), kGameAnimAtEnd) << "moves home by itself";
    EXPECT_FALSE(boulder->runFlags & kMagicRunForcedMove) << "cleared once complete";
    EXPECT_EQ(plain->OnHit(-1), 0);

    // A swept bolt meets only the plain object: it bounces with sound 62.
    plain->flags |= kGizmoWantsActive;
    manager->SyncActiveList();
    // The sphere is set by hand after the frames have run, so that the bolt meets one of known
    // place and size.
    plain->centre = {0.0f, 0.0f, 0.0f};
    plain->radius = 1.0f;
    // The bolt is at x = 0.5, inside the unit sphere, and flies toward -x. A bounce must turn it
    // to +x, and a value above 0.7 for a unit direction means within about 45 degrees of straight
    // back.
    bolt_test::SentBolt shot({0.5f, 0.0f, 0.0f}, {-1.0f, 0.0f, 0.0f});
    const QoVec points[1] = {{0.5f, 0.0f, 0.0f}};
    EXPECT_EQ(manager->FindSweptTarget(&world, nullptr, points, 1, 0.1f, 0, 0, &shot.bolt, 0, 0),
              1);
    const Bolt* off = shot.Sent();
    ASSERT_NE(off, nullptr);
    EXPECT_GT(off->direction.x, 0.7f) << "back away from the object";
    EXPECT_NE(off->flags & kBoltLiveDeflected, 0u);
    EXPECT_EQ(Sfx_PlayRecord.sound, kGizmoMagicBounceSfx);
}

TEST_F(GizmoMagicTest, TheLevelTextGivesSamplesOnlyWhereNoneIsSet) {
    Scene({"door", "gate"});
    GizmoMagic* door = Magic("door");
    GizmoMagic* gate = Magic("gate");
    Samples({"grind", "thud", "creak"});
    // Stands for a sample the section in the level file has already set, which the text must leave
    // alone.
    gate->completeSample = int16_t(si->FindSample("creak"));
    const char* const text =
        "<magicsfx>\n"
        "processsfx grind\n"  // outside the block
        "magicsfx_start\n"
        "processsfx thud\n"  // no object yet
        "magicname door\n"
        "processsfx nosuch\n"  // not a sample: stays -1
        "processsfx grind\n"
        "processsfx thud\n"  // the first that exists wins
        "magicsfx_end\n"
        "forcesfx_start\n"
        "forcename gate\n"
        "completesfx thud\n"  // the file's sample stays
        "returnsfx creak\n"
        "forcename nobody\n"
        "returnsfx thud\n"
        "forcesfx_end\n"
        "</magicsfx>\n";
    // The reader is given the text without a length and takes that from the world, so it has to be
    // set first.
    world.levelTextLength = int32_t(std::strlen(text));
    EXPECT_EQ(MagicSfx_ReadSection(&world, text), 2);
    EXPECT_EQ(door->processSample, si->FindSample("grind"));
    // The text names no complete sample for the door, so it keeps the value for none.
    EXPECT_EQ(door->completeSample, -1);
    EXPECT_EQ(gate->completeSample, si->FindSample("creak"));
    EXPECT_EQ(gate->returnSample, si->FindSample("creak"));
    EXPECT_EQ(gate->processSample, -1);
    EXPECT_EQ(MagicSfx_ReadSection(&world, "no block here\n"), 0);
    EXPECT_EQ(MagicSfx_ReadSection(&world, nullptr), 0);
}

TEST_F(GizmoMagicTest, TheScriptConditionsReadARealObjectsState) {
    Scene({"bridge"});
    GizmoMagic* g = Magic("bridge");
    manager->RestoreProgress(&world, nullptr);
    GameObject other{};
    EXPECT_EQ(GizmoMagic_CanUse(g), 0) << "not home yet";
    Frames(10, {g});
    EXPECT_EQ(GizmoMagic_IsUsedBy(&wren, g), 1) << "the last pusher";
    EXPECT_EQ(GizmoMagic_IsUsedBy(&other, g), 0);
    EXPECT_TRUE(GizmoMagic_Flags(g) & kGizmoMagicInUse);
    // GizmoMagic_User reads the field directly, so the new user shows at once. The two idle frames
    // that follow drop it.
    g->user = &other;
    EXPECT_EQ(GizmoMagic_User(g), &other);
    Frames(2);
    EXPECT_EQ(GizmoMagic_IsUsedBy(&wren, g), 0);
    EXPECT_FALSE(GizmoMagic_Flags(g) & kGizmoMagicInUse);
    EXPECT_EQ(GizmoMagic_CanUse(g), 1) << "complete: the use test passes";
    // Complete and finished are separate states: reaching the goal does not set the second,
    // SetFinished does.
    EXPECT_EQ(GizmoMagic_IsFinished(g), 0);
    g->SetFinished(1, 0);
    EXPECT_EQ(GizmoMagic_IsFinished(g), 1);
    // A platform carries what stands on one of its bodies.
    static_cast<GizmoMagicObjectData*>(g->animSet->head->extra)->bodyId = 7;
    g->runFlags |= kMagicRunHasBodies;
    // The base of the object lies at its centre less its radius, 1.0 - 0.5 = 0.5. A height of 1.0
    // is above that and carried, 0.2 is below it and not.
    g->centre = {0.0f, 1.0f, 0.0f};
    g->radius = 0.5f;
    EXPECT_TRUE(GizmoMagic_Flags(g) & kGizmoMagicPlatform);
    EXPECT_EQ(GizmoMagic_PlatformCarries(g, 7, 1.0f), 1);
    EXPECT_EQ(GizmoMagic_PlatformCarries(g, 7, 0.2f), 0) << "below its base";
    EXPECT_EQ(GizmoMagic_PlatformCarries(g, 6, 1.0f), 0) << "another body";
}

// Runs without the fixture, so no kind is registered and there is no manager. The functions must
// then report nothing found instead of failing.
TEST(GizmoMagicWithoutKind, ALevelWithoutTheKindHasNoMagicObjects) {
    GizmoMagicResetForTests();
    WorldInfo world{};
    EXPECT_EQ(GizmoMagic_GetManager(&world), nullptr);
    EXPECT_EQ(GizmoMagic_FindByName(&world, "rock"), nullptr);
    world.levelTextLength = 40;
    EXPECT_EQ(MagicSfx_ReadSection(&world, "<magicsfx>\nmagicname rock\n</magicsfx>\n"), 0);
    MagicGizmo_Play(nullptr, 1);
    MagicGizmo_Snap(nullptr, 1);
    // A null object counts as being at its goal, but not as complete.
    EXPECT_EQ(GizmoMagic_IsAtGoal(nullptr), 1);
    EXPECT_EQ(GizmoMagic_IsComplete(nullptr), 0);
}

TEST(GizmoMagicPerm, TheBootStepTakesTwoAlignedHalvesFromTheArena) {
    GizmoMagicResetForTests();
    // The fill of 0xAB makes the zeros checked below prove that the step clears its buffer.
    std::vector<uint8_t> arena(4096, 0xAB);
    // The cursor starts one byte in, to make sure it has to be aligned.
    uintptr_t cursor = reinterpret_cast<uintptr_t>(arena.data()) + 1;
    uintptr_t end = reinterpret_cast<uintptr_t>(arena.data()) + arena.size();
    EXPECT_EQ(GizmoMagic_SparkleRate, 90);
    GizmoMagicManager_InitializePerm(&cursor, &end);
    EXPECT_EQ(GizmoMagic_SparkleRate, 60);
    uint8_t* first = GizmoMagic_TargetBuffer(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(first) % 16, 0u);
    // The 3168 bytes split into halves of 1584, which is 99 * 16, so the second half is aligned
    // whenever the first is.
    EXPECT_EQ(GizmoMagic_TargetBuffer(1), first + 1584);
    EXPECT_EQ(GizmoMagic_TargetBuffer(2), nullptr);
    EXPECT_EQ(cursor, reinterpret_cast<uintptr_t>(first) + 3168);
    EXPECT_EQ(first[0], 0);
    EXPECT_EQ(first[3167], 0);
    // A second arena without room: no buffer, nothing carved.
    uintptr_t small = cursor;
    uintptr_t smallEnd = cursor + 100;
    GizmoMagicManager_InitializePerm(&small, &smallEnd);
    // The failed step also forgets the earlier buffer, so a caller can't go on using the one from
    // the first arena. The cursor passed in is left where it was.
    EXPECT_EQ(GizmoMagic_TargetBuffer(0), nullptr);
    EXPECT_EQ(small, cursor);
    // The kind's globals are reset before the local vector goes away, so that no later test finds
    // a pointer into it.
    GizmoMagicResetForTests();
}

// A character at the origin facing +z, a player with player 0's check
// buffer or a character no player controls (no buffer).
struct MagicAimer {
    explicit MagicAimer(bool player) {
        c.charFlags =
            kCharFlagInUse | kCharFlagActive | (player ? uint32_t(kCharFlagPlayerControlled) : 0u);
        c.playerIndex = player ? 0 : -1;
        c.groundBody = -1;
        // The buffer lives inside this struct, so the aimer must outlive the calls that aim with
        // it. The fixture's reset makes the kind forget it afterwards.
        if (player) {
            uintptr_t cursor = reinterpret_cast<uintptr_t>(perm.data());
            uintptr_t end = cursor + perm.size();
            GizmoMagicManager_InitializePerm(&cursor, &end);
        }
    }
    GameObject c{};
    // The 32 bytes on top leave room for the aligning of the start.
    std::vector<uint8_t> perm = std::vector<uint8_t>(kGizmoMagicTargetBufferBytes + 32);
};

TEST_F(GizmoMagicTest, AimingAtFiftyObjectsCastsOneRayAFrameAndTakesTheNearest) {
    std::vector<const char*> names;
    // Holds the strings whose characters the names point to. As a deque it can grow without moving
    // them.
    std::deque<std::string> keep;
    for (int32_t i = 0; i < 50; ++i)
        names.push_back(keep.emplace_back("aim" + std::to_string(i)).c_str());
    for (const char* n : names)
        Scene({n});
    std::vector<GizmoMagic*> objects;
    for (int32_t i = 0; i < 50; ++i) {
        GizmoMagic* g = Magic(names[size_t(i)]);
        ASSERT_NE(g, nullptr);
        // The depths run from 2.9 down to 2.9 - 2.45 = 0.45, so all fifty lie within the default
        // range of 3.
        g->centre = {0.0f, 0.0f, 2.9f - 0.05f * float(i)};  // the last is the nearest
        objects.push_back(g);
    }
    for (bool player : {false, true}) {
        SCOPED_TRACE(player ? "player" : "no player");
        MagicAimer aimer(player);
        for (int32_t frame = 0; frame < 5; ++frame) {
            // A new frame number for each search, since the limit of one ray holds per frame.
            ++QoFrameCount;
            // The ray count is a running total, so it is the difference across the search that
            // matters.
            const uint32_t before = WorldRayCast_GetCount();
            FindMagicTarget(&world, &aimer.c);
            EXPECT_EQ(WorldRayCast_GetCount() - before, player ? 1u : 0u);
            // The nearest object is found from the first frame on, even though one ray can't have
            // tested all fifty.
            EXPECT_EQ(aimer.c.magicObjectCandidate, objects.back());
        }
    }
}

TEST_F(GizmoMagicTest, ObjectsBehindFarClaimedCompleteOrTypeBoundAreNotAimedAt) {
    Scene({"near", "far"});
    GizmoMagic* nearOne = Magic("near");
    GizmoMagic* farOne = Magic("far");
    ASSERT_TRUE(nearOne && farOne);
    GameObject other{};
    struct Case {
        const char* what;
        std::function<void(GizmoMagic*)> change;
    };
    // Every case spoils the nearer object in one way. Untouched it would be chosen at distance 1,
    // so finding the farther one shows that the change alone rules it out.
    const Case cases[] = {
        {"behind", [](GizmoMagic* g) { g->centre.z = -1.0f; }},
        {"out of range", [](GizmoMagic* g) { g->centre.z = 3.5f; }},
        {"claimed", [&](GizmoMagic* g) { g->user = &other; }},
        {"reserved", [&](GizmoMagic* g) { g->reservedBy = &other; }},
        {"complete", [](GizmoMagic* g) { GameAnimSet_SnapToEnd(g->animSet); }},
        {"type-bound", [](GizmoMagic* g) { g->fileFlags |= kMagicFileNeedsType; }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // Undoes what the previous case did to either object. The flags are replaced as a whole,
        // which also clears the type-bound flag.
        for (GizmoMagic* g : {nearOne, farOne}) {
            GameAnimSet_SnapToStart(g->animSet);
            g->user = g->reservedBy = nullptr;
            g->fileFlags = kMagicFileLineOfSight;
        }
        nearOne->centre = {0.0f, 0.0f, 1.0f};
        farOne->centre = {0.0f, 0.0f, 2.0f};
        k.change(nearOne);
        MagicAimer aimer(false);
        FindMagicTarget(&world, &aimer.c);
        EXPECT_EQ(aimer.c.magicObjectCandidate, farOne);
        // The search leaves its choice as a candidate, and this second step makes it the
        // character's target for the frame, so the order of the two calls matters.
        PickMagicCandidate(&aimer.c);
        EXPECT_EQ(aimer.c.interactFrameTarget, farOne);
        EXPECT_EQ(aimer.c.interactFrameKind, kMagicTargetObject);
    }
}

TEST(InteractMarker, TheRingComesTowardTheCameraAndShrinksBySoMuch) {
    // The camera is a global that other tests share, so its position is saved here and put back at
    // the end.
    const QoVec savedEye = GameCam_Main.eye;
    GameCam_Main.eye = {0.0f, 0.0f, 0.0f};
    const QoVec point = {0.0f, 0.0f, 10.0f};
    // The camera is at the origin. With radius 1 the ring moves from 10 to 9 and shrinks to 9 / 10
    // = 0.9. Radius 20 would carry it past the camera, so it stops at 0.2, and its scale is held
    // at 0.4 instead of falling to 0.02. A point at 0.1 is already nearer than 0.2 and stays put
    // at full size.
    struct Case {
        float radius;
        QoVec point;
        float atZ, scale;
    } cases[] = {
        {1.0f, point, 9.0f, 0.9f},               // by its radius
        {20.0f, point, 0.2f, 0.4f},              // no nearer than 0.2
        {1.0f, {0.0f, 0.0f, 0.1f}, 0.1f, 1.0f},  // too near to move
    };
    for (const Case& c : cases) {
        // Clears the last drawing, so that one ring is counted for each case.
        MagicTargetResetForTests();
        InteractMarker_Draw(&c.point, c.radius, 0, 0.5f, nullptr);
        EXPECT_EQ(InteractMarker_Last.rings, 1);
        EXPECT_NEAR(InteractMarker_Last.at.z, c.atZ, 1e-5f) << c.radius;
        EXPECT_NEAR(InteractMarker_Last.scale, c.scale, 1e-5f) << c.radius;
        EXPECT_FLOAT_EQ(InteractMarker_Last.colour, 0.5f);
    }
    MagicTargetResetForTests();
    InteractMarker_Draw(&point, 1.0f, -1, 1.0f, nullptr);
    EXPECT_EQ(InteractMarker_Last.scale, 0.0f) << "no model, no ring";
    GameCam_Main.eye = savedEye;
    MagicTargetResetForTests();
}

TEST_F(GizmoMagicTest, TheMarkerSitsOnTheShownObjectAndGoesWhenItIsSwitchedOff) {
    Scene({"marked"});
    GizmoMagic* g = Magic("marked");
    ASSERT_NE(g, nullptr);
    g->centre = {1.0f, 2.0f, 3.0f};
    g->radius = 2.0f;
    g->sparkleScale = 0.5f;
    MagicAimer aimer(false);
    GameObject& c = aimer.c;
    c.interaction = g;
    c.interactionKind = kMagicTargetObject;
    InteractMarker_Update(&c, 7);
    EXPECT_EQ(c.aimRadius, 0.0f) << "not shown: nothing moves";
    // A running timer is what makes the marker count as shown. The same call with the timer at
    // zero changed nothing.
    c.torpedoLockTimer = 1.0f;
    InteractMarker_Update(&c, 7);
    EXPECT_FLOAT_EQ(c.aimPoint.z, 3.0f);
    // The object's radius times its sparkle scale times 1.125: 2 * 0.5 * 1.125 = 1.125.
    EXPECT_FLOAT_EQ(c.aimRadius, 2.0f * 0.5f * 1.125f);
    EXPECT_EQ(c.aimMarkerStamp, 7);
    EXPECT_TRUE(g->runFlags & kMagicRunTargeted);
    g->SetActive(0);
    InteractMarker_Update(&c, 8);
    EXPECT_EQ(c.interaction, nullptr) << "an inactive object drops the target";
    // The stamp keeps the 7 of the last update that drew on the object, as the call with 8 dropped
    // the target instead.
    EXPECT_EQ(c.aimMarkerStamp, 7);
}

TEST_F(GizmoMagicTest, AThrownObjectIsGoneForGoodAndWithoutATargetNothingIsThrown) {
    Scene({"rock"});
    GizmoMagic* g = Magic("rock");
    ASSERT_NE(g, nullptr);
    // The throw is recognised by its context id, so the ids have to be assigned before the state
    // is entered or compared.
    CharContextIds_SetAll();
    CharTypeInfo magicType{};
    CharTypeData magicData{};
    magicType.kindFlags = 0x8;  // "magic"
    magicType.gameData = &magicData;
    GameObject chars[2] = {};
    for (GameObject& c : chars) {
        c.charFlags = kCharFlagInUse | kCharFlagActive;
        c.playerIndex = -1;
        c.groundBody = -1;
        c.ctx.contextId = kCharContextNone;
    }
    GameObject& thrower = chars[0];
    thrower.type = &magicType;
    thrower.charFlags |= kCharFlagPlayerControlled;
    thrower.playerIndex = 0;
    // Straight ahead of the thrower, beyond the object at z = 1, so it can be picked as the
    // target.
    chars[1].pos = {0.0f, 0.0f, 8.0f};
    GameObjects = chars;
    for (bool withTarget : {false, true}) {
        SCOPED_TRACE(withTarget ? "a target" : "no target");
        // With a count of 1 the second character is not in the list, which leaves nobody to throw
        // at.
        NumGameObjects = withTarget ? 2 : 1;
        // Both passes use the same object, so visibility, the destroyed flag and the user are put
        // back before each throw.
        g->SetVisible(1);
        g->runFlags &= ~kMagicRunDestroyed;
        g->user = nullptr;  // the manager's frame lets go of it
        g->fileFlags = kMagicFileThrowable;
        g->centre = {0.0f, 0.0f, 1.0f};
        // The 1 starts the throw. The calls in the loop pass 0 and just carry it on.
        MagicThrow_Update(&thrower, 1, 0);
        ASSERT_EQ(thrower.ctx.contextId, CharContextId_MagicThrow);
        EXPECT_EQ(thrower.ctx.ctxTarget, withTarget ? &chars[1] : nullptr);
        int32_t frames = 0;
        // The cap ends the test if the state should fail to finish.
        while (thrower.ctx.contextId == CharContextId_MagicThrow && frames < 100) {
            MagicThrow_Update(&thrower, 0, 0);
            ++frames;
        }
        if (!withTarget) {
            // Sixty frames at a thirtieth of a second make two seconds, with one frame of slack
            // for rounding in the timer.
            EXPECT_NEAR(frames, 60, 1) << "the state ends with its timer";
        }
        // Asked with force, because the thrown object is hidden and would otherwise answer 0.
        EXPECT_EQ(g->GetOutput(5, 1), withTarget ? 1 : 0) << "Destroyed/Thrown";
        EXPECT_EQ((g->flags & kGizmoVisible) != 0, !withTarget);
    }
    // The global list points to the local array, so it has to be reset before the array goes out
    // of scope.
    GameObjectsResetForTests();
    CharContextIdsResetForTests();
}

}  // namespace
