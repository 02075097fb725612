// The physics debug-drawing entry points that gameplay, character and effect
// code call. The library draws nothing through them: each does nothing.
#pragma once

#include "physics/collision/pholmmaths.h"

#include "davade/qomath/qotypes.h"

#include <cstdint>

// Colours are ARGB words (0xFFFF0000 opaque red).
void PholmDebugLine(const QoVec& from, const QoVec& to, uint32_t colour);
void PholmDebugPoint(const QoVec& position, float size, uint32_t colour);
void PholmDebugMarker(const QoVec& position, float size, uint32_t colour);
void PholmDebugScreenText(float x, float y, const char* text, float scale, uint32_t colour);
void PholmDebugWorldText(const QoVec& position, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
void PholmDebugReportHook(void* report);

// Whether a world box lies in the current view within `range` metres; the
// engine has no view test yet, so every box counts as in view.
bool PholmDebugBoxInView(const PholmVec& min, const PholmVec& max, float range);
