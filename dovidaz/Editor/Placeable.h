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

#include "davade/qo3d/qonamedinst.h"
#include "davade/qocore/qolist.h"
#include "dovidaz/Maths/vumtx.h"
#include "dovidaz/Memory/FrameworkMemory.h"

#include <cstdint>

class Controller;
class Entity;
struct QoScene;

// What Placeable::GetName answers for an unnamed object (this very pointer).
inline constexpr char kPlaceableNoName[] = "No_Name";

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

// The byte offset of a field of a placed object from its PlaceableBase part
// (the address the class interfaces hand around): a property's field offset.
template <class Object, class Field>
int32_t PlaceableFieldOffset(const Object& o, const Field& field) {
    return int32_t(reinterpret_cast<const char*>(&field) -
                   reinterpret_cast<const char*>(static_cast<const PlaceableBase*>(&o)));
}

struct ObjectCreateArgs;
class EdClassInfo;
class EdClassInterfaceList;

// Attribute bits the framework uses; the other bits belong to the object's
// class. Bit 0 is set and cleared through the class's attribute operations.
enum : uint32_t {
    kPlaceableAttrMarked = 0x1u,
    kPlaceableAttrSceneShape = 0x2000000u,  // the shape comes from scene data, not rebuilt
    kPlaceableAttrFromScene = 0x10000000u,  // made at scene load, not written to editor files
    kPlaceableAttrSceneMade = kPlaceableAttrSceneShape | kPlaceableAttrFromScene,
};

class Placeable : public PlaceableBase {
public:
    FRAMEWORK_CLASS_ALLOCATION(Placeable, g_frameworkPool)

    Placeable() = default;
    // For the scene slot of the arguments (-1 without them); the rest 0,
    // the platform mask left to the creator.
    Placeable(const ObjectCreateArgs* args, uint8_t classNumber);
    // A copy of the source's class number, platform mask, attributes, extra
    // word and texts (blocks of its own); the scene slot from the
    // arguments, layer 0 and no node.
    Placeable(const Placeable& source, const ObjectCreateArgs* args);
    // Frees the parameter and the name strings.
    virtual ~Placeable();
    Placeable(const Placeable&) = delete;
    Placeable& operator=(const Placeable&) = delete;

    // The destructor; with bit 0 of the flags the block goes back to the
    // framework pool too.
    void Destroy(int32_t flags);

    // The identity.
    void GetMatrix(VuMtx* out) override;
    void SetMatrix(const VuMtx*) override {}
    void SetMatrixEx(const VuMtx* matrix, float, int32_t) override { SetMatrix(matrix); }
    void SetNode(intptr_t value) override { node = value; }
    intptr_t GetNode() override { return node; }
    // The name string's text, "No_Name" without one.
    const char* GetName() override;
    void SetSceneIndex(int32_t slot) override { sceneIndex = int8_t(slot); }
    // The slot byte, sign-extended.
    int32_t GetSceneIndex() override { return sceneIndex; }

    // The layer byte.
    virtual void SetFlags(uint32_t value) { layer = uint8_t(value); }
    virtual uint32_t GetFlags() { return layer; }
    virtual Placeable* Duplicate(ObjectCreateArgs*, uint32_t) { return nullptr; }
    virtual void OnRemoved() {}
    virtual void ResetToDefault() {}
    // ShortString_Set on the name: null leaves the object unnamed, a text
    // keeps at most 250 characters in the present block when it fits.
    virtual void SetName(const char* text);
    virtual float GetBoundRadius() { return 1.0f; }
    // The translation row of GetMatrix.
    virtual void GetPosition(VuVec* out);
    // GetMatrix, translation row (x, y, z, 1.0), SetMatrix.
    virtual void SetPosition(float x, float y, float z);
    virtual void Render(const VuMtx*) {}

    // The free parameter text ("Params"), null without one.
    const char* GetParams() const;
    // A copy of a non-empty text (at most 250 characters); null or an empty
    // text frees it.
    void SetParams(const char* text);

