/*
 * Fills a scene description with a small character section, writes it to bytes, reads it back and
 * builds a scene, then checks the skeleton, layers, locators, material slots and variants that
 * come out. Damaged or cut sections take the same path and must cost only the affected data, not
 * the scene. Further tests sample animations onto the skeleton and draw its layers through a sink
 * that records the queued commands. The code under test keeps global state, so the fixture resets
 * it before and after each test. Loading again reuses the same arena, which ends the life of the
 * scene loaded before.
 */
#include "davade/qo3d/qocharmodel.h"

#include "davade/anim/qoanim.h"
#include "davade/anim/tests/animwriter.h"
#include "davade/pc/qoreport.h"
#include "davade/qo3d/qoanimchannels.h"
#include "davade/qo3d/qoanimsample.h"
#include "davade/qo3d/qoengineview.h"
#include "davade/qo3d/qoinsthandle.h"
#include "davade/qo3d/qomtl.h"
#include "davade/qo3d/qopostservices.h"
#include "davade/qo3d/qorenderbuffer.h"
#include "davade/qo3d/qorndrswitch.h"
#include "davade/qo3d/qoscene.h"
#include "davade/qo3d/qosceneread.h"
#include "davade/qo3d/qoview.h"
#include "davade/qo3d/tests/scene_fixture.h"
#include "davade/qocore/qoscratch.h"
#include "davade/qofile/qobufreader.h"
#include "davade/qomath/qomtx.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

using scene_test::Push;

namespace {

// A pure translation, kept in row 3 of the matrix. Products of such matrices simply add their
// offsets, which is what makes the expected values in these tests easy to work out.
QoMtx CharTestAt(float x, float y, float z) {
    QoMtx m;
    QoMtxSetIdentity(&m);
    const QoVec t{x, y, z};
    QoMtxSetTrans(&m, &t);
    return m;
}

void CharTestExpectMtx(const QoMtx& a, const QoMtx& b) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(a.m[r][c], b.m[r][c], 1e-4f) << r << "," << c;
}

// Two parts (the first with two locators), two meshes, and a character
// model of three joints (0 root, 1 and 2 under 0), two layers and two
// sub-models.
void CharTestFill(QoSceneDesc& d) {
    d.version = 7;
    d.animRate = 1.0f;
    Push(d.parts, QoScenePartDesc{0, 0, 2, 0, 0, 0, 0});
    Push(d.parts, QoScenePartDesc{0, 2, 0, 0, 0, 0, 0});
    for (uint32_t i = 0; i < 2; ++i)
        Push(d.meshes, QoSceneMeshDesc{0, 7, 12, 3, 0, 3, 0, kQoSceneNone, kQoGeomSkinned, 0, 0});
    // Three vertices of 12 bytes. Both meshes describe the same range, so they draw from the same
    // 36 bytes.
    for (int i = 0; i < 36; ++i)
        Push(d.vertexData, uint8_t(i));
    for (uint16_t i : {0, 1, 2})
        Push(d.indexData, i);
    for (int i = 0; i < 2; ++i)
        Push(d.locators, QoSceneLocatorDesc{0, CharTestAt(0, float(i), 0), {0, 0}});

    Push(d.charHeader, QoSceneCharHeaderDesc{0, 1, {-1, -1, -1}, {1, 2, 1}});
    // 255 marks the root. A parent must come before its joint; the hostile cases break this with a
    // later parent and with a joint that is its own parent.
    const uint8_t parents[3] = {255, 0, 0};
    for (int j = 0; j < 3; ++j) {
        QoSceneCharJointDesc joint{};
        joint.bind = CharTestAt(float(j), 1.0f, 0.0f);
        // The inverse bind shifts x only. A palette matrix is inverse bind times joint, so joint 2
        // placed at x 20 gives x 18 and keeps its y.
        joint.inverseBind = CharTestAt(-float(j), 0.0f, 0.0f);
        joint.parent = parents[j];
        Push(d.charJoints, joint);
    }
    // Indexed by joint: joint 0 uses matrix 2, joint 1 has none and joint 2 uses matrix 0. With
    // three joints an entry of 3 is refused.
    for (uint8_t m : {2, 255, 0})
        Push(d.charJointToMatrix, m);
    // Indexed by joint id: id 0 stands for joint 1 and id 1 for no joint. The pose modifier test
    // depends on the first entry.
    for (uint8_t m : {1, 255})
        Push(d.charRemap, m);
    // There must be as many entries here as the scene has locators, or the section is dropped. The
    // first hangs from joint 1, the second from the model's root.
    Push(d.charLocators, QoSceneCharLocatorDesc{1, CharTestAt(0, 0, 5)});
    Push(d.charLocators, QoSceneCharLocatorDesc{255, CharTestAt(3, 0, 0)});
    // Layer 0 has mesh 0 alone. Layer 1 has mesh 1 as its first mesh and mesh 0 as its second, so
    // drawing layer 1 queues two commands.
    Push(d.charLayers, QoSceneCharLayerDesc{0, kQoSceneNone});
    Push(d.charLayers, QoSceneCharLayerDesc{1, 0});
    // Indexed by variant and deliberately crossed: variant 0 selects the second part and variant 1
    // the first, so an ignored table cannot pass for a working one.
    Push(d.charSubModels, 1u);
    Push(d.charSubModels, 0u);
}

// The section's optional chunks: joints 0 and 2 named (1 not), and two
// material descriptions (three scene materials, the last two sharing the
// second description) in slots 3 and 5, the second of the flagged variant.
void CharTestTail(QoSceneDesc& d) {
    // Joints refer to their names by position in the name table, and position 0 stands for no
    // name.
    const uint32_t pelvis = scene_test::AddName(d, "pelvis");
    const uint32_t arm = scene_test::AddName(d, "arm_l");
    for (uint32_t at : {pelvis, 0u, arm})
        Push(d.charJointNames, at);
    for (int i = 0; i < 2; ++i)
        Push(d.materialDescs, QoSceneMtlDesc{0, 0, {}, {-1, -1, -1, -1}, {1, 1, 1, 1}});
    for (uint32_t desc : {0u, 1u, 1u})
        Push(d.materials, QoSceneMtlRefDesc{desc, kQoSceneNone});
    // Entries go by material description, not by material. The second entry therefore reaches both
    // materials that use description 1.
    Push(d.charMaterialSlots, QoSceneCharMtlSlotDesc{3, 0});
    Push(d.charMaterialSlots, QoSceneCharMtlSlotDesc{5, kQoMtlFlaggedVariant});
}

