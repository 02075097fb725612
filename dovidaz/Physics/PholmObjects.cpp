/*
 * Creates, copies, places and destroys the placed objects that stand for rigid bodies, water
 * volumes and controllers. A class helper picks the manager of the target slot, then copies a
 * listed object or builds an entity by name from a loaded scene's physics data; rigid creation can
 * also take an entity handed in. The helpers link the result in one of the manager's lists. From
 * then on the placed object answers for its entity: its destructor takes it out of the world and
 * frees it, except for a controller's bodies, which go with the controller.
 */
#include "dovidaz/Physics/PholmObjects.h"

#include "davade/qo3d/qoinsthandle.h"
#include "davade/qo3d/qonamedinst.h"
#include "davade/qo3d/qoscene.h"
#include "davade/qocore/qostr.h"
#include "dovidaz/Editor/EditorHelpers.h"
#include "dovidaz/Editor/LevelEditor.h"
#include "dovidaz/Framework/ObjectEvents.h"
#include "dovidaz/Maths/vugeom.h"
#include "dovidaz/Physics/PholmManager.h"
#include "dovidaz/Serialise/EdClassRegistry.h"
#include "physics/collision/geom.h"
#include "physics/data/pholmsceneinstance.h"
#include "physics/dynamics/controller.h"
#include "physics/dynamics/entity.h"
#include "physics/dynamics/pholmworld.h"
#include "physics/dynamics/rigidbody.h"
#include "physics/dynamics/water.h"

#include <cstring>
#include <memory>
#include <new>

