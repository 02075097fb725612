/*
 * Collects small services around the draw passes: material overrides, per-view callbacks, screen
 * tiles, object draw defaults, a debug colour ramp, the scissor and the light-space constants.
 * Overrides live in render buffer memory and are pushed as commands, while callbacks are nodes the
 * caller owns, linked into one global list. Tiles come from a fixed pool and go back to it when
 * the list is cleared. The scissor and light-space parts pass state straight to the device layer
 * and keep a flag or record of it.
 */
#include "davade/qo3d/qorndrpasshelpers.h"

#include "davade/pc/pcsettings.h"
#include "davade/pc/qoframe.h"
#include "davade/pc/qoframetime.h"
#include "davade/pc/qoreport.h"
#include "davade/qo3d/qod3dapi.h"
#include "davade/qo3d/qodevice.h"
#include "davade/qo3d/qodevicelayer.h"
#include "davade/qo3d/qodrawcmd.h"
#include "davade/qo3d/qodrawlist.h"
#include "davade/qo3d/qoengineview.h"
#include "davade/qo3d/qolight.h"
#include "davade/qo3d/qomtl.h"
#include "davade/qo3d/qorenderbuffer.h"
#include "davade/qo3d/qosceneobject.h"
#include "davade/qo3d/qoview.h"
#include "davade/qocore/qobitpool.h"

#include <cstring>

namespace {

// Engine constant ids of the light-space constants.
constexpr int32_t kPassHelpersConstViewProj = 136;
constexpr int32_t kPassHelpersConstView = 137;
constexpr int32_t kPassHelpersConstParams = 139;

constinit QoBitPool<QoTileNode, kQoTileNodes> g_passHelpersTilePool;

// [0, 1]; a value that is not a number gives 0.
float PassHelpersUnit(float v) { return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f; }

// v truncated towards zero and kept in [0, most].
int32_t PassHelpersPixel(float v, int32_t most) {
    // Written as a negated test so that a value that is not a number gives 0 as well.
    if (!(v > 0.0f))
        return 0;
    // Compared before the cast, since converting a float that is too large for the integer is
    // undefined.
    if (v >= float(most))
        return most;
    return int32_t(v);
}

}  // namespace

constinit QoViewCallbackNode* QoViewCallbackList = nullptr;
constinit QoTileListRecord QoTiles = {};
constinit uint8_t QoRndrScissorOn = 0;
constinit QoLightSpaceRecord QoLightSpace = {};

// ---------------------------------------------------------------------------
// Material overrides

QoMtlOverrideRecord* QoMtlOverrideBuild(const QoMtx* matrix, int32_t) {
    if (!matrix)
        return nullptr;
    auto* r =
        static_cast<QoMtlOverrideRecord*>(QoRenderBufferAlloc(sizeof(QoMtlOverrideRecord), 16));
    if (r)
        r->matrix = *matrix;
    return r;
}

QoDrawCmd* QoMtlArgumentList(QoMaterial* material) {
    if (!material)
        return nullptr;
    auto* c = static_cast<QoDrawCmd*>(QoRenderBufferAlloc(2 * sizeof(QoDrawCmd), 16));
    if (!c)
        return nullptr;
    // A list of its own with one material call; the end command has to follow it, as nothing else
    // gives the list's length.
    c[0] = QoDrawCmd{kQoCmdMaterial, kQoCmdKindCall, {0, 0}, 0, material};
    c[1] = QoDrawCmd{kQoCmdListEnd, kQoCmdKindEnd, {0, 0}, 0, nullptr};
    return c;
}

