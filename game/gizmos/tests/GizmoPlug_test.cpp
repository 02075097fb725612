// The plug kind: its registration, outputs and switches, plugging in and
// out, the nearest-plug search, the glow, its file section in every version
// and its progress.
#include "game/gizmos/GizmoPlug.h"

#include <gtest/gtest.h>

#include "davade/qocore/qoseams.h"
#include "davade/qomath/qomtx.h"
#include "davade/qomath/qorand.h"
#include "game/characters/PlayerSlots.h"
#include "game/characters/gameobject.h"
#include "game/flow/gameflow.h"
#include "game/gizmokinds/GizDescribe.h"
#include "game/gizmos/GizKeep.h"
#include "game/gizmos/GizStream.h"
#include "game/gizmos/GizTypes.h"
#include "game/gizmos/GlowTargets.h"
#include "game/gizmos/WareGizmo.h"
#include "game/gizmos/Wares.h"
#include "game/gizmos/tests/blowup_world.h"
#include "game/gizmos/tests/gizsection_bytes.h"
#include "game/gizmos/tests/plug_level.h"
#include "game/interactions/GameSfx.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace {

const QoVec kOrigin = {};
const QoVec kAtX = {1.0f, 0.0f, 0.0f};
const QoVec kAtZ = {0.0f, 0.0f, 5.0f};

// Gives each test a current world, an item and a type that fits plug bit 0. The item points at the
// type and world objects keep raw pointers, so these members have to outlive whatever a test links
// to them.
class GizmoPlugTest : public ::testing::Test {
protected:
    void SetUp() override {
        Reset();
        WorldInfo_Current = &world;
        type.plugIds = 0x1;
        // Minus one stands for no sound of the type's own, in which case plugging falls back to
        // kPlugSfx. One test sets a real number here to see the other branch.
        type.sounds[kGizItemSfxPlug] = -1;
        item.type = &type;
    }
    void TearDown() override {
        // The player slots hold raw pointers to characters that belong to a test, so they are
        // emptied before the next test can read them.
        Players_ClearSlots();
        WorldInfo_Current = nullptr;
        Reset();
    }
    // Runs before and after each test, because the plug, sound and seam records are globals that
    // would otherwise carry calls over from one test to the next.
    static void Reset() {
        GizmoPlugResetForTests();
        GameSfxResetForTests();
        QoSeamsResetForTests();
    }

    WorldInfo world;
    BlowUpTestPool pool;
    GizItemType type = {};
    GizItem item;
};

TEST_F(GizmoPlugTest, TheKindRegistersAsPlugWithItsFlagsAndManager) {
    // Describing the kind writes its number into this global, so the old value is kept and put
    // back at the end of the test.
    const int32_t saved = GizKind_Plug;
    // Two entry points describe the same kind and must fill in the same description.
    for (auto describe : {GizmoPlug_Describe, GizPlug_Describe}) {
        GizmoTypeDesc desc = {};
        describe(9, &desc);
        EXPECT_STREQ(desc.typeName, "Plug");
        EXPECT_STREQ(desc.prefix, "");
        EXPECT_EQ(desc.word, 0);
        EXPECT_EQ(desc.callbacks.flags, 0x69C2u);
        EXPECT_EQ(desc.callbacks.createManager, GizmoPlug_CreateManager);
        EXPECT_EQ(desc.callbacks.progressDefaults, GizmoPlug_ResetProgress);
        EXPECT_EQ(GizKind_Plug, 9);
    }
    // The manager records itself in its world and is forgotten with it.
    GizmoManager* m = GizmoPlug_CreateManager(&world);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(GizmoPlugs_GetManager(&world), m);
    EXPECT_EQ(m->GetSectionVersion(), 13);
    // Destroying the manager has to clear the world's record of it; otherwise the lookup below
    // would return a dangling pointer.
    delete m;
    EXPECT_EQ(GizmoPlugs_GetManager(&world), nullptr);
    GizKind_Plug = saved;
}

TEST_F(GizmoPlugTest, OutputsFollowThePluggedBitsWhateverTheFlags) {
    GizmoPlug plug;
    const char* const names[] = {"Plugged", "ID1", "ID2", "ID3", "ID4", "ID5", "NotPlugged"};
    ASSERT_EQ(plug.GetOutputCount(), 7);
    for (int i = 0; i < 7; ++i)
        EXPECT_STREQ(plug.GetOutputName(i), names[i]);
    EXPECT_EQ(plug.GetOutputName(7), nullptr);
    // Output 0 is on when any bit is plugged, outputs 1 to 5 follow bits 0 to 4, and output 6 is
    // the opposite of output 0. For 0x14 bits 2 and 4 are set, which turns on outputs 0, 3 and 5.
    // Index 7 is past the end and answers 0.
    const struct {
        uint16_t plugged;
        int outputs[8];
    } cases[] = {
        {0x00, {0, 0, 0, 0, 0, 0, 1, 0}},
        {0x01, {1, 1, 0, 0, 0, 0, 0, 0}},
        {0x14, {1, 0, 0, 1, 0, 1, 0, 0}},
        {0x1F, {1, 1, 1, 1, 1, 1, 0, 0}},
    };
    for (const auto& c : cases)
        for (uint16_t flags : {uint16_t(kGizmoVisible | kGizmoActive), uint16_t(0)}) {
            plug.pluggedMask = c.plugged;
            plug.flags = flags;
            // The second argument alternates between 0 and 1 along the way and must make no
            // difference to the answer.
            for (int i = 0; i < 8; ++i)
                EXPECT_EQ(plug.GetOutput(i, i & 1), c.outputs[i]) << c.plugged << " " << i;
        }
}