namespace {

constexpr int32_t kPholmObjectsNameSize = 32;

uint8_t pholmObjectsClassNumber(const char* className) {
    // An unknown class gives a negative index. It becomes number 0 here, because a plain cast to a
    // byte would turn -1 into 255.
    const int32_t index = g_edClassRegistry.FindClassIndex(className);
    return uint8_t(index < 0 ? 0 : index);
}

// A saved name of 32 characters need not end in a zero: copied bounded.
void pholmObjectsName(char* out, const char* stored) {
    // The caller's buffer must hold 33 bytes. A name that fills all 32 stored characters then ends
    // at out[32], while a shorter one ends at its own zero.
    std::memcpy(out, stored, kPholmObjectsNameSize);
    out[kPholmObjectsNameSize] = 0;
}

// The object shows the entity through the given special when it is live,
// else through the scene's special of the entity's name.
template <class Object>
Object* pholmObjectsMake(Entity* entity, QoScene* scene, int32_t slot, uint32_t attributes,
                         const char* className, const QoHSpecial* shownBy = nullptr) {
    auto* made = new Object();
    if (!made)
        return nullptr;
    QoHSpecial handle = {};
    // A given special wins over the search by name, but only while it exists and a scene came with
    // it. Otherwise the search runs, and when that fails too the object is attached with neither
    // special nor scene.
    const bool given = scene && shownBy && QoSpecialExists(shownBy);
    if (given)
        handle = *shownBy;
    const bool shown = given || (scene && entity && entity->GetName() &&
                                 QoSpecialFind(scene, &handle, entity->GetName()) != 0);
    made->Attach(entity, shown ? &handle : nullptr, shown ? scene : nullptr);
    made->classNumber = pholmObjectsClassNumber(className);
    made->attributes = attributes;
    made->SetSceneIndex(slot);
    made->ApplyShapeSetting();
    return made;
}

// The manager of the creation arguments' slot; null above 119 or without
// level-editor data or a manager.
PholmManager* pholmObjectsManagerOf(const ObjectCreateArgs* args) {
    // No arguments count as slot -1, the framework's own manager.
    const int32_t slot = args ? args->sceneSlot : -1;
    if (slot >= kLevelEditorSceneSlots)
        return nullptr;
    return PholmManager_ForSlot(slot);
}

// The first loaded slot whose physics data holds the name: its scene, and
// the made entity (or controller).
template <class Made, class Maker>
Made* pholmObjectsFindByName(const char* name, QoScene** sceneOut, Maker maker) {
    // Slots are tried in rising order: when slots 3 and 7 both hold the name, slot 3 supplies it.
    // Slots without a scene or physics data are passed over.
    for (int32_t i = 0; i < kLevelEditorSceneSlots; ++i) {
        SceneSlot* slot = g_levelEditor.GetSceneSlot(i);
        if (!slot || !slot->scene || !slot->scene->physicsData)
            continue;
        // The instance serves one lookup and is freed when its round of the loop ends. What the
        // maker returns outlives it and belongs to the caller, who has to adopt it or delete it.
        std::unique_ptr<PholmSceneInstance> instance(new (std::nothrow) PholmSceneInstance(
            static_cast<const PholmDataHeader*>(slot->scene->physicsData)));
        if (!instance)
            return nullptr;
        if (Made* made = maker(*instance, name)) {
            *sceneOut = slot->scene;
            return made;
        }
    }
    return nullptr;
}

// Places the object at the matrix of the scene's special of its entity's
// name; false when there is none.
bool pholmObjectsPlaceAtSpecial(EntityObject* object, QoScene* scene, const char* name) {
    QoHSpecial handle = {};
    if (!scene || !name || !QoSpecialFind(scene, &handle, name))
        return false;
    // A special without a matrix still counts as found: the object keeps its pose and the answer
    // stays true.
    if (const QoMtx* at = QoSpecialGetMtx(&handle)) {
        VuMtx matrix;
        static_cast<QoMtx&>(matrix) = *at;
        object->SetMatrix(&matrix);
    }
    return true;
}

// A stand-alone, visible object for the entity, linked at the end of the
// list.
template <class Object>
Object* pholmObjectsAdopt(Entity* entity, int32_t slot, uint32_t attributes, const char* className,
                          CSListHeader<SceneObject>& list) {
    // No scene is passed, so no special is attached, and that is what makes the object stand
    // alone. On null nothing has been linked and the entity is still the caller's to delete.
    auto* made = pholmObjectsMake<Object>(entity, nullptr, slot, attributes, className);
    if (!made)
        return nullptr;
    list.InsertAfter(made, nullptr);
    return made;
}

// A new object for the entity of that name in the first loaded slot whose
// physics data holds it (of the given kind), placed at the special of that
// name and linked at the end of the list; null when there is none.
template <class Object>
Object* pholmObjectsByName(const char* name, uint8_t kind, int32_t slot, uint32_t attributes,
                           const char* className, CSListHeader<SceneObject>& list) {
    QoScene* scene = nullptr;
    Entity* entity = pholmObjectsFindByName<Entity>(
        name, &scene,
        [](const PholmSceneInstance& in, const char* n) { return in.MakeEntityByName(n); });
    if (!entity)
        return nullptr;
    // The kind is tested after the search has ended. If the first slot holding the name has a
    // water entity there, a request for a rigid body ends in null without trying later slots.
    Object* made = entity->GetKind() == kind
                       ? pholmObjectsAdopt<Object>(entity, slot, attributes, className, list)
                       : nullptr;
    // The entity was made for this call alone, so it is freed here both when its kind is wrong and
    // when no object could be made for it.
    if (!made) {
        delete entity;
        return nullptr;
    }
    pholmObjectsPlaceAtSpecial(made, scene, name);
    return made;
}

// A name in the key decides first, and the record's own entity is then ignored. Without a name the
// record must be marked native and bring an entity. A failure on that second path does not delete
// the entity, because it came from the caller.
RigidObject* pholmObjectsCreateRigid(PholmManager* manager, const RigidObjectRecord* record,
                                     int32_t slot, uint32_t attributes) {
    const RigidObjectKey& key = record->key;
    char name[kPholmObjectsNameSize + 1];
    pholmObjectsName(name, key.entityName);
    if (name[0])
        return pholmObjectsByName<RigidObject>(name, kPholmEntityRigidBody, slot, attributes,
                                               "Rigid", manager->rigidObjects);
    if (key.zero != kRigidObjectRecordNative || !record->entity)
        return nullptr;
    if (record->special && record->scene && QoSpecialExists(record->special)) {
        // Shown by the given special, where the entity already is.
        auto* made = pholmObjectsMake<RigidObject>(record->entity, record->scene, slot, attributes,
                                                   "Rigid", record->special);
        if (made)
            manager->rigidObjects.InsertAfter(made, nullptr);
        return made;
    }
    RigidObject* made = pholmObjectsAdopt<RigidObject>(record->entity, slot, attributes, "Rigid",
                                                       manager->rigidObjects);
    if (!made)
        return nullptr;
    // The scene goes before the position, which is read only when the record has no scene. With a
    // scene but no special of the entity's name, the object is not moved at all.
    if (record->scene) {
        pholmObjectsPlaceAtSpecial(made, record->scene, record->entity->GetName());
    } else if (record->position) {
        made->SetPosition(record->position->x, record->position->y, record->position->z);
    }
    return made;
}

// The placed object at that address when a physics manager lists it in the
// given list; null otherwise (nothing is read through an unlisted address).
template <class Object>
Object* pholmObjectsListed(const void* address, CSListHeader<SceneObject> PholmManager::*list) {
    if (!address)
        return nullptr;
    // Starting at -1 includes the framework's own manager before the scene slots.
    for (int32_t slot = -1; slot < kLevelEditorSceneSlots; ++slot) {
        PholmManager* manager = PholmManager_ForSlot(slot);
        if (!manager)
            continue;
        for (SceneObject* o = (manager->*list).Head(); o; o = o->CSListLink<SceneObject>::Next()) {
            auto* object = static_cast<Object*>(o);
            // Compared as a PlaceableBase address, the form in which the helpers hand objects out.
            // The base parts of one object may lie at different addresses, so comparing the list's
            // SceneObject pointer could miss a match.
            if (static_cast<const void*>(static_cast<PlaceableBase*>(object)) == address)
                return object;
        }
    }
    return nullptr;
}

// The creator's value of a rigid object made outside the registry's
// creation, given to it through its helper as the registry would: the
// registry's generated value for a class that asks for one, else 0.
int32_t pholmObjectsCreatorValue(void* made, uint32_t flags, ObjectCreateArgs* args) {
    const EdClassInfo* info = g_rigidObjectHelper.classInfo;
    const EdUserValueGenerator generate = g_edClassRegistry.userValueGenerator;
    // The generator is asked only when the class carries the flag and a generator is installed.
    // The value is stored on the object and also returned, so that the caller can announce the
    // same one in its creation event.
    const int32_t value =
        info && (info->flags & kEdClassUserValue) && generate ? generate(flags, args) : 0;
    g_rigidObjectHelper.SetObjectUserData(made, value);
    return value;
}

// A stand-alone copy of a placed rigid or water object: its entity cloned
// (pose, name and shape), its base name and scales kept, linked at the end of
// the list. Null when the entity cannot be copied.
template <class Object, class Clone>
Object* pholmObjectsCopy(const Object* source, int32_t slot, uint32_t attributes,
                         const char* className, CSListHeader<SceneObject>& list, Clone clone) {
    // The clone callback answers null for an entity of the wrong kind, which ends the copy before
    // anything is made or linked.
    Entity* entity = source->entity ? clone(source->entity) : nullptr;
    if (!entity)
        return nullptr;
    Object* copy = pholmObjectsAdopt<Object>(entity, slot, attributes, className, list);
    if (!copy) {
        delete entity;
        return nullptr;
    }
    // These fields live on the placed object and not on the entity, so cloning the entity does not
    // bring them along.
    copy->entityName = source->entityName;
    copy->scaleX = source->scaleX;
    copy->scaleY = source->scaleY;
    copy->scaleZ = source->scaleZ;
    return copy;
}

}  // namespace

