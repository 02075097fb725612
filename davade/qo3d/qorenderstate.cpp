/*
 * Holds the renderer's current state in one record and copies parts of it into the frame's render
 * buffer on request. Setters store their values, raise the change counters and null the matching
 * snapshot pointer, so that a copy of older values is not taken for current. The QoRndrSnap
 * functions read a state or table and return a new buffer copy, or null when there is no room;
 * they do not store that pointer in the record. Blob shadows gather in a separate fixed list,
 * counted per view as well.
 */
#include "davade/qo3d/qorenderstate.h"

#include "davade/qo3d/qocamera.h"
#include "davade/qo3d/qodrawcmd.h"
#include "davade/qo3d/qorenderbuffer.h"
#include "davade/qo3d/qoview.h"
#include "davade/qomath/qomtx.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// All zero except full fade alpha and a white tint. The reset for tests assigns the same constant,
// so both starts agree.
constexpr QoRndrStateRecord kRenderStateStart = [] {
    QoRndrStateRecord r{};
    r.fadeAlpha = 1.0f;
    r.tintColour[0] = r.tintColour[1] = r.tintColour[2] = 1.0f;
    return r;
}();

// A null source leaves the destination as it was, which makes the vector arguments of the setters
// optional.
void RenderStateCopy3(float* to, const float* from) {
    if (from)
        std::memcpy(to, from, 3 * sizeof(float));
}

// The 16-bit count wraps from 65535 to 0, so it can show that the fog changed but not which of two
// values is newer.
void RenderStateFogChanged(QoRndrStateRecord& r, int32_t by) {
    r.changeCount += 1;
    r.fogChangeCount = uint16_t(r.fogChangeCount + by);
    r.fogSnapshot = nullptr;
}

// `size` bytes at the 16-aligned cursor in an accounting block of category
// 0, filled by `fill`; null when the half has no room.
template <typename Fill>
void* RenderStateSnap(uint32_t size, Fill fill) {
    // The block opens before the allocation so that its bytes are counted, and closes on failure
    // too, which keeps the pairs matched. The fill must write the whole area, since the memory is
    // not cleared.
    QoRndrFrameBufBeginBlock(0);
    void* p = QoRenderBufferAlloc(size, 16);
    if (p)
        fill(static_cast<uint8_t*>(p));
    QoRndrFrameBufEndBlock();
    return p;
}

void RenderStateHookNothing(void*) {}
void RenderStateHookSetWord(int32_t word) { QoRndrHookWord = word; }
void RenderStateHookSetObject(void* object) { QoRndrHookObject = object; }

}  // namespace

constinit float QoBrightness = 1.0f;
constinit uint8_t QoMtlSetupSwitches[kQoMtlSetupSwitchCount] = {};
constinit uint8_t QoRndrStartUpPending = 1;
constinit QoRndrStateRecord QoRndrStateRec = kRenderStateStart;
constinit QoShadowBlobState QoShadowBlobs = {};
// The first two hooks ignore their argument; the other two only keep theirs in QoRndrHookWord and
// QoRndrHookObject.
constinit QoRndrHooks QoRndrDefaultHooks = {RenderStateHookNothing, RenderStateHookNothing,
                                            RenderStateHookSetWord, RenderStateHookSetObject};
constinit int32_t QoRndrHookWord = 0;
constinit void* QoRndrHookObject = nullptr;

void QoRenderStateSetup(int32_t, int32_t) {}

void QoRndrCreateDefaultMaterial() {}

// Until this runs, switch 0 is off like the rest, because the array starts as zeros.
void QoMtlSetupSwitchesInit() {
    std::memset(QoMtlSetupSwitches, 0, sizeof QoMtlSetupSwitches);
    QoMtlSetupSwitches[0] = 1;
}

QoRndrStateRecord* QoRndrStateGet() { return &QoRndrStateRec; }

