// The AI level objects that mark places: locators (named points with a
// cylinder, anchored on the graph node below them), locator sets (named
// groups of locators), locator links (a named connection between two
// locators) and areas (named trigger boxes).
//
// Each is an editor placeable held in a list of its scene's AI manager.
// Locators, sets and areas carry the plain record that the AI system uses
// when a level has no AI manager. Objects come from the AI navigation pool,
// 16-byte aligned; with no pool a new-expression yields null.
//
// Angles are 16-bit units (65536 a turn) kept in 32-bit words.
#pragma once

#include "davade/qocore/qolist.h"
#include "davade/qocore/qolisttemplate.h"
#include "dovidaz/Editor/Placeable.h"
#include "dovidaz/Maths/vuvec.h"
#include "dovidaz/ai/ConvexGraph.h"

#include <cstdint>

struct VuMtx;

class AIConvexLocator;
class AIConvexLocatorSet;
class ConvexNode;
class ConvexNodeOwner;
class Entity;
struct AISys;
struct ObjectCreateArgs;

// The fixed names of the records: 16 characters.
constexpr int32_t kAIRecordNameSize = 16;

// ---------------------------------------------------------------------------
// Plain records

struct AILOCATOR {
    char fixedName[kAIRecordNameSize];
    QoVec position;
    int32_t yaw;  // 16-bit angle
    // Without a manager: the graph table entry and the node record of the
    // locator. With one, recordNode is the fixed node (locator flag 0x10).
    void* recordGraph;
    void* recordNode;
    uint8_t recordByte;
    float recordFloats[2];
    uint32_t crc;
};

struct AILOCATORSET {
    char fixedName[kAIRecordNameSize];
};

struct AIAREA {
    char fixedName[kAIRecordNameSize];
    QoVec position;
    QoVec size;
    uint16_t value;
    uint8_t firstByte;
    uint8_t typeFlags;  // the area byte ("Type Flags")
    int32_t yaw;        // 16-bit angle
    AISys* sys;         // set by the level data load
};

// A creature placement, fields in record order.
struct AICREATURE {
    char fixedName[kAIRecordNameSize];
    char scriptName[kAIRecordNameSize];
    QoVec position;
    int32_t yaw;  // 16-bit angle
    void* recordGraph;
    void* recordNode;
    uint8_t recordByte;
    uint32_t zones;      // zone bits ("Zones")
    float furtherFloat;  // 1.0 at creation; nothing reads it yet
    uint32_t flags;
    int16_t characterType;
    int16_t itemType;
    uint8_t creatureCount;
    uint8_t creaturesPerRow;
    uint8_t assignedSet;
    uint32_t validSlots;  // "Group Creature Valid Pos": bit i, slot i valid
    float rowSpacing;     // sideways between the creatures of a row
    float columnSpacing;  // between the rows
    float scriptParams[4];
    AIAREA* activationArea;
    AIAREA* triggerArea;
    AILOCATOR* locator;
    AILOCATOR* respawnLocator;
    AILOCATORSET* locatorSet;
    uint8_t activateDifficulty;
    uint8_t minRespawns;
    uint8_t maxRespawns;
    uint8_t activateType;
    float minRespawnTime;  // seconds
    float maxRespawnTime;
    float staggerStart;
    float viewDistance;
    float hearingDistance;
    float minViewHeight;
    float maxViewHeight;
};

// ---------------------------------------------------------------------------
// Record helpers

// trunc(degrees × 182.04445) and trunc(radians × 10430.378), wrapped to a
// 16-bit angle, 0 to 65535 (0 for a value that is no number).
int32_t AIYawFromDegrees(float degrees);
int32_t AIYawFromRadians(float radians);
// yaw × 0.0054931640625.
float AIYawToDegrees(int32_t yaw);
// Rotation about y by the yaw, translation the position.
void AIYawMatrix(VuMtx* out, int32_t yaw, const QoVec& position);
// At most 15 characters and a zero into the name (null text: empty).
void AIRecordName_Set(char (&name)[kAIRecordNameSize], const char* text);
// The name's at most 16 characters and a zero into out.
void AIRecordName_Get(const char (&name)[kAIRecordNameSize], char (&out)[kAIRecordNameSize + 1]);

// ---------------------------------------------------------------------------
// Switches

