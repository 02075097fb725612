/*
 * Replays recorded command lists by sending each command's data word through a table of handlers
 * indexed by code, and chains the render-buffer blocks the lists are recorded into.
 * QoDrawListReserve calls QoDrawListGrow when a block is full; the jump written there is what
 * QoDrawListRun later follows. The adapters cast the data word to the record type of their code
 * with no check, so whoever records a command must pair code and record correctly. The current
 * table is shared state, read only by runs that are given no table.
 */
#include "davade/qo3d/qodrawlist.h"

#include "davade/qo3d/qodrawcmd.h"
#include "davade/qo3d/qomtlsetup.h"
#include "davade/qo3d/qomtlstate.h"
#include "davade/qo3d/qorenderbuffer.h"
#include "davade/qo3d/qoscene.h"

constinit QoDrawListStatsRecord QoDrawListStats = {};

namespace {

// Adapters from the table's one-word signature to the typed handlers.
void DrawListSetMaterial(void* d) { QoRndrCmdSetMaterial(static_cast<QoMaterial*>(d)); }
// The device result is dropped, since the table's signature returns nothing; the replay goes on
// whatever it was.
void DrawListDepthMaterial(void* d) { QoRndrDepthPassMaterial(static_cast<QoMaterial*>(d)); }
void DrawListWorld0(void* d) { QoCmdSetWorld(static_cast<const QoMtx*>(d), 0); }
void DrawListWorld1(void* d) { QoCmdSetWorld(static_cast<const QoMtx*>(d), 1); }
void DrawListWorldPrev(void* d) { QoCmdSetWorldPrev(static_cast<const QoWorldPrevRecord*>(d)); }
void DrawListDrawMesh(void* d) { QoCmdDrawMesh(static_cast<QoRenderMesh*>(d)); }
void DrawListDrawMeshFaded(void* d) { QoCmdDrawMeshFaded(static_cast<QoRenderMesh*>(d)); }
// Code 181 in a scene's prebuilt list points at a scene draw record, not at a
// render mesh: the mesh drawn is the device mesh of the record's scene mesh
// (none yet: nothing is drawn).
void DrawListDrawSceneRecord(void* d) {
    const auto* record = static_cast<const QoSceneDrawRecord*>(d);
    if (record && record->data)
        QoCmdDrawMeshFaded(record->data->renderMesh);
}
void DrawListLightSet(void* d) { QoCmdSetLightSet(static_cast<const QoLightSetRecord*>(d)); }
void DrawListView(void* d) { QoRndrCmdSetView(static_cast<const QoDrawViewRecord*>(d)); }
void DrawListFade(void* d) { QoCmdSetFade(static_cast<const QoFadeRecord*>(d)); }
void DrawListLighting(void* d) { QoCmdSetLighting(static_cast<const QoFogRecord*>(d)); }
void DrawListVertexGroups(void* d) { QoCmdVertexGroups(static_cast<const QoConstArrayRecord*>(d)); }
void DrawListOffsetTable(void* d) { QoCmdOffsetTable(static_cast<const QoConstArrayRecord*>(d)); }
// Here the data word is the flag itself and is never dereferenced: null is off, any other value
// on.
void DrawListMirrored(void* d) { QoMtlSetMirrored(d != nullptr); }
void DrawListLightmap(void* d) {
    // Only the address is kept, so the record has to outlive the draws that follow.
    QoRndrDrawState.lightmap = static_cast<const QoLightmapRecord*>(d);
}
void DrawListBlendWeights(void* d) { QoCmdSetBlendWeights(static_cast<const QoBlendRecord*>(d)); }
void DrawListSkin(void* d) { QoCmdSkinMatrices(static_cast<const QoSkinRecord*>(d)); }
void DrawListOverrideArgs(void* d) { QoCmdOverrideArgs(static_cast<const QoDrawCmd*>(d)); }
void DrawListOverrideRecord(void* d) {
    QoCmdOverrideRecord(static_cast<const QoMtlOverrideRecord*>(d));
}
// The depth table's world commands leave the environment rotation alone.
void DrawListDepthWorld0(void* d) { QoCmdSetWorldNoEnv(static_cast<const QoMtx*>(d), 0); }
void DrawListDepthWorld1(void* d) { QoCmdSetWorldNoEnv(static_cast<const QoMtx*>(d), 1); }
void DrawListDepthWorldPrev(void* d) {
    QoCmdDepthWorldPrev(static_cast<const QoWorldPrevRecord*>(d));
}

// Code 128 gives slot 0 and code 182 slot 54, the last of the 55.
constexpr int DrawListIndex(int code) { return code - kQoDrawCodeFirst; }

struct DrawListTables {
    QoDrawHandler normal[kQoDrawHandlerCount];
    QoDrawHandler depth[kQoDrawHandlerCount];
};

// Value-initialising the tables leaves null in each slot not assigned below, and the run steps
// over null slots. Being evaluated at compile time, an index outside the table fails the build.
constexpr DrawListTables DrawListMakeTables() {
    DrawListTables t{};
    QoDrawHandler* n = t.normal;
    n[DrawListIndex(kQoCmdMaterial)] = DrawListSetMaterial;
    n[DrawListIndex(kQoCmdWorld)] = DrawListWorld0;
    n[DrawListIndex(kQoCmdWorldPrev)] = DrawListWorldPrev;
    n[DrawListIndex(kQoCmdOverrideArgs)] = DrawListOverrideArgs;
    n[DrawListIndex(kQoCmdOverrideRecord)] = DrawListOverrideRecord;
    n[DrawListIndex(kQoCmdDrawMesh)] = DrawListDrawMesh;
    n[DrawListIndex(kQoCmdLightSet)] = DrawListLightSet;
    n[DrawListIndex(kQoCmdView)] = DrawListView;
    n[DrawListIndex(kQoCmdFade)] = DrawListFade;
    n[DrawListIndex(kQoCmdLighting)] = DrawListLighting;
    n[DrawListIndex(kQoCmdVertexGroups)] = DrawListVertexGroups;
    n[DrawListIndex(kQoCmdOffsetTable)] = DrawListOffsetTable;
    n[DrawListIndex(kQoCmdMirrored)] = DrawListMirrored;
    n[DrawListIndex(kQoCmdLightmapA)] = DrawListLightmap;
    n[DrawListIndex(kQoCmdLightmapB)] = DrawListLightmap;
    n[DrawListIndex(kQoCmdBlendWeights)] = DrawListBlendWeights;
    n[DrawListIndex(kQoCmdWorldIdentity)] = DrawListWorld1;
    n[DrawListIndex(kQoCmdDrawMeshFaded)] = DrawListDrawMeshFaded;
    n[DrawListIndex(kQoCmdSkin)] = DrawListSkin;
    // Same final draw as code 179, but the data word has another type, hence its own adapter.
    n[DrawListIndex(kQoCmdDrawMeshFadedB)] = DrawListDrawSceneRecord;

    // Codes left out here, such as view, fade, light set and lightmaps, have no effect in a depth
    // run; of the draw commands only 179 draws.
    QoDrawHandler* d = t.depth;
    d[DrawListIndex(kQoCmdMaterial)] = DrawListDepthMaterial;
    d[DrawListIndex(kQoCmdWorld)] = DrawListDepthWorld0;
    d[DrawListIndex(kQoCmdWorldPrev)] = DrawListDepthWorldPrev;
    d[DrawListIndex(kQoCmdVertexGroups)] = DrawListVertexGroups;
    d[DrawListIndex(kQoCmdOffsetTable)] = DrawListOffsetTable;
    d[DrawListIndex(kQoCmdBlendWeights)] = DrawListBlendWeights;
    d[DrawListIndex(kQoCmdWorldIdentity)] = DrawListDepthWorld1;
    d[DrawListIndex(kQoCmdDrawMeshFaded)] = DrawListDrawMeshFaded;
    d[DrawListIndex(kQoCmdSkin)] = DrawListSkin;
    return t;
}

constexpr DrawListTables kDrawListTables = DrawListMakeTables();

}  // namespace