int32_t CharTestRead(std::vector<uint8_t>& bytes, QoSceneDesc* d, const QoAllocator* a) {
    // The reader is pointed straight at the memory, with `unread` as its limit. A shortened vector
    // is thus all that is needed to act out a cut file.
    QoBufReader r;
    QoBufReaderInit(&r, 0, nullptr);
    r.cursor = bytes.data();
    r.unread = uint32_t(bytes.size());
    return QoSceneReadBody(&r, d, a);
}

// A sampled animation of three joints: joint 0 moves along a ramp, joint 1
// turns.
std::vector<uint8_t> CharTestAnim() {
    AnimWriter w;
    w.frames = 8;
    w.span = 8;
    w.consts = {40, 50};
    // The values rise by one a step, so a time between two steps gives an easily recognised
    // fraction: sampling at 3.5 yields 2.5.
    const std::vector<float> ramp = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    Joint moving{kQoAnimMaskTrans,
                 {Floats(ramp), Const(14), Const(16), Const(14), Const(14), Const(14), Const(15),
                  Const(15), Const(15)}};
    // The mask and the channel holding the ramp have to agree: the moving joints carry it in
    // channel 0, this one in channel 3, the first after the three for translation.
    Joint turning{kQoAnimMaskRot,
                  {Const(14), Const(14), Const(14), Floats(ramp), Const(14), Const(14), Const(15),
                   Const(15), Const(15)}};
    w.joints = {moving, turning, moving};
    return w.Build();
}

// Global because the sink lambda captures nothing. It holds pointers to the commands, not copies,
// so Reset empties it along with the state behind them.
std::vector<const QoModelMeshCmd*> g_charTestCmds;

class CharModelTest : public ::testing::Test {
protected:
    // Load starts at the front of this memory each time. Models, joints and names fetched from an
    // earlier scene must be fetched again after another Load.
    std::vector<uint8_t> arena = std::vector<uint8_t>(1 << 16);
    alignas(16) uint8_t poseArena[4096];
    // Kept in the fixture, not in Load, because the scene is built from this description and with
    // its allocator, and tests use the scene after Load returns.
    std::unique_ptr<QoSceneDesc> d;
    QoScene* scene = nullptr;

    void SetUp() override {
        // Clears what an earlier test may have left. It has to come before the default pose is
        // made, since Reset drops that pose as well.
        Reset();
        QoSetWarningsOff(1);
        uintptr_t cursor = reinterpret_cast<uintptr_t>(poseArena);
        QoAnimDefaultPoseCreate(8, &cursor);
    }
    void TearDown() override {
        Reset();
        QoSetWarningsOff(0);
    }
    static void Reset() {
        QoCharModelResetForTests();
        QoSkinnedModelResetForTests();
        QoPostServicesResetForTests();
        QoViewResetForTests();
        QoSpecialHandlesResetForTests();
        QoRenderBufferResetForTests();
        QoEngineViewResetForTests();
        QoScratchReset();
        QoAnimDefaultPoseResetForTests();
        QoAnimScratchFrameReset();
        // The options may still point at a modifier on a finished test's stack, so the pointer
        // must not survive into the next test.
        QoAnimPoseOptions = {};
        g_charTestCmds.clear();
    }
    // Writes, reads and builds the description (changed by `edit` first).
    QoScene* Load(const std::function<void(QoSceneDesc&)>& edit = {}) {
        QoSceneDesc written;
        CharTestFill(written);
        if (edit)
            edit(written);
        // The bytes are complete once this returns, so the written description can be freed and
        // the scene is built only from what the reader recovered.
        std::vector<uint8_t> bytes = scene_test::WriteScene(written);
        QoSceneDescFree(&written);
        // Replaces the description of an earlier Load, so a test that loads twice must not go back
        // to its first scene.
        d = std::make_unique<QoSceneDesc>();
        uintptr_t cursor = uintptr_t(arena.data());
        QoAllocator bump = QoAllocatorArena(&cursor, uintptr_t(arena.data() + arena.size()));
        if (!CharTestRead(bytes, d.get(), &bump))
            return nullptr;
        scene = QoSceneBuild(d.get(), &d->allocator);
        return scene;
    }
};

}  // namespace

