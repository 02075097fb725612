// Placeables: the objects the level editor places in a scene, each with a
// world matrix, a name, a scene slot (-1 the framework's own scene, 0 to 119
// a level-editor slot) and visibility, reached through one virtual interface.
//
// These are the records the editor helpers work on; the behaviour of scene
// objects beyond their fields (specials, physics poses, controllers) belongs
// to their own code. Objects of placed classes are handed to and from class
// interfaces as the address of their PlaceableBase part, which is where each
// of them starts.
#pragma once

#include "davade/qo3d/qospecial.h"
#include "davade/qocore/qolist.h"
#include "dovidaz/Maths/vumtx.h"
#include "dovidaz/Memory/FrameworkMemory.h"

#include <cstdint>

class Controller;
class Entity;

class PlaceableBase {
public:
    virtual void GetMatrix(VuMtx* out) = 0;
    virtual void SetMatrix(const VuMtx* matrix) = 0;
    virtual void SetMatrixEx(const VuMtx* matrix, float timeStep, int32_t flag) = 0;
    virtual void SetNode(intptr_t node) = 0;
    virtual intptr_t GetNode() = 0;
    virtual const char* GetName() = 0;
    virtual int32_t IsVisible() { return 1; }
    virtual void SetVisible(int32_t) {}
    virtual int32_t HasInstance() { return 1; }
    virtual void SetAnimFrame(int32_t) {}
    virtual void SetSceneIndex(int32_t slot) = 0;
    virtual int32_t GetSceneIndex() = 0;

protected:
    constexpr PlaceableBase() = default;
    ~PlaceableBase() = default;
};

class Placeable : public PlaceableBase {
public:
    FRAMEWORK_CLASS_ALLOCATION(Placeable, g_frameworkPool)

    Placeable() = default;
    // Frees the name string.
    virtual ~Placeable();
    Placeable(const Placeable&) = delete;
    Placeable& operator=(const Placeable&) = delete;

    // The identity.
    void GetMatrix(VuMtx* out) override;
    void SetMatrix(const VuMtx*) override {}
    void SetMatrixEx(const VuMtx* matrix, float, int32_t) override { SetMatrix(matrix); }
    void SetNode(intptr_t value) override { node = value; }
    intptr_t GetNode() override { return node; }
    // The name string's text, null without one.
    const char* GetName() override;
    void SetSceneIndex(int32_t slot) override { sceneSlot = int8_t(slot); }
    // The slot byte, sign-extended.
    int32_t GetSceneIndex() override { return sceneSlot; }

    virtual void SetFlags(uint32_t value) { flagByte = uint8_t(value); }
    virtual uint32_t GetFlags() { return flagByte; }
    virtual Placeable* Duplicate() { return nullptr; }
    virtual void OnRemoved() {}
    virtual void ResetToDefault() {}
    // A copy of the text in a short string of the framework pool (null clears).
    virtual void SetName(const char* text);
    virtual float GetBoundRadius() { return 1.0f; }
    // The translation row of GetMatrix.
    virtual void GetPosition(VuVec* out);
    // GetMatrix, translation row (x, y, z, 1.0), SetMatrix.
    virtual void SetPosition(float x, float y, float z);
    virtual void Render(const VuMtx*) {}

    int8_t sceneSlot = -1;
    uint8_t flagByte = 0;
    intptr_t node = 0;
    char* name = nullptr;  // short string of the framework pool
};

// A placed object shown by a special of a loaded scene.
class SceneObject : public Placeable, public CSListLink<SceneObject> {
public:
    enum : uint8_t { kStandAlone = 0x1, kVisible = 0x2 };

    QoHSpecial special = {};
    uint8_t alpha = 255;
    uint8_t stateBits = kVisible;
    QoVec lightPosition = {};
};

// A scene object carrying a physics entity (which the physics world owns).
class EntityObject : public SceneObject {
public:
    Entity* entity = nullptr;
    const char* entityName = nullptr;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    float scaleZ = 1.0f;
    int32_t switchWord = 0;
};

class RigidObject : public EntityObject {};
class WaterObject : public EntityObject {};

// A placed physics controller (vehicle, rope, rag doll, contraption).
class ControllerObject : public SceneObject {
public:
    Controller* controller = nullptr;
    int32_t visibleWord = 1;
};

// A named node of a loaded scene's node tree.
class SceneNode : public Placeable, public CSListLink<SceneNode> {
public:
    static constexpr int32_t kNameSize = 64;

    // Appends the child and makes this node its parent.
    void AddChild(SceneNode* child);

    CSListHeader<SceneNode> children;
    SceneNode* parent = nullptr;
    char nodeName[kNameSize] = {};
};

class SplineKnot;

// A placed spline: a chain of knots. Setting its matrix changes nothing.
class SplineObject : public Placeable, public CSListLink<SplineObject> {
public:
    void SetMatrix(const VuMtx*) override {}

    CSListHeader<SplineKnot> knots;
};

// A knot of a spline. The key record of a knot is twelve floats (the
// position and the two further points), the further word and three words a
// knot does not use: 64 bytes.
class SplineKnot final : public PlaceableBase, public CSListLink<SplineKnot> {
public:
    FRAMEWORK_CLASS_ALLOCATION(SplineKnot, g_frameworkPool)

    static constexpr int32_t kKeySize = 64;

    SplineKnot() = default;
    ~SplineKnot() = default;

    // The identity with the position as translation row (w 1.0).
    void GetMatrix(VuMtx* out) override;
    // The position becomes the translation row.
    void SetMatrix(const VuMtx* matrix) override;
    void SetMatrixEx(const VuMtx* matrix, float, int32_t) override { SetMatrix(matrix); }
    void SetNode(intptr_t value) override { ownerWord = int32_t(value); }
    intptr_t GetNode() override { return ownerWord; }
    const char* GetName() override { return "KNOT"; }
    void SetSceneIndex(int32_t) override {}
    int32_t GetSceneIndex() override { return -1; }
    void GetPosition(float out[4]) const;
    void SetPosition(const float in[4]);

    int32_t ownerWord = 0;
    float position[4] = {};
    float points[2][4] = {};
    SplineObject* spline = nullptr;
    int32_t furtherWord = 0;
};

// Placed particle and part emitters. Holder state 1 is emitting; the type is
// an index (below 0 for none) and the rate a count per second.
class PlaceableHolder : public Placeable, public CSListLink<PlaceableHolder> {
public:
    // The initial state becomes the current one.
    void ResetToDefault() override { state = initialState; }
    void GetMatrix(VuMtx* out) override { *out = matrix; }
    void SetMatrix(const VuMtx* value) override { matrix = *value; }

    int32_t state = 0;
    int32_t initialState = 0;
    int32_t typeIndex = -1;
    float rate = 0.0f;
    VuMtx matrix = {{{{1.0f, 0.0f, 0.0f, 0.0f},
                      {0.0f, 1.0f, 0.0f, 0.0f},
                      {0.0f, 0.0f, 1.0f, 0.0f},
                      {0.0f, 0.0f, 0.0f, 1.0f}}}};
};

class ParticlesHolder : public PlaceableHolder {};
class PartsHolder : public PlaceableHolder {};
