/*
 * Checks the lookup of named things in a scene: specials, which are name entries tied to
 * instances, and named arrays, some of which are cameras. Most tests lay out small tables on the
 * stack and point a zeroed QoScene at them, while one builds a scene from a description to check
 * the same lookups on real tables. A lookup fills a handle of scene, entry and instance, and the
 * other special calls work from that handle. Wildcard searches share one pattern syntax, tested on
 * its own through QoNameMatchPattern.
 */
#include "davade/qo3d/qonamedinst.h"
#include "davade/qo3d/qoinsthandle.h"

#include "davade/qo3d/qoscene.h"
#include "davade/qo3d/qoscenedesc.h"
#include "davade/qo3d/tests/scene_fixture.h"

#include "davade/qomath/qomtx.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

TEST(SpecialFind, NamesAreFoundWithoutCaseFirstMatchFirst) {
    // The entry without a name must be stepped over, not compared. The last entry differs from the
    // first in case alone, so a search for either spelling stops at entry 0. The bytes 0xE9 and
    // 0xC9 are the two cases of one Latin-1 letter, so folding has to reach beyond ASCII.
    QoSceneSpecialEntry entries[4] = {
        {nullptr, "Door"}, {nullptr, nullptr}, {nullptr, "Lever\xe9"}, {nullptr, "door"}};
    QoScene scene = {};
    scene.specials = entries;
    scene.specialCount = 4;
    QoHSpecial handle = {};
    EXPECT_EQ(QoSpecialFind(&scene, &handle, "DOOR"), 1);
    EXPECT_EQ(handle.scene, &scene);
    EXPECT_EQ(handle.entry, &entries[0]);
    EXPECT_EQ(handle.instance, nullptr);
    EXPECT_STREQ(QoSpecialGetName(&handle), "Door");
    EXPECT_EQ(QoSpecialFind(&scene, &handle, "LEVER\xc9"), 1);
    EXPECT_EQ(handle.entry, &entries[2]);

    // A failed lookup clears the handle.
    EXPECT_EQ(QoSpecialFind(&scene, &handle, "Gate"), 0);
    EXPECT_EQ(handle.scene, nullptr);
    EXPECT_EQ(handle.entry, nullptr);
    EXPECT_EQ(QoSpecialGetName(&handle), nullptr);
    // The scene is set by hand so that the clearing can be seen when the scene argument itself is
    // null.
    handle.scene = &scene;
    EXPECT_EQ(QoSpecialFind(nullptr, &handle, "Door"), 0);
    EXPECT_EQ(handle.scene, nullptr);
    EXPECT_EQ(QoSpecialFind(&scene, &handle, nullptr), 0);
    // The entries are still in place; the count alone decides how many are searched.
    scene.specialCount = 0;
    EXPECT_EQ(QoSpecialFind(&scene, &handle, "Door"), 0);
}

TEST(SpecialFind, AnInstanceTableNamesTheEntrysInstance) {
    QoSceneInstance instances[2] = {};
    QoSceneSpecialEntry entries[2] = {{nullptr, "a", &instances[0]}, {nullptr, "b", &instances[1]}};
    // Flags and contents are all zero: it is the presence of this table that makes the lookup fill
    // in the instance, not anything inside it.
    QoSceneInstanceInfo info = {0, nullptr, 0};
    QoScene scene = {};
    scene.specials = entries;
    scene.specialCount = 2;
    QoHSpecial handle = {};
    ASSERT_EQ(QoSpecialFind(&scene, &handle, "B"), 1);
    EXPECT_EQ(handle.instance, nullptr);  // no instance table
    scene.instanceInfo = &info;
    ASSERT_EQ(QoSpecialFind(&scene, &handle, "B"), 1);
    EXPECT_EQ(handle.entry, &entries[1]);
    EXPECT_EQ(handle.instance, &instances[1]);
}

