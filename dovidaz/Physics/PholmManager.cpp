/*
 * Ties physics entities to the placed objects of the level's scene slots and, when the manager has
 * a world, steps that world on update. Loading a slot builds a physics instance from the scene's
 * data and hands its pieces on: the first nav mesh body to the manager, other entities to rigid or
 * water objects, and leftovers to records tagged with the slot. An update drives kinematic bodies
 * from their instances, steps the world, then copies dynamic bodies back to theirs. Unloading
 * takes joints apart before the bodies they hold.
 */
#include "dovidaz/Physics/PholmManager.h"

#include "davade/qo3d/qoinsthandle.h"
#include "davade/qocore/qostr.h"
#include "dovidaz/Editor/EditorHelpers.h"
#include "dovidaz/Editor/LevelEditor.h"
#include "dovidaz/Editor/SceneManagers.h"
#include "dovidaz/Framework/ObjectEvents.h"
#include "dovidaz/Framework/ThingManager.h"
#include "dovidaz/Physics/PholmObjects.h"
#include "dovidaz/Serialise/EdClassRegistry.h"
#include "physics/data/pholmsceneinstance.h"
#include "physics/dynamics/controller.h"
#include "physics/dynamics/entity.h"
#include "physics/dynamics/joint.h"
#include "physics/dynamics/pholmworld.h"
#include "physics/dynamics/rigidbody.h"

#include <initializer_list>
#include <memory>
#include <new>

namespace {

// Nonzero makes Update step the world even while the manager is frozen or the game is paused.
constinit int32_t s_pholmManagerAlwaysStep = 0;

// The slot word of an event's creation record (its second word).
int32_t pholmManagerEventSlot(FrameworkEventData* data, bool* present) {
    // Slot 0 is a real slot, so a missing record is reported through present and not through the
    // returned 0.
    const auto* args = data ? reinterpret_cast<const ObjectCreateArgs*>(data->payload) : nullptr;
    *present = args != nullptr;
    return args ? args->sceneSlot : 0;
}

bool pholmManagerIsNavMesh(const Entity* entity) {
    // An entity may have no name, so the name is tested before the comparison, which ignores case.
    return entity && entity->GetKind() == kPholmEntityRigidBody && entity->GetName() &&
           QoStrICmp(entity->GetName(), "NavMesh") == 0;
}

// The entity's body matrix taken from the instance: with the position-only
// flag only the translation.
void pholmManagerTarget(const Entity* entity, const QoMtx& instance, QoMtx* out) {
    *out = instance;
    if (entity->GetKind() == kPholmEntityRigidBody &&
        (static_cast<const RigidBody*>(entity)->stateFlags & kPholmBodyPositionOnly)) {
        // Rows 0 to 2 are put back from the body's current matrix, which leaves row 3, the
        // translation, as the one row taken from the instance.
        const QoMtx& current = entity->GetMatrix();
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c)
                out->m[r][c] = current.m[r][c];
    }
}

}  // namespace

// Null gives -1, which matches no motion class, so callers can compare the result directly.
int32_t PholmManager_MotionClass(const Entity* entity) {
    if (!entity)
        return -1;
    const int motion = entity->GetMotionBits();
    if (motion == 1)
        return kPholmMotionStatic;
    if (motion != 2)
        return -1;
    // Only a rigid body can be kinematic here; an entity of another kind with motion bits 2 counts
    // as dynamic.
    const bool kinematic = entity->GetKind() == kPholmEntityRigidBody &&
                           static_cast<const RigidBody*>(entity)->IsKinematic();
    return kinematic ? kPholmMotionKinematic : kPholmMotionDynamic;
}

void PholmManager_SetAlwaysStep(int32_t on) { s_pholmManagerAlwaysStep = on; }

// Ignores case and skips unnamed entities. When several share a name, the first in the world's
// list is returned.
Entity* Entity_FindByName(PholmWorld* world, const char* name) {
    if (!world || !name)
        return nullptr;
    for (Entity* e = world->entities; e; e = e->next)
        if (e->GetName() && QoStrICmp(e->GetName(), name) == 0)
            return e;
    return nullptr;
}

