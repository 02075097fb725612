// The whirlwind's hooks over real level records: which items and
// destructible objects it may catch, when a caught one stops being live,
// and a real item and a real object caught, lifted and dropped.
#include "game/gizmokinds/VortexObjects.h"

#include "davade/qomath/qomtx.h"
#include "game/bosses/Vortex.h"
#include "game/gizmos/WareGizmo.h"
#include "game/gizmos/Wares.h"
#include "game/gizmos/tests/blowup_world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// Thirty steps to the second, so 300 updates are ten seconds and 900 are thirty.
constexpr float kVortexObjectsDt = 1.0f / 30.0f;

// Builds a small level by hand with two gizmo kinds, items as kind 0 and destructible objects as
// kind 1, and makes it the current one for the hooks to search.
struct VortexObjectsTest : ::testing::Test {
    void SetUp() override {
        // These are globals shared with other tests, so their old values are kept here and put
        // back in TearDown.
        savedItemKind = GizKind_Item;
        savedBlowUpKind = Gizmo_LinkedKindIndex[2];
        savedCurrent = WorldInfo_Current;
        // The kind numbers must agree in four places: these globals, the managers' constructors,
        // the positions in `entries` and the items' kindIndex.
        GizKind_Item = 0;
        Gizmo_LinkedKindIndex[2] = 1;
        items = new GizItemManager(&world, uint16_t(0));
        blowUps = new BlowUpManager(&world, uint16_t(1));
        entries[0].manager = items;
        entries[1].manager = blowUps;
        set.kinds = entries;
        set.kindCount = 2;
        items->SetGizmoSet(&set);
        blowUps->SetGizmoSet(&set);
        world.gizmos = &set;
        WorldInfo_Current = &world;
        superType.flags = kGizItemFlagSuperCarry;
        VortexObjects_Install();
    }
    void TearDown() override {
        // The hooks go before the managers whose gizmos they look through, and the globals are put
        // back last.
        VortexObjects_Remove();
        delete items;  // with their gizmos
        delete blowUps;
        WorldInfo_Current = savedCurrent;
        Gizmo_LinkedKindIndex[2] = savedBlowUpKind;
        GizKind_Item = savedItemKind;
    }

    GizItem* Item(const QoVec& at, GizItemType* type = nullptr) {
        auto* item = new GizItem();
        item->kindIndex = 0;
        // All three places agree, so the item starts at rest at its home and any later difference
        // is the whirlwind's doing.
        item->position = item->current = item->home = at;
        item->type = type;
        items->gizmos.InsertAfter(item, items->gizmos.Tail());
        return item;
    }
    BlowUp* Object(const QoVec& at) {
        auto* b = BlowUp_From(blowUps->AddGizmo(&world, &at, 0, 0));
        // The tests read an object's height from its midpoint, so it is set to the exact place
        // asked for.
        if (b)
            b->midpoint = at;
        return b;
    }
    // The things the hooks offer the whirlwind of a kind.
    std::vector<void*> Offered(int32_t kind) {
        std::vector<void*> out;
        // The hook takes a plain function, which can't capture; the vector travels as the context
        // pointer and the cast must match it.
        Vortex_ObjectHooks.forEach(
            kind, [](void* t, void* c) { static_cast<std::vector<void*>*>(c)->push_back(t); },
            &out);
        return out;
    }
    static bool Has(const std::vector<void*>& v, const void* t) {
        return std::find(v.begin(), v.end(), t) != v.end();
    }

    BlowUpTestPool pool;
    WorldInfo world{};
    GizmoKindEntry entries[2]{};
    GizmoSet set{};
    GizItemManager* items = nullptr;
    BlowUpManager* blowUps = nullptr;
    GizItemType superType{};
    int32_t savedItemKind = -1;
    int32_t savedBlowUpKind = -1;
    WorldInfo* savedCurrent = nullptr;
};