TEST_F(GizmoPlugTest, ReArmingEmptiesThePlugAndFinishingSwitchesItOff) {
    GizmoPlug plug;
    plug.pluggedMask = 0x3;
    // SetActive answers with the flags as they were before the call, which is why this one shows
    // both bits and the later one only the visible bit.
    EXPECT_EQ(plug.SetActive(1), kGizmoVisible | kGizmoActive);  // active already: kept
    EXPECT_EQ(plug.pluggedMask, 0x3);
    plug.SetActive(0);
    EXPECT_EQ(plug.pluggedMask, 0x3);
    // The change from inactive to active is what empties the plug. Switching it off, or on when it
    // is on already, leaves the bits alone.
    EXPECT_EQ(plug.SetActive(1), kGizmoVisible);
    EXPECT_EQ(plug.pluggedMask, 0);

    // With a second argument of 1, SetFinished only reports whether finishing would do something
    // and changes nothing. With 0 it clears the active flag, after which the same question is
    // answered with 0.
    EXPECT_EQ(plug.SetFinished(1, 1), 1);  // the test only
    EXPECT_EQ(plug.SetFinished(0, 1), 0);
    EXPECT_TRUE(plug.flags & kGizmoActive);
    EXPECT_EQ(plug.SetFinished(1, 0), 1);
    EXPECT_FALSE(plug.flags & kGizmoActive);
    EXPECT_EQ(plug.SetFinished(1, 1), 0);
    plug.SetVisible(0);
    EXPECT_EQ(plug.flags & kGizmoVisible, 0);
}

TEST_F(GizmoPlugTest, PlugInTakesOnlyTheAcceptedBitsAndRefusesAPluggedItem) {
    // The bits that end up plugged are the accepted ones among those asked for: accept 0x2 with
    // mask 0x3 gives 0x2. A zero mask is refused, but a mask that shares no bit with the plug
    // still counts as done.
    const struct {
        const char* name;
        uint16_t accept;
        uint16_t mask;
        bool withItem;
        int32_t answer;
        uint16_t plugged;
    } cases[] = {
        {"zero mask", 0x3, 0, true, 0, 0},
        {"accepts nothing", 0, 0x1, true, 1, 0},  // still done, with its sound
        {"one of two bits", 0x2, 0x3, true, 1, 0x2},
        {"a type only", 0x4, 0x4, false, 1, 0x4},
    };
    for (const auto& c : cases) {
        // Starts the sound record from zero for each row, so that the refused row can show that no
        // sound was played.
        GameSfxResetForTests();
        GizmoPlug plug;
        PlugTestLevel::Set(&plug, {1.0f, 0.0f, 2.0f}, c.accept);
        // An earlier row leaves the item plugged, and an item that has a plug is refused. Its
        // flags are restored too, since plugging it in clears them.
        item.plug = nullptr;
        item.flags = kGizmoVisible | kGizmoActive;
        EXPECT_EQ(GizmoPlug::PlugIn(&plug, c.mask, c.withItem ? &item : nullptr, &type), c.answer)
            << c.name;
        EXPECT_EQ(plug.pluggedMask, c.plugged) << c.name;
        EXPECT_EQ(plug.GetOutput(0, 0), c.plugged ? 1 : 0) << c.name;
        if (!c.answer) {
            EXPECT_EQ(Sfx_PlayRecord.calls, 0) << c.name;
            continue;
        }
        EXPECT_EQ(Sfx_PlayRecord.sound, kPlugSfx) << c.name;
        EXPECT_FLOAT_EQ(Sfx_PlayRecord.position.z, 2.0f) << c.name;
        EXPECT_EQ(plug.itemType, &type) << c.name;
        // The plug as set up by the level helper keeps its item, so the two point at each other:
        // heldItem from the plug and plug from the item. Unplugging has to clear both ends.
        EXPECT_EQ(plug.heldItem, c.withItem ? &item : nullptr) << c.name;
        if (c.withItem) {
            EXPECT_EQ(item.plug, &plug) << c.name;
            EXPECT_EQ(item.flags & (kGizmoVisible | kGizmoActive), 0) << c.name;
            EXPECT_FLOAT_EQ(item.current.x, 1.0f) << c.name;  // seated
        }
    }
    EXPECT_EQ(GizmoPlug::PlugIn(nullptr, 0x1, &item, nullptr), 0);

    // An item plugged elsewhere changes nothing here: not even the outputs.
    GizmoPlug other;
    PlugTestLevel::Set(&other, {}, 0x1);
    // The refusal depends on the item having a plug at all; here it is even the very plug that is
    // asked.
    item.plug = &other;
    GameSfxResetForTests();
    EXPECT_EQ(GizmoPlug::PlugIn(&other, 0x1, &item, nullptr), 0);
    EXPECT_EQ(other.pluggedMask, 0);
    EXPECT_EQ(other.GetOutput(0, 0), 0);
    EXPECT_EQ(Sfx_PlayRecord.calls, 0);
    item.plug = nullptr;

    // The type's own plug sound; a consumed item is not kept; a shown one
    // stays visible.
    type.sounds[kGizItemSfxPlug] = 41;
    // This replaces the whole option byte, so the keep bit goes too. The item is therefore seated
    // and shown, but heldItem stays null.
    other.options = kPlugShowItem;
    item.flags = kGizmoVisible | kGizmoActive;
    // No type is passed here, so sound 41 is found through the item's own type.
    EXPECT_EQ(GizmoPlug::PlugIn(&other, 0x1, &item, nullptr), 1);
    EXPECT_EQ(Sfx_RawRecord.sound, 41);
    EXPECT_EQ(other.heldItem, nullptr);
    EXPECT_TRUE(item.flags & kGizmoVisible);
    EXPECT_FALSE(item.flags & kGizmoActive);
}