void PholmManagerResetForTests() { s_pholmManagerAlwaysStep = 0; }

PholmManager* PholmManager_ForSlot(int32_t slot) {
    // Slot -1 is let through to the scene lookup; anything else outside the slot range gives null.
    if (slot < -1 || slot >= kLevelEditorSceneSlots)
        return nullptr;
    ThingManager* scene = g_levelEditor.GetSceneData(slot);
    return scene ? scene->pholmManager : nullptr;
}

// ---------------------------------------------------------------------------
// Construction and destruction

PholmManager::PholmManager(int32_t managerMode) : EdPlaceableManager(0x1, 0x41), mode(managerMode) {
    // The world's block comes from the physics pool (freed worlds wait on
    // its free list), under the pool's lock.
    if (managerMode == kLevelMode)
        world = new PholmWorld(kWorldEntities);
}

PholmManager::~PholmManager() {
    // The nav mesh body was taken out of its instance at load and is in none of the object or
    // loose lists, so the unload below would not reach it.
    if (navMeshBody) {
        if (navMeshBody->world)
            navMeshBody->world->RemoveEntity(navMeshBody);
        delete navMeshBody;
        navMeshBody = nullptr;
    }
    // Runs while the world still exists, since joints and entities are taken out of it here.
    UnloadSlot(-1);
    if (world) {
        // Whatever the unload left (entities no placed object owns,
        // controllers) leaves the world first, so that destroying the world
        // releases nothing twice.
        while (world->controllers)
            world->RemoveController(world->controllers);
        while (world->entities)
            world->RemoveEntity(world->entities);
        delete world;
        world = nullptr;
    }
}

// ---------------------------------------------------------------------------
// Events

int PholmManager::OnEvent(int32_t eventId, FrameworkEventData* data) {
    bool present = false;
    switch (eventId) {
        case kPholmManagerEventFreeze:
            frozen = 1;
            break;
        case kPholmManagerEventThaw:
            frozen = 0;
            break;
        case kPholmManagerEventLoadSlot: {
            const int32_t slot = pholmManagerEventSlot(data, &present);
            if (present)
                LoadSlot(slot);
            break;
        }
        case kPholmManagerEventUnloadSlot: {
            const int32_t slot = pholmManagerEventSlot(data, &present);
            // Unload accepts -1, meaning every slot, so the range is checked here. LoadSlot checks
            // its own range and turns -1 away.
            if (present && slot >= -1 && slot < kLevelEditorSceneSlots)
                UnloadSlot(slot);
            break;
        }
        default:
            break;
    }
    // Returned for every event, including those not handled and those without a record.
    return 1;
}

// ---------------------------------------------------------------------------
// Update

void PholmManager::Update(int32_t, ThingUpdateData* data) {
    if (!world)
        return;
    // The always-step switch beats both reasons to hold still: the manager's own freeze and the
    // pause flag in the update data.
    const bool frozenStep = !s_pholmManagerAlwaysStep && (frozen || (data && data->pause != 0));
    float dt = data ? data->frameTime : 0.0f;
    // Caps a long frame, so the world advances by at most kMaxStep and the rest of the time is
    // dropped. Missing update data counts as a frame of 0.
    if (dt > kMaxStep)
        dt = kMaxStep;
    // Runs before the step so that the step carries out the moves set here. It also runs when
    // frozen, which keeps kinematic bodies on their instances while nothing else advances.
    KinematicPass(frozenStep, dt);
    if (frozenStep)
        return;
    WaterPass();
    world->Step(dt);
    // Must follow the step, or the instances would show the positions of the frame before.
    CopyBackPass();
}

