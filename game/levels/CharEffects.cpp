/*
 * Draws a flat polygon spanned by a character's joints. CharEffects_DrawCharacter picks the joints
 * and the material, then CharEffects_DrawJointPolygon gathers the points and hands them to the
 * installed drawer. The materials start zeroed, so CharEffects_InitMaterials has to run before the
 * first draw.
 */
#include "game/levels/CharEffects.h"

#include "davade/qo3d/qomtl.h"
#include "dovidaz/charsys/CharInst.h"
#include "game/characters/CharTypeData.h"
#include "game/characters/gameobject.h"

constinit QoMaterial CharEffects_PlainMaterial = {};
constinit QoMaterial CharEffects_TexturedMaterial = {};
constinit uint32_t CharEffects_Colour = 0xFFFFFFFFu;
constinit int32_t CharEffects_Textured = 0;
constinit CharEffectsTextureFn CharEffects_ModelTexture = nullptr;
constinit CharEffectsPolygonFn CharEffects_PolygonDrawer = nullptr;

namespace {

constexpr uint8_t kCharEffectsBlend = 0x2;  // the blend byte both materials start with

void CharEffects_initMaterial(QoMaterial* m) {
    *m = QoMaterial{};
    // The reset above also drops a texture handle left by an earlier character.
    m->r = m->g = m->b = 1.0f;
    m->alpha = 1.0f;
    m->blendByte = kCharEffectsBlend;
}

}  // namespace

void CharEffects_InitMaterials() {
    CharEffects_initMaterial(&CharEffects_PlainMaterial);
    CharEffects_initMaterial(&CharEffects_TexturedMaterial);
}

int32_t CharEffects_DrawJointPolygon(const CharTypeData* type, const QoMtx* joints,
                                     QoMaterial* material, int32_t jointCount) {
    if (!type || !joints || jointCount < 1)
        return 0;
    QoVec points[4];
    int8_t used[4];
    int32_t n = 0;
    // Both arrays hold four entries, so the type's joint list must not grow beyond that. With
    // joints 4, 7, 4, 9 and a jointCount of 12 the second 4 is skipped and a triangle remains;
    // with a jointCount of 9 joint 9 goes too, and two points draw nothing.
    for (const int8_t joint : type->polygonJoints) {
        bool repeated = false;
        for (int32_t k = 0; k < n; ++k)
            repeated = repeated || used[k] == joint;
        if (joint < 0 || joint >= jointCount || repeated)
            continue;
        used[n] = joint;
        points[n++] = {joints[joint].m[3][0], joints[joint].m[3][1], joints[joint].m[3][2]};
    }
    if (n < 3)
        return 0;
    if (CharEffects_PolygonDrawer)
        CharEffects_PolygonDrawer(points, n, 3, 10, 10, CharEffects_Colour,
                                  material ? material : &CharEffects_PlainMaterial, -1, 0, 0, 0);
    // The count comes back even when no drawer is installed.
    return n;
}

int32_t CharEffects_DrawCharacter(const GameObject* character) {
    const CharTypeData* type = character ? CharType_Data(character->type) : nullptr;
    const CharInst* inst = character ? character->charInst : nullptr;
    // A first joint of -1 marks a type without a polygon, whatever the later entries hold.
    if (!type || type->polygonJoints[0] == -1 || !inst)
        return 0;
    // Left null, this makes CharEffects_DrawJointPolygon use the plain material.
    QoMaterial* material = nullptr;
    if (CharEffects_Textured) {
        const int32_t texture =
            CharEffects_ModelTexture ? CharEffects_ModelTexture(character->model) : 0;
        if (texture)
            CharEffects_TexturedMaterial.textureHandle = texture;
        material = &CharEffects_TexturedMaterial;
    }
    return CharEffects_DrawJointPolygon(type, inst->joints, material, inst->jointCount);
}

void CharEffectsResetForTests() {
    CharEffects_InitMaterials();
    CharEffects_Colour = 0xFFFFFFFFu;
    CharEffects_Textured = 0;
    CharEffects_ModelTexture = nullptr;
    CharEffects_PolygonDrawer = nullptr;
}
