// The character block: its model, animations, anim set, definition and
// project read back by the engine's and the character system's own readers,
// and its bad lines.
#include "tools/content/Character.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "davade/anim/qoanim.h"
#include "davade/pc/qoreport.h"
#include "davade/qo3d/qoanimchannels.h"
#include "davade/qo3d/qoanimsample.h"
#include "davade/qo3d/qocharmodel.h"
#include "davade/qo3d/qoinsthandle.h"
#include "davade/qo3d/qonamedinst.h"
#include "davade/qo3d/qoscene.h"
#include "davade/qo3d/qoscenedesc.h"
#include "davade/qo3d/qosceneread.h"
#include "davade/qocore/qoscratch.h"
#include "davade/qofile/qobufreader.h"
#include "davade/qofile/tests/qofile_fixture.h"
#include "davade/qomath/qomtx.h"
#include "dovidaz/Resource/Resource.h"
#include "dovidaz/Resource/ResourceLoader.h"
#include "dovidaz/charsys/CharAnimSet.h"
#include "dovidaz/charsys/CharDef.h"
#include "dovidaz/charsys/CharInst.h"
#include "dovidaz/charsys/CharSysClasses.h"
#include "dovidaz/charsys/CharSysModule.h"
#include "dovidaz/charsys/CharSysProject.h"
#include "dovidaz/charsys/CharSysSettings.h"
#include "dovidaz/charsys/tests/charsys_test_pools.h"
#include "game/characters/CharAnimUpdate.h"
#include "game/characters/CharModels.h"
#include "game/characters/CharTypes.h"
#include "game/characters/GameAnimData.h"
#include "tools/testsupport/qo_test_paths.h"

