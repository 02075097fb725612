/*
 * Registers the Placeable, SceneObject and SceneNode classes with the editor's class registry and
 * carries property reads and writes through to the live objects. Plain references hold a byte
 * offset measured on a local specimen. Those served by an object's operations have offset 0 and
 * choose the operation from their own type and name at each call. Getters and setters here return
 * 0 when nothing was transferred, and sizes are checked before bytes are copied. A matrix write
 * goes one step further and has the object's scene node placed again.
 */
#include "dovidaz/Editor/PlaceableRefs.h"

#include "davade/pc/qoreport.h"
#include "davade/qo3d/qoinsthandle.h"
#include "davade/qocore/qostr.h"
#include "dovidaz/Editor/EditorHelpers.h"
#include "dovidaz/Editor/LevelEditor.h"
#include "dovidaz/Editor/Placeable.h"
#include "dovidaz/Editor/SceneManagers.h"
#include "dovidaz/Framework/ThingManager.h"
#include "dovidaz/Serialise/EdClassInterface.h"
#include "dovidaz/Serialise/EdClassRegistry.h"
#include "dovidaz/Serialise/EdType.h"
#include "dovidaz/Support/Misc/ShortString.h"

#include <cstring>

namespace {

// The untyped address is that of the PlaceableBase part, so it has to become a PlaceableBase first
// and be cast down from there. A direct cast from void* to Placeable would skip any adjustment
// between the two addresses.
Placeable* PlaceableRefs_placeable(void* object) {
    return object ? static_cast<Placeable*>(static_cast<PlaceableBase*>(object)) : nullptr;
}

// A reference without a name matches nothing, so the callers fall through to their return of 0.
bool PlaceableRefs_is(const EdRef* ref, const char* name) {
    return ref->name && QoStrICmp(ref->name, name) == 0;
}

// A text into the destination, cut to the property's and the destination's
// size; the bytes written with the zero.
int32_t PlaceableRefs_text(const char* text, int32_t limit, void* destination, int32_t size) {
    // The smaller size wins: a limit of 32 with a 16 byte buffer leaves room for 16. A property
    // declared with count 0 returns here with the destination untouched.
    const int32_t room = limit < size ? limit : size;
    if (room <= 0)
        return 0;
    QoStrNCpy(static_cast<char*>(destination), text ? text : "", room);
    // Measured on the copy, not on the source, so a text that was cut reports what was stored;
    // "abc" in full gives 4.
    return int32_t(std::strlen(static_cast<char*>(destination))) + 1;
}

// A string source terminated within its size (null otherwise).
const char* PlaceableRefs_source(const void* source, int32_t size) {
    // The search for the zero stays within size, so a text with no end is refused without reading
    // past the buffer. The result points into the caller's buffer and lives no longer than it.
    if (!source || size <= 0 || !std::memchr(source, 0, size_t(size)))
        return nullptr;
    return static_cast<const char*>(source);
}

// The warning is given here, so callers only have to return 0. A buffer larger than needed passes,
// and its extra bytes are ignored.
bool PlaceableRefs_fits(const char* name, int32_t need, int32_t size) {
    if (need <= size)
        return true;
    QO_WARNING("placeable references: \"%s\" needs %d bytes, the buffer holds %d", name ? name : "",
               int(need), int(size));
    return false;
}

// A moved object's scene node is placed again against its parent by the
// scene-node manager of the owner of the slot being loaded.
void PlaceableRefs_rederiveNode(Placeable* placed) {
    if (!placed->node)
        return;
    // The slot comes from the level editor's state and not from the object, so loadSlot must
    // already name the right slot when a matrix is written.
    SceneSlot* slot = g_levelEditor.GetSceneSlot(g_levelEditor.loadSlot);
    if (!slot || !slot->owner || !slot->owner->sceneNodeManager)
        return;
    slot->owner->sceneNodeManager->UpdateLocal(reinterpret_cast<SceneNode*>(placed->node));
}

// Properties of scene objects that live in the placeable part.
constexpr uint32_t kPlaceableRefsSceneFlags = 0x10000000u;

// A node's "ObjectName": the node's own buffer at the field offset. The
// property carries the pointer flag, but the buffer lies in the node itself,
// so it is never read as a pointer.
class PlaceableRefs_ObjectNameRef final : public SceneNodeEdStringRef {
public:
    using SceneNodeEdStringRef::SceneNodeEdStringRef;
    void* GetFieldPtr(void* object) override {
        return object && fieldOffset >= 0 ? static_cast<char*>(object) + fieldOffset : nullptr;
    }
};

// The class record keeps the address of this factory, so it has to have static lifetime.
EdClassFactoryT<PlaceableStub> g_placeableRefsStubFactory;

}  // namespace

