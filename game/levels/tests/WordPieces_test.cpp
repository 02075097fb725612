/*
 * Tests how the letters of a word are shared out, thrown into the level and taken back. A word
 * holds letter specials up to a set capacity, and each link attached to it stands for one run of
 * neighbouring letters that follows from its position and the number of links. Placing gives a
 * letter a placement record and lowers the word's freeCount; unplacing or adding a link reverses
 * that. The fixture provides the pool, ten animated letters with bodies and one word, and a test
 * starts with Fill before it attaches links.
 */
#include "game/levels/WordPieces.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

#include "davade/qo3d/qoscene.h"
#include "davade/qocore/qostr.h"
#include "davade/qomath/qomtx.h"
#include "davade/qomath/qorand.h"
#include "dovidaz/Memory/FrameworkMemory.h"
#include "dovidaz/Memory/MemoryManager.h"
#include "game/flow/gameflow.h"
#include "game/framework/GameHelpers.h"
#include "game/gizmos/LevelProp.h"
#include "game/gizmos/gizmomanager.h"
#include "game/gizmos/tests/PropClip.h"
#include "game/gizmos/tests/kinds_fixture.h"
#include "physics/dynamics/rigidbody.h"

namespace {

constexpr uint32_t kWordPiecesPoolBytes = 512 * 1024;

// A gizmo that owns a word.
struct WordPiecesGizmo : GizmoBase {
    SpellItWord* word = nullptr;
    void* GetSpellItRecord() override { return word; }
};

// Member order matters here, since members are destroyed in reverse. Clips and carriers are deques
// because the specials are given addresses inside them, and a deque does not move its elements
// when it grows at the end.
struct WordPiecesTest : ::testing::Test {
    void* region = nullptr;
    MemoryManager pool{"Game"};
    std::vector<std::string> names;
    std::vector<QoSceneSpecialEntry> entries;
    QoScene scene = {};
    std::deque<std::vector<uint8_t>> clips;  // before the specials that play them
    std::vector<RigidBody*> bodies;
    std::deque<PropClip_Carrier> carriers;
    ZuboSpecialList specials;
    WorldInfo world{};
    SpellItWord word;
    std::vector<ZuboSpecial*> letters;
    uint32_t seed = 0;

    void SetUp() override {
        // The random seed is global and one test sets its own, so the value found here is put back
        // in TearDown.
        seed = QoRandGetSeed();
        region = std::malloc(kWordPiecesPoolBytes + 16);
        uintptr_t cursor = reinterpret_cast<uintptr_t>(region);
        ASSERT_TRUE(pool.CarveRegion(&cursor, nullptr, kWordPiecesPoolBytes));
        pool.Init();
        // The global pools are set before the first special is made, and are cleared in TearDown
        // before their memory is released.
        Game_Pool = &pool;
        g_frameworkPool = &pool;
        CMListBase::SetDefaultNodePool(&pool);
        for (int32_t i = 0; i < 10; ++i)
            names.push_back("letter" + std::to_string(i));
        // A second loop is needed because the entries keep pointers to the characters. Short
        // strings store them inside the object, so a pointer taken while names was still growing
        // would dangle.
        for (const std::string& n : names)
            entries.push_back({nullptr, n.c_str(), nullptr});
        scene.specials = entries.data();
        scene.specialCount = int32_t(entries.size());
        world.levelScene = &scene;
        world.specialList = &specials;
        for (const std::string& n : names) {
            ZuboSpecial* s =
                Gizmos_MakeSpecialObject(&specials, &scene, n.c_str(), nullptr, nullptr);
            // A letter plays a clip of its own and carries a frozen body.
            clips.push_back(PropClip_Make(10));
            const QoSceneTrack record = PropClip_Record();
            s->SetOwnAnimation(&record, clips.back().data());
            auto* body = new RigidBody(new PholmDynamics, nullptr);
            // The bodies start kinematic, so a letter found awake later was woken by its placing.
            body->stateFlags |= kPholmBodyKinematic;
            bodies.push_back(body);
            PropClip_Carrier& carrier = carriers.emplace_back();
            carrier.special = *s->GetHandle();
            carrier.entity = body;
            s->Bind(&carrier);
            letters.push_back(s);
        }
    }
    void TearDown() override {
        SpellItWord_DetachAllLinks(&word);
        // The word gives back its letters while the bodies and the pool still exist; only then are
        // those taken down.
        SpellItWord_Free(&word);
        for (RigidBody* b : bodies)
            delete b;
        CMListBase::SetDefaultNodePool(nullptr);
        g_frameworkPool = nullptr;
        Game_Pool = nullptr;
        std::free(region);
        QoRandSetSeed(seed);
    }
    // The flag is set on a letter's animation while the letter is placed and clear once it is back
    // at rest.
    static bool Held(const ZuboSpecial* s) {
        return (s->GetAnimInstance()->flags & kQoTrackUseInstanceMtx) != 0;
    }
    static const PholmVec& Velocity(const ZuboSpecial* s) {
        return PholmEntity_GetDynamics(s->GetBody())->linearVelocity;
    }
    // The capacity has to come first, as a word without one refuses letters. A failed ASSERT
    // leaves only this helper, not the test that called it.
    void Fill(int32_t n) {
        ASSERT_TRUE(SpellItWord_SetCapacity(&word, n));
        for (int32_t i = 0; i < n; ++i)
            ASSERT_TRUE(SpellItWord_AddLetter(&word, letters[size_t(i)]));
    }
    std::pair<int32_t, int32_t> Range(const SpellItLink& link) {
        // The -9 is no valid index, so a call that fails without writing shows up as (-9, -9) in
        // the comparison.
        int32_t first = -9, last = -9;
        EXPECT_TRUE(SpellItWord_GetLinkRange(&word, &link, &first, &last));
        return {first, last};
    }
};

}  // namespace