void PholmManager::KinematicPass(bool frozenStep, float dt) {
    for (SceneObject* o = rigidObjects.Head(); o; o = o->CSListLink<SceneObject>::Next()) {
        auto* object = static_cast<RigidObject*>(o);
        Entity* entity = object->entity;
        if (!entity || !object->SpecialExists() ||
            PholmManager_MotionClass(entity) != kPholmMotionKinematic)
            continue;
        // World membership follows visibility and is applied again on every pass, not just when
        // visibility changes.
        if (object->IsVisible())
            world->AddEntity(entity);
        else
            world->RemoveEntity(entity);
        const QoMtx* instance = QoSpecialGetMtx(&object->special);
        if (!instance)
            continue;
        QoMtx target;
        pholmManagerTarget(entity, *instance, &target);
        // With no step coming there is nothing to carry out a move, so the matrix is set at once.
        // The test on dt also guards the division below: a dt of 0.02 gives a rate of 50, while 0
        // has no rate.
        if (frozenStep || setDirectly || dt <= 0.0f) {
            entity->SetMatrix(target);
            entity->Wake();
        } else {
            entity->MoveKinematic(target, 1.0f / dt);
        }
    }
}

// Water follows its instance, as kinematic bodies do, but the matrix is set directly through the
// object.
void PholmManager::WaterPass() {
    for (SceneObject* o = waterObjects.Head(); o; o = o->CSListLink<SceneObject>::Next()) {
        if (!o->SpecialExists())
            continue;
        if (const QoMtx* instance = QoSpecialGetMtx(&o->special)) {
            VuMtx copy;
            // SetMatrix takes a VuMtx, so the instance's matrix is copied into the QoMtx part of
            // one.
            static_cast<QoMtx&>(copy) = *instance;
            o->SetMatrix(&copy);
        }
    }
}

void PholmManager::CopyBackPass() {
    for (SceneObject* o = rigidObjects.Head(); o; o = o->CSListLink<SceneObject>::Next()) {
        auto* object = static_cast<RigidObject*>(o);
        // Only dynamic bodies lead their instances. Kinematic ones take their matrix from the
        // instance, so writing back would feed the target its own result.
        if (!object->entity || !object->SpecialExists() ||
            PholmManager_MotionClass(object->entity) != kPholmMotionDynamic)
            continue;
        VuMtx matrix;
        object->GetMatrix(&matrix);
        QoSpecialSetMtx(&object->special, &matrix);
    }
}

void PholmManager::Render(int32_t phase, FrameworkEventData*) {
    // Only rigid objects are drawn, and only in phase 0.
    if (phase == 0)
        SceneObject_RenderList(rigidObjects);
}

// ---------------------------------------------------------------------------
// Slot load and unload

void PholmManager::TakeNavMesh(PholmSceneInstance* instance) {
    // The manager holds one nav mesh body. While it has one, a NavMesh in a later slot stays in
    // its instance and is treated as an ordinary rigid body.
    if (navMeshBody)
        return;
    for (int32_t i = 0; i < instance->entityCount; ++i) {
        if (!pholmManagerIsNavMesh(instance->entities[i]))
            continue;
        navMeshBody = instance->entities[i];
        // Closes the gap and keeps the order: taking index 1 of 4 moves entries 2 and 3 down and
        // leaves a count of 3.
        for (int32_t k = i + 1; k < instance->entityCount; ++k)
            instance->entities[k - 1] = instance->entities[k];
        --instance->entityCount;
        return;
    }
}

namespace {

// Takes entity `index` out of the instance and destroys it, with the
// instance's joints that hold it.
void pholmManagerDropEntity(PholmSceneInstance* instance, int32_t index) {
    Entity* entity = instance->entities[index];
    int32_t kept = 0;
    // Joints go before the entity, since they refer to it. The others are packed towards the front
    // in place: of A, B and C with B holding the entity, A and C remain and the count is 2.
    for (int32_t j = 0; j < instance->jointCount; ++j) {
        Joint* joint = instance->joints[j];
        if (joint->GetBodyA() == entity || joint->GetBodyB() == entity)
            delete joint;
        else
            instance->joints[kept++] = joint;
    }
    instance->jointCount = kept;
    for (int32_t k = index + 1; k < instance->entityCount; ++k)
        instance->entities[k - 1] = instance->entities[k];
    --instance->entityCount;
    delete entity;
}

// Unlinks the kept records of the slot (all of them for -1) from the list
// at `head`, destroying what each keeps and then the record.
template <typename Kept, typename Destroy>
void pholmManagerDropKept(Kept** head, int32_t slot, Destroy destroy) {
    // Points at the link that leads to the current record, so removing the head needs no case of
    // its own.
    Kept** link = head;
    while (Kept* kept = *link) {
        if (slot != -1 && kept->slot != slot) {
            link = &kept->next;
            continue;
        }
        *link = kept->next;
        // The record is already unlinked but still whole, because destroy reads the joint or
        // entity from it.
        destroy(kept);
        delete kept;
    }
}

}  // namespace

