/*
 * Draws a level's models by number and prints marker text over characters. Model numbers pass
 * through LevelModel_Remap first, so a replacement set once affects the presence test and both
 * draws alike. The replacement table is shared by all levels, and its entries stay until they are
 * set again or reset.
 */
#include "game/maths/numberedmodels.h"

#include "dovidaz/GUI/WorldLabels.h"
#include "game/characters/gameobject.h"
#include "game/flow/gameflow.h"
#include "game/maths/gamedraw.h"
#include "game/maths/gamemtx.h"

namespace {

struct NumberedModelsReplacement {
    int16_t replacement = -1;  // -1 none
    uint8_t use = 0;
};
constinit NumberedModelsReplacement g_numberedModelsReplace[kLevelModelReplacements] = {};

}  // namespace

int32_t LevelModel_Remap(int32_t id) {
    if (id < 0)
        return -1;
    if (id < kLevelModelReplacements) {
        // The remap is a single step: with 5 replaced by 9 and 9 by 12, model 5 gives 9. Numbers
        // past the table come back unchanged.
        const NumberedModelsReplacement& r = g_numberedModelsReplace[id];
        if (r.use && r.replacement >= 0)
            return r.replacement;
    }
    return id;
}

void LevelModel_SetReplacement(int32_t id, int32_t replacement, int32_t use) {
    if (id < 0 || id >= kLevelModelReplacements)
        return;
    // Any negative replacement is stored as -1. Clearing use keeps the stored number but makes the
    // remap ignore it.
    g_numberedModelsReplace[id].replacement = int16_t(replacement < 0 ? -1 : replacement);
    g_numberedModelsReplace[id].use = use ? 1 : 0;
}

bool LevelModel_Has(int32_t id) {
    const int32_t index = LevelModel_Remap(id);
    return index >= 0 && GameDraw_Special(WorldInfo_Current, index, nullptr) != nullptr;
}

int32_t LevelModel_Draw(int32_t list, int32_t id, const QoMtx* matrix) {
    if (list != 0 || !matrix)
        return 0;
    const int32_t index = LevelModel_Remap(id);
    if (index < 0)
        return 0;
    // This looks in the current world, while Model_DrawAt draws from the level it is given.
    const QoHSpecial* special = GameDraw_Special(WorldInfo_Current, index, nullptr);
    return special ? GameDraw.specialDraw(special, matrix, nullptr) : 0;
}

int32_t Model_DrawAt(const WorldInfo* level, int32_t id, const QoVec* point, int32_t ax, int32_t ay,
                     int32_t az, float sx, float sy, float sz, int32_t flags) {
    const int32_t index = LevelModel_Remap(id);
    if (!level || index < 0)
        return 0;
    return DrawSpecialTransformed(level, index, point, ax, ay, az, sx, sy, sz, flags);
}

void Char_DrawMarkerText(GameObject* ch, const char* text, uint32_t colour, int32_t font,
                         float scale, float yOffset) {
    if (!ch || !text)
        return;
    // The offset grows with the character's scale: a y of 10, a scale of 2 and a topOffset of 1.5
    // put the text at 13. The matrix carries this point, so the print position stays at 0 and
    // yOffset is measured from it.
    const QoVec top = {ch->pos.x, ch->pos.y + ch->scale * ch->topOffset, ch->pos.z};
    QoMtx m;
    MtxBillboardY(&m, &top);
    // The game's font number selects nothing yet: the layer's 3-D font prints.
    (void)font;
    GameText_Print3D(nullptr, text, 0.0f, 0.0f, yOffset, scale, scale, 0, colour, &m, 0);
}

void NumberedModelsResetForTests() {
    for (NumberedModelsReplacement& r : g_numberedModelsReplace)
        r = {-1, 0};
}