// Each link gets count / links letters in whole numbers and the last also takes the remainder: 10
// / 3 = 3, so the runs are 0 to 2, 3 to 5 and 6 to 9.
TEST_F(WordPiecesTest, LinksShareTheWordAndTheLastTakesTheRest) {
    Fill(10);
    SpellItLink links[3] = {};
    for (SpellItLink& l : links)
        SpellItLink_SetWord(&l, &word);
    EXPECT_EQ(word.linkCount, 3);
    EXPECT_EQ(Range(links[0]), std::make_pair(0, 2));
    EXPECT_EQ(Range(links[1]), std::make_pair(3, 5));
    EXPECT_EQ(Range(links[2]), std::make_pair(6, 9));
    // Two links: the second gets count / 2 to the last.
    SpellItLink_Detach(&links[2]);
    EXPECT_EQ(Range(links[0]), std::make_pair(0, 4));
    EXPECT_EQ(Range(links[1]), std::make_pair(5, 9));
    // A range exists only for a link in the word's own list, and only if the word has letters. The
    // stranger fails first on the one and then, once attached to the empty word, on the other.
    SpellItLink stranger = {};
    int32_t first = 0, last = 0;
    EXPECT_FALSE(SpellItWord_GetLinkRange(&word, &stranger, &first, &last));
    SpellItWord empty;
    SpellItLink_SetWord(&stranger, &empty);
    EXPECT_FALSE(SpellItWord_GetLinkRange(&empty, &stranger, &first, &last));
    SpellItLink_Detach(&stranger);
}

TEST_F(WordPiecesTest, AWordHoldsNoMoreLettersThanItsCapacity) {
    Fill(2);
    EXPECT_FALSE(SpellItWord_AddLetter(&word, letters[2]));
    EXPECT_EQ(word.count, 2);
    EXPECT_EQ(word.freeCount, 2);
    // Setting the capacity to 0 drops the array together with the letters listed in it.
    ASSERT_TRUE(SpellItWord_SetCapacity(&word, 0));
    EXPECT_EQ(word.letters, nullptr);
    EXPECT_EQ(word.count, 0);
    EXPECT_FALSE(SpellItWord_AddLetter(&word, letters[0]));
    // A refused size leaves the word in its former state, here still without an array.
    EXPECT_FALSE(SpellItWord_SetCapacity(&word, 0x10000001)) << "the pool size would overflow";
    EXPECT_EQ(word.letters, nullptr);
}