TEST_F(GizmoPlugTest, UnplugAndEjectGiveTheKeptItemBackAndClearItsBits) {
    GizmoPlug plug;
    PlugTestLevel::Set(&plug, {0.0f, 1.0f, 0.0f}, 0x3);
    GizItemType second = {};
    second.plugIds = 0x3;  // shares bit 0 with the first type
    GizItem other;
    other.type = &second;
    // The first bit comes from a type alone and the second with the item, so the plug holds 0x3
    // but keeps a single item.
    ASSERT_EQ(GizmoPlug::PlugIn(&plug, 0x1, nullptr, &second), 1);
    ASSERT_EQ(GizmoPlug::PlugIn(&plug, 0x2, &item, nullptr), 1);
    EXPECT_EQ(plug.pluggedMask, 0x3);
    EXPECT_EQ(GizmoPlugManager::FindByHeldItem(&world, &item), nullptr);  // no manager

    GameSfxResetForTests();
    EXPECT_EQ(GizmoPlug::Unplug(&plug), &item);
    // What is cleared is the plugIds of the item's type, not the mask it was plugged with. The
    // item went in with 0x2, but its type has 0x1, so 0x3 becomes 0x2.
    EXPECT_EQ(plug.pluggedMask, 0x2);  // the item's bit 0 is gone for both
    EXPECT_EQ(plug.heldItem, nullptr);
    EXPECT_EQ(plug.itemType, nullptr);
    EXPECT_EQ(item.plug, nullptr);
    EXPECT_TRUE(item.flags & kGizmoActive);
    EXPECT_FALSE(item.flags & kGizmoVisible);  // the caller shows it
    EXPECT_EQ(Sfx_PlayRecord.sound, kPlugSfx);
    EXPECT_EQ(GizmoPlug::Unplug(&plug), nullptr);  // nothing kept
    EXPECT_EQ(GizmoPlug::Eject(&plug), nullptr);

    // Without the keep option nothing comes out.
    plug.options = 0;
    // Set by hand, since a plug without the keep option would not take hold of an item itself.
    // Both calls must then return null and leave the pointer as it is.
    plug.heldItem = &other;
    EXPECT_EQ(GizmoPlug::Unplug(&plug), nullptr);
    EXPECT_EQ(GizmoPlug::Eject(&plug), nullptr);
    EXPECT_EQ(plug.heldItem, &other);
    plug.heldItem = nullptr;

    // Eject unplugs it too (the throw needs the flight pool).
    plug.options = kPlugKeepsItem;
    ASSERT_EQ(GizmoPlug::PlugIn(&plug, 0x1, &item, nullptr), 1);
    // Eject hands back the same item as Unplug does and clears both pointers in the same way.
    EXPECT_EQ(GizmoPlug::Eject(&plug), &item);
    EXPECT_EQ(plug.heldItem, nullptr);
    EXPECT_EQ(item.plug, nullptr);
    EXPECT_EQ(GizmoPlug::Eject(nullptr), nullptr);
    EXPECT_EQ(GizmoPlug::Unplug(nullptr), nullptr);
}

