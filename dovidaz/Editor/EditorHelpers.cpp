/*
 * Lets the editor count, walk, create, delete and save placed objects of several classes through
 * one set of calls that pass objects as untyped pointers. Physics objects are found in lists of a
 * scene's physics manager, splines and emitter holders in lists of their helpers, and knots in a
 * list of their spline. Knot and spline deletion call each other, and the spline helper's deleting
 * flag keeps that from looping. The Update methods make holders in state 1 emit from their own
 * matrix. StaticInit_EditorHelpers puts the shared helpers back to a start state.
 */
#include "dovidaz/Editor/EditorHelpers.h"
#include "dovidaz/Keyframe/KeyframeHelpers.h"

#include "davade/pc/qoreport.h"
#include "davade/qocore/qostr.h"
#include "davade/qomath/qomtx.h"
#include "dovidaz/Editor/LevelEditor.h"
#include "dovidaz/Editor/SceneManagers.h"
#include "dovidaz/Effects/PartSpawners.h"
#include "dovidaz/Effects/ParticleTypeTable.h"
#include "dovidaz/Effects/ParticleTypes.h"
#include "dovidaz/Framework/ObjectEvents.h"
#include "dovidaz/Framework/ThingManager.h"
#include "dovidaz/Physics/PholmManager.h"
#include "physics/collision/geom.h"
#include "physics/dynamics/controller.h"
#include "physics/dynamics/entity.h"

#include <cstring>

constinit RigidObjectHelper g_rigidObjectHelper;
constinit WaterObjectHelper g_waterObjectHelper;
constinit ControllerObjectHelper g_controllerObjectHelper;
constinit SplineHelper g_splineHelper;
constinit KnotHelper g_knotHelper;
constinit ParticlesHelper g_particlesHelper;
constinit PartsHelper g_partsHelper;
constinit PtlTypeHelper g_ptlTypeHelper;
constinit EdPlaceableHelper g_sceneObjectHelper(kEdPlaceableKindSceneObject);
constinit SceneNodeHelper g_sceneNodeHelper;

namespace {

// Object pointers cross the editor interface as void* made from a PlaceableBase*, so they must
// return through that same type before the cast to the real class. A direct cast from void* would
// skip the adjustment needed when PlaceableBase is not at the start of the object.
PlaceableBase* EditorHelpers_placeable(void* object) { return static_cast<PlaceableBase*>(object); }

// A key record of `size` bytes into the destination; false (warning) when it
// does not fit.
bool EditorHelpers_keyFits(int32_t size, int32_t destinationSize) {
    if (size <= destinationSize)
        return true;
    QO_WARNING("editor helpers: a %d-byte parameter record does not fit %d bytes", int(size),
               int(destinationSize));
    return false;
}

// A key without a name where it fits, so that a refused write leaves no
// earlier object's key behind in a shared parameter record.
void EditorHelpers_emptyKey(void* destination, const void* emptyKey, int32_t size,
                            int32_t destinationSize) {
    if (size <= destinationSize)
        std::memcpy(destination, emptyKey, size_t(size));
}

// The name cut to 31 characters into a 32-byte field; false for no name.
bool EditorHelpers_name32(char (&field)[32], const char* text) {
    std::memset(field, 0, sizeof field);
    if (!text || !*text)
        return false;
    QoStrNCpy(field, text, int(sizeof field));
    return true;
}

// Whether the editor applies an object's matrix again when it is enabled.
bool EditorHelpers_reapplies(PlaceableBase* object) {
    return object->IsVisible() || g_levelEditor.editMode != 0;
}

void EditorHelpers_emptyList(CSListHeaderBase& list) { list.UnlinkAll(); }

}  // namespace

// ---------------------------------------------------------------------------
// Physics objects

int32_t PhysicsObjectHelper::CountInScene(EdPlaceableManager* manager, void*) {
    return ListOf(manager).GetCount();
}

