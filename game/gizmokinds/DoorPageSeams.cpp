#include "game/gizmokinds/DoorPageSeams.h"

int32_t Doors_PageIds[4] = {-1, -1, -1, -1};

bool Doors_IsDoorPage(int32_t pageId) {
    if (pageId < 0)
        return false;
    for (int32_t id : Doors_PageIds)
        if (id == pageId)
            return true;
    return false;
}

void DoorPageSeamsResetForTests() {
    for (int32_t& id : Doors_PageIds)
        id = -1;
}