TEST(SpecialFind, ABuiltSceneFindsItsSpecialsInstancesAndArrays) {
    using scene_test::AddName;
    using scene_test::Push;
    QoSceneDesc d;
    d.version = 7;
    const uint32_t door = AddName(d, "Door01"), lamp = AddName(d, "Lamp01"),
                   path = AddName(d, "path_a");
    Push(d.parts, QoScenePartDesc{});
    // Instance 0 is the door at x = 0 with radius 1, and instance 1 is the lamp at x = 1 with
    // radius 2. The differing values tell the checks below which instance a handle has reached.
    for (int i = 0; i < 2; ++i) {
        QoSceneInstanceDesc instance = {};
        instance.matrix.m[3][0] = float(i);
        instance.sphereRadius = 1.0f + float(i);
        instance.track = kQoSceneNone;
        instance.name = i ? lamp : door;
        Push(d.instances, instance);
    }
    // The specials are listed lamp first, the reverse of the instances, so that entry order and
    // instance order cannot be mistaken for each other.
    Push(d.specials, QoSceneSpecialDesc{lamp, 1});
    Push(d.specials, QoSceneSpecialDesc{door, 0});
    for (int i = 0; i < 12; ++i)
        Push(d.namedData, uint8_t(i));
    Push(d.namedArrays, QoSceneNamedArrayDesc{path, 1, 0});

    // The allocator hands out memory from this buffer by moving the cursor, so the scene lives
    // inside it and the buffer must outlast every use of the scene.
    std::vector<uint8_t> arena(1 << 14);
    uintptr_t cursor = uintptr_t(arena.data());
    QoAllocator bump = QoAllocatorArena(&cursor, uintptr_t(arena.data() + arena.size()));
    QoScene* scene = QoSceneBuild(&d, &bump);
    ASSERT_NE(scene, nullptr);
    ASSERT_NE(scene->instanceInfo, nullptr);

    QoHSpecial handle = {};
    ASSERT_EQ(QoSpecialFind(scene, &handle, "DOOR01"), 1);
    EXPECT_EQ(handle.instance, &scene->draw->instances[0]);
    EXPECT_STREQ(QoSpecialGetName(&handle), "Door01");
    // The sphere sits at the origin, so the reach is the radius alone.
    EXPECT_FLOAT_EQ(QoSpecialGetReach(&handle), 1.0f);
    // Stepping follows the instance array, not the specials: from the door at instance 0 it
    // reaches the lamp at instance 1, though the lamp's entry comes before the door's. Past the
    // end the instance becomes null, which can end a loop.
    QoSpecialNextInstance(&handle);
    EXPECT_EQ(handle.instance, &scene->draw->instances[1]);
    EXPECT_EQ(QoSpecialGetPos(&handle)[0], 1.0f);
    QoSpecialNextInstance(&handle);  // past the last of two
    EXPECT_EQ(handle.instance, nullptr);

    // Both names end in 01. The lamp comes first because its entry does, even though it owns
    // instance 1.
    QoHSpecial all[2] = {};
    EXPECT_EQ(QoSpecialFindAll(scene, all, nullptr, "*01", 2), 2);
    EXPECT_EQ(all[0].instance, &scene->draw->instances[1]);  // entry order
    // A null last argument starts the search at the head of the table. Each data byte was given
    // its own index, so byte 11 holding 11 shows that the twelfth byte arrived in place.
    const QoSceneNamedArray* array = QoSceneArrayNextMatch(scene, "PATH_*", nullptr);
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(static_cast<const uint8_t*>(array->data)[11], 11);
    QoSceneDescFree(&d);
}