RigidObject* RigidObject_Make(Entity* entity, QoScene* scene, int32_t slot, uint32_t attributes) {
    return pholmObjectsMake<RigidObject>(entity, scene, slot, attributes, "Rigid");
}

WaterObject* WaterObject_Make(Entity* entity, QoScene* scene, int32_t slot, uint32_t attributes) {
    return pholmObjectsMake<WaterObject>(entity, scene, slot, attributes, "Water");
}

ControllerObject* ControllerObject_Make(Controller* controller, PholmManager* manager,
                                        QoScene* scene, ObjectCreateArgs* args) {
    // Null is returned only before the controller has been touched, so the caller may still delete
    // it. Later a body that gets no rigid object is just skipped, and a successful result does not
    // promise one object for each body.
    if (!controller || !manager)
        return nullptr;
    auto* made = new ControllerObject();
    if (!made)
        return nullptr;
    const int32_t slot = args ? args->sceneSlot : -1;
    made->classNumber = pholmObjectsClassNumber("Controller");
    made->attributes = PholmManager::kMadeForScene;
    made->SetSceneIndex(slot);
    made->controller = controller;
    made->visibleWord = 1;
    made->SetName(controller->GetName());
    // The owner is stored as the Placeable part of the object, so code that reads it back has to
    // start its cast from that type.
    controller->owner = static_cast<Placeable*>(made);
    made->baseName = controller->GetName();

    const int count = controller->GetBodyCount();
    for (int i = 0; i < count; ++i) {
        // A native record with an empty name sends pholmObjectsCreateRigid down its entity path:
        // the body is adopted as it is and moved to the scene's special of its name, if there is
        // one.
        RigidObjectRecord record = {};
        record.key.magic = kRigidObjectKeyMagic;
        record.key.zero = kRigidObjectRecordNative;
        record.entity = controller->GetBody(i);
        record.scene = scene;
        RigidObject* body = pholmObjectsCreateRigid(manager, &record, slot, 0x2000000u);
        if (!body)
            continue;
        // These bodies do not pass through the registry, so their creator value and creation event
        // are supplied here. This made is the body's PlaceableBase address and hides the
        // controller's made only inside the loop.
        void* made = static_cast<PlaceableBase*>(body);
        const int32_t value = pholmObjectsCreatorValue(made, 0x2000000u, args);
        FrameworkSendObjectCreated(made, g_rigidObjectHelper.classInfo, nullptr, &record, 0, value,
                                   0, args);
        body->SetVisible(i == 0 ? 1 : 0);
    }
    return made;
}