TEST_F(CharModelTest, TheRecordComesBackThroughTheWriterAndReader) {
    ASSERT_NE(Load(), nullptr);
    QoCharModel* m = QoSceneCharModel(scene);
    ASSERT_NE(m, nullptr);
    // The model belongs to the whole scene: asking through the second part gives the same record,
    // not a copy.
    EXPECT_EQ(QoSceneCharModel(scene->nextPart), m);
    EXPECT_EQ(QoSceneJointCount(scene), 3);
    EXPECT_EQ(m->skeleton.joints[2].parent, 0);
    EXPECT_FLOAT_EQ(m->skeleton.joints[2].bind.m[3][0], 2.0f);
    EXPECT_EQ(m->skeleton.remapCount, 2);
    EXPECT_EQ(m->skeleton.remap[0], 1);
    EXPECT_EQ(m->mirror, 1);
    EXPECT_FLOAT_EQ(m->layers->boxMax.y, 2.0f);
    EXPECT_FLOAT_EQ(m->layers->inverseBind[1].m[3][0], -1.0f);
    // Joint-to-matrix map: 255 and indices beyond the map name no matrix.
    const int32_t matrices[] = {255, 2, 255, 0, 255};
    // Runs one past each end of the three-entry map. Joints -1 and 3 must answer 255, just like
    // joint 1, whose entry is 255.
    for (int32_t j = -1; j < 4; ++j)
        EXPECT_EQ(QoSceneJointMatrixIndex(scene, j), matrices[j + 1]) << j;
    ASSERT_NE(QoSceneLocatorJoint(scene, 1), nullptr);
    EXPECT_EQ(QoSceneLocatorJoint(scene, 0)->joint, 1);
    EXPECT_EQ(QoSceneLocatorJoint(scene, 2), nullptr);
    EXPECT_EQ(QoSceneLocatorJoint(scene, -1), nullptr);
    // Layers draw the scene's meshes.
    ASSERT_EQ(m->layerCount, 2);
    EXPECT_EQ(m->layers->parts[0].skinnedA->vertices, scene->draw->meshes[0].vertices);
    // A layer's missing second mesh arrives as a null pointer, so drawing code has to test for it.
    EXPECT_EQ(m->layers->parts[0].skinnedB, nullptr);
    EXPECT_EQ(m->layers->parts[1].skinnedB->indices, scene->draw->meshes[0].indices);

    // A body without the section (as every scene before it) has no skeleton.
    ASSERT_NE(Load([](QoSceneDesc& w) {
                  // The chunks have different element types, hence the generic lambda. Once
                  // emptied they are left out by the writer, which gives a body without the
                  // section.
                  QoSceneForEachCharChunk(w, [](const char*, auto& a) { a.Free(); });
              }),
              nullptr);
    EXPECT_EQ(QoSceneCharModel(scene), nullptr);
    // Without a model the queries still answer: no joints, matrix 255 and a null locator.
    EXPECT_EQ(QoSceneJointCount(scene), 0);
    EXPECT_EQ(QoSceneJointMatrixIndex(scene, 0), 255);
    EXPECT_EQ(QoSceneLocatorJoint(scene, 0), nullptr);
    EXPECT_EQ(QoSceneCharModel(nullptr), nullptr);
}

// The joints' names and the material slots come back; a record of an
// older file (without them) names no joints and puts every material in no
// slot.
TEST_F(CharModelTest, JointNamesAndMaterialSlotsComeBackAndOlderRecordsHaveNone) {
    ASSERT_NE(Load(CharTestTail), nullptr);
    QoCharModel* m = QoSceneCharModel(scene);
    ASSERT_NE(m, nullptr);
    ASSERT_NE(m->jointNames, nullptr);
    EXPECT_STREQ(m->jointNames[0], "pelvis");
    EXPECT_EQ(m->jointNames[1], nullptr);
    EXPECT_STREQ(m->jointNames[2], "arm_l");
    ASSERT_EQ(scene->materialCount, 3);
    // Expected per material. Material 0 uses description 0 and so slot 3; materials 1 and 2 share
    // description 1 and so both get slot 5 with the flag.
    const uint8_t slots[3] = {3, 5, 5}, flags[3] = {0, kQoMtlFlaggedVariant, kQoMtlFlaggedVariant};
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(scene->materialRecords[i]->mappingSlot, slots[i]) << i;
        EXPECT_EQ(scene->materialRecords[i]->mappingFlags, flags[i]) << i;
    }

    // Without the optional chunks: the writer leaves them out, and the
    // reader takes the record as it did before them.
    ASSERT_NE(Load([](QoSceneDesc& w) {
                  // Fills everything first and then empties the two chunks, so the names and
                  // materials they refer to are still in the file and only the chunks are absent.
                  CharTestTail(w);
                  w.charJointNames.Free();
                  w.charMaterialSlots.Free();
              }),
              nullptr);
    m = QoSceneCharModel(scene);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->jointNames, nullptr);
    for (int32_t i = 0; i < scene->materialCount; ++i)
        EXPECT_EQ(scene->materialRecords[i]->mappingSlot, 0) << i;
    // Either one alone.
    ASSERT_NE(Load([](QoSceneDesc& w) {
                  CharTestTail(w);
                  w.charJointNames.Free();
              }),
              nullptr);
    // The material slots still arrive when the names before them are missing, so neither chunk may
    // depend on the other being present.
    EXPECT_EQ(QoSceneCharModel(scene)->jointNames, nullptr);
    EXPECT_EQ(scene->materialRecords[2]->mappingSlot, 5);
    ASSERT_NE(Load([](QoSceneDesc& w) {
                  CharTestTail(w);
                  w.charMaterialSlots.Free();
              }),
              nullptr);
    EXPECT_STREQ(QoSceneCharModel(scene)->jointNames[2], "arm_l");
    EXPECT_EQ(scene->materialRecords[2]->mappingSlot, 0);
}

// The optional chunks cut anywhere: the model loads with both of them whole,
// with the names alone, or without either; never with part of one. A chunk
// this reader does not know after them is left alone.
TEST_F(CharModelTest, ACutTailLeavesTheModelWithWholeChunksOnly) {
    QoSceneDesc written;
    CharTestFill(written);
    CharTestTail(written);
    std::vector<uint8_t> whole = scene_test::WriteScene(written);
    const uint32_t slotsCount = written.charMaterialSlots.Count();
    written.charJointNames.Free();
    written.charMaterialSlots.Free();
    // The size with just the two optional chunks removed. They stand at the end of the body, so a
    // cut at this length removes both exactly, and a longer one reaches into them.
    const size_t plain = scene_test::WriteScene(written).size();
    QoSceneDescFree(&written);
    // The second entry is a chunk with an unknown four-letter tag, a count of 1 with its high byte
    // first, and one byte of data.
    const std::vector<std::vector<uint8_t>> extras = {{}, {'X', 'T', 'R', 'A', 0, 0, 0, 1, 7}};
    for (const std::vector<uint8_t>& extra : extras) {
        std::vector<uint8_t> bytes = whole;
        bytes.insert(bytes.end(), extra.begin(), extra.end());
        for (size_t cut = plain; cut <= bytes.size(); ++cut) {
            SCOPED_TRACE(cut);
            std::vector<uint8_t> part(bytes.begin(), bytes.begin() + long(cut));
            QoSceneDesc read;
            // The cursor starts over for each cut, so each round overwrites the scene of the round
            // before.
            uintptr_t cursor = uintptr_t(arena.data());
            QoAllocator bump = QoAllocatorArena(&cursor, uintptr_t(arena.data() + arena.size()));
            ASSERT_EQ(CharTestRead(part, &read, &bump), 1);
            EXPECT_EQ(read.charJoints.Count(), 3u);
            const uint32_t names = read.charJointNames.Count();
            const uint32_t slots = read.charMaterialSlots.Count();
            // One name per joint or none at all. A count of 1 or 2 would mean that part of a cut
            // chunk had been kept.
            EXPECT_TRUE(names == 0 || names == 3) << names;
            EXPECT_TRUE(slots == 0 || slots == slotsCount) << slots;
            // The names are written before the slots. A cut that loses the names has lost the
            // slots too, so slots alone would mean the reader went on past a broken chunk.
            EXPECT_FALSE(slots && !names);
            // From this length on the cut falls in the unknown chunk or after it, which must not
            // cost either of the two known ones.
            if (cut >= whole.size()) {
                EXPECT_EQ(names, 3u);
                EXPECT_EQ(slots, slotsCount);
            }
            QoScene* s = QoSceneBuild(&read, &read.allocator);
            ASSERT_NE(s, nullptr);
            EXPECT_NE(QoSceneCharModel(s), nullptr);
        }
    }
}

