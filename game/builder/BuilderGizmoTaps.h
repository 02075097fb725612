// What the gizmo managers ask of the level builder before it exists: the
// builder piece of a gizmo, forgetting a gizmo about to be removed, its
// groups of linked pieces, taking over a dissolved complex gizmo's gizmos,
// its link-editing marker, the builder's two redraw flags and its current
// category mask.
#pragma once

#include <cstdint>

class GizmoBase;
struct BuilderEditorRecord;
struct WorldInfo;

// The builder piece node of the gizmo; null (no pieces yet) unless a test
// gave the gizmo one.
void* BuilderEditor_FindPieceForGizmo(BuilderEditorRecord* builder, WorldInfo* world,
                                      GizmoBase* gizmo);
// A builder piece node as the gizmo code reads it: its flag word first, then
// the pieces it connects to (null: none).
struct BuilderPieceNode {
    uint32_t flags;  // bit 0: the piece's gizmos start hidden when linked in the flow graph
    const BuilderPieceNode* connections[2] = {};
};
// Whether the piece (a BuilderPieceNode or null) has flag bit 0 set.
bool BuilderPiece_StartsInvisible(const void* piece);
// The builder lets go of a gizmo about to be removed (nothing to let go of
// yet).
void BuilderEditor_ForgetGizmo(BuilderEditorRecord* builder, GizmoBase* gizmo, int32_t a,
                               int32_t b);

// The builder's groups of linked pieces: fn(context, gizmos, count) once per
// group, the group's gizmos in order (no groups yet: never called).
using BuilderGroupFn = void (*)(void* context, GizmoBase* const* gizmos, int32_t count);
void BuilderEditor_ForEachLinkedGroup(WorldInfo* world, BuilderGroupFn fn, void* context);
// The builder takes a gizmo of a dissolved complex gizmo as one of its own
// pieces (nothing to take it into yet).
void BuilderEditor_AdoptGizmo(WorldInfo* world, GizmoBase* gizmo);

// The builder's link-editing marker, drawn while it edits the links of a
// built level (nothing to draw yet: the calls are counted for the tests).
void BuilderEditor_DrawLinkMarker(WorldInfo* world);
int32_t BuilderEditor_LinkMarkerDrawsForTests();

// Set when the builder must redraw its views; the builder clears them.
extern uint8_t Builder_RedrawFlags[2];
// The categories the builder shows now, tested against a gizmo's saved word.
extern uint32_t BuilderCategoryMask;

// Tests: the piece the gizmo's look-up answers (null forgets it); at most
// kBuilderTestPieces gizmos.
constexpr int32_t kBuilderTestPieces = 16;
void BuilderEditor_SetPieceForTests(const GizmoBase* gizmo, const BuilderPieceNode* piece);

// Also forgets the tests' pieces.
void BuilderGizmoTapsResetForTests();