void QoRndrPushMaterialOverride(QoMaterial* material, QoDrawCmd** out, int32_t state,
                                QoRenderList* holder, const QoMtx* matrix, float alpha) {
    // Cleared before the argument checks, so a caller that gets an early return finds two null
    // commands and not stale pointers.
    if (out)
        out[0] = out[1] = nullptr;
    if (!material || !holder)
        return;
    QoRndrFrameBufBeginBlock(0);
    // A draw list the holder points to takes precedence over the one built into it.
    QoDrawList* list = holder->drawList ? holder->drawList : &holder->list;
    QoMtlOverrideRecord* record = QoMtlOverrideBuild(matrix, state);
    QoDrawCmd* recordCmd = QoDrawListPush(list, kQoCmdOverrideRecord, kQoCmdKindCall, record);
    QoDrawCmd* argsCmd =
        QoDrawListPush(list, kQoCmdOverrideArgs, kQoCmdKindCall, QoMtlArgumentList(material));
    // The alpha, clamped to [0, 1], replaces the corner element of the record's matrix copy; the
    // caller's matrix stays as it was. Without a matrix there is no record, and the alpha is
    // dropped.
    if (record)
        record->matrix.m[3][3] = PassHelpersUnit(alpha);
    if (out) {
        out[0] = recordCmd;
        out[1] = argsCmd;
    }
    QoRndrFrameBufEndBlock();
}

// ---------------------------------------------------------------------------
// View callbacks

bool QoRndrAddViewCallback(QoViewCallbackNode* node, QoViewCallbackFn callback, void* userData,
                           int32_t spread, float x0, float y0, float x1, float y1) {
    if (!node || !callback)
        return false;
    // Walks to the tail, so callbacks run in the order they were added, and refuses a node that is
    // already linked, which would otherwise cut or loop the list. The node is not copied: it must
    // outlive its time in the list.
    QoViewCallbackNode** link = &QoViewCallbackList;
    for (; *link; link = &(*link)->next)
        if (*link == node)
            return false;
    *node = QoViewCallbackNode{nullptr, callback, userData, 1, 0, spread, x0, y0, x1, y1, 0};
    *link = node;
    return true;
}

bool QoRndrRemoveViewCallback(QoViewCallbackNode* node) {
    // Following the links and not the nodes lets the head be removed like any other node.
    for (QoViewCallbackNode** link = &QoViewCallbackList; *link; link = &(*link)->next) {
        if (*link == node) {
            *link = node->next;
            node->next = nullptr;
            return true;
        }
    }
    return false;
}

void QoRndrRunViewCallbacks(void* argument) {
    if (QoViewCurrentIndex != 0)
        return;
    // With UseHires set, the nodes keep the counts and slots they already have.
    const bool recount = !g_pcSettings.UseHires;
    int32_t count = 0;
    int32_t nextSlot = 0;
    QoViewCallbackNode* node = QoViewCallbackList;
    while (node) {
        // A callback may unlink its own node.
        QoViewCallbackNode* next = node->next;
        node->ran = 0;
        if (recount) {
            // The spread nodes are counted once, at the head, and the total is handed to each node
            // after it.
            if (node == QoViewCallbackList) {
                count = 0;
                for (const QoViewCallbackNode* n = node; n; n = n->next)
                    count += n->spread ? 1 : 0;
            }
            node->count = count;
            if (node->spread)
                node->slot = nextSlot++;
        }
        if (node->spread) {
            // Spread callbacks take turns by frame number: with three of them, frame 7 gives 7 % 3
            // = 1 and runs slot 1. A count of 0 is raised to 1 to keep the remainder defined.
            const uint32_t rotation = node->count > 1 ? uint32_t(node->count) : 1u;
            if (node->slot >= 0 && uint32_t(node->slot) == QoFrameCount % rotation) {
                // The node holds two corners, while the viewport takes a corner and a size.
                QoRndrSetViewport(node->x0, node->y0, node->x1 - node->x0, node->y1 - node->y0, 1);
                node->callback(node->userData, argument);
                node->ran = 1;
            }
        }
        node = next;
    }
    // Back to the whole view, whether or not a callback changed the viewport.
    QoRndrSetViewport(0.0f, 0.0f, 1.0f, 1.0f, 0);
    QoFrameDrawCount = 0;
}

// ---------------------------------------------------------------------------
// Tiles

QoTileNode* QoTileAdd(int32_t a, int32_t b, float x0, float y0, float x1, float y1) {
    QoTileNode* node = g_passHelpersTilePool.Alloc();
    if (!node) {
        QO_WARNING("QoTileAdd: all %d tiles are in use", kQoTileNodes);
        return nullptr;
    }
    *node = QoTileNode{{nullptr, nullptr}, a, b, x0, y0, x1, y1};
    QoSListAdd(&QoTiles.list, node);
    ++QoTiles.count;
    return node;
}

