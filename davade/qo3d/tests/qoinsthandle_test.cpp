/*
 * Checks the handles that name one instance in a scene, and the scene data reached through them:
 * matrices, visibility, layers, materials, tracks, curves and animation clips. A handle holds a
 * scene, an entry and an instance, and calls go from the instance through its indices into tables
 * the scene points at. Most tests therefore build small tables on the stack, hang them on the
 * scene and change one field at a time to reach the fallbacks. Missing tables and indices out of
 * range answer a neutral value such as null, 0 or -1.
 */
#include "davade/qo3d/qoinsthandle.h"

#include "davade/anim/tests/animwriter.h"

#include "davade/qo3d/qoscene.h"
#include "davade/qo3d/qotexanimset.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// A scene of two instances with a handle on the first. The draw block and the handle point into
// the fixture's own members, so a test may change an instance directly and see it through the
// handle. Base matrices start at x 10 and 11, and each instance's visibility index is its place in
// the array.
struct SpecialHandles : ::testing::Test {
    void SetUp() override {
        QoSpecialHandlesResetForTests();
        for (int i = 0; i < 2; ++i) {
            instances[i] = QoSceneInstance{};
            instances[i].baseMatrix.m[3][0] = float(10 + i);
            instances[i].visibilityIndex = i;
        }
        scene.instanceInfo = nullptr;
        draw.instances = instances;
        draw.instanceCount = 2;
        scene.draw = &draw;
        handle = QoHSpecial{&scene, nullptr, &instances[0]};
    }
    void TearDown() override { QoSpecialHandlesResetForTests(); }

    QoScene scene = {};
    QoSceneDrawBlock draw = {};
    QoSceneInstance instances[2];
    QoHSpecial handle;
};

TEST_F(SpecialHandles, MatricesFollowTheAnimationRecordWhenOneIsSet) {
    QoMtx animated = {};
    animated.m[3][0] = 5.0f;
    // Without an animation record (0 or -1) the matrix is the instance's
    // own, the one QoSpecialSetMtx writes: a get answers the last set.
    QoMtx placed = {};
    placed.m[3][1] = 7.0f;
    // Both 0 and all bits set mean that no animation record is there, so the pointer must be
    // tested against both before it is followed.
    for (uintptr_t unset : {uintptr_t(0), ~uintptr_t(0)}) {
        instances[0].anim = reinterpret_cast<const QoMtx*>(unset);
        QoSpecialSetMtx(&handle, &placed);
        const QoMtx* got = QoSpecialGetMtx(&handle);
        ASSERT_NE(got, nullptr);
        EXPECT_EQ(got->m[3][1], placed.m[3][1]);
        EXPECT_EQ(QoSpecialGetPos(&handle)[1], placed.m[3][1]);
        EXPECT_EQ(instances[0].baseMatrix.m[3][1], 0.0f);  // the instance's own matrix only
        EXPECT_EQ(QoSpecialGetAnim(&handle), nullptr);
        EXPECT_EQ(QoSpecialHasAnim(&handle), 0);
        // The second round sets 8 instead of 7, so it cannot pass on the matrix left by the first.
        placed.m[3][1] += 1.0f;
    }
    instances[0].anim = &animated;
    // With a record set, the get answers the record's own address instead of the instance's
    // matrix. The base matrix stays reachable through its own call.
    EXPECT_EQ(QoSpecialGetMtx(&handle), &animated);
    EXPECT_EQ(QoSpecialHasAnim(&handle), 1);
    EXPECT_EQ(QoSpecialGetBaseMtx(&handle), &instances[0].baseMatrix);

    // Null handles and handles without an instance answer nothing.
    QoHSpecial empty = {&scene, nullptr, nullptr};
    EXPECT_EQ(QoSpecialExists(&empty), 0);
    EXPECT_EQ(QoSpecialGetMtx(&empty), nullptr);
    EXPECT_EQ(QoSpecialGetIndex(&empty), -1);
    EXPECT_EQ(QoSpecialGetLayer(&empty), -1);
    QoSpecialSetLayer(&empty, 3);  // nothing to set
    EXPECT_EQ(QoSpecialGetLayer(&handle), 0);
    QoSpecialSetLayer(&handle, 0x105);
    EXPECT_EQ(QoSpecialGetLayer(&handle), 5) << "a byte";
    EXPECT_EQ(instances[1].layer, 0) << "only the handle's instance";
    EXPECT_EQ(QoSpecialSetVisible(nullptr, 1, 0), nullptr);
    // Two handles without an instance do not count as the same, even when they are one and the
    // same handle.
    EXPECT_EQ(QoSpecialIsSame(&empty, &empty), 0);
    EXPECT_EQ(QoSpecialIsSame(&handle, &handle), 1);
    QoSpecialNextInstance(&handle);
    EXPECT_EQ(QoSpecialGetIndex(&handle), 1);
    QoSpecialNextInstance(&handle);  // past the last instance
    EXPECT_EQ(handle.instance, nullptr);
    QoSpecialNextInstance(&handle);
    EXPECT_EQ(handle.instance, nullptr);
    // Stepping works by place in the scene's array. An instance from elsewhere has no place there,
    // so the handle ends up empty instead of moving to a neighbour in memory.
    QoSceneInstance elsewhere = {};
    handle.instance = &elsewhere;  // not in the scene's array
    QoSpecialNextInstance(&handle);
    EXPECT_EQ(handle.instance, nullptr);
    handle.instance = &instances[0];
    QoSpecialClear(&handle);
    EXPECT_EQ(handle.scene, nullptr);
}

