// The socket gizmo kind ("Socket"): the connection points of the level
// builder. An output socket sits on a builder piece that drives, an input
// socket on a piece that is driven; sockets on the same builder cell (gizmo
// parameters 0 and 2) are linked. An input socket comes on once every output
// socket linked to it is visible, active and has run out its delay, and then
// its own delay has run; an output socket's delay runs while it is active.
// The links also give each piece a mode that tells it how it is wired.
//
// .giz section "Socket", version 2: the type byte per socket; a socket placed
// as a member of a built piece keeps its plugged gizmo's name and its delay
// in its instance record.
//
// Game thread only.
#pragma once

#include "davade/qocore/qolisttemplate.h"
#include "game/gizmos/gizmomanager.h"

#include <cstdint>

class ZuboSpecial;
struct GizmoTypeDesc;

// GizmoSocket::type.
enum : uint8_t {
    kGizmoSocketIn = 0,   // "ConnectionIn"
    kGizmoSocketOut = 1,  // "ConnectionOut"
    kGizmoSocketTypes = 2,
};
// GizmoSocket::socketFlags.
enum : uint8_t {
    kGizmoSocketOn = 0x1,           // this frame
    kGizmoSocketDelayEdited = 0x2,  // the delay was stepped in the builder
};
// Builder piece flags the sockets read (BuilderPieceNode::flags).
enum : uint32_t {
    kGizmoSocketPieceShown = 0x1,     // the piece is visible in the builder
    kGizmoSocketPieceDriven = 0x200,  // its output counts as a linked output
    kGizmoSocketPieceGrouped = 0x400,
};

constexpr int32_t kGizmoSocketSectionVersion = 2;
constexpr float kGizmoSocketDelayMax = 600.0f;
// Piece modes given through GizmoBase::SetMode.
enum : uint8_t {
    kGizmoSocketModeAlone = 1,   // no linked outputs
    kGizmoSocketModeSingle = 2,  // one linked output
    kGizmoSocketModeMany = 3,    // more than one
    kGizmoSocketModeOther = 4,   // only outputs of pieces without kGizmoSocketPieceDriven
};
// The most groups of linked pieces BuildLinks marks.
constexpr int32_t kGizmoSocketGroupsMax = 32;

class GizmoSocket : public GizmoBase {
public:
    FRAMEWORK_CLASS_ALLOCATION(GizmoSocket, g_frameworkPool)

    // Frees the link list.
    ~GizmoSocket() override;

    int GetOutputCount() override;
    // On while visible and active, and either on this frame or an output.
    int GetOutput(int index, int force) override;
    // "Active" for index 0, else null.
    const char* GetOutputName(int index) override;
    // Test (flags bit 0): finished while active, not finished while not.
    // Otherwise active becomes not finished; 1.
    int SetFinished(int finished, int flags) override;
    // Visible and active, off, timer 0.
    void Init(WorldInfo* world) override;
    // The type byte; 1.
    int LoadData(WorldInfo* world, int sectionVersion) override;
    int SaveData(GizSaveContext* context) override;
    // value: the record's section version. The plugged name, then from
    // version 2 the delay (kept within 0 to kGizmoSocketDelayMax).
    void LoadInstanceData(WorldInfo* world, int value) override;
    void SaveInstanceData(GizSaveContext* context) override;
    // table: a complex gizmo being built; a socket that is one of its
    // members takes the member made from its plugged gizmo.
    void RemapReferences(void* map, void* table) override;
    int GetParamCount() override;
    int GetDefaultParam() override;
    // Index 0: midpoint between the socket and its plugged gizmo (0 without).
    int GetParamHandle(int index, QoVec* out) override;
    float GetParamValue(int index) override;
    void SetParamValue(int index, float value) override;
    // Index 0: marks the delay edited and moves it by 1 within 0 to 600; 1
    // when it changed.
    int StepParam(int index, int word, int up, int down, int word2, int word3) override;
    // Drops the plugged gizmo and removes it through its manager.
    void ReleaseReference() override;

