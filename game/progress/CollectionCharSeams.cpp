/*
 * Logs that a character reached this step; the character itself is left as it was.
 */
#include "game/progress/CollectionCharSeams.h"

#include "davade/qocore/qoseams.h"

int32_t Collection_SetupCharacter(GameObject* ch) {
    if (ch)
        QoSeamCall("Collection_SetupCharacter");
    return 0;
}