// Bit 0 of an instance's byte mirrors its visibility and the other bits are kept: 0x40 becomes
// 0x41 when shown, and 0x41 becomes 0x40 when hidden. The byte is found by the visibility index,
// which must lie below the count of bytes.
TEST_F(SpecialHandles, VisibilityMirrorsTheSceneByteOnlyWhereTheSceneKeepsThem) {
    // No visibility bytes: only the flags change.
    EXPECT_EQ(QoSpecialSetVisible(&handle, 1, 1), &instances[0]);
    EXPECT_EQ(instances[0].flags, 0x202u | kQoInstanceFlag14);
    EXPECT_EQ(QoSpecialIsVisible(&handle), 1);
    QoSpecialSetVisible(&handle, 0, 0);
    EXPECT_EQ(instances[0].flags, 0u);

    uint8_t bytes[2] = {0x40, 0x41};
    QoSceneInstanceInfo info = {kQoSceneInfoVisibilityBytes, bytes, 2};
    scene.instanceInfo = &info;
    QoSpecialSetVisible(&handle, 1, 0);
    EXPECT_EQ(bytes[0], 0x41);
    handle.instance = &instances[1];
    QoSpecialSetVisible(&handle, 0, 0);
    EXPECT_EQ(bytes[1], 0x40);
    instances[1].visibilityIndex = 9;  // outside the array: no byte
    QoSpecialSetVisible(&handle, 1, 0);
    EXPECT_EQ(bytes[1], 0x40);
}

// A new position goes into the instance's matrix in either case. The moved mark is set only when
// the scene has instance information that carries the tracking flag.
TEST_F(SpecialHandles, PositionsMarkMovesInScenesThatTrackThem) {
    QoSpecialSetPos(&handle, 1.0f, 2.0f, 3.0f);
    EXPECT_EQ(instances[0].moved, 0);
    EXPECT_EQ(QoSpecialGetPos(&handle)[2], 3.0f);
    QoSceneInstanceInfo info = {kQoSceneInfoTrackMoves, nullptr, 0};
    scene.instanceInfo = &info;
    QoSpecialSetPos(&handle, 4.0f, 5.0f, 6.0f);
    EXPECT_EQ(instances[0].moved, 1);
    EXPECT_EQ(instances[0].matrix.m[3][0], 4.0f);
}