EdClassInfo* Placeable::RegisterClass() {
    EdClassInfo* record = g_edClassRegistry.RegisterClass("Placeable", nullptr,
                                                          kEdClassNoInterface | kEdClassLevelEditor,
                                                          nullptr, "Level Editor.Placeable");
    if (!record)
        return nullptr;
    record->classFactory = &g_placeableRefsStubFactory;
    // A specimen for measuring field offsets; only the offsets outlive this function.
    const PlaceableStub o(0);
    record->AddRef(new EdRef("Int", "Attributes", PlaceableFieldOffset(o, o.attributes), 0, 1));
    // For the text properties the count is the limit that GetValue cuts to, so a count of 0 would
    // make them read as nothing.
    record->AddRef(new EdRefPlaceable("String", "Name", 0, kShortStringSetMaxText, 2));
    record->AddRef(new EdRefPlaceable("String", "Params", 0, kShortStringSetMaxText, 0));
    record->AddRef(
        new EdRef("Char", "LEDFile", PlaceableFieldOffset(o, o.sceneIndex), 0, 0x11000100u));
    record->AddRef(new EdRef("Char", "Platform", PlaceableFieldOffset(o, o.platformMask), 0, 512));
    record->AddRef(new EdRefPlaceable("VuMtx", "Mtx", 0, 0, 56));
    return record;
}

EdClassInfo* SceneObject::RegisterClass(EdClassInterfaceList* placeables) {
    EdClassInfo* record = g_edClassRegistry.RegisterClass("SceneObject", &g_sceneObjectHelper, 0,
                                                          nullptr, "Level Editor.Placeable");
    if (!record)
        return nullptr;
    record->AddRef(new EdRef("Placeable", "Placeable", 0, 0, 0));
    record->AddRef(new EdRefSceneObject("QoHSpecial", "Object", 0, 0, 0));
    record->AddRef(new EdRefSceneObject("Int", "Visible", 0, 0, 0));
    record->AddRef(new EdRefSceneObject("Int", "Collision", 0, 0, 0));
    record->AddRef(new EdRefSceneObject("Float", "Radius", 0, 0, 0x20000040u));
    // Of these four, Attributes and LEDFile are neither String nor Mtx, so EdRefPlaceable answers
    // 0 for them. Pos takes the matrix branch, which tests the type and not the name, and so moves
    // the whole matrix rather than a position alone.
    record->AddRef(new EdRefPlaceable("Int", "Attributes", 0, 0, kPlaceableRefsSceneFlags));
    record->AddRef(new EdRefPlaceable("Short", "LEDFile", 0, 0, kPlaceableRefsSceneFlags));
    record->AddRef(
        new EdRefPlaceable("String", "Name", 0, kShortStringSetMaxText, kPlaceableRefsSceneFlags));
    record->AddRef(new EdRefPlaceable("VuMtx", "Pos", 0, 0, kPlaceableRefsSceneFlags));
    // The list is optional; with null the class is still registered and returned.
    if (placeables)
        placeables->Add(&g_sceneObjectHelper);
    record->flags |= kEdClassPlaceableListed;
    return record;
}

EdClassInfo* SceneNode::RegisterClass(EdClassInterfaceList* placeables) {
    EdClassInfo* record = g_edClassRegistry.RegisterClass("SceneNode", &g_sceneNodeHelper, 0,
                                                          nullptr, "Level Editor");
    if (!record)
        return nullptr;
    const SceneNode o;
    record->AddRef(new EdRef("Placeable", "Placeable", 0, 0, 0));
    record->AddRef(new PlaceableRefs_ObjectNameRef("String", "ObjectName",
                                                   PlaceableFieldOffset(o, o.objectName),
                                                   kObjectNameSize, 0x40000000u));
    record->AddObject(record, "SceneNode");
    if (placeables)
        placeables->Add(&g_sceneNodeHelper);
    record->flags |= kEdClassPlaceableListed;
    return record;
}

// The type argument is ignored: the property's own type decides, and for texts its name as well.
int32_t EdRefPlaceable::GetValue(void* object, int32_t, void* destination,
                                 int32_t destinationSize) {
    Placeable* placed = PlaceableRefs_placeable(object);
    if (!placed || !destination)
        return 0;
    // A class-typed property is turned away even if its index equals that of a built-in type.
    if (typeIndex == kEdTypeMtx && !IsClassTyped()) {
        if (!PlaceableRefs_fits(name, 64, destinationSize))
            return 0;
        // The matrix is built in a local and copied as bytes, so the destination needs no
        // particular alignment. The 64 bytes are four rows of four floats.
        VuMtx matrix;
        placed->GetMatrix(&matrix);
        std::memcpy(destination, &matrix, 64);
        return 64;
    }
    if (typeIndex != kEdTypeString || IsClassTyped())
        return 0;
    if (PlaceableRefs_is(this, "Params"))
        return PlaceableRefs_text(count > 0 ? placed->GetParams() : "", count, destination,
                                  destinationSize);
    if (PlaceableRefs_is(this, "Name"))
        return PlaceableRefs_text(placed->GetName(), count, destination, destinationSize);
    return 0;
}

