/*
 * Drives ZuboSpecial and ZuboSpecialList through their public calls and checks the state that
 * comes out: matrices, visibility, alpha, animation time, body state and progress records. Most
 * cases build a special on a scene object, give it a clip whose x equals frame minus 1, call an
 * update, reset or setter, then read x back from the object, so an expected place is a base plus a
 * frame offset. LevelPropTest holds the clips and object the specials point at, and
 * LevelPropBodyTest adds a rigid body on a carrier object. Later cases move to the list: naming of
 * copies, look-ups, update order and restoring from records. The name counter and the level
 * editor's globals are shared by the whole process, so the tests that touch them put them back.
 */
#include "game/gizmos/LevelProp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "davade/qomath/qomtx.h"
#include "dovidaz/Editor/LevelEditor.h"
#include "dovidaz/Editor/SceneManagers.h"
#include "dovidaz/Framework/ThingManager.h"
#include "dovidaz/Memory/FrameworkMemory.h"
#include "dovidaz/Memory/MemoryManager.h"
#include "game/flow/gameflow.h"
#include "game/gizmos/PropMemo.h"
#include "game/gizmos/tests/PropClip.h"
#include "game/progress/AreaProgress.h"
#include "game/progress/ProgressSeams.h"
#include "physics/dynamics/rigidbody.h"

namespace {

// Translation lives in row 3 of the matrix, so vectors multiply from the left; the rotation part
// stays identity.
QoMtx LevelPropTest_at(float x, float y, float z) {
    QoMtx m;
    QoMtxSetIdentity(&m);
    m.m[3][0] = x;
    m.m[3][1] = y;
    m.m[3][2] = z;
    return m;
}

// Reads the place back from the scene object, not from the special's cached matrix, so a check
// through this helper sees what was really sent to the object.
float LevelPropTest_shownX(SceneObject& o) {
    VuMtx m;
    o.GetMatrix(&m);
    return m.m[3][0];
}

// A special on a scene object of its own (a stand-alone instance, so that
// what it is sent can be read back), playing clips written for the test.
struct LevelPropTest : ::testing::Test {
    // Each clip's raw data pointer is handed to SetOwnAnimation. Adding to a deque leaves its
    // earlier elements where they are, so those pointers stay valid until the fixture goes, even
    // when one test animates several specials.
    std::deque<std::vector<uint8_t>> clips;
    // As a fixture member it outlives the specials declared inside a test body, which hold its
    // address.
    SceneInstance object;

    // Made specials take their number from a counter that outlives a single test. Resetting it
    // before and after keeps names such as "crate1" independent of which tests ran earlier.
    void SetUp() override { ZuboSpecial::ResetNameCounterForTests(); }
    void TearDown() override { ZuboSpecial::ResetNameCounterForTests(); }