namespace {

// The description kept in the repository.
std::string CharTestDescription() {
    // Read anew on each call. A file that can't be opened gives an empty text, which the callers'
    // own checks then have to catch.
    std::ifstream in(std::string(QO_SOURCE_ROOT) + "/tools/content/data/wren.txt");
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The first block of a description, through the tool's reader.
content::Block CharTestBlock(const std::string& text, const std::string& file = "wren.txt") {
    std::vector<content::Block> blocks;
    content::Error error;
    // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and can't be
    // used in a function that returns one. An empty block is returned when there is nothing to
    // give, so front() is never called on an empty list.
    EXPECT_TRUE(content::ParseText(file, text, &blocks, &error)) << error.Text();
    return blocks.empty() ? content::Block{} : blocks.front();
}

// Parses the description again for each caller, so a test has a copy of its own and shares nothing
// with the others.
content::CharacterDesc CharTestDesc() {
    content::CharacterDesc d;
    content::Error error;
    EXPECT_TRUE(content::ReadCharacter(CharTestBlock(CharTestDescription()), &d, &error))
        << error.Text();
    return d;
}

// Finds a joint's index by its name, the same index the skeleton uses. An unknown name fails the
// test but still returns 0, so the caller goes on with an index it can use.
int32_t CharTestJoint(const content::CharacterDesc& d, const char* name) {
    for (size_t i = 0; i < d.joints.size(); ++i)
        if (d.joints[i].name == name)
            return int32_t(i);
    ADD_FAILURE() << name;
    return 0;
}

// Holds the memory that a loaded model lives in. LoadModel reads a model straight from the tool's
// bytes, with no file on disk, and leaves the result in "scene" for the test to look at.
class CharacterTest : public ::testing::Test {
protected:
    void SetUp() override {
        QoSetWarningsOff(1);
        // The default pose is made in the fixture's own buffer for up to 64 joints, so a described
        // figure must not have more joints than that. TearDown resets it before the buffer goes
        // away.
        uintptr_t cursor = reinterpret_cast<uintptr_t>(poseArena);
        QoAnimDefaultPoseCreate(64, &cursor);
    }
    void TearDown() override {
        QoAnimDefaultPoseResetForTests();
        QoScratchReset();
        QoSetWarningsOff(0);
    }
    // The model file read and built by the engine's scene reader.
    QoScene* LoadModel(std::vector<uint8_t> file) {
        EXPECT_GT(file.size(), 4u);
        QoBufReader r;
        // The reader is set up with no file behind it and then pointed at the bytes in memory. The
        // first 4 bytes are left out of both the cursor and the count: a file of 1000 bytes is
        // read from offset 4 with 996 unread.
        QoBufReaderInit(&r, 0, nullptr);
        r.cursor = file.data() + 4;  // after the body's length
        r.unread = uint32_t(file.size() - 4);
        // Kept as a member because the build below uses the description's allocator and a test
        // looks at its material slots afterwards. The cursor starts at the front of the arena on
        // every call, so a second load would write over the first scene: load one model per test.
        desc = std::make_unique<QoSceneDesc>();
        uintptr_t cursor = uintptr_t(arena.data());
        QoAllocator bump = QoAllocatorArena(&cursor, uintptr_t(arena.data() + arena.size()));
        // The scene can only be built from a body that was read whole, so a failed read returns
        // null and leaves "scene" as it was.
        if (!QoSceneReadBody(&r, desc.get(), &bump))
            return nullptr;
        scene = QoSceneBuild(desc.get(), &desc->allocator);
        return scene;
    }

    std::vector<uint8_t> arena = std::vector<uint8_t>(1 << 20);
    // Aligned to 16 bytes for the pose data placed in it.
    alignas(16) uint8_t poseArena[8192];
    std::unique_ptr<QoSceneDesc> desc;
    QoScene* scene = nullptr;
};

TEST_F(CharacterTest, TheModelLoadsWithItsSkeletonBindPoseAndSkinnedMesh) {
    const content::CharacterDesc d = CharTestDesc();
    // At least 15 joints, so that a cut-down or empty description can't pass the loops below by
    // giving them nothing to check.
    ASSERT_GE(d.joints.size(), 15u);
    ASSERT_NE(LoadModel(content::CharacterModelFile(d)), nullptr);
    QoCharModel* m = QoSceneCharModel(scene);
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(QoSceneJointCount(scene), int32_t(d.joints.size()));
    for (size_t i = 0; i < d.joints.size(); ++i) {
        SCOPED_TRACE(d.joints[i].name);
        const QoSkelJoint& j = m->skeleton.joints[i];
        // A joint without a parent is -1 in the description and 255 in the skeleton.
        EXPECT_EQ(j.parent, d.joints[i].parent < 0 ? 255 : d.joints[i].parent);
        // Row 3 of a bind matrix is the joint's offset from its parent, not its place in the
        // figure; the place is the sum along the chain of parents.
        EXPECT_FLOAT_EQ(j.bind.m[3][0], d.joints[i].offset[0]);
        EXPECT_FLOAT_EQ(j.bind.m[3][1], d.joints[i].offset[1]);
        // Joint i must use matrix i. The tests index pose matrices by the description's joint
        // numbers and rely on this.
        EXPECT_EQ(QoSceneJointMatrixIndex(scene, int32_t(i)), int32_t(i));
        // Named as described: rag dolls bind their bodies by these names.
        ASSERT_NE(m->jointNames, nullptr);
        EXPECT_STREQ(m->jointNames[i], d.joints[i].name.c_str());
    }
    // The one material is in no material slot: no mapping replaces it.
    ASSERT_EQ(scene->materialCount, 1);
    EXPECT_EQ(scene->materialRecords[0]->mappingSlot, 0);
    EXPECT_EQ(desc->charMaterialSlots.Count(), 1u);
    // One skinned layer over the one mesh; the inverse bind of the head
    // takes it back to the origin from its place in the figure.
    ASSERT_EQ(m->layerCount, 1);
    // Asserted because the box and inverse bind checks below read on through the same layer data.
    ASSERT_NE(m->layers->parts[0].skinnedA, nullptr);
    const int32_t head = CharTestJoint(d, "head");
    float y = 0.0f;
    // Climbs from the head to the root and adds up the heights. With offsets of 0.2, 0.3 and 1.0
    // the head is at 1.5, and its inverse bind must move it by -1.5. Adding offsets is right only
    // while no joint in the chain is turned in the bind pose.
    for (int32_t j = head; j >= 0; j = d.joints[size_t(j)].parent)
        y += d.joints[size_t(j)].offset[1];
    EXPECT_FLOAT_EQ(m->layers->inverseBind[head].m[3][1], -y);
    EXPECT_GT(m->layers->boxMax.y, y);  // the head's box lies above the joint
    EXPECT_EQ(scene->draw->meshes[0].kind, kQoGeomSkinned);
    // Each joint has one box of six faces with four vertices each, 24 in all, so 15 joints give
    // 360 vertices. Faces don't share vertices.
    EXPECT_EQ(scene->draw->meshes[0].vertexCount, 24u * d.joints.size());
}

// Her locators: numbered as given, each a special of its name, at its
// joint's place plus its offset, and moving with the joint.
TEST_F(CharacterTest, TheModelNumbersItsLocatorsAtTheirJoints) {
    const content::CharacterDesc d = CharTestDesc();
    // At least two locators, so that the loop has something to compare and the numbering is tested
    // with more than one entry.
    ASSERT_GE(d.locators.size(), 2u);
    ASSERT_NE(LoadModel(content::CharacterModelFile(d)), nullptr);
    QoCharModel* m = QoSceneCharModel(scene);
    ASSERT_NE(m, nullptr);
    std::vector<QoMtx> joints(d.joints.size());
    // Model-space matrices of the figure with no animation applied. The expected places below are
    // plain sums of offsets, so they fit only this unposed figure.
    QoSkelBuildPose(&m->skeleton, 0, nullptr, joints.data());
    // Starts at -1 so that the expected count, top + 1, would be 0 for a figure with no locators.
    int32_t top = -1;
    for (const content::CharacterLocator& l : d.locators) {
        SCOPED_TRACE(l.name);
        top = std::max(top, l.number);
        const QoSceneSpecialEntry* e = QoSceneFindLocator(scene, uint8_t(l.number));
        ASSERT_NE(e, nullptr);
        EXPECT_STREQ(e->name, l.name.c_str());
        float at[3] = {l.offset[0], l.offset[1], l.offset[2]};
        // Adds the offsets of the locator's joint and of each parent above it. A locator with a
        // negative joint hangs on no joint: the loop doesn't run and the expected place is its own
        // offset from the origin.
        for (int32_t j = l.joint; j >= 0; j = d.joints[size_t(j)].parent)
            for (int k = 0; k < 3; ++k)
                at[k] += d.joints[size_t(j)].offset[k];
        QoMtx out;
        // Only the lowest bit of the result is tested, so other bits may be set without failing
        // this.
        ASSERT_EQ(
            QoCharLocatorMatrix(scene, QoSceneLocatorJoint(scene, l.number), joints.data(), &out) &
                1,
            1);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(out.m[3][k], at[k], 1e-5f) << k;
        // The joint raised 1 m raises the locator with it.
        if (l.joint >= 0) {
            // Only the locator's own joint is raised, in a copy, and the matrices of the joints
            // below it are not worked out again. That is enough, as the locator must follow its
            // own joint alone, and the next locator still starts from the unmoved figure.
            std::vector<QoMtx> moved = joints;
            moved[size_t(l.joint)].m[3][1] += 1.0f;
            QoCharLocatorMatrix(scene, QoSceneLocatorJoint(scene, l.number), moved.data(), &out);
            EXPECT_NEAR(out.m[3][1], at[1] + 1.0f, 1e-5f);
        }
    }
    // Every number up to the highest has a locator entry; those not given
    // have no special.
    EXPECT_EQ(scene->locatorCount, top + 1);
    EXPECT_EQ(scene->nameByteCount, top + 1);
    // Runs one number past the highest to show that the lookup ends there. With locators 1, 2 and
    // 3, top is 3, both counts are 4, and numbers 0 and 4 must find nothing.
    for (int32_t n = 0; n <= top + 1; ++n) {
        bool given = false;
        for (const content::CharacterLocator& l : d.locators)
            given = given || l.number == n;
        EXPECT_EQ(QoSceneFindLocator(scene, uint8_t(n)) != nullptr, given) << n;
    }
}

// Wren's hat: one model of its name, a box of its size whose base is on the
// point it is worn at.
TEST_F(CharacterTest, TheHatIsOneModelOfItsNameStandingOnItsPoint) {
    const content::CharacterDesc d = CharTestDesc();
    // Checked first because the path and the lookup below spell the hat's name out.
    ASSERT_EQ(d.hat.name, "wren_hat");
    EXPECT_EQ(content::CharacterHatPath(d), "chars/super_characters/hat/wren_hat.gsc");
    std::vector<uint8_t> file;
    content::Error error;
    ASSERT_TRUE(content::CharacterHatFile(d, &file, &error)) << error.Text();
    // The hat goes through the same reader as the figure, so its file too must begin with the four
    // bytes that LoadModel skips.
    ASSERT_NE(LoadModel(file), nullptr);
    EXPECT_EQ(scene->specialCount, 1);
    QoHSpecial hat = {};
    QoSpecialFind(scene, &hat, "wren_hat");
    ASSERT_TRUE(QoSpecialExists(&hat));
    const QoMtx* at = QoSpecialGetMtx(&hat);
    ASSERT_NE(at, nullptr);
    EXPECT_FLOAT_EQ(at->m[3][0], 0.0f);
    // The box is placed by its middle, so for its base to be at height 0 the matrix must lift it
    // by half its height: a hat 0.1 high sits at 0.05.
    EXPECT_FLOAT_EQ(at->m[3][1], d.hat.size[1] * 0.5f) << "its middle half its height up";
    EXPECT_FLOAT_EQ(at->m[3][2], 0.0f);
}

TEST_F(CharacterTest, EachAnimationIsASampledBlockOfItsLengthOverEveryJoint) {
    const content::CharacterDesc d = CharTestDesc();
    std::vector<std::string> names;
    for (const content::CharacterAnim& a : d.anims)
        names.push_back(a.name);
    // The vectors are compared in order. The description must list each motion the tool makes,
    // once and in the tool's own order, so a motion added to the tool has to be added there as
    // well.
    EXPECT_EQ(names, content::CharacterMotionNames());
    for (const content::CharacterAnim& a : d.anims) {
        SCOPED_TRACE(a.name);
        std::vector<uint8_t> bytes = content::CharacterAnimFile(d, a);
        // Both checks are asserted before the frame count and the header are read, since those
        // reads take the bytes to be a well-formed animation.
        ASSERT_TRUE(QoAnimIsVersioned(bytes.data()));
        ASSERT_TRUE(QoAnimCheck(bytes.data(), bytes.size()));
        EXPECT_EQ(QoAnimGetNumFrames(bytes.data()), float(a.frames));
        EXPECT_EQ(QoAnimHead(bytes.data())->jointCount, d.joints.size());
        // A second call must give equal bytes, so nothing that changes from run to run, such as
        // uninitialised padding or a clock, may get into the file.
        EXPECT_EQ(content::CharacterAnimFile(d, a), bytes);  // the same bytes every time
    }
}

// The model-space place of a joint in the pose of the animation at a frame.
QoVec CharTestPlace(const QoSkeleton* skel, const std::vector<uint8_t>& anim, float frame,
                    int32_t joint) {
    // Poses the whole skeleton for one joint's place, because a joint's place depends on its
    // parents. Row 3 of the matrix is the place. Frames count from 1, so the first frame is 1 and
    // the last equals the animation's frame count.
    std::vector<QoMtx> m(size_t(skel->jointCount));
    QoAnimPoseToMatrices(skel, anim.data(), frame, 0, nullptr, m.data(), nullptr, nullptr);
    return {m[size_t(joint)].m[3][0], m[size_t(joint)].m[3][1], m[size_t(joint)].m[3][2]};
}

TEST_F(CharacterTest, TheMotionsPoseTheFigureAsTheirNamesSay) {
    const content::CharacterDesc d = CharTestDesc();
    ASSERT_NE(LoadModel(content::CharacterModelFile(d)), nullptr);
    const QoSkeleton* skel = &QoSceneCharModel(scene)->skeleton;
    // Returns the bytes by value with the frame count, so the names bound to the pair below own
    // the animation for the rest of the test. An unknown name fails the test and gives an empty
    // animation.
    auto anim = [&](const char* name) {
        for (const content::CharacterAnim& a : d.anims)
            if (a.name == name)
                return std::make_pair(content::CharacterAnimFile(d, a), float(a.frames));
        ADD_FAILURE() << name;
        return std::make_pair(std::vector<uint8_t>{}, 0.0f);
    };
    const int32_t head = CharTestJoint(d, "head"), pelvis = CharTestJoint(d, "pelvis");
    const int32_t footL = CharTestJoint(d, "foot_l"), footR = CharTestJoint(d, "foot_r");
    const int32_t handL = CharTestJoint(d, "hand_l"), handR = CharTestJoint(d, "hand_r");

    // Idle stands: the head where the bind pose has it, give or take a breath.
    const auto [idle, idleFrames] = anim("idle");
    // The head's height in the bind pose, added up along its parents. It is also the mark that the
    // hands have to rise above in the jump and the fall.
    float headY = 0.0f;
    for (int32_t j = head; j >= 0; j = d.joints[size_t(j)].parent)
        headY += d.joints[size_t(j)].offset[1];
    EXPECT_NEAR(CharTestPlace(skel, idle, 1.0f, head).y, headY, 0.05f);

    // Walk and run swing the feet against each other, run the wider; a
    // quarter cycle later the other foot leads.
    auto stride = [&](const std::vector<uint8_t>& a, float frame) {
        // How far the left foot is ahead of the right along z. The sign tells which foot leads, so
        // callers use the absolute value for the width of the step and the sign for the change of
        // foot.
        return CharTestPlace(skel, a, frame, footL).z - CharTestPlace(skel, a, frame, footR).z;
    };
    const auto [walk, walkFrames] = anim("walk");
    const auto [run, runFrames] = anim("run");
    // Sampled a quarter of the way in, where the feet should be well apart. For a walk of 32
    // frames this is frame 1 + 8 = 9.
    const float walkStride = stride(walk, 1.0f + walkFrames / 4.0f);
    const float runStride = stride(run, 1.0f + runFrames / 4.0f);
    EXPECT_GT(std::fabs(walkStride), 0.2f);
    EXPECT_GT(std::fabs(runStride), std::fabs(walkStride));
    // A negative product means that the two strides have opposite signs. The second sample is half
    // a cycle after the first: frame 25 against frame 9 for a walk of 32 frames.
    EXPECT_LT(walkStride * stride(walk, 1.0f + 3.0f * walkFrames / 4.0f), 0.0f);

    // Jump crouches first and stretches later; land starts crouched and ends
    // standing; fall holds the hands above the head.
    const auto [jump, jumpFrames] = anim("jump");
    // The pelvis height in the idle's first frame is the measure of standing for the jump and the
    // landing.
    const float standing = CharTestPlace(skel, idle, 1.0f, pelvis).y;
    // Sampled four tenths of the way from the first frame to the last: with 21 frames, 1 + 0.4 *
    // 20 = 9. The pelvis must be more than 0.2 m below standing there.
    EXPECT_LT(CharTestPlace(skel, jump, 1.0f + 0.4f * (jumpFrames - 1), pelvis).y, standing - 0.2f);
    EXPECT_GT(CharTestPlace(skel, jump, jumpFrames, handL).y, headY);
    const auto [land, landFrames] = anim("land");
    EXPECT_LT(CharTestPlace(skel, land, 1.0f, pelvis).y, standing - 0.2f);
    EXPECT_NEAR(CharTestPlace(skel, land, landFrames, pelvis).y, standing, 0.01f);
    const auto [fall, fallFrames] = anim("fall");
    // The first frame and the middle one, so that raised hands are held and not just passed
    // through.
    for (float f : {1.0f, fallFrames / 2.0f}) {
        EXPECT_GT(CharTestPlace(skel, fall, f, handL).y, headY) << f;
        EXPECT_GT(CharTestPlace(skel, fall, f, handR).y, headY) << f;
    }
}

// An animation's game facts follow its frames, in either order.
TEST(CharacterBlockTest, AnAnimationIsFlaggedAnIdleAndGivenItsCycles) {
    // The first and third lines show that the name alone decides nothing: an animation called
    // "idle" is not flagged without the word after its frames. Where no cycles are given, both
    // counts stay 0.
    const struct {
        const char* line;
        bool idle;
        int32_t minCycles, maxCycles;
    } cases[] = {
        {" anim idle2 48\n", false, 0, 0},
        {" anim idle2 48 idle\n", true, 0, 0},
        {" anim idle 60 cycles 2 3\n", false, 2, 3},
        {" anim idle2 48 cycles 1 1 idle\n", true, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        content::CharacterDesc d;
        content::Error error;
        // The smallest character that can hold an animation: a folder and one joint. The line
        // under test is put between these and "end".
        const content::Block block = CharTestBlock(
            std::string("begin character Wren\n folder wren\n joint pelvis - 0 1 0 0 0 0 0.3 0.2 "
                        "0.2\n") +
            c.line + "end\n");
        ASSERT_TRUE(content::ReadCharacter(block, &d, &error)) << error.Text();
        // Asserted because the checks below read the first animation.
        ASSERT_EQ(d.anims.size(), 1u);
        EXPECT_EQ(d.anims[0].idle, c.idle);
        EXPECT_EQ(d.anims[0].minCycles, c.minCycles);
        EXPECT_EQ(d.anims[0].maxCycles, c.maxCycles);
    }
}

// An anim of the game's table that no motion names is made with its four
// key frames; a motion may be given key frames too. Each layer's joints are
// drawn by a mesh of that layer.
TEST_F(CharacterTest, TableAnimsTakeTheirKeyFramesAndLayersTheirOwnMeshes) {
    content::CharacterDesc d;
    content::Error error;
    // The pelvis is named in no layer line, so it falls to layer 0. Layer 2 is skipped on purpose,
    // to test a gap between layers in use.
    const content::Block block = CharTestBlock(
        "begin character Statue\n folder statue\n"
        " joint pelvis - 0 1 0 0 0 0 0.3 0.2 0.2\n"
        " joint arm_a pelvis 0.3 0 0 0 0 0 0.1 0.4 0.1\n"
        " joint arm_b pelvis -0.3 0 0 0 0 0 0.1 0.4 0.1\n"
        " joint stump pelvis -0.3 0 0 0 0 0 0.1 0.1 0.1\n"
        " layer 1 arm_a\n layer 3 arm_b stump\n"
        " anim QUENNA_Attack_Stamp 90 30 88 60 70\n anim walk 32 8 0 8 24\n"
        "end\n");
    ASSERT_TRUE(content::ReadCharacter(block, &d, &error)) << error.Text();
    ASSERT_EQ(d.anims.size(), 2u);
    // What decides is whether the name is one of the tool's motions. "walk" is, so it is not a
    // table animation even though it has key frames here.
    EXPECT_TRUE(d.anims[0].table);
    EXPECT_FALSE(d.anims[1].table);
    // The key frames are kept in the order they were written: 88 stays before 60 and they are not
    // sorted.
    EXPECT_EQ(std::vector<int32_t>(d.anims[0].keyFrames, d.anims[0].keyFrames + 4),
              (std::vector<int32_t>{30, 88, 60, 70}));
    EXPECT_EQ(d.anims[1].keyFrames[3], 24);
    // A table animation has no motion made for its name but must still give a file.
    EXPECT_FALSE(content::CharacterAnimFile(d, d.anims[0]).empty());
    ASSERT_NE(LoadModel(content::CharacterModelFile(d)), nullptr);
    QoCharModel* m = QoSceneCharModel(scene);
    ASSERT_NE(m, nullptr);
    // Layers 0 to 3: the body, arm_a, none, arm_b with the stump.
    ASSERT_EQ(m->layerCount, 4);
    EXPECT_NE(m->layers->parts[0].skinnedA, nullptr);
    EXPECT_NE(m->layers->parts[1].skinnedA, nullptr);
    EXPECT_EQ(m->layers->parts[2].skinnedA, nullptr);
    EXPECT_NE(m->layers->parts[3].skinnedA, nullptr);
    // An empty layer has no mesh of its own, so four layers give three meshes and a mesh's index
    // is not its layer's number: mesh 2 belongs to layer 3.
    ASSERT_EQ(scene->draw->meshCount, 3);
    EXPECT_EQ(scene->draw->meshes[0].indexCount, 36u);  // one box of 12 triangles
    EXPECT_EQ(scene->draw->meshes[2].indexCount, 72u);  // two
}

// Each body has one fault, put between the "begin" line and "end". The reader must name the file
// and line and give a reason that contains the expected words, and the builder must refuse the
// same block and write nothing.
TEST(CharacterBlockTest, BadLinesGiveTheirFileLineAndReason) {
    const std::string head = "begin character Wren\n";
    const std::string folder = " folder wren\n";
    const std::string pelvis = " joint pelvis - 0 1 0 0 0 0 0.3 0.2 0.2\n";
    struct Case {
        std::string body;
        int32_t line;
        const char* reason;
    };
    // Every body but the last two starts with the folder (line 2).
    const std::string f = folder;
    // Many cases lie just outside a limit. Layers 0 and 32 are on either side of 1 to 31, and key
    // frame 41 is past an animation of 40 frames. Key frame 256 is refused even in one of 300
    // frames, so there is a limit besides the length. 3e38 still fits a float and is refused for
    // its range, while 1e39 does not fit and is refused as no number at all.
    const Case cases[] = {
        {f + " wings 2\n", 3, "unknown keyword \"wings\""},
        {f + " joint pelvis - 0 1 0 0 0 0 0.3 0.2\n", 3, "missing words: \"joint\" takes 11"},
        {f + " joint pelvis - 0 one 0 0 0 0 0.3 0.2 0.2\n", 3, "not a number: \"one\""},
        {f + " joint pelvis spine 0 1 0 0 0 0 0.3 0.2 0.2\n", 3, "\"spine\" is not a joint"},
        {f + pelvis + pelvis, 4, "already described"},
        {f + " joint pelvis - 0 1 0 0 0 0 0 0.2 0.2\n", 3, "a box size is above 0"},
        {f + " joint pelvis - 0 1 0 0 0 0 0.3 2e4 0.2\n", 3, "a box size is at most 10000 m"},
        {f + " joint pelvis - 0 1 -2e4 0 0 0 0.3 0.2 0.2\n", 3, "within 10000 m"},
        {f + " joint pelvis - 0 1 0 0 0 3e38 0.3 0.2 0.2\n", 3, "within 10000 m"},
        {f + " joint pelvis - 0 1 0 0 0 1e39 0.3 0.2 0.2\n", 3, "not a number: \"1e39\""},
        {f + pelvis + " colour 1 0 2 pelvis\n", 4, "a colour component"},
        {f + pelvis + " colour 1 0 0 tail\n", 4, "\"tail\" is not a joint"},
        {f + pelvis + " anim dance 30\n", 4, "not a motion the tool makes"},
        {f + pelvis + " anim walk 1\n", 4, "a frame count"},
        {f + pelvis + " anim walk 2.5\n", 4, "a frame count"},
        {f + pelvis + " anim walk 30\n anim walk 20\n", 5, "already listed"},
        {f + pelvis + " anim walk 30 idle idle\n", 4, "once each"},
        {f + pelvis + " anim walk 30 bored\n", 4, "\"bored\" after an animation's frames"},
        {f + pelvis + " anim walk 30 cycles 2\n", 4, "once each"},
        {f + pelvis + " anim walk 30 cycles 0 2\n", 4, "\"cycles\" takes two whole numbers"},
        {f + pelvis + " anim walk 30 cycles 3 2\n", 4, "\"cycles\" takes two whole numbers"},
        {f + pelvis + " anim walk 30 cycles 1 256\n", 4, "\"cycles\" takes two whole numbers"},
        {f + pelvis + " anim walk 30 cycles 1.5 2\n", 4, "\"cycles\" takes two whole numbers"},
        {f + pelvis + " anim walk 30 cycles 1 2 cycles\n", 4, "once each"},
        {f + pelvis + " anim walk 30 idle cycles 1 2 idle\n", 4, "at most 6 words"},
        {f + pelvis + " folder wren\n", 4, "a second \"folder\""},
        {f + " model Wren\n", 3, "another character's name"},
        {f + " model ../up\n", 3, "another character's name"},
        {f + " model Bramble\n" + pelvis, 1, "no joints or anims"},
        {f + " model Bramble\n anim walk 30\n", 1, "no joints or anims"},
        {f + " model Bramble\n locator 1 right_hand - 0 0 0\n", 1, "no joints or anims"},
        {f + pelvis + " locator 50 right_hand pelvis 0 0 0\n", 4, "a locator number"},
        {f + pelvis + " locator -1 right_hand pelvis 0 0 0\n", 4, "a locator number"},
        {f + pelvis + " locator 1.5 right_hand pelvis 0 0 0\n", 4, "a locator number"},
        {f + pelvis + " locator 1 right-hand pelvis 0 0 0\n", 4, "a locator name"},
        {f + pelvis + " locator 1 right_hand hand_r 0 0 0\n", 4, "\"hand_r\" is not a joint"},
        {f + pelvis + " locator 1 right_hand pelvis 0 2e4 0\n", 4, "within 10000 m"},
        {f + pelvis + " locator 1 right_hand pelvis 0 0\n", 4, "missing words"},
        {f + pelvis + " locator 1 a - 0 0 0\n locator 1 b - 0 0 0\n", 5, "number 1 is already"},
        {f + pelvis + " locator 1 a - 0 0 0\n locator 2 a - 0 0 0\n", 5, "\"a\" is already"},
        {f + pelvis + " hat a-b 0.2 0.1 0.2 1 0 0\n", 4, "a hat's name"},
        {f + pelvis + " hat " + std::string(32, 'h') + " 0.2 0.1 0.2 1 0 0\n", 4, "a hat's name"},
        {f + pelvis + " hat cap 0 0.1 0.2 1 0 0\n", 4, "a hat's size"},
        {f + pelvis + " hat cap 0.2 11 0.2 1 0 0\n", 4, "a hat's size"},
        {f + pelvis + " hat cap 0.2 0.1 0.2 1 0 2\n", 4, "a colour component"},
        {f + pelvis + " hat cap 0.2 0.1 0.2 1 0\n", 4, "missing words"},
        {f + pelvis + " hat cap 0.2 0.1 0.2 1 0 0\n hat cup 0.2 0.1 0.2 1 0 0\n", 5,
         "a second \"hat\""},
        {f + pelvis + " anim QUENNA_Walk_Left 40\n", 4, "nor an anim of the game's table"},
        {f + pelvis + " anim QUENNA_Walk_Left 40 1 2 3\n", 4, "nor an anim of the game's table"},
        {f + pelvis + " anim Quenna_Dance 40 1 2 3 4\n", 4, "nor an anim of the game's table"},
        {f + pelvis + " anim QUENNA_Walk_Left 40 1 2 41 4\n", 4, "a key frame"},
        {f + pelvis + " anim QUENNA_Walk_Left 40 1 2 3.5 4\n", 4, "a key frame"},
        {f + pelvis + " anim QUENNA_Walk_Left 300 1 2 256 4\n", 4, "a key frame"},
        {f + pelvis + " layer 0 pelvis\n", 4, "a layer is a whole number from 1 to 31"},
        {f + pelvis + " layer 32 pelvis\n", 4, "a layer is a whole number from 1 to 31"},
        {f + pelvis + " layer 2 tail\n", 4, "\"tail\" is not a joint"},
        {f + pelvis + " layer 1 pelvis\n layer 2 pelvis\n", 5, "already in a layer"},
        {f, 1, "no joints"},
        {" folder ../up\n", 2, "a folder name"},
        {pelvis, 1, "no \"folder\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        content::CharacterDesc d;
        content::Error error;
        // The text itself must parse: CharTestBlock fails the test if it doesn't. The faults here
        // are therefore ones that only reading the block as a character can find. The file name is
        // passed in so that the error's file can be compared.
        const content::Block block = CharTestBlock(head + c.body + "end\n", "bad.txt");
        // Asserted, so the first body that is wrongly accepted ends the whole test and the cases
        // after it don't run.
        ASSERT_FALSE(content::ReadCharacter(block, &d, &error));
        EXPECT_EQ(error.at.file, "bad.txt");
        EXPECT_EQ(error.at.line, c.line);
        EXPECT_NE(error.reason.find(c.reason), std::string::npos) << error.Text();
        // The builder gets an empty set of files for each case. It must stay empty, so the faults
        // are found before anything is added to it.
        content::Files files;
        EXPECT_FALSE(content::BuildCharacter(block, files, &error));
        EXPECT_TRUE(files.files.empty());
    }
}

}  // namespace

namespace {

// The game's actions of the tests: the eight motions' actions, 0 to 7.
int32_t CharTestActionId(const char* name) {
    // A name's position is its action id, so "Walk" is 1, which the tests below play and look up
    // by number. The loop's bound and the action count in SetUp's settings are both 8 and must
    // change along with this list. Other names give -1.
    static const char* const kActions[] = {"Idle", "Walk", "Run",   "Jump",
                                           "Fall", "Land", "Idle2", "Build"};
    for (int32_t i = 0; i < 8; ++i)
        if (std::strcmp(name, kActions[i]) == 0)
            return i;
    return -1;
}

// The files the block builds, on disk below a folder of their own; the
// framework pool and resource loader, the character system's pool, cache and
// classes with the game's facts of an animation, and the actions of the
// eight motions.
class CharacterLoadTest : public CharSysPoolsTest<FileLayerTest> {
protected:
    CharacterLoadTest() : CharSysPoolsTest("character load tests", "character load: framework") {}

    void SetUp() override {
        // The tool sets the character system up and lets go of it again
        // before the test's own set-up.
        content::Error error;
        ASSERT_TRUE(content::BuildCharacter(CharTestBlock(CharTestDescription()), files, &error))
            << error.Text();
        // A second, separate build of the same description, kept to compare with the first byte
        // for byte.
        ASSERT_TRUE(content::BuildCharacter(CharTestBlock(CharTestDescription()), again, &error));
        // Starts from Wren's finished files, because the custom character uses her model and can't
        // be built unless it is already there. Working on a copy leaves "files" as the set without
        // him.
        withCustom = files;
        ASSERT_TRUE(content::BuildCharacter(CharTestBlock(kCharTestCustom), withCustom, &error))
            << error.Text();
        FileLayerTest::SetUp();
        // Puts the built files on disk and makes each folder of a path first, from the outermost
        // in: "chars/wren/Wren.cd" needs "chars", then "chars/wren". Folders made for an earlier
        // file are left as they are.
        for (const auto& [path, bytes] : files.files) {
            for (size_t slash = path.find('/'); slash != std::string::npos;
                 slash = path.find('/', slash + 1))
                if (!onDisk(path.substr(0, slash)))
                    mk(path.substr(0, slash));
            // Made from the byte range and not from a C string, so zero bytes in the binary files
            // don't cut them short.
            put(path, std::string(bytes.begin(), bytes.end()));
        }
        // The framework comes up before the character system. The wrapper is needed because an
        // ASSERT that fails inside a helper only returns from that helper; without it SetUp would
        // carry on with half of the pools.
        ASSERT_NO_FATAL_FAILURE(SetUpFramework(0x80000, 64));
        ASSERT_NO_FATAL_FAILURE(SetUpCharSys(0x800000));
        // The character system's classes go into the registry before the game's animation data is
        // installed in the same registry.
        CharSys_RegisterClasses(&g_edClassRegistry);
        ASSERT_NE(GameAnimData_Install(&g_edClassRegistry), nullptr);
        // Fields not set here stay zero. The hook and count tie action names to the ids of
        // CharTestActionId, and the frame rate of 30 is what turns seconds into frames when an
        // instance plays.
        CharSysSettings settings{};
        settings.frameRate = 30.0f;
        settings.animIdCount = 8;
        settings.animIdHook = CharTestActionId;
        CharSys_InstallSettings(settings);
        CharInstResetForTests();
        QoScratchReset();
        uintptr_t cursor = reinterpret_cast<uintptr_t>(poseArena);
        ASSERT_NE(QoAnimDefaultPoseCreate(64, &cursor), nullptr);
    }
    // Loads the project and checks the definition, its set, entries,
    // animations and model.
    void LoadAndCheck();

    // Undone from the users down: instances first, then the poses, settings, project and animation
    // data, then the pools under them, and the file layer last, since it was set up first.
    void TearDown() override {
        CharInst_FreeAll();
        CharInstResetForTests();
        QoAnimDefaultPoseResetForTests();
        QoScratchReset();
        CharSysSettingsResetForTests();
        CharSysProjectResetForTests();
        GameAnimDataResetForTests();
        ResetCharSysAndFramework();
        FileLayerTest::TearDown();
    }

    // A character drawn with Wren's model, built after her.
    static constexpr const char* kCharTestCustom =
        "begin character Wren_Custom\n folder wren\n model Wren\nend\n";
    // The first build, the same build repeated, and the first build with the custom character
    // added. Only "files" is put on disk by SetUp; a test that needs the custom character writes
    // the difference itself.
    content::Files files, again, withCustom;
    alignas(16) uint8_t poseArena[8192];
};

// The expected paths are compared in the order the file set gives them, so a new file has to be
// put in its place in the list and not just at the end.
TEST_F(CharacterLoadTest, TheFilesAreTheOnesTheGameAsksForAndTheSameOnEveryBuild) {
    std::vector<std::string> paths;
    for (const auto& [path, bytes] : files.files)
        paths.push_back(path);
    const std::vector<std::string> expected = {"chars/super_characters/hat/wren_hat.gsc",
                                               "chars/tavi2.apj",
                                               "chars/wren/Wren.cd",
                                               "chars/wren/Wren_default.as",
                                               "chars/wren/Wren_default.pak",
                                               "chars/wren/Wren_default_an3_ps3.pak",
                                               "chars/wren/Wren_zod.ghg",
                                               "chars/zubo.apj"};
    EXPECT_EQ(paths, expected);
    // Indexing gives an empty entry for a path the second build lacks, so a missing file shows up
    // here as different bytes.
    for (const auto& [path, bytes] : files.files)
        EXPECT_TRUE(again.files[path] == bytes) << path;
}

// A character drawn with another's model: only its definition is written,
// and it loads with that model and that character's animations.
TEST_F(CharacterLoadTest, ACharacterWithAnotherCharactersModelLoadsThatModel) {
    // Without the model built first: nothing.
    content::Error error;
    // Built into an empty set, which holds no model for him to use, so the build must fail, say
    // that the other character has to be built before, and add nothing.
    content::Files alone;
    EXPECT_FALSE(content::BuildCharacter(CharTestBlock(kCharTestCustom), alone, &error));
    EXPECT_NE(error.reason.find("built before"), std::string::npos) << error.Text();
    EXPECT_TRUE(alone.files.empty());

    // Collects the files that are new or whose bytes differ and writes just those over the ones on
    // disk. The definition is new, while the two project files change to take him in. Wren's own
    // model and animations must not appear in the list.
    std::vector<std::string> changed;
    for (const auto& [path, bytes] : withCustom.files)
        if (!files.files.count(path) || files.files.at(path) != bytes) {
            changed.push_back(path);
            put(path, std::string(bytes.begin(), bytes.end()));
        }
    EXPECT_EQ(changed, (std::vector<std::string>{"chars/tavi2.apj", "chars/wren/Wren_Custom.cd",
                                                 "chars/zubo.apj"}));

    // This test reads under packed names only; the project test goes through both settings. It is
    // set back to 0 at the end, as it is a global setting.
    QoFileSetPackedNames(1);
    ASSERT_GT(CharSys_LoadProject("chars\\tavi2.apj"), 0);
    ResourceEntryPtr handle = CharSys_FindCharDef("Wren_Custom", CharSys_GetResourceCache(), false);
    CharDef* def = CharSys_LoadedCharDef(handle);
    ASSERT_NE(def, nullptr);
    ASSERT_EQ(def->animSetRefs.GetCount(), 1);
    ASSERT_NE(def->animSetRefs.Head()->LoadedSet(), nullptr);
    // His definition points at Wren's animation set: he has none of his own.
    EXPECT_STREQ(def->animSetRefs.Head()->LoadedSet()->name, "Wren_default");
    // The hold is taken before the model and animations are looked at and released after the last
    // use of them, so the checks on loaded data belong between the two calls.
    def->AddHold(true);
    ASSERT_TRUE(def->model.IsLoaded());
    const auto* model = static_cast<const CharacterResource*>(def->model.entry->resource);
    EXPECT_EQ(QoSceneJointCount(model->model), int32_t(CharTestDesc().joints.size()));
    // Action 1 is "Walk" in the test's action list.
    const CharAnimEntry* walk = def->FindAnim(1, nullptr, nullptr);
    ASSERT_NE(walk, nullptr);
    EXPECT_NE(walk->GetAnim(), nullptr);
    def->ReleaseHold(true);
    QoFileSetPackedNames(0);
}

TEST_F(CharacterLoadTest, TheProjectLoadsTheDefinitionWithItsSetEntriesAnimationsAndModel) {
    // The same files must load with packed names on and off. The project is reset after each pass
    // so that the second really loads it again and doesn't find the first one's definition.
    for (bool packedMode : {true, false}) {
        SCOPED_TRACE(packedMode);
        QoFileSetPackedNames(packedMode);
        ASSERT_NO_FATAL_FAILURE(LoadAndCheck());
        CharSysProjectResetForTests();
    }
    QoFileSetPackedNames(0);
}

void CharacterLoadTest::LoadAndCheck() {
    ASSERT_GT(CharSys_LoadProject("chars\\tavi2.apj"), 0);
    ResourceCache* cache = CharSys_GetResourceCache();
    ResourceEntryPtr handle = CharSys_FindCharDef("Wren", cache, false);
    CharDef* def = CharSys_LoadedCharDef(handle);
    ASSERT_NE(def, nullptr);
    EXPECT_STREQ(def->name, "Wren");
    // The definition must already be bound to its parts when it is found, before any hold is
    // taken.
    EXPECT_EQ(def->bound, 1);
    ASSERT_EQ(def->animSetRefs.GetCount(), 1);
    CharAnimSet* set = def->animSetRefs.Head()->LoadedSet();
    ASSERT_NE(set, nullptr);
    EXPECT_STREQ(set->name, "Wren_default");
    const content::CharacterDesc d = CharTestDesc();
    // Both counts are asserted as 16 because the loop below indexes the description's animations
    // up to that number.
    ASSERT_EQ(d.anims.size(), 16u);
    ASSERT_EQ(set->entries.GetCount(), 16);

    def->AddHold(true);
    for (int32_t action = 0; action < 16; ++action) {
        SCOPED_TRACE(action);
        // The set's entry of the animation (action ids follow the game's
        // names, not the description's order).
        const content::CharacterAnim& a = d.anims[size_t(action)];
        // Walks the set's list to the entry whose file is the character's name, an underscore and
        // the animation's name, as in "Wren_walk". A missing entry ends the walk at null, which
        // the assertion catches before it is used.
        CharAnimEntry* entry = set->entries.Head();
        while (entry && std::string(entry->animFile) != "Wren_" + a.name)
            entry = entry->Next();
        ASSERT_NE(entry, nullptr);
        const void* anim = entry->GetAnim();
        ASSERT_NE(anim, nullptr);
        EXPECT_EQ(QoAnimGetNumFrames(anim), float(a.frames));
        // An animation repeats unless it is one of these four, which play through once. A new
        // one-shot motion has to be added to this list.
        EXPECT_EQ((entry->flags & kCharAnimEntryCycle) != 0, a.name != "jump" && a.name != "land" &&
                                                                 a.name != "idle2" &&
                                                                 a.name != "pickup_hat");
        // Its game facts: the look round is one of her idles.
        const auto* facts = static_cast<const GAMEANIMDATA*>(entry->GameData());
        ASSERT_NE(facts, nullptr);
        // Only "idle2" carries the idle flag; the plain "idle" does not.
        EXPECT_EQ((facts->flags & kGameAnimIdle) != 0, a.name == "idle2");
        EXPECT_EQ(facts->minCycles, 0);
        // The wall shuffle's sidles move her at 0.5 m/s.
        const bool sidle = a.name == "wallshuffle_left" || a.name == "wallshuffle_right";
        EXPECT_EQ(facts->zSpeed, sidle ? 0.5f : 0.0f);
    }
    ASSERT_TRUE(def->model.IsLoaded());
    const auto* model = static_cast<const CharacterResource*>(def->model.entry->resource);
    EXPECT_EQ(QoSceneJointCount(model->model), int32_t(d.joints.size()));

    // An instance of the definition walks: a quarter of the way through the
    // cycle one foot is ahead of the other; standing, they are level.
    int32_t owner = 0;
    // Taken from the character system's pool and not owned by a pointer here: CharInst_FreeAll
    // gives it back at the end, and TearDown calls it again for a test that stopped early.
    CharInst* inst = CharSysAllocInstance();
    ASSERT_NE(inst, nullptr);
    inst = inst->Init(def, &owner);
    ASSERT_NE(inst, nullptr);
    ASSERT_EQ(inst->jointCount, int32_t(d.joints.size()));
    const int32_t footL = CharTestJoint(d, "foot_l"), footR = CharTestJoint(d, "foot_r");
    // Checked before anything is played, so that the gap found after the walk can only come from
    // the animation.
    EXPECT_NEAR(inst->joints[footL].m[3][2], inst->joints[footR].m[3][2], 1e-4f);
    ASSERT_TRUE(inst->PlayAnimById(1, kCharPlayReplace, 0));
    // At the settings' 30 frames a second, 8/30 of a second is eight frames.
    inst->AdvanceAnims(8.0f / 30.0f, 1.0f);
    // Advancing moves the animation's time; the joints read on the next line come from the pose
    // computed here, so this has to come in between.
    inst->ComputePose();
    EXPECT_GT(std::fabs(inst->joints[footL].m[3][2] - inst->joints[footR].m[3][2]), 0.1f);
    // The instance uses the definition's model and animations, so it is freed before the hold on
    // them is released.
    CharInst_FreeAll();
    def->ReleaseHold(true);
}

TEST_F(CharacterLoadTest, TheGameLoadsTheModelOfTheTypeWrenOfItsCharacterList) {
    // The type list the game keeps, beside the tool's files.
    std::ifstream in(std::string(QO_SOURCE_ROOT) + "/data/chars/chars.txt");
    std::ostringstream list;
    list << in.rdbuf();
    put("chars/chars.txt", list.str());
    QoFileSetPackedNames(1);  // as the game reads its data
    ASSERT_GT(CharSys_LoadProject("chars\\tavi2.apj"), 0);

    std::vector<uint8_t> arena(0x40000);
    // One cursor runs through all the calls below, and each takes its memory after what the last
    // one left. The list, handles and table all lie in this arena, so it must outlast them.
    uintptr_t cursor = reinterpret_cast<uintptr_t>(arena.data());
    const uintptr_t end = cursor + arena.size();
    int32_t count = 0;
    CharTypeInfo* types =
        ConfigureCharacterList("chars\\chars.txt", &cursor, end, 500, &count, 0, nullptr);
    ASSERT_NE(types, nullptr);
    // Wren has to be the first type in the list, because the request, the table lookup and the
    // unload below all use index 0.
    ASSERT_STREQ(types[0].fileName, "Wren");
    ResourceEntryPtr* handles =
        APILoadCharacters(types, count, CharSys_GetResourceCache(), true, &cursor, end);
    ASSERT_NE(handles, nullptr);
    ASSERT_NE(types[0].definition, nullptr);
    CharModelTable* table = APICharacterSysInit(&cursor, end, count, 8, 6, types, nullptr);
    ASSERT_NE(table, nullptr);
    // One request, for type 0, and then an entry with -1 that ends the list. The call must report
    // one model loaded.
    const CharModelRequest requests[] = {{0, 1, 0}, {-1, 0, 0}};
    EXPECT_EQ(APILoadCharacterModels(table, requests, 0, &cursor, 0x100000, 1, 0, 0, nullptr), 1);
    const CharModel* model = CharModels_Get(table, 0);
    ASSERT_NE(model, nullptr);
    // The table's model must share the definition already loaded for the type and not hold a
    // second one.
    EXPECT_EQ(model->definition, types[0].definition);
    EXPECT_TRUE(model->flags & kCharModelLoaded);
    ASSERT_TRUE(model->definition->model.IsLoaded());
    const CharAnimEntry* walk = model->definition->FindAnim(1, nullptr, nullptr);
    ASSERT_NE(walk, nullptr);
    EXPECT_NE(walk->GetAnim(), nullptr);
    // Her hands and her hat's place are numbered locators of the model the
    // game loaded.
    EXPECT_FALSE(CharModel_HasLocator(model, 0));
    EXPECT_TRUE(CharModel_HasLocator(model, 1));
    EXPECT_TRUE(CharModel_HasLocator(model, 2));
    EXPECT_TRUE(CharModel_HasLocator(model, 3));
    EXPECT_FALSE(CharModel_HasLocator(model, 4));

    // The model is unloaded while the handles to its definition are still alive; they are let go
    // of next.
    CharModels_Unload(table, 0);
    // The handles were made in the arena, a plain byte vector that runs no destructors for them.
    // Each is therefore destroyed by hand, and this has to happen before TearDown takes down the
    // character system that they refer to.
    for (int32_t i = 0; i < count; ++i)
        handles[i].~ResourceEntryPtr();
    CharModelsResetForTests();
    QoFileSetPackedNames(0);
}

}  // namespace