    // Registers the "Placeable" class ("Level Editor.Placeable", no
    // interface, PlaceableStub objects) with its six properties; null when
    // the registry refuses it.
    static EdClassInfo* RegisterClass();

    uint8_t layer = 0;  // index into the level editor's layers
    uint8_t classNumber = 0;
    int8_t sceneIndex = -1;  // scene slot 0 to 119, -1 the framework's own scene
    uint8_t platformMask = 0;
    uint32_t attributes = 0;
    char* name = nullptr;    // short string of the framework pool
    char* params = nullptr;  // short string of the framework pool
    intptr_t node = 0;       // the SceneNode attaching the object
    int32_t extra = 0;
};

// A placeable that keeps only its own matrix: the object made for a stored
// object whose placed class has no implementation.
class PlaceableStub : public Placeable {
public:
    // From a creation record (its scene slot, -1 without one); the matrix
    // starts all zero.
    explicit PlaceableStub(intptr_t args)
        : Placeable(reinterpret_cast<const ObjectCreateArgs*>(args), 0) {}

    void GetMatrix(VuMtx* out) override { *out = matrix; }
    void SetMatrix(const VuMtx* value) override { matrix = *value; }

    VuMtx matrix = {};
};

// A placed object shown by a special of a loaded scene. Without a special
// it reads as invisible, with radius 1.0 and no instance, and matrix writes
// go nowhere.
class SceneObject : public Placeable, public CSListLink<SceneObject> {
public:
    // sceneFlags: bit 0 a stand-alone object (a SceneInstance, or an object
    // without a scene): its own name and matrix; bit 1 cached visibility;
    // bit 2 found visible at its last draw; bit 3 kept from a copy's source.
    enum : uint8_t { kStandAlone = 0x1, kVisible = 0x2, kDrawn = 0x4, kCopied = 0x8 };

    SceneObject() = default;
    // The Placeable copy, the source's special and alpha; bit 0 set, bits 1
    // to 3 the source's; the light and probe points as at construction.
    SceneObject(const SceneObject& source, const ObjectCreateArgs* args);
    // Unbinds the special's instance from this object (when it is bound to
    // this object).
    ~SceneObject() override;

    // The special's matrix (its animation's when it has one); the identity
    // without a special.
    void GetMatrix(VuMtx* out) override;
    // Into the special's instance, unless the special is animated.
    void SetMatrix(const VuMtx* matrix) override;
    // Stand-alone objects: their own name; others the special's.
    const char* GetName() override;
    // Refreshes bit 1 from the special (not for stand-alone objects) and
    // returns it.
    int32_t IsVisible() override;
    void SetVisible(int32_t on) override;
    // Whether the special's instance is present.
    int32_t HasInstance() override;
    void SetAnimFrame(int32_t frame) override;
    // The radius of the special's bounding sphere; 1.0 without a special.
    float GetBoundRadius() override;
    // The special's position (w 1.0).
    void GetPosition(VuVec* out) override;
    void SetPosition(float x, float y, float z) override;

    // Draws the object with the context matrix (its own without one),
    // records in bit 2 whether it was drawn and takes the context's
    // translation as lightPos.
    void Render(const VuMtx* context) override;
    // The draw: the special's bounds tested against the view within the
    // cull distance (the settings' default draw distance, none while hires
    // is on) and handed to the renderer as the visibility for the draw;
    // when visible and probe lighting is on, the lighting is sampled at the
    // context (the cached probe point while lightPos has not moved) for this
    // draw only. Alpha 0 draws nothing. The draw's result.
    int32_t RenderSpecial(const VuMtx* context);
    // Announces the object as deleted and deletes it through its scene's
    // scene-object manager.
    void OnRemoved() override;
    // A SceneInstance in the arguments' scene (the framework's own for -1)
    // with this object's properties and the given attribute word; null
    // without such a scene or manager.
    Placeable* Duplicate(ObjectCreateArgs* args, uint32_t attributeWord) override;

