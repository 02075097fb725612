/*
 * Checks how CharType_VehicleBits packs one flag word of a character's type into vehicle bits. All
 * the wanted results fit a shift right by 14 followed by the mask 0x3FF01.
 */
#include "game/vehicles/VehicleTypeBits.h"

#include "game/characters/CharTypeData.h"
#include "game/characters/gameobject.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The all-ones row shows the mask: 0xFFFFFFFF >> 14 is 0x3FFFF, of which 0x3FF01 stays.
TEST(VehicleTypeBits, TheHighBitsAndTheFlyingBitOfFlagWordThree) {
    const struct {
        uint32_t word3;
        uint32_t bits;
    } cases[] = {
        {0, 0},
        {1u << 14, 0x1},         // "flying_vehicle"
        {1u << 13, 0},           // "water_vehicle" is no special kind
        {1u << 22, 0x100},       // bit 22 becomes bit 8
        {1u << 31, 0x20000},     // bit 31 becomes bit 17
        {0xFFFFFFFFu, 0x3FF01},  // everything else is dropped
        {0x003FBFFFu, 0},        // bits 0 to 21 but 14
    };
    auto character = std::make_unique<GameObject>();
    CharTypeData data = {};
    CharTypeInfo type = {};
    type.gameData = &data;
    character->type = &type;
    for (const auto& c : cases) {
        data.flagWords[2] = c.word3;
        EXPECT_EQ(CharType_VehicleBits(character.get()), c.bits) << std::hex << c.word3;
    }
    // Other flag words do not count.
    data.flagWords[2] = 0;
    data.flagWords[0] = data.flagWords[1] = data.flagWords[3] = 0xFFFFFFFFu;
    EXPECT_EQ(CharType_VehicleBits(character.get()), 0u);
    // The chain is taken apart from its far end, data first, then type, then character, so each
    // null link is met alone.
    type.gameData = nullptr;
    EXPECT_EQ(CharType_VehicleBits(character.get()), 0u);
    character->type = nullptr;
    EXPECT_EQ(CharType_VehicleBits(character.get()), 0u);
    EXPECT_EQ(CharType_VehicleBits(nullptr), 0u);
}

}  // namespace
