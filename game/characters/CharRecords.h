// What drawing and framework helpers use of the player characters before the
// character code exists (the array of character records itself is in
// GameObjects.h): the character model draws (plain and tinted, with an
// optional mirrored copy) and the point above a character where floating messages start. The draws
// are counted with their arguments, so that callers can be checked.
#pragma once

#include "davade/qomath/qotypes.h"
#include "game/characters/GameObjects.h"

#include <cstdint>

struct CharModel;
struct GameObject;

// Draws a character model placed by `matrix`, with a mirrored copy when
// `mirror` is given. The fourth and last arguments are passed as null.
// Returns 1 (0 without a model or matrix).
int32_t Char_DrawModel(CharModel* model, int32_t options, const QoMtx* matrix, void* a,
                       const QoMtx* mirror, int32_t extra, void* b);
// The same while the global tint is on.
int32_t Char_DrawModelTinted(CharModel* model, int32_t options, const QoMtx* matrix, void* a,
                             const QoMtx* mirror, int32_t extra, void* b);
// The point above the character where its floating messages start, `lift`
// above its body (the origin for a null character).
void Char_GetMessageAnchor(const GameObject* character, QoVec* out, float lift);
// The anchor the stand-in answers (before its lift).
extern QoVec Char_MessageAnchorBase;

struct CharModelDrawRecord {
    int32_t plain;
    int32_t tinted;
    CharModel* model;
    int32_t options;
    QoMtx matrix;
    bool mirrored;
    QoMtx mirror;
    int32_t anchors;  // Char_GetMessageAnchor calls
};
extern CharModelDrawRecord g_charModelDraws;

void CharRecordsResetForTests();