    bool SpecialExists() const;
    // Registers the "SceneObject" class ("Level Editor.Placeable", served by
    // g_sceneObjectHelper) with its eight properties after "Placeable"; with
    // a list, the helper joins the placeable interfaces. Null when the
    // registry refuses it.
    static EdClassInfo* RegisterClass(EdClassInterfaceList* placeables);
    // The lighting position becomes the matrix's translation; null clears it.
    void SetLightPosition(const VuMtx* matrix);
    // Draws the special's instance faded by alpha.
    void RenderAlpha(const VuMtx* context, float fade);

    QoHSpecial special = {};
    uint8_t alpha = 255;  // 0 draws nothing, any other value plainly
    uint8_t sceneFlags = kVisible | kDrawn | kCopied;
    QoVec lightPos = {};                     // where the object was last drawn
    QoVec probePos = {-1.0f, -1.0f, -1.0f};  // the cached probe point; x -1.0: none
    // The game's record that drives the object (set by the game; a copy
    // starts without one); null none. While one is set, the object's end
    // is told to the game through RecordGone (when installed), which lets
    // the record forget the object.
    void* gameRecord = nullptr;
    static void (*RecordGone)(SceneObject* object);
};

// A scene object with a matrix of its own.
class SceneInstance : public SceneObject {
public:
    SceneInstance() { sceneFlags = uint8_t(sceneFlags | kStandAlone | kVisible); }
    // The scene-object copy and the source's matrix.
    SceneInstance(const SceneInstance& source, const ObjectCreateArgs* args)
        : SceneObject(source, args), matrix(source.matrix) {}
    void GetMatrix(VuMtx* out) override { *out = matrix; }
    void SetMatrix(const VuMtx* value) override { matrix = *value; }
    // Its own name, null without one.
    const char* GetName() override { return Placeable::GetName(); }
    int32_t IsVisible() override { return (sceneFlags & kVisible) ? 1 : 0; }
    void SetVisible(int32_t on) override;
    void GetPosition(VuVec* out) override;
    // Writes x, y, z into the translation row, its fourth value 1.0.
    void SetPosition(float x, float y, float z) override;

    VuMtx matrix = {{{{1.0f, 0.0f, 0.0f, 0.0f},
                      {0.0f, 1.0f, 0.0f, 0.0f},
                      {0.0f, 0.0f, 1.0f, 0.0f},
                      {0.0f, 0.0f, 0.0f, 1.0f}}}};
};

// A scene object carrying a physics entity (which the physics world owns):
// the entity's pose, scaled by the object's three scales, is its matrix.
class EntityObject : public SceneObject {
public:
    // Visible, switch word clear, stand-alone without a scene, alpha 255,
    // named after the entity, the entity's owner, the special's owner when
    // the special exists, scales 1.0.
    void Attach(Entity* attached, const QoHSpecial* shownBy, QoScene* scene);
    // The entity's matrix with rows 0, 1, 2 times the scales; the identity
    // without an entity.
    void GetMatrix(VuMtx* out) override;
    // The row lengths become the scales (0 for a row of no length); the rows
    // of non-zero length are divided by them and the entity takes the
    // result.
    void SetMatrix(const VuMtx* matrix) override;
    // Bit 1; the special too unless stand-alone; then, unless the switch word
    // is set, slot 9 (SetAnimFrame) with the new visible bit.
    void SetVisible(int32_t on) override;
    // The entity exists and is in a physics world.
    int32_t HasInstance() override;
    // The in-world operation: on puts the entity into the world of the
    // physics manager of the object's scene slot, off takes it out.
    void SetAnimFrame(int32_t on) override;
    // The translation of GetMatrix; setting it rewrites the translation and
    // calls SetMatrix.
    void GetPosition(VuVec* out) override { Placeable::GetPosition(out); }
    void SetPosition(float x, float y, float z) override { Placeable::SetPosition(x, y, z); }
    // While set, showing and hiding leave the entity where it is; clearing
    // it applies the in-world operation with the current visibility.
    void SetKeepOutOfWorld(int32_t keep);
    // Physics objects are drawn with their scene: nothing here.
    void Render(const VuMtx*) override {}
    // Hands the shape setting to the entity's shape.
    void ApplyShapeSetting();
    static void SetShapeSetting(uint16_t setting);
    static uint16_t GetShapeSetting();