    // Own animation of `frames` frames (x = frame - 1) with the record's
    // flags, speed and time.
    void Animate(ZuboSpecial& s, int32_t frames, uint32_t flags, float speed, float time = 1.0f) {
        clips.push_back(PropClip_Make(frames));
        // The record is a local that dies on return, while tests go on reading its values through
        // GetAnimInstance, so the special has to keep a copy of its own.
        QoSceneTrack record = PropClip_Record(flags, speed);
        record.time = time;
        s.SetOwnAnimation(&record, clips.back().data());
    }
};

TEST_F(LevelPropTest, WithoutASceneObjectItKeepsIdentityMatricesAndStartsVisible) {
    ZuboSpecial s;
    QoMtx identity;
    QoMtxSetIdentity(&identity);
    // A bytewise compare is stricter than float equality: even a negative zero in the matrix would
    // fail it.
    EXPECT_EQ(std::memcmp(&s.startMatrix, &identity, sizeof identity), 0);
    EXPECT_EQ(std::memcmp(s.GetWorldMatrix(), &identity, sizeof identity), 0);
    EXPECT_EQ(s.StartVisible(), 1);
    EXPECT_EQ(s.GetFlags(), kZuboSpecialEnabled | kZuboSpecialStartVisible);
    EXPECT_EQ(s.effectIndex, -1);
    EXPECT_EQ(s.GetAnimInstance(), nullptr);
    EXPECT_FLOAT_EQ(s.GetAnimLength(), 0.0f);
    EXPECT_EQ(s.UpdateAnim(1.0f / 60.0f), 0);
    // No body: the body operations do nothing; the query answers 1.
    EXPECT_EQ(s.SetBodyEnabled(1), 0);
    EXPECT_EQ(s.BodyQuery(), 1);
    EXPECT_EQ(s.CallBodyHook(3), 0);
    // The output starts at 5 so that the zero read afterwards proves the call wrote the matrix
    // even though it returned 0.
    QoMtx out = LevelPropTest_at(5, 5, 5);
    EXPECT_EQ(s.EvalAnimMatrix(2.0f, &out, 1, 0, 0), 0);
    EXPECT_FLOAT_EQ(out.m[3][0], 0.0f);
    s.Reset(nullptr);  // harmless
    EXPECT_TRUE(s.IsEnabled());
}

TEST_F(LevelPropTest, ConstructionTakesTheStartStateOfItsSceneObject) {
    // The matrix, alpha and visibility must be set before the special is constructed, since the
    // constructor is what captures them. The cast assigns just the QoMtx part of the object's
    // matrix.
    static_cast<QoMtx&>(object.matrix) = LevelPropTest_at(4, 0, 0);
    // 51 out of 255 is 0.2, the float start alpha expected below.
    object.alpha = 51;
    object.SetVisible(0);
    ZuboSpecial s(&object);
    EXPECT_FLOAT_EQ(s.startMatrix.m[3][0], 4.0f);
    EXPECT_FLOAT_EQ(s.GetStartAlpha(), 0.2f);
    EXPECT_EQ(s.StartVisible(), 0);
    EXPECT_EQ(s.GetFlags() & kZuboSpecialPhysics, 0);
    // The animation's start values are taken when the animation is given, not at construction, so
    // time 3 and speed 0.5 come from this record.
    Animate(s, 10, kQoTrackPlaying | kQoTrackLoop, 0.5f, 3.0f);
    EXPECT_TRUE(s.GetFlags() & kZuboSpecialAnimated);
    EXPECT_EQ(s.StartPlaying(), 1);
    EXPECT_EQ(s.StartLoop(), 1);
    EXPECT_EQ(s.StartPreRoll(), 0);
    EXPECT_FLOAT_EQ(s.GetStartTime(), 3.0f);
    EXPECT_FLOAT_EQ(s.GetStartSpeed(), 0.5f);
    EXPECT_FLOAT_EQ(s.GetAnimLength(), 10.0f);
    // The second argument picks the direction: 1 sets the given bits, 0 clears them.
    s.SetScriptFlags(kZuboScriptSuperHeavy, 1);
    EXPECT_TRUE(s.TestScriptFlags(0x3));
    s.SetScriptFlags(kZuboScriptSuperHeavy, 0);
    EXPECT_FALSE(s.TestScriptFlags(0xFFFF));
}

// One update of a 10-frame clip (x = frame - 1) from the record's state.
TEST_F(LevelPropTest, TheUpdateAdvancesWrapsStopsAndReverses) {
    struct Case {
        // In each row wantTime is the clock left in the record and wantFrame the frame shown, kept
        // in lastTime. The clock moves by speed * dt * 60, so 3 at speed 2 becomes 5. Looping
        // wraps over length minus 1: 10.5 - 9 = 1.5. Backwards shows length + 1 - time, so time 1
        // of 10 shows frame 10. Pre-roll shows frame 0 until the clock reaches holdTime; 4 + 1
        // reaches 5, and the clip starts at 1.
        const char* what;
        int32_t frames;
        uint32_t flags;
        float speed, time, dt, holdTime;
        float wantTime, wantFrame;
        bool playing;
    } const cases[] = {
        {"one frame per 1/60 s", 10, kQoTrackPlaying, 1, 1, 1 / 60.0f, 0, 2, 2, true},
        {"two at speed 2", 10, kQoTrackPlaying, 2, 3, 1 / 60.0f, 0, 5, 5, true},
        {"non-looping stops on its last frame", 10, kQoTrackPlaying, 1, 9.5f, 1 / 60.0f, 0, 10, 10,
         false},
        {"looping 10.5 wraps to 1.5", 10, kQoTrackPlaying | kQoTrackLoop, 1, 9.5f, 1 / 60.0f, 0,
         1.5f, 1.5f, true},
        {"reverse shows frame 10 for frame 1", 10, kQoTrackPlaying | kQoTrackBackwards, 0, 1,
         1 / 60.0f, 0, 1, 10, true},
        {"running back below 1 stops at 1", 10, kQoTrackPlaying, -1, 1.5f, 1 / 60.0f, 0, 1, 1,
         false},
        {"pre-roll shows frame 0", 10, kQoTrackPlaying | kQoTrackHeld, 1, 1, 1 / 60.0f, 5, 2, 0,
         true},
        {"pre-roll ends", 10, kQoTrackPlaying | kQoTrackHeld, 1, 4, 1 / 60.0f, 5, 1, 1, true},
        {"stopped shows its time", 10, 0, 1, 4, 1 / 60.0f, 0, 4, 4, false},
        {"a looping clip of one frame stays on 1", 1, kQoTrackPlaying | kQoTrackLoop, 1, 1,
         1 / 60.0f, 0, 1, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh object and special per row keep flags and matrices of one case from leaking into
        // the next.
        SceneInstance shown;
        ZuboSpecial s(&shown);
        // A base far from the clip's own range of 0 to 9 makes it plain whether the clip was added
        // to the world matrix or replaced it.
        s.SetPosition(QoVec{100.0f, 0.0f, 0.0f});
        Animate(s, c.frames, c.flags, c.speed, c.time);
        // Written straight into the instance after Animate, because the helper has no parameter
        // for it and the instance does not exist before.
        s.GetAnimInstance()->holdTime = c.holdTime;
        EXPECT_EQ(s.UpdateAnim(c.dt), 1);
        const QoSceneTrack* a = s.GetAnimInstance();
        EXPECT_FLOAT_EQ(a->time, c.wantTime);
        EXPECT_FLOAT_EQ(a->lastTime, c.wantFrame);
        EXPECT_EQ((a->flags & kQoTrackPlaying) != 0, c.playing);
        // Matters for the one-frame looping clip: its wrap span is 1 - 1 = 0, and a division by
        // that would put a NaN or infinity into the matrix.
        EXPECT_TRUE(std::isfinite(a->mtx.m[3][0]));
        // The clip's place at that frame on top of the world matrix.
        const float clipX = c.wantFrame < 1 ? 0 : std::fmin(c.wantFrame, float(c.frames)) - 1;
        // Frame 0 of the pre-roll stands where frame 1 does, so its offset is 0. The backwards row
        // shows frame 10, offset 9, and so expects 109.
        EXPECT_FLOAT_EQ(LevelPropTest_shownX(shown), 100.0f + clipX);
        EXPECT_EQ(shown.alpha, 255);
    }
}

TEST_F(LevelPropTest, AStoppedAnimationPushesOnceThenOnlyResends) {
    ZuboSpecial s(&object);
    Animate(s, 10, 0, 0, 4.0f);
    // The clip is stopped at frame 4, yet the first update must still place the object: it returns
    // 1 and raises the pushed flag. The next one finds nothing new and returns 0.
    EXPECT_EQ(s.UpdateAnim(1 / 60.0f), 1);
    EXPECT_TRUE(s.GetFlags() & kZuboSpecialPushed);
    EXPECT_EQ(s.UpdateAnim(1 / 60.0f), 0);
    EXPECT_FLOAT_EQ(LevelPropTest_shownX(object), 3.0f);
    // Held: the object stays on the world matrix whatever the clip says.
    s.SetAnimHold(1);
    // The clip still stands at frame 4, which would put the object at 3. With the hold on, the
    // clip is left out and the object lands on the start matrix at 0.
    s.SetWorldMatrix(&s.startMatrix);
    EXPECT_EQ(s.UpdateAnim(1 / 60.0f), 1);
    EXPECT_FLOAT_EQ(LevelPropTest_shownX(object), 0.0f);
}

TEST_F(LevelPropTest, SetAnimTimeAndEvalAnimMatrixPlaceTheClipOnTheirBase) {
    static_cast<QoMtx&>(object.matrix) = LevelPropTest_at(10, 0, 0);
    ZuboSpecial s(&object);
    Animate(s, 20, 0, 0);
    // Frame 6 is 5 along x, on the base of 10 gives 15. Both time and lastTime move, so the object
    // is placed at once without an update.
    s.SetAnimTime(6.0f);
    EXPECT_FLOAT_EQ(s.GetAnimInstance()->time, 6.0f);
    EXPECT_FLOAT_EQ(s.GetAnimInstance()->lastTime, 6.0f);
    EXPECT_FLOAT_EQ(LevelPropTest_shownX(object), 15.0f);
    // Moving the base keeps the current frame: 30 + 5 = 35 on the object, while the world matrix
    // itself stays at 30 without the clip's share.
    QoMtx moved = LevelPropTest_at(30, 1, 0);
    s.SetWorldMatrix(&moved);
    EXPECT_FLOAT_EQ(LevelPropTest_shownX(object), 35.0f) << "the same frame on the new place";
    EXPECT_FLOAT_EQ(s.GetWorldMatrix()->m[3][0], 30.0f) << "animated: the cached matrix";

    // Frame 3 is 2 along x. Not relative gives 2 alone, relative adds the current world matrix (30
    // + 2), and fromStart adds the start matrix instead (10 + 2). translationOnly changes nothing
    // here because neither base is turned; the scene track test covers a turned one.
    struct Case {
        int32_t relative, translationOnly, fromStart;
        float x;
    } const cases[] = {{0, 0, 0, 2}, {1, 0, 0, 32}, {1, 1, 0, 32}, {1, 0, 1, 12}, {1, 1, 1, 12}};
    for (const Case& c : cases) {
        QoMtx out;
        EXPECT_EQ(s.EvalAnimMatrix(3.0f, &out, c.relative, c.translationOnly, c.fromStart), 1);
        EXPECT_FLOAT_EQ(out.m[3][0], c.x) << c.relative << c.translationOnly << c.fromStart;
    }
}

TEST_F(LevelPropTest, ResetGoesBackToTheStartState) {
    ZuboSpecial s(&object);
    Animate(s, 10, kQoTrackLoop, 1.0f, 2.0f);
    // Flags and rate are overwritten directly in the instance, so only values remembered elsewhere
    // by the special can bring them back.
    QoSceneTrack* a = s.GetAnimInstance();
    a->flags = kQoTrackPlaying;
    a->rate = 3.0f;
    s.SetAnimTime(7.0f);
    QoMtx away = LevelPropTest_at(50, 0, 0);
    s.SetWorldMatrix(&away);
    object.alpha = 0;
    object.SetVisible(0);
    s.flags = uint16_t(s.flags & ~kZuboSpecialEnabled);
    // A null record selects the start state captured earlier, rather than a saved one.
    s.Reset(nullptr);
    EXPECT_TRUE(s.IsEnabled());
    EXPECT_EQ(object.IsVisible(), 1);
    EXPECT_EQ(object.alpha, 255);
    // The whole flag word is compared: looping must come back and the playing bit set above must
    // be gone.
    EXPECT_EQ(a->flags, uint32_t(kQoTrackLoop));
    EXPECT_FLOAT_EQ(a->time, 2.0f);
    EXPECT_FLOAT_EQ(a->rate, 1.0f);
    EXPECT_FLOAT_EQ(s.worldMatrix.m[3][0], 0.0f);
    // The start matrix is at 0 and the start time is 2, so frame 2 puts the object at 1. This
    // shows that Reset also sends the restored state to the object.
    EXPECT_FLOAT_EQ(LevelPropTest_shownX(object), 1.0f);
}

TEST_F(LevelPropTest, MadeSpecialsTakeABoundedNumberedNameAndTheirMatrixRule) {
    ZuboSpecialList list;
    ZuboSpecial crate(&object);
    // Trailing digits are dropped from the definition's name before the new number is added, so
    // the copy is "crate1" and not "crate121".
    std::strcpy(crate.name, "crate12");
    // These bits describe the definition's own saved matrix and place in its list. A copy must
    // start without them, while the script flags do carry over.
    crate.flags |= kZuboSpecialMatrixSaved | kZuboSpecialAtFront;
    crate.scriptFlags = kZuboScriptSuperHeavy;
    // A quarter turn about y with the translation (7, 8, 9). The turn tells a matrix taken whole
    // from one where only the translation was used.
    const QoMtx turned = {{{0, 0, -1, 0}, {0, 1, 0, 0}, {1, 0, 0, 0}, {7, 8, 9, 1}}};

    ZuboSpecial* a = list.Add(&crate, &turned, &list, 0);
    ASSERT_NE(a, nullptr);
    EXPECT_STREQ(a->GetName(), "crate1");
    EXPECT_EQ(a->definition, &crate);
    EXPECT_EQ(a->owner, &list);
    EXPECT_EQ(a->ownerRecord, &list);
    EXPECT_TRUE(a->IsRunTimeInstance());
    EXPECT_EQ(a->GetFlags() & (kZuboSpecialMatrixSaved | kZuboSpecialAtFront), 0);
    EXPECT_TRUE(a->TestScriptFlags(kZuboScriptSuperHeavy));
    EXPECT_EQ(std::memcmp(&a->startMatrix, &turned, sizeof turned), 0) << "not animated: as given";
    EXPECT_EQ(a->StartVisible(), 1);
    // The counter runs on across copies, so the second one made is number 2. The matrix argument
    // may be null.
    ZuboSpecial* b = list.Add(&crate, nullptr, nullptr, 0);
    EXPECT_STREQ(b->GetName(), "crate2");
    EXPECT_FLOAT_EQ(b->startMatrix.m[3][0], 0.0f) << "no matrix: identity";
    // The name search ignores case.
    EXPECT_EQ(list.FindByName("CRATE2"), b);
    // The copy stands at exactly (7, 8, 9); a point half a unit off in z already finds nothing.
    EXPECT_EQ(list.FindAtPosition(QoVec{7, 8, 9}), a);
    EXPECT_EQ(list.FindAtPosition(QoVec{7, 8, 9.5f}), nullptr);

    // An animated definition: its record copied into the copy's own block,
    // the matrix's translation on an identity rotation.
    ZuboSpecial lift(&object);
    Animate(lift, 10, kQoTrackLoop, 1.0f, 4.0f);
    const std::string longName(40, 'l');
    std::strncpy(lift.name, longName.c_str(), sizeof lift.name - 1);
    ZuboSpecial* c = ZuboSpecial::CreateFromDefinition(&lift, &list, &turned, 0);
    ASSERT_NE(c, nullptr);
    // The stem is cut to 30 letters so that the number still fits in the name. The number is 3
    // because the counter is shared by all definitions and the two crates took 1 and 2.
    EXPECT_EQ(std::string(c->GetName()), std::string(30, 'l') + "3");
    ASSERT_NE(c->GetAnimInstance(), nullptr);
    EXPECT_NE(c->GetAnimInstance(), lift.GetAnimInstance());
    EXPECT_FLOAT_EQ(c->GetAnimInstance()->time, 4.0f);
    // The given matrix has 0 here and 9 as its z translation; 1 and 9 show that its rotation was
    // dropped and its translation kept.
    EXPECT_FLOAT_EQ(c->startMatrix.m[0][0], 1.0f);
    EXPECT_FLOAT_EQ(c->startMatrix.m[3][2], 9.0f);
    // The last argument set to 1 withholds an animation from the copy. With no list given, the
    // copy belongs to the caller, which deletes it below.
    ZuboSpecial* d = ZuboSpecial::CreateFromDefinition(&lift, nullptr, &turned, 1);
    EXPECT_EQ(d->ownAnim, nullptr) << "told to make no animation of its own";
    EXPECT_EQ(d->GetAnimInstance(), nullptr) << "nor does it share the definition's";
    EXPECT_EQ(d->GetFlags() & (kZuboSpecialAnimated | kZuboSpecialStartLoop), 0);
    EXPECT_FLOAT_EQ(d->startMatrix.m[0][2], -1.0f) << "not animated: the matrix as given";
    delete d;
    EXPECT_EQ(ZuboSpecial::CreateFromDefinition(nullptr, &list, nullptr, 0), nullptr);

    // The level start moves a special with its own animation to the front once.
    EXPECT_EQ(list.Count(), 3);
    // Null with a count of 0 means there are no records, so every special goes to its start state.
    // The animated copy was linked last and must end up at the head.
    list.ResetAll(nullptr, 0);
    EXPECT_EQ(list.Head(), c);
    EXPECT_TRUE(c->GetFlags() & kZuboSpecialAtFront);
    list.Delete(b);
    EXPECT_EQ(list.Count(), 2);
    // A scene special's own object named like a copy is found before it.
    auto* own = new ZuboSpecial(nullptr);
    std::strcpy(own->name, "crate1");
    // Two linked specials now carry this name. The copy was linked earlier, so plain list order
    // would return the copy and the look-up has to prefer the one without a definition.
    list.Link(own);
    EXPECT_EQ(list.FindByName("crate1"), own);
    EXPECT_EQ(list.FindBySpecial(a->GetHandle()), nullptr) << "a copy is never the scene's own";
}

TEST_F(LevelPropTest, TheProgressRecordFitsTheSpecial) {
    struct Case {
        uint16_t flags;
        bool anim, matrix;
    } const cases[] = {{0, false, false},
                       {kZuboSpecialMatrixSaved, false, true},
                       {kZuboSpecialAnimated, true, false},
                       {kZuboSpecialAnimated | kZuboSpecialMatrixSaved, true, true}};
    for (const Case& c : cases) {
        // No animation or scene object is needed: the record's class is chosen from the two flag
        // bits alone, which the table sets by hand in all four combinations.
        ZuboSpecial s;
        // The bits are added to those a new special starts with, so the enabled bit stays set and
        // has to show up in the record.
        s.flags |= c.flags;
        ZuboSpecialProgress* r = ZuboSpecialList::MakeProgress(&s);
        ASSERT_NE(r, nullptr);
        const bool anim = dynamic_cast<ZuboSpecialProgress_Anim_NoMatrix*>(r) ||
                          dynamic_cast<ZuboSpecialProgress_Anim_Matrix*>(r);
        const bool matrix = dynamic_cast<ZuboSpecialProgress_NoAnim_Matrix*>(r) ||
                            dynamic_cast<ZuboSpecialProgress_Anim_Matrix*>(r);
        EXPECT_EQ(anim, c.anim);
        EXPECT_EQ(matrix, c.matrix);
        EXPECT_TRUE(r->progressFlags & kZuboProgressEnabled);
        // MakeProgress hands the record over to its caller.
        delete r;
    }
    EXPECT_EQ(ZuboSpecialList::MakeProgress(nullptr), nullptr);
}

// A special whose scene object carries a body in no world.
struct LevelPropBodyTest : LevelPropTest {
    // Made on the heap for each test and deleted in TearDown; carrier only points at it.
    RigidBody* body = new RigidBody(new PholmDynamics, nullptr);
    EntityObject carrier;

    void SetUp() override {
        // This override replaces the base one, so the name counter reset has to be called
        // explicitly.
        LevelPropTest::SetUp();
        carrier.entity = body;
    }
    void TearDown() override {
        // TearDown runs after the test body has ended, so specials local to the test are already
        // gone when the body is deleted.
        delete body;
        LevelPropTest::TearDown();
    }
    // Doubling the argument lets one check prove that both the value passed in and the result
    // passed back get through.
    static int32_t Hook(ZuboSpecial*, int32_t value) { return value * 2; }
    // Answers 0 because 1 is what BodyQuery returns with no query set.
    static int32_t Query(ZuboSpecial*) { return 0; }
};

TEST_F(LevelPropBodyTest, SwitchingTheBodyFreezesOrWakesItAndHandsOverTheAnimation) {
    ZuboSpecial s(&carrier);
    ASSERT_TRUE(s.GetFlags() & kZuboSpecialPhysics);
    EXPECT_EQ(s.StartBodyAwake(), 1);
    Animate(s, 10, 0, 0);
    // Both velocities start nonzero so that the zeros read after switching off come from the
    // switch itself.
    body->dynamics->linearVelocity = {1, 2, 3, 0};
    body->dynamics->angularVelocity = {4, 5, 6, 0};
    // Switching off makes the body kinematic, puts it to sleep, clears its velocities and gives
    // placement back to the animation by dropping the instance-matrix flag.
    EXPECT_EQ(s.SetBodyEnabled(0), 1);
    EXPECT_TRUE(body->stateFlags & kPholmBodyKinematic);
    EXPECT_TRUE(body->IsAsleep());
    EXPECT_FLOAT_EQ(body->dynamics->linearVelocity.y, 0.0f);
    EXPECT_FLOAT_EQ(body->dynamics->angularVelocity.z, 0.0f);
    EXPECT_EQ(s.GetAnimInstance()->flags & kQoTrackUseInstanceMtx, 0u);
    EXPECT_EQ(s.IsBodyAwake(), 0);

    EXPECT_EQ(s.SetBodyEnabled(1), 1);
    EXPECT_FALSE(body->stateFlags & kPholmBodyKinematic);
    EXPECT_FALSE(body->IsAsleep());
    EXPECT_TRUE(s.GetAnimInstance()->flags & kQoTrackUseInstanceMtx) << "the body moves it now";

    // A disabled special's body is switched on but left asleep.
    s.SetBodyEnabled(0);
    // Kinematic and asleep are separate states: switching the body on always lifts the first here,
    // but waking it also depends on the special being enabled.
    s.flags = uint16_t(s.flags & ~kZuboSpecialEnabled);
    s.SetBodyEnabled(1);
    EXPECT_TRUE(body->IsAsleep());
    EXPECT_FALSE(body->stateFlags & kPholmBodyKinematic);
}

TEST_F(LevelPropBodyTest, AFrozenBodyTakesNoMotionAndAHeldSpecialFollowsItsBody) {
    ZuboSpecial s(&carrier);
    s.SetBodyEnabled(0);
    // On a simulated body, adding velocity wakes it. The frozen one must ignore all three calls,
    // stay asleep and gather no force.
    s.AddVelocity(QoVec{1, 0, 0});
    s.AddAngularVelocity(QoVec{0, 1, 0});
    s.AddForceAtPoint(QoVec{0, 10, 0}, QoVec{1, 0, 0});
    EXPECT_TRUE(body->IsAsleep());
    EXPECT_FLOAT_EQ(body->dynamics->linearVelocity.x, 0.0f);
    EXPECT_FLOAT_EQ(body->dynamics->angularVelocity.y, 0.0f);
    EXPECT_FLOAT_EQ(body->dynamics->force.y, 0.0f);

    // Switched on, the body moves the held special: the update sends where
    // the body is, not the matrix cached before.
    Animate(s, 10, 0, 0);
    s.SetBodyEnabled(1);
    const VuMtx moved{LevelPropTest_at(7, 0, 0)};
    // This moves the object without going through the special, whose cached world matrix still
    // says 0. The clip is on frame 1 and adds nothing, so a 7 can only come from the body.
    carrier.SetMatrix(&moved);
    s.UpdateAnim(1 / 60.0f);
    EXPECT_FLOAT_EQ(s.GetAnimInstance()->mtx.m[3][0], 7.0f);
    EXPECT_FLOAT_EQ(LevelPropTest_shownX(carrier), 7.0f);
}

TEST_F(LevelPropBodyTest, VelocitiesForcesAndHooksReachTheBody) {
    ZuboSpecial s(&carrier);
    // Put to sleep first so that the wake-up checked next is caused by the added velocity.
    body->Sleep();
    s.AddVelocity(QoVec{1, 0, 0});
    EXPECT_FALSE(body->IsAsleep()) << "adding velocity wakes the body";
    // Adding builds on what is there: x goes from 1 to 2. SetVelocity further down replaces
    // instead, taking x back to 0.
    s.AddVelocity(QoVec{1, 2, 0});
    EXPECT_FLOAT_EQ(body->dynamics->linearVelocity.x, 2.0f);
    const QoVec v = {0, 0, 5};
    s.SetVelocity(&v);
    EXPECT_FLOAT_EQ(body->dynamics->linearVelocity.x, 0.0f);
    EXPECT_FLOAT_EQ(body->dynamics->linearVelocity.z, 5.0f);
    s.SetAngularVelocity(QoVec{0, 1, 0});
    s.AddAngularVelocity(QoVec{0, 1, 1});
    EXPECT_FLOAT_EQ(body->dynamics->angularVelocity.y, 2.0f);
    EXPECT_FLOAT_EQ(body->dynamics->angularVelocity.z, 1.0f);
    // A force at one unit along x from the centre: its moment about the centre.
    body->dynamics->position = {0, 0, 0, 1};
    // The first argument is the force, the second the point in world space. The arm (1, 0, 0)
    // crossed with (0, 10, 0) gives (0, 0, 10), hence the torque about z. The position was set to
    // the origin so that the arm is exactly one unit.
    s.AddForceAtPoint(QoVec{0, 10, 0}, QoVec{1, 0, 0});
    EXPECT_FLOAT_EQ(body->dynamics->force.y, 10.0f);
    EXPECT_FLOAT_EQ(body->dynamics->torque.z, 10.0f);

    EXPECT_EQ(s.BodyQuery(), 1) << "no query set";
    EXPECT_EQ(s.CallBodyHook(4), 0) << "no hook set";
    s.bodyQuery = Query;
    s.bodyHook = Hook;
    EXPECT_EQ(s.BodyQuery(), 0);
    EXPECT_EQ(s.CallBodyHook(4), 8);
}

TEST_F(LevelPropBodyTest, PhysicsActiveFreezesOrSimulatesTheBodyAndItsVelocitiesReadBack) {
    ZuboSpecial s(&carrier);
    const QoVec v = {1, 2, 3};
    s.SetVelocity(&v);
    s.SetAngularVelocity(QoVec{4, 5, 6});
    EXPECT_FLOAT_EQ(s.GetLinearVelocity().y, 2.0f);
    EXPECT_FLOAT_EQ(s.GetAngularVelocity().z, 6.0f);
    // Asking for the state the body is already in reports success and must not clear its
    // velocities.
    EXPECT_EQ(s.SetPhysicsActive(1), 1);
    EXPECT_FLOAT_EQ(s.GetLinearVelocity().x, 1.0f) << "simulated already: nothing changes";
    EXPECT_EQ(s.SetPhysicsActive(0), 1);
    EXPECT_TRUE(body->stateFlags & kPholmBodyKinematic);
    EXPECT_FLOAT_EQ(body->dynamics->linearVelocity.x, 0.0f) << "frozen with no velocities";
    EXPECT_FLOAT_EQ(s.GetAngularVelocity().y, 0.0f);
    EXPECT_EQ(s.SetPhysicsActive(1), 1);
    EXPECT_FALSE(body->stateFlags & kPholmBodyKinematic);
    body->Sleep();
    s.SetVelocity(&v);
    EXPECT_FALSE(body->IsAsleep()) << "a velocity set wakes the body";
    // With no body, the switch answers 0 and the velocity getters give zero instead of reading
    // through a null body.
    ZuboSpecial none;
    EXPECT_EQ(none.SetPhysicsActive(1), 0);
    EXPECT_FLOAT_EQ(none.GetLinearVelocity().x, 0.0f);
}

}  // namespace

namespace {

TEST_F(LevelPropTest, TheLevelStartResetsEachSpecialFromItsRecordOrToItsStart) {
    ZuboSpecialList list;
    SceneInstance second;
    auto* a = new ZuboSpecial(&object);
    auto* b = new ZuboSpecial(&second);
    list.Link(a);
    list.Link(b);
    ZuboSpecialProgress_NoAnim_NoMatrix hidden;
    // Enabled is the only bit set, so the record says the special is not visible; with alpha 0,
    // that is what tells it from the start state.
    hidden.progressFlags = kZuboProgressEnabled;
    hidden.alpha = 0.0f;
    // Hidden after construction, which had captured it as visible. Only a reset to the start state
    // can show it again.
    second.SetVisible(0);
    // Each entry pairs a record with the special it is meant for; the array covers one special of
    // the two in the list.
    const ZuboSpecialList::Restore records[1] = {{a, &hidden}};
    list.ResetAll(records, 1);  // b has none: its start state
    EXPECT_EQ(object.IsVisible(), 0);
    EXPECT_EQ(object.alpha, 0);
    EXPECT_EQ(second.IsVisible(), 1);
    EXPECT_EQ(list.Head(), a) << "no special of its own animation moves";
}

// A special with its own animation moves to the front at its first reset:
// records still reach their own specials at the next level start.
TEST_F(LevelPropTest, RecordsGoToTheirSpecialsWhateverTheListOrder) {
    ZuboSpecialList list;
    SceneInstance second;
    auto* plain = new ZuboSpecial(&object);
    auto* lift = new ZuboSpecial(&second);
    list.Link(plain);
    list.Link(lift);
    Animate(*lift, 10, 0, 0);
    ZuboSpecialProgress_NoAnim_NoMatrix hidden;
    hidden.progressFlags = kZuboProgressEnabled;
    ZuboSpecialProgress_Anim_NoMatrix atFive;
    // CaptureStart fills the record with the special's start state, and the next line changes the
    // time alone. Its visible bit and the other record's missing one make a swap of the two
    // records show up.
    atFive.CaptureStart(lift);
    atFive.time = 5.0f;
    const ZuboSpecialList::Restore records[] = {{plain, &hidden}, {lift, &atFive}};
    // The first pass starts with the order plain, lift and moves lift to the front. The second
    // therefore walks the list in the opposite order, where pairing records by position would hand
    // them to the wrong specials.
    for (int32_t start = 0; start < 2; ++start) {
        SCOPED_TRACE(start);
        list.ResetAll(records, 2);
        EXPECT_EQ(list.Head(), lift);
        EXPECT_EQ(object.IsVisible(), 0);
        EXPECT_EQ(second.IsVisible(), 1);
        EXPECT_FLOAT_EQ(lift->GetAnimInstance()->time, 5.0f);
    }
}

// A special made from a definition whose scene object copies itself: the
// copy carries a clone of the body and is removed with the special.
TEST_F(LevelPropTest, AMadeCopyOfABodyCarrierCarriesABodyOfItsOwn) {
    auto* body = new RigidBody(new PholmDynamics, nullptr);
    PropClip_Carrier carrier;
    carrier.entity = body;
    ZuboSpecial crate(&carrier);
    ZuboSpecialList list;
    const QoMtx at = LevelPropTest_at(0, 6, 0);
    ZuboSpecial* copy = list.Add(&crate, &at, nullptr, 0);
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy->GetBody(), nullptr);
    // Sharing the definition's body would make both specials move together, and deleting the copy
    // would take the original's body with it.
    EXPECT_NE(copy->GetBody(), body);
    EXPECT_TRUE(copy->GetFlags() & kZuboSpecialPhysics);
    EXPECT_EQ(copy->sceneObject->attributes, kZuboInstanceMade);
    EXPECT_FLOAT_EQ(copy->GetWorldMatrix()->m[3][1], 6.0f) << "read back from the copy's body";
    list.Delete(copy);  // the copy and its body go (the leak check sees it)
    delete body;
}

// A copy made by the slot's scene-object manager is removed with its special
// while the manager lists it; once the slot's objects are gone it is only
// forgotten.
TEST_F(LevelPropTest, ACopyHeldByItsSlotsManagerIsRemovedOnlyWhileListed) {
    FrameworkArena arena{};
    MemoryManager pool{"LevelPropTestPool"};
    // The manager's objects need the framework memory, so the arena and its pool must be up first.
    // The pool takes 0x80000 bytes, half of the arena.
    ASSERT_TRUE(FrameworkArenaTake(&arena, 0x100000));
    ASSERT_TRUE(FrameworkMemoryStartUp(&pool, &arena.cursor, &arena.end, 0x80000, 0, nullptr));
    {
        ThingManager slotOwner("owner", 3);
        SceneObjectManager objects(&slotOwner);
        slotOwner.sceneObjectManager = &objects;
        // The editor's slot table is global. Slot 7 is made to point at the local owner, and the
        // create arguments name the same slot.
        g_levelEditor.sceneCount = 1;
        g_levelEditor.scenes[7].owner = &slotOwner;
        ObjectCreateArgs args{1, 7, nullptr};
        auto* placed = static_cast<SceneObject*>(
            static_cast<PlaceableBase*>(objects.CreateObject(nullptr, 0, 0, nullptr, &args)));
        {
            ZuboSpecial crate(placed);
            ZuboSpecialList list;
            ZuboSpecial* copy = list.Add(&crate, nullptr, nullptr, 0);
            ASSERT_NE(copy, nullptr);
            EXPECT_EQ(objects.CountObjects(nullptr), 2);
            // The count drops from 2 to 1: the copy goes through the manager while the placed
            // original stays.
            list.Delete(copy);
            EXPECT_EQ(objects.CountObjects(nullptr), 1);
            list.Add(&crate, nullptr, nullptr, 0);
            EXPECT_EQ(objects.CountObjects(nullptr), 2);
            // Removes both the original and the second copy, while the list still holds that
            // copy's special. When the list goes at the end of this block, the special must not
            // remove its object again.
            objects.OnSceneRemoved(&args);
            EXPECT_EQ(objects.CountObjects(nullptr), 0);
            // The placed object went with its slot, so the pointer is cleared before this
            // special's destructor runs.
            crate.sceneObject = nullptr;
        }
        // Cleared while slotOwner still exists, so that the global table does not keep the address
        // of a local for later tests.
        g_levelEditor.scenes[7] = SceneSlot{};
        g_levelEditor.sceneCount = 0;
        // objects was declared after slotOwner and is destroyed first; without this the owner
        // would be left pointing at a dead manager.
        slotOwner.sceneObjectManager = nullptr;
    }
    // Runs after the inner block, once nothing made from the pool remains, and before the arena
    // under it is freed.
    FrameworkMemoryResetForTests();
    std::free(reinterpret_cast<void*>(arena.base));
}

// A scene object showing a scene special whose instance plays a track of
// the scene (a 10-frame clip, x = frame - 1), placed at x = 2 on a base at
// x = 1.
struct LevelPropTest_Scene {
    // Member order matters: anims below takes this vector's data pointer during initialisation, so
    // the clip must be declared first.
    std::vector<uint8_t> clip = PropClip_Make(10);
    const void* anims[1] = {clip.data()};
    QoSceneTrack track = PropClip_Record();
    QoMtx animMatrix = {};
    QoSceneInstance instance = {};
    QoSceneInstanceInfo info = {kQoSceneInfoTrackMoves, nullptr, 0};
    QoScene scene = {};
    SceneObject shown;

