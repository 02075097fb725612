/*
 * Counts model draws and keeps the arguments of the latest one in a single shared record. Plain
 * and tinted draws go through the same helper and differ just in the counter they raise.
 */
#include "game/characters/CharRecords.h"

#include "game/characters/gameobject.h"

constinit QoVec Char_MessageAnchorBase = {0.0f, 0.0f, 0.0f};
constinit CharModelDrawRecord g_charModelDraws = {};

namespace {

int32_t CharRecords_draw(CharModel* model, int32_t options, const QoMtx* matrix,
                         const QoMtx* mirror, int32_t* counter) {
    // A refused draw leaves the counters and the last recorded arguments as they were.
    if (!model || !matrix)
        return 0;
    CharModelDrawRecord& r = g_charModelDraws;
    ++*counter;
    r.model = model;
    r.options = options;
    r.matrix = *matrix;
    r.mirrored = mirror != nullptr;
    // Without a mirror the previous matrix stays in the record, so r.mirror counts just while
    // r.mirrored is true.
    if (mirror)
        r.mirror = *mirror;
    return 1;
}

}  // namespace

int32_t Char_DrawModel(CharModel* model, int32_t options, const QoMtx* matrix, void*,
                       const QoMtx* mirror, int32_t, void*) {
    return CharRecords_draw(model, options, matrix, mirror, &g_charModelDraws.plain);
}

int32_t Char_DrawModelTinted(CharModel* model, int32_t options, const QoMtx* matrix, void*,
                             const QoMtx* mirror, int32_t, void*) {
    return CharRecords_draw(model, options, matrix, mirror, &g_charModelDraws.tinted);
}

void Char_GetMessageAnchor(const GameObject* character, QoVec* out, float lift) {
    ++g_charModelDraws.anchors;
    if (!out)
        return;
    *out = character ? Char_MessageAnchorBase : QoVec{0.0f, 0.0f, 0.0f};
    // The lift is added for a null character too: a lift of 0.5 then answers (0, 0.5, 0).
    out->y += lift;
}

void CharRecordsResetForTests() {
    GameObjectsResetForTests();
    Char_MessageAnchorBase = {0.0f, 0.0f, 0.0f};
    g_charModelDraws = {};
}
