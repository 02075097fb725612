// The vehicle and physics setting actions through the game's action table.
#include "game/aiactions/VehicleActions.h"

#include "davade/qocore/qoseams.h"
#include "game/aiactions/tests/AIActionKit.h"
#include "game/characters/gameobject.h"
#include "game/vehicles/VehicleScriptSeams.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>

namespace {

// The vehicle seams are reset on both sides of each test, so calls recorded by one test are not
// counted in the next and none are left for other fixtures. The base kit is set up first and torn
// down last.
class VehicleActionsTest : public AIActionKit {
protected:
    void SetUp() override {
        AIActionKit::SetUp();
        VehicleScriptSeamsResetForTests();
    }
    void TearDown() override {
        VehicleScriptSeamsResetForTests();
        AIActionKit::TearDown();
    }
};

// Packs the thrown item into one byte: bit 0x2 comes with either action, bit 0x4 is added by
// VThrowItem alone, and the item's number sits from bit 3 up. So a grenade, number 2, gives 0x2 |
// 0x4 | 0x10 = 0x16. Without an item word the number already there stays (0x18 is number 3).
// Dynamite is number 0, so on 0x7f it clears bits 3 to 6 and leaves 0x07, which shows that
// SetVThrowItemType keeps a 0x4 set earlier.
TEST_F(VehicleActionsTest, ThrowItemKinds) {
    const struct {
        const char* action;
        std::initializer_list<const char*> words;
        uint8_t before, after;
    } cases[] = {
        {"VThrowItem", {"item=GRENADE"}, 0x00, 0x2 | 0x4 | (2 << 3)},
        {"VThrowItem", {"item=landmineBad"}, 0x00, 0x6 | (4 << 3)},
        {"VThrowItem", {"item=rock"}, 0x00, 0x6 | (5 << 3)},
        {"VThrowItem", {}, 0x18, 0x18 | 0x6},
        {"SetVThrowItemType", {"item=banana"}, 0x00, 0x2 | (1 << 3)},
        {"SetVThrowItemType", {"item=dynamite"}, 0x7f, 0x07},
    };
    for (const auto& c : cases) {
        GameObject* own = Char(0, 0);
        own->vehicleThrow = c.before;
        // Run gives the number of calls the action took to finish, so 1 means it was done on its
        // first call.
        EXPECT_EQ(Run(c.action, c.words, own), 1);
        EXPECT_EQ(own->vehicleThrow, c.after) << c.action;
    }
    // One word is tested for "character=" and "item=" both: the name runs on
    // to the word's end and finds nobody, so nobody is changed.
    GameObject* own = Char(0, 0);
    GameObject* thief = Char(1, 1);
    own->vehicleThrow = thief->vehicleThrow = 0;
    EXPECT_EQ(Run("VThrowItem", {"character=Thief,item=banana"}, own), 1);
    EXPECT_EQ(own->vehicleThrow, 0);
    EXPECT_EQ(thief->vehicleThrow, 0);
    // As two words the name ends at "Thief", so the item reaches that character: 0x6 | (1 << 3) is
    // 0x0e.
    EXPECT_EQ(Run("VThrowItem", {"character=Thief", "item=banana"}, own), 1);
    EXPECT_EQ(thief->vehicleThrow, 0x6 | (1 << 3));
}

TEST_F(VehicleActionsTest, BoundaryTurnRatesSpeedSplineAndEffects) {
    GameObject* own = Char(0, 0);
    const struct {
        std::initializer_list<const char*> words;
        uint8_t value;
    } boundary[] = {{{}, 0}, {{"OFF"}, 1}, {{"FALSE"}, 1}, {{"OFF", "ON"}, 0}, {{"true"}, 0}};
    // The field starts at 7, which no row expects, so a pass shows that the action wrote the
    // value, also when it had no words. With "OFF" and "ON" together the result is 0, the same as
    // for "ON" meaning.
    for (const auto& b : boundary) {
        own->physicsBoundary = 7;
        EXPECT_EQ(Run("PhysicsBoundrary", b.words, own), 1);
        EXPECT_EQ(own->physicsBoundary, b.value);
    }

    EXPECT_EQ(Run("SetVehicleTurnRates", {"TurnRate1=2", "TurnRate2=3.5"}, own), 1);
    EXPECT_EQ(Vehicle_ScriptCalls.character, own);
    EXPECT_FLOAT_EQ(Vehicle_ScriptCalls.turnRates[0], 2.0f);
    EXPECT_FLOAT_EQ(Vehicle_ScriptCalls.turnRates[1], 3.5f);
    EXPECT_EQ(Run("SetVehicleMaxVelocity", {"MaxVelocity=12"}, own), 1);
    EXPECT_FLOAT_EQ(Vehicle_ScriptCalls.topSpeed, 12.0f);
    EXPECT_EQ(Run("SetVehicleMaxVelocity", {}, own), 1);
    EXPECT_FLOAT_EQ(Vehicle_ScriptCalls.topSpeed, 12.0f) << "0 is not stored";
    EXPECT_EQ(Run("SetVehicleCurrentSpline", {"CurrentSpline=lap", "Strength=0.5"}, own), 1);
    EXPECT_STREQ(Vehicle_ScriptCalls.spline, "lap");
    EXPECT_FLOAT_EQ(Vehicle_ScriptCalls.splineStrength, 0.5f);
    EXPECT_EQ(Run("SetVehiclePFX", {"pfx=smoke", "TRUE"}, own), 1);
    EXPECT_STREQ(Vehicle_ScriptCalls.effect, "smoke");
    EXPECT_EQ(Vehicle_ScriptCalls.effectOn, 1);
    // The recorder still holds "smoke" from the call before, so only an unchanged call count can
    // show that no second request was made.
    const int32_t effects = Seam("Vehicle_SetEffect");
    EXPECT_EQ(Run("SetVehiclePFX", {"TRUE"}, own), 1);
    EXPECT_EQ(Seam("Vehicle_SetEffect"), effects) << "no effect named";
    // A name that finds nobody: nothing is asked.
    const int32_t rates = Seam("Vehicle_SetTurnRates");
    EXPECT_EQ(Run("SetVehicleTurnRates", {"character=nobody", "TurnRate1=1"}, own), 1);
    EXPECT_EQ(Seam("Vehicle_SetTurnRates"), rates);
}

// Layers are numbered from 1, so layer n is bit n - 1: layer 3 is 0x4 and layer 32 is 0x80000000.
// Turning a layer on also takes it out of the off mask, and the reverse, so a layer named for both
// ends in neither. Layer numbers 0 and 33 are ignored. Stages count from 1 as well: "2" marks
// entry 1, no number marks entry 0, and 9, 0 or -40 mark none. SetLayer changes the masks but
// marks no stage.
TEST_F(VehicleActionsTest, DamageStagesAndLayers) {
    const struct {
        const char* action;
        std::initializer_list<const char*> words;
        uint32_t on, off;  // before
        uint32_t onAfter, offAfter;
        int32_t stage;  // the entry marked, -1 none
    } cases[] = {
        {"SetVehicleDamageStage", {"layer_on=3", "layer_off=3"}, 0x0, 0x0, 0x0, 0x0, 0},
        {"SetVehicleDamageStage", {"layer_on=3", "layer_off=3"}, 0x4, 0x4, 0x0, 0x0, 0},
        {"SetVehicleDamageStage", {"layer_on=1", "2"}, 0x0, 0x1, 0x1, 0x0, 1},
        {"SetVehicleDamageStage", {"layer_off=32", "8"}, 0x0, 0x0, 0x0, 0x80000000u, 7},
        {"SetVehicleDamageStage", {"9"}, 0x0, 0x0, 0x0, 0x0, -1},
        {"SetVehicleDamageStage", {"0"}, 0x0, 0x0, 0x0, 0x0, -1},
        {"SetVehicleDamageStage", {"-40"}, 0x0, 0x0, 0x0, 0x0, -1},
        {"SetVehicleDamageStage", {"layer_on=33", "layer_on=0"}, 0x0, 0x0, 0x0, 0x0, 0},
        {"SetLayer", {"set_layer=33"}, 0x0, 0x0, 0x0, 0x0, -1},
        {"SetLayer", {"set_layer=1", "clear_layer=1"}, 0x0, 0x0, 0x0, 0x0, -1},
        {"SetLayer", {"set_layer=2", "remove_layer=5"}, 0x1, 0x0, 0x3, 0x10, -1},
        // "clear_remove_layer=" also holds "remove_layer=": both sets.
        {"SetLayer", {"clear_remove_layer=4"}, 0x0, 0x8, 0x0, 0x0, -1},
        {"SetLayer", {"clear_remove_layer=4"}, 0x0, 0x0, 0x0, 0x0, -1},
    };
    for (const auto& c : cases) {
        GameObject* own = Char(0, 0);
        // Cleared for each row, so that a mark found below was made by this row's action.
        for (GameObjectDamageStage& s : own->damageStages)
            s = {};
        own->damageLayersOn = c.on;
        own->damageLayersOff = c.off;
        EXPECT_EQ(Run(c.action, c.words, own), 1);
        // The label reads the first word, so a row in this table needs at least one; an empty list
        // has nothing to dereference.
        EXPECT_EQ(own->damageLayersOn, c.onAfter) << c.action << " " << *c.words.begin();
        EXPECT_EQ(own->damageLayersOff, c.offAfter) << c.action << " " << *c.words.begin();
        for (int32_t i = 0; i < 8; ++i) {
            const GameObjectDamageStage& s = own->damageStages[i];
            // A stage of -1 matches no index, so for those rows all eight entries must be
            // unmarked.
            EXPECT_EQ(s.flags & kDamageStageReached, i == c.stage ? kDamageStageReached : 0)
                << c.action << " " << *c.words.begin() << " stage " << i;
            if (i == c.stage) {
                // The marked stage holds the character's masks as they are after the layer words
                // were applied, not as they were before.
                EXPECT_EQ(s.layersOn, c.onAfter);
                EXPECT_EQ(s.layersOff, c.offAfter);
            }
        }
    }
    // The armour choice goes into the switch byte and the stage's flags.
    GameObject* own = Char(0, 0);
    EXPECT_EQ(Run("SetVehicleDamageStage", {"Armour=TRUE", "3"}, own), 1);
    EXPECT_EQ(own->vehicleSwitches & kVehicleSwitchArmour, kVehicleSwitchArmour);
    EXPECT_EQ(own->damageStages[2].flags, kDamageStageReached | kDamageStageArmoured);
    // Choosing no armour for a stage already marked takes only the armoured flag away; the reached
    // flag stays.
    EXPECT_EQ(Run("SetVehicleDamageStage", {"Armour=no", "3"}, own), 1);
    EXPECT_EQ(own->vehicleSwitches & kVehicleSwitchArmour, 0);
    EXPECT_EQ(own->damageStages[2].flags, kDamageStageReached);
}

// The action builds both masks anew: each row starts them at 0x55, and none of that survives.
// Layers 1 and 8 give 0x01 | 0x80 = 0x81, filter 3 gives 1 << 2 = 0x04, and "ALL" gives 0xff.
// Layer 9 does not fit the byte and is dropped. The override switch starts set and stays so only
// in the rows where a mask ends up non-zero.
TEST_F(VehicleActionsTest, ImpactLayersAndFilter) {
    const struct {
        std::initializer_list<const char*> words;
        uint8_t layers, filter;
        bool override;
    } cases[] = {
        {{"set_filter=ALL"}, 0x00, 0xff, true},
        {{"set_layer=1", "set_layer=8"}, 0x81, 0x00, true},
        {{"set_layer=9", "set_filter=0"}, 0x00, 0x00, false},
        {{"set_filter=3"}, 0x00, 0x04, true},
        {{}, 0x00, 0x00, false},
    };
    for (const auto& c : cases) {
        GameObject* own = Char(0, 0);
        own->vehicleSwitches = kVehicleSwitchImpactOverride | 0x1;
        own->impactLayers = own->impactFilter = 0x55;
        EXPECT_EQ(Run("SetVehicleImpact", c.words, own), 1);
        EXPECT_EQ(own->impactLayers, c.layers);
        EXPECT_EQ(own->impactFilter, c.filter);
        EXPECT_EQ((own->vehicleSwitches & kVehicleSwitchImpactOverride) != 0, c.override);
        EXPECT_EQ(own->vehicleSwitches & 0x1, 0x1) << "the other switches stay";
    }
}

TEST_F(VehicleActionsTest, Headlights) {
    GameObject* own = Char(0, 0);
    // Words before a valid index are ignored; "flash_off_time" has a field
    // of its own.
    EXPECT_EQ(Run("SetHeadlights",
                  {"red=0.5", "headlight_ix=2", "green=0.25", "blue=1", "arc=60", "x_ang=300",
                   "flash_on_time=0.5", "flash_off_time=7.9"},
                  own),
              1);
    // A reference into the character's own array, so the checks after the second run see what that
    // run did to light 2.
    const CharScriptLight& l = own->scriptLights[2];
    EXPECT_FLOAT_EQ(l.red, 0.0f);
    EXPECT_FLOAT_EQ(l.green, 0.25f);
    EXPECT_FLOAT_EQ(l.blue, 1.0f);
    // The arc is given in degrees and kept as its cosine: cos 60° is 0.5. The tolerance allows for
    // rounding in the conversion.
    EXPECT_NEAR(l.arcCosine, 0.5f, 1e-3f);
    EXPECT_EQ(l.xAngle, 300);
    EXPECT_FLOAT_EQ(l.flashOnTime, 0.5f);
    // The off time is kept as a whole number, so 7.9 is cut to 7, while the on time keeps its
    // fraction.
    EXPECT_EQ(l.flashOffTime, 7);
    // An index outside 0 to 4 selects none: the words after it are ignored.
    EXPECT_EQ(Run("SetHeadlights", {"headlight_ix=5", "red=1", "headlight_ix=-1", "blue=0"}, own),
              1);
    for (const CharScriptLight& light : own->scriptLights)
        EXPECT_FLOAT_EQ(light.red, 0.0f);
    // "blue=0" came after index -1. Had the bad index left light 2 selected, its blue would now be
    // 0.
    EXPECT_FLOAT_EQ(l.blue, 1.0f);
    // In a level script (no character) nothing is set.
    EXPECT_EQ(Run("SetHeadlights", {"headlight_ix=0", "red=1"}, nullptr), 1);
}

}  // namespace