void PholmManager::KeepLooseEntities(PholmSceneInstance* instance, int32_t slot) {
    for (int32_t i = 0; i < instance->entityCount;) {
        Entity* entity = instance->entities[i];
        // A user object marks an entity that a placed object already owns. This is why the pass
        // has to come after the objects are made.
        if (entity->GetUserObject()) {
            ++i;
            continue;
        }
        auto* kept = new (std::nothrow) LooseEntity{entity, slot, looseEntities};
        if (!kept) {
            // Nothing could own it: it never reaches the world.
            pholmManagerDropEntity(instance, i);
            continue;
        }
        looseEntities = kept;
        ++i;
    }
}

void PholmManager::KeepLooseJoints(PholmSceneInstance* instance, int32_t slot) {
    for (int32_t j = 0; j < instance->jointCount; ++j) {
        Joint* joint = instance->joints[j];
        auto* kept = new (std::nothrow) LooseJoint{joint, slot, looseJoints};
        if (!kept) {
            delete joint;  // nothing could own it, and no world holds it
            continue;
        }
        looseJoints = kept;
    }
    // Each joint is now in a record or deleted, so the instance must not list it any more.
    instance->jointCount = 0;
}

void PholmManager::DeleteLooseJoints(int32_t slot) {
    pholmManagerDropKept(&looseJoints, slot, [](LooseJoint* kept) { delete kept->joint; });
}

void PholmManager::DeleteLooseEntities(int32_t slot) {
    pholmManagerDropKept(&looseEntities, slot, [](LooseEntity* kept) {
        // A loose entity of a slot loaded without the world was not added to one, hence the test.
        if (kept->entity->world)
            kept->entity->world->RemoveEntity(kept->entity);
        delete kept->entity;
    });
}