// Every setter that touches ambient, light or specular values ends here, after its writes.
void QoRndrStateLightsChanged() {
    QoRndrStateRecord& r = QoRndrStateRec;
    r.changeCount += 1;
    r.lightingChangeCount = uint16_t(r.lightingChangeCount + 1);
    r.lightsSnapshot = nullptr;
}

// ---------------------------------------------------------------------------
// Setters

int32_t QoLightSetAmbient(const float* colour) {
    QoRndrStateRecord& r = QoRndrStateRec;
    RenderStateCopy3(r.ambient, colour);
    // Counted as a change even when the colour was null and nothing was copied.
    QoRndrStateLightsChanged();
    return 1;
}

int32_t QoRndrSetSpecularFrame(const float* a, const float* matrix, const float* b) {
    QoRndrStateRecord& r = QoRndrStateRec;
    if (matrix)
        std::memcpy(r.specularMatrix, matrix, sizeof r.specularMatrix);
    RenderStateCopy3(r.specularVector1, b);
    // The order is crossed: the first argument goes to vector 2 and the last to vector 1.
    // QoRndrSnapLights carries only vector 1.
    RenderStateCopy3(r.specularVector2, a);
    QoRndrStateLightsChanged();
    return 1;
}

int32_t QoRndrCopyCamera() {
    QoRndrStateRecord& r = QoRndrStateRec;
    // Without a current camera the old matrices and parameters stay, yet the counters still rise
    // and the snapshot is still dropped.
    if (const QoCamera* c = QoCameraCurrent) {
        std::memcpy(r.viewMatrix, &c->view, sizeof r.viewMatrix);
        std::memcpy(r.projMatrix, &c->proj, sizeof r.projMatrix);
        r.cameraCopied = 1;
        const float params[8] = {c->fov,     c->ortho,        c->aspect,      c->nearclip,
                                 c->farclip, c->nearOverride, c->farOverride, 0.0f};
        std::memcpy(r.cameraParams, params, sizeof params);
        // Only the two scale terms and the x and y translation of the screen matrix are kept.
        const float screen[4] = {c->screen.m[0][0], c->screen.m[1][1], c->screen.m[3][0],
                                 c->screen.m[3][1]};
        std::memcpy(r.screenParams, screen, sizeof screen);
    }
    r.changeCount += 1;
    r.viewChangeCount = uint16_t(r.viewChangeCount + 1);
    r.cameraSnapshot = nullptr;
    return 1;
}

int32_t QoRndrSetGlobalFade(uint8_t fadeMode, uint8_t tintMode, float alpha,
                            const float* tintColour) {
    QoRndrStateRecord& r = QoRndrStateRec;
    r.fadeMode = fadeMode;
    r.tintMode = tintMode;
    // Stored even when the mode is 0; QoRndrSnapFade decides whether it counts.
    r.fadeAlpha = alpha;
    RenderStateCopy3(r.tintColour, tintColour);
    r.changeCount += 1;
    r.fadeChangeCount = uint16_t(r.fadeChangeCount + 1);
    r.fadeSnapshot = nullptr;
    return 1;
}

void QoRndrSetFogParams(float start, float end, uint32_t colour, float, float, float, float extra1,
                        float extra2, float extra3) {
    QoRndrStateRecord& r = QoRndrStateRec;
    r.fogStart = start;
    r.fogEnd = end;
    r.fogColour = colour;
    r.fogExtra[0] = extra1;
    r.fogExtra[1] = extra2;
    r.fogExtra[2] = extra3;
    r.fogEnable = 1;
    // This path moves the fog count by 2 and also the view count, whereas QoLightingSetCurrent
    // moves the fog count by 1 and leaves the view count alone.
    RenderStateFogChanged(r, 2);
    r.viewChangeCount = uint16_t(r.viewChangeCount + 1);
}