TEST_F(GizmoPlugTest, IsOpenWantsShownActiveAndEmptyOrKeeping) {
    GizmoPlug plug;
    // Both flags are required in every case. A plug that has bits set is open only if it keeps its
    // item, because that item can be taken out again; an empty one needs no option.
    const struct {
        uint16_t flags;
        uint16_t plugged;
        uint8_t options;
        int32_t open;
    } cases[] = {
        {kGizmoVisible | kGizmoActive, 0, 0, 1},
        {kGizmoVisible | kGizmoActive, 1, 0, 0},
        {kGizmoVisible | kGizmoActive, 1, kPlugKeepsItem, 1},
        {kGizmoVisible, 0, 0, 0},
        {kGizmoActive, 0, kPlugKeepsItem, 0},
    };
    for (const auto& c : cases) {
        plug.flags = c.flags;
        plug.pluggedMask = c.plugged;
        plug.options = c.options;
        EXPECT_EQ(GizmoPlug::IsOpen(&plug), c.open) << c.flags << " " << c.plugged;
    }
    EXPECT_EQ(GizmoPlug::IsOpen(nullptr), 0);
}

TEST_F(GizmoPlugTest, TheSeatIsTurnedAQuarterForAQuarterTurnType) {
    GizmoPlug plug;
    plug.position = {1.0f, 2.0f, 3.0f};
    // Angles are 16-bit with 0x10000 as the full turn, so this is a quarter turn. That brings the
    // side row onto the z axis, hence the -1 below.
    plug.angleY = 0x4000;
    QoMtx plain, seated;
    GizmoPlug::GetPlugMatrix(&plug, &plain);
    EXPECT_FLOAT_EQ(plain.m[3][0], 1.0f);
    EXPECT_FLOAT_EQ(plain.m[3][2], 3.0f);
    EXPECT_NEAR(plain.m[0][2], -1.0f, 1e-5f);  // turned by its heading
    // The extra turn is read from the type that the plug holds, so the first matrix, taken while
    // itemType was null, is the one without it.
    type.flags = kPlugQuarterTurnFlag;
    plug.itemType = &type;
    GizmoPlug::GetPlugMatrix(&plug, &seated);
    // The quarter turn about x comes first: the side row stays, the up and
    // forward rows trade places (one of them turned round); same place.
    const auto dot = [](const QoMtx& a, int i, const QoMtx& b, int j) {
        // The rows are of unit length, so a product of 1 means the same direction and -1 the
        // opposite one. The last two checks take the absolute value because one of those rows is
        // turned round.
        return a.m[i][0] * b.m[j][0] + a.m[i][1] * b.m[j][1] + a.m[i][2] * b.m[j][2];
    };
    EXPECT_NEAR(dot(seated, 0, plain, 0), 1.0f, 1e-5f);
    EXPECT_NEAR(std::fabs(dot(seated, 1, plain, 2)), 1.0f, 1e-5f);
    EXPECT_NEAR(std::fabs(dot(seated, 2, plain, 1)), 1.0f, 1e-5f);
    for (int c = 0; c < 3; ++c)
        EXPECT_FLOAT_EQ(seated.m[3][c], plain.m[3][c]);
}

