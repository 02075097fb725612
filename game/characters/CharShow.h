// Submitting a character's instance: the model with its blob shadow, a
// model attached to a character (posed into the character's locator
// matrices), and the instance path that still fills the locators when the
// instance is not drawn; the draw light of characters lit by their own
// light. The locator extras are in CharAddons.h.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct CharAnimPlayer;
struct CharModel;
struct GameObject;

// Draws the instance of animPlayer placed by `matrix` (whose rotation rows
// take those of the character's aligned object when it follows one), with
// the mirrored copy at mirrorMtx when given. With `ch` its type's draw hook
// is selected and the game's pre-draw hook runs; when drawn and shadowMtx is
// given the blob shadow is queued (QoRndrAddSprite) at the shadow point.
// Returns whether the instance was drawn (0 without an instance).
int32_t Char_DrawModel(CharModel* model, CharAnimPlayer* animPlayer, QoMtx* matrix,
                       const QoMtx* shadowMtx, const QoMtx* mirrorMtx, GameObject* ch);
// Poses the instance of animPlayer at `matrix` with the layer mask, writing
// the model's locator matrices into locatorMatrices (the character's pose);
// sets kCharState2Posed on ch. Returns whether it was posed.
int32_t Char_DrawAttached(CharModel* model, CharAnimPlayer* animPlayer, QoMtx* matrix,
                          QoMtx* locatorMatrices, GameObject* ch, uint32_t layerMask);
// As Char_DrawModel, with kCharModeInstance set while drawing; when not
// drawn and ch's locators were not posed, every locator of locatorOut (the
// ones the model has, at most kGameObjectLocators) becomes ch's world matrix
// moved to its centre and lowered by (foot offset + height) x draw scale x
// 0.5. Afterwards the instance's bounding sphere is kept for the next
// frame's culling.
int32_t Char_DrawInstance(CharModel* model, CharAnimPlayer* animPlayer, QoMtx* matrix,
                          const QoMtx* shadowMtx, const QoMtx* mirrorMtx, QoMtx* locatorOut,
                          GameObject* ch);

// The blob shadow of a drawn character (see the source for the conditions).
// Returns whether a sprite was offered to the queue.
int32_t Char_AddBlobShadow(GameObject* ch, const QoMtx* shadowMtx);

// The engine's draw light for the character: the point (65536, its centre's
// height, its ground height - 0.1), the colour 0x17000000 and both ranges
// 150 in a vehicle level, 30 otherwise; for null the point is (0, -0.25 x
// the game's light height, 0).
void Char_SetDrawLight(const GameObject* ch);

// What the character draws read of the level and the game.
struct CharShowSettings {
    int32_t blobShadowsOn;  // the game's blob-shadow switch
    int32_t vehicleLevel;   // the level is a vehicle level
    float lightHeight;      // the game's light height
    // Ground kinds (groundKind of the character) that forbid blob shadows,
    // bit n: kind n.
    uint32_t noShadowGround;
};
extern CharShowSettings CharShow_Settings;

// The hooks of the game's draw code: the selection of a type's draw hook and
// the pre-draw hook run before each instance draw (each may be null).
struct CharShowHooks {
    void (*selectTypeHook)(int32_t typeId);
    void (*preDraw)(GameObject* ch);
};
extern CharShowHooks CharShow_Hooks;

// Counts of the character draws, so that callers can see what a frame
// submitted.
struct CharShowCounters {
    int32_t models;        // Char_DrawModel calls that reached an instance
    int32_t attached;      // Char_DrawAttached poses
    int32_t instances;     // Char_DrawInstance calls that reached an instance
    int32_t shadows;       // blob shadows offered to the sprite queue
    int32_t locatorFills;  // locator arrays filled for undrawn instances
};
extern CharShowCounters CharShow_Counters;

void CharShowResetForTests();