// Lights and fog are independent, and a null one keeps its present values. With both given,
// changeCount rises by 2. Specular vector 2 is not part of the light set and stays.
void QoLightingSetCurrent(const QoLightSetRecord* lights, const QoFogRecord* fog) {
    QoRndrStateRecord& r = QoRndrStateRec;
    if (lights) {
        RenderStateCopy3(r.ambient, lights->ambient);
        for (int i = 0; i < 3; ++i) {
            RenderStateCopy3(r.lightColours[i], lights->colours[i]);
            RenderStateCopy3(r.lightDirections[i], lights->directions[i]);
        }
        std::memcpy(r.specularMatrix, lights->specularMatrix, sizeof r.specularMatrix);
        RenderStateCopy3(r.specularVector1, lights->specular);
        QoRndrStateLightsChanged();
    }
    if (fog) {
        r.fogEnable = fog->enable;
        r.fogColour = fog->colour;
        r.fogStart = fog->start;
        r.fogEnd = fog->end;
        RenderStateCopy3(r.fogExtra, fog->extra);
        RenderStateFogChanged(r, 1);
    }
}

// ---------------------------------------------------------------------------
// Snapshots

const QoLightSetRecord* QoRndrSnapLights(const QoRndrStateRecord* state) {
    if (!state)
        return nullptr;
    void* p = RenderStateSnap(sizeof(QoLightSetRecord), [state](uint8_t* at) {
        QoLightSetRecord l{};  // the unused bytes as zeros
        RenderStateCopy3(l.ambient, state->ambient);
        // Brightness is the weighted sum of the largest value per channel, not the brightest
        // single light. Colours (1, 0, 0), (0, 0.5, 0) and black give the maxima (1, 0.5, 0) and
        // 0.3 + 0.295 = 0.595. Starting from light 0 instead of zero keeps the maximum right for
        // negative colours.
        float top[3] = {};
        for (int i = 0; i < 3; ++i) {
            for (int c = 0; c < 3; ++c) {
                l.colours[i][c] = state->lightColours[i][c];
                l.directions[i][c] = state->lightDirections[i][c];
                top[c] = i == 0 ? state->lightColours[0][c] : std::max(top[c], l.colours[i][c]);
            }
            l.colours[i][3] = 1.0f;
            l.directions[i][3] = 1.0f;
        }
        l.brightness = 0.3f * top[0] + 0.59f * top[1] + 0.11f * top[2];
        std::memcpy(l.specularMatrix, state->specularMatrix, sizeof l.specularMatrix);
        RenderStateCopy3(l.specular, state->specularVector1);
        std::memcpy(at, &l, sizeof l);
    });
    return static_cast<const QoLightSetRecord*>(p);
}

const void* QoRndrSnapCamera(const QoRndrStateRecord* state) {
    if (!state)
        return nullptr;
    return RenderStateSnap(sizeof(QoDrawViewRecord), [state](uint8_t* at) {
        // Placement new makes a zeroed record in the raw buffer memory before the fields are
        // filled.
        auto* v = new (at) QoDrawViewRecord{};
        QoMtx view, proj;
        std::memcpy(&view, state->viewMatrix, sizeof view);
        std::memcpy(&proj, state->projMatrix, sizeof proj);
        QoRndrViewRecordFill(v, &view, &proj);
        // The viewport comes from the global viewport state at the time of the call, not from the
        // state passed in.
        std::memcpy(v->viewport, QoRndrViewportState.requested, sizeof v->viewport);
        QoMtx inverse;
        QoMtxSetIdentity(&inverse);
        // The camera position is the translation row of the inverse view: an unrotated view that
        // shifts by (0, 0, -5) gives (0, 0, 5). A zero w is replaced by 1 so that the division
        // stays defined.
        QoMtxInv(&inverse, &view);
        const float w = inverse.m[3][3] != 0.0f ? inverse.m[3][3] : 1.0f;
        v->cameraPos = {inverse.m[3][0] / w, inverse.m[3][1] / w, inverse.m[3][2] / w, 1.0f};
    });
}