// Constant initialisation makes the table usable before any dynamic initialiser runs.
constinit const QoDrawHandler* QoDrawListCurrentTable = kDrawListTables.normal;
const QoDrawHandler* const QoDrawListNormalTable = kDrawListTables.normal;
const QoDrawHandler* const QoDrawListDepthTable = kDrawListTables.depth;

// Call only when the current block is full: the jump goes into slot 64 whatever the count, so
// slots left unfilled before it would be walked as commands. An empty list has count and capacity
// 0, so its first push comes here too.
bool QoDrawListGrow(QoDrawList* list) {
    QoRndrFrameBufBeginBlock(1);
    auto* block = static_cast<QoDrawCmd*>(
        QoRenderBufferAlloc(uint32_t(sizeof(QoDrawCmd) * (kQoDrawListBlockCommands + 1)), 128));
    if (block) {
        if (list->current) {
            // Slot 64 lies past the capacity, so QoDrawListReserve never hands it out. The 65th
            // push finds count 64, links here and lands in slot 0 of the new block.
            QoDrawCmd& link = list->current[kQoDrawListBlockCommands];
            link.code = kQoCmdContinue;
            link.kind = kQoCmdKindJump;
            link.data = block;
        } else {
            list->first = block;
        }
        list->current = block;
        list->capacity = kQoDrawListBlockCommands;
        list->count = 0;
        ++QoDrawListStats.blocks;
    }
    // Reached on failure too, so that the accounting block is always closed.
    QoRndrFrameBufEndBlock();
    return block != nullptr;
}