TEST(NameMatch, StarsAndQuestionMarksWithoutCase) {
    // Each star pair is the offset and length of the text that star took; a star the pattern lacks
    // reads -1 and 0.
    struct Case {
        const char* pattern;
        const char* name;
        int32_t result;  // 0: match
        int32_t star0[2], star1[2];
    };
    // Stars take as little as they can, and the pattern must still use up the whole name. In
    // "axxbyybzc" the first star stops at the first b and takes "xx", and the second takes "yybz"
    // from offset 4. In "abcbc" the star must run past the first c to reach the end, so it takes
    // three characters. A star may also take nothing, as "door*" does at offset 4.
    const Case cases[] = {
        {"door", "DOOR", 0, {-1, 0}, {-1, 0}},
        {"door", "doors", 1, {}, {}},
        {"d?or", "dOor", 0, {-1, 0}, {-1, 0}},
        {"d?or", "dor", 1, {}, {}},
        {"door*", "door", 0, {4, 0}, {-1, 0}},
        {"*_lever_*", "room1_LEVER_02", 0, {0, 5}, {12, 2}},
        {"a*b*c", "axxbyybzc", 0, {1, 2}, {4, 4}},
        {"a*c", "abcbc", 0, {1, 3}, {-1, 0}},
        {"a*c", "abcb", 1, {}, {}},
        {"*", "", 0, {0, 0}, {-1, 0}},
        {"", "x", 1, {}, {}},
        {"\xe9*", "\xc9t\xe9", 0, {1, 2}, {-1, 0}},
    };
    for (const Case& c : cases) {
        // The record is filled with sevens beforehand, so a match has to overwrite even the slots
        // of missing stars, and a failed match can be seen to leave it alone.
        QoNameMatch record = {{7, 7}, {7, 7}, 7};
        EXPECT_EQ(QoNameMatchPattern(c.pattern, c.name, &record), c.result)
            << c.pattern << " " << c.name;
        if (c.result == 0) {
            EXPECT_EQ(record.starOffset[0], c.star0[0]) << c.pattern;
            EXPECT_EQ(record.starLength[0], c.star0[1]) << c.pattern;
            EXPECT_EQ(record.starOffset[1], c.star1[0]) << c.pattern;
            EXPECT_EQ(record.starLength[1], c.star1[1]) << c.pattern;
            EXPECT_EQ(record.length, int32_t(std::strlen(c.name)));
        } else {
            EXPECT_EQ(record.length, 7) << "a failed match leaves the record";
        }
    }
    // A null pattern counts as no match, which is 1 here because 0 means success. A caller with no
    // use for the star offsets passes kQoNameMatchNone.
    EXPECT_EQ(QoNameMatchPattern(nullptr, "x", nullptr), 1);
    EXPECT_EQ(QoNameMatchPattern("x", "X", kQoNameMatchNone), 0);
}

TEST(SpecialFind, FindAllStopsAtNAndFillsOneRecordPerHandle) {
    QoSceneSpecialEntry entries[4] = {
        {nullptr, "lamp_1"}, {nullptr, "door"}, {nullptr, "LAMP_2"}, {nullptr, "lamp_3"}};
    QoScene scene = {};
    scene.specials = entries;
    scene.specialCount = 4;
    QoHSpecial handles[4] = {};
    QoNameMatch records[4] = {};
    // Three names match, but the limit of 2 ends the search at LAMP_2, so the third handle stays
    // as it was. Records line up with handles, not with table entries: records[1] describes entry
    // 2.
    EXPECT_EQ(QoSpecialFindAll(&scene, handles, records, "lamp_?", 2), 2);
    EXPECT_EQ(handles[0].entry, &entries[0]);
    EXPECT_EQ(handles[1].entry, &entries[2]);
    EXPECT_EQ(handles[2].entry, nullptr);
    EXPECT_EQ(records[1].length, 6);
    // The records are optional, and a null array is accepted.
    EXPECT_EQ(QoSpecialFindAll(&scene, handles, nullptr, "*", 4), 4);
    EXPECT_EQ(QoSpecialFindAll(nullptr, handles, nullptr, "*", 4), 0);
    EXPECT_EQ(QoSpecialFindAll(&scene, handles, nullptr, "*", 0), 0);
}