    Entity* entity = nullptr;
    const char* entityName = nullptr;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    float scaleZ = 1.0f;
    int32_t switchWord = 0;  // keepOutOfWorld
};

class RigidObject : public EntityObject {
public:
    // Unless a controller owns the entity: out of its world and destroyed.
    ~RigidObject() override;
    // While the level editor edits: SetMatrix. With the flag: SetMatrix and
    // the body's two velocities reset to (0, 0, 0, 1). Otherwise: the matrix
    // into the special's instance (unless stand-alone), the scales from the
    // row lengths, and the body moved kinematically to the normalised matrix
    // over the time step (placed there and woken for a step of 0 or less).
    void SetMatrixEx(const VuMtx* matrix, float timeStep, int32_t flag) override;
    // A copy with a clone of the body (same name and pose) in the arguments'
    // slot, attributes | 0x2000000, announced as created; null when it
    // cannot be made.
    Placeable* Duplicate(ObjectCreateArgs* args, uint32_t attributeWord) override;
    // Announced as deleted, then deleted through the "Rigid" helper.
    void OnRemoved() override;
};

class WaterObject : public EntityObject {
public:
    // The entity out of its world and destroyed.
    ~WaterObject() override;
    // Announced as deleted, then deleted through the "Water" helper.
    void OnRemoved() override;
};

// A placed physics controller (vehicle, rope, rag doll, contraption).
class ControllerObject : public SceneObject {
public:
    // The controller out of the world of its slot's physics manager and
    // destroyed; the rigid objects of its bodies forget them.
    ~ControllerObject() override;
    int32_t IsVisible() override { return visibleWord; }
    void SetVisible(int32_t on) override { visibleWord = on; }
    float GetBoundRadius() override { return 1.0f; }
    void Render(const VuMtx*) override {}
    // The controller's placement (the identity without a controller).
    void GetMatrix(VuMtx* out) override;
    void SetMatrix(const VuMtx* matrix) override;
    // Unless refreshing is suppressed, every body of the controller that is
    // in a physics world and owned by a placed object has that object's
    // Render called with no context.
    void RefreshBodies();
    static void SetRefreshSuppressed(int32_t on);

    Controller* controller = nullptr;
    const char* baseName = nullptr;  // the controller's name
    int32_t unusedWord = -1;
    int32_t visibleWord = 1;  // shown
};

// What a scene node moves: a placed object and its class.
struct SceneNodeTarget {
    EdClassInfo* classInfo;
    PlaceableBase* object;
    intptr_t extra;
};

// A node of a thing manager's node tree: it carries its target placeable
// along with the parent node's target, at a stored local matrix.
class SceneNode : public Placeable, public CSListLink<SceneNode> {
public:
    static constexpr int32_t kNameSize = 64;
    static constexpr int32_t kObjectNameSize = 128;
    static constexpr float kStepTime = 0.033333335f;  // one frame of 1/30 s

    SceneNode() { platformMask = 255; }

    // Copies the text (cut to 63 characters) into the name buffer.
    void SetName(const char* text) override;
    // The name buffer's text.
    const char* GetName() override { return nodeName; }
    // Appends the child and makes this node its parent.
    void AddChild(SceneNode* child);
    // The target's matrix, else the identity.
    void GetWorldMatrix(VuMtx* out);
    // The node's reference point: the translation of its target's matrix;
    // false (out untouched) without a target.
    bool GetRefPoint(VuVec* out);
    // The target's matrix is set again with the time as its step.
    void StepAttached(float time);
    // Stores the target; objectName becomes the object's name prefixed
    // "%s#%s" by each parent object its class reports (at most 127
    // characters); the node is named "SceneNode.%s" of it and 0x8008 is
    // broadcast.
    void SetTarget(const SceneNodeTarget& value);
    // Binds the node again by objectName ("owner#component" looks the
    // component up under its owner): every class with an interface is
    // searched in registry order and the last that has the object wins.
    // Whether a target was found.
    bool Resolve();
    // Registers the "SceneNode" class ("Level Editor", served by
    // g_sceneNodeHelper): "Placeable", "ObjectName" and the child list
    // "SceneNode" of the same class; with a list, the helper joins the
    // placeable interfaces. Null when the registry refuses it.
    static EdClassInfo* RegisterClass(EdClassInterfaceList* placeables);