const QoFadeRecord* QoRndrSnapFade(const QoRndrStateRecord* state) {
    if (!state)
        return nullptr;
    void* p = RenderStateSnap(sizeof(QoFadeRecord), [state](uint8_t* at) {
        // A mode that is off writes neutral values: with fadeMode 0 a stored alpha of 0.25 goes
        // out as 1.0, and without tint the colour is white.
        const bool tint = state->tintMode != 0;
        const QoFadeRecord f = {state->fadeMode, state->fadeMode ? state->fadeAlpha : 1.0f,
                                tint ? state->tintColour[0] : 1.0f,
                                tint ? state->tintColour[1] : 1.0f,
                                tint ? state->tintColour[2] : 1.0f};
        std::memcpy(at, &f, sizeof f);
    });
    return static_cast<const QoFadeRecord*>(p);
}

const QoFogRecord* QoRndrSnapFog(const QoRndrStateRecord* state) {
    if (!state)
        return nullptr;
    const bool on = state->fogEnable != 0;
    // The copy stops before the spare field. With fog off just the first four bytes are allocated,
    // so a reader must test enable before it touches any other field.
    constexpr uint32_t kFull = offsetof(QoFogRecord, spare);
    static_assert(kFull == 28);
    void* p = RenderStateSnap(on ? kFull : 4u, [state, on](uint8_t* at) {
        QoFogRecord f{};
        f.enable = state->fogEnable;
        if (on) {
            f.colour = state->fogColour;
            f.start = state->fogStart;
            f.end = state->fogEnd;
            RenderStateCopy3(f.extra, state->fogExtra);
        }
        std::memcpy(at, &f, on ? kFull : 4u);
    });
    return static_cast<const QoFogRecord*>(p);
}

const void* QoRndrSnapByteTable(const QoRndrByteTable* table) {
    // An empty table is accepted, even without bytes, and yields the 8-byte header alone.
    if (!table || table->count < 0 || (table->count > 0 && !table->bytes))
        return nullptr;
    // Rounded up to whole groups of four floats, the extra ones zero: 5 bytes become 8 floats and
    // 8 + 32 = 40 bytes. The 64-bit sum lets the size test below catch a count whose size would
    // wrap in 32 bits.
    const uint64_t floats = (uint64_t(table->count) + 3) & ~uint64_t(3);
    const uint64_t size = 8 + floats * 4;
    if (size > UINT32_MAX)
        return nullptr;
    return RenderStateSnap(uint32_t(size), [table, floats](uint8_t* at) {
        std::memcpy(at, &table->count, 4);
        std::memcpy(at + 4, &table->word, 4);
        float* values = reinterpret_cast<float*>(at + 8);
        for (uint64_t i = 0; i < floats; ++i)
            values[i] = i < uint64_t(table->count) ? float(table->bytes[i]) : 0.0f;
    });
}

const void* QoRndrSnapVec4Table(const QoConstArrayRecord* table) {
    // Unlike the byte table, an empty table gives null here.
    if (!table || table->count <= 0 || !table->values)
        return nullptr;
    const uint64_t size = 4 + uint64_t(table->count) * 16;
    if (size > UINT32_MAX)
        return nullptr;
    return RenderStateSnap(uint32_t(size), [table](uint8_t* at) {
        std::memcpy(at, &table->count, 4);
        // The vectors follow the 4-byte count directly, so they are not 16-byte aligned. Three of
        // them take 4 + 48 = 52 bytes.
        std::memcpy(at + 4, table->values, size_t(table->count) * 16);
    });
}

// ---------------------------------------------------------------------------
// Blob shadows, screen parameters, float pairs

uint32_t QoShadowSetBlobParams(const float* offset, uint32_t colour, float size1, float size2) {
    QoShadowBlobState& b = QoShadowBlobs;
    RenderStateCopy3(b.offset, offset);
    b.size1 = size1;
    b.size2 = size2;
    // Doubling an alpha of 128 or more would wrap round to a faint one.
    const uint32_t alpha = std::min<uint32_t>((colour >> 24) * 2, 255u);
    // Colour channels are halved while alpha is doubled; the mask removes the bit each channel
    // would pass to its neighbour. 0x40FF8040 becomes 0x807F4020, and the function returns the
    // undoubled alpha bits, 0x40000000.
    b.colour = (alpha << 24) | ((colour >> 1) & 0x007F7F7Fu);
    return colour & 0xFF000000u;
}