    LevelPropTest_Scene() {
        // The scene and the instance point at members of this same struct. A copied or moved one
        // would still refer to the members of the original, so tests use it in place.
        scene.instanceInfo = &info;
        instance.trackIndex = 0;
        instance.anim = &animMatrix;
        // Placement and base differ on purpose, so a start x of 2 or 1 tells which matrix was
        // read.
        instance.matrix = LevelPropTest_at(2, 0, 0);
        instance.baseMatrix = LevelPropTest_at(1, 0, 0);
        scene.tracks = &track;
        scene.trackCount = 1;
        scene.anims = anims;
        scene.animCount = 1;
        shown.special.scene = &scene;
        shown.special.instance = &instance;
    }
};

// A special whose animation is its scene instance's track (no block of its
// own): the clip goes on a turned world by translation only, where a block
// of its own turns with the world. The start matrix is the placement.
TEST_F(LevelPropTest, ASceneTrackAddsOnlyTheTranslationOfItsWorld) {
    // Frame 3 is 2 along x. Added as translation only, it gives (12, 0, 0). Carried through the
    // quarter turn it becomes (0, 0, -2), and with the base gives (10, 0, -2).
    LevelPropTest_Scene at;
    QoSceneTrack& track = at.track;
    const std::vector<uint8_t>& clip = at.clip;
    SceneObject& shown = at.shown;
    const QoMtx turned = {{{0, 0, -1, 0}, {0, 1, 0, 0}, {1, 0, 0, 0}, {10, 0, 0, 1}}};
    struct Case {
        bool ownBlock;
        float x, z;
        bool boundsMoved;  // the scene's bounds follow a special on its track
    } const cases[] = {{false, 12.0f, 0.0f, true}, {true, 10.0f, -2.0f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ownBlock);
        ZuboSpecial s(&shown);
        EXPECT_FLOAT_EQ(s.startMatrix.m[3][0], 2.0f);
        ASSERT_EQ(s.GetAnimInstance(), &track);
        EXPECT_EQ(s.GetAnimClip(), clip.data());
        if (c.ownBlock)
            s.SetOwnAnimation(&track, clip.data());
        // Cleared first so that the check sees only what SetWorldMatrix does.
        at.instance.flags &= ~uint32_t(kQoInstanceMoved);
        s.SetWorldMatrix(&turned);
        EXPECT_EQ((at.instance.flags & kQoInstanceMoved) != 0, c.boundsMoved);
        s.SetAnimTime(3.0f);  // the clip stands 2 along x
        const QoMtx& m = s.GetAnimInstance()->mtx;
        EXPECT_FLOAT_EQ(m.m[3][0], c.x);
        EXPECT_FLOAT_EQ(m.m[3][2], c.z);
        // The pass on the scene track left its time at 3 and wrote its matrix. A fresh record
        // gives the next pass the same start.
        track = PropClip_Record();
    }
    // A copy made without a block of its own plays nothing, least of all
    // the definition's track.
    ZuboSpecial door(&shown);
    ZuboSpecial* copy = ZuboSpecial::CreateFromDefinition(&door, nullptr, nullptr, 1);
    EXPECT_EQ(copy->GetAnimInstance(), nullptr);
    EXPECT_EQ(copy->GetFlags() & kZuboSpecialAnimated, 0);
    delete copy;
}

// The frame steps the animations the specials play themselves (a scene
// track is the scene's to step; a body moves a held special); the level
// start puts every special back to its start.
TEST_F(LevelPropBodyTest, TheFrameRunsOwnAnimationsAndTheLevelStartResetsThem) {
    ZuboSpecialList list;
    WorldInfo world{};
    world.specialList = &list;
    LevelPropTest_Scene onTrack;
    // The scene's track is set playing so that its unchanged time proves the update skipped it,
    // not that it was stopped.
    onTrack.track.flags = kQoTrackPlaying;
    onTrack.track.rate = 1.0f;
    auto* lift = new ZuboSpecial(&object);
    auto* door = new ZuboSpecial(&onTrack.shown);
    auto* crate = new ZuboSpecial(&carrier);
    for (ZuboSpecial* s : {lift, door, crate})
        list.Link(s);
    Animate(*lift, 10, kQoTrackPlaying, 1.0f);
    Animate(*crate, 10, kQoTrackPlaying, 1.0f);
    // From here the body places the crate, so its own clip must hold at time 1 although it is
    // marked as playing.
    crate->SetBodyEnabled(1);
    SpecialsList_Update(&world, 1 / 60.0f);
    EXPECT_FLOAT_EQ(lift->GetAnimInstance()->time, 2.0f);
    EXPECT_FLOAT_EQ(onTrack.track.time, 1.0f);
    EXPECT_FLOAT_EQ(crate->GetAnimInstance()->time, 1.0f);

    // Stopped by hand, so the playing bit found after the level start must have been restored from
    // the start state.
    lift->GetAnimInstance()->flags = 0;
    SpecialsList_GiveProgress(&world);
    EXPECT_FLOAT_EQ(lift->GetAnimInstance()->time, 1.0f);
    EXPECT_TRUE(lift->GetAnimInstance()->flags & kQoTrackPlaying);
    // Both frame entry points accept a null world and do nothing that the test can trip over.
    SpecialsList_Update(nullptr, 1.0f);
    SpecialsList_GiveProgress(nullptr);
}

}  // namespace