TEST(SpecialFind, ReachPositionAndBounds) {
    QoSceneInstance instance = {};
    QoMtxSetIdentity(&instance.matrix);
    // The reach is the distance from the local origin to the sphere's centre plus the radius: the
    // centre (3, 4, 0) is 5 away, and 5 + 1 is 6.
    instance.sphereCentre = {3, 4, 0};
    instance.sphereRadius = 1;
    QoScene scene = {};
    QoHSpecial handle = {&scene, nullptr, &instance};
    EXPECT_FLOAT_EQ(QoSpecialGetReach(&handle), 6.0f);
    instance.sphereCentre = {0, 0, 0};
    EXPECT_FLOAT_EQ(QoSpecialGetReach(&handle), 1.0f);
    EXPECT_EQ(QoSpecialGetReach(nullptr), 0.0f);

    // No instance table: the position moves, nothing else.
    QoSpecialSetPos(&handle, 10, 20, 30);
    EXPECT_EQ(instance.matrix.m[3][1], 20.0f);
    EXPECT_EQ(instance.flags, 0u);
    QoSpecialUpdateBounds(&handle);
    EXPECT_EQ(instance.flags, 0u);

    // A scene that tracks moves: marked, bounds around the sphere, scaled.
    QoSceneInstanceInfo info = {kQoSceneInfoTrackMoves, nullptr, 0};
    scene.instanceInfo = &info;
    // The centre is taken through the matrix and the radius is scaled with it. In x that is 10 + 2
    // x 1 = 12 with a radius of 2, giving 10 to 14. The doubled radius also applies in y, where 20
    // - 2 is 18, although y itself is not scaled.
    instance.sphereCentre = {1, 0, 0};
    instance.matrix.m[0][0] = 2.0f;  // x doubled
    QoSpecialSetPos(&handle, 10, 20, 30);
    EXPECT_EQ(instance.flags, kQoInstanceMoved);
    EXPECT_EQ(instance.moved, 1);
    EXPECT_FLOAT_EQ(instance.boundsMin.x, 10.0f);
    EXPECT_FLOAT_EQ(instance.boundsMax.x, 14.0f);
    EXPECT_FLOAT_EQ(instance.boundsMin.y, 18.0f);
    // The matrix is changed directly this time, so the mark and bounds have to come from
    // QoSpecialUpdateBounds. With z at 0 and a radius of 2, the upper bound is 2.
    instance.flags = 0;
    instance.matrix.m[3][2] = 0;
    QoSpecialUpdateBounds(&handle);
    EXPECT_EQ(instance.flags, kQoInstanceMoved);
    EXPECT_FLOAT_EQ(instance.boundsMax.z, 2.0f);
}

TEST(SceneArrays, LookupsByTextAndPatternInTableOrder) {
    QoSceneNamedArray arrays[4] = {{1, 12, "PathA", nullptr},
                                   {1, 12, "spline_b", nullptr},
                                   {1, 12, nullptr, nullptr},
                                   {1, 12, "pathC", nullptr}};
    QoScene scene = {};
    scene.namedArrays = arrays;
    scene.namedArrayCount = 4;
    QoSceneNamedArray* found[4] = {};
    // The text may stand anywhere in the name, in either case, so "ATH" finds PathA and pathC. The
    // array without a name is skipped, and the limit cuts the result short without an error.
    EXPECT_EQ(QoSceneArraysWithText(&scene, "ATH", found, 4), 2);
    EXPECT_EQ(found[0], &arrays[0]);
    EXPECT_EQ(found[1], &arrays[3]);
    EXPECT_EQ(QoSceneArraysWithText(&scene, "ath", found, 1), 1);
    EXPECT_EQ(QoSceneArraysWithText(&scene, "ath", found, 0), 0);
    EXPECT_EQ(QoSceneArraysMatching(&scene, "*_?", found, 4), 1);
    EXPECT_EQ(found[0], &arrays[1]);
    EXPECT_EQ(QoSceneArraysMatching(nullptr, "*", found, 4), 0);

    // Passing the last result back in continues after it, and null comes back when no match is
    // left. Starting again with that null would begin from the head of the table.
    const QoSceneNamedArray* at = QoSceneArrayNextMatch(&scene, "path*", nullptr);
    EXPECT_EQ(at, &arrays[0]);
    at = QoSceneArrayNextMatch(&scene, "path*", at);
    EXPECT_EQ(at, &arrays[3]);
    EXPECT_EQ(QoSceneArrayNextMatch(&scene, "path*", at), nullptr);
    EXPECT_EQ(QoSceneArrayNextMatch(nullptr, "path*", nullptr), nullptr);
}

