/*
 * Wraps each item hook in a query that allows the action while that hook is null.
 */
#include "game/flow/WareGates.h"

int32_t (*GizItemHook_Permission)(GameObject*, int32_t, int32_t) = nullptr;
int32_t (*GizItemHook_MayThrowAt)(GameObject*, GameObject*) = nullptr;
constinit int32_t GizItem_GameWhipFlag = 0;

int32_t GizItem_Permitted(GameObject* character, int32_t step) {
    if (!GizItemHook_Permission || !character)
        return 1;
    // Any non-zero answer, say -1, comes back as 1.
    return GizItemHook_Permission(character, step, 0) != 0 ? 1 : 0;
}

int32_t GizItem_MayThrowAt(GameObject* character, GameObject* target) {
    // Unlike in GizItem_Permitted, a null character is not caught here and reaches the hook.
    if (!GizItemHook_MayThrowAt)
        return 1;
    return GizItemHook_MayThrowAt(character, target) != 0 ? 1 : 0;
}

void WareGatesResetForTests() {
    GizItemHook_Permission = nullptr;
    GizItemHook_MayThrowAt = nullptr;
    GizItem_GameWhipFlag = 0;
}
