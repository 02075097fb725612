// The level's numbered models: the entries of the current world's special
// table (WorldInfo::specials) drawn by their number with a matrix or at a
// point, and a short text drawn above a character.
//
// A model is there when its table entry is present and its special has an
// instance (GameDraw_Special); the draws go through GameDraw (gamedraw.h),
// so tests can record them.
#pragma once

#include "davade/qomath/qotypes.h"

#include <cstdint>

struct GameObject;
struct WorldInfo;

// The entry of the current world's model list that stands for model `id`:
// the id itself, or its replacement when one is set for it and the level's
// flag byte for the entry asks for it (LevelModel_SetReplacement). -1 for an
// id below 0.
int32_t LevelModel_Remap(int32_t id);
// Replacement of model `id` by `replacement` (-1: none) while `use` is set;
// ids 0 to kLevelModelReplacements - 1.
constexpr int32_t kLevelModelReplacements = 512;
void LevelModel_SetReplacement(int32_t id, int32_t replacement, int32_t use);
// True when the current world has model `id` (after the remap).
bool LevelModel_Has(int32_t id);
// Draws model `id` of list `list` (0: the level's; other lists are not
// kept, nothing is drawn) with the matrix. Returns the draw's result, 0 when
// the model is not there or the matrix is null.
int32_t LevelModel_Draw(int32_t list, int32_t id, const QoMtx* matrix);

// Model `id` of the level drawn at `point`, turned about X, Y and Z by the
// three angles and scaled by (sx, sy, sz); flags are passed on as the
// rotation order (0: X Y Z). Returns the draw's result; 0 when the model is
// not there or every scale is 0.
int32_t Model_DrawAt(const WorldInfo* level, int32_t id, const QoVec* point, int32_t ax, int32_t ay,
                     int32_t az, float sx, float sy, float sz, int32_t flags);

// A short text drawn above the character (GameText_Print3D): at its top
// point, upright and facing the camera, in font `font`, both scales `scale`,
// the colour word (alpha in the top byte) and the text's baseline moved by
// `yOffset`. Nothing for a null character or text.
void Char_DrawMarkerText(GameObject* ch, const char* text, uint32_t colour, int32_t font,
                         float scale, float yOffset);

void NumberedModelsResetForTests();
