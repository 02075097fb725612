#include "game/characters/CharCreate.h"

#include <cstring>

float CharModels_PreloadDelay = 0.0f;
float CharModels_PreloadProgress = 0.0f;
uint8_t AISets_SpawnBlocked = 0;
int8_t PartyIndexTable[64];
int32_t Players_Count = 0;

GameObject* Char_CreateOfType(int32_t, int32_t) { return nullptr; }

int32_t AISets_SpawnCharacters(AISet*) { return 0; }

GameObject* Char_PlaceByName(const char*, const QoVec*, int32_t, uint16_t) { return nullptr; }

void Players_CreateForLevel() {}

int32_t Char_SwapCharacterType(GameObject*, int32_t, int32_t) { return 0; }

void CharModels_PreloadNext() {}

void CharCreateResetForTests() {
    CharModels_PreloadDelay = 0.0f;
    CharModels_PreloadProgress = 0.0f;
    AISets_SpawnBlocked = 0;
    std::memset(PartyIndexTable, -1, sizeof(PartyIndexTable));
    Players_Count = 0;
}