// The select list ends at 0.0, and the number of entries before it picks the mesh part. A part
// lists material numbers, which are then looked up in the scene's table. A part out of range gives
// no materials, while a number out of range still counts but resolves to null.
TEST_F(SpecialHandles, MaterialsOfTheSelectedMeshPart) {
    const uint16_t first[1] = {2}, second[2] = {1, 7};
    const QoSceneMeshPart parts[2] = {{0, 1, first}, {0, 2, second}};
    // These addresses are made up and serve only to be compared; nothing may read through them.
    QoMaterial* materials[3] = {reinterpret_cast<QoMaterial*>(0x10),
                                reinterpret_cast<QoMaterial*>(0x20),
                                reinterpret_cast<QoMaterial*>(0x30)};
    scene.materials = materials;
    scene.materialCount = 3;
    instances[0].meshParts = parts;
    instances[0].meshPartCount = 2;
    EXPECT_EQ(QoSpecialMtlCount(&handle), 1);  // no list: part 0
    EXPECT_EQ(QoSpecialGetMtl(&handle, 0), materials[2]);
    const float select[] = {0.5f, 0.0f};  // one entry: part 1
    instances[0].partSelect = select;
    EXPECT_EQ(QoSpecialMtlCount(&handle), 2);
    EXPECT_EQ(QoSpecialGetMtl(&handle, 0), materials[1]);
    EXPECT_EQ(QoSpecialGetMtl(&handle, 1), nullptr);  // material 7 is not in the table
    EXPECT_EQ(QoSpecialGetMtl(&handle, 2), nullptr);
    const float beyond[] = {1.0f, 1.0f, 0.0f};  // part 2 does not exist
    instances[0].partSelect = beyond;
    EXPECT_EQ(QoSpecialMtlCount(&handle), 0);

    // The texture-animation records of those materials.
    instances[0].partSelect = select;
    QoTexAnimRec records[3] = {};
    // Record 2 names both material 1 and material 7, so it is found twice. Material 7 is matched
    // by its number although the scene's material table does not hold it.
    const int16_t lists[3][4] = {{1, -1, 0, 0}, {3, 7, -1, 0}, {0, 1, 7, 2}};
    for (int i = 0; i < 3; ++i) {
        std::memcpy(records[i].materials, lists[i], sizeof lists[i]);
        records[i].id = int16_t(10 + i);
    }
    QoTexAnimSet set = {};
    set.version = 3;
    set.recordCount = 3;
    set.records = records;
    scene.texAnimSet = &set;
    int32_t out[8] = {};
    EXPECT_EQ(QoTexAnimSetFindForSpecial(&scene, &handle, out, 0, 8), 4);
    const int32_t expected[4] = {0, 2, 1, 2};  // material 1, then material 7
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(out[i], expected[i]) << i;
    // The fourth argument asks for record ids instead of indices, and the last one caps the
    // results. Of the four matches two are written, and the second is record 2 with id 12.
    EXPECT_EQ(QoTexAnimSetFindForSpecial(&scene, &handle, out, 1, 2), 2);
    EXPECT_EQ(out[1], 12);
    // Sets of version 2 give no matches, whatever their records hold.
    set.version = 2;
    EXPECT_EQ(QoTexAnimSetFindForSpecial(&scene, &handle, out, 1, 8), 0);
}