void* PhysicsObjectHelper::NextInScene(EdPlaceableManager* manager, void* previous, void*) {
    return PholmManager::NextIn(ListOf(manager), previous);
}

// The cast is unchecked: the manager passed in must be a PholmManager. EdPlaceableHelper looks it
// up by the helper's kind, so the three helpers with such a cast must keep the physics kind.
CSListHeader<SceneObject>& RigidObjectHelper::ListOf(EdPlaceableManager* manager) {
    return static_cast<PholmManager*>(manager)->rigidObjects;
}

CSListHeader<SceneObject>& WaterObjectHelper::ListOf(EdPlaceableManager* manager) {
    return static_cast<PholmManager*>(manager)->waterObjects;
}

CSListHeader<SceneObject>& ControllerObjectHelper::ListOf(EdPlaceableManager* manager) {
    return static_cast<PholmManager*>(manager)->controllerObjects;
}

int32_t RigidObjectHelper::WriteObjectKey(void* object, void* destination,
                                          int32_t destinationSize) {
    if (!object || !destination)
        return 0;
    auto* rigid = static_cast<RigidObject*>(EditorHelpers_placeable(object));
    RigidObjectKey key = {};
    key.magic = kRigidObjectKeyMagic;
    // The order matters: the nameless key goes out first, and the full one replaces it only after
    // both tests pass. For an unnamed object the destination then holds the magic and an empty
    // name, while the return value 0 says there is no usable key. A destination that is too small
    // is left untouched.
    EditorHelpers_emptyKey(destination, &key, int32_t(sizeof key), destinationSize);
    if (!EditorHelpers_name32(key.entityName, rigid->entityName) ||
        !EditorHelpers_keyFits(int32_t(sizeof key), destinationSize))
        return 0;
    std::memcpy(destination, &key, sizeof key);
    return int32_t(sizeof key);
}

void RigidObjectHelper::SetObjectEnabled(void* object, int32_t on) {
    if (!object || !on)
        return;
    auto* rigid = static_cast<RigidObject*>(EditorHelpers_placeable(object));
    if (rigid->entity && rigid->entity->geom)
        rigid->entity->geom->DebugDraw();
}

int32_t WaterObjectHelper::WriteObjectKey(void* object, void* destination,
                                          int32_t destinationSize) {
    if (!object || !destination)
        return 0;
    auto* water = static_cast<WaterObject*>(EditorHelpers_placeable(object));
    WaterObjectKey key = {};
    EditorHelpers_emptyKey(destination, &key, int32_t(sizeof key), destinationSize);
    if (!EditorHelpers_name32(key.entityName, water->entityName) ||
        !EditorHelpers_keyFits(int32_t(sizeof key), destinationSize))
        return 0;
    std::memcpy(destination, &key, sizeof key);
    return int32_t(sizeof key);
}

void WaterObjectHelper::SetObjectEnabled(void* object, int32_t) {
    if (!object)
        return;
    auto* water = static_cast<WaterObject*>(EditorHelpers_placeable(object));
    // Whether the call switches on or off plays no part: visibility or an active edit mode
    // decides.
    if (!EditorHelpers_reapplies(water))
        return;
    VuMtx matrix;
    water->GetMatrix(&matrix);
    water->Render(&matrix);
}

int32_t ControllerObjectHelper::WriteObjectKey(void* object, void* destination,
                                               int32_t destinationSize) {
    if (!object || !destination)
        return 0;
    ControllerObjectKey key = {};
    EditorHelpers_emptyKey(destination, &key, int32_t(sizeof key), destinationSize);
    const char* name = EditorHelpers_placeable(object)->GetName();
    // Compared by address, not by text, so an object whose own name happens to have the same
    // letters as the constant still gets a key.
    if (name == kPlaceableNoName)  // an unnamed object has no key
        name = nullptr;
    if (!EditorHelpers_name32(key.entityName, name) ||
        !EditorHelpers_keyFits(int32_t(sizeof key), destinationSize))
        return 0;
    std::memcpy(destination, &key, sizeof key);
    return int32_t(sizeof key);
}

