/*
 * Packs two bit fields of the type's third flag word into one value.
 */
#include "game/vehicles/VehicleTypeBits.h"

#include "game/characters/CharTypeData.h"
#include "game/characters/gameobject.h"

uint32_t CharType_VehicleBits(const GameObject* character) {
    const CharTypeData* data = character ? CharType_Data(character->type) : nullptr;
    if (!data)
        return 0;
    const uint32_t word3 = data->flagWords[2];
    // A word of 0x00404000 gives 0x101: bit 22 lands on bit 8, bit 14 on bit 0.
    return (word3 >> 22) << 8 | (word3 >> 14 & 1u);
}