TEST_F(SpecialHandles, PerInstanceArraysAndSceneWideBits) {
    uint8_t bytes[2] = {0x01, 0x00};
    float overrides[4] = {}, floats[2] = {};
    QoSceneInstanceInfo info = {kQoSceneInfoVisibilityBytes, bytes, 2};
    info.overrides = overrides;
    info.floats = floats;
    info.instances = instances;
    info.instanceCount = 2;
    handle.instance = &instances[1];
    // Without instance information: only the index comes back.
    EXPECT_EQ(QoSpecialSetOverride(&handle, 1.0f, 2.0f), 1);
    QoSpecialSetFloat(&handle, 4.0f);
    EXPECT_EQ(QoSpecialGetFloat(&handle), 0.0f);
    scene.instanceInfo = &info;
    // An override sets bit 6 of the instance's byte and stores its pair at twice the index, second
    // argument first. For instance 1 that puts 2.0 at place 2 and 1.0 at place 3.
    EXPECT_EQ(QoSpecialSetOverride(&handle, 1.0f, 2.0f), 1);
    EXPECT_EQ(bytes[1], 0x40);
    EXPECT_EQ(overrides[2], 2.0f);
    EXPECT_EQ(overrides[3], 1.0f);
    QoSpecialSetFloat(&handle, 4.0f);
    EXPECT_EQ(floats[1], 4.0f);
    EXPECT_EQ(QoSpecialGetFloat(&handle), 4.0f);
    // An index of 5 is past the two entries: the override still answers it, and the float reads as
    // 0.
    instances[1].visibilityIndex = 5;  // beyond the arrays
    EXPECT_EQ(QoSpecialSetOverride(&handle, 1.0f, 2.0f), 5);
    EXPECT_EQ(QoSpecialGetFloat(&handle), 0.0f);

    // The scene-wide call changes bit 5 in each byte and leaves the rest: 0x01 becomes 0x21, and
    // 0x40 becomes 0x60.
    QoSceneSetAllInstanceBit5(&scene, 1);
    EXPECT_EQ(bytes[0], 0x21);
    EXPECT_EQ(bytes[1], 0x60);
    QoSceneSetAllInstanceBit5(&scene, 0);
    EXPECT_EQ(bytes[0], 0x01);

    // Default special and special count.
    QoHSpecial found = {&scene, nullptr, &instances[0]};
    // Without a default the handle is cleared, so the instance it held before the call does not
    // linger.
    EXPECT_EQ(QoSceneDefaultSpecial(&scene, &found), 0);
    EXPECT_EQ(found.scene, nullptr);
    EXPECT_EQ(QoSceneSpecialCount(&scene), 2);  // from the instance information
    QoSceneSpecialEntry entries[3] = {{nullptr, "a"}, {nullptr, "b"}, {nullptr, "c"}};
    scene.specials = entries;
    scene.specialCount = 3;
    EXPECT_EQ(QoSceneSpecialCount(&scene), 3);
    info.defaultInstance = &instances[1];
    EXPECT_EQ(QoSceneDefaultSpecial(&scene, &found), 1);
    EXPECT_EQ(found.entry, nullptr);
    EXPECT_EQ(found.instance, &instances[1]);
    // The default instance is still set here, yet the default entry is the one taken.
    info.defaultEntry = &entries[2];
    EXPECT_EQ(QoSceneDefaultSpecial(&scene, &found), 1);
    EXPECT_EQ(found.entry, &entries[2]);
    EXPECT_EQ(found.instance, nullptr);

    // Names by byte: version 7 on, within the table, 255 for none.
    const uint8_t map[3] = {2, 255, 9};
    // Byte 0 leads to entry 2, named "c". Byte 2 holds 9, which is past the three entries, and
    // number 3 is already past the map itself.
    scene.nameBytes = map;
    scene.nameByteCount = 3;
    scene.version = 7;
    EXPECT_STREQ(QoSceneNameByByte(&scene, 0), "c");
    EXPECT_EQ(QoSceneNameByByte(&scene, 1), nullptr);
    EXPECT_EQ(QoSceneNameByByte(&scene, 2), nullptr);  // no such entry
    EXPECT_EQ(QoSceneNameByByte(&scene, 3), nullptr);
    scene.version = 6;
    EXPECT_EQ(QoSceneNameByByte(&scene, 0), nullptr);

    // Locators by number, whatever the version: a number equal to the count,
    // an entry of 255 and one past the specials give none.
    EXPECT_EQ(QoSceneFindLocator(&scene, 0), &entries[2]);
    EXPECT_EQ(QoSceneFindLocator(&scene, 1), nullptr);
    EXPECT_EQ(QoSceneFindLocator(&scene, 2), nullptr);
    EXPECT_EQ(QoSceneFindLocator(&scene, 3), nullptr);
    scene.nameBytes = nullptr;
    EXPECT_EQ(QoSceneFindLocator(&scene, 0), nullptr);
    EXPECT_EQ(QoSceneFindLocator(nullptr, 0), nullptr);
}

// The local scene hides the fixture's and starts at version 0 without a table. Both a version of
// at least 4 and a table are needed; either one alone answers false.
TEST_F(SpecialHandles, JointRemapFromVersion4WithATable) {
    QoScene scene{};
    const uint8_t remap[2] = {1, 0};
    EXPECT_FALSE(QoSceneHasJointRemap(nullptr));
    scene.version = 4;
    EXPECT_FALSE(QoSceneHasJointRemap(&scene));
    scene.jointRemap = remap;
    EXPECT_TRUE(QoSceneHasJointRemap(&scene));
    scene.version = 3;
    EXPECT_FALSE(QoSceneHasJointRemap(&scene));
}