void PholmManager::LoadSlot(int32_t slot) {
    // Loading needs one definite slot, so -1 is refused.
    if (slot < 0 || slot >= kLevelEditorSceneSlots)
        return;
    SceneSlot* record = g_levelEditor.GetSceneSlot(slot);
    QoScene* scene = record ? record->scene : nullptr;
    if (!scene || !scene->physicsData)
        return;
    // Without a world, or with the slot's flag bit 0 clear, the objects are still made; the
    // entities stay out of the world and the joints go to the loose list.
    const bool intoWorld = world && (record->flags & 1u);
    // The scene loader prepared the physics data beside the scene.
    const auto* data = static_cast<const PholmDataHeader*>(scene->physicsData);
    std::unique_ptr<PholmSceneInstance> instance(new (std::nothrow) PholmSceneInstance(data));
    if (!instance)
        return;
    instance->MakeAll();
    // Comes before the loop below, so that the body taken gets no rigid object.
    TakeNavMesh(instance.get());

    // The slot goes in the second word, the one pholmManagerEventSlot reads.
    ObjectCreateArgs args{1, slot};
    EdClassInfo* rigidClass = g_rigidObjectHelper.classInfo;
    EdClassInfo* waterClass = g_waterObjectHelper.classInfo;
    for (int32_t i = 0; i < instance->entityCount; ++i) {
        Entity* entity = instance->entities[i];
        SceneObject* made = nullptr;
        EdClassInfo* classInfo = nullptr;
        if (entity->GetKind() == kPholmEntityRigidBody) {
            made = RigidObject_Make(entity, scene, slot, kMadeForScene);
            classInfo = rigidClass;
            if (made)
                rigidObjects.InsertAfter(made, nullptr);
        } else if (entity->GetKind() == kPholmEntityWater) {
            made = WaterObject_Make(entity, scene, slot, kMadeForScene);
            classInfo = waterClass;
            if (made)
                waterObjects.InsertAfter(made, nullptr);
        }
        // Sent once the object is in its list, so a receiver that walks the manager's objects can
        // find it. The entity has not been added to the world at this point.
        if (made)
            FrameworkSendObjectCreated(static_cast<PlaceableBase*>(made), classInfo, nullptr,
                                       nullptr, 0, 0, 0, &args);
    }
    // Must come before the entities enter the world, because an entity whose record can't be
    // allocated is destroyed here together with its joints.
    KeepLooseEntities(instance.get(), slot);
    if (intoWorld)
        instance->AddToWorld(world);
    else
        KeepLooseJoints(instance.get(), slot);
    // By now the objects, the loose records or the world hold the pieces, so the instance lets go
    // of them before it is destroyed.
    instance->Forget();

    // Controllers are a second round after the entities: loaded, wrapped in objects, added to the
    // world and then forgotten in the same way.
    instance->LoadControllers();
    for (int32_t i = 0; i < instance->controllerCount; ++i) {
        ControllerObject* made =
            ControllerObject_Make(instance->controllers[i], this, scene, &args);
        if (!made)
            continue;
        controllerObjects.InsertAfter(made, nullptr);
        FrameworkSendObjectCreated(static_cast<PlaceableBase*>(made),
                                   g_controllerObjectHelper.classInfo, nullptr, nullptr, 0, 0, 0,
                                   &args);
    }
    if (intoWorld)
        instance->AddToWorld(world);
    instance->Forget();
}

// Whether the entity belongs to the slot (-1: any slot): through one of this
// manager's rigid or water objects, or as one of its loose entities.
static bool pholmManagerOwnedBySlot(PholmManager* manager, const Entity* entity, int32_t slot) {
    // A joint may have no body on one side, and that side belongs to no slot.
    if (!entity)
        return false;
    for (const PholmManager::LooseEntity* kept = manager->looseEntities; kept; kept = kept->next)
        if (kept->entity == entity)
            return kept->slot == slot;
    // Both lists hold objects with an entity, which the cast below relies on. Controller objects
    // are not searched.
    CSListHeader<SceneObject>* lists[2] = {&manager->rigidObjects, &manager->waterObjects};
    for (CSListHeader<SceneObject>* list : lists)
        for (SceneObject* o = list->Head(); o; o = o->CSListLink<SceneObject>::Next())
            if (static_cast<EntityObject*>(o)->entity == entity)
                return o->GetSceneIndex() == slot;
    return false;
}

void PholmManager::RemoveJointsOfSlot(int32_t slot) {
    if (!world)
        return;
    // Every joint is collected (a fixed list would leave joints whose
    // bodies are destroyed): the list grows until it holds them all.
    int32_t capacity = 512;
    for (;;) {
        std::unique_ptr<Joint*[]> storage(new (std::nothrow) Joint*[size_t(capacity)]);
        if (!storage)
            return;
        PholmJointList list;
        list.Init(storage.get(), capacity);
        world->GetJoints(&list);
        if (list.IsFull() && capacity < (1 << 20)) {
            capacity *= 2;
            continue;
        }
        for (int32_t i = 0; i < list.count; ++i) {
            Joint* joint = list.items[i];
            // One owned body is enough: a joint between slots 2 and 5 goes with whichever is
            // unloaded first. For -1 every joint goes, without asking who owns it.
            if (slot == -1 || pholmManagerOwnedBySlot(this, joint->GetBodyA(), slot) ||
                pholmManagerOwnedBySlot(this, joint->GetBodyB(), slot)) {
                // Works on the collected list, so taking joints out of the world doesn't disturb
                // the loop.
                world->RemoveJoint(joint);
                delete joint;
            }
        }
        return;
    }
}