// Two links on four letters get two each, so a owns letters 0 and 1 and b owns 2 and 3.
TEST_F(WordPiecesTest, ALinkThrowsItsLettersFromItsOwnerOnceEach) {
    Fill(4);
    const QoVec owner = {3.0f, 4.0f, 5.0f};
    SpellItLink a = {}, b = {};
    a.ownerPosition = &owner;
    SpellItLink_SetWord(&a, &word);
    SpellItLink_SetWord(&b, &word);
    // The same seed is set twice: first to read the next six numbers, then so that the placing
    // draws those very numbers again. This holds only while nothing else draws in between and each
    // letter takes exactly three, in the order x, y, z.
    QoRandSetSeed(77);
    float r[6];
    for (float& v : r)
        v = QoRandFloat();
    QoRandSetSeed(77);
    SpellItLink_Place(&a, &world);
    EXPECT_EQ(word.freeCount, 2);
    for (int32_t i = 0; i < 2; ++i) {
        ZuboSpecial* s = letters[size_t(i)];
        ASSERT_NE(word.letters[i].placement, nullptr);
        EXPECT_EQ(word.letters[i].placement->kind, kSpellItPlaceLetter);
        EXPECT_TRUE(Held(s));
        EXPECT_EQ(s->IsBodyAwake(), 1);
        EXPECT_FLOAT_EQ(s->worldMatrix.m[3][0], 3.0f);
        EXPECT_FLOAT_EQ(s->worldMatrix.m[3][1], 4.0f);
        EXPECT_FLOAT_EQ(s->worldMatrix.m[3][2], 5.0f);
        EXPECT_FLOAT_EQ(Velocity(s).x, r[3 * i] - 0.5f);
        // The upward part has twice the spread of the other two: a draw of 0.75 gives 1.0 here but
        // 0.25 in x or z.
        EXPECT_FLOAT_EQ(Velocity(s).y, 2.0f * r[3 * i + 1] - 0.5f);
        EXPECT_FLOAT_EQ(Velocity(s).z, r[3 * i + 2] - 0.5f);
    }
    EXPECT_EQ(word.letters[2].placement, nullptr) << "b's letters stay";
    SpellItLink_Place(&a, &world);
    EXPECT_EQ(word.freeCount, 2) << "placing again places nothing twice";
    // The word as a whole places what is still free, which is now b's pair, and leaves the letters
    // already thrown alone.
    SpellItWord_Place(&word, &world, nullptr);
    EXPECT_EQ(word.freeCount, 0);
    // Unplacing through a link takes back its own run only, so the letters of a stay out.
    SpellItLink_Unplace(&b);
    EXPECT_EQ(word.freeCount, 2);
    EXPECT_EQ(word.letters[2].placement, nullptr);
    EXPECT_NE(word.letters[0].placement, nullptr);
    SpellItLink_Detach(&a);
    SpellItLink_Detach(&b);
}

// Either gap alone must stop the placing before a record is made, so the letters all remain free.
TEST_F(WordPiecesTest, NothingIsPlacedWithoutAWorldOrItsSpecialList) {
    Fill(3);
    SpellItWord_Place(&word, nullptr, nullptr);
    EXPECT_EQ(word.freeCount, 3);
    world.specialList = nullptr;
    SpellItWord_Place(&word, &world, nullptr);
    EXPECT_EQ(word.freeCount, 3);
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(word.letters[i].placement, nullptr);
}

TEST_F(WordPiecesTest, AddingALinkTakesEveryLetterBack) {
    Fill(3);
    SpellItWord_Place(&word, &world, nullptr);
    EXPECT_EQ(word.freeCount, 0);
    // The hold is set by hand on a placed letter, so the check below shows that taking it back
    // also releases its animation.
    letters[0]->SetAnimHold(1);
    SpellItLink link = {};
    // A new link changes the runs of the whole word. Placed letters would then belong to the wrong
    // link, so the three come back first and freeCount goes from 0 to 3.
    SpellItLink_SetWord(&link, &word);
    EXPECT_EQ(word.freeCount, 3);
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(word.letters[i].placement, nullptr);
    EXPECT_FALSE(Held(letters[0])) << "the letter is back at rest";
    SpellItWord_AddLink(&word, &link);
    EXPECT_EQ(word.linkCount, 1) << "a link is listed once";
    SpellItLink_Detach(&link);
}

TEST_F(WordPiecesTest, PlacedLettersShowAndHide) {
    Fill(2);
    SpellItWord_Place(&word, &world, nullptr);
    SpellItWord_SetVisible(&word, 0);
    EXPECT_EQ(letters[0]->sceneObject->IsVisible(), 0);
    EXPECT_EQ(letters[1]->sceneObject->IsVisible(), 0);
    EXPECT_TRUE(letters[0]->IsEnabled()) << "hidden, still found";
    SpellItWord_SetVisible(&word, 1);
    EXPECT_EQ(letters[0]->sceneObject->IsVisible(), 1);
}

// Placing through a word moves the letter itself. Here the last argument asks for a copy instead:
// a new special joins the list at the given matrix and the original is hidden until the record is
// released.
TEST_F(WordPiecesTest, ACopyPlacementHidesTheLetterAndGoesWithItsRecord) {
    QoMtx at;
    QoMtxSetIdentity(&at);
    at.m[3][1] = 6.0f;
    const int32_t before = specials.Count();
    SpellItPlacement* record = SpellItPlacement_Create(&specials, letters[0], &at, 1);
    ASSERT_NE(record, nullptr);
    ASSERT_NE(record->placed, letters[0]);
    EXPECT_EQ(specials.Count(), before + 1);
    EXPECT_EQ(letters[0]->sceneObject->IsVisible(), 0);
    EXPECT_FLOAT_EQ(record->placed->worldMatrix.m[3][1], 6.0f);
    EXPECT_EQ(record->placed->IsBodyAwake(), 1);
    SpellItPlacement_Release(record, 1);
    EXPECT_EQ(specials.Count(), before) << "a physics letter's copy is deleted";
    EXPECT_EQ(letters[0]->sceneObject->IsVisible(), 1);

    // A letter without a body keeps its copy, which no longer points at the freed record.
    carriers[1].entity = nullptr;
    letters[1]->Bind(&carriers[1]);
    record = SpellItPlacement_Create(&specials, letters[1], &at, 1);
    ASSERT_NE(record, nullptr);
    ZuboSpecial* copy = record->placed;
    SpellItPlacement_Release(record, 1);
    // The list stays one longer because the copy outlives its record. Its ownerRecord has to be
    // cleared, as the record's memory is gone.
    EXPECT_EQ(specials.Count(), before + 1);
    EXPECT_EQ(copy->ownerRecord, nullptr);
    EXPECT_EQ(letters[1]->sceneObject->IsVisible(), 1);
}