TEST_F(GizmoPlugTest, TheNearestPlugPassesTheFiltersAndTiesKeepTheFirst) {
    PlugTestLevel level(&world);
    float d = 0.0f;
    GizmoPlug lone;
    // The plug passed as the only candidate is not linked to the manager, so the search still
    // finds nothing.
    EXPECT_EQ(level.manager.FindNearestPlug(&kOrigin, &d, 0, 0, 0, 0, 0, &lone), nullptr);
    EXPECT_FLOAT_EQ(d, kPlugNoDistance);  // empty, even with onlyThis

    GizmoPlug plugs[4];
    // The squared distances from the origin are 4, 4, 9 and 16. The first two tie on purpose, so
    // that the order in the list decides between them.
    PlugTestLevel::Set(level.Link(&plugs[0]), {2.0f, 0.0f, 0.0f}, 0x1);
    PlugTestLevel::Set(level.Link(&plugs[1]), {0.0f, 0.0f, 2.0f}, 0x1);  // the same distance
    PlugTestLevel::Set(level.Link(&plugs[2]), {0.0f, 3.0f, 0.0f}, 0x2);
    PlugTestLevel::Set(level.Link(&plugs[3]), {0.0f, 0.0f, 4.0f}, 0x1);
    // From here plug 0 is full, and plug 1 is empty but hidden and keeps nothing. Each filter thus
    // drops a different one of the two nearest, and a pair of filters that drops both leaves plug
    // 2.
    plugs[0].pluggedMask = 0x1;
    plugs[1].flags = kGizmoActive;
    plugs[1].options = 0;
    const struct {
        const char* name;
        int32_t activeVisible, useMask;
        uint16_t mask;
        int32_t free, keeps;
        const GizmoPlug* only;
        const GizmoPlug* found;
    } cases[] = {
        {"no filters: the first of two", 0, 0, 0, 0, 0, nullptr, &plugs[0]},
        {"empty only", 0, 0, 0, 1, 0, nullptr, &plugs[1]},
        {"shown and active", 1, 0, 0, 0, 0, nullptr, &plugs[0]},
        {"both", 1, 0, 0, 1, 0, nullptr, &plugs[2]},
        {"by the mask", 0, 1, 0x2, 0, 0, nullptr, &plugs[2]},
        {"a mask no plug takes", 0, 1, 0x8, 0, 0, nullptr, nullptr},
        {"keeping items", 0, 0, 0, 0, 1, nullptr, &plugs[0]},
        {"keeping and empty", 0, 0, 0, 1, 1, nullptr, &plugs[2]},
        {"only this", 0, 0, 0, 0, 0, &plugs[3], &plugs[3]},
    };
    for (const auto& c : cases) {
        GizmoPlug* found = level.manager.FindNearestPlug(&kOrigin, &d, c.activeVisible, c.useMask,
                                                         c.mask, c.free, c.keeps, c.only);
        EXPECT_EQ(found, c.found) << c.name;
        // The distance that comes back is squared, so a caller has to compare it with a squared
        // range. When nothing is found it is set to kPlugNoDistance rather than left at the last
        // row's value.
        if (found)
            EXPECT_FLOAT_EQ(d, found->position.x * found->position.x +
                                   found->position.y * found->position.y +
                                   found->position.z * found->position.z)
                << c.name;
        else
            EXPECT_FLOAT_EQ(d, kPlugNoDistance) << c.name;
    }
    EXPECT_EQ(level.manager.FindNearestPlug(nullptr, &d, 0, 0, 0, 0, 0, nullptr), nullptr);

    // The search by item needs both the pointer and a plugged bit. The pointer is still set when
    // the mask is cleared below, and the item is no longer found.
    plugs[0].heldItem = &item;
    EXPECT_EQ(GizmoPlugManager::FindByHeldItem(&world, &item), &plugs[0]);
    plugs[0].pluggedMask = 0;  // an empty plug keeps nothing
    EXPECT_EQ(GizmoPlugManager::FindByHeldItem(&world, &item), nullptr);
    EXPECT_EQ(GizmoPlugManager::FindByHeldItem(&world, nullptr), nullptr);
}

TEST_F(GizmoPlugTest, APlugGlowsForACharacterCarryingAFittingItem) {
    PlugTestLevel level(&world);
    GizmoPlug plug;
    PlugTestLevel::Set(level.Link(&plug), {}, 0x1);
    plug.options = 0;
    auto ch = std::make_unique<GameObject>();
    ch->charFlags = kCharFlagInUse | kCharFlagActive;
    // The character's bits are tested against the plug's accept mask: 0x2 shares nothing with 0x1,
    // while 0x3 further down does.
    ch->carriedPlugIds = 0x2;
    PlayerCharacters[3] = ch.get();
    const float dt = 0.1f;

    level.manager.PostUpdate(&world, dt);
    EXPECT_FLOAT_EQ(plug.glow, 0.0f);  // nothing that fits
    ch->carriedPlugIds = 0x3;
    level.manager.PostUpdate(&world, dt);
    // The glow rises by 3 per second, so a step of 0.1 seconds adds 0.3. It falls at the same
    // rate, which takes it back to zero in the next pass.
    EXPECT_NEAR(plug.glow, 0.3f, 1e-5f);  // a full fade in a third of a second
    // Plugging it already: no glow for that character.
    ch->interaction = &plug;
    ch->interactionKind = kGlowPlugItem;
    level.manager.PostUpdate(&world, dt);
    EXPECT_NEAR(plug.glow, 0.0f, 1e-5f);
    ch->interaction = nullptr;
    ch->charFlags = kCharFlagInUse;  // not in the world: no glow either
    level.manager.PostUpdate(&world, dt);
    // The glow was at zero already, so this pass also shows that fading stops there and does not
    // go negative.
    EXPECT_FLOAT_EQ(plug.glow, 0.0f);
    ch->charFlags = kCharFlagInUse | kCharFlagActive;

    // Plugged without keeping: never again; keeping: on, unless suppressed
    // for this frame.
    plug.pluggedMask = 0x1;
    // The options are still 0 here, so a plug with a bit set counts as used up, even though the
    // character carries something that fits.
    level.manager.PostUpdate(&world, dt);
    EXPECT_FLOAT_EQ(plug.glow, 0.0f);
    plug.options = kPlugKeepsItem;
    level.manager.PostUpdate(&world, dt);
    EXPECT_NEAR(plug.glow, 0.3f, 1e-5f);
    GizmoPlugs_SetGlowSuppressed(1);
    EXPECT_EQ(GizmoPlugs_IsGlowSuppressed(), 1);
    // Suppression works like a missing character: the glow fades by 0.3 instead of rising. It
    // lasts for a single pass, so a caller has to ask again for each frame.
    level.manager.PostUpdate(&world, dt);
    EXPECT_NEAR(plug.glow, 0.0f, 1e-5f);
    EXPECT_EQ(GizmoPlugs_IsGlowSuppressed(), 0);  // the pass clears it
    // The character is destroyed when the test body ends, which is before TearDown empties the
    // slots, so its slot is cleared here.
    PlayerCharacters[3] = nullptr;
}

