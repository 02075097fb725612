#include "game/characters/CharActivate.h"

#include "davade/qocore/qoseams.h"
#include "game/ai/AISets.h"
#include "game/characters/gameobject.h"

constinit CharActivateRecord CharActivate_Record;

uint32_t Char_Respawn(GameObject* ch, int32_t, const QoVec*, int32_t) {
    return ch ? ch->modeFlags : 0u;
}

void Players_PlaceAround(float, float, float) {}

void Char_ActivateAtStart(GameObject*, int32_t) {}

void Char_ActivateFromSet(GameObject*, AISet*) {}

void AISet_Start(AISet*) {}

void Char_SendInactive(GameObject*) {}

void Char_SendInactiveByName(const char*) {}

void AISets_RemoveAll() {}

void AISets_ListWaiting(CharIndexList* list) {
    if (list)
        list->count = 0;
}

const QoVec* Char_GetStartPoint(GameObject*) { return nullptr; }

void Char_PostRespawnStep(GameObject*) { ++CharActivate_Record.postRespawnSteps; }

void Char_PlaceInScene(GameObject*, int32_t, int32_t, int32_t, QoScene* scene) {
    ++CharActivate_Record.placeInScene;
    CharActivate_Record.placeScene = scene;
}

void Char_RefreshPlacement(GameObject*) { ++CharActivate_Record.refreshes; }

uint8_t Char_VehicleStartSetup(GameObject*, void*, int32_t) {
    ++CharActivate_Record.vehicleSetups;
    return 0;
}

void Char_RemoveFromLevel(GameObject*, int32_t) { ++CharActivate_Record.removals; }

void CharActivateResetForTests() { CharActivate_Record = CharActivateRecord{}; }