// Two specials named for locators, and the numbers 1 and 2 mapped to them
// (0 unused).
void CharTestLocatorNumbers(QoSceneDesc& d) {
    for (const char* name : {"right_hand", "left_hand"})
        Push(d.specials, QoSceneSpecialDesc{scene_test::AddName(d, name), kQoSceneNone});
    // The index is the locator number and the value is the special. Number 1 finds special 0,
    // \"right_hand\", and number 2 finds special 1.
    for (uint8_t entry : {255, 0, 1})
        Push(d.locatorNumbers, entry);
}

// The locator-number table comes back and numbers the scene's locators for
// every part; one that is cut, longer than a byte numbers or naming a
// special the scene lacks leaves the model without numbered locators.
TEST_F(CharModelTest, TheLocatorNumbersComeBackAndABadTableNumbersNone) {
    ASSERT_NE(Load(CharTestLocatorNumbers), nullptr);
    ASSERT_EQ(scene->nameByteCount, 3);
    // The numbers belong to the scene, so both parts must resolve them alike. Number 0 is marked
    // unused and number 3 lies past the table; both give null.
    for (QoScene* part : {scene, scene->nextPart}) {
        EXPECT_EQ(QoSceneFindLocator(part, 0), nullptr);
        ASSERT_NE(QoSceneFindLocator(part, 1), nullptr);
        EXPECT_STREQ(QoSceneFindLocator(part, 1)->name, "right_hand");
        EXPECT_STREQ(QoSceneFindLocator(part, 2)->name, "left_hand");
        EXPECT_EQ(QoSceneFindLocator(part, 3), nullptr);
    }
    // Without the chunk (older files): no table.
    ASSERT_NE(Load(), nullptr);
    EXPECT_EQ(scene->nameBytes, nullptr);
    EXPECT_EQ(QoSceneFindLocator(scene, 1), nullptr);

    struct Case {
        const char* what;
        std::function<void(QoSceneDesc&)> edit;
    };
    // With two specials the valid entries are 0, 1 and 255, so the first case uses 2, the lowest
    // bad value.
    const Case cases[] = {
        {"an entry past the specials", [](QoSceneDesc& w) { w.locatorNumbers[2] = 2; }},
        {"257 numbers",
         [](QoSceneDesc& w) {
             // The padding entries are valid unused ones, so only the length can be refused:
             // numbers 0 to 255 need at most 256 entries.
             while (w.locatorNumbers.Count() < 257)
                 Push(w.locatorNumbers, uint8_t(255));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(Load([&](QoSceneDesc& w) {
                      CharTestLocatorNumbers(w);
                      c.edit(w);
                  }),
                  nullptr);
        // Only the numbering is lost; the character model in the same file stays usable.
        EXPECT_NE(QoSceneCharModel(scene), nullptr);
        EXPECT_EQ(scene->nameBytes, nullptr);
        EXPECT_EQ(scene->nameByteCount, 0);
        EXPECT_EQ(QoSceneFindLocator(scene, 1), nullptr);
    }

    // Cut anywhere inside the chunk, or its count raised past the bytes
    // left: read without it.
    QoSceneDesc written;
    CharTestFill(written);
    CharTestLocatorNumbers(written);
    std::vector<uint8_t> whole = scene_test::WriteScene(written);
    QoSceneDescFree(&written);
    // Four bytes of tag, four of count and three entries. The chunk ends the file, so offsets into
    // it are taken from the end.
    const size_t chunk = 4 + 4 + 3;
    std::vector<std::vector<uint8_t>> bad;
    // Leaves between 1 and 10 of the chunk's 11 bytes, so the tag, the count and the entries are
    // each cut at some point.
    for (size_t cut = whole.size() - chunk + 1; cut < whole.size(); ++cut)
        bad.emplace_back(whole.begin(), whole.begin() + long(cut));
    bad.push_back(whole);
    bad.back()[whole.size() - 3 - 1] = 0xFF;  // the count's low byte
    bad.push_back(whole);
    // The count becomes 0x7F000003 with three bytes left, so it has to be checked against the
    // remaining bytes before anything is sized by it.
    bad.back()[whole.size() - 3 - 4] = 0x7F;  // the count's high byte
    for (std::vector<uint8_t>& bytes : bad) {
        SCOPED_TRACE(bytes.size());
        QoSceneDesc read;
        uintptr_t cursor = uintptr_t(arena.data());
        QoAllocator bump = QoAllocatorArena(&cursor, uintptr_t(arena.data() + arena.size()));
        // A broken chunk at the end is no read error. The reader reports success and leaves the
        // table empty.
        ASSERT_EQ(CharTestRead(bytes, &read, &bump), 1);
        EXPECT_EQ(read.locatorNumbers.Count(), 0u);
        QoScene* s = QoSceneBuild(&read, &read.allocator);
        ASSERT_NE(s, nullptr);
        EXPECT_NE(QoSceneCharModel(s), nullptr);
        EXPECT_EQ(QoSceneFindLocator(s, 1), nullptr);
    }
}

TEST_F(CharModelTest, AHostileRecordLeavesTheSceneWithoutASkeleton) {
    // Each edit breaks one rule of an otherwise valid section, mostly by the smallest step.
    // Examples are map entry 3 with three joints, mesh 2 with two meshes and sub-model 2 with two
    // parts.
    struct Case {
        const char* what;
        std::function<void(QoSceneDesc&)> edit;
    } cases[] = {
        {"parent after its joint", [](QoSceneDesc& w) { w.charJoints[1].parent = 2; }},
        {"own parent", [](QoSceneDesc& w) { w.charJoints[1].parent = 1; }},
        {"map entry", [](QoSceneDesc& w) { w.charJointToMatrix[0] = 3; }},
        {"remap entry", [](QoSceneDesc& w) { w.charRemap[1] = 200; }},
        {"locator joint", [](QoSceneDesc& w) { w.charLocators[0].joint = 3; }},
        {"locator count",
         [](QoSceneDesc& w) {
             // Copied by value because Free takes the array's contents away. One character locator
             // then remains for the scene's two.
             const QoSceneCharLocatorDesc keep = w.charLocators[0];
             w.charLocators.Free();
             Push(w.charLocators, keep);
         }},
        {"layer mesh", [](QoSceneDesc& w) { w.charLayers[1].skinnedB = 2; }},
        {"sub-model", [](QoSceneDesc& w) { w.charSubModels[0] = 2; }},
        {"two headers", [](QoSceneDesc& w) { Push(w.charHeader, w.charHeader[0]); }},
        {"a name short",
         [](QoSceneDesc& w) {
             CharTestTail(w);
             // Leaves a single name entry for three joints. The list must match the joint count or
             // be empty.
             w.charJointNames.Free();
             Push(w.charJointNames, 0u);
         }},
        {"a name outside the table",
         [](QoSceneDesc& w) {
             CharTestTail(w);
             // The table's size is the first position past its end, so this is the nearest bad
             // one.
             w.charJointNames[1] = w.names.Count();
         }},
        {"a slot more than the descriptions",
         [](QoSceneDesc& w) {
             CharTestTail(w);
             Push(w.charMaterialSlots, QoSceneCharMtlSlotDesc{1, 0});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(Load(c.edit), nullptr);
        EXPECT_EQ(QoSceneCharModel(scene), nullptr);
        EXPECT_EQ(QoSceneCharModel(scene->nextPart), nullptr);
        // The meshes remain, so a refused section costs the skeleton and not the drawable scene.
        EXPECT_EQ(scene->draw->meshCount, 2);
    }
}

TEST_F(CharModelTest, ATruncatedSectionIsDroppedAndTheSceneStillLoads) {
    QoSceneDesc written;
    CharTestFill(written);
    const std::vector<uint8_t> whole = scene_test::WriteScene(written);
    // Emptying the section's chunks gives the length of the body without it, which is where the
    // section starts in `whole`.
    QoSceneForEachCharChunk(written, [](const char*, auto& a) { a.Free(); });
    const size_t plain = scene_test::WriteScene(written).size();
    QoSceneDescFree(&written);
    // Every cut inside the section: the scene without its character model.
    for (size_t cut = plain + 1; cut < whole.size(); cut += 7) {
        std::vector<uint8_t> bytes(whole.begin(), whole.begin() + long(cut));
        QoSceneDesc read;
        uintptr_t cursor = uintptr_t(arena.data());
        QoAllocator bump = QoAllocatorArena(&cursor, uintptr_t(arena.data() + arena.size()));
        ASSERT_EQ(CharTestRead(bytes, &read, &bump), 1) << cut;
        // Here a cut loses the whole section, unlike the optional chunks after it, which fall away
        // one by one while the joints stay.
        EXPECT_EQ(read.charJoints.Count(), 0u) << cut;
        QoScene* s = QoSceneBuild(&read, &read.allocator);
        ASSERT_NE(s, nullptr) << cut;
        EXPECT_EQ(QoSceneCharModel(s), nullptr) << cut;
    }
}

TEST_F(CharModelTest, VariantsSelectSubModelsUnlessTheSceneHasItsOwnTable) {
    ASSERT_NE(Load(), nullptr);
    QoScene* second = scene->nextPart;
    // The sub-model table holds {1, 0}, so variant 0 is the second part. The result does not
    // depend on the part asked: the second part gives itself for variant 0.
    EXPECT_EQ(QoSceneSelectVariant(scene, 0, 0), second);
    EXPECT_EQ(QoSceneSelectVariant(scene, 1, 0), scene);
    EXPECT_EQ(QoSceneSelectVariant(second, 0, 0), second);
    // A variant outside the table, 2 or -1, gives back the part that was passed in, so the caller
    // still has something to draw.
    EXPECT_EQ(QoSceneSelectVariant(scene, 2, 0), scene);
    EXPECT_EQ(QoSceneSelectVariant(scene, -1, 0), scene);
    EXPECT_EQ(QoSceneSelectVariant(nullptr, 0, 0), nullptr);
    EXPECT_FALSE(QoSceneHasVariantTable(scene));
    EXPECT_FALSE(QoSceneHasVariantTable(nullptr));

    // A scene counts as having its own table only with both table bytes and a large enough word: 4
    // and 9 pass, 3 fails with bytes present, and 4 fails without them.
    struct Case {
        uint32_t word;
        bool table;
        bool own;
    } cases[] = {{4, true, true}, {9, true, true}, {3, true, false}, {4, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        ASSERT_NE(Load([&c](QoSceneDesc& w) {
                      w.charHeader[0].variantTableWord = c.word;
                      if (c.table)
                          Push(w.charVariantTable, uint8_t(7));
                  }),
                  nullptr);
        EXPECT_EQ(QoSceneHasVariantTable(scene), c.own);
    }
}

TEST_F(CharModelTest, TheLocatorMatrixCarriesItsOffsetByItsJoint) {
    ASSERT_NE(Load(), nullptr);
    // The three joints differ in every coordinate, so a wrong pick shows. Offset (0, 0, 5) on
    // joint 1 gives (10, 20, 35), while joint 2 would give (1, 1, 6).
    QoMtx joints[3] = {CharTestAt(0, 0, 0), CharTestAt(10, 20, 30), CharTestAt(1, 1, 1)};
    QoMtx out;
    // Success is read from the low bit alone; the failures below are compared with zero as a
    // whole.
    ASSERT_EQ(QoCharLocatorMatrix(scene, QoSceneLocatorJoint(scene, 0), joints, &out) & 1, 1);
    CharTestExpectMtx(out, CharTestAt(10, 20, 35));
    // Joint 255: the model's root, whatever the joints.
    ASSERT_EQ(QoCharLocatorMatrix(scene, QoSceneLocatorJoint(scene, 1), nullptr, &out) & 1, 1);
    CharTestExpectMtx(out, CharTestAt(3, 0, 0));
    EXPECT_EQ(QoCharLocatorMatrix(scene, nullptr, joints, &out), 0);
    // Null joints are accepted above only because that locator hangs from the root. This one needs
    // joint 1 and must be refused.
    EXPECT_EQ(QoCharLocatorMatrix(scene, QoSceneLocatorJoint(scene, 0), nullptr, &out), 0);
    // Joint 7 is outside the skeleton of three. The joint array carries no length, so the index
    // has to be checked against the skeleton.
    const QoCharLocatorJoint stray{7, {}, CharTestAt(0, 0, 0)};
    EXPECT_EQ(QoCharLocatorMatrix(scene, &stray, joints, &out), 0);
}

TEST_F(CharModelTest, ThePoseAccumulatorSamplesIntoTheSkeletonOrGivesTheBindPose) {
    ASSERT_NE(Load(), nullptr);
    const QoSkeleton* skel = &QoSceneCharModel(scene)->skeleton;
    // Pushing and popping at once reveals the address the next push will return. The same push
    // near the end must give it again, which holds only if each Begin was matched by its End.
    const void* scratchTop = QoScratchPush16(16);
    QoScratchPop();

    // Nothing sampled: the bind pose.
    QoMtx got[3], want[3];
    QoPoseAccum acc;
    QoPoseAccumBegin(&acc);
    ASSERT_NE(acc.pose.values, nullptr);
    QoPoseAccumFinish(&acc, scene, got);
    QoPoseAccumEnd(&acc);
    QoMtx want0[3];
    // With no pose given this builds the plain bind pose, the reference for an accumulator that
    // sampled nothing.
    QoSkelBuildPose(skel, 0, nullptr, want0);
    for (int j = 0; j < 3; ++j)
        CharTestExpectMtx(got[j], want0[j]);

    // An animation replaces; the modifier of joint id 0 (joint 1 through the
    // remap) runs once and is cleared.
    std::vector<uint8_t> anim = CharTestAnim();
    ASSERT_TRUE(QoAnimCheck(anim.data(), anim.size()));
    // Static so that the lambda below can reach it without a capture, and set to zero by hand
    // because a static keeps its value when the test runs again in one process.
    static int32_t s_calls;
    s_calls = 0;
    const QoAnimPoseModifier mod{0, [](QoMtx*, int32_t joint, void*) { s_calls += joint == 1; },
                                 nullptr};
    QoPoseAccumBegin(&acc);
    QoAnimRootRecord root{};
    EXPECT_EQ(QoAnimSampleJoints(&acc, anim.data(), 3.5f, 1, 1.0f, 0, scene, &root), 0);
    EXPECT_EQ(acc.pose.jointCount, 3);
    // Set globally, outside the accumulator, and taken up by the next Finish. Finish also clears
    // it, so the options do not go on pointing at the local `mod`.
    QoAnimPoseOptions = {&mod, 1, 0};
    QoPoseAccumFinish(&acc, scene, got);
    QoPoseAccumEnd(&acc);
    EXPECT_EQ(s_calls, 1);
    EXPECT_EQ(QoAnimPoseOptions.modifiers, nullptr);
    // Converts the same animation at the same time without the accumulator, so the two routes must
    // agree on all three joints.
    QoAnimPoseToMatrices(skel, anim.data(), 3.5f, 0, nullptr, want, nullptr, nullptr);
    for (int j = 0; j < 3; ++j)
        CharTestExpectMtx(got[j], want[j]);
    EXPECT_FLOAT_EQ(root.trans[0], 2.5f);

    // A first state that blends starts from rest, not from the scratch.
    std::memset(QoScratchPush16(4096), 0x7F, 4096);
    QoScratchPop();
    // Begin takes its joint count from the default pose, so this shrinks the accumulator to two
    // joints until sampling.
    g_qoAnimDefaultPose->jointCount = 2;
    QoPoseAccumBegin(&acc);
    EXPECT_EQ(acc.pose.jointCount, 2);
    // Half weight on a rest translation of 0: 0.5 x 0 + 0.5 x 2.5 = 1.25. Scale rests at 1, and
    // leftover scratch bytes would have shown up as huge values.
    QoAnimSampleJoints(&acc, anim.data(), 3.5f, 0, 0.5f, 0, scene, nullptr);
    EXPECT_FLOAT_EQ(acc.pose.values[kQoPoseTrans0], 1.25f);
    EXPECT_FLOAT_EQ(acc.pose.values[kQoPoseJointFloats + kQoPoseScale0], 1.0f);
    QoPoseAccumEnd(&acc);

    // The scratch is back where it was; no scene or no animation samples
    // nothing.
    EXPECT_EQ(QoScratchPush16(16), scratchTop);
    QoScratchPop();
    QoPoseAccumBegin(&acc);
    // A null animation or scene returns 0 and leaves the accumulator as Begin made it, so Finish
    // gives the bind pose for all three joints, although the default pose still counts two.
    EXPECT_EQ(QoAnimSampleJoints(&acc, nullptr, 1.0f, 1, 1.0f, 0, scene, nullptr), 0);
    EXPECT_EQ(QoAnimSampleJoints(&acc, anim.data(), 1.0f, 1, 1.0f, 0, nullptr, nullptr), 0);
    QoPoseAccumFinish(&acc, scene, got);
    QoPoseAccumEnd(&acc);
    for (int j = 0; j < 3; ++j)
        CharTestExpectMtx(got[j], want0[j]);
}

namespace {

// A frame's render buffer and the queued-draw hook with a recording sink.
class CharDrawTest : public CharModelTest {
protected:
    std::unique_ptr<uint8_t[]> block = std::make_unique<uint8_t[]>(1 << 16);
    std::vector<QoMtx> joints = std::vector<QoMtx>(3);

    void SetUp() override {
        // The base goes first, because its Reset would otherwise undo the render buffer made
        // below.
        CharModelTest::SetUp();
        uintptr_t cursor = reinterpret_cast<uintptr_t>(block.get());
        const uintptr_t end = cursor + (1 << 16);
        ASSERT_EQ(QoRenderBufferInit(&cursor, &end, 1 << 14), 1);
        // Opens the frame that queued draws take their memory from, so it must follow the buffer's
        // creation and come before any draw.
        QoRndrFrameBufBegin();
        QoModelMeshDraw = QoModelMeshDrawQueued;
        QoModelMeshQueueSink = [](const QoModelMeshCmd* c) { g_charTestCmds.push_back(c); };
        QoViewCurrentIndex = 0;
        QoRndrForcedVisibility = 1;
        for (int j = 0; j < 3; ++j)
            joints[j] = CharTestAt(float(10 * j), 1, 0);
        ASSERT_NE(Load(), nullptr);
    }
};

}  // namespace

TEST_F(CharDrawTest, LayersDrawInOneCallWithTheirWeightsAndMirror) {
    const QoMtx world = CharTestAt(5, 0, 0);
    // Weights go by position in the list, not by layer number: w0 belongs to entry 0, which is
    // layer 1, and w1 to entry 3, which is layer 0.
    const float w0[2] = {0.5f, 1.0f}, w1[1] = {0.25f};
    const float* weights[4] = {w0, nullptr, nullptr, w1};
    const int16_t list[4] = {1, 7, -1, 0};
    const QoCharModel* m = QoSceneCharModel(scene);
    const QoModelMesh* a1 = m->layers->parts[1].skinnedA;
    const QoModelMesh* b1 = m->layers->parts[1].skinnedB;
    const QoModelMesh* a0 = m->layers->parts[0].skinnedA;

    // Out-of-range entries are skipped; entry k takes weights k.
    EXPECT_EQ(
        QoDrawSkinnedModel(scene, &world, 4, list, joints.data(), weights, 0, nullptr, nullptr), 1);
    // Layer 1 gives two commands and layer 0 one; entries 7 and -1 give none.
    ASSERT_EQ(g_charTestCmds.size(), 3u);
    EXPECT_EQ(g_charTestCmds[0]->mesh, a1);
    EXPECT_EQ(g_charTestCmds[1]->mesh, b1);
    EXPECT_EQ(g_charTestCmds[0]->params, w0);
    EXPECT_EQ(g_charTestCmds[2]->mesh, a0);
    EXPECT_EQ(g_charTestCmds[2]->params, w1);
    EXPECT_EQ(g_charTestCmds[2]->kind, 2);
    EXPECT_EQ(g_charTestCmds[2]->mirror, 1);
    // The mirror setting travels in the command, while the global is back at 0 after the call, so
    // it cannot leak into later draws.
    EXPECT_EQ(QoRndrDrawMirror, 0);

    // A null list draws layer 0 alone; no scene model, joints or world: nothing.
    g_charTestCmds.clear();
    EXPECT_EQ(
        QoDrawSkinnedModel(scene, &world, 0, nullptr, joints.data(), nullptr, 0, nullptr, nullptr),
        1);
    ASSERT_EQ(g_charTestCmds.size(), 1u);
    EXPECT_EQ(g_charTestCmds[0]->mesh, a0);
    EXPECT_EQ(g_charTestCmds[0]->params, nullptr);
    QoScene plain{};
    EXPECT_EQ(
        QoDrawSkinnedModel(&plain, &world, 1, list, joints.data(), nullptr, 0, nullptr, nullptr),
        0);
    EXPECT_EQ(QoDrawSkinnedModel(scene, &world, 1, list, nullptr, nullptr, 0, nullptr, nullptr), 0);
    EXPECT_EQ(
        QoDrawSkinnedModel(scene, nullptr, 1, list, joints.data(), nullptr, 0, nullptr, nullptr),
        0);
    // Still the one command from before, so the refused calls queued nothing on their way out.
    EXPECT_EQ(g_charTestCmds.size(), 1u);
}

TEST_F(CharDrawTest, AQueuedDrawKeepsTheValuesOfItsDrawTime) {
    const QoMtx world = CharTestAt(5, 0, 0);
    std::vector<QoMtx> prev = {CharTestAt(1, 0, 0), CharTestAt(2, 0, 0), CharTestAt(3, 0, 0)};
    QoRndrWantPrevMatrices = 1;
    QoRndrJointHighlight = 2;
    const int32_t remap[2] = {4, 5};
    QoRndrSetMtlRemap(2, remap);
    const int16_t list[1] = {0};
    ASSERT_EQ(
        QoDrawSkinnedModel(scene, &world, 1, list, joints.data(), nullptr, 0, &world, prev.data()),
        1);
    // The highlight is used up by one draw, whereas the material remap stays set until it is
    // cleared, as the next line does.
    EXPECT_EQ(QoRndrJointHighlight, -1);
    QoRndrSetMtlRemap(0, nullptr);
    ASSERT_EQ(g_charTestCmds.size(), 1u);

    // The instance remakes its joint arrays with another count and frees the
    // old ones; the scratch the draw used is reused.
    joints.assign(7, CharTestAt(-99, -99, -99));
    // Seven matrices do not fit the storage made for three, so the vector has moved and freed the
    // old array. A command that had kept the caller's pointer would now read freed memory.
    joints.shrink_to_fit();
    prev.assign(7, CharTestAt(-77, 0, 0));
    prev.shrink_to_fit();
    void* reused = QoScratchPush16(sizeof(QoMtx) * 8);
    std::memset(reused, 0xEE, sizeof(QoMtx) * 8);
    QoScratchPop();

    // The replay finds the palettes of the draw: inverse bind x joint.
    const QoModelMeshCmd* c = g_charTestCmds[0];
    ASSERT_EQ(c->paletteCount, 3);
    ASSERT_NE(c->palette, nullptr);
    ASSERT_NE(c->prevPalette, nullptr);
    for (int j = 0; j < 3; ++j) {
        // Joint j stood at x 10j and its inverse bind takes j off: 0, 9 and 18. The previous
        // joints stood at j + 1, so each of theirs comes to 1.
        CharTestExpectMtx(c->palette[j], CharTestAt(float(10 * j - j), 1, 0));
        CharTestExpectMtx(c->prevPalette[j], CharTestAt(float(j + 1 - j), 0, 0));
    }
    EXPECT_TRUE(c->hasPrevMatrix);
    CharTestExpectMtx(c->prevMatrix, world);
    EXPECT_EQ(c->highlight, 2);
    ASSERT_EQ(c->remapCount, 2);
    // A different address with the same values shows that the table was copied into the command,
    // not referred to.
    EXPECT_NE(c->remap, remap);
    EXPECT_EQ(c->remap[1], 5);

    // A palette of unknown length, or no sink: nothing is queued.
    EXPECT_EQ(QoModelMeshDrawQueued(c->mesh, &world, 2, c->palette, nullptr, nullptr, nullptr), 0);
    // The call below passes no palette at all, so the missing sink is the only thing left to stop
    // it.
    QoModelMeshQueueSink = nullptr;
    EXPECT_EQ(QoModelMeshDrawQueued(c->mesh, &world, 0, nullptr, nullptr, nullptr, nullptr), 0);
}

TEST_F(CharDrawTest, BlendShapeWeightsMixTwoAnimationsInFrameMemory) {
    KeyedWriter kw;
    kw.frames = 8;
    kw.components = 2;
    for (int c = 0; c < 2; ++c) {
        std::vector<KeyedComp> comps(2);
        // Each constant tells its place: channel 1, component 1 holds 11. The second animation
        // adds 100 throughout, so a blend of 0.25 raises any value by 25.
        for (int j = 0; j < 2; ++j)
            comps[j].constant = float(10 * c + j);
        kw.channels.push_back(comps);
    }
    std::vector<uint8_t> a = kw.Build();
    for (auto& ch : kw.channels)
        for (KeyedComp& comp : ch)
            comp.constant += 100.0f;
    std::vector<uint8_t> b = kw.Build();

    const int16_t list[2] = {1, 0};
    // With neither animation, or with a list of no layers, there is nothing to blend and the
    // result is null.
    EXPECT_EQ(QoAnimBlendJointPoses(2, list, nullptr, 1.0f, nullptr, 1.0f, 0.5f), nullptr);
    EXPECT_EQ(QoAnimBlendJointPoses(0, list, a.data(), 1.0f, b.data(), 1.0f, 0.5f), nullptr);
    const float* const* w = QoAnimBlendJointPoses(2, list, a.data(), 1.0f, b.data(), 1.0f, 0.25f);
    ASSERT_NE(w, nullptr);
    const auto base = reinterpret_cast<uintptr_t>(block.get());
    // The weights must lie inside the frame's own block, since a queued draw keeps the pointer to
    // them and reads it later.
    EXPECT_GE(reinterpret_cast<uintptr_t>(w[0]), base);
    EXPECT_LT(reinterpret_cast<uintptr_t>(w[0]), base + (1 << 16));
    // Results follow the list's order. Entry 0 asks for layer 1, so component 1 is 0.75 x 11 +
    // 0.25 x 111 = 36.
    EXPECT_FLOAT_EQ(w[0][1], 11.0f + 25.0f);
    EXPECT_FLOAT_EQ(w[1][0], 25.0f);
    // Only A, and a null list (layer 0 alone).
    const float* const* one =
        QoAnimBlendJointPoses(3, nullptr, a.data(), 1.0f, nullptr, 1.0f, 0.0f);
    ASSERT_NE(one, nullptr);
    EXPECT_FLOAT_EQ(one[0][1], 1.0f);

    // Without render-buffer memory the animation scratch holds them.
    QoRenderBufferResetForTests();
    w = QoAnimBlendJointPoses(1, list, a.data(), 1.0f, b.data(), 1.0f, 1.0f);
    ASSERT_NE(w, nullptr);
    // Full weight on the second animation: channel 1, component 0 is 10 + 100.
    EXPECT_FLOAT_EQ(w[0][0], 110.0f);
}

TEST_F(CharModelTest, ViewQueriesFollowTheCurrentEngineView) {
    EXPECT_EQ(QoRndrGetReservedView(), -1);
    QoRndrSetReservedView(2);
    EXPECT_EQ(QoRndrGetReservedView(), 2);
    // Only view 1 asks for the effect, so the answers below show which view was consulted.
    QoEngineViews[1].postEffectSettings.bloom.request = 1;
    QoViewCurrentIndex = 0;
    EXPECT_EQ(QoRndrGetPostEffectFlag(), 0);
    EXPECT_EQ(QoRndrCurrentView(), 0);
    QoViewCurrentIndex = 1;
    EXPECT_EQ(QoRndrGetPostEffectFlag(), 1);
    EXPECT_EQ(QoRndrCurrentView(), 1);
    QoViewCurrentIndex = 5;
    // An index outside the views falls back to view 0, and the post-effect query follows it there.
    EXPECT_EQ(QoRndrCurrentView(), 0);
    EXPECT_EQ(QoRndrGetPostEffectFlag(), 0);
    const int32_t* table = nullptr;
    const int32_t remap[1] = {3};
    QoRndrSetMtlRemap(1, remap);
    EXPECT_EQ(QoRndrGetMtlRemap(&table), 1);
    // The setter keeps the caller's pointer, so the array must stay alive until the remap is
    // cleared or replaced.
    EXPECT_EQ(table, remap);
    QoRndrSetMtlRemap(0, nullptr);
    EXPECT_EQ(QoRndrGetMtlRemap(&table), 0);
    // Clearing also writes null through the out parameter, so the caller is not left with the
    // earlier table.
    EXPECT_EQ(table, nullptr);
}
