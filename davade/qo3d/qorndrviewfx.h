// What the effects manager asks of the renderer for a view's post effects:
// the viewport the renderer draws last with the registered draw callbacks
// (-1 while none is registered), and the two accumulation motion-blur
// amounts (0 to 1) that cutscenes set.
#pragma once

#include <cstdint>

int32_t QoRndrGetCallbackViewport();
void QoRndrSetCallbackViewport(int32_t view);

float QoPostGetCameraBlurAmount();
float QoPostGetCharacterBlurAmount();
// Each kept within 0 to 1 (a value that is not a number gives 0).
void QoPostSetBlurAmounts(float camera, float character);

void QoRndrViewFxResetForTests();