    uint8_t type = kGizmoSocketIn;
    uint8_t linkedOutputs = 0;  // linked outputs of pieces with kGizmoSocketPieceDriven
    uint8_t otherLinks = 0;     // linked outputs of other pieces
    uint8_t socketFlags = 0;    // kGizmoSocket*
    float delay = 0.0f;
    float timer = 0.0f;
    GizmoBase* plugged = nullptr;
    char pluggedName[kGizmoNameSize] = {};
    CMList<GizmoSocket*> links;  // an input socket's linked output sockets (not owned)
};

class GizmoSocketManager : public GizmoManager {
public:
    FRAMEWORK_CLASS_ALLOCATION(GizmoSocketManager, g_frameworkPool)
    GizmoSocketManager(WorldInfo* world, uint16_t kind) : GizmoManager(world, kind) {}

    // The timers and on bits (see the file comment).
    void PostUpdate(WorldInfo* world, float dt) override;
    // In a builder level being edited or played: each visible socket's
    // model, a plugged one's link line (wider while lit) and running delay,
    // and while editing the builder's link-editing marker.
    void Draw(WorldInfo* world, float dt) override;
    // Two bit arrays: active, visible.
    void* CreateProgress(WorldInfo* world) override;
    void StoreProgress(WorldInfo* world, void* progress) override;
    // Init on every socket, then its two bits from the record.
    void RestoreProgress(WorldInfo* world, void* progress) override;
    // The builder's placement preview: the socket's model at the position
    // turned by the three angles; 1 when the model exists, else 0.
    int PlaceGizmo(GizmoBase* gizmo, const QoVec* position, int angleX, int yaw, int angleZ,
                   float scale, int word3, int word4, float value) override;
    int GetSectionVersion() override;
    // Every plugged name found among all kinds.
    void PostLoad(WorldInfo* world) override;
    // The sockets plugged onto the gizmo go too.
    void OnGizmoRemoved(GizmoBase* gizmo) override;
    // A socket about to be deleted leaves every other socket's links.
    void OnGizmoDeleted(GizmoBase* gizmo) override;
    GizmoBase* CreateGizmo(WorldInfo* world, const QoVec* position, uint16_t yaw) override;
    // Null without a world or a source; else a socket with the source's
    // settings and plug, and no links of its own.
    GizmoBase* CloneGizmo(WorldInfo* world, GizmoBase* source, const QoVec* position,
                          uint16_t angleX, uint16_t yaw, uint16_t angleZ, void* extra) override;

    // The template socket of a type ("ConnectionIn_So", "ConnectionOut_So")
    // among this set's sockets, else among those of the level's borrowed
    // sets; looked up on every call, never kept.
    GizmoBase* Template(int32_t type);
    // The model of a type ("ConnectionIn", "ConnectionOut") among the level's
    // specials and those of its borrowed sets; looked up on every call like
    // the templates.
    const ZuboSpecial* Model(int32_t type) const;
};

// "Socket", flags 0x580; the index is kept in GizKind_Socket.
void GizmoSocket_Describe(int32_t kind, GizmoTypeDesc* desc);
// The kind's manager (it finds the socket models and templates when it needs
// them).
GizmoManager* GizmoSocketManager_Create(WorldInfo* world);
// Both bit arrays all set.
void GizmoSocket_ResetProgress(WorldInfo* world, void* progress);
// The link line's colour (0xRRGGBBAA as the renderer takes it) and width.
uint32_t GizmoSocket_LinkColour(const GizmoSocket* socket, int32_t editMode, float* width);

// The builder's calls.
// A socket of the type made from its template at the position and yaw,
// plugged onto the gizmo and linked with it in the flow graph (the gizmo
// above an output socket, an input socket above the gizmo). Null for a type
// above 1, without a gizmo or without the template.
GizmoSocket* GizmoSockets_Plug(WorldInfo* world, int32_t type, const QoVec* position, uint16_t yaw,
                               GizmoBase* gizmo);
// That flow-graph link again for every plugged socket.
void GizmoSockets_Relink(WorldInfo* world);
// The socket plugged onto the gizmo; null none.
GizmoSocket* GizmoSockets_FindByGizmo(WorldInfo* world, const GizmoBase* gizmo);
// In a builder-built level with sockets: links every input socket to the
// output sockets of its cell, marks groups of linked grouped pieces and
// gives each plugged piece its mode.
void GizmoSockets_BuildLinks(WorldInfo* world);
