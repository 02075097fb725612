/*
 * Draws a texture, or a pair of them, over the whole current target: each pass binds a shader
 * pair, sets its textures and constants, and ends in QoRndrDrawFullScreen. The target and, unless
 * a pass sets a preset, the render states come from the caller. Most passes empty their texture
 * stages afterwards, so that the input can become a target later without still being bound. The
 * release of a held texture at the end is separate from the drawing.
 */
#include "davade/qo3d/qopostcopy.h"

#include "davade/qo3d/qod3dapi.h"
#include "davade/qo3d/qodevicelayer.h"
#include "davade/qo3d/qopostblur.h"
#include "davade/qo3d/qopostdraw.h"
#include "davade/qo3d/qopoststate.h"
#include "davade/qo3d/qoshaderpair.h"
#include "davade/qo3d/qotex.h"
#include "davade/qo3d/qotexd3d.h"
#include "davade/qo3d/qotexmgr.h"
#include "shaders/postpasses.h"
#include "shaders/utilpasses.h"

namespace {

constexpr uint32_t kPostCopyDepthRegister = 175;
constexpr uint32_t kPostCopyFilterMask = 0x3FFu << 17;  // magnification, minification, mip
constexpr uint32_t kPostCopyPoint = 1;
constexpr uint32_t kPostCopyLinear = 2;

QoShaderPair* PostCopyPair(const unsigned char* pixel, size_t size) {
    using namespace qo_builtin;
    return QoShaderPairFromCode(postPlainVertex, sizeof postPlainVertex, pixel, size);
}

// Binds the texture on the stage, its descriptor applied when it differs
// from the one the stage has.
void PostCopyBind(QoTexture* texture, uint32_t stage) {
    // A null texture leaves the stage's descriptor as it is but still goes to QoRndrSetTexture, so
    // a missing input replaces whatever the stage had.
    if (texture) {
        const QoSamplerDesc d = {texture->samplerDesc[0], texture->samplerDesc[1]};
        const QoSamplerDesc& cached = QoRndrSamplerDescs[stage];
        if (cached.packed != d.packed || cached.border != d.border)
            QoRndrSetSamplerStates(stage, &d);
    }
    QoRndrSetTexture(texture, stage);
}

void PostCopyFiltered(QoTexture* texture, uint32_t stage) {
    // The new filters are written into the texture itself, so they outlast the pass and apply to
    // later bindings that use its descriptor.
    if (texture)
        texture->samplerDesc[0] = QoPostCopyFilters(texture, texture->samplerDesc[0]);
    PostCopyBind(texture, stage);
}

void PostCopyDepthModifiers(float a, float b) {
    const float v[4] = {a, b, 0.0f, 0.0f};
    // The count is in floats: four make the one register.
    QoRndrSetPSConstants(kPostCopyDepthRegister, v, 4);
}

}  // namespace

uint32_t QoPostCopyFilters(const QoTexture* texture, uint32_t packed) {
    const uint32_t f =
        texture && (texture->width != 0 || texture->height != 0) ? kPostCopyLinear : kPostCopyPoint;
    // For a sized texture both fields become 2, 0x40000 | 0x200000 = 0x240000; the remaining bits
    // of the mask stay 0.
    return (packed & ~kPostCopyFilterMask) | f << 17 | f << 20;
}

void QoPostWriteDepth(QoTexture* depth, float a, float b) {
    using namespace qo_builtin;
    QoShaderPairBind(PostCopyPair(utilDepthWritePixel, sizeof utilDepthWritePixel));
    PostCopyBind(depth, 5);
    PostCopyDepthModifiers(a, b);
    QoRndrSetColourWrite(1);
    QoRndrSetPassMode(1);
    QoRndrDrawFullScreen();
    // Only colour writes are put back; pass preset 1 is still set on return.
    QoRndrSetColourWrite(0);
}

void QoPostCopyTexture(QoTexture* texture) {
    QoShaderPairBind(QoPostCopyShader(1, 0));
    // The one-tap copy's tap, scale and tint: the texel as it is.
    const float tap[4] = {0.0f, 0.0f, 1.0f, 0.0f};
    const float scaleBias[4] = {1.0f, 1.0f, 0.0f, 0.0f};
    const float tint[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    QoRndrSetVSConstants(160, tap, 4);
    QoRndrSetVSConstants(173, scaleBias, 4);
    QoRndrSetPSConstants(30, tint, 4);
    PostCopyFiltered(texture, 0);
    QoRndrDrawFullScreen();
    QoRndrSetTexture(nullptr, 0);
}

void QoPostDepthFromTexture(QoTexture* depth) {
    using namespace qo_builtin;
    QoShaderPairBind(PostCopyPair(utilDepthWritePixel, sizeof utilDepthWritePixel));
    PostCopyFiltered(depth, 5);
    PostCopyDepthModifiers(1.0f, 0.0f);
    QoRndrDrawFullScreen();
    QoRndrSetTexture(nullptr, 5);
}

void QoPostDepthAndColour(QoTexture* colour, QoTexture* depth) {
    using namespace qo_builtin;
    QoShaderPairBind(PostCopyPair(utilColourDepthPixel, sizeof utilColourDepthPixel));
    PostCopyFiltered(colour, 0);
    PostCopyFiltered(depth, 5);
    PostCopyDepthModifiers(1.0f, 0.0f);
    QoRndrSetPassMode(1);
    QoRndrDrawFullScreen();
    QoRndrSetPassMode(0);
    QoRndrSetTexture(nullptr, 0);
    QoRndrSetTexture(nullptr, 5);
}

void QoPostCombineTwo(QoTexture* a, QoTexture* b) {
    using namespace qo_builtin;
    QoShaderPairBind(PostCopyPair(utilTwoInputPixel, sizeof utilTwoInputPixel));
    PostCopyBind(a, 0);
    PostCopyBind(b, 1);
    QoRndrDrawFullScreen();
    QoRndrSetTexture(nullptr, 0);
    QoRndrSetTexture(nullptr, 1);
}

void QoPostClearTargets(uint32_t flags, uint32_t colour, float depth) {
    QoRndrClear(flags, colour, depth, nullptr, 0);
}

int32_t QoRndrTextureRelease(QoTextureHoldRecord* record) {
    if (!record || !record->texture)
        return 0;
    QoTexture* t = record->texture;
    t->flags &= ~uint32_t(kQoTexFlagInUse);
    QoTexReleaseD3D(t);
    // The slot goes last, since the device release still needs the texture record. With bit 0 set
    // the slot stays taken, without device objects.
    if (!(record->flags & 1))
        QoTexRelease(t);
    return 1;
}
