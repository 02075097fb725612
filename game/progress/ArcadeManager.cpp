#include "game/progress/ArcadeManager.h"

#include "davade/qocore/qostr.h"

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
    for (const auto& k : keys)
        if (const char* at = QoStrIStr(word, k.key))
            this->*k.field = QoAToF(at + std::strlen(k.key));
}

void ArcadeManager_StaticInit() {
    g_arcadeManager.Build();
    QoStaticExitAdd("ArcadeManager", [] { g_arcadeManager.Destroy(); });
}
