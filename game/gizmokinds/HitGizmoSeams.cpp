/*
 * Counts magic updates and grapple releases in one shared record, and calls Char_EndMagic for a
 * character in one of four magic contexts.
 */
#include "game/gizmokinds/HitGizmoSeams.h"

#include "davade/qocore/qoseams.h"
#include "game/characters/CharContextIds.h"
#include "game/characters/gameobject.h"
#include "game/gizmokinds/magic/MagicPush.h"

constinit HitGizmoSeamsRecord HitGizmoSeams_Record;

// A hit (mode 1) or its victim's death (mode 0) ends the character's magic.
void GizmoMagic_UpdateCharacter(GameObject* character, int32_t mode) {
    ++HitGizmoSeams_Record.magicUpdates;
    // Only recorded: modes 0 and 1 take the same path below.
    HitGizmoSeams_Record.magicMode = mode;
    HitGizmoSeams_Record.last = character;
    // A null character is still counted and overwrites last.
    if (!character)
        return;
    const int32_t ids[] = {CharContextId_Magic, CharContextId_MagicThrow, CharContextId_MagicPush,
                           CharContextId_MagicDeflect};
    // A negative id is skipped, so it can't match a contextId of -1.
    for (int32_t id : ids)
        if (id >= 0 && character->ctx.contextId == id) {
            Char_EndMagic(character);
            return;
        }
}

void Grapple_Release(GameObject* character) {
    QoSeamCall("Grapple_Release");
    ++HitGizmoSeams_Record.grappleReleases;
    HitGizmoSeams_Record.last = character;
}

void HitGizmoSeamsResetForTests() { HitGizmoSeams_Record = HitGizmoSeamsRecord{}; }