// SpellItLink_SetName drops the old word at once, while the new name is looked up only by
// SpellItLink_Resolve. Between the two calls the link has no word.
TEST_F(WordPiecesTest, RenamingDetachesUntilResolved) {
    Fill(2);
    SpellItLink link = {};
    SpellItLink_SetWord(&link, &word);
    SpellItLink_SetName(&link, "HoleSign");
    EXPECT_EQ(SpellItLink_GetWord(&link), nullptr);
    EXPECT_EQ(word.linkCount, 0);
    const std::string forty(40, 'w');
    SpellItLink_SetName(&link, forty.c_str());
    // The name is cut to 31 characters and stays terminated; a null name gives the empty string.
    EXPECT_EQ(std::string(link.name), forty.substr(0, 31));
    SpellItLink_SetName(&link, nullptr);
    EXPECT_EQ(link.name[0], 0);

    TestKindSet set;
    GizmoManager manager(&world, 4);
    auto* plain = new GizmoBase;
    auto* owner = new WordPiecesGizmo;
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(owner, nullptr);
    // Both gizmos carry the link's name in another case, so the lookup must ignore case, and plain
    // is the one met first.
    QoStrNCpy(plain->name, "holesign", kGizmoNameSize);
    QoStrNCpy(owner->name, "HOLESIGN", kGizmoNameSize);
    owner->word = &word;
    manager.gizmos.InsertAfter(plain, nullptr);
    manager.gizmos.InsertAfter(owner, nullptr);
    set.Put(4, &manager);
    world.gizmos = set.get();
    SpellItLink_SetName(&link, "HoleSign");
    // The search stops at the first gizmo of that name even if it has no word; it does not go on
    // to the owner. Once plain is removed, the same call succeeds.
    SpellItLink_Resolve(&link, &world);
    EXPECT_EQ(SpellItLink_GetWord(&link), nullptr) << "the first of that name has no word";
    manager.gizmos.Remove(plain);
    SpellItLink_Resolve(&link, &world);
    EXPECT_EQ(SpellItLink_GetWord(&link), &word);
    EXPECT_EQ(word.linkCount, 1);
    SpellItLink_SetName(&link, "none");
    SpellItLink_Resolve(&link, &world);
    EXPECT_EQ(SpellItLink_GetWord(&link), nullptr);
    // The gizmo leaves the manager's list before it is deleted, so the list never points at freed
    // memory.
    manager.gizmos.Remove(owner);
    delete plain;
    delete owner;
    // The kind set is local to this test while world belongs to the fixture, so the pointer is
    // cleared before TearDown could meet it.
    world.gizmos = nullptr;
}

// Detaching from the word's side has to clear the pointer in each link as well, or a later
// SpellItLink_GetWord would still return this word.
TEST_F(WordPiecesTest, DetachingAllLinksLeavesThemWithoutAWord) {
    Fill(2);
    SpellItLink a = {}, b = {};
    SpellItLink_SetWord(&a, &word);
    SpellItLink_SetWord(&b, &word);
    SpellItWord_DetachAllLinks(&word);
    EXPECT_EQ(word.linkCount, 0);
    EXPECT_EQ(word.head, nullptr);
    EXPECT_EQ(a.word, nullptr);
    EXPECT_EQ(b.word, nullptr);
}

// A link belongs to one word at a time. SpellItWord_AddLink therefore takes it out of the old list
// itself, without a SpellItLink_Detach by the caller; otherwise both words would count it.
TEST_F(WordPiecesTest, AddingALinkToAnotherWordTakesItFromTheFirst) {
    Fill(2);
    SpellItWord other;
    SpellItLink link = {};
    SpellItLink_SetWord(&link, &word);
    SpellItWord_AddLink(&other, &link);
    EXPECT_EQ(SpellItLink_GetWord(&link), &other);
    EXPECT_EQ(word.linkCount, 0);
    EXPECT_EQ(word.head, nullptr);
    EXPECT_EQ(other.linkCount, 1);
    SpellItLink_Detach(&link);
    EXPECT_EQ(other.linkCount, 0);
}