void ControllerObjectHelper::SetObjectEnabled(void* object, int32_t) {
    if (!object)
        return;
    auto* placed = static_cast<ControllerObject*>(EditorHelpers_placeable(object));
    if (placed->controller && EditorHelpers_reapplies(placed))
        placed->controller->DebugText();
}

// ---------------------------------------------------------------------------
// Knots and scene nodes

int32_t KnotHelper::CountObjects(void* spline) {
    return spline ? static_cast<SplineObject*>(EditorHelpers_placeable(spline))->knots.GetCount()
                  : 0;
}

void* KnotHelper::NextObject(void* previous, void* spline) {
    SplineKnot* knot = nullptr;
    // The spline matters only for the first call; afterwards the knot's own link leads on. With
    // neither argument the walk ends at once.
    if (previous)
        knot = static_cast<SplineKnot*>(EditorHelpers_placeable(previous))->Next();
    else if (spline)
        knot = static_cast<SplineObject*>(EditorHelpers_placeable(spline))->knots.Head();
    return knot ? static_cast<PlaceableBase*>(knot) : nullptr;
}

void* KnotHelper::CreateObject(void* key, int32_t, uint32_t, void* spline, ObjectCreateArgs*) {
    if (!spline)
        return nullptr;
    SplineKnot* knot = new SplineKnot();
    if (!knot)
        return nullptr;
    if (key) {
        // The record is copied by fixed offsets: pos at 0, in at 16 and out at 32 with 16 bytes
        // each, then place at 48 with 4, so 52 bytes are read. The size of key is not checked
        // here, so the caller must supply that many. WriteObjectKey uses the same offsets, and the
        // two must change together.
        const auto* record = static_cast<const uint8_t*>(key);
        std::memcpy(knot->pos, record, 16);
        std::memcpy(knot->in, record + 16, 16);
        std::memcpy(knot->out, record + 32, 16);
        std::memcpy(&knot->place, record + 48, 4);
    }
    auto* owner = static_cast<SplineObject*>(EditorHelpers_placeable(spline));
    knot->spline = owner;
    owner->knots.InsertAfter(knot, nullptr);
    return static_cast<PlaceableBase*>(knot);
}

int32_t KnotHelper::DeleteObject(void* object, uint32_t, void*, ObjectCreateArgs*) {
    // Stays set on return, also for a null object; a caller that needs the earlier value has to
    // save it, as EdPlaceable_RemoveFromLayer does.
    g_levelEditor.deletingObject = 1;
    if (!object)
        return 0;
    auto* knot = static_cast<SplineKnot*>(EditorHelpers_placeable(object));
    SplineObject* spline = knot->spline;
    if (spline && spline->knots.Contains(knot))
        spline->knots.Remove(knot);
    delete knot;
    // A spline goes with its last knot (unless it is being deleted already).
    if (spline && spline->knots.GetCount() == 0 && !g_splineHelper.deleting &&
        g_splineHelper.splines.Contains(spline)) {
        // Deleting the second of 2 knots gets here with a count of 0. While
        // SplineHelper::DeleteObject runs, deleting is 1 and this branch is skipped; otherwise the
        // spline would be freed under the loop that is emptying it. The nested call finds no knots
        // left and just removes the spline.
        FrameworkSendObjectDeleted(static_cast<PlaceableBase*>(spline), g_splineHelper.classInfo,
                                   nullptr, 0, 0, nullptr);
        g_splineHelper.DeleteObject(static_cast<PlaceableBase*>(spline), 0, nullptr, nullptr);
    }
    return 1;
}

// Knots are grouped by their spline, whose address serves as the kind; 0 stands for no spline. The
// number means nothing once that spline is gone.
intptr_t KnotHelper::GetObjectKind(void* object) {
    if (!object)
        return 0;
    SplineObject* spline = static_cast<SplineKnot*>(EditorHelpers_placeable(object))->spline;
    return spline ? reinterpret_cast<intptr_t>(static_cast<PlaceableBase*>(spline)) : 0;
}