void PholmManager::DeleteObjectsOfSlot(CSListHeader<SceneObject>& list, EdClassInterface* helper,
                                       int32_t slot) {
    EdClassInfo* classInfo = helper->classInfo;
    SceneObject* o = list.Head();
    while (o) {
        // Read before the deletion, which takes the object and its link away.
        SceneObject* next = o->CSListLink<SceneObject>::Next();
        if (slot == -1 || o->GetSceneIndex() == slot) {
            // Carries the object's own slot, not the argument, so receivers get the real slot even
            // when -1 clears them all.
            ObjectCreateArgs args{1, o->GetSceneIndex()};
            // Announced while the object still exists and is still in its list.
            FrameworkSendObjectDeleted(static_cast<PlaceableBase*>(o), classInfo, nullptr, 0, 0,
                                       &args);
            // As the class interface deletes through its manager: this one.
            const uint8_t deleting = g_levelEditor.deletingObject;
            g_levelEditor.deletingObject = 1;
            DeleteObject(static_cast<PlaceableBase*>(o), 0, nullptr, &args);
            g_levelEditor.deletingObject = deleting;
        }
        o = next;
    }
}

void PholmManager::DeleteObject(void* object, uint32_t, void*, ObjectCreateArgs*) {
    if (!object)
        return;
    // The pointer must be the object's PlaceableBase address. Going through that type first lets
    // the compiler adjust it to the SceneObject.
    auto* placed = static_cast<SceneObject*>(static_cast<PlaceableBase*>(object));
    // The list that contains the object tells its kind. An object in none of the three is left
    // alone.
    for (CSListHeader<SceneObject>* list : {&rigidObjects, &waterObjects, &controllerObjects})
        if (list->Contains(placed)) {
            PholmObjects_Delete(this, *list, placed);
            return;
        }
}

void PholmManager::UnloadSlot(int32_t slot) {
    // Joints go first, while the bodies and the objects that tell their slot still exist; once
    // those are gone, a joint could not be matched to its slot.
    RemoveJointsOfSlot(slot);
    DeleteLooseJoints(slot);
    DeleteObjectsOfSlot(rigidObjects, &g_rigidObjectHelper, slot);
    DeleteObjectsOfSlot(waterObjects, &g_waterObjectHelper, slot);
    DeleteObjectsOfSlot(controllerObjects, &g_controllerObjectHelper, slot);
    // Last, after the joints that may hold these entities.
    DeleteLooseEntities(slot);
}

// ---------------------------------------------------------------------------
// The placeable-manager operations

void* PholmManager::NextIn(CSListHeader<SceneObject>& list, void* previous) {
    // Takes and returns PlaceableBase addresses, the form DeleteObject expects. A null previous
    // starts the list.
    SceneObject* next =
        previous ? static_cast<SceneObject*>(static_cast<PlaceableBase*>(previous))->Next()
                 : list.Head();
    return next ? static_cast<PlaceableBase*>(next) : nullptr;
}

int32_t PholmManager::CountObjects(void*) {
    // Counts the same three lists NextObject walks; loose entities, loose joints and the nav mesh
    // body are not included.
    return rigidObjects.GetCount() + waterObjects.GetCount() + controllerObjects.GetCount();
}

// Walks the lists as one sequence. With two rigid objects, no water and one controller it gives
// the two rigid objects, the controller, then null.
void* PholmManager::NextObject(void* previous, void*) {
    CSListHeader<SceneObject>* lists[3] = {&rigidObjects, &waterObjects, &controllerObjects};
    int32_t list = 0;
    if (previous) {
        SceneObject* object = static_cast<SceneObject*>(static_cast<PlaceableBase*>(previous));
        // The position is found again from previous on each call, so previous must still be in its
        // list; if it is in none, the walk ends.
        while (list < 3 && !lists[list]->Contains(object))
            ++list;
        if (list == 3)
            return nullptr;
        if (void* next = NextIn(*lists[list], previous))
            return next;
        ++list;
    }
    // Passes over empty lists until one has a head.
    for (; list < 3; ++list)
        if (void* first = NextIn(*lists[list], nullptr))
            return first;
    return nullptr;
}
