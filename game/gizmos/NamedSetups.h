// The AI navigation a few named level objects add around themselves: saw
// blades, moving platforms, gates, a trap door, a flap lid and a spear-plug
// ledge. Every gizmo manager recognises them by the name of the level object
// (a ZuboSpecial) its gizmos are bound to, through one fixed table, and runs
// a row's set-up when the level's AI manager links its graph
// (GizmoManager::OnSceneLinked) and its reset when the AI manager's run-time
// nodes were dropped (GizmoManager::OnSceneReset).
//
// The set-ups add run-time links (owned by the graph, with the gizmo's
// address as their data word) and edge groups (owned by the AI manager)
// and, for moving objects, AI path controllers. The AI manager removes all of
// them before it links its graph again, so every link-up starts clean.
//
// Conventions: up is (0, 1, 0); R(yaw) turns by the gizmo's 16-bit heading
// as the gizmo's own matrix does (heading 0 faces +z, 16384 faces +x); h is
// the AI standard height (NamedSetups_SetStandardHeight). Main thread only.
#pragma once

#include <cstdint>

class AIManager;
class ConvexNode;
class ConvexNodeOwner;
class GameAnimSet;
class Game_ConvexEdgePtrList;
class GizmoBase;
class GizmoManager;
class ZuboSpecial;
struct VuVec;

// A row's set-up or reset: (AI manager, level object, gizmo, animation
// object or null).
using NamedSetupFn = void (*)(AIManager* ai, ZuboSpecial* levelObject, GizmoBase* gizmo,
                              ZuboSpecial* animObject);

struct NamedSetupRow {
    const char* objectName;  // the level object's name, compared ignoring case
    const char* animName;    // looked up in the gizmo's animation set; null none
    NamedSetupFn setUp;      // null none
    NamedSetupFn reset;      // null none
    uint8_t flag;            // 1: the gizmo is registered with its row
};

constexpr int32_t kNamedSetupRows = 14;
extern const NamedSetupRow kNamedSetupTable[kNamedSetupRows];

// The first row of that level-object name, ignoring case; -1 for none or null.
int32_t NamedSetups_FindRow(const char* objectName);

// ---- What the set-ups ask of the rest of the game -----------------------------

// Both may be null (then no gizmo has an animation set, or no animation
// object a node owner, and the set-ups that need them do nothing).
struct NamedSetupsHooks {
    // The gizmo's animation set.
    GameAnimSet* (*animSet)(GizmoBase* gizmo);
    // The moving object that carries the animation object's graph node.
    ConvexNodeOwner* (*model)(ZuboSpecial* animObject);
};
extern NamedSetupsHooks NamedSetups_Hooks;

// h, the height above a gizmo from which its probes look down for nodes
// (1.0 until set).
void NamedSetups_SetStandardHeight(float height);
float NamedSetups_GetStandardHeight();

// ---- The manager's events -----------------------------------------------------

// Every gizmo of the manager with a level object, in list order: its row's
// animation object, its set-up, and for a row with flag 1 its registration
// (the manager's earlier registrations are dropped first). Nothing without
// an AI manager.
void NamedSetups_LinkManager(GizmoManager* manager, AIManager* ai);
// The same matching; each row's reset.
void NamedSetups_ResetManager(GizmoManager* manager, AIManager* ai);

// ---- Registrations of the rows with flag 1 --------------------------------------

struct NamedSetupEntry {
    GizmoBase* gizmo;
    int32_t row;
};
// The most registrations kept; later ones are refused with a warning.
constexpr int32_t kNamedSetupEntryMax = 256;

int32_t NamedSetups_EntryCount();
const NamedSetupEntry* NamedSetups_EntryAt(int32_t index);
// The row the gizmo is registered with, -1 when none.
int32_t NamedSetups_RowOf(const GizmoBase* gizmo);
// Drops the gizmo's registration (a gizmo's destructor calls it).
void NamedSetups_ForgetGizmo(const GizmoBase* gizmo);

// ---- The shared linking operation ----------------------------------------------

// Links the node to the nodes found around the origin (the node's centre when
// null): for each direction of the mask (bit 0 +z, 1 -z, 2 +x, 3 -x) and
// l = 1 to count, while fewer than maxLinks nodes were found that way, the
// node hit from origin + l·step along the direction raised by heightOffset,
// down by heightOffset + extraDepth. A node found other than `node` counts;
// when it is carried by no object and the group has no edge into it yet,
// the node links down to it (downFlags) and, when the found point lies less
// than maxClimb below the origin, it links back up (upFlags): radii
// nearRadius at the node and farRadius at the other end, cost 0.05, the
// gizmo as data. Links go into *groupSlot, a new group named after the gizmo
// when the slot is empty; refused links are not added.
void NamedObject_LinkAround(AIManager* ai, GizmoBase* gizmo, Game_ConvexEdgePtrList** groupSlot,
                            ConvexNode* node, float heightOffset, float extraDepth, float step,
                            int32_t count, float nearRadius, float farRadius, uint32_t upFlags,
                            uint32_t downFlags, const VuVec* origin, bool sweep, float maxClimb,
                            uint32_t directionMask, int32_t maxLinks);

// ---- The rows' set-ups and reset ----------------------------------------------

void NamedSetup_SawBlade(AIManager* ai, ZuboSpecial* levelObject, GizmoBase* gizmo,
                         ZuboSpecial* animObject);
void NamedSetup_SawBladeAcross(AIManager* ai, ZuboSpecial* levelObject, GizmoBase* gizmo,
                               ZuboSpecial* animObject);
void NamedSetup_DoubleSawBlade(AIManager* ai, ZuboSpecial* levelObject, GizmoBase* gizmo,
                               ZuboSpecial* animObject);
void NamedSetup_SquarePlatform(AIManager* ai, ZuboSpecial* levelObject, GizmoBase* gizmo,
                               ZuboSpecial* animObject);
void NamedSetup_LongPlatform(AIManager* ai, ZuboSpecial* levelObject, GizmoBase* gizmo,
                             ZuboSpecial* animObject);
void NamedSetup_PlatformReset(AIManager* ai, ZuboSpecial* levelObject, GizmoBase* gizmo,
                              ZuboSpecial* animObject);
void NamedSetup_Gate(AIManager* ai, ZuboSpecial* levelObject, GizmoBase* gizmo,
                     ZuboSpecial* animObject);
void NamedSetup_SpearPlug(AIManager* ai, ZuboSpecial* levelObject, GizmoBase* gizmo,
                          ZuboSpecial* animObject);
void NamedSetup_TrapDoor(AIManager* ai, ZuboSpecial* levelObject, GizmoBase* gizmo,
                         ZuboSpecial* animObject);
void NamedSetup_FlapLid(AIManager* ai, ZuboSpecial* levelObject, GizmoBase* gizmo,
                        ZuboSpecial* animObject);

// The direction masks by heading: the flap lid's leaves out the side behind
// it, the spear plug's keeps the two sides across its ledge.
uint32_t NamedSetups_FlapLidMask(uint16_t heading);
uint32_t NamedSetups_SpearPlugMask(uint16_t heading);

// Hooks, standard height and registrations forgotten.
void NamedSetupsResetForTests();