    CSListHeader<SceneNode> children;
    SceneNode* parent = nullptr;
    // parent world x inverse(own world) when linked (SceneNodeManager::UpdateLocal).
    VuMtx local = {{{{1.0f, 0.0f, 0.0f, 0.0f},
                     {0.0f, 1.0f, 0.0f, 0.0f},
                     {0.0f, 0.0f, 1.0f, 0.0f},
                     {0.0f, 0.0f, 0.0f, 1.0f}}}};
    SceneNodeTarget target = {};
    char objectName[kObjectNameSize] = {};
    char nodeName[kNameSize] = {};
};

class SplineKnot;
struct QoSceneSpline;

// A block of spline points (x, y, z, w each) from the framework pool: the
// ordinary block holds 16.
class SplinePointBlock : public CSListLink<SplinePointBlock> {
public:
    FRAMEWORK_CLASS_ALLOCATION(SplinePointBlock, g_frameworkPool)

    static constexpr int32_t kOrdinaryCapacity = 16;

    // The points array is taken from the pool too (capacity 0 without it).
    explicit SplinePointBlock(int32_t pointCapacity);
    virtual ~SplinePointBlock();
    SplinePointBlock(const SplinePointBlock&) = delete;
    SplinePointBlock& operator=(const SplinePointBlock&) = delete;

    int32_t capacity = 0;
    int32_t count = 0;
    VuVec* points = nullptr;
};

// A placed spline: its shape is a baked point table of its scene or is
// built from its knots (Rebuild). Setting its matrix changes nothing.
class SplineObject : public Placeable, public CSListLink<SplineObject> {
public:
    // The squared distance between the ends below which a scene spline is
    // closed, and the smallest step that samples the curve.
    static constexpr float kClosedEnds = 0.1f;
    static constexpr float kMinStep = 0.1f;
    static constexpr float kDrop = 10.0f;

    SplineObject() = default;
    // Destroys the point blocks and frees the knots.
    ~SplineObject() override;

    void GetMatrix(VuMtx* out) override { *out = matrix; }
    void SetMatrix(const VuMtx*) override {}
    void GetPosition(VuVec* out) override;
    void SetPosition(float x, float y, float z) override;

    // The baked table's count (0 for a table whose count exceeds its
    // points), else the sum of the blocks' counts.
    int32_t GetPointCount() const;
    // Point i (w 1.0 for baked points); false, out unchanged, outside the
    // points.
    bool GetPoint(int32_t i, VuVec* out) const;
    // follow becomes matrix moved to the point at fraction x the length.
    void PlaceAlong(float fraction);
    // The sum of the straight distances between consecutive points.
    float Length() const;
    // The pos of knot i; false past the end.
    bool GetKnotPos(int32_t i, VuVec* out) const;
    // Even-odd test of the point's x and z against the polyline, closed
    // with a last-to-first segment when not closed already.
    bool ContainsXZ(const QoVec& point) const;
    // Ordinary blocks are destroyed, others kept empty.
    void ResetPoints();
    // The first block with room takes the point; else a new ordinary block.
    bool AddPoint(float x, float y, float z);
    // Each knot's handles along its neighbours (0.1 of the way), dropped
    // 10.0 when drop is set.
    void AutoTangents();
    // The points again from the knots (scene shapes kept), then the
    // translation becomes their average.
    void Rebuild();
    // A copy for the same scene, not listed anywhere: name, knots (not
    // their place), step, height, drop and closed; rebuilt.
    SplineObject* Duplicate(ObjectCreateArgs* args, uint32_t attributeWord) override;
    // Takes the knot out of its list and puts it back next to the nearest
    // segment (or at an end), then numbers place in list order.
    void InsertKnotNearest(SplineKnot* knot);
    void RelinkKnots();
    // Knots of equal place stand together, in their previous order; place
    // is numbered again.
    void RenumberKnots();