// The section's record in one version, as bytes.
std::vector<uint8_t> GizmoPlugTest_record(const std::function<void()>& write) {
    return GizSectionBytes_Write(write);
}

// The start of a record up to version 7: a name in a fixed field of 16 bytes, then the position.
// Later records begin with the angles.
void GizmoPlugTest_oldName() {
    char name[16] = "socket_a";
    GizWrite_Bytes(name, 16);
    const QoVec at = {1.0f, 2.0f, 3.0f};
    GizWrite_Vec3(&at);
}

TEST_F(GizmoPlugTest, EveryOldVersionOfTheSectionReadsItsFields) {
    // Each row writes one version by hand and lists what must come out of it. The loader answers 0
    // up to version 6 and 1 from version 7 on, although the older ones fill in their fields as
    // well. Where a version has no radius, 0.5 is expected.
    const struct {
        int version;
        std::function<void()> write;
        int answer;
        bool named;
        uint16_t accept, angleZ;
        uint8_t options;  // of showItem, skipAimRayTest and notThrowTarget
        float radius;
    } cases[] = {
        {1,
         [] {
             GizmoPlugTest_oldName();
             // Version 1 stores one plug number, counted from one, instead of a mask: 3 becomes
             // bit 2, which is 0x4. The -1 in the next row stands for no plug and gives an empty
             // mask.
             GizWrite_UShort(0x100), GizWrite_UShort(0x200), GizWrite_Char(3);
         },
         0, true, 0x4, 0, 0, 0.5f},
        {2,
         [] {
             GizmoPlugTest_oldName();
             GizWrite_UShort(0x100), GizWrite_UShort(0x200), GizWrite_Char(-1);
             // Version 2 adds the third angle after the plug number.
             GizWrite_UShort(0x300);
         },
         0, true, 0, 0x300, 0, 0.5f},
        {4,
         [] {
             GizmoPlugTest_oldName();
             // By version 4 the plug number has become a whole mask, so 0x9 is taken as it is.
             GizWrite_UShort(0x100), GizWrite_UShort(0x200), GizWrite_UShort(0x9);
             GizWrite_UShort(0x300), GizWrite_UChar(1);
         },
         0, true, 0x9, 0x300, kPlugShowItem, 0.5f},
        {6,
         [] {
             GizmoPlugTest_oldName();
             GizWrite_UShort(0x100), GizWrite_UShort(0x200), GizWrite_UShort(0x9);
             // The option bits come between the mask and the third angle. In versions 6 to 8, 0x1
             // is the aim ray option and 0x2 the throw target one; whether the item is shown has a
             // byte of its own after the angle.
             GizWrite_UShort(0x3), GizWrite_UShort(0x300), GizWrite_UChar(0);
             GizWrite_Float(1.5f);
         },
         0, true, 0x9, 0x300, kPlugSkipAimRayTest | kPlugNotThrowTarget, 1.5f},
        {7,
         [] {
             GizmoPlugTest_oldName();
             GizWrite_UShort(0x100), GizWrite_UShort(0x200), GizWrite_UShort(0x9);
             GizWrite_UShort(0x1), GizWrite_UShort(0x300), GizWrite_UChar(1);
             GizWrite_Float(1.5f);
         },
         1, true, 0x9, 0x300, kPlugShowItem | kPlugSkipAimRayTest, 1.5f},
        {8,
         [] {
             GizWrite_UShort(0x100), GizWrite_UShort(0x200), GizWrite_UShort(0x9);
             GizWrite_UShort(0x2), GizWrite_UShort(0x300), GizWrite_UChar(1);
             GizWrite_Float(1.5f);
         },
         1, false, 0x9, 0x300, kPlugShowItem | kPlugNotThrowTarget, 1.5f},
        {10,
         [] {
             GizWrite_UShort(0x100), GizWrite_UShort(0x200), GizWrite_UShort(0x300);
             // In versions 10 and 11 the same options sit one bit higher: 0x2 is the aim ray
             // option and 0x4 the throw target one. A loader using the older meaning would read
             // this 0x2 as the throw target option.
             GizWrite_UShort(0x9), GizWrite_UShort(0x2), GizWrite_UChar(0);
             // Version 10 ends with a string whose value goes nowhere, but it has to be read so
             // that no bytes are left over.
             GizWrite_Float(2.5f), GizWrite_String("dropped");
         },
         1, false, 0x9, 0x300, kPlugSkipAimRayTest, 2.5f},
        {11,
         [] {
             GizWrite_UShort(0x100), GizWrite_UShort(0x200), GizWrite_UShort(0x300);
             GizWrite_UShort(0x9), GizWrite_UShort(0x4), GizWrite_UChar(1);
             GizWrite_Float(2.5f);
         },
         1, false, 0x9, 0x300, kPlugShowItem | kPlugNotThrowTarget, 2.5f},
    };
    for (const auto& c : cases) {
        GizmoPlug plug;
        plug.options = kPlugKeepsItem | kPlugShowItem;  // showItem is cleared, keep is kept
        const std::vector<uint8_t> bytes = GizmoPlugTest_record(c.write);
        EXPECT_EQ(GizSectionBytes_Read(bytes,
                                       [&] {
                                           const int r = plug.LoadData(&world, c.version);
                                           // The check runs inside the reader, while the bytes are
                                           // still open. A field read with the wrong size, or one
                                           // left out, would leave bytes over here and shift
                                           // whatever follows in a real section.
                                           EXPECT_EQ(BinFileBytesLeft(), 0) << c.version;
                                           return r;
                                       }),
                  c.answer)
            << c.version;
        EXPECT_EQ(plug.acceptMask, c.accept) << c.version;
        EXPECT_EQ(plug.angleX, 0x100) << c.version;
        EXPECT_EQ(plug.angleY, 0x200) << c.version;
        EXPECT_EQ(plug.angleZ, c.angleZ) << c.version;
        EXPECT_EQ(plug.options, kPlugKeepsItem | c.options) << c.version;
        EXPECT_FLOAT_EQ(plug.radius, c.radius) << c.version;
        // Records from version 8 on have no name or position, so there is nothing to compare for
        // them.
        if (c.named) {
            EXPECT_STREQ(plug.name, "socket_a") << c.version;
            EXPECT_FLOAT_EQ(plug.position.z, 3.0f) << c.version;
        }
    }
    GizmoPlug plug;
    EXPECT_EQ(GizSectionBytes_Read({}, [&] { return plug.LoadData(&world, 0); }), 0);
}