void QoTileSplit(int32_t a, int32_t b, float x0, float y0, float x1, float y1, int32_t depth,
                 int32_t step) {
    // Each round adds three quarters of the rectangle and carries on in the bottom right one; the
    // last round adds that quarter too. From step 0 to depth 2 that is three rounds and 3 * 3 + 1
    // = 10 tiles.
    for (;;) {
        // Halves with the rectangle but stays at 1 or more: 7 gives 3, then 1, then 1 again.
        a = a > 3 ? a / 2 : 1;
        b = b > 3 ? b / 2 : 1;
        const float mx = (x0 + x1) * 0.5f;
        const float my = (y0 + y1) * 0.5f;
        QoTileAdd(a, b, x0, y0, mx, my);
        QoTileAdd(a, b, mx, y0, x1, my);
        QoTileAdd(a, b, x0, my, mx, y1);
        if (step >= depth) {
            QoTileAdd(a, b, mx, my, x1, y1);
            return;
        }
        ++step;
        x0 = mx;
        y0 = my;
    }
}

void QoTileLayout(int32_t a, int32_t b) {
    // The left half is one tile and the right half is split, 11 tiles in all. For 1280 by 720 the
    // left tile gets 640 by 720, and the split ones 320 by 180 * 2 = 360, then 160 by 180, then 80
    // by 90.
    QoTileAdd(a / 2, b, 0.0f, 0.0f, 0.5f, 1.0f);
    QoTileSplit(a / 2, b, 0.5f, 0.0f, 1.0f, 1.0f, 2, 0);
}

void QoTileClear() {
    for (QoSListNode* n = QoTiles.list.head; n;) {
        // The link is read before the node goes back to the pool. The cast relies on the list node
        // lying at the start of the tile.
        QoSListNode* next = n->next;
        g_passHelpersTilePool.Free(reinterpret_cast<QoTileNode*>(n));
        n = next;
    }
    QoTiles = QoTileListRecord{};
}

// ---------------------------------------------------------------------------
// Object draw defaults

void QoObjectSetDrawDefaults(QoSceneObject* object) {
    if (!object)
        return;
    object->colourScale[0] = object->colourScale[1] = object->colourScale[2] = 1.0f;
    object->alpha = 1.0f;
    uint8_t* f = object->renderFlags;
    // The masks keep the bits that are not part of the defaults: in the first byte the low four
    // survive and the high four become 0x2, so 0xFF turns into 0x2F.
    f[0] = uint8_t((f[0] & 0x0F) | 0x20);
    f[1] = uint8_t((f[1] & 0xD0) | 0x10);
    f[2] = uint8_t((f[2] & 0x9E) | 0x16);
    f[3] = uint8_t(f[3] | 0x20);
    object->renderByte = 127;
    QoDrawSettings settings;
    // Whatever is not set below reaches the object as zero.
    std::memset(&settings, 0, sizeof settings);
    settings.kind = 2;
    settings.size = 4096;
    settings.scale = 1.0f;
    for (int32_t& i : settings.indices)
        i = -1;
    settings.enables[0] = settings.enables[1] = 1;
    settings.flags = 0x0F;
    object->SetDrawSettings(settings);
}

// ---------------------------------------------------------------------------
// Debug colour ramp

void QoDebugRampColour(int32_t mode, float x, float* out) {
    if (!out)
        return;
    float r, g, b;
    if (mode == 2) {
        // Grey that grows with x and stops at 0.6: x = 2 gives 0.4, and 3 or more gives 0.6.
        r = g = b = (x < 3.0f ? x : 3.0f) * 0.2f;
    } else if (x < 0.5f) {
        r = 1.0f;
        g = b = 0.0f;
    } else if (x < 1.2f) {
        // orange + (x - 0.5) (red - orange)
        r = 1.0f;
        // Green falls from 0.5 at x = 0.5 towards 0.15 at 1.2.
        g = 0.5f - (x - 0.5f) * 0.5f;
        b = 0.0f;
    } else if (x < 1.9f) {
        // green + (x - 1.5) (orange - green)
        const float t = x - 1.5f;
        // Below 1.5 t is negative: at 1.2 red is -0.3 and green 1.15, which the clamp at the end
        // turns into plain green. Towards 1.9 they approach 0.4 and 0.8.
        r = t;
        g = 1.0f - t * 0.5f;
        b = 0.0f;
    } else {
        r = b = 0.0f;
        g = 1.0f;
    }
    out[0] = PassHelpersUnit(r);
    out[1] = PassHelpersUnit(g);
    out[2] = PassHelpersUnit(b);
    out[3] = 1.0f;
}

