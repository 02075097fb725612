/*
 * Answers arcade queries from one manager object in a static slot, built by
 * ArcadeManager_StaticInit and destroyed by its exit action. The free functions fetch that object
 * and forward to its methods. With no object they return false.
 */
#include "game/progress/ArcadeManager.h"

#include "davade/qocore/qostr.h"
#include "game/progress/ProgressSeams.h"

#include <cstring>

constinit QoStaticSlot<ArcadeManager> g_arcadeManager;

void ArcadeManager::ConfigureWord(const char* word) {
    if (!word)
        return;
    const struct {
        const char* key;
        float ArcadeManager::*field;
    } keys[] = {
        {"HealthRegenerateTime=", &ArcadeManager::healthRegenerateTime},
        {"HealthRegenerateDelay=", &ArcadeManager::healthRegenerateDelay},
        {"PickupRespawnTime=", &ArcadeManager::pickupRespawnTime},
    };
    // The loop goes on after a match, so a word with two keys sets both; "PickupRespawnTime=20" is
    // parsed from offset 18.
    for (const auto& k : keys)
        if (const char* at = QoStrIStr(word, k.key))
            this->*k.field = QoAToF(at + std::strlen(k.key));
}

void ArcadeManager_StaticInit() {
    g_arcadeManager.Build();
    QoStaticExitAdd("ArcadeManager", [] { g_arcadeManager.Destroy(); });
}

bool ArcadeManager::HasModeFlag(uint32_t bit) const {
    // Compares whole values, so a combination such as 0x21 is refused.
    const bool check = bit == 0x1 || bit == 0x20 || bit == 0x40 || bit == 0x80 || bit == 0x100;
    // Range-check mode before the lookup: its initial -1 would index outside modeFlags.
    if (!check || !Arcade_On || mode < 0 || mode >= kModes)
        return false;
    return (modeFlags[mode] & bit) != 0;
}

bool ArcadeManager::IsCarrying(const GameObject* character) const {
    // Empty slots are null, so a null character would match one.
    if (!character)
        return false;
    for (const GameObject* c : carriers)
        if (c == character)
            return true;
    return false;
}

bool ArcadeManager_IsCarrying(const GameObject* character) {
    const ArcadeManager* arcade = g_arcadeManager.Get();
    return arcade && arcade->IsCarrying(character);
}

void ArcadeManager::OnHit(GameObject*, GameObject*, int32_t) { ++hitCalls; }

bool ArcadeManager_HasModeFlag(uint32_t bit) {
    const ArcadeManager* arcade = g_arcadeManager.Get();
    return arcade && arcade->HasModeFlag(bit);
}