int32_t KnotHelper::WriteObjectKey(void* object, void* destination, int32_t destinationSize) {
    if (!object || !destination || !EditorHelpers_keyFits(SplineKnot::kKeySize, destinationSize))
        return 0;
    const auto* knot = static_cast<SplineKnot*>(EditorHelpers_placeable(object));
    uint8_t* out = static_cast<uint8_t*>(destination);
    std::memcpy(out, knot->pos, 16);
    std::memcpy(out + 16, knot->in, 16);
    std::memcpy(out + 32, knot->out, 16);
    std::memcpy(out + 48, &knot->place, 4);
    return SplineKnot::kKeySize;
}

// The parent's address is the kind, and 0 marks a node at the top level. A node directly under the
// root node of the current scene slot counts as top level too. With a slot outside the editor's
// range, such as -1, there is no root to compare with and the parent's address is returned as it
// is.
intptr_t SceneNodeHelper::GetObjectKind(void* object) {
    if (!object)
        return 0;
    SceneNode* parent = static_cast<SceneNode*>(EditorHelpers_placeable(object))->parent;
    if (!parent)
        return 0;
    const int32_t slot = g_levelEditor.currentSceneSlot;
    if (slot >= 0 && slot < kLevelEditorSceneSlots) {
        ThingManager* scene = g_levelEditor.GetSceneData(slot);
        SceneNodeManager* nodes = scene ? scene->sceneNodeManager : nullptr;
        if (nodes && nodes->rootNode == parent)
            return 0;
    }
    return reinterpret_cast<intptr_t>(static_cast<PlaceableBase*>(parent));
}

// ---------------------------------------------------------------------------
// Splines

int32_t SplineHelper::CountObjects(void*) { return splines.GetCount(); }

void* SplineHelper::NextObject(void* previous, void*) {
    SplineObject* next = previous
                             ? static_cast<SplineObject*>(EditorHelpers_placeable(previous))->Next()
                             : splines.Head();
    return next ? static_cast<PlaceableBase*>(next) : nullptr;
}

void* SplineHelper::CreateObject(void*, int32_t, uint32_t, void*, ObjectCreateArgs* args) {
    SplineObject* spline = new SplineObject();
    if (!spline)
        return nullptr;
    spline->SetSceneIndex(args ? args->sceneSlot : -1);
    splines.InsertAfter(spline, nullptr);
    return static_cast<PlaceableBase*>(spline);
}

int32_t SplineHelper::DeleteObject(void* object, uint32_t, void*, ObjectCreateArgs*) {
    g_levelEditor.deletingObject = 1;
    if (!object)
        return 0;
    auto* spline = static_cast<SplineObject*>(EditorHelpers_placeable(object));
    if (!splines.Contains(spline))
        return 0;  // not one of ours: nothing changes
    // Keeps KnotHelper::DeleteObject from deleting this spline when its last knot goes. It must be
    // set before the loop and cleared only after the spline itself is gone.
    deleting = 1;
    // Takes the head each time, since each pass frees it. With knots A and B the loop deletes A,
    // then B, then finds a null head. It relies on each knot's spline pointer naming this spline,
    // which is what lets the knot helper unlink the knot.
    while (SplineKnot* knot = spline->knots.Head()) {
        FrameworkSendObjectDeleted(static_cast<PlaceableBase*>(knot), g_knotHelper.classInfo,
                                   static_cast<PlaceableBase*>(spline), 0, 0, nullptr);
        g_knotHelper.DeleteObject(static_cast<PlaceableBase*>(knot), 0, nullptr, nullptr);
    }
    splines.Remove(spline);
    delete spline;
    deleting = 0;
    return 1;
}

int SplineHelper::OnEvent(int32_t eventId, FrameworkEventData* data) {
    if (eventId == kFrameworkEventObjectCreated && data) {
        const auto* r = static_cast<ObjectCreatedEvent*>(data);
        OnObjectCreated(r->object, r->classInfo, r->parent, r->templ, r->kind, r->userValue,
                        r->flags);
    }
    return 1;
}

