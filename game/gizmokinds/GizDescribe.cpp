/*
 * Fills the type descriptors of gizmo kinds: names, flags, the manager factory and, for some, the
 * progress defaults. GizDescribeFill also records the kind number in the index variable it is
 * handed, which is how other code such as FlowKinds.cpp finds the kind's manager later. Describing
 * therefore has to come before creating managers, because factories such as
 * GizmoTimer_CreateManager return null while their index is -1.
 */
#include "game/gizmokinds/GizDescribe.h"

#include "game/gizmokinds/BlockShove.h"
#include "game/gizmokinds/DigSpots.h"
#include "game/gizmokinds/GizStandIn.h"
#include "game/gizmokinds/GizmoGrapple.h"
#include "game/gizmokinds/Hatchway.h"
#include "game/gizmos/GizCompound.h"
#include "game/gizmos/GizKeep.h"
#include "game/gizmos/GizTypes.h"
#include "game/gizmos/GizmoPlug.h"
#include "game/gizmos/GizmoUnlink.h"
#include "game/gizmos/MsgGizmo.h"
#include "game/gizmos/WareGizmo.h"
#include "game/gizmos/gizmomanager.h"
#include "game/maths/gameprobe.h"

// -1 means the kind has not been described, while 0 is a valid kind number. constinit guarantees
// that the value is in place before any dynamic initializer runs, so start-up code cannot read an
// uninitialized index.
constinit int32_t GizKind_Obstacle = -1;
constinit int32_t GizKind_Switch = -1;
constinit int32_t GizKind_Platform = -1;
constinit int32_t GizKind_Ladder = -1;
constinit int32_t GizKind_Lift = -1;
constinit int32_t GizKind_Pickup = -1;
constinit int32_t GizKind_LightBeam = -1;
constinit int32_t GizKind_Painting = -1;
constinit int32_t GizKind_Cutscene = -1;
constinit int32_t GizKind_Grapple = -1;
constinit int32_t GizKind_Ledge = -1;
constinit int32_t GizKind_MiniCut = -1;
constinit int32_t GizKind_Tube = -1;
constinit int32_t GizKind_Turret = -1;
constinit int32_t GizKind_Timer = -1;
constinit int32_t GizKind_Random = -1;
constinit int32_t GizKind_Special = -1;
constinit int32_t GizKind_Door = -1;
constinit int32_t GizKind_Message = -1;
constinit int32_t GizKind_Portal = -1;
constinit int32_t GizKind_Plug = -1;
constinit int32_t GizKind_Hack = -1;
constinit int32_t GizKind_Techno = -1;
constinit int32_t GizKind_Teleport = -1;
constinit int32_t GizKind_Group = -1;
constinit int32_t GizKind_Item = -1;
constinit int32_t GizKind_Socket = -1;
constinit int32_t GizKind_Puzzle = -1;
constinit int32_t GizKind_ShadowEditor = -1;
constinit int32_t GizKind_Flock = -1;
constinit int32_t GizKind_Hint = -1;
constinit int32_t GizKind_HatMachine = -1;
constinit int32_t GizKind_PullChain = -1;
constinit int32_t GizKind_Locomote = -1;

namespace {

// The defaults, then the fields every kind sets. Kinds whose code is not
// built yet get the stand-in manager.
void GizDescribeFill(int32_t kind, GizmoTypeDesc* desc, int32_t* index, const char* typeName,
                     const char* prefix, uint32_t flags,
                     GizmoManager* (*createManager)(WorldInfo*)) {
    *desc = GizmoType_Defaults;
    // The whole descriptor has just been overwritten with the defaults, so callbacks not set here
    // keep their default. Anything specific to a kind must be set after this function returns, or
    // it is lost.
    desc->typeName = typeName;
    desc->prefix = prefix;
    desc->word = 0;
    desc->callbacks.createManager = createManager;
    desc->callbacks.flags = flags;
    *index = kind;
}

}  // namespace

// The index variable is used twice: its address is filled in at describe time and is also the
// template argument, giving each kind its own factory function. The argument must therefore name a
// variable with static storage, not a local.
#define GIZDESCRIBE_KIND(fn, index, typeName, prefix, flags)         \
    void fn(int32_t kind, GizmoTypeDesc* desc) {                     \
        GizDescribeFill(kind, desc, &index, typeName, prefix, flags, \
                        GizStandIn_CreateManager<&index>);           \
    }
// Here n is both an array subscript and a template argument, so it must be a compile-time constant
// within Gizmo_LinkedKindIndex.
#define GIZDESCRIBE_LINKED(fn, n, typeName, prefix, flags)                              \
    void fn(int32_t kind, GizmoTypeDesc* desc) {                                        \
        GizDescribeFill(kind, desc, &Gizmo_LinkedKindIndex[n], typeName, prefix, flags, \
                        GizStandIn_CreateLinkedManager<n>);                             \
    }