// The walk knows no length: it stops only at a null pointer or an ending kind, so a list must be
// closed before it is run.
int32_t QoDrawListRun(const QoDrawCmd* c, const QoDrawHandler* table, int32_t filter) {
    if (!table)
        table = QoDrawListCurrentTable;
    while (c) {
        int32_t k = c->kind;
        // The filter changes only the local kind, so the same list can be replayed again with
        // another filter. It wins over every kind: with filter 1 a jump of code 159 is stepped
        // over, with filter 0 it is followed.
        if (filter != 4 &&
            (c->code == kQoCmdLayerLate || (filter == 1 && c->code == kQoCmdLayerBlended)))
            k = kQoCmdKindSkip;
        switch (k) {
            case kQoCmdKindSkip:
                ++c;
                break;
            case kQoCmdKindJump:
                c = static_cast<const QoDrawCmd*>(c->data);
                break;
            case kQoCmdKindCall: {
                // Signed, so that codes below 128 turn negative and are rejected: code 100 gives
                // -28.
                const int32_t index = int32_t(c->code) - kQoDrawCodeFirst;
                if (index >= 0 && index < kQoDrawHandlerCount && table[index])
                    table[index](c->data);
                ++c;
                break;
            }
            default:
                // Kind 4 returns 1, kind 2 returns -1 and kind 5 returns 2.
                return k - 3;
        }
    }
    return 1;
}

// A run already under way keeps the table it started with.
int32_t QoDrawListSelectTable(int32_t which) {
    if (which == 0)
        QoDrawListCurrentTable = QoDrawListNormalTable;
    else if (which == 1)
        QoDrawListCurrentTable = QoDrawListDepthTable;
    else
        return which - 1;
    return which;
}

void QoDrawListResetForTests() {
    QoDrawListStats = QoDrawListStatsRecord{};
    QoDrawListCurrentTable = QoDrawListNormalTable;
}

QoRenderMesh* QoDrawMeshHook(QoRenderMesh* mesh, QoMaterial*) { return mesh; }

void QoDrawCmdSetFade(QoDrawCmd* matrixCommand, QoDrawCmd*, float fade) {
    if (!matrixCommand || !matrixCommand->data)
        return;
    // Written into the record itself, so every command pointing at the same matrix sees the new
    // fade. A fade of 1.5 is stored as 1, -0.2 as 0.
    static_cast<float*>(matrixCommand->data)[15] = fade < 0.0f ? 0.0f : (fade > 1.0f ? 1.0f : fade);
}