void SplineHelper::OnObjectCreated(void*, EdClassInfo*, void*, void*, int32_t, int32_t, uint32_t) {}

// ---------------------------------------------------------------------------
// Holders

template <class Holder>
void* EdHolderHelper<Holder>::NextObject(void* previous, void*) {
    PlaceableHolder* next =
        previous ? static_cast<PlaceableHolder*>(EditorHelpers_placeable(previous))->Next()
                 : holders.Head();
    return next ? static_cast<PlaceableBase*>(next) : nullptr;
}

template <class Holder>
void* EdHolderHelper<Holder>::CreateObject(void*, int32_t, uint32_t, void*,
                                           ObjectCreateArgs* args) {
    Holder* holder = new Holder();
    if (!holder)
        return nullptr;
    // The class number is a byte: a position of 5 is stored as 5, while the -1 set by
    // StaticInit_EditorHelpers becomes 0 rather than 255.
    holder->classNumber = uint8_t(listPosition > 0 ? listPosition : 0);
    holder->SetSceneIndex(args ? args->sceneSlot : -1);
    holder->SetName(Holder::kNewName);
    holders.InsertAfter(holder, nullptr);
    return static_cast<PlaceableBase*>(holder);
}

template <class Holder>
int32_t EdHolderHelper<Holder>::DeleteObject(void* object, uint32_t, void*, ObjectCreateArgs*) {
    g_levelEditor.deletingObject = 1;
    if (!object)
        return 0;
    auto* holder = static_cast<PlaceableHolder*>(EditorHelpers_placeable(object));
    // Unlike the spline helper, this one does not ask whether the list contains the object, so it
    // must be a holder from this helper's list.
    holders.Remove(holder);
    delete holder;
    return 1;
}

template <class Holder>
void EdHolderHelper<Holder>::OnSceneRemoved(int32_t slot) {
    for (PlaceableHolder* holder = holders.Head(); holder;) {
        // Read before the holder can be deleted, as its link is gone afterwards.
        PlaceableHolder* next = holder->Next();
        if (holder->GetSceneIndex() == slot) {
            void* object = static_cast<PlaceableBase*>(holder);
            ObjectCreateArgs where{1, slot};
            FrameworkSendObjectDeleted(object, classInfo, nullptr, 0, 0, &where);
            g_levelEditor.deletingObject = 1;
            DeleteObject(object, 0, nullptr, &where);
        }
        holder = next;
    }
}

template <class Holder>
void EdHolderHelper<Holder>::ResetAll() {
    for (PlaceableHolder* holder = holders.Head(); holder; holder = holder->Next())
        holder->ResetToDefault();
}

// The template's member functions are defined here and not in a header, so other source files can
// link to them only through these two instantiations. A further holder type needs its own line.
template class EdHolderHelper<ParticlesHolder>;
template class EdHolderHelper<PartsHolder>;

namespace {

// The holder's matrix turned a quarter turn about x, and its translation.
void EditorHelpers_emitFrame(PlaceableHolder* holder, VuMtx* matrix, VuVec* position) {
    // The turn is applied to the caller's matrix, not to the holder. 0x4000 is a quarter of a
    // 0x10000 turn, so 90 degrees, and row 3 holds the position that the emit calls receive.
    holder->GetMatrix(matrix);
    QoMtxPreRotateX(matrix, 0x4000);
    position->Set(matrix->m[3][0], matrix->m[3][1], matrix->m[3][2], matrix->m[3][3]);
}

}  // namespace

void ParticlesHelper::Update(float frameTime) {
    for (PlaceableHolder* holder = holders.Head(); holder; holder = holder->Next()) {
        // Index 0 does not emit, just as PtlTypeHelper starts its walk at entry 1.
        if (holder->state != 1 || holder->typeIndex <= 0)
            continue;
        VuMtx matrix;
        VuVec position;
        EditorHelpers_emitFrame(holder, &matrix, &position);
        Particles_EmitAt(holder->typeIndex, &position, nullptr, holder->rate, frameTime, &matrix,
                         nullptr);
    }
}