// ---------------------------------------------------------------------------
// Scissor

plat::Result QoRndrSetScissor(float x, float y, float w, float h) {
    const int32_t W = QoScreenWidth > 0 ? QoScreenWidth : 0;
    const int32_t H = QoScreenHeight > 0 ? QoScreenHeight : 0;
    plat::gfx::Rect rect;
    // The arguments are fractions of the screen: on a width of 1280, x = 0.25 and w = 0.5 give
    // left 320 and right 960.
    rect.left = PassHelpersPixel(float(W) * x, W);
    rect.top = PassHelpersPixel(float(H) * y, H);
    rect.right = PassHelpersPixel(float(W) * (x + w), W);
    rect.bottom = PassHelpersPixel(float(H) * (y + h), H);
    // A negative width or height collapses to an empty rectangle, so the edges are never in
    // reverse order.
    if (rect.right < rect.left)
        rect.right = rect.left;
    if (rect.bottom < rect.top)
        rect.bottom = rect.top;
    const int32_t slot = QoD3DRenderStateSlot(plat::gfx::rs::kScissorTestEnable);
    // The cached value is dropped first, so the enable that follows cannot be taken for a repeat
    // of it.
    if (slot >= 0)
        QoD3DStateCache.renderState[slot] = kQoCacheNone;
    QoRndrSetScissorTest(1);
    const plat::Result result = QoD3DSetScissorRect(&rect);
    QoRndrScissorOn = 1;
    return result;
}

void QoRndrDisableScissor() {
    QoRndrSetScissorTest(0);
    QoRndrScissorOn = 0;
}

// ---------------------------------------------------------------------------
// Light-space constants

void QoRndrSetLightSpaceConstants() {
    if (QoLightSettings.shadowMethod != 4)
        return;
    QoLightSpaceRecord& s = QoLightSpace;
    // A one-time request: the camera's matrices are used for this call, and clearing the flag
    // sends the next call back to the light's own.
    if (s.useView) {
        const float zeros[4] = {};
        QoShaderSetConstant(kPassHelpersConstParams, zeros);
        QoShaderSetConstant(kPassHelpersConstView, &QoRndrView.view.m[0][0]);
        QoShaderSetConstant(kPassHelpersConstViewProj, &QoRndrView.viewProj.m[0][0]);
        s.useView = 0;
        return;
    }
    const float params[4] = {s.values[0], s.values[1], 0.0f, 0.0f};
    QoShaderSetConstant(kPassHelpersConstParams, params);
    // A light number outside the tables has no matrices: zeros.
    static constexpr QoMtx kNone = {};
    const int32_t i = QoLightMatrices.current;
    // The light number is checked before it indexes either table.
    const bool known = i >= 0 && i < kQoLightMatrixEntries;
    QoShaderSetConstant(kPassHelpersConstView, &(known ? QoLightMatrices.view[i] : kNone).m[0][0]);
    QoShaderSetConstant(kPassHelpersConstViewProj,
                        &(known ? QoLightMatrices.viewProj[i] : kNone).m[0][0]);
}

void QoRndrPassHelpersResetForTests() {
    QoViewCallbackList = nullptr;
    // The tile list and the pool have to be reset together, or the list would still point to nodes
    // the pool counts as free.
    QoTiles = QoTileListRecord{};
    g_passHelpersTilePool = QoBitPool<QoTileNode, kQoTileNodes>();
    QoRndrScissorOn = 0;
    QoLightSpace = QoLightSpaceRecord{};
}