static void pholmObjectsDetachController(ControllerObject* object, PholmManager* manager);

void PholmObjects_Delete(PholmManager* manager, CSListHeader<SceneObject>& list,
                         SceneObject* object) {
    // An object held by another list, or by none, is left alone, so the list passed in has to be
    // the one that holds it.
    if (!object || !list.Contains(object))
        return;
    list.Remove(object);
    // The manager in hand is used for the detaching, which also clears the object's controller
    // pointer. The detach in the destructor then finds nothing left to do.
    if (&list == &manager->controllerObjects)
        pholmObjectsDetachController(static_cast<ControllerObject*>(object), manager);
    object->Destroy(1);
}

// ---------------------------------------------------------------------------
// The placed objects' own operations

void EntityObject::SetAnimFrame(int32_t on) {
    if (!entity)
        return;
    if (on) {
        // Adding goes through the world of the slot's manager, while removing uses the world the
        // entity itself records. An entity can therefore be taken out without finding its manager,
        // and in global mode, where there is no world, nothing is added.
        PholmManager* manager = PholmManager_ForSlot(GetSceneIndex());
        if (manager && manager->world)
            manager->world->AddEntity(entity);
    } else if (entity->world) {
        entity->world->RemoveEntity(entity);
    }
}

void EntityObject::SetKeepOutOfWorld(int32_t keep) {
    // A nonzero value is only recorded and the entity stays as it is. Zero also brings the entity
    // in line with the visible flag: added to the world when the object is visible, taken out when
    // it is hidden.
    switchWord = keep;
    if (!keep)
        SetAnimFrame((sceneFlags & kVisible) ? 1 : 0);
}

static void pholmObjectsDestroyEntity(EntityObject* object) {
    Entity* entity = object->entity;
    object->entity = nullptr;
    if (!entity)
        return;
    // The entity's back pointer is cleared only while it names this object; if another object has
    // been set there, that link is kept.
    if (entity->GetUserObject() == static_cast<Placeable*>(object))
        entity->SetUserObject(nullptr);
    if (entity->ownerController)
        return;  // the controller's bodies go with it
    // The world has to let go of the entity before it is freed, or it would be left holding a
    // dangling pointer.
    if (entity->world)
        entity->world->RemoveEntity(entity);
    delete entity;
}

RigidObject::~RigidObject() { pholmObjectsDestroyEntity(this); }

WaterObject::~WaterObject() { pholmObjectsDestroyEntity(this); }

// The controller out of the manager's world and destroyed; the rigid
// objects of its bodies forget them (the bodies go with the controller).
static void pholmObjectsDetachController(ControllerObject* object, PholmManager* manager) {
    // The pointer is cleared first, so a second call for the same object returns early. That
    // happens in normal use, when PholmObjects_Delete detaches the controller and the destructor
    // then calls here again.
    Controller* controller = object->controller;
    object->controller = nullptr;
    if (!controller)
        return;
    if (manager) {
        // This has to come before the controller is deleted. The test reads ownerController from
        // bodies that must still be alive, and a rigid object that kept its pointer would reach
        // into a freed body in its own destructor.
        for (SceneObject* o = manager->rigidObjects.Head(); o;
             o = o->CSListLink<SceneObject>::Next()) {
            auto* rigid = static_cast<RigidObject*>(o);
            if (rigid->entity && rigid->entity->ownerController == controller)
                rigid->entity = nullptr;
        }
    }
    PholmWorld* world = manager ? manager->world : nullptr;
    // The controller is removed only when the world's list holds it, since it may never have been
    // added. The walk stops at once after that, because the unlinked controller's next pointer
    // should no longer be followed.
    for (Controller* c = world ? world->controllers : nullptr; c; c = c->next)
        if (c == controller) {
            world->RemoveController(controller);
            break;
        }
    delete controller;
}