TEST_F(VortexObjectsTest, OnlyLooseItemsAndStandingObjectsAreOffered) {
    // Only the address is used, to make the item's plug pointer non-null. There is no real plug
    // behind it, so the hooks must not read through it.
    int32_t plug = 0;
    struct Case {
        const char* name;
        bool super;
        void (*make)(GizItem*, void* plug);
        bool offered;
    };
    // Each case changes one thing on a fresh item. Being shown counts and being active does not,
    // and carrying rules an item out unless its type has the super-carry flag.
    const Case cases[] = {
        {"lying loose", false, [](GizItem*, void*) {}, true},
        {"a type's hidden template", false, [](GizItem* i, void*) { i->flagsA = kGizItemTemplate; },
         false},
        {"hidden", false, [](GizItem* i, void*) { i->flags &= ~kGizmoVisible; }, false},
        {"switched off but shown", false, [](GizItem* i, void*) { i->flags &= ~kGizmoActive; },
         true},
        {"used up", false, [](GizItem* i, void*) { i->flagsA |= kGizItemUsedUp; }, false},
        {"in a plug", false, [](GizItem* i, void* p) { i->plug = static_cast<GizmoPlug*>(p); },
         false},
        {"carried by hand", false, [](GizItem* i, void*) { i->flagsB |= kGizItemCarried; }, false},
        {"carried, a super-carry kind", true,
         [](GizItem* i, void*) { i->flagsB |= kGizItemCarried; }, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        GizItem* item = Item({1.0f, 0.0f, 0.0f}, k.super ? &superType : nullptr);
        k.make(item, &plug);
        EXPECT_EQ(Has(Offered(kVortexItem), item), k.offered);
        // Being live must follow the same rule as being offered, or a caught item could be dropped
        // at once or kept too long.
        EXPECT_EQ(Vortex_ObjectHooks.isLive(item), k.offered);
        EXPECT_EQ(Vortex_ObjectHooks.letsGo(item), k.super);
        EXPECT_FALSE(Has(Offered(kVortexBreakable), item));
        // Unlinked before it is deleted, so the manager keeps no dangling entry and the next case
        // starts with an empty list.
        items->gizmos.Remove(item);
        delete item;
    }

    BlowUp* standing = Object({0.0f, 0.0f, 1.0f});
    BlowUp* blown = Object({0.0f, 0.0f, 2.0f});
    BlowUp* off = Object({0.0f, 0.0f, 3.0f});
    ASSERT_TRUE(standing && blown && off);
    blown->state |= kBlowUpStateBlown;
    // For an object the active flag does count, unlike for the switched-off item above.
    off->flags &= ~kGizmoActive;
    const std::vector<void*> objects = Offered(kVortexBreakable);
    // Compares the whole list, so the blown and the inactive object must both be absent.
    EXPECT_EQ(objects, std::vector<void*>{standing});
    EXPECT_TRUE(Offered(kVortexItem).empty());
    EXPECT_FALSE(Vortex_ObjectHooks.isDestroyed(standing));
    EXPECT_TRUE(Vortex_ObjectHooks.isDestroyed(blown));
    EXPECT_FALSE(Vortex_ObjectHooks.letsGo(standing));
}

TEST_F(VortexObjectsTest, ThingsTheLevelNoLongerHoldsAreNotLive) {
    GizItem* item = Item({1.0f, 0.0f, 0.0f});
    BlowUp* object = Object({2.0f, 0.0f, 0.0f});
    ASSERT_NE(object, nullptr);
    EXPECT_TRUE(Vortex_ObjectHooks.isLive(item));
    EXPECT_TRUE(Vortex_ObjectHooks.isLive(object));
    // An item of another level's manager, or no gizmo at all.
    GizItem stray;
    // Far smaller than a gizmo, so isLive has to compare addresses with the level's lists and not
    // look inside what it is given.
    int32_t word = 0;
    EXPECT_FALSE(Vortex_ObjectHooks.isLive(&stray));
    EXPECT_FALSE(Vortex_ObjectHooks.isLive(&word));
    // Unlisted things are neither read nor moved.
    QoMtx m;
    Vortex_ObjectHooks.getMatrix(&word, &m);
    EXPECT_EQ(m.m[3][0], 0.0f);
    const QoMtx before = stray.matrix;
    QoMtxSetIdentity(&m);
    m.m[3][1] = 5.0f;
    Vortex_ObjectHooks.setMatrix(&stray, &m);
    EXPECT_EQ(stray.current.y, 0.0f);
    EXPECT_EQ(stray.matrix.m[3][1], before.m[3][1]);
    // Taken out of the level.
    items->gizmos.Remove(item);
    // The item still exists and its fields are unchanged; only its place in the list is gone, and
    // that alone must end its being live.
    EXPECT_FALSE(Vortex_ObjectHooks.isLive(item));
    delete item;
    blowUps->gizmos.Remove(object);
    EXPECT_FALSE(Vortex_ObjectHooks.isLive(object));
    delete object;
    // No level at all.
    GizItem* other = Item({1.0f, 0.0f, 0.0f});
    // The item stays in its manager's list here, so the answer must come from there being no
    // current level.
    WorldInfo_Current = nullptr;
    EXPECT_FALSE(Vortex_ObjectHooks.isLive(other));
    EXPECT_TRUE(Offered(kVortexItem).empty());
    WorldInfo_Current = &world;
}

TEST_F(VortexObjectsTest, AWhirlwindLiftsALooseItemThrowsItAndDropsItOnTheGround) {
    GizItem* item = Item({0.3f, 0.0f, 0.0f});
    GizItem* far = Item({3.0f, 0.0f, 0.0f});
    Vortex v(nullptr, 0.1f, 0.35f, 27307);
    v.on = 1;
    v.throwOut = 1;
    v.throwTarget = {0.0f, 0.0f, 6.0f, 1.0f};
    bool caught = false;
    float highest = 0.0f;
    int32_t frames = 0;
    // Runs on until something has been caught and let go again; the frame limit ends the loop if
    // either never happens.
    for (; frames < 900 && (!caught || v.debris.Count() > 0); ++frames) {
        v.Update(kVortexObjectsDt);
        if (v.debris.Count() > 0) {
            caught = true;
            // Only the near item may be caught; the one at x = 3 must stay out for the whole run.
            EXPECT_EQ(v.debris.Head()->thing, item);
        }
        highest = std::max(highest, item->current.y);
    }
    EXPECT_TRUE(caught);
    EXPECT_EQ(v.debris.Count(), 0) << "still caught after " << frames << " frames";
    EXPECT_GT(highest, 0.8f);
    EXPECT_NEAR(item->current.y, 0.0f, 0.05f);  // on the whirlwind's ground
    EXPECT_GT(item->current.z, 0.5f);           // thrown toward the target
    // The matrix must move along with the position, or the item would be drawn where it no longer
    // is.
    EXPECT_EQ(item->matrix.m[3][2], item->current.z);
    EXPECT_EQ(far->current.x, 3.0f);  // beyond the catch
    EXPECT_EQ(far->current.y, 0.0f);
}

TEST_F(VortexObjectsTest, AnObjectOrbitsUntilItIsBlownUpAndThenFalls) {
    BlowUp* object = Object({0.2f, 0.0f, 0.0f});
    ASSERT_NE(object, nullptr);
    Vortex v(nullptr, 0.1f, 0.35f, 27307);
    v.on = 1;
    // No throw is set here, so after ten seconds the object must still be caught.
    for (int32_t i = 0; i < 300; ++i)
        v.Update(kVortexObjectsDt);
    // An assertion, since the second half means nothing unless the object is in the air.
    ASSERT_EQ(v.debris.Count(), 1);
    EXPECT_GT(object->midpoint.y, 0.8f);
    // Sets the state directly, without telling the whirlwind, which has to notice it during its
    // later updates.
    object->state |= kBlowUpStateBlown;
    int32_t frames = 0;
    for (; frames < 300 && v.debris.Count() > 0; ++frames)
        v.Update(kVortexObjectsDt);
    EXPECT_EQ(v.debris.Count(), 0);
    // The loop stops at the first frame without debris, so the object must be kept until it has
    // landed. Letting go at once would leave the midpoint up near 0.8.
    EXPECT_NEAR(object->midpoint.y, 0.0f, 0.05f);
}

}  // namespace
