// The message gizmo kind ("Message"): gizmos "msg_" + a message's name whose
// outputs tell whether the message holds one of its chosen values. The
// manager makes them anew when a level has loaded (PostLoad), one per message
// with the gizmo flag that is shared or the level's own; the kind has no data
// in the .giz file. The manager's save data (Serialise) holds its gizmos'
// message values; the saved level state does not stream this manager yet.
#pragma once

#include "game/gizmos/gizmomanager.h"

#include <cstdint>

struct WorldInfo;
struct ZUBOMessage;

class GizmoAIMessage : public GizmoBase {
public:
    ~GizmoAIMessage() override = default;

    // The message's output count (0 to 8); 0 without a message.
    int GetOutputCount() override;
    // 1 when there is a message, the index is 0 to 7 and the value equals
    // output value i exactly (as a float); else 0. force plays no part, nor
    // do the visible and active flags.
    int GetOutput(int index, int force) override;
    // Output value i as decimal text in one static buffer (the next call
    // overwrites it); null without a message or outside 0 to 7.
    const char* GetOutputName(int index) override;

    ZUBOMessage* message = nullptr;  // not owned; outlives the gizmo
};

class GizmoAIMessageManager : public GizmoManager {
public:
    GizmoAIMessageManager(WorldInfo* world, uint16_t kind) : GizmoManager(world, kind) {}
    ~GizmoAIMessageManager() override = default;

    // Reads nothing; 1.
    int LoadSection(WorldInfo* world, int fileVersion) override;
    // Writes nothing; 0.
    int SaveSection(GizSaveContext* context, int fileVersion) override;
    // With a message system: for every message (list order) with the gizmo
    // flag whose key is 0 or this world's, a gizmo at the origin pointing at
    // it, named "msg_", then "Level." for the world's own, then the message
    // name, cut to 31 characters and made unique in the gizmo set (an empty
    // name when that fails).
    void PostLoad(WorldInfo* world) override;
    GizmoBase* CreateGizmo(WorldInfo* world, const QoVec* position, uint16_t yaw) override;
    // Save data: int32 gizmo count, then per gizmo in list order its name (32
    // bytes) and its message's value (float). Writes when the stream's mode
    // is 2, reads otherwise: a read value goes to the message of this
    // manager's gizmo of that name (names compared ignoring case; entries
    // without such a gizmo, and entries with an empty name, are skipped);
    // reading stops at the first entry the stream cannot give whole.
    void Serialise(EdStream* stream) override;
};

// The kind's create-manager function (the gizmo-type table's): a manager
// from the framework pool; null when it has no room or when the "Message"
// kind is not registered.
GizmoManager* GizmoAIMessage_CreateManager(WorldInfo* world);
