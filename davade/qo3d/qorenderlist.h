// Private render lists of the frame (screen overlays, filter set-ups, debug
// overlays) and their writers: opening a list in the frame's render buffer,
// object draws with their world record and fade, reserved commands a caller
// fills in later, jumps spliced into lists, the eight-command material
// block, and the per-instance world bounds of a scene.
//
// Everything written here lives in the render buffer of the frame being
// built (or the scene's bounds table) and dies with the frame.
#pragma once

#include "davade/qo3d/qodrawlist.h"
#include "davade/qo3d/qomtl.h"
#include "davade/qomath/qotypes.h"

#include <cstdint>

struct QoWorldPrevRecord;  // qodrawcmd.h

// The material state of a private list, right after the list record.
struct QoRenderListMtlState {
    QoMaterial* material;  // current material, null at creation
    int32_t lastTexture;   // -1 none
    int16_t counter;
    int16_t slots[7];  // -1 at creation; the lighting state fills them
    int32_t slot32;    // -1 at creation
};

// The record a list's owner points to: its lightmap commands.
struct QoRenderListOwner {
    const QoDrawCmd* lightmapCommands;
    int32_t lightmapCount;
};

// What an object draws: its command code and the data of that command.
struct QoRenderListObject {
    uint8_t code;
    void* drawData;
};

// The chain of lists opened this frame (head: the last opened) and the
// current list.
extern QoRenderList* QoRenderListHead;
extern QoRenderList* QoRenderListCurrent;

// Opens a private list in the render buffer and makes it the current one;
// null when the buffer cannot give it.
QoRenderList* QoRenderListOpen();

// The world record of command 140 in the render buffer: the matrix (null:
// identity) transposed as the current and the previous world; null when the
// buffer cannot give it. The material, draw data and flags are not read.
QoWorldPrevRecord* QoWorldRecordBuild(const QoMtx* matrix, const QoMaterial* material,
                                      const void* drawData, int32_t zero, uint32_t worldFlags);

// Appends an object draw: the owner's lightmap command at the index (index
// nonzero, material lightmapped, index inside the owner's table), the world
// record (140), the object's own command; the fade clamped to [0, 1] goes
// into the world record.
void QoRenderListDrawObject(int32_t lightmapIndex, QoRenderList* list, const QoMaterial* material,
                            const QoRenderListObject* object, const QoMtx* matrix, float fade,
                            uint32_t worldFlags);
// Appends {140, world record}, the placeholder {153} and {152, matrix}; the
// first and the last are stored in the slot pair for the caller to rewrite.
void QoRenderListReserveObject(const QoMtx* matrix, QoDrawCmd** slots, QoRenderList* list,
                               const QoMaterial* material, const QoRenderListObject* object,
                               uint32_t worldFlags);
// Appends {141, kind 1, target} and fills the return command with a jump to
// the slot after it; returns that slot (null when the list cannot grow).
QoDrawCmd* QoDrawListPushJump(QoRenderList* list, QoDrawCmd* target, QoDrawCmd* returnCommand);
// Writes the eight-command material block at *cursor and advances it.
constexpr int32_t kQoRenderListBlockLength = 8;
void QoRenderListMaterialBlock(QoMaterial* material, QoDrawCmd** cursor);
// Write a jump or an end into the slot after the list's last command without
// counting it (the list must have a block).
void QoDrawListWriteJump(QoDrawList* list, QoDrawCmd* target);
void QoDrawListWriteEnd(QoDrawList* list);

// A scene's per-instance world bounds.
struct QoInstanceBoundsEntry {
    float centre[3];
    float size;  // sqrt(ex + ey + ez)
    float half[3];
    uint32_t unused;
};
static_assert(sizeof(QoInstanceBoundsEntry) == 32);

// What the bounds writer reads of the scene and the instance being drawn.
struct QoInstanceBoundsContext {
    QoInstanceBoundsEntry* table;  // the scene's table
    int32_t tableCount;
    const QoMtx* matrix;  // the instance's world; null or all bits set: ownMatrix
    QoMtx ownMatrix;
    QoVec boxMin, boxMax;  // the instance's local box
    int32_t boundsIndex;
};
// Writes the instance's entry; an index outside the table writes nothing.
void QoInstanceBoundsUpdate(const QoInstanceBoundsContext* context);

// No list opened this frame (called when the frame turns over).
void QoRenderListFrameReset();