void PartsHelper::Update(float frameTime) {
    for (PlaceableHolder* holder = holders.Head(); holder; holder = holder->Next()) {
        // Here index 0 does emit and only negative indexes are skipped, unlike in the particle
        // test above.
        if (holder->state != 1 || holder->typeIndex < 0)
            continue;
        VuMtx matrix;
        VuVec position;
        EditorHelpers_emitFrame(holder, &matrix, &position);
        Parts_EmitFromDef(holder->typeIndex, &position, float(holder->rate), frameTime, &matrix);
    }
}

// ---------------------------------------------------------------------------
// Particle types

int32_t PtlTypeHelper::CountObjects(void*) {
    const ParticleTypeTable& table = g_particleTypeTable;
    int32_t n = 0;
    // Entry 0 is never counted, and gaps are allowed: with size 4 and entries 1 and 3 filled the
    // result is 2. A table without an entry array gives 0.
    for (int32_t i = 1; i < table.size && table.entries; ++i)
        if (table.entries[i])
            ++n;
    return n;
}

void* PtlTypeHelper::NextObject(void* previous, void*) {
    const ParticleTypeTable& table = g_particleTypeTable;
    if (!table.entries)
        return nullptr;
    int32_t from = 1;
    if (previous) {
        // This value stands when previous is not found, so the walk ends instead of starting over.
        // With size 4 and entries 1 and 3 filled, previous at 1 makes from 2 and returns entry 3;
        // previous at 3 makes from 4 and returns null.
        from = table.size;
        for (int32_t i = 1; i < table.size; ++i)
            if (table.entries[i] == previous) {
                from = i + 1;
                break;
            }
    }
    for (int32_t i = from; i < table.size; ++i)
        if (table.entries[i])
            return table.entries[i];
    return nullptr;
}

// ---------------------------------------------------------------------------

void StaticInit_EditorHelpers() {
    // Each array collects helpers that share one base, since each base has its own state to clear.
    // A new helper has to join the array of every such base it has, or it would keep values from
    // before the call.
    EdClassInterface* interfaces[] = {
        &g_rigidObjectHelper, &g_waterObjectHelper, &g_controllerObjectHelper,
        &g_splineHelper,      &g_particlesHelper,   &g_partsHelper,
        &g_ptlTypeHelper,     &g_sceneObjectHelper, &g_sceneNodeHelper};
    for (EdClassInterface* ci : interfaces)
        ci->classInfo = nullptr;
    PlaceableInterface* placeables[] = {
        &g_rigidObjectHelper, &g_waterObjectHelper, &g_controllerObjectHelper, &g_splineHelper,
        &g_particlesHelper,   &g_partsHelper,       &g_sceneObjectHelper,      &g_sceneNodeHelper};
    for (PlaceableInterface* pi : placeables)
        pi->listPosition = -1;
    EdSubSystem* parts[] = {&g_rigidObjectHelper, &g_waterObjectHelper, &g_controllerObjectHelper,
                            &g_particlesHelper,   &g_partsHelper,       &g_ptlTypeHelper};
    for (EdSubSystem* part : parts)
        part->Reset();
    EditorHelpers_emptyList(g_edSubSystems);
    // The knot helper is in none of the arrays above, so its class info is cleared on its own.
    g_knotHelper.classInfo = nullptr;
    g_splineHelper.resetOnEdit = 0;
    g_splineHelper.deleting = 0;
    g_splineHelper.building = 0;
    EditorHelpers_emptyList(g_splineHelper.splines);
    EditorHelpers_emptyList(g_particlesHelper.holders);
    EditorHelpers_emptyList(g_partsHelper.holders);
    KeyframeHelpers_StaticInit();
}
