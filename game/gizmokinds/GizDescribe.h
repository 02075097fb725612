// The describe function and kind index variable of every gizmo kind of the
// game. A describe function fills a kind's descriptor for the gizmo-type
// table and records the kind index it is given in its index variable (-1
// until the kinds are registered); the kind's code finds its manager with
// that index. The three kinds a group instance may link (dig, build-it,
// blow-up) keep theirs in Gizmo_LinkedKindIndex (gizmomanager.h); the
// complex kind keeps its in GizFlow_ComplexKindIndex (GizmoUnlink.h). The
// door kind's describe functions are with its code (doors/Doors.h). The
// kinds of the flow graph (timer, random, special, group, socket, shadow
// editor) have their describe functions with their code in
// game/gizmokinds/flow/, the build-it kind in game/gizmokinds/building/.
#pragma once

#include <cstdint>

struct GizmoTypeDesc;
struct WorldInfo;

extern int32_t GizKind_Obstacle;
extern int32_t GizKind_Switch;
extern int32_t GizKind_Platform;
extern int32_t GizKind_Ladder;
extern int32_t GizKind_Lift;
extern int32_t GizKind_Pickup;
extern int32_t GizKind_LightBeam;
extern int32_t GizKind_Painting;
extern int32_t GizKind_Cutscene;
extern int32_t GizKind_Grapple;
extern int32_t GizKind_Ledge;
extern int32_t GizKind_MiniCut;
extern int32_t GizKind_Tube;
extern int32_t GizKind_Turret;
extern int32_t GizKind_Timer;
extern int32_t GizKind_Random;
extern int32_t GizKind_Special;
extern int32_t GizKind_Door;
extern int32_t GizKind_Message;
extern int32_t GizKind_Portal;
extern int32_t GizKind_Plug;
extern int32_t GizKind_Hack;
extern int32_t GizKind_Techno;
extern int32_t GizKind_Teleport;
extern int32_t GizKind_Group;
extern int32_t GizKind_Item;
extern int32_t GizKind_Socket;
extern int32_t GizKind_Puzzle;
extern int32_t GizKind_ShadowEditor;
extern int32_t GizKind_Flock;
extern int32_t GizKind_Hint;
extern int32_t GizKind_HatMachine;
extern int32_t GizKind_PullChain;
// The locomote kind of variant 3's list (a placeholder until its kind is built).
extern int32_t GizKind_Locomote;

void GizObstacle_Describe(int32_t kind, GizmoTypeDesc* desc);
void GizDig_Describe(int32_t kind, GizmoTypeDesc* desc);
void GizSwitch_Describe(int32_t kind, GizmoTypeDesc* desc);
// The ladders and ledges (game/gizmokinds/climbing/).
void GizmoLadder_Describe(int32_t kind, GizmoTypeDesc* desc);
void GizmoLadder_DescribeGrowing(int32_t kind, GizmoTypeDesc* desc);
// The light beams (game/gizmokinds/beams/LightBeam.h).
void GizmoLightBeam_Describe(int32_t kind, GizmoTypeDesc* desc);
void GizPainting_Describe(int32_t kind, GizmoTypeDesc* desc);
void GizmoCutscene_Describe(int32_t kind, GizmoTypeDesc* desc);
void GizmoGrapple_Describe(int32_t kind, GizmoTypeDesc* desc);  // game/gizmokinds/GizmoGrapple
void GizmoLedge_Describe(int32_t kind, GizmoTypeDesc* desc);
void GizSecurityDoor_Describe(int32_t kind, GizmoTypeDesc* desc);
void GizmoMiniCut_Describe(int32_t kind, GizmoTypeDesc* desc);
// The turrets (game/gizmokinds/turrets/GizmoTurret.h).
void GizmoTurret_Describe(int32_t kind, GizmoTypeDesc* desc);
void GizMessage_Describe(int32_t kind, GizmoTypeDesc* desc);
void GizPushBlocks_Describe(int32_t kind, GizmoTypeDesc* desc);
void GizPortal_Describe(int32_t kind, GizmoTypeDesc* desc);
void GizPlug_Describe(int32_t kind, GizmoTypeDesc* desc);
// The hack gizmos (game/gizmokinds/turrets/GizHack.h).
void GizHack_Describe(int32_t kind, GizmoTypeDesc* desc);
void GizTechno_Describe(int32_t kind, GizmoTypeDesc* desc);
void GizComplex_Describe(int32_t kind, GizmoTypeDesc* desc);
void GizItem_Describe(int32_t kind, GizmoTypeDesc* desc);
// The puzzle panels (game/gizmokinds/turrets/GizmoPuzzle.h).
void GizmoPuzzle_Describe(int32_t kind, GizmoTypeDesc* desc);
void GizFlock_Describe(int32_t kind, GizmoTypeDesc* desc);
void GizHint_Describe(int32_t kind, GizmoTypeDesc* desc);
// The wardrobes (game/gizmokinds/hats/HatMachine.h), in variant 1's list.
void HatMachine_Describe(int32_t kind, GizmoTypeDesc* desc);
// The pull chains (game/gizmokinds/chains/PullChain.h), in variant 1's list.
void GizmoPullChain_Describe(int32_t kind, GizmoTypeDesc* desc);

// Every index variable back to -1.
void GizDescribeResetForTests();