    CSListHeader<SplineKnot> knots;
    CSListHeader<SplinePointBlock> blocks;
    const QoSceneSpline* baked = nullptr;
    VuMtx matrix = {{{{1.0f, 0.0f, 0.0f, 0.0f},
                      {0.0f, 1.0f, 0.0f, 0.0f},
                      {0.0f, 0.0f, 1.0f, 0.0f},
                      {0.0f, 0.0f, 0.0f, 1.0f}}}};
    VuMtx follow = {{{{1.0f, 0.0f, 0.0f, 0.0f},
                      {0.0f, 1.0f, 0.0f, 0.0f},
                      {0.0f, 0.0f, 1.0f, 0.0f},
                      {0.0f, 0.0f, 0.0f, 1.0f}}}};
    float step = 0.0f;
    float height = 0.0f;
    int32_t drop = 0;
    int32_t closed = 0;

private:
    void AddKnotPoint(const float pos[4]);
};

// A knot of a spline: a position and two tangent handles. The key record of
// a knot is {pos, in, out, place} and three words a knot does not use: 64
// bytes.
class SplineKnot final : public PlaceableBase, public CSListLink<SplineKnot> {
public:
    FRAMEWORK_CLASS_ALLOCATION(SplineKnot, g_frameworkPool)

    static constexpr int32_t kKeySize = 64;

    SplineKnot() = default;
    ~SplineKnot() = default;

    // The identity with pos as translation row (w 1.0).
    void GetMatrix(VuMtx* dest) override;
    // pos becomes the translation row.
    void SetMatrix(const VuMtx* matrix) override;
    void SetMatrixEx(const VuMtx* matrix, float, int32_t) override { SetMatrix(matrix); }
    void SetNode(intptr_t value) override { node = value; }
    intptr_t GetNode() override { return node; }
    const char* GetName() override { return "KNOT"; }
    void SetSceneIndex(int32_t) override {}
    int32_t GetSceneIndex() override { return -1; }
    void GetPosition(float dest[4]) const;
    void SetPosition(const float source[4]);

    intptr_t node = 0;
    float pos[4] = {};
    float in[4] = {};
    float out[4] = {};
    SplineObject* spline = nullptr;
    int32_t place = 0;
};

// Placed particle and part emitters. Holder state 1 is emitting; the type is
// an index into the particle-type table or the part table (-1 when the named
// type was not found) and the rate a count per second.
class PlaceableHolder : public Placeable, public CSListLink<PlaceableHolder> {
public:
    static constexpr int32_t kTypeNameSize = 32;  // at most 31 characters and a zero

    // The initial state becomes the current one.
    void ResetToDefault() override { state = stateAtInit; }
    void GetMatrix(VuMtx* out) override { *out = matrix; }
    void SetMatrix(const VuMtx* value) override { matrix = *value; }
    float GetBoundRadius() override { return radius; }

    VuMtx matrix = {{{{1.0f, 0.0f, 0.0f, 0.0f},
                      {0.0f, 1.0f, 0.0f, 0.0f},
                      {0.0f, 0.0f, 1.0f, 0.0f},
                      {0.0f, 0.0f, 0.0f, 1.0f}}}};
    int32_t state = 1;
    int32_t stateAtInit = 1;
    char typeName[kTypeNameSize] = {};
    int32_t typeIndex = 0;
    int32_t rate = 0;
    float radius = 0.0f;
};

// A particle holder's visibility is its state.
class ParticlesHolder : public PlaceableHolder {
public:
    static constexpr char kNewName[] = "particleholder";

    void SetVisible(int32_t on) override { state = on; }
};
class PartsHolder : public PlaceableHolder {
public:
    static constexpr char kNewName[] = "partholder";
};