// A track is a row of key times with a value for each, and the cached key is where a search
// starts. The cache belongs to the caller and is updated in place, so playback moving in small
// steps seldom walks far.
TEST(SpecialTracks, FindWalksFromTheCachedKeyBothWays) {
    const float times[4] = {0, 10, 20, 30};
    const uint8_t values[4] = {1, 0, 0, 1};
    const QoSceneFrameSeq track = {4, 40, times, values};
    struct Case {
        int32_t cache;
        float time;
        int32_t key;
        uint8_t value;
        int32_t changed;
    };
    const Case cases[] = {
        {0, -5, 0, 1, 0},                    // before the first key: the first key
        {0, 10, 1, 0, 1},                    // at a key's time: that key
        {0, 25, 2, 0, 1}, {3, 15, 1, 0, 1},  // backwards
        {9, 35, 3, 1, 0},                    // a cache beyond the last key starts from the last
        {9, 12, 1, 0, 1}, {1, 19.5f, 1, 0, 0},
    };
    for (const Case& c : cases) {
        int32_t cache = c.cache;
        // The start value of 99 shows that the value is written even when the answer is 0. That
        // answer is given where the search ends on the key it started from; a cache of 9 counts as
        // starting from key 3.
        uint8_t value = 99;
        EXPECT_EQ(QoTrackFind(&track, &cache, &value, c.time), c.changed) << c.time;
        EXPECT_EQ(cache, c.key) << c.time;
        EXPECT_EQ(value, c.value) << c.time;
    }

    // Advance: forward while the next key is reached, back while the time is
    // below the previous key.
    int32_t cache = 0;
    uint8_t value = 99;
    EXPECT_EQ(QoTrackAdvance(&track, &cache, &value, 31), 1);
    EXPECT_EQ(cache, 3);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(QoTrackAdvance(&track, &cache, &value, 25), 0);  // not below key 2
    // From key 3, time 5 is below key 2's 20 and then below key 1's 10, but not below key 0's 0,
    // so the walk stops at key 1. The find would give key 0 for this time, so the two are not
    // interchangeable when time runs back.
    EXPECT_EQ(QoTrackAdvance(&track, &cache, &value, 5), 1);
    EXPECT_EQ(cache, 1);
    EXPECT_EQ(value, 0);

    // An instance's track: the time stored, the key cached in bits 14-21.
    QoSceneTrack tracks[1] = {};
    // The table number in the flags counts from 1: a 1 picks the first entry of the frame table,
    // and the 2 set further down finds none in a table of one.
    tracks[0].flags = 1u << kQoTrackTableShift;
    QoSceneFrameSeq table[1] = {track};
    QoScene scene = {};
    scene.tracks = tracks;
    scene.trackCount = 1;
    scene.frameTable = table;
    scene.frameTableCount = 1;
    QoSceneInstance instance = {};
    instance.trackIndex = 0;
    QoHSpecial handle = {&scene, nullptr, &instance};
    // The step starts from the key in the flags and stores the new one there. Time 12 moves it
    // from key 0 to key 1, time 15 stays on key 1 and answers 0, and time 30 goes straight to key
    // 3.
    EXPECT_EQ(QoInstanceTrackStep(&scene, &handle, 12), 1);
    EXPECT_EQ(tracks[0].time, 12.0f);
    EXPECT_EQ((tracks[0].flags & kQoTrackSeqMask) >> kQoTrackSeqShift, 1u);
    EXPECT_EQ(QoInstanceTrackStep(&scene, &handle, 15), 0);
    EXPECT_EQ(QoInstanceTrackStep(&scene, &handle, 30), 1);
    EXPECT_EQ((tracks[0].flags & kQoTrackSeqMask) >> kQoTrackSeqShift, 3u);
    EXPECT_EQ(QoSpecialGetAnimLength(&handle), 40.0f);  // the frame-table entry's
    // An animation of the track comes first.
    anim_test::AnimWriter writer;
    writer.frames = 12;
    writer.span = 12;
    anim_test::Joint joint;
    joint.chans.push_back(anim_test::Floats(std::vector<float>(16, 0.0f)));
    writer.joints = {joint};
    const std::vector<uint8_t> anim = writer.Build();
    // The first slot is null on purpose: a track whose animation index is 0 then has no clip and
    // takes its length from the frame table.
    const void* anims[2] = {nullptr, anim.data()};
    scene.anims = anims;
    scene.animCount = 2;
    tracks[0].animIndex = 1;
    EXPECT_EQ(QoSpecialGetAnimLength(&handle), 12.0f);
    tracks[0].animIndex = 0;  // no curve data: the frame table's
    EXPECT_EQ(QoSpecialGetAnimLength(&handle), 40.0f);
    tracks[0].flags = 2u << kQoTrackTableShift;  // no such entry
    EXPECT_EQ(QoInstanceTrackStep(&scene, &handle, 0), 0);
    EXPECT_EQ(QoSpecialGetAnimLength(&handle), 0.0f);
    EXPECT_EQ(QoSpecialGetAnimLength(nullptr), 0.0f);
}