TEST(SceneArrays, CamerasAreArraysOfTwelveByteKeysFoundByName) {
    float keys[6] = {1, 2, 3, 4, 5, 6};
    uint8_t bytes[12] = {};
    // The first two numbers are the element count and the element size. A camera needs 12-byte
    // elements and data, so the first entry is passed over despite its name, and the last because
    // its data is null. Of the two valid cam_hub entries, the earlier is taken.
    QoSceneNamedArray arrays[4] = {{4, 1, "cam_hub", bytes},  // not keys: no camera
                                   {2, 12, "Cam_Hub", keys},
                                   {2, 12, "cam_hub", keys},
                                   {1, 12, "cam_empty", nullptr}};
    QoScene scene = {};
    scene.namedArrays = arrays;
    scene.namedArrayCount = 4;
    const QoSceneNamedArray* cam = QoSceneFindCamera(&scene, "CAM_HUB");
    ASSERT_EQ(cam, &arrays[1]);
    QoVec key = {9, 9, 9};
    // Key 1 starts at the fourth float, so it reads 4, 5, 6. With a count of 2 the valid indices
    // are 0 and 1; any other returns false and leaves the caller's key unchanged.
    ASSERT_TRUE(QoSceneCameraKey(cam, 1, &key));
    EXPECT_EQ(key.x, 4.0f);
    EXPECT_EQ(key.z, 6.0f);
    // Past its keys, and absent cameras: nothing is read.
    EXPECT_FALSE(QoSceneCameraKey(cam, 2, &key));
    EXPECT_FALSE(QoSceneCameraKey(cam, -1, &key));
    EXPECT_EQ(key.x, 4.0f);
    EXPECT_EQ(QoSceneFindCamera(&scene, "cam_empty"), nullptr);
    EXPECT_EQ(QoSceneFindCamera(&scene, "cam_none"), nullptr);
    EXPECT_EQ(QoSceneFindCamera(nullptr, "cam_hub"), nullptr);
    EXPECT_EQ(QoSceneFindCamera(&scene, nullptr), nullptr);
}

TEST(SpecialFind, SameHandleComparesAllThreeWords) {
    // The two integers merely supply distinct addresses. The comparison looks at the pointer
    // values, so the cast pointers are not followed.
    int a = 0, b = 0;
    QoScene* scene = reinterpret_cast<QoScene*>(&a);
    QoSceneSpecialEntry* entry = reinterpret_cast<QoSceneSpecialEntry*>(&b);
    const QoHSpecial h = {scene, entry, &a};
    struct Case {
        QoHSpecial other;
        bool same;
    };
    const Case cases[] = {
        {{scene, entry, &a}, true},       {{nullptr, entry, &a}, false},
        {{scene, nullptr, &a}, false},    {{scene, entry, &b}, false},
        {{scene, entry, nullptr}, false},
    };
    // Every case runs both ways round, so the result may not depend on which handle comes first.
    for (const Case& c : cases) {
        EXPECT_EQ(QoSpecialSameHandle(&h, &c.other), c.same);
        EXPECT_EQ(QoSpecialSameHandle(&c.other, &h), c.same);
    }
    // A null handle equals another null handle and nothing else.
    EXPECT_FALSE(QoSpecialSameHandle(&h, nullptr));
    EXPECT_FALSE(QoSpecialSameHandle(nullptr, &h));
    EXPECT_TRUE(QoSpecialSameHandle(nullptr, nullptr));
}

}  // namespace