ControllerObject::~ControllerObject() {
    pholmObjectsDetachController(this, PholmManager_ForSlot(GetSceneIndex()));
}

// ---------------------------------------------------------------------------
// The class interfaces' creation and deletion

void* RigidObjectHelper::CreateObject(void* templ, int32_t, uint32_t createFlags, void*,
                                      ObjectCreateArgs* args) {
    PholmManager* manager = pholmObjectsManagerOf(args);
    if (!manager || !templ)
        return nullptr;
    const auto* key = static_cast<const RigidObjectKey*>(templ);
    const int32_t slot = args ? args->sceneSlot : -1;
    if (key->magic != kRigidObjectKeyMagic) {
        // Another rigid object to copy (its first word is its class table's
        // address, never the odd magic).
        const RigidObject* source =
            pholmObjectsListed<RigidObject>(templ, &PholmManager::rigidObjects);
        // The search covers the managers of all slots, so the source may belong to a different
        // slot than the one the copy goes to.
        if (!source)
            return nullptr;
        RigidObject* copy = pholmObjectsCopy(
            source, slot, createFlags, "Rigid", manager->rigidObjects, [](Entity* e) -> Entity* {
                return e->GetKind() == kPholmEntityRigidBody ? static_cast<RigidBody*>(e)->Clone()
                                                             : nullptr;
            });
        return copy ? static_cast<PlaceableBase*>(copy) : nullptr;
    }
    // The template may be no longer than a key, so only the key is copied at first. The whole
    // record is read only when the key is marked native; for a plain key that would read past its
    // end.
    RigidObjectRecord record = {};
    record.key = *key;
    if (key->zero == kRigidObjectRecordNative)
        record = *static_cast<const RigidObjectRecord*>(templ);
    RigidObject* made = pholmObjectsCreateRigid(manager, &record, slot, createFlags);
    return made ? static_cast<PlaceableBase*>(made) : nullptr;
}

void* WaterObjectHelper::CreateObject(void* templ, int32_t copyFlag, uint32_t createFlags, void*,
                                      ObjectCreateArgs* args) {
    PholmManager* manager = pholmObjectsManagerOf(args);
    if (!manager || !templ)
        return nullptr;
    // The copy flag tells what the template points to: a placed water object when it is set, a
    // WaterObjectKey when it is not. Rigid creation tells the two apart by the key's magic
    // instead.
    if (copyFlag) {
        const WaterObject* source =
            pholmObjectsListed<WaterObject>(templ, &PholmManager::waterObjects);
        if (!source)
            return nullptr;
        WaterObject* copy = pholmObjectsCopy(source, args->sceneSlot, createFlags, "Water",
                                             manager->waterObjects, [](Entity* e) -> Entity* {
                                                 return e->GetKind() == kPholmEntityWater
                                                            ? static_cast<Water*>(e)->Clone()
                                                            : nullptr;
                                             });
        return copy ? static_cast<PlaceableBase*>(copy) : nullptr;
    }
    char name[kPholmObjectsNameSize + 1];
    pholmObjectsName(name, static_cast<const WaterObjectKey*>(templ)->entityName);
    if (!name[0])
        return nullptr;
    WaterObject* made =
        pholmObjectsByName<WaterObject>(name, kPholmEntityWater, args ? args->sceneSlot : -1,
                                        createFlags, "Water", manager->waterObjects);
    return made ? static_cast<PlaceableBase*>(made) : nullptr;
}

