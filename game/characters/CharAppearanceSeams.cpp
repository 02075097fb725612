#include "game/characters/CharAppearanceSeams.h"

#include "davade/qocore/qoseams.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/gameobject.h"
#include "game/characters/padinput.h"

namespace {

PadInput g_charInputPool[kCharInputPoolSize];
uint8_t g_charInputUsed[kCharInputPoolSize];

}  // namespace

void Char_CopyWeapons(GameObject* ch, const CharTypeInfo* type, int32_t useDefaults) {
    const CharTypeData* data = CharType_Data(type);
    if (!ch || !data)
        return;
    const int16_t own[4] = {data->boltType, data->holdBoltType, data->torpedoType, data->weapon};
    const int16_t fallback[4] = {data->defaultBoltType, data->defaultHoldBoltType,
                                 data->defaultTorpedoType, data->weapon};
    for (int32_t i = 0; i < 4; ++i)
        ch->weapons[i] = useDefaults && own[i] == -1 ? fallback[i] : own[i];
}

void Char_AppearanceSetup(GameObject*) { QoSeamCall("Char_AppearanceSetup"); }
void Char_AppearanceExtraSetup(GameObject*) { QoSeamCall("Char_AppearanceExtraSetup"); }

PadInput* CharInputPool_Take() {
    for (int32_t i = 0; i < kCharInputPoolSize; ++i)
        if (!g_charInputUsed[i]) {
            g_charInputUsed[i] = 1;
            g_charInputPool[i] = PadInput{};
            return &g_charInputPool[i];
        }
    return nullptr;
}

void CharInputPool_Release(PadInput* input) {
    if (input >= g_charInputPool && input < g_charInputPool + kCharInputPoolSize)
        g_charInputUsed[input - g_charInputPool] = 0;
}

int32_t CharInputPool_InUse() {
    int32_t n = 0;
    for (uint8_t used : g_charInputUsed)
        n += used;
    return n;
}

void CharAppearanceSeamsResetForTests() {
    for (uint8_t& used : g_charInputUsed)
        used = 0;
}