namespace {

// The list's look-ups over specials of two owners, one made from a
// definition (a copy: never the scene's own by name or handle) and one
// held by a body.
TEST_F(LevelPropBodyTest, TheListFindsSpecialsByObjectNameOwnerPrefixAndBody) {
    ZuboSpecialList list;
    // Only the addresses of these two serve, as distinct owner keys; their values play no part.
    int ownerA = 0, ownerB = 0;
    SceneInstance other;
    ZuboSpecial* door = list.Create(&object, &ownerA);
    ZuboSpecial* crate = list.Create(&carrier, &ownerB);
    ZuboSpecial* copy = ZuboSpecial::CreateFromDefinition(door, &list, nullptr, 1);
    ASSERT_NE(door, nullptr);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(list.Create(nullptr, &ownerA), nullptr);
    // Names are written after creation, over whatever was there. The indices checked below follow
    // the order of creation and not the names.
    std::strcpy(door->name, "Door_North");
    std::strcpy(crate->name, "crate_1");
    std::strcpy(copy->name, "door_copy");
    EXPECT_EQ(door->index, 0);
    EXPECT_EQ(crate->index, 1);
    EXPECT_EQ(copy->index, 2);

    EXPECT_EQ(list.FindByObject(&carrier, nullptr), crate);
    EXPECT_EQ(list.FindByObject(&carrier, &ownerA), nullptr) << "another owner's";
    EXPECT_EQ(list.FindByObject(&other, nullptr), nullptr);
    EXPECT_EQ(list.FindByName("DOOR_COPY"), copy);
    EXPECT_EQ(list.FindByNameAndOwner("door_copy", nullptr), copy);
    EXPECT_EQ(list.FindByNameAndOwner("CRATE_1", &ownerB), crate);
    EXPECT_EQ(list.FindByNameAndOwner("crate_1", &ownerA), nullptr);

    ZuboSpecial* found[4] = {};
    // Matching ignores case, so "door" finds both Door_North and door_copy, while "DOOR_n" finds
    // just the first. max caps the result, and an empty prefix matches nothing rather than
    // everything.
    struct Case {
        const char* prefix;
        int32_t max;
        int32_t want;
        ZuboSpecial* first;
    } const cases[] = {
        {"door", 4, 2, door}, {"DOOR_n", 4, 1, door},  {"door", 1, 1, door},
        {"", 4, 0, nullptr},  {"lift", 4, 0, nullptr}, {"door", 0, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prefix);
        // Cleared before each search so that a null afterwards means nothing was written,
        // including for a max of 0.
        found[0] = nullptr;
        EXPECT_EQ(list.FindAllByPrefix(c.prefix, found, c.max), c.want);
        EXPECT_EQ(found[0], c.first);
    }
    EXPECT_EQ(list.FindAllByPrefix("door", nullptr, 4), 0);

    EXPECT_EQ(list.FindByBody(body), crate);
    // The door has no body either, yet a null body must not match it.
    EXPECT_EQ(list.FindByBody(nullptr), nullptr);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
}

// Active specials lead the list; one that stops animating moves behind the
// rest on that frame, and the next frame stops before it.
TEST_F(LevelPropTest, TheUpdateVisitsOnlyTheActiveSpecialsAtTheFront) {
    ZuboSpecialList list;
    SceneInstance objects[3];
    ZuboSpecial* still = list.Create(&objects[0], nullptr);
    ZuboSpecial* shortClip = list.Create(&objects[1], nullptr);
    ZuboSpecial* looping = list.Create(&objects[2], nullptr);
    // Two frames long, it stops after a single step from frame 1 to 2. The looping clip is
    // activated after it, so the list now runs looping, shortClip, still.
    Animate(*shortClip, 2, kQoTrackPlaying, 1.0f);
    Animate(*looping, 10, kQoTrackPlaying | kQoTrackLoop, 1.0f);
    EXPECT_FALSE(still->IsActive()) << "nothing of its own to play";
    EXPECT_TRUE(shortClip->IsActive());
    EXPECT_EQ(list.Head(), looping) << "activation moves to the front";

    list.Update(1 / 60.0f);  // the short clip reaches its last frame and stops
    // activeCount tells how many specials the last update visited, the one that leaves included.
    // That is why it still reads 2 on the frame that moves shortClip to the back, and 1 on the one
    // after.
    EXPECT_EQ(list.activeCount, 2);
    list.Update(1 / 60.0f);  // it no longer animates: to the back
    EXPECT_EQ(list.activeCount, 2);
    EXPECT_FALSE(shortClip->IsActive());
    EXPECT_EQ(list.specials.Tail(), shortClip);
    const float before = shortClip->GetAnimInstance()->time;
    list.Update(1 / 60.0f);
    EXPECT_EQ(list.activeCount, 1);
    EXPECT_FLOAT_EQ(shortClip->GetAnimInstance()->time, before);

    // Starting playback through this setter also puts the special back at the head, where the
    // update will reach it again.
    shortClip->SetAnimPlaying(1);  // played again: active again
    EXPECT_TRUE(shortClip->IsActive());
    EXPECT_EQ(list.Head(), shortClip);
}

// The list's state in a progress record: captured, given back, the start
// state for a null record or a special the record does not cover.
TEST_F(LevelPropTest, TheProgressRecordStoresAndRestoresEachSpecialByIndex) {
    ZuboSpecialList list;
    EXPECT_EQ(list.CreateProgress(), nullptr) << "an empty list";
    SceneInstance objects[2];
    ZuboSpecial* lift = list.Create(&objects[0], nullptr);
    Animate(*lift, 10, 0, 1.0f, 1.0f);
    // The record covers the specials present now, one here, and the caller owns it.
    SpecialSystemProgress* progress = list.CreateProgress();
    ASSERT_NE(progress, nullptr);
    EXPECT_EQ(progress->count, 1);
    ZuboSpecial* late = list.Create(&objects[1], nullptr);  // index 1: not covered
    late->SetAlpha(0.5f);

    // Time 6 goes into the record, then 2 is set so that the 6 read after the restore can only
    // have come from the record.
    lift->SetAnimTime(6.0f);
    list.StoreProgress(progress);
    lift->SetAnimTime(2.0f);
    late->SetAlpha(0.2f);
    list.RestoreProgress(progress);
    EXPECT_FLOAT_EQ(lift->GetAnimInstance()->time, 6.0f);
    EXPECT_FLOAT_EQ(late->GetAlpha(), 1.0f) << "past the record's count: its start state";

    // Overwrites the same record with the start state, replacing the stored 6 with the time of 1
    // given to Animate.
    list.StoreInitialProgress(progress);
    lift->SetAnimTime(8.0f);
    list.RestoreProgress(progress);
    EXPECT_FLOAT_EQ(lift->GetAnimInstance()->time, 1.0f);
    lift->SetAnimTime(8.0f);
    // Null asks for the start state directly, with the same result as the record filled by
    // StoreInitialProgress.
    list.RestoreProgress(nullptr);
    EXPECT_FLOAT_EQ(lift->GetAnimInstance()->time, 1.0f);
    delete progress;
}

}  // namespace
