/*
 * Picks the sound list by casting the untyped host according to hostKind, so the two fields must
 * agree or the pointer is read as the wrong type.
 */
#include "game/gizmos/SceneSfx.h"

#include "game/flow/gameflow.h"
#include "game/levels/LevelBorrow.h"

SpecialSfxSlot* SceneObject_GetSpecialSfxList(const SceneSfxOwner* sceneOwner) {
    if (!sceneOwner || !sceneOwner->host)
        return nullptr;
    switch (sceneOwner->hostKind) {
        case kSceneHostWorld:
            return static_cast<const WorldInfo*>(sceneOwner->host)->sfxSlot;
        case kSceneHostSet:
            return static_cast<const ZuboSet*>(sceneOwner->host)->sfx;
        default:
            return nullptr;
    }
}