// Bit 0 of new locators' flags (off at start).
void AIConvexLocator_SetSnapDefault(bool on);
bool AIConvexLocator_GetSnapDefault();
// Whether snapping locators cast a ray into the physics world to find a
// moving object to stand on (off at start).
void AIConvexLocator_SetSnapToRigids(bool on);
bool AIConvexLocator_GetSnapToRigids();
// The moving object that owns a physics body: what a snapping locator's ray
// hit stands on. Null (no owner) without the hook.
using AIBodyOwnerFn = ConvexNodeOwner* (*)(Entity* body);
void AIConvexLocator_SetBodyOwnerHook(AIBodyOwnerFn fn);

// ---------------------------------------------------------------------------
// Locators

class alignas(16) AIConvexLocator : public Placeable,
                                    public AILOCATOR,
                                    public CSListLink<AIConvexLocator>,
                                    public AIAutoCreatedInterface {
public:
    FRAMEWORK_CLASS_ALLOCATION(AIConvexLocator, g_aiNavPool)

    enum : uint32_t {
        kSnap = 0x1,            // snap to the ground
        kObstacle = 0x2,        // an obstacle to creature movement
        kKeepFixedNode = 0x10,  // the node found becomes the record's node
        kInMarkedSet = 0x20,    // joined a set with flag kMarkMembers
    };

    // The record all 0, radius 0.25, height 0, save index -1; bit 0 of the
    // flags from the snap default.
    explicit AIConvexLocator(const ObjectCreateArgs* args = nullptr);
    // Leaves every set that holds it, then frees its set list and name.
    ~AIConvexLocator() override;

    // Rotation about y by the yaw, translation the position.
    void GetMatrix(VuMtx* out) override;
    // SetPosition (translation row, relocating), then Relocate once more.
    void SetMatrix(const VuMtx* matrix) override;
    float GetBoundRadius() override { return radius; }
    // The position, w = 1.
    void GetPosition(VuVec* out) override;
    using Placeable::SetPosition;
    // Writes the position; relocates when asked.
    virtual void SetPosition(const VuVec& point, bool relocate);

    // Finds the node under the locator (and with the snap flag its moving
    // owner and ground point). While a moving owner is set and the snap
    // flag is clear, the node and owner are kept.
    void Relocate();
    // (x − r, y, z − r) and (x + r, y + height, z + r), r the bound radius.
    void GetBounds(VuVec* min, VuVec* max);
    // The position in the locator list of its scene's AI manager; 0xFFFF
    // when it is not there.
    uint16_t GetSaveIndex();

    const char* GetLongName() const { return GetNameText(); }
    void SetLongName(const char* text) { AIAutoCreatedInterface::SetName(text); }
    // The fixed name (its first 15 characters) and the long name.
    void SetNames(const char* text) {
        AIRecordName_Set(fixedName, text);
        SetLongName(text);
    }
    void SetFlag(uint32_t bits) { flags |= bits; }
    void ClearFlag(uint32_t bits) { flags &= ~bits; }
    bool TestFlag(uint32_t bits) const { return (flags & bits) != 0; }
    void SetYawDegrees(float degrees) { yaw = AIYawFromDegrees(degrees); }
    void SetYawRadians(float radians) { yaw = AIYawFromRadians(radians); }
    float GetYawDegrees() const { return AIYawToDegrees(yaw); }
    void SetRadius(float r) { radius = r; }
    void SetHeight(float h) { height = h; }

    CMList<AIConvexLocatorSet*> sets;  // the sets that hold the locator
    ConvexNode* graphNode = nullptr;   // found by Relocate
    uint32_t flags = 0;
    float radius = 0.25f;
    float height = 0.0f;  // 0: no height test
    ConvexNodeOwner* movingOwner = nullptr;
    uint8_t spareByte = 0;
    int16_t saveIndex = -1;
};

// ---------------------------------------------------------------------------
// Locator sets

// A node of a set's second member list.
struct AILocatorSetEntry {
    AIConvexLocator* locator;
    int32_t word = -1;
};

