// The pickup gizmo and its manager: the .giz section of every version, the
// switching and groups, the saved progress, the frame step (blinking, expiry,
// respawn, dynamic pickups) and the drawing's culling.
#include "pickups_support.h"

#include <cstring>
#include <string>

#include "davade/pc/qoframetime.h"
#include "davade/qo3d/qocamera.h"
#include "davade/qo3d/qoinsthandle.h"
#include "davade/qofile/qobinfile.h"
#include "game/gizmokinds/GizDescribe.h"
#include "game/gizmokinds/pickups/GizmoPickup.h"
#include "game/gizmokinds/pickups/PickupTypes.h"
#include "game/gizmos/GizKeep.h"
#include "game/gizmos/GizStream.h"
#include "game/gizmos/GizTypes.h"

namespace {

using GizmoPickupTest = PickupsTest;

// A section of the version as an older writer laid it out: the header, then
// per pickup its type data and (from version 8) the common fields.
struct GizmoPickupOldRecord {
    // Must hold at least one character more than nothing only for readability; versions up to 8
    // store at most its first 8 characters.
    const char* name;
    QoVec at;
    char key;
    uint8_t options, group;
    // Written as a signed short from version 10, so negative values must survive the trip.
    int16_t stored;
    float respawn;
};

// Builds the bytes of a section by hand instead of calling the game's writer, so old layouts can
// still be tested. Each field is written only from the version that introduced it, and the order
// of the writes is the file format itself.
std::vector<uint8_t> GizmoPickupTest_section(int32_t version,
                                             const std::vector<GizmoPickupOldRecord>& records,
                                             const char* commonName = nullptr) {
    return Pickups_Write([&] {
        GizWrite_Int(version);
        GizWrite_Int(int32_t(records.size()));
        if (version >= 3)
            GizWrite_Int(77);
        if (version >= 5) {
            // The second of these two floats is the pickup scale: the cases below expect 2 from
            // version 6 on, and 1 for the versions that lack it.
            GizWrite_Float(30.0f);
            GizWrite_Float(2.0f);
        }
        for (const GizmoPickupOldRecord& r : records) {
            // Version 8 meets both this condition and the later one for the common fields, so its
            // records hold the name and position twice.
            if (version <= 8) {
                // Zero-filled, so shorter names are padded. A name of exactly 8 characters fills
                // the field and leaves no terminator, which is the case the loader must handle
                // itself.
                char name[8] = {};
                std::memcpy(name, r.name, std::min<size_t>(8, std::strlen(r.name)));
                GizWrite_Bytes(name, 8);
                GizWrite_Vec3(&r.at);
            }
            GizWrite_UChar(uint8_t(r.key));
            if (version >= 2)
                GizWrite_UChar(r.options);
            if (version >= 4)
                GizWrite_UChar(r.group);
            if (version >= 10)
                GizWrite_Short(r.stored);
            if (version >= 11)
                GizWrite_Float(r.respawn);
            if (version >= 8) {
                // The common fields of file version 11: name, position,
                // shared byte, layer, saved word, no attachment.
                GizWrite_String(commonName ? commonName : r.name);
                // Shifted by 1 on purpose: a pickup written at x = 1 ends at 2 if the loader took
                // the common position, and at 1 if it took the old one.
                const QoVec common = {r.at.x + 1.0f, r.at.y, r.at.z};
                GizWrite_Vec3(&common);
                GizWrite_UChar(0);
                GizWrite_UChar(0);
                GizWrite_Int(0);
                GizWrite_UChar(0);
            }
        }
    });
}

// The 11 is the file version that governs the common fields. It is separate from the section
// version, which the loader reads from the bytes.
void GizmoPickupTest_load(GizmoPickupManager* m, WorldInfo* world, std::vector<uint8_t> bytes) {
    Pickups_Read(std::move(bytes), [&] { m->LoadSection(world, 11); });
}

// One record with every field set is written in eight versions. Where a version is too old to hold
// a field, the expected value is the default instead of the record's, for example options 0 in
// version 1 although the record says 4.
TEST_F(GizmoPickupTest, EveryVersionOfTheSectionReadsWithDefaultsForWhatItLacks) {
    const struct Case {
        int32_t version;
        uint8_t options, group;
        int16_t stored;
        float respawn;
        const char* name;  // the name the pickup ends with
        float x;           // and its x
        float scale;
    } cases[] = {
        {1, 0, 0, 0, 0.0f, "coin_one", 1.0f, 1.0f},
        {2, 4, 0, 0, 0.0f, "coin_one", 1.0f, 1.0f},
        {4, 4, 3, 0, 0.0f, "coin_one", 1.0f, 1.0f},
        {6, 4, 3, 0, 0.0f, "coin_one", 1.0f, 2.0f},
        // Version 8 carries the name and position twice: the second wins.
        {8, 4, 3, 0, 0.0f, "second", 2.0f, 2.0f},
        {9, 4, 3, 0, 0.0f, "second", 2.0f, 2.0f},
        {10, 4, 3, -5, 0.0f, "second", 2.0f, 2.0f},
        {11, 4, 3, -5, 7.5f, "second", 2.0f, 2.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        GizmoPickupManager* m = Manager();
        // The manager is shared by all cases, so it is emptied first. Head is read again after
        // each removal because the removed gizmo can no longer lead to the next.
        while (GizmoBase* g = m->gizmos.Head())
            m->RemoveGizmo(g, 0);
        GizmoPickupTest_load(
            m, &world,
            GizmoPickupTest_section(
                c.version, {{"coin_one", {1.0f, 2.0f, 3.0f}, 'g', 4, 3, -5, 7.5f}}, "second"));
        ASSERT_EQ(m->gizmos.GetCount(), 1);
        auto* p = static_cast<GizmoPickup*>(m->gizmos.Head());
        EXPECT_STREQ(p->name, c.name);
        EXPECT_FLOAT_EQ(p->position.x, c.x);
        EXPECT_EQ(p->typeIndex, 1);  // 'g': the gold coin
        EXPECT_EQ(p->options, c.options);
        EXPECT_EQ(p->group, c.group);
        EXPECT_EQ(p->storedWord, c.stored);
        EXPECT_FLOAT_EQ(p->respawnTime, c.respawn) << "no respawn time before version 11";
        EXPECT_FLOAT_EQ(m->pickupScale, c.scale);
        // Versions before 5 store no draw distance, so this lower bound has to hold for a default
        // as well as for a value that was read.
        EXPECT_GE(m->drawDistance, 10.0f);
    }
}

// A round trip through the real writer and loader. The values are chosen to show damage: -300
// needs a sign and more than one byte, and 12.5 is exact as a float.
TEST_F(GizmoPickupTest, TheWriterWritesVersion11AndReadsBack) {
    GizmoPickup* a = Add('s', {1.0f, 0.5f, 2.0f}, "silver");
    a->options = 5;
    a->group = 9;
    a->storedWord = -300;
    a->respawnTime = 12.5f;
    Manager()->headerWord = 1234;
    Manager()->drawDistance = 42.0f;
    const std::vector<uint8_t> bytes = Pickups_Write([&] { Manager()->SaveSection(nullptr, 11); });
    ASSERT_GE(bytes.size(), 8u);
    int32_t version = 0;
    // The section begins with its version, so the first four bytes are enough to check it.
    std::memcpy(&version, bytes.data(), 4);
    EXPECT_EQ(version, kPickupSectionVersion);
    GizmoPickupManager* m = Manager();
    // The pickup and the header word are cleared before loading, so that finding them again proves
    // they came from the bytes.
    m->RemoveGizmo(a, 0);
    m->headerWord = 0;
    GizmoPickupTest_load(m, &world, bytes);
    ASSERT_EQ(m->gizmos.GetCount(), 1);
    auto* p = static_cast<GizmoPickup*>(m->gizmos.Head());
    EXPECT_STREQ(p->name, "silver");
    EXPECT_EQ(p->key, 's');
    EXPECT_EQ(p->options, 5);
    EXPECT_EQ(p->group, 9);
    EXPECT_EQ(p->storedWord, -300);
    EXPECT_FLOAT_EQ(p->respawnTime, 12.5f);
    EXPECT_EQ(m->headerWord, 1234);
    EXPECT_FLOAT_EQ(m->drawDistance, 42.0f);
}

// Feeds the loader a version that is too new, an unknown key, a name without a terminator and a
// false count, emptying the manager between the cases that create a pickup.
TEST_F(GizmoPickupTest, BadSectionsAreReadSafely) {
    GizmoPickupManager* m = Manager();
    // A version above 11 is not read.
    GizmoPickupTest_load(m, &world, GizmoPickupTest_section(12, {{"x", {}, 's', 0, 0, 0, 0.0f}}));
    EXPECT_EQ(m->gizmos.GetCount(), 0);
    // An unknown key letter gives the first row.
    GizmoPickupTest_load(m, &world, GizmoPickupTest_section(11, {{"x", {}, '#', 0, 0, 0, 0.0f}}));
    ASSERT_EQ(m->gizmos.GetCount(), 1);
    EXPECT_EQ(static_cast<GizmoPickup*>(m->gizmos.Head())->typeIndex, 0);
    // An old 8-byte name of 8 characters is terminated.
    m->RemoveGizmo(m->gizmos.Head(), 0);
    GizmoPickupTest_load(m, &world,
                         GizmoPickupTest_section(4, {{"abcdefgh", {}, 's', 0, 0, 0, 0.0f}}));
    ASSERT_EQ(m->gizmos.GetCount(), 1);
    EXPECT_STREQ(m->gizmos.Head()->name, "abcdefgh");
    // A count beyond the bytes stops at their end.
    m->RemoveGizmo(m->gizmos.Head(), 0);
    std::vector<uint8_t> bytes = GizmoPickupTest_section(11, {{"x", {}, 's', 0, 0, 0, 0.0f}});
    const int32_t huge = 1000000;
    // Offset 4 is the record count, directly after the version. The section still holds one
    // record, so the loader runs out of bytes long before a million.
    std::memcpy(bytes.data() + 4, &huge, 4);
    GizmoPickupTest_load(m, &world, bytes);
    // The bound leaves room for one pickup beyond the single real record; what matters is that the
    // count read from the file does not decide the number.
    EXPECT_LE(m->gizmos.GetCount(), 2);
}

// Compares two ways of switching: SetActive, which shows pickups through their group, and
// Pickup_SwitchOn, which shows the pickup itself even when it has none.
TEST_F(GizmoPickupTest, SwitchingAGroupOfZeroLeavesThePickupHidden) {
    GizmoPickup* lone = Add('s', {}, "lone");
    GizmoPickup* a = Add('s', {}, "a");
    GizmoPickup* b = Add('s', {}, "b");
    for (GizmoPickup* p : {lone, a, b})
        p->flags &= uint16_t(~kGizmoVisible);
    a->group = b->group = 2;
    lone->SetActive(1);
    EXPECT_EQ(lone->flags & kGizmoVisible, 0) << "group 0 does not make it visible";
    EXPECT_TRUE(Pickup_IsSwitchedOn(lone));
    a->SetActive(1);
    // The call was made on a alone; b changes because both are in group 2.
    EXPECT_NE(b->flags & kGizmoVisible, 0) << "its group follows";
    a->SetActive(0);
    EXPECT_EQ(b->flags & (kGizmoVisible | kGizmoActive), 0);
    Pickup_SwitchOn(lone, 0);
    EXPECT_EQ(lone->flags & (kGizmoVisible | kGizmoActive), 0);
    Pickup_SwitchOn(lone, 1);
    EXPECT_EQ(lone->flags & (kGizmoVisible | kGizmoActive), kGizmoVisible | kGizmoActive);
    Pickup_SwitchOn(nullptr, 1);
    EXPECT_EQ(Pickup_IsSwitchedOn(nullptr), 0);
    // An output index that does not exist reads as 0.
    EXPECT_EQ(lone->GetOutput(5, 0), 0);
    lone->state |= kPickupCollected;
    EXPECT_EQ(lone->GetOutput(0, 0), 1);
    EXPECT_STREQ(lone->GetOutputName(3), "Collected");
}

// The record is the only link between the two halves: the states are stored, wiped and then
// restored from it. The test owns each record CreateProgress returns and deletes it.
TEST_F(GizmoPickupTest, ProgressKeepsTheFourBitsOfEveryPlacedPickup) {
    GizmoPickup* a = Add('s', {}, "a");
    GizmoPickup* b = Add('g', {}, "b");
    b->options = kPickupOptionStartsOff;
    a->state |= kPickupCollected;
    b->state |= kPickupSwitchedOn;
    GizmoPickupManager* m = Manager();
    auto* record = static_cast<GizmoProgress*>(m->CreateProgress(&world));
    ASSERT_NE(record, nullptr);
    m->StoreProgress(&world, record);
    // Wiped so that the bits checked below can only have come from the record.
    a->state = 0;
    b->state = 0;
    m->RestoreProgress(&world, record);
    EXPECT_NE(a->state & kPickupCollected, 0);
    EXPECT_NE(b->state & kPickupSwitchedOn, 0);
    // b carries kPickupOptionStartsOff, so this shows that a saved switched-on bit outweighs the
    // option.
    EXPECT_NE(b->flags & kGizmoVisible, 0) << "switched on: it stays on";
    // Without a record a pickup that starts off is off.
    m->RestoreProgress(&world, nullptr);
    // The same pickup with a null record falls back to its option and is hidden, and the collected
    // bit of a goes too.
    EXPECT_EQ(b->flags & (kGizmoVisible | kGizmoActive), 0);
    EXPECT_EQ(a->state & kPickupCollected, 0);
    delete record;
    // The defaults: 1, 1, 0, 0.
    auto* defaults = static_cast<GizmoProgress*>(m->CreateProgress(&world));
    GizmoPickup_ProgressDefaults(&world, defaults);
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(defaults->Item(i)->GetBit(1), i < 2 ? 1 : 0) << i;
    delete defaults;
}

// Steps the manager by a tenth of a second until the pickup has gone, counting the frames in which
// it was not shown.
TEST_F(GizmoPickupTest, ATimedPickupBlinksInItsLastTwoSecondsAndThenGoes) {
    GizmoPickup* p = Add('s', {}, "timed");
    p->life = 2.5f;
    int32_t hidden = 0;
    int32_t frames = 0;
    // The limit of 200 ends the loop if the pickup never expires, so a failure shows up as a wrong
    // count instead of a hang.
    while ((p->state & kPickupPresent) && frames < 200) {
        Manager()->PostUpdate(&world, 0.1f);
        // Nothing else advances the frame counter here, so the test moves it once for each step.
        ++QoFrameCount;
        if (!(p->state & kPickupShow))
            ++hidden;
        ++frames;
    }
    // Twenty-five steps of 0.1 bring 2.5 down to about 0, and the twenty-sixth takes it below.
    EXPECT_EQ(frames, 26) << "gone once life falls below 0";
    // The last two seconds are about 20 frames. With blinking, roughly half of them are hidden, so
    // the test accepts 6 to 14 and does not depend on the exact phase.
    EXPECT_GT(hidden, 5);
    EXPECT_LT(hidden, 15);
    // Life exactly 0 is unlimited.
    GizmoPickup* q = Add('s', {}, "forever");
    for (int32_t i = 0; i < 100; ++i)
        Manager()->PostUpdate(&world, 0.1f);
    EXPECT_NE(q->state & kPickupPresent, 0);
}

// The wait is 1 second and each round of 15 steps lasts 1.5, so time alone would be enough to
// bring the pickup back; the character standing there is what prevents it.
TEST_F(GizmoPickupTest, ARespawningPickupWaitsWhileACharacterStandsOnIt) {
    GizmoPickup* p = Add('s', {0.0f, 0.4f, 0.0f}, "back");
    p->respawnTime = 1.0f;
    p->state |= kPickupCollected;
    GameObject* c = Player({0.0f, 0.0f, 0.0f});
    for (int32_t i = 0; i < 15; ++i)
        Manager()->PostUpdate(&world, 0.1f);
    EXPECT_NE(p->state & kPickupCollected, 0) << "someone stands on it";
    // The timer is held below its limit while the place is occupied.
    EXPECT_LT(p->respawnTimer, p->respawnTime);
    MoveTo(c, {5.0f, 0.0f, 5.0f});
    // Stops as soon as the pickup has returned; 15 further steps are the most it may take.
    for (int32_t i = 0; i < 15 && (p->state & kPickupCollected); ++i)
        Manager()->PostUpdate(&world, 0.1f);
    EXPECT_EQ(p->state & kPickupCollected, 0);
    // Without a respawn time a collected pickup never returns.
    GizmoPickup* q = Add('s', {}, "never");
    q->state |= kPickupCollected;
    // Ten seconds, far longer than the wait above, with the respawn time left unset.
    for (int32_t i = 0; i < 100; ++i)
        Manager()->PostUpdate(&world, 0.1f);
    EXPECT_NE(q->state & kPickupCollected, 0);
}

// All three have 0.05 seconds to live and the step is 0.1, so they expire in the same update. The
// loop has to keep its place in the list while it removes its own entries.
TEST_F(GizmoPickupTest, DynamicPickupsThatGoTogetherAreAllRemoved) {
    GizmoPickupManager* m = Manager();
    for (int32_t i = 0; i < 3; ++i) {
        GizmoPickup* p = PickupManager_CreateDynamic(m);
        ASSERT_NE(p, nullptr);
        p->state |= kPickupPresent;
        p->life = 0.05f;
    }
    EXPECT_EQ(m->dynamicList.GetCount(), 3);
    m->PostUpdate(&world, 0.1f);
    EXPECT_EQ(m->dynamicList.GetCount(), 0);
    // A placed pickup is never removed as a dynamic one.
    GizmoPickup* placed = Add('s', {}, "placed");
    // Returns 0 for a pickup that is not in the dynamic list, and the placed one stays where it
    // is.
    EXPECT_EQ(PickupManager_RemoveDynamic(m, placed), 0);
    EXPECT_EQ(m->gizmos.GetCount(), 1);
}

TEST_F(GizmoPickupTest, DrawingCullsFarPickupsWithoutAllocating) {
    GizmoPickupManager* m = Manager();
    constexpr int32_t kPickups = 2000;
    for (int32_t i = 0; i < kPickups; ++i) {
        // Every tenth pickup stands at x = 1, 200 in all. The other 1800 start at x = 51 and go
        // outwards.
        const float x = i % 10 == 0 ? 1.0f : 50.0f + float(i);
        Add('s', {x, 0.0f, 0.0f}, "many");
    }
    // Puts the camera at the origin, so the x values above are also the distances from it.
    QoCameraCurrent->mtx.m[3][0] = QoCameraCurrent->mtx.m[3][1] = QoCameraCurrent->mtx.m[3][2] =
        0.0f;
    PickupDraw_Record = PickupDrawRecord{};
    // Taken after the pickups have been added, so only what the update and the drawing allocate
    // would show as a difference.
    const int32_t before = pool()->totalUsed;
    Pickups_ClearDrawnFlags(m);
    m->PostUpdate(&world, 1.0f / 30.0f);
    m->Draw(&world, 1.0f / 30.0f);
    EXPECT_EQ(pool()->totalUsed, before) << "no allocation in a frame";
    // Of the 2000 pickups 1800 are culled and 200 drawn; together the two checks account for every
    // one.
    EXPECT_EQ(PickupDraw_Record.culled, kPickups * 9 / 10);
    EXPECT_EQ(PickupDraw_Record.models, kPickups / 10);
}

// The three pickups stand 3 units apart, so each search below has a single right answer.
TEST_F(GizmoPickupTest, TheListHelpers) {
    Add('s', {0, 0, 0}, "one");
    Add('g', {3, 0, 0}, "two");
    Add('g', {6, 0, 0}, "three");
    // One silver coin and two gold ones: 10 + 100 + 100.
    EXPECT_EQ(Pickups_TotalValue(&world), 210);
    // Counts by row when one is given and by key letter when the row is -1. With neither, the
    // answer is 0, not the full number.
    EXPECT_EQ(Pickups_Count(&world, 1, 0), 2);
    EXPECT_EQ(Pickups_Count(&world, -1, 's'), 1);
    EXPECT_EQ(Pickups_Count(&world, -1, 0), 0);
    // Names are matched without regard to case.
    EXPECT_STREQ(Pickup_FindByName(Manager(), "TWO")->name, "two");
    float d = 0.0f;
    const QoVec near = {5.0f, 0.0f, 0.0f};
    // From x = 5 the pickup at 6 is 1 away and the one at 3 is 2 away.
    EXPECT_STREQ(Pickup_FindNearest(Manager(), &near, &d)->name, "three");
    EXPECT_FLOAT_EQ(d, 1.0f);
    const QoVec lo = {2.9f, -1.0f, -1.0f}, hi = {3.1f, 1.0f, 1.0f};
    EXPECT_STREQ(Pickups_FindInBox(&world, 1, &lo, &hi)->name, "two");
    // The box holds a gold coin, but a search for row 0 accepts silver ones only.
    EXPECT_EQ(Pickups_FindInBox(&world, 0, &lo, &hi), nullptr);
    EXPECT_EQ(Pickups_TotalValue(nullptr), 0);
    const CharRosterEntry roster[] = {{5}, {9}};
    EXPECT_EQ(CharList_IndexOf(9, roster, 2), 1);
    // -1 is also the answer for not found, so an unset character is never taken for a roster
    // entry.
    EXPECT_EQ(CharList_IndexOf(-1, roster, 2), -1);
    EXPECT_EQ(CharList_IndexOf(7, roster, 2), -1);
    EXPECT_EQ(CharList_IndexOfIn(9, nullptr), -1);
}

}  // namespace