// The whole part of the time picks the key and the fraction blends its level, a byte counted in
// 256ths. At 0.5 the level goes from 64 / 256 = 0.25 halfway to 0.5, which is 0.375. The first
// code decides the target: keys 0 and 1 share code 1 and blend, while key 2 has code 2, so key 1
// heads for 1 and gives 0.75 at time 1.5.
TEST(SpecialCurves, KeysBlendTowardTheNextLevelOrFull) {
    // Narrow keys {code, code, level, pad}; wide {code16, code16, level, pad}.
    const uint8_t narrow[3][4] = {{1, 5, 64, 0}, {1, 6, 128, 0}, {2, 7, 0, 0}};
    uint8_t wide[2][6] = {};
    const uint16_t wideCodes[2][2] = {{300, 4}, {300, 5}};
    // A wide key takes six bytes: two 16-bit codes, then the level at byte 4 and a pad. The codes
    // are copied bytewise, so they are in the machine's own byte order.
    for (int k = 0; k < 2; ++k)
        std::memcpy(wide[k], wideCodes[k], 4);
    wide[0][4] = 0;
    wide[1][4] = 128;
    QoSceneInstance instances[2] = {};
    const QoSceneCurveColumn narrowColumns[1] = {{3, &narrow[0][0]}};
    const QoSceneCurveColumn wideColumns[1] = {{2, &wide[0][0]}};
    // The entries are in the opposite order to the instances, so finding entry 1 for the first
    // instance shows that the search compares instances and not places.
    const QoSceneCurve entries[2] = {{7, 0, &instances[1], 1, narrowColumns},
                                     {8, 0, &instances[0], 1, wideColumns}};
    QoSceneCurveTable table = {1, 2, entries};
    QoScene scene = {};
    scene.curveTable = &table;
    QoHSpecial handle = {&scene, nullptr, &instances[0]};
    EXPECT_EQ(QoSceneCurveCount(&scene), 2);
    EXPECT_EQ(QoSceneCurveFind(&scene, &handle), 1);
    EXPECT_EQ(QoSceneCurveWord(&scene, 0), 7u);
    EXPECT_EQ(QoSceneCurveEntry(&scene, 2), nullptr);
    EXPECT_EQ(QoSceneCurveKeyCount(&scene, 0, 0), 3);
    EXPECT_EQ(QoSceneCurveKeyCount(&scene, 0, 1), 0);

    struct Case {
        float time;
        int32_t codes[2];
        float value;
    };
    const Case cases[] = {
        {0.5f, {1, 5}, 0.375f},  // 0.25 toward 0.5
        {1.5f, {1, 6}, 0.75f},   // the next key has another code: toward 1
        {2.0f, {2, 7}, 0.0f},    // the last key
        {9.0f, {2, 7}, 0.0f},
    };
    for (const Case& c : cases) {
        int32_t codes[2] = {};
        float value = -1;
        ASSERT_EQ(QoSceneCurveEval(&scene, 0, 0, c.time, codes, &value), 1);
        EXPECT_EQ(codes[0], c.codes[0]) << c.time;
        EXPECT_EQ(codes[1], c.codes[1]) << c.time;
        EXPECT_FLOAT_EQ(value, c.value) << c.time;
    }
    // Version 2 reads wide keys; the table of version 1 read them as narrow.
    table.version = 2;
    int32_t codes[2] = {};
    float value = -1;
    ASSERT_EQ(QoSceneCurveEval(&scene, 1, 0, 0.25f, codes, &value), 1);
    EXPECT_EQ(codes[0], 300);
    EXPECT_EQ(codes[1], 4);
    // Both wide keys share code 300, so the level runs from 0 toward 128 / 256, and a quarter of
    // the way is 0.125.
    EXPECT_FLOAT_EQ(value, 0.125f);
    EXPECT_EQ(QoSceneCurveEval(&scene, 1, 3, 0.0f, codes, &value), 0);
    EXPECT_EQ(QoSceneCurveFind(nullptr, &handle), -1);
}

