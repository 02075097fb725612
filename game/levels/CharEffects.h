// The joint polygon: a flat polygon drawn between up to four joints of a
// character (its type names them), in the effect colour, with a plain
// material or one textured per character.
#pragma once

#include <cstdint>

#include "davade/qomath/qotypes.h"

struct CharTypeData;
struct CharModel;
struct GameObject;
struct QoMaterial;

// The two materials: the plain one (colour 1, 1, 1, alpha 1, fixed blend)
// and the one whose texture is set per character.
extern QoMaterial CharEffects_PlainMaterial;
extern QoMaterial CharEffects_TexturedMaterial;
void CharEffects_InitMaterials();

// The effect colour (0xAARRGGBB) and the game's textured-effect switch.
extern uint32_t CharEffects_Colour;
extern int32_t CharEffects_Textured;
// The texture of the character model's part of kind 5 (0 none); null: none.
using CharEffectsTextureFn = int32_t (*)(const CharModel* model);
extern CharEffectsTextureFn CharEffects_ModelTexture;

// The polygon primitive drawer: (points, count, 3, 10, 10, colour, material,
// -1, 0, 0, 0). Null: nothing is drawn (the engine has no filled polygon
// primitive yet).
using CharEffectsPolygonFn = void (*)(const QoVec* points, int32_t count, int32_t a, int32_t b,
                                      int32_t c, uint32_t colour, QoMaterial* material, int32_t d,
                                      int32_t e, int32_t f, int32_t g);
extern CharEffectsPolygonFn CharEffects_PolygonDrawer;

// Draws the polygon through the translations of the type's joints (in
// order; -1, repeated joints and joints at or above jointCount skipped)
// among jointCount joint matrices: nothing for a null type or joints, a
// count below 1 or fewer than three joints. A null material is the plain
// one. Returns the number of points drawn (0 for none).
int32_t CharEffects_DrawJointPolygon(const CharTypeData* type, const QoMtx* joints,
                                     QoMaterial* material, int32_t jointCount);
// The polygon of a character whose type has a first joint, with its
// instance's joints; with the textured switch set the textured material,
// given the texture of the character's model first.
int32_t CharEffects_DrawCharacter(const GameObject* character);

void CharEffectsResetForTests();
