#include "dovidaz/ai/AISys.h"

#include "dovidaz/ai/NavKeeper.h"

void AISys_Attach(AISys* sys, AIManager* manager, int32_t sceneIndex) {
    if (!sys)
        return;
    sys->manager = manager;
    sys->sceneIndex = sceneIndex;
    if (!manager) {
        sys->readFlag = 1;
        return;
    }
    manager->aiSystem = sys;
    manager->sceneIndex = sceneIndex;
    sys->readFlag = manager->gameDataFlag;
}
