// The message gizmo kind ("Message"): gizmos "msg_" + a message's name whose
// outputs tell whether the message holds one of its chosen values.
#pragma once

class GizmoManager;
struct WorldInfo;

// The kind's create-manager function (the gizmo-type table's).
GizmoManager* GizmoAIMessage_CreateManager(WorldInfo* world);