// The setters answer the value they replace, so a caller can put it back. Forced visibility rests
// at -1 when off; with a first argument of 0 the second is ignored, so the 5 is not stored.
TEST_F(SpecialHandles, ObjectDrawSwitches) {
    EXPECT_EQ(QoRndrForcedVisibility, -1);
    EXPECT_EQ(QoRndrForceVisibility(1, 0), -1);
    EXPECT_EQ(QoRndrForceVisibility(0, 5), 0);
    EXPECT_EQ(QoRndrForcedVisibility, -1);
    EXPECT_EQ(QoRndrSetProbeLighting(0), 1);
    const uint8_t on = 1;
    QoRndrSetProbeLightingFrom(&on);
    EXPECT_EQ(QoRndrProbeLighting, 1);
    QoRndrSetMaterialOverride(reinterpret_cast<QoMaterial*>(0x40));
    EXPECT_NE(QoRndrMaterialOverride, nullptr);
}

TEST_F(SpecialHandles, LayerBytesAndFadedDraws) {
    EXPECT_EQ(QoSceneIsLayerVisible(3), 0);
    // A layer set to 2 reads back as 1, since the question is answered as yes or no. The layer
    // count itself is the first number out of range, and setting it has no effect.
    QoSceneSetLayerVisible(3, 2);
    EXPECT_EQ(QoSceneIsLayerVisible(3), 1);
    QoSceneSetLayerVisible(kQoSceneLayers, 1);  // outside: nothing
    EXPECT_EQ(QoSceneIsLayerVisible(kQoSceneLayers), 0);
    // The call is seen through QoFadedDraws, which holds the number of calls and the last handle
    // and fade.
    QoRndrDrawInstanceFaded(&handle, nullptr, 0.5f);
    EXPECT_EQ(QoFadedDraws.calls, 1);
    EXPECT_EQ(QoFadedDraws.handle.instance, &instances[0]);
    EXPECT_EQ(QoFadedDraws.fade, 0.5f);
}

}  // namespace

// The clip is found from the instance's track index, then the track's animation index, then the
// scene's table. Each early sample equals its own place, so the x that comes back tells where the
// clip was read. Frame 3.5 gives 2.5, which means frames count from 1.
TEST(SpecialAnimEval, TheInstanceClipGivesMatrixAndAlphaAtAFrame) {
    anim_test::AnimWriter w;
    w.version = 5;
    w.frames = w.span = 4;
    using anim_test::Const;
    w.joints = {
        anim_test::Joint{kQoAnimMaskTrans | kQoAnimMaskScale,
                         {anim_test::Floats({0, 1, 2, 3, 3, 3, 3, 3}), Const(14), Const(14),
                          Const(14), Const(14), Const(14), Const(15), Const(15), Const(15)}}};
    const std::vector<uint8_t> clip = w.Build();
    const void* anims[1] = {clip.data()};
    QoSceneTrack tracks[1] = {};
    QoScene scene = {};
    scene.tracks = tracks;
    scene.trackCount = 1;
    scene.anims = anims;
    scene.animCount = 1;
    QoSceneInstance instance = {};
    instance.trackIndex = 0;
    const QoHSpecial handle = {&scene, nullptr, &instance};
    ASSERT_EQ(QoSpecialGetAnimClip(&handle), clip.data());
    EXPECT_EQ(QoSpecialGetAnimClip(nullptr), nullptr);

    QoMtx m;
    float alpha = -1.0f;
    EXPECT_EQ(QoSpecialAnimEval(clip.data(), 0, 3.5f, &m, &alpha), 1);
    EXPECT_FLOAT_EQ(m.m[3][0], 2.5f);
    EXPECT_FLOAT_EQ(alpha, 1.0f);
    // No clip, or a joint it lacks: the identity at full alpha.
    struct Case {
        const void* clip;
        int32_t joint;
    } const none[] = {{nullptr, 0}, {clip.data(), 1}, {clip.data(), -1}};
    for (const Case& c : none) {
        // Matrix and alpha are filled with other values first, so the identity and full alpha must
        // have been written by the failing call itself. A caller can use both without looking at
        // the answer.
        m.m[3][0] = 9.0f;
        alpha = -1.0f;
        EXPECT_EQ(QoSpecialAnimEval(c.clip, c.joint, 2.0f, &m, &alpha), 0);
        EXPECT_FLOAT_EQ(m.m[3][0], 0.0f);
        EXPECT_FLOAT_EQ(m.m[0][0], 1.0f);
        EXPECT_FLOAT_EQ(alpha, 1.0f);
    }
    // Either output may be left out; the answer still tells whether the clip has the joint.
    EXPECT_EQ(QoSpecialAnimEval(clip.data(), 0, 2.0f, nullptr, nullptr), 1);
}