class alignas(16) AIConvexLocatorSet : public Placeable,
                                       public AILOCATORSET,
                                       public CSListLink<AIConvexLocatorSet> {
public:
    FRAMEWORK_CLASS_ALLOCATION(AIConvexLocatorSet, g_aiNavPool)

    enum : uint32_t {
        kMarkMembers = 0x8,  // new members get AIConvexLocator::kInMarkedSet
    };

    explicit AIConvexLocatorSet(const ObjectCreateArgs* args = nullptr);
    // Every member leaves the set (and forgets it), then both lists are
    // freed.
    ~AIConvexLocatorSet() override;

    // The centre.
    void GetPosition(VuVec* out) override;
    // Without members the centre becomes the point; otherwise every member
    // moves by the point − the centre (relocating), and the centre follows.
    void SetPosition(float x, float y, float z) override;

    // Nothing when the locator already lists the set. Otherwise at the head
    // of the member list and the tail of the second list (both cursors move
    // there), marked when the set's flags ask for it, the set at the head of
    // the locator's set list; the centre recomputed.
    void AddLocator(AIConvexLocator* locator);
    // Every node holding the locator leaves both member lists (and with
    // `both` every node holding this set leaves the locator's set list); a
    // cursor on it goes back to the head (the second cursor to null); the
    // centre recomputed.
    void RemoveLocator(AIConvexLocator* locator, bool both);
    // With members: the centre becomes their average, w = 1. The member
    // count.
    int32_t UpdateCentre();
    // The box holding every member's bounds; the centre for both without
    // members.
    void GetBounds(VuVec* min, VuVec* max);
    // The locator's place in the member list from the head (newest first);
    // -1 when absent.
    int32_t MemberIndex(const AIConvexLocator* locator) const;
    int32_t MemberCount() const { return secondMembers.GetCount(); }

    VuVec centre;
    CMList<AIConvexLocator*> members;         // newest first
    CMList<AILocatorSetEntry> secondMembers;  // in insertion order
    CMList<AIConvexLocator*>::Node* cursor = nullptr;
    CMList<AILocatorSetEntry>::Node* secondCursor = nullptr;
    uint32_t flags = 0;
    // The member count the editor and the streams last gave or read: how
    // many saved members a stream holds.
    int32_t storedCount = 0;
};

struct AILocatorSet {
    // The locator of the n-th node of the second member list; null past the
    // end or for a null set.
    static AIConvexLocator* GetLocator(const AIConvexLocatorSet* set, int32_t n);
};

// ---------------------------------------------------------------------------
// Locator links

class alignas(16) AIConvexLocatorLink : public Placeable,
                                        public CSListLink<AIConvexLocatorLink>,
                                        public AIAutoCreatedInterface {
public:
    FRAMEWORK_CLASS_ALLOCATION(AIConvexLocatorLink, g_aiNavPool)

    AIConvexLocatorLink(const ObjectCreateArgs* args, AIConvexLocator* destinationLocator,
                        AIConvexLocator* rootLocator, float linkCost, void* linkOwner);
    // Frees the long name and the edge-group name.
    ~AIConvexLocatorLink() override;

    // With both locators: the midpoint of their positions (x, y, z);
    // otherwise the output is left as it is.
    void GetPosition(VuVec* out) override;

    // A framework string; null or "" clears it.
    void SetEdgeGroup(const char* text);
    // The edge-group name, "" without one.
    const char* GetEdgeGroup() const;
    const char* GetLongName() const { return GetNameText(); }
    void SetLongName(const char* text) { AIAutoCreatedInterface::SetName(text); }

    void* owner = nullptr;  // the graph link or object the link made
    float cost = 0.0f;
    uint32_t capabilityFlags = 0;
    AIConvexLocator* root = nullptr;
    AIConvexLocator* destination = nullptr;
    uint8_t editorFlags = 0;
    char* edgeGroup = nullptr;  // short string of the framework pool
};

// ---------------------------------------------------------------------------
// Areas

class alignas(16) AIConvexArea : public Placeable,
                                 public AIAREA,
                                 public CSListLink<AIConvexArea>,
                                 public AIAutoCreatedInterface {
public:
    FRAMEWORK_CLASS_ALLOCATION(AIConvexArea, g_aiNavPool)

    // Size (1, 1, 1), the rest 0.
    explicit AIConvexArea(const ObjectCreateArgs* args = nullptr);
    ~AIConvexArea() override;

    // The position, w = 1.
    void GetPosition(VuVec* out) override;
    // Writes the position.
    void SetPosition(float x, float y, float z) override;

    const char* GetLongName() const { return GetNameText(); }
    void SetLongName(const char* text) { AIAutoCreatedInterface::SetName(text); }
    // The fixed name (its first 15 characters) and the long name.
    void SetNames(const char* text) {
        AIRecordName_Set(fixedName, text);
        SetLongName(text);
    }
    void SetYawDegrees(float degrees) { yaw = AIYawFromDegrees(degrees); }
    float GetYawDegrees() const { return AIYawToDegrees(yaw); }
};

// Switches back to their start values, the hook cleared.
void LocatorsResetForTests();