TEST_F(GizmoPlugTest, AnOldNameOfSixteenCharactersGetsItsZero) {
    GizmoPlug plug;
    // Fills the field with letters so that a missing terminator shows: without one, the sixteen
    // characters read from the record would run on into the old contents.
    std::memset(plug.name, 'x', sizeof plug.name);
    const std::vector<uint8_t> bytes = GizmoPlugTest_record([] {
        // Exactly sixteen characters, so the record carries no zero and the loader has to add it.
        GizWrite_Bytes("abcdefghijklmnop", 16);
        GizWrite_Vec3(nullptr);
        GizWrite_UShort(0), GizWrite_UShort(0), GizWrite_Char(1);
    });
    GizSectionBytes_Read(bytes, [&] { return plug.LoadData(&world, 1); });
    EXPECT_STREQ(plug.name, "abcdefghijklmnop");
}

TEST_F(GizmoPlugTest, TheCurrentVersionRoundTripsEveryOption) {
    GizmoPlug plug;
    plug.angleX = 1, plug.angleY = 2, plug.angleZ = 3;
    plug.acceptMask = 0x15;
    plug.radius = 0.75f;
    for (uint8_t options : {uint8_t(0xFE), uint8_t(kPlugShowItem | kPlugNeedsLineOfSight),
                            uint8_t(kPlugHasStartItem), uint8_t(kPlugKeepsItem)}) {
        plug.options = options;
        const std::vector<uint8_t> bytes = GizmoPlugTest_record([&] { plug.SaveData(nullptr); });
        // A start item is written only with keepsItem: its name's string
        // (here empty: no type) follows the radius.
        const bool start = (options & kPlugHasStartItem) && (options & kPlugKeepsItem);
        // The 13 bytes are three angles and the mask at two bytes each, one byte of options and
        // four for the radius. The start item's empty name adds one more.
        EXPECT_EQ(bytes.size(), 13u + (start ? 1u : 0u)) << int(options);
        GizmoPlug back;
        EXPECT_EQ(GizSectionBytes_Read(bytes, [&] { return back.LoadData(&world, 13); }), 1);
        // A start item without the keep option is lost in the round trip, so its bit is expected
        // to be gone. Other options come back as they were.
        const uint8_t kept = start || !(options & kPlugHasStartItem)
                                 ? options
                                 : uint8_t(options & ~kPlugHasStartItem);
        EXPECT_EQ(back.options, kept) << int(options);
        EXPECT_EQ(back.acceptMask, 0x15);
        EXPECT_EQ(back.angleZ, 3);
        EXPECT_FLOAT_EQ(back.radius, 0.75f);
        EXPECT_EQ(back.startItemType, nullptr);  // no item type of that name
    }
}

