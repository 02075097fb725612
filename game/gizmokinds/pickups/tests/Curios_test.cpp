// The "specialcurios" section: which entries are kept, names cut to their
// field, and records that never pass the level arena's end.
#include "pickups_support.h"

#include <cstring>
#include <string>

#include "game/gizmokinds/pickups/Curios.h"
#include "game/gizmokinds/pickups/GizmoPickup.h"

namespace {

using SpecialCuriosTest = PickupsTest;

// A scene pointer the loader only tests for presence (no special is looked
// up: the entries ride on gizmos).
QoScene* SpecialCuriosTest_scene() {
    static uint8_t fake[64];
    return reinterpret_cast<QoScene*>(fake);
}

TEST_F(SpecialCuriosTest, EntriesNeedAPickupAndAnAnchor) {
    world.levelScene = SpecialCuriosTest_scene();
    const std::string longName(40, 'n');
    const std::string text =
        "<specialcurios>\n"
        "specialcurio pickup curio_a at_gizmo post_a draw_at_end orientate\n"
        "specialcurio at_gizmo post_b\n"  // no pickup: dropped
        "specialcurio pickup curio_c\n"   // nothing to ride on: dropped
        "specialcurio pickup " +
        longName + " at_gizmo post_d\n</specialcurios>\n";
    world.levelTextLength = int32_t(text.size());
    EXPECT_EQ(SpecialCurios_Load(&world, text.c_str()), 2);
    auto* h = static_cast<SpecialCurioHeader*>(world.specialPickups);
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(h->count, 2);
    EXPECT_STREQ(h->records[0].pickupName, "curio_a");
    EXPECT_EQ(h->records[0].flags,
              kSpecialCurioDrawAtEnd | kSpecialCurioOrientate | kSpecialCurioOnGizmo);
    EXPECT_EQ(std::strlen(h->records[1].pickupName), 31u) << "cut to its field";
    // Resolved at level start: the pickup by name.
    GizmoPickup* p = Add('m', {}, "curio_a");
    SpecialCurios_Resolve(&world);
    EXPECT_EQ(h->records[0].pickup, p);
    world.levelScene = nullptr;
}

TEST_F(SpecialCuriosTest, RecordsStopAtTheArenasEnd) {
    world.levelScene = SpecialCuriosTest_scene();
    std::string text = "<specialcurios>\n";
    for (int32_t i = 0; i < 40; ++i)
        text += "specialcurio pickup c" + std::to_string(i) + " at_gizmo g\n";
    text += "</specialcurios>\n";
    world.levelTextLength = int32_t(text.size());
    // Room for two records and the header only.
    const uintptr_t start = world.arenaCursor;
    world.arenaEnd = start + 2 * sizeof(SpecialCurioRecord) + sizeof(SpecialCurioHeader) + 4;
    const uint8_t after = *reinterpret_cast<uint8_t*>(world.arenaEnd);
    EXPECT_EQ(SpecialCurios_Load(&world, text.c_str()), 2);
    EXPECT_LE(world.arenaCursor, world.arenaEnd);
    EXPECT_EQ(*reinterpret_cast<uint8_t*>(world.arenaEnd), after) << "nothing past the end";
    // No section: none.
    world.arenaEnd = start + 64 * 1024;
    EXPECT_EQ(SpecialCurios_Load(&world, "nothing here\n"), 0);
    EXPECT_EQ(world.specialPickups, nullptr);
    world.levelScene = nullptr;
}

TEST_F(SpecialCuriosTest, AGlowFadesOutOverTwoFifthsOfASecondAfterCollection) {
    GizmoPickup* p = Add('m', {}, "curio");
    GizmoPickupManager* m = Manager();
    PickupManager_AddLight(m, &world, p);
    ASSERT_NE(PickupManager_FindLight(m, p), nullptr);
    PickupManager_UpdateLights(m, 1.0f);
    EXPECT_FLOAT_EQ(PickupManager_FindLight(m, p)->fade, 1.0f);
    PickupManager_LightOff(m, p);
    PickupManager_UpdateLights(m, 0.2f);
    EXPECT_FLOAT_EQ(PickupManager_FindLight(m, p)->fade, 0.5f);
    PickupManager_UpdateLights(m, 0.2f);
    EXPECT_FLOAT_EQ(PickupManager_FindLight(m, p)->fade, 0.0f);
    p->SetActive(0);
    EXPECT_EQ(PickupManager_FindLight(m, p), nullptr) << "switching off removes it";
    EXPECT_EQ(m->glowCount, 0);
}

}  // namespace
