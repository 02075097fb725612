/*
 * Writes a hand-built scene description to bytes, reads it back, builds scenes from it and
 * advances their tracks, checking each result against numbers chosen here. SceneTestFill is the
 * common source: the expected values and the spoiled numbers in the later tests are worked out
 * from its array sizes and indices, so a change there must be followed through them. Bytes go
 * through SceneTestRead into a QoSceneDesc, and QoSceneBuild turns that into a QoScene in an arena
 * or on the fixture's heap. Heap blocks are listed in g_sceneTestBlocks, which serves both as the
 * leak count and as the list of what to free at the end. The track tests skip reading and building
 * and wire up a one-track scene directly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

#include "davade/anim/tests/animwriter.h"
#include "davade/qo3d/qoanimsample.h"
#include "davade/qo3d/qodrawcmd.h"
#include "davade/qo3d/qodrawlist.h"
#include "davade/qo3d/qoscene.h"
#include "davade/qo3d/qoscenedesc.h"
#include "davade/qo3d/qosceneread.h"
#include "davade/qo3d/qotexanimset.h"
#include "davade/qo3d/tests/scene_fixture.h"
#include "davade/qofile/qobufreader.h"

using scene_test::AddName;
using scene_test::Push;

namespace {

// Row 3 holds the translation, so t is the x offset of an otherwise plain identity. Different
// values of t let the tests tell one matrix from another.
QoMtx SceneTestMtx(float t) {
    QoMtx m = {};
    for (int i = 0; i < 4; ++i)
        m.m[i][i] = 1.0f;
    m.m[3][0] = t;
    return m;
}

// One joint with nine channels, all on the same rising ramp. Because the ramp is never flat, a
// track sampled at the wrong time gives other numbers and the matrix comparison in the first test
// notices it. The length of 10 frames is the one SceneTestFill also gives its frame sequence.
std::vector<uint8_t> SceneTestAnim() {
    anim_test::AnimWriter w;
    w.frames = 10;
    w.span = 10;
    anim_test::Joint j;
    std::vector<float> ramp;
    for (int i = 0; i < 16; ++i)
        ramp.push_back(float(i));
    for (int c = 0; c < 9; ++c)
        j.chans.push_back(anim_test::Floats(ramp));
    w.joints = {j};
    return w.Build();
}

// A description that uses every array: two parts, two materials, one mesh,
// a draw list with each relocated code, two instances with tracks (one
// animated, one driven by a frame sequence), statics, a zone, lights and a
// texture-animation set.
void SceneTestFill(QoSceneDesc& d) {
    d.version = 7;
    d.animRate = 2.0f;
    // Names are kept as offsets into one table, and offset 0 means no name: the second material
    // below has name 0 and is built with a null name pointer.
    uint32_t mat = AddName(d, "stone"), door = AddName(d, "Door01"), arr = AddName(d, "path");
    uint32_t part1 = AddName(d, "upper"), loc = AddName(d, "spawn");
    Push(d.parts, QoScenePartDesc{0, 0, 0, 0, 0, 0, 0});
    // Part 1 takes the description's only locator and link, while part 0 has none. Raising part
    // 1's locator count to 2 therefore runs off the table, which a later case relies on.
    Push(d.parts, QoScenePartDesc{part1, 0, 1, 0, 1, 0, 1});
    // The five switches are packed into the record's flags. Here 0, 2 and 4 are on, giving 0x04 |
    // 0x10 | 0x80; the next material has 1 and 3 on, giving 0x08 | 0x20.
    Push(d.materialDescs, QoSceneMtlDesc{mat, 0, {1, 0, 1, 0, 1}, {-1, -1, -1, -1}, {1, 1, 1, 1}});
    Push(d.materialDescs, QoSceneMtlDesc{0, mat, {0, 1, 0, 1, 0}, {0, -1, -1, -1}, {1, 0, 0, 1}});
    Push(d.materials, QoSceneMtlRefDesc{0, 0});
    Push(d.materials, QoSceneMtlRefDesc{1, kQoSceneNone});
    // Three vertices of 12 bytes use up exactly the 36 vertex bytes pushed below. With nothing to
    // spare, a count one too high already reaches outside: 4 vertices would need 48 bytes.
    Push(d.meshes, QoSceneMeshDesc{mat, 7, 12, 3, 0, 3, 0, 0, kQoGeomSkinned, 0, 3});
    for (uint8_t b : {3, 1, 0xFF})
        Push(d.meshBones, b);
    for (int i = 0; i < 36; ++i)
        Push(d.vertexData, uint8_t(i));
    for (uint16_t i : {0, 1, 2})
        Push(d.indexData, i);
    // The part covers two entries, each with a mesh number and a material number. It uses all that
    // is pushed, so a start of 1 instead of 0 would need a third entry.
    Push(d.meshParts, QoSceneMeshPartDesc{0, 0, 2, kQoLevelLit, 0});
    Push(d.meshPartMeshes, uint16_t(0));
    Push(d.meshPartMeshes, uint16_t(0));
    Push(d.meshPartMaterials, uint16_t(1));
    Push(d.meshPartMaterials, uint16_t(0));
    Push(d.matrices, SceneTestMtx(1));
    Push(d.matrices, SceneTestMtx(2));
    QoSceneInstanceDesc inst = {};
    inst.matrix = inst.baseMatrix = SceneTestMtx(5);
    inst.offset = {10, 20, 30};
    inst.name = door;
    inst.flags = kQoInstanceVisible;
    inst.track = 0;
    inst.partSelectFirst = 0, inst.partSelectCount = 2;
    inst.meshPartFirst = 0, inst.meshPartCount = 1;
    Push(d.instances, inst);
    // The same record is altered and pushed again, so the second instance keeps the first one's
    // matrices, offset and mesh part. It differs in name, flags, track and part selection.
    inst.name = 0;
    inst.flags = 0;
    inst.track = 1;
    inst.partSelectCount = 0;
    Push(d.instances, inst);
    // A part-select list has to end with 0. The first instance counts both values; with a count of
    // 1 the end would lie outside its list, and the build refuses that.
    Push(d.partSelects, 1.0f);
    Push(d.partSelects, 0.0f);
    std::vector<uint8_t> anim = SceneTestAnim();
    for (uint8_t b : anim)
        Push(d.animData, b);
    Push(d.anims, QoSceneAnimDesc{0, uint32_t(anim.size())});
    // An animation with no bytes is allowed. The track that names it gets its frames from the
    // table entry instead.
    Push(d.anims, QoSceneAnimDesc{0, 0});
    Push(d.tracks, QoSceneTrackDesc{1, 0, 0, 1, kQoTrackPlaying | kQoTrackLoop, 0, 0});
    // The table number packed into the flags counts from 1, and 0 means none. Number 1 is
    // therefore frameSeqs[0], and number 2 would already be past the table.
    Push(d.tracks, QoSceneTrackDesc{1, 0, 0, 1, kQoTrackPlaying | (1u << kQoTrackTableShift), 1, 1});
    Push(d.frameSeqs, QoSceneFrameSeqDesc{0, 2, 10});
    Push(d.frameKeyTimes, 1.0f);
    Push(d.frameKeyTimes, 4.0f);
    Push(d.frameKeyValues, uint8_t(1));
    Push(d.frameKeyValues, uint8_t(0));
    // Operands are numbers that the build replaces by addresses, choosing the table by the
    // command's code: materials, matrices, lightmaps or draw descriptions. The skip command's 77
    // belongs to no table and comes through as a plain number.
    Push(d.commands, QoSceneCmdDesc{kQoCmdMaterial, kQoCmdKindCall, 1});
    Push(d.commands, QoSceneCmdDesc{kQoCmdWorld, kQoCmdKindCall, 1});
    Push(d.commands, QoSceneCmdDesc{kQoCmdBlockJumpA, kQoCmdKindJump, 2});
    Push(d.commands, QoSceneCmdDesc{kQoCmdLightmapB, kQoCmdKindCall, 0});
    Push(d.commands, QoSceneCmdDesc{kQoCmdDrawMeshFadedB, kQoCmdKindCall, 0});
    Push(d.commands, QoSceneCmdDesc{kQoCmdLayerOpaque, kQoCmdKindSkip, 77});
    Push(d.commands, QoSceneCmdDesc{kQoCmdListEnd, kQoCmdKindEnd, 0});
    Push(d.lightmaps, QoSceneLightmapDesc{5, {1, 2, 3}, {0, 0, 0, 0}, 9});
    Push(d.drawDescs, QoSceneDrawDescDesc{11, 22, 3, 0});
    // The node spans commands 0 to 6, which is the whole list of seven, so a count of 8 is one too
    // many.
    Push(d.nodes, QoSceneNodeDesc{mat, 1, 0, 7});
    Push(d.locators, QoSceneLocatorDesc{loc, SceneTestMtx(3), {4, 5}});
    Push(d.markers, QoSceneMarkerDesc{SceneTestMtx(4), loc, 6});
    Push(d.links, QoSceneLinkDesc{1, 0});
    Push(d.specials, QoSceneSpecialDesc{door, 0});
    Push(d.namedArrays, QoSceneNamedArrayDesc{arr, 2, 0});
    // The named array has 2 elements over these 24 bytes, so 12 bytes each. A count of 3 would
    // need 36.
    for (int i = 0; i < 24; ++i)
        Push(d.namedData, uint8_t(i));
    Push(d.staticCommands, QoSceneCmdDesc{kQoCmdWorld, kQoCmdKindCall, 0});
    Push(d.staticCommands, QoSceneCmdDesc{kQoCmdMaterial, kQoCmdKindCall, 1});
    Push(d.staticLevels, QoSceneStaticLevelDesc{3, 0, 1});
    Push(d.staticMaterialIndices, 1u);
    Push(d.staticCommandIndices, 0u);
    Push(d.staticDistances, 100.0f);
    Push(d.staticDrawDistances, 10.0f);
    // A static object's box takes two vectors, and the number of flags gives the number of
    // objects. One flag and two vectors agree; a second flag would call for four.
    Push(d.staticBounds, QoVec4{0, 0, 0, 1});
    Push(d.staticBounds, QoVec4{1, 1, 1, 0});
    Push(d.staticFlags, uint8_t(1));
    Push(d.zones, QoSceneZoneDesc{0, 1, 0, 1, 1, 2});
    Push(d.zonePlanes, QoVec4{0, 1, 0, -5});
    Push(d.zonePortals, uint16_t(0));
    Push(d.portals, QoScenePortalDesc{{1, 0, 0, 0}, 0, 2, 0, 0, -3, 1});
    Push(d.portalPoints, QoVec{0, 0, 0});
    Push(d.portalPoints, QoVec{0, 1, 0});
    // These 38 words make up one light record, so the build must report one light whose last word,
    // number 37, is 37.
    for (uint32_t i = 0; i < 38; ++i)
        Push(d.lightsA, i);
    d.texAnimVersion = 3;
    QoSceneTexAnimRecDesc rec = {};
    rec.key = 42;
    rec.materials[0] = 0, rec.materials[1] = -1;
    rec.channelFirst = 0, rec.channelCount = 1;
    rec.textureFirst = 0, rec.textureCount = 2;
    rec.kindCounts[1] = 2;
    Push(d.texAnimRecs, rec);
    Push(d.texAnimChannels, QoSceneTexAnimChannelDesc{0, 0, 4, 1, 1, 1});
    Push(d.texAnimTextures, int16_t(7));
    Push(d.texAnimTextures, int16_t(8));
}

// Heap blocks handed out and not yet freed; the fixture frees what is left.
std::vector<void*> g_sceneTestBlocks;
void* SceneTestAlloc(uint32_t size, uint32_t alignment) {
    // The size is rounded up to a multiple of 16, because aligned_alloc traditionally wants a
    // multiple of the alignment: 20 bytes become 32.
    void* p = std::aligned_alloc(alignment, (size + 15) & ~15u);
    g_sceneTestBlocks.push_back(p);
    return p;
}
void SceneTestFree(void* p) {
    // The entry has to leave the list when the block is freed. Otherwise TearDown would free it a
    // second time, or a reused address would stand in the list twice.
    std::erase(g_sceneTestBlocks, p);
    std::free(p);
}

// Reads a file body from memory into the description.
int32_t SceneTestRead(std::vector<uint8_t>& bytes, QoSceneDesc* d, const QoAllocator* a) {
    QoBufReader r;
    QoBufReaderInit(&r, 0, nullptr);
    // The reader walks the vector's own storage, so the vector must not be resized during the
    // read. An empty vector gives 0 unread bytes, and the read then has to return 0.
    r.cursor = bytes.data();
    r.unread = uint32_t(bytes.size());
    return QoSceneReadBody(&r, d, a);
}

class SceneTest : public ::testing::Test {
protected:
    // Tests change process-wide state, such as the animation override, without putting it back
    // themselves. Both modules are therefore reset before and after each test.
    void SetUp() override {
        QoSceneResetForTests();
        QoTexAnimResetForTests();
    }
    void TearDown() override {
        for (void* p : g_sceneTestBlocks)
            std::free(p);
        g_sceneTestBlocks.clear();
        QoSceneResetForTests();
        QoTexAnimResetForTests();
    }
    QoAllocator heap = QoAllocatorCallbacks(SceneTestAlloc, SceneTestFree);
};

TEST_F(SceneTest, AWrittenSceneIsReadBuiltAndAnimated) {
    QoSceneDesc written;
    SceneTestFill(written);
    std::vector<uint8_t> bytes = scene_test::WriteScene(written);
    QoSceneDesc d;
    ASSERT_EQ(SceneTestRead(bytes, &d, &heap), 1);
    EXPECT_EQ(d.version, 7u);
    EXPECT_EQ(d.commands.Count(), 7u);
    EXPECT_EQ(d.instances[0].offset.y, 20.0f);

    std::vector<uint8_t> arena(1 << 16);
    // Mode 0 builds into the arena and mode 1 on the heap, both from the same description. The
    // second pass also shows that building and animating the first scene left the description
    // usable.
    for (int mode = 0; mode < 2; ++mode) {
        SCOPED_TRACE(mode);
        uintptr_t cursor = uintptr_t(arena.data());
        QoAllocator bump = QoAllocatorArena(&cursor, uintptr_t(arena.data() + arena.size()));
        QoScene* s = QoSceneBuild(&d, mode ? &heap : &bump);
        ASSERT_NE(s, nullptr);
        // The built scene has the current version, whatever the description said; the 7 from the
        // file stays in the description.
        EXPECT_EQ(s->version, kQoSceneVersion);
        EXPECT_EQ(s->firstPart, s);
        EXPECT_EQ(s->partIndex, 0);
        QoScene* p1 = s->nextPart;
        ASSERT_NE(p1, nullptr);
        EXPECT_EQ(p1->nextPart, nullptr);
        EXPECT_EQ(p1->partIndex, 1);
        EXPECT_EQ(p1->firstPart, s);
        // The parts share one draw block and one material table. Only such things as names,
        // locators and links belong to a part.
        EXPECT_EQ(p1->draw, s->draw);
        EXPECT_EQ(p1->materials, s->materials);
        EXPECT_STREQ(p1->partName, "upper");
        ASSERT_EQ(p1->locatorCount, 1);
        EXPECT_STREQ(p1->locators[0].name, "spawn");
        EXPECT_EQ(p1->locators[0].bytes[1], 5);
        EXPECT_EQ(p1->links[0].from, &s->draw->instances[1]);
        EXPECT_EQ(s->locatorCount, 0);

        // Materials: records with packed switches, material nodes.
        ASSERT_EQ(s->materialCount, 2);
        EXPECT_EQ(s->materialRecords[0]->flags, 0x04u | 0x10u | 0x80u);
        EXPECT_EQ(s->materialRecords[1]->flags, 0x08u | 0x20u);
        EXPECT_EQ(s->materialRecords[1]->name, nullptr);
        EXPECT_STREQ(s->materialRecords[1]->shader, "stone");
        EXPECT_EQ(s->materialNodes[0], &s->draw->nodes[0]);
        EXPECT_EQ(s->materialNodes[1], nullptr);

        // The draw list's relocations.
        QoSceneDrawBlock* dr = s->draw;
        QoDrawCmd* c = dr->commands;
        EXPECT_EQ(c[0].data, s->materials[1]);
        EXPECT_EQ(c[1].data, &dr->matrices[1]);
        EXPECT_EQ(c[2].data, &c[4]);  // two entries after the command
        EXPECT_EQ(c[3].data, &dr->lightmaps[0]);
        EXPECT_EQ(dr->lightmaps[0].word, 9);
        auto* rec = static_cast<const QoSceneDrawRecord*>(c[4].data);
        EXPECT_EQ(rec->second, 22u);
        EXPECT_EQ(rec->first, 11u);
        EXPECT_EQ(rec->data, &dr->meshes[0]);
        EXPECT_EQ(c[5].data, reinterpret_cast<void*>(uintptr_t(77)));
        EXPECT_EQ(dr->nodes[0].refs[1].draw, dr);
        EXPECT_EQ(dr->visibilityBytes, 16);
        EXPECT_EQ(dr->meshes[0].indices[2], 2);
        EXPECT_EQ(dr->meshParts[0].materials[0], 1);
        EXPECT_EQ(dr->meshParts[0].flags, kQoLevelLit);
        ASSERT_NE(dr->meshParts[0].meshes, nullptr);
        EXPECT_EQ(QoSceneLevelMesh(&dr->meshParts[0], 1), 0);
        EXPECT_EQ(dr->meshes[0].kind, kQoGeomSkinned);
        EXPECT_EQ(dr->meshes[0].boneCount, 3u);
        EXPECT_EQ(dr->meshes[0].bones[1], 1);

        // Instances, specials, named arrays, statics, zones, lights, set.
        EXPECT_STREQ(dr->instances[0].name, "Door01");
        // The instance points at its track's matrix rather than holding a copy, so updating the
        // track moves the instance at once. The track's storage has to live as long as the draw
        // block.
        EXPECT_EQ(dr->instances[0].anim, &s->tracks[0].mtx);
        EXPECT_EQ(dr->instances[1].visibilityIndex, 1);
        EXPECT_EQ(s->specials[0].instance, &dr->instances[0]);
        EXPECT_EQ(s->namedArrays[0].count, 2);
        EXPECT_EQ(s->namedArrays[0].elementSize, 12);
        EXPECT_STREQ(s->namedArrays[0].name, "path");
        EXPECT_EQ(s->instanceInfo->visibility[0], 1);
        EXPECT_EQ(dr->statics.levels[0].lightmap, 3);
        EXPECT_EQ(dr->statics.objectCount, 1);
        EXPECT_EQ(dr->statics.commands[0].data, &dr->matrices[0]);
        EXPECT_EQ(dr->statics.commands[1].data, s->materials[1]);
        EXPECT_EQ(dr->portals[0].group, -3);
        EXPECT_EQ(dr->zones[0].level, 2);
        EXPECT_EQ(dr->lightACount, 1);
        EXPECT_EQ(dr->lightsA[0].words[37], 37u);
        ASSERT_NE(s->texAnimSet, nullptr);
        EXPECT_EQ(s->texAnimSet->version, 3);
        EXPECT_EQ(s->texAnimSet->records[0].key, 42u);
        EXPECT_EQ(s->texAnimSet->records[0].textures[1], 8);

        // Animation: version 10 uses the scene's rate of 2.
        QoSceneUpdateAnims(s, 1.0f);
        // The track starts at 1 and moves by the step times its own rate and the scene's rate: 1 +
        // 1 * 1 * 2 = 3.
        EXPECT_FLOAT_EQ(s->tracks[0].time, 3.0f);
        QoMtx expect;
        float fade = 1.0f;
        QoAnimJointSampleSimple(s->anims[0], 0, 3.0f, &expect, &fade);
        // The instance's offset is added to the sampled translation in row 3, so the track's
        // matrix is the plain sample moved by (10, 20, 30).
        expect.m[3][0] += 10, expect.m[3][1] += 20, expect.m[3][2] += 30;
        for (int k = 0; k < 16; ++k)
            EXPECT_FLOAT_EQ(s->tracks[0].mtx.m[k / 4][k % 4], expect.m[k / 4][k % 4]) << k;
        // The fade: 1 clears the fading bit, anything else sets it with the level.
        uint32_t fading = dr->instances[0].flags & (kQoInstanceFading | kQoInstanceFadeMask);
        // The level is the fade held to 0..1 and scaled to a byte, so a fade of 0.2 would be
        // stored as 51.
        if (fade == 1.0f)
            EXPECT_EQ(fading, 0u);
        else
            EXPECT_EQ(fading, kQoInstanceFading | uint32_t(std::fmin(std::fmax(fade, 0.0f), 1.0f) * 255.0f)
                                                      << kQoInstanceFadeShift);
        // The frame-sequence track shows its instance at key 0 (frame 3)
        // and hides it at key 1 (frame 5).
        EXPECT_EQ(dr->instances[1].flags & kQoInstanceVisible, kQoInstanceVisible);
        // The texture animation runs on the scene's rate as well: 0 + 1 * 2 = 2.
        EXPECT_EQ(s->texAnimSet->records[0].time, 2.0f);
        QoSceneUpdateAnims(s, 1.0f);
        EXPECT_EQ(dr->instances[1].flags & kQoInstanceVisible, 0u);
        EXPECT_EQ((s->tracks[1].flags & kQoTrackSeqMask) >> kQoTrackSeqShift, 1u);
        // A stopped track at the frame it last showed is not evaluated again.
        dr->instances[0].flags &= ~(kQoInstanceFading | kQoInstanceFadeMask);
        // The bit is set by hand as a mark. It stays only if the update leaves this instance's
        // fade alone.
        dr->instances[0].flags |= kQoInstanceFading;
        s->tracks[0].flags &= ~kQoTrackPlaying;
        s->tracks[0].lastTime = 0.0f;  // the same frame again is not evaluated
        s->tracks[0].time = 0.0f;
        QoSceneUpdateAnims(s, 1.0f);
        EXPECT_EQ(dr->instances[0].flags & kQoInstanceFading, kQoInstanceFading);
    }
    QoSceneDescFree(&d);
    QoSceneDescFree(&written);
    EXPECT_EQ(d.commands.Count(), 0u);
}

}  // namespace

namespace {

// Builds the description into an arena followed by guard bytes; the guard
// must survive whatever the build does.
QoScene* SceneTestBuildGuarded(QoSceneDesc& d, std::vector<uint8_t>& arena, size_t size) {
    // The arena is refilled on every call, so a scene returned earlier is no longer valid after
    // the next one. The fill is not zero, which means that a build cannot count on zeroed memory.
    // The build is told only about the first `size` bytes; the 64 after them are the guard.
    arena.assign(size + 64, 0xA5);
    uintptr_t cursor = uintptr_t(arena.data());
    QoAllocator bump = QoAllocatorArena(&cursor, uintptr_t(arena.data() + size));
    QoScene* s = QoSceneBuild(&d, &bump);
    for (size_t i = size; i < arena.size(); ++i)
        EXPECT_EQ(arena[i], 0xA5) << "written past the arena end at " << i - size;
    EXPECT_LE(cursor, uintptr_t(arena.data() + size));
    return s;
}

TEST_F(SceneTest, EveryBadNumberFailsTheBuild) {
    // Each case changes one number in a description that is otherwise good, and the text names the
    // case when a check fails.
    struct Case {
        const char* what;
        std::function<void(QoSceneDesc&)> spoil;
    };
    // Most values sit just past their limit. The jump is command 2 of 7, so an operand of 5 gives
    // 2 + 5 = 7, one past the last entry, and 0 would jump to itself. An index value of 3 is
    // outside a mesh with vertices 0 to 2. Changing the sizes in SceneTestFill can turn such a
    // value into a valid one.
    const Case cases[] = {
        {"material operand", [](QoSceneDesc& d) { d.commands[0].operand = 2; }},
        {"matrix operand", [](QoSceneDesc& d) { d.commands[1].operand = 2; }},
        {"jump past the list", [](QoSceneDesc& d) { d.commands[2].operand = 5; }},
        {"jump to itself", [](QoSceneDesc& d) { d.commands[2].operand = 0; }},
        {"lightmap operand", [](QoSceneDesc& d) { d.commands[3].operand = 1; }},
        {"draw description operand", [](QoSceneDesc& d) { d.commands[4].operand = 1; }},
        {"call with a plain operand", [](QoSceneDesc& d) { d.commands[5].kind = kQoCmdKindCall; }},
        {"jump on a material", [](QoSceneDesc& d) { d.commands[0].kind = kQoCmdKindJump; }},
        {"list without an end", [](QoSceneDesc& d) { d.commands[6].kind = kQoCmdKindSkip; }},
        {"name offset", [](QoSceneDesc& d) { d.instances[0].name = d.names.Count(); }},
        {"node commands", [](QoSceneDesc& d) { d.nodes[0].commandCount = 8; }},
        {"track instance", [](QoSceneDesc& d) { d.tracks[0].instance = 2; }},
        {"track animation", [](QoSceneDesc& d) { d.tracks[0].anim = 2; }},
        {"frame-table entry",
         [](QoSceneDesc& d) { d.tracks[1].flags += 1u << kQoTrackTableShift; }},
        {"frame keys", [](QoSceneDesc& d) { d.frameSeqs[0].keyFirst = 1; }},
        {"instance track", [](QoSceneDesc& d) { d.instances[1].track = 2; }},
        {"part-select list unterminated",
         [](QoSceneDesc& d) { d.instances[0].partSelectCount = 1; }},
        {"animation bytes", [](QoSceneDesc& d) { d.anims[0].size += 1; }},
        {"animation refused", [](QoSceneDesc& d) { d.animData[3] ^= 0xFF; }},
        {"mesh vertices", [](QoSceneDesc& d) { d.meshes[0].vertexCount = 4; }},
        {"mesh index value", [](QoSceneDesc& d) { d.indexData[2] = 3; }},
        {"mesh-part material", [](QoSceneDesc& d) { d.meshPartMaterials[0] = 2; }},
        {"mesh bones", [](QoSceneDesc& d) { d.meshes[0].boneCount = 4; }},
        {"mesh kind", [](QoSceneDesc& d) { d.meshes[0].kind = 256; }},
        {"mesh-part meshes", [](QoSceneDesc& d) { d.meshParts[0].partFirst = 1; }},
        {"mesh-part mesh", [](QoSceneDesc& d) { d.meshPartMeshes[1] = 1; }},
        {"mesh-part flags", [](QoSceneDesc& d) { d.meshParts[0].flags = 0x10000; }},
        {"material description", [](QoSceneDesc& d) { d.materials[1].description = 2; }},
        {"material node", [](QoSceneDesc& d) { d.materials[0].node = 1; }},
        {"part locators", [](QoSceneDesc& d) { d.parts[1].locatorCount = 2; }},
        {"link instance", [](QoSceneDesc& d) { d.links[0].to = 2; }},
        {"special instance", [](QoSceneDesc& d) { d.specials[0].instance = 5; }},
        {"named-array bytes", [](QoSceneDesc& d) { d.namedArrays[0].count = 3; }},
        {"static material", [](QoSceneDesc& d) { d.staticMaterialIndices[0] = 2; }},
        {"static command operand", [](QoSceneDesc& d) { d.staticCommands[1].operand = 2; }},
        {"static boxes",
         [](QoSceneDesc& d) { d.staticFlags[0] = 1, Push(d.staticFlags, uint8_t(0)); }},
        {"zone portal", [](QoSceneDesc& d) { d.zonePortals[0] = 1; }},
        {"portal zone", [](QoSceneDesc& d) { d.portals[0].zoneFront = 1; }},
        {"portal group", [](QoSceneDesc& d) { d.portals[0].group = 200; }},
        {"texture-animation channels", [](QoSceneDesc& d) { d.texAnimRecs[0].channelCount = 2; }},
        {"texture-animation kind", [](QoSceneDesc& d) { d.texAnimChannels[0].kind = 19; }},
    };
    std::vector<uint8_t> arena;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QoSceneDesc d;
        SceneTestFill(d);
        // The unspoiled description has to build first; only then does the failure below belong to
        // the changed number.
        ASSERT_NE(SceneTestBuildGuarded(d, arena, 1 << 16), nullptr);
        c.spoil(d);
        EXPECT_EQ(SceneTestBuildGuarded(d, arena, 1 << 16), nullptr);
        // The count is taken just before the heap build, so blocks left by anything earlier do not
        // disturb the comparison.
        size_t live = g_sceneTestBlocks.size();
        EXPECT_EQ(QoSceneBuild(&d, &heap), nullptr);
        EXPECT_EQ(g_sceneTestBlocks.size(), live);  // a failed build frees its blocks
        QoSceneDescFree(&d);
    }
}

TEST_F(SceneTest, ASmallArenaFailsWithoutWritingPastItsEnd) {
    QoSceneDesc d;
    SceneTestFill(d);
    std::vector<uint8_t> arena;
    size_t need = 0;
    // Growing the arena in steps of 16 moves the point where memory runs out through the whole
    // build, and the guard is checked at each size. The first size that works ends the loop, and
    // it must not be 0.
    for (size_t size = 0; size < (1 << 16); size += 16) {
        QoScene* s = SceneTestBuildGuarded(d, arena, size);
        if (s) {
            need = size;
            break;
        }
    }
    EXPECT_GT(need, 0u);
    QoSceneDescFree(&d);
}

TEST_F(SceneTest, TheReaderRefusesDamagedFiles) {
    QoSceneDesc written;
    SceneTestFill(written);
    std::vector<uint8_t> bytes = scene_test::WriteScene(written);
    QoSceneDescFree(&written);
    // Every cut of the file fails; so does a wrong tag or a huge count.
    for (size_t cut = 0; cut < bytes.size(); cut += 7) {
        // A step of 7 makes the cuts fall at every offset within a four-byte word: 0, 7, 14 and 21
        // leave 0, 3, 2 and 1. The cut at 0 is the empty file.
        std::vector<uint8_t> part(bytes.begin(), bytes.begin() + cut);
        QoSceneDesc d;
        EXPECT_EQ(SceneTestRead(part, &d, &heap), 0) << cut;
        QoSceneDescFree(&d);
    }
    std::vector<uint8_t> bad = bytes;
    bad[0] = 'X';
    QoSceneDesc d1;
    EXPECT_EQ(SceneTestRead(bad, &d1, &heap), 0);
    QoSceneDescFree(&d1);
    bad = bytes;
    bad[16] = 0x7F;  // the name table's size
    QoSceneDesc d2;
    EXPECT_EQ(SceneTestRead(bad, &d2, &heap), 0);
    QoSceneDescFree(&d2);

    // The least load: read and build into one arena.
    std::vector<uint8_t> arena(1 << 17);
    // The description and the scene built from it both go into this arena, and the scene still
    // points to the description afterwards. The arena must therefore outlive every use of the
    // scene.
    uintptr_t cursor = uintptr_t(arena.data());
    QoBufReader r;
    QoBufReaderInit(&r, 0, nullptr);
    r.cursor = bytes.data();
    r.unread = uint32_t(bytes.size());
    QoScene* s = QoSceneLoad(&r, &cursor, uintptr_t(arena.data() + arena.size()));
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(s->specials[0].name, "Door01");
    EXPECT_EQ(s->description->version, 7u);
}

// A scene of one track over a frame sequence of `frames` frames.
struct SceneTestTrackScene {
    // The scene points into the object's own members, so an object of this type must be used where
    // it was made; a copy would still point at the first one.
    const void* anims[1] = {nullptr};
    float times[1] = {1.0f};
    uint8_t values[1] = {1};
    QoSceneFrameSeq seq = {1, 10, times, values};
    QoSceneTrack track = {};
    QoScene scene = {};
    explicit SceneTestTrackScene(uint32_t flags, float time, float rate = 1.0f) {
        track.rate = rate;
        track.time = time;
        // Table number 1 selects the single sequence. Instance 0xFFFF means that the track moves
        // no instance, and a last time of -1 matches no frame, so the first update is evaluated.
        track.flags = flags | (1u << kQoTrackTableShift);
        track.instanceIndex = 0xFFFF;
        track.lastTime = -1.0f;
        scene.anims = anims;
        scene.animCount = 1;
        scene.tracks = &track;
        scene.trackCount = 1;
        scene.frameTable = &seq;
        scene.frameTableCount = 1;
        // The scene's own rate is not set here, and the expected times in the tests count on it
        // acting as 1.
        scene.version = kQoSceneVersion;
    }
};

TEST_F(SceneTest, TracksLoopStopHoldAndPlayBackwards) {
    struct Case {
        const char* what;
        uint32_t flags;
        float time, rate, holdTime, dt;
        float wantTime;
        bool wantPlaying;
        float wantFrame;
        // By default a case expects the held bit to be clear afterwards, so only the case that
        // stays held sets this.
        bool wantHeld = false;
    };
    const uint32_t play = kQoTrackPlaying;
    // Frames run from 1 to 10, so a loop wraps by 9: 10 + 2.5 = 12.5 becomes 3.5, and 1 - 0.5 =
    // 0.5 becomes 9.5. Without the loop the time stops at 10 or 1 and playing ends. Backwards, the
    // time still rises to 3 but the frame shown is 11 - 3 = 8. A hold of 5 ends at 4.5 + 1 = 5.5
    // and carries the rest on from frame 1, giving 1.5.
    const Case cases[] = {
        {"loop past the end", play | kQoTrackLoop, 10.0f, 1, 0, 2.5f, 3.5f, true, 3.5f},
        {"loop below frame 1", play | kQoTrackLoop, 1.0f, -1, 0, 0.5f, 9.5f, true, 9.5f},
        {"stop at the end", play, 9.0f, 1, 0, 3.0f, 10.0f, false, 10.0f},
        {"stop below frame 1", play, 1.5f, -1, 0, 1.0f, 1.0f, false, 1.0f},
        {"backwards", play | kQoTrackBackwards, 2.0f, 1, 0, 1.0f, 3.0f, true, 8.0f},
        {"held", play | kQoTrackHeld, 1.0f, 1, 5, 1.0f, 2.0f, true, 2.0f, true},
        {"hold ends", play | kQoTrackHeld, 4.5f, 1, 5, 1.0f, 1.5f, true, 1.5f},
        {"not playing", 0, 4.0f, 1, 0, 1.0f, 4.0f, false, 4.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SceneTestTrackScene t(c.flags, c.time, c.rate);
        t.track.holdTime = c.holdTime;
        EXPECT_EQ(QoSceneUpdateAnims(&t.scene, c.dt), &t.scene);
        EXPECT_FLOAT_EQ(t.track.time, c.wantTime);
        EXPECT_EQ((t.track.flags & kQoTrackPlaying) != 0, c.wantPlaying);
        // The last time holds the frame that was shown, not the track's clock; the two differ in
        // the backwards case.
        EXPECT_FLOAT_EQ(t.track.lastTime, c.wantFrame);
        EXPECT_EQ((t.track.flags & kQoTrackHeld) != 0, c.wantHeld);
    }
}

TEST_F(SceneTest, RatesOverrideAndSkippedTracks) {
    // Version 5 ignores its own rate; version 6 uses it.
    for (int32_t version : {5, 6}) {
        SceneTestTrackScene t(kQoTrackPlaying, 1.0f);
        t.scene.version = version;
        t.scene.animRate = 2.0f;
        // With a step of 1, version 5 gives 1 + 1 = 2 and version 6 gives 1 + 2 = 3.
        QoSceneUpdateAnims(&t.scene, 1.0f);
        EXPECT_FLOAT_EQ(t.track.time, version == 5 ? 2.0f : 3.0f);
    }
    // The override drives tracks, not the texture-animation set.
    QoTexAnimChannel channel = {};
    QoTexAnimRec rec = {};
    rec.channels = &channel;
    QoTexAnimSet set = {};
    set.version = 3;
    set.recordCount = 1;
    set.records = &rec;
    SceneTestTrackScene t(kQoTrackPlaying, 1.0f);
    t.scene.texAnimSet = &set;
    QoSceneSetAnimOverride(3.0f);
    QoSceneUpdateAnims(&t.scene, 1.0f);
    // The override of 3 takes the track from 1 to 4, while the texture record moves only by the
    // step itself, from 0 to 1.
    EXPECT_FLOAT_EQ(t.track.time, 4.0f);
    EXPECT_FLOAT_EQ(rec.time, 1.0f);

    // A track whose instance takes no part in animation, or whose table
    // entry is missing and whose instance is hidden, stays where it is.
    QoSceneInstance inst[1] = {};
    QoSceneDrawBlock draw = {};
    draw.instances = inst;
    draw.instanceCount = 1;
    // The override of 3 is still in force, so this track would reach 5 if it were advanced.
    // Staying at 2 shows that it was passed over.
    SceneTestTrackScene u(kQoTrackPlaying, 2.0f);
    u.scene.draw = &draw;
    u.track.instanceIndex = 0;
    inst[0].flags = kQoInstanceFlag15 | kQoInstanceVisible;
    QoSceneUpdateAnims(&u.scene, 1.0f);
    EXPECT_FLOAT_EQ(u.track.time, 2.0f);
    inst[0].flags = 0;
    // Clearing all ten bits of the table number leaves 0, which means no entry.
    u.track.flags &= ~(0x3FFu << kQoTrackTableShift);
    QoSceneUpdateAnims(&u.scene, 1.0f);
    EXPECT_FLOAT_EQ(u.track.time, 2.0f);
    EXPECT_EQ(QoSceneUpdateAnims(nullptr, 1.0f), nullptr);
}

}  // namespace