void QoShadowRecordBlob(const float* matrix, uint32_t word0, uint32_t word1, uint32_t word2,
                        uint8_t byte0, uint8_t byte1, uint8_t byte2) {
    QoShadowBlobState& b = QoShadowBlobs;
    // A full list drops the blob without a report, and neither the serial nor the view's count
    // moves.
    if (b.count < 0 || b.count >= kQoShadowBlobs)
        return;
    QoShadowBlobRecord& r = b.blobs[b.count++];
    r.words[0] = word0;
    r.words[1] = word1;
    r.words[2] = word2;
    // Offset, alpha and sizes are copied from the last QoShadowSetBlobParams, so that call must
    // come first; later changes do not reach blobs already recorded.
    std::memcpy(r.offset, b.offset, sizeof r.offset);
    r.alpha = b.colour >> 24;
    r.size1 = b.size1;
    r.size2 = b.size2;
    r.bytes[0] = byte0;
    r.bytes[1] = byte1;
    r.bytes[2] = byte2;
    r.serial = b.serial++;
    if (matrix)
        std::memcpy(r.matrix, matrix, sizeof r.matrix);
    else
        std::memset(r.matrix, 0, sizeof r.matrix);
    // With no valid current view the blob is still recorded, only not counted for a view.
    if (QoViewCurrentIndex >= 0 && QoViewCurrentIndex < kQoViews)
        ++QoViews[QoViewCurrentIndex].blobShadows;
}

// The blob parameters and the serial survive, so serials go on rising across clears.
void QoShadowBlobsClear() {
    QoShadowBlobs.count = 0;
    for (QoView& v : QoViews)
        v.blobShadows = 0;
}

QoView* QoRndrSetScreenParams(uint32_t word0, uint32_t word1, float value) {
    // The values go to the view that is current at the call; without one nothing is stored and the
    // result is null.
    if (QoViewCurrentIndex < 0 || QoViewCurrentIndex >= kQoViews)
        return nullptr;
    QoView& v = QoViews[QoViewCurrentIndex];
    v.screenWords[0] = word0;
    v.screenWords[1] = word1;
    v.screenValue = value;
    return &v;
}

int32_t QoRndrSetPairAt(QoRndrPairTable* object, int32_t index, float a, float b) {
    // Returns 0 and writes nothing for a missing table or an index outside it.
    if (!object || !object->pairs || index < 0 || index >= object->count)
        return 0;
    object->pairs[index][0] = a;
    object->pairs[index][1] = b;
    return 1;
}

// ---------------------------------------------------------------------------

void QoRndrStateRecordResetForTests() {
    // Assigning the whole constant also clears the change counters and every snapshot pointer. The
    // hook table itself is left as it is.
    QoRndrStateRec = kRenderStateStart;
    QoShadowBlobs.count = 0;
    QoShadowBlobs.serial = 0;
    QoShadowBlobs.colour = 0;
    QoShadowBlobs.size1 = QoShadowBlobs.size2 = 0.0f;
    std::memset(QoShadowBlobs.offset, 0, sizeof QoShadowBlobs.offset);
    QoRndrHookWord = 0;
    QoRndrHookObject = nullptr;
}

void QoRenderStateResetForTests() {
    QoRndrStateRecordResetForTests();
    QoBrightness = 1.0f;
    // Back to all zeros as at program start, so switch 0 is off until QoMtlSetupSwitchesInit runs
    // again.
    std::memset(QoMtlSetupSwitches, 0, sizeof QoMtlSetupSwitches);
    QoRndrStartUpPending = 1;
}
