/*
 * Plain file-level state behind getters: the blur setter limits its amounts before storing them,
 * so readers get them back unchecked.
 */
#include "davade/qo3d/qorndrviewfx.h"

namespace {

constinit int32_t g_qoRndrCallbackViewport = -1;
constinit float g_qoPostCameraBlur = 0.0f;
constinit float g_qoPostCharacterBlur = 0.0f;

// NaN fails the first comparison and so gives 0; 1.7 gives 1 and -0.2 gives 0.
float QoRndrViewFx_unit(float v) { return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f; }

}  // namespace

int32_t QoRndrGetCallbackViewport() { return g_qoRndrCallbackViewport; }
void QoRndrSetCallbackViewport(int32_t view) { g_qoRndrCallbackViewport = view; }

float QoPostGetCameraBlurAmount() { return g_qoPostCameraBlur; }
float QoPostGetCharacterBlurAmount() { return g_qoPostCharacterBlur; }

void QoPostSetBlurAmounts(float camera, float character) {
    g_qoPostCameraBlur = QoRndrViewFx_unit(camera);
    g_qoPostCharacterBlur = QoRndrViewFx_unit(character);
}

void QoRndrViewFxResetForTests() {
    g_qoRndrCallbackViewport = -1;
    g_qoPostCameraBlur = g_qoPostCharacterBlur = 0.0f;
}
