// Gizmo managers as far as the saved level state needs them: each kind's
// manager has a serialisable part whose first operation takes an editor
// stream, and a level's gizmo set finds the manager of a kind. Until the
// gizmo kinds exist a manager keeps two words, which it streams.
#pragma once

#include <cstdint>

class EdStream;

class GizmoSerialisable {
public:
    // Reads or writes the part's state.
    virtual void Serialise(EdStream* stream) = 0;

protected:
    GizmoSerialisable() = default;
    ~GizmoSerialisable() = default;
};

class GizmoManager : public GizmoSerialisable {
public:
    GizmoManager() = default;
    virtual ~GizmoManager() = default;
    // The two words, 4 bytes each.
    void Serialise(EdStream* stream) override;

    int32_t words[2] = {};
};

constexpr int32_t kGizmoKinds = 64;

// A gizmo as the lookups by name read it: its 32-character name, its kind's
// registry index and its flag byte (bit 7: flagged).
struct GizmoRecord {
    char name[32];
    int32_t kind;
    uint8_t flags;
};
constexpr uint8_t kGizmoRecordFlagged = 0x80;

// The managers of a level's gizmo kinds by type index, and its gizmos as
// the lookups by name see them (count records; null for none).
struct GizmoSet {
    GizmoManager* managers[kGizmoKinds];
    GizmoRecord* records = nullptr;
    int32_t recordCount = 0;
};

// The manager of that kind, or null (also for no set or a type outside the
// table).
GizmoManager* Gizmos_GetManager(GizmoSet* set, int32_t typeIndex);
