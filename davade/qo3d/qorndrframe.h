// The render side's frame start, the stencil-values pass that follows a
// view's scene, and the fix-up of a mesh object's prebuilt draw list.
#pragma once

#include <cstdint>

struct QoDrawCmd;
struct QoEngineView;
struct QoTexture;

// The frame's 44-byte render-statistics block, cleared with phase 0 of the
// render-phase stack.
constexpr int32_t kQoRndrFrameStatWords = 11;
extern uint32_t QoRndrFrameStats[kQoRndrFrameStatWords];

// What the frame uploads at its start: up to 8 four-float entries (constant
// 77) and the time record (constant 64, "time"). The render frame fills them
// from the frame it draws.
constexpr int32_t kQoRndrFrameEntriesMax = 8;
struct QoRndrFrameConstantRecord {
    int32_t entryCount;
    float entries[kQoRndrFrameEntriesMax][4];
    float time[4];
};
extern QoRndrFrameConstantRecord QoRndrFrameConstants;

// The frame's two words the start sets: the scene word becomes 2 (as the
// scene start leaves it), the other is cleared.
extern int32_t QoRndrFrameWord;

// Puts the device into a known state for a new frame (render thread, first
// thing of the render frame): phase 0 pushed, the statistics cleared, the
// frame's edge-AA flag (QoPostEdgeAAFrameFlag) from the option word and the
// "EdgeAAEnabled" pair, the textures of stages 0 to 3 and the vertex streams
// 0 to 3 unbound, the shader bind cache forgotten, the frame's constants
// uploaded, the current material forgotten and every cached device state
// unknown.
void QoRndrFrameStart();

// The stencil-values target the pass writes (made on first need at the
// screen size; null when none could be made).
extern QoTexture* QoRndrStencilValuesTarget;

// After a view's scene: when the view asks for stencil shadows or the
// stencil-marked effect, the scene's stencil bits are copied into the
// stencil-values target: bit 128 into channel 1 (red), and bit 64 into
// channel 2 (green), each by a full-screen draw of the uniform-colour
// program that passes the stencil test only where its bit is set; with the
// effect on and the scene word 2 a last draw with alpha blending. The
// device here offers no readable depth-stencil texture, so this is the only
// form. The viewport and the target state are given back. A view with
// neither switch changes nothing.
void QoRndrStencilValuesPass(const QoEngineView* view);

// A mesh object's prebuilt draw list and its index remap table.
struct QoDrawListRemap {
    void** entries;  // the table, grown by doubling
    int32_t count;
    int32_t capacity;
};
struct QoDrawListObject {
    QoDrawCmd* commands;
    int32_t commandCount;
    QoDrawListRemap* remap;  // null: the mesh has none
};
// Once the list is built: with a remap table every code-179 command's index
// word becomes the address of that entry of the table (grown to index + 1
// entries first; a command whose entry cannot be made keeps its word), and
// every code-131 command whose matrix is the identity (unit rotation rows,
// no translation) becomes the identity-matrix command 178.
void QoDrawListFixUp(QoDrawListObject* object);
// The remap table's storage given back.
void QoDrawListRemapFree(QoDrawListRemap* remap);

void QoRndrFrameResetForTests();
