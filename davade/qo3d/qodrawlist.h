// Draw lists: what a frame draws, recorded by the main thread as commands in
// the per-frame render buffer (qorenderbuffer.h) and replayed by the render
// thread one frame later through a table of handlers, one per command code.
//
// A command is {code, kind, two spare bytes, data}. Its data is a pointer-
// sized word (a record in the render buffer, a matrix, a material), so a
// command is sizeof(QoDrawCmd) bytes. Kinds: 0 skip (markers), 1 jump to the
// command at data, 3 call the handler of the code with data, 4 end (the run
// returns 1); kind 2 and kinds above 4 end the run too, returning kind - 3.
//
// A list's commands live in blocks of kQoDrawListBlockCommands commands and
// one more slot for the jump (code 141) to the next block; blocks are carved
// from the render buffer, 128-byte aligned, inside an accounting block of
// category 1. A list that cannot grow because its half of the render buffer
// is full drops the command (counted in QoDrawListStats.dropped; the render
// buffer reports the frame's first refusal); nothing is written past the half.
#pragma once

#include <cstdint>

constexpr int32_t kQoDrawListBlockCommands = 64;
constexpr int32_t kQoDrawCodeFirst = 128;
constexpr int32_t kQoDrawHandlerCount = 55;  // codes 128 to 182

// Command codes.
enum : uint8_t {
    kQoCmdMaterial = 128,
    kQoCmdWorld = 131,
    kQoCmdListEnd = 132,
    kQoCmdBlockJumpA = 133,
    kQoCmdMarker = 135,
    kQoCmdLayerOpaque = 136,
    kQoCmdBlockJumpB = 139,
    kQoCmdWorldPrev = 140,
    kQoCmdContinue = 141,
    kQoCmdOverrideArgs = 143,    // a material's argument list, entered as a call
    kQoCmdOverrideRecord = 144,  // a material override's record
    kQoCmdDrawMesh = 147,
    kQoCmdLightSet = 148,
    kQoCmdPlaceholder152 = 152,
    kQoCmdPlaceholder153 = 153,
    kQoCmdView = 154,
    kQoCmdLayerBlended = 159,
    kQoCmdFade = 165,
    kQoCmdLighting = 166,
    kQoCmdVertexGroups = 169,
    kQoCmdOffsetTable = 170,
    kQoCmdMirrored = 171,
    kQoCmdNothing173 = 173,
    kQoCmdLightmapA = 175,
    kQoCmdLightmapB = 176,
    kQoCmdBlendWeights = 177,
    kQoCmdWorldIdentity = 178,
    kQoCmdDrawMeshFaded = 179,
    kQoCmdSkin = 180,
    kQoCmdDrawMeshFadedB = 181,
    kQoCmdLayerLate = 182,
};

// Command kinds.
enum : uint8_t {
    kQoCmdKindSkip = 0,
    kQoCmdKindJump = 1,
    kQoCmdKindCall = 3,
    kQoCmdKindEnd = 4,
};

struct QoDrawCmd {
    uint8_t code;
    uint8_t kind;
    uint8_t spare[2];
    uint32_t pad;  // the data word is pointer-aligned
    void* data;
};

struct QoDrawList {
    QoDrawCmd* first;    // the first block, null while the list is empty
    QoDrawCmd* current;  // the block being filled
    int32_t capacity;    // commands the current block holds (64)
    int32_t count;       // commands in it
};

using QoDrawHandler = void (*)(void* data);

// The two handler tables (index: code - 128) and the current one.
extern const QoDrawHandler* const QoDrawListNormalTable;
extern const QoDrawHandler* const QoDrawListDepthTable;
extern const QoDrawHandler* QoDrawListCurrentTable;

struct QoDrawListStatsRecord {
    uint32_t blocks;   // blocks carved
    uint32_t dropped;  // commands dropped because the list could not grow
};
extern QoDrawListStatsRecord QoDrawListStats;

// Carves a new block and chains it (a 141 jump in slot 64 of the current
// block); false, the list unchanged, when the render buffer cannot give it.
bool QoDrawListGrow(QoDrawList* list);
// The next free slot (after the same growth) for the caller to fill; null
// when the list cannot grow.
inline QoDrawCmd* QoDrawListReserve(QoDrawList* list) {
    if (list->count >= list->capacity && !QoDrawListGrow(list)) {
        ++QoDrawListStats.dropped;
        return nullptr;
    }
    return list->current + list->count++;
}
// Appends a command (growing the list when its block is full) and returns
// it; null when the command was dropped. The kind is stored only for kinds
// 0, 1, 3 and 4 (any other stores 0).
inline QoDrawCmd* QoDrawListPush(QoDrawList* list, uint8_t code, uint8_t kind, void* data) {
    QoDrawCmd* c = QoDrawListReserve(list);
    if (c)
        *c = QoDrawCmd{code, uint8_t(kind <= 4 && kind != 2 ? kind : 0), {0, 0}, 0, data};
    return c;
}
// Walks commands from c through the table (null: the current one): filter 1 treats codes 159 and
// 182 as kind 0, any filter but 4 treats code 182 as kind 0, filter 4 skips nothing. Returns the
// end kind - 3 (1 for an end command), or 1 at a jump to null.
int32_t QoDrawListRun(const QoDrawCmd* c, const QoDrawHandler* table, int32_t filter);
// 0 the normal table, 1 the depth table (returning which); other values
// change nothing and return which - 1.
int32_t QoDrawListSelectTable(int32_t which);

// The list emptied (its blocks stay in the render buffer until it turns over).
inline void QoDrawListClear(QoDrawList* list) { *list = QoDrawList{}; }

void QoDrawListResetForTests();

// Small helpers of the creature and cutscene draws.
struct QoRenderMesh;
struct QoMaterial;
// Every mesh those draws push passes through here first; it is returned
// unchanged.
QoRenderMesh* QoDrawMeshHook(QoRenderMesh* mesh, QoMaterial* material);
// The matrix command's record (a matrix whose sixteenth float is the
// instance's fade) takes the fade clamped to 0..1; nothing when the command
// has no record. The draw command is not used.
void QoDrawCmdSetFade(QoDrawCmd* matrixCommand, QoDrawCmd* drawCommand, float fade);