int32_t EdRefPlaceable::SetValue(void* object, int32_t type, const void* source,
                                 int32_t sourceSize) {
    // Mode 0 is not kModeStepped, so the zero time step and flag given here are not used.
    return SetValueWithMode(object, type, source, sourceSize, 0, 0.0f, 0);
}

// Returns 64 for a matrix, but 1 for a text whatever its length, so the result is not a byte count
// for texts.
int32_t EdRefPlaceable::SetValueWithMode(void* object, int32_t, const void* source,
                                         int32_t sourceSize, int32_t mode, float timeStep,
                                         int32_t flag) {
    Placeable* placed = PlaceableRefs_placeable(object);
    if (!placed || !source)
        return 0;
    if (typeIndex == kEdTypeMtx && !IsClassTyped()) {
        if (!PlaceableRefs_fits(name, 64, sourceSize))
            return 0;
        VuMtx matrix;
        std::memcpy(&matrix, source, 64);
        // The test is for exactly zero, so a very short row normally passes. One flat row replaces
        // all three: rows (2,0,0), (0,0,0), (0,0,2) with translation (5,6,7) become unit axes at
        // (5,6,7), and the scale of 2 is lost.
        bool flat = false;
        for (int r = 0; r < 3; ++r)
            flat = flat || matrix.GetRow(r)->LengthSq() == 0.0f;
        if (flat)
            matrix.Set(1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f,
                       matrix.m[3][0], matrix.m[3][1], matrix.m[3][2], 1.0f);
        if (mode == kModeStepped)
            placed->SetMatrixEx(&matrix, timeStep, flag);
        else
            placed->SetMatrix(&matrix);
        // Has to follow the matrix write, since the node is placed from the object's new position.
        PlaceableRefs_rederiveNode(placed);
        return 64;
    }
    if (typeIndex != kEdTypeString || IsClassTyped())
        return 0;
    const char* text = PlaceableRefs_source(source, sourceSize);
    if (!text)
        return 0;
    if (PlaceableRefs_is(this, "Params")) {
        placed->SetParams(text);
        return 1;
    }
    if (PlaceableRefs_is(this, "Name")) {
        // An empty text is handed on as null; GetValue likewise reads a null name as an empty
        // text.
        placed->SetName(*text ? text : nullptr);
        return 1;
    }
    return 0;
}

int32_t EdRefSceneObject::GetValue(void* object, int32_t, void* destination,
                                   int32_t destinationSize) {
    SceneObject* scene =
        object ? static_cast<SceneObject*>(static_cast<PlaceableBase*>(object)) : nullptr;
    if (!scene || !destination)
        return 0;
    if (PlaceableRefs_is(this, "Object")) {
        if (!PlaceableRefs_fits(name, int32_t(sizeof(QoHSpecial)), destinationSize))
            return 0;
        std::memcpy(destination, &scene->special, sizeof(QoHSpecial));
        return int32_t(sizeof(QoHSpecial));
    }
    // Both candidates are four bytes wide, so value can point at either and one size check and one
    // copy serve all three properties.
    int32_t word = 0;
    float radius = 0.0f;
    const void* value = &word;
    if (PlaceableRefs_is(this, "Visible"))
        word = QoSpecialIsVisible(&scene->special);
    else if (PlaceableRefs_is(this, "Collision"))
        word = scene->HasInstance();
    else if (PlaceableRefs_is(this, "Radius")) {
        radius = scene->GetBoundRadius();
        value = &radius;
    } else {
        // Leaves before the size check, so an unknown name gives no warning.
        return 0;
    }
    if (!PlaceableRefs_fits(name, 4, destinationSize))
        return 0;
    std::memcpy(destination, value, 4);
    return 4;
}

int32_t EdRefSceneObject::SetValue(void* object, int32_t, const void* source, int32_t sourceSize) {
    SceneObject* scene =
        object ? static_cast<SceneObject*>(static_cast<PlaceableBase*>(object)) : nullptr;
    if (!scene || !source)
        return 0;
    if (PlaceableRefs_is(this, "Object")) {
        if (!PlaceableRefs_fits(name, int32_t(sizeof(QoHSpecial)), sourceSize))
            return 0;
        std::memcpy(&scene->special, source, sizeof(QoHSpecial));
        return int32_t(sizeof(QoHSpecial));
    }
    // The name is settled before the size is checked, so Radius, which can only be read, is
    // refused without a warning about its buffer.
    const bool visible = PlaceableRefs_is(this, "Visible");
    if (!visible && !PlaceableRefs_is(this, "Collision"))
        return 0;
    if (!PlaceableRefs_fits(name, 4, sourceSize))
        return 0;
    int32_t word;
    std::memcpy(&word, source, 4);
    if (visible)
        QoSpecialSetVisible(&scene->special, word, 0);
    else
        scene->SetAnimFrame(word);
    return 4;
}