// The plugs' code is in game/gizmos/GizmoPlug.
void GizPlug_Describe(int32_t kind, GizmoTypeDesc* desc) { GizmoPlug_Describe(kind, desc); }
void GizComplex_Describe(int32_t kind, GizmoTypeDesc* desc) {
    GizDescribeFill(kind, desc, &GizFlow_ComplexKindIndex, "ComplexGizmo", "", 0xBC0,
                    ComplexGizmo_CreateManager);
    desc->callbacks.progressDefaults = GizmoProgress_SetAllDefaults;
}
// Items: their manager and their progress defaults (every entry of both
// arrays set).
void GizItem_Describe(int32_t kind, GizmoTypeDesc* desc) {
    GizDescribeFill(kind, desc, &GizKind_Item, "GizItem", "", 0x69C0, GizItem_CreateManager);
    desc->callbacks.progressDefaults = GizmoProgress_SetAllDefaults;
}

#undef GIZDESCRIBE_KIND
#undef GIZDESCRIBE_LINKED

// Kinds whose managers come with their own code.
void GizMessage_Describe(int32_t kind, GizmoTypeDesc* desc) {
    // Sets no progress defaults of its own, so that callback stays as GizmoType_Defaults has it.
    GizDescribeFill(kind, desc, &GizKind_Message, "Message", "msg_", 0,
                    GizmoAIMessage_CreateManager);
}

// Puts the indices back to -1 so that one test's kind numbers do not reach the next. The list is
// written by hand: a new index variable has to be added here, or it keeps its old number. Managers
// and descriptors already made are left as they are.
void GizDescribeResetForTests() {
    for (int32_t* index : {&GizKind_Obstacle,
                           &GizKind_Switch,
                           &GizKind_Platform,
                           &GizKind_Ladder,
                           &GizKind_Lift,
                           &GizKind_Pickup,
                           &GizKind_LightBeam,
                           &GizKind_Painting,
                           &GizKind_Cutscene,
                           &GizKind_Grapple,
                           &GizKind_Ledge,
                           &GizKind_MiniCut,
                           &GizKind_Tube,
                           &GizKind_Turret,
                           &GizKind_Timer,
                           &GizKind_Random,
                           &GizKind_Special,
                           &GizKind_Door,
                           &GizKind_Message,
                           &GizKind_Portal,
                           &GizKind_Plug,
                           &GizKind_Hack,
                           &GizKind_Techno,
                           &GizKind_Teleport,
                           &GizFlow_ComplexKindIndex,
                           &GizKind_Group,
                           &GizKind_Item,
                           &GizKind_Socket,
                           &GizKind_Puzzle,
                           &GizKind_ShadowEditor,
                           &GizKind_Flock,
                           &GizKind_Hint,
                           &GizKind_HatMachine,
                           &GizKind_PullChain,
                           &GizKind_Locomote})
        *index = -1;
    // Covers the dig spots too, whose index is entry 0 of this array.
    for (int32_t& index : Gizmo_LinkedKindIndex)
        index = -1;
    PushBlocks_KindIndex = -1;
    SecurityDoors_KindIndex = -1;
}

// ---- Push blocks and security doors: their managers and index variables
// come with their kinds' code.
void GizSecurityDoor_Describe(int32_t kind, GizmoTypeDesc* desc) {
    GizDescribeFill(kind, desc, &SecurityDoors_KindIndex, "SecurityDoor", "", 0x180,
                    SecurityDoor_CreateManager);
    // Set after the fill because the fill copies the defaults over the callbacks.
    desc->callbacks.progressDefaults = SecurityDoor_ResetProgress;
}

void GizDig_Describe(int32_t kind, GizmoTypeDesc* desc) {
    // Dig spots have no GizKind_ variable: described as kind 7, they set Gizmo_LinkedKindIndex[0]
    // to 7. Using entry 0 for another linked kind would overwrite that number.
    GizDescribeFill(kind, desc, &Gizmo_LinkedKindIndex[0], "GizDig", "", 0x380, Dig_CreateManager);
    desc->callbacks.progressDefaults = Dig_ResetProgress;
}

// PushBlocks_KindIndex is overwritten on each call, so a second call with another kind number
// leaves only the later number recorded.
void GizPushBlocks_Describe(int32_t kind, GizmoTypeDesc* desc) {
    GizDescribeFill(kind, desc, &PushBlocks_KindIndex, "PushBlocks", "", 0x181,
                    PushBlocks_CreateManager);
    desc->callbacks.progressDefaults = PushBlocks_ResetProgress;
}