void* ControllerObjectHelper::CreateObject(void* templ, int32_t, uint32_t, void*,
                                           ObjectCreateArgs* args) {
    PholmManager* manager = pholmObjectsManagerOf(args);
    if (!manager || !templ)
        return nullptr;
    char name[kPholmObjectsNameSize + 1];
    pholmObjectsName(name, static_cast<const ControllerObjectKey*>(templ)->entityName);
    if (!name[0])
        return nullptr;
    QoScene* scene = nullptr;
    Controller* controller = pholmObjectsFindByName<Controller>(
        name, &scene,
        [](const PholmSceneInstance& in, const char* n) { return in.MakeControllerByName(n); });
    if (!controller)
        return nullptr;
    ControllerObject* made = ControllerObject_Make(controller, manager, scene, args);
    // Ownership passes to the new object only on success, so a controller made for this call is
    // freed here on failure.
    if (!made) {
        delete controller;
        return nullptr;
    }
    // The rigid objects of the bodies are already in the rigid list by now. The controller object
    // and the controller itself are linked only here, after nothing can fail any more.
    manager->controllerObjects.InsertAfter(made, nullptr);
    if (manager->world)
        manager->world->AddController(controller);
    return static_cast<PlaceableBase*>(made);
}

// Answers the largest float when there is nothing to pick, 1 for an entity with dynamics but no
// geometry, and 0 when the ray hits the geometry. A miss is measured from the object's position to
// the ray instead.
float RigidObjectHelper::PickObject(const VuVec* rayStart, const VuVec* rayEnd, void* object) {
    constexpr float kNothing = 3.4028235e38f;
    if (!object || !rayStart || !rayEnd)
        return kNothing;
    auto* rigid = static_cast<RigidObject*>(static_cast<PlaceableBase*>(object));
    Entity* entity = rigid->entity;
    if (!entity || !PholmEntity_GetDynamics(entity))
        return kNothing;
    if (!entity->GetGeom())
        return 1.0f;
    VuVec along = *rayStart;
    // The vector spans the whole way from start to end and is not of unit length: from x = 2 to x
    // = 10 it is 8, so 1 along it is the end point.
    along.x = rayEnd->x - rayStart->x;
    along.y = rayEnd->y - rayStart->y;
    along.z = rayEnd->z - rayStart->z;
    PholmRayQuery query;
    query.Init({rayStart->x, rayStart->y, rayStart->z, 1.0f}, {along.x, along.y, along.z, 0.0f});
    PholmRayHit hit = {};
    hit.distance = 1.0f;
    if (entity->GetGeom()->RayTest(query, &hit))
        return 0.0f;
    VuVec position;
    rigid->GetPosition(&position);
    VuVec closest;
    return Geo_PointSegmentDistance(rayStart, &along, &position, &closest);
}

// ---------------------------------------------------------------------------
// Copies and removal through the class interfaces

Placeable* RigidObject::Duplicate(ObjectCreateArgs* args, uint32_t attributeWord) {
    if (!entity)
        return nullptr;
    void* self = static_cast<PlaceableBase*>(this);
    const uint32_t flags = attributeWord | 0x2000000u;
    // The object passes itself as the template, which takes the helper's copying branch. That
    // works only while a physics manager lists this object; otherwise the answer is null. The
    // registry is bypassed, so the creator value and the event follow by hand.
    void* made = g_rigidObjectHelper.CreateObject(self, 0, flags, nullptr, args);
    if (!made)
        return nullptr;
    const int32_t value = pholmObjectsCreatorValue(made, flags, args);
    auto* copy = static_cast<RigidObject*>(static_cast<PlaceableBase*>(made));
    copy->attributes = flags;
    FrameworkSendObjectCreated(made, g_rigidObjectHelper.classInfo, nullptr, self, 0, value, flags,
                               args);
    return copy;
}

template <typename Helper>
static void pholmObjectsRemove(PlaceableBase* object, const char* className, Helper& helper) {
    // Listeners are told first, while the object still exists. The deleting flag is put back to
    // its earlier value and not to 0, so a removal nested in another one does not end the outer
    // one's mark.
    FrameworkSendObjectDeleted(object, g_edClassRegistry.FindClass(className), nullptr, 0, 0,
                               nullptr);
    const uint8_t deleting = g_levelEditor.deletingObject;
    g_levelEditor.deletingObject = 1;
    helper.DeleteObject(object, 0, nullptr, nullptr);
    g_levelEditor.deletingObject = deleting;
}

void RigidObject::OnRemoved() {
    pholmObjectsRemove(static_cast<PlaceableBase*>(this), "Rigid", g_rigidObjectHelper);
}

void WaterObject::OnRemoved() {
    pholmObjectsRemove(static_cast<PlaceableBase*>(this), "Water", g_waterObjectHelper);
}