TEST_F(GizmoPlugTest, ProgressKeepsFlagsBitsAndTheType) {
    PlugTestLevel level(&world);
    GizmoPlug plugs[2];
    level.Link(&plugs[0]);
    level.Link(&plugs[1]);
    plugs[0].flags = kGizmoVisible;
    plugs[0].pluggedMask = 0x5;
    plugs[0].itemType = &type;
    type.typeIndex = 7;
    plugs[1].pluggedMask = 0;

    // The record has one item per property, and within an item the index is the plug's place in
    // the manager. The five are active, visible, the plugged bits, the kept placed item and the
    // type.
    auto* record = static_cast<GizmoProgress*>(level.manager.CreateProgress(&world));
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(record->itemCount, 5);
    level.manager.StoreProgress(&world, record);
    EXPECT_EQ(record->Item(0)->GetBit(0), 0);
    EXPECT_EQ(record->Item(0)->GetBit(1), 1);
    EXPECT_EQ(record->Item(1)->GetBit(0), 1);
    EXPECT_EQ(record->Item(2)->GetShort(0), 0x5);
    // For the kept item and the type alike, 0xFFFF means none; otherwise the short is an index,
    // such as the 7 of the first plug's type.
    EXPECT_EQ(record->Item(3)->GetShort(0), 0xFFFF);  // no kept placed item
    EXPECT_EQ(record->Item(4)->GetShort(0), 7);
    EXPECT_EQ(record->Item(4)->GetShort(1), 0xFFFF);

    // Restoring runs Init first, then takes the record's values.
    plugs[0].glow = 1.0f;
    // Init clears the glow that was set just above, so a restore does not leave one over from
    // before. Had it run after the values were taken, the plugged bits would be lost too.
    level.manager.RestoreProgress(&world, record);
    EXPECT_FLOAT_EQ(plugs[0].glow, 0.0f);
    EXPECT_EQ(plugs[0].flags & (kGizmoVisible | kGizmoActive), kGizmoVisible);
    EXPECT_EQ(plugs[0].pluggedMask, 0x5);
    // The type comes back by a search for its index, not through a stored pointer. The fixture's
    // type is not among the loaded ones, so the plug keeps its bits without a type.
    EXPECT_EQ(plugs[0].itemType, nullptr);  // no loaded type of index 7
    EXPECT_EQ(plugs[1].pluggedMask, 0);
    // Without a record only the Init part takes effect, which leaves the plug empty and active
    // again.
    level.manager.RestoreProgress(&world, nullptr);
    EXPECT_EQ(plugs[0].pluggedMask, 0);
    EXPECT_TRUE(plugs[0].flags & kGizmoActive);
    delete record;

    // A manager without plugs makes no record, so callers have to be ready for null.
    GizmoPlugManager none(nullptr, 0);
    EXPECT_EQ(none.CreateProgress(&world), nullptr);
}

TEST_F(GizmoPlugTest, ACloneCopiesThePlugFieldsAndKeepsItsOwnBase) {
    const int32_t saved = GizKind_Plug;
    // The level's kind number goes into the global before the manager adds a gizmo, and the old
    // number is put back at the end.
    GizKind_Plug = PlugTestLevel::kKind;
    PlugTestLevel level(&world);
    GizmoPlug* source = GizmoPlug_From(level.manager.AddGizmo(&world, &kAtX, 0, 0));
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->plugHandle, -1);
    std::strcpy(source->name, "first");
    source->acceptMask = 0x6;
    source->options = kPlugKeepsItem | kPlugBreakEffects;
    source->radius = 2.0f;
    GizmoPlug* clone =
        GizmoPlug_From(level.manager.CloneGizmo(&world, source, &kAtZ, 0, 0x1000, 0, nullptr));
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->acceptMask, 0x6);
    EXPECT_EQ(clone->options, kPlugKeepsItem | kPlugBreakEffects);
    EXPECT_FLOAT_EQ(clone->radius, 2.0f);
    // The clone takes over the settings of the plug but not the identity of its source: the name
    // is empty, the serial is its own, and place and angles come from the arguments.
    EXPECT_STREQ(clone->name, "");
    EXPECT_FLOAT_EQ(clone->position.z, 5.0f);
    EXPECT_EQ(clone->angleY, 0x1000);
    EXPECT_NE(clone->serial, source->serial);
    EXPECT_EQ(level.manager.CloneGizmo(nullptr, source, nullptr, 0, 0, 0, nullptr), nullptr);
    EXPECT_EQ(level.manager.CloneGizmo(&world, nullptr, nullptr, 0, 0, 0, nullptr), nullptr);

    GizmoPlug assigned;
    assigned.Assign(*source);
    // Assign goes further than a clone does, as it brings the name along.
    EXPECT_STREQ(assigned.name, "first");
    EXPECT_EQ(assigned.acceptMask, 0x6);
    EXPECT_EQ(level.manager.PlaceGizmo(source, nullptr, 0, 0, 0, 1.0f, 0, 0, 0.0f), 0);
    level.manager.RemoveGizmo(clone, 0);
    level.manager.RemoveGizmo(source, 0);
    GizKind_Plug = saved;
}

}  // namespace
