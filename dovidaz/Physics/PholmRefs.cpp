/*
 * Exposes the placed physics objects to the editor's class registry as named properties and
 * registers their classes. Registration creates the parameter classes and the object classes, ties
 * them together and adds property references, each of which carries a field number. GetValue and
 * SetValue switch on that number to copy a value out of or into a live object through a raw
 * buffer, and answer the number of bytes handled, or 0 when nothing was. Registration also fills
 * the shared key records with their defaults, so it has to run before those are used.
 */
#include "dovidaz/Physics/PholmRefs.h"

#include "davade/qo3d/qonamedinst.h"
#include "dovidaz/Editor/EditorHelpers.h"
#include "dovidaz/Editor/Placeable.h"
#include "dovidaz/Physics/PholmManager.h"
#include "dovidaz/Serialise/EdClassInterface.h"
#include "dovidaz/Serialise/EdClassRegistry.h"
#include "physics/dynamics/entity.h"
#include "physics/dynamics/rigidbody.h"

#include <cmath>
#include <cstring>

namespace {

constexpr uint32_t kPholmRefsRigidFlags = 0x4000400u;
constexpr uint32_t kPholmRefsClassFlags = 0x4000000u;
constexpr uint32_t kPholmRefsParamsFlags = 0x60000000u;
constexpr uint32_t kPholmRefsBaseNameFlags = 0x10000004u;
constexpr int32_t kPholmRefsBaseNameSize = 250;
constexpr char kPholmRefsCategory[] = "Level Editor.Pholm";

// The rigid and controller classes' parameter records: a saved object's key
// is written into them and read back from them, then handed to the helper's
// creation. Water parameters hold no property, so a water key never reaches
// a file: the class has no record, and a saved water object re-creates
// nothing rather than whichever volume was written last. Set up at
// registration.
constinit RigidObjectKey g_pholmRefsRigidKey = {};
constinit ControllerObjectKey g_pholmRefsControllerKey = {};

// The rigid record's default: an empty key (no entity name: it creates
// nothing) carrying the key magic.
void pholmRefsResetRigidKey(void* record, int32_t size) {
    // A record too small for a whole key is left untouched.
    if (size < int32_t(sizeof(RigidObjectKey)))
        return;
    RigidObjectKey key = {};
    // Without the magic, RigidObjectHelper::CreateObject would take the key for the address of a
    // rigid object to copy.
    key.magic = kRigidObjectKeyMagic;
    std::memcpy(record, &key, sizeof key);
}

// Copies the whole value or nothing: a float needs 4 bytes, so a buffer of 2 gives 0 and stays
// unchanged. The byte copy also spares the destination any alignment demands.
template <typename T>
int32_t pholmRefsPut(const T& value, void* destination, int32_t destinationSize) {
    if (destinationSize < int32_t(sizeof(T)))
        return 0;
    std::memcpy(destination, &value, sizeof(T));
    return int32_t(sizeof(T));
}

// The text cut to the buffer, always ended; the bytes written.
int32_t pholmRefsPutText(const char* text, void* destination, int32_t destinationSize) {
    if (destinationSize < 1)
        return 0;
    const size_t length = text ? std::strlen(text) : 0;
    // One byte is kept for the ending zero. "Crate" into 4 bytes becomes "Cra" and answers 4; into
    // 250 bytes it is whole and answers 6. The check above keeps the subtraction from going below
    // zero, which would be a huge size once cast.
    const size_t n = length < size_t(destinationSize - 1) ? length : size_t(destinationSize - 1);
    auto* out = static_cast<char*>(destination);
    if (n)
        std::memcpy(out, text, n);
    out[n] = '\0';
    return int32_t(n) + 1;
}

RigidObject* pholmRefsRigid(void* object) {
    // The registry's object addresses point at the PlaceableBase part. The cast has to go through
    // that type, since going straight from void* to RigidObject would skip any offset between the
    // two.
    return object ? static_cast<RigidObject*>(static_cast<PlaceableBase*>(object)) : nullptr;
}

// Motion kind (1 static, 2 dynamic) and the kinematic flag; the entity is
// refreshed in its world when either changes, but not for the change to
// static.
void pholmRefsSetMotion(Entity* entity, int32_t motionType) {
    // Static gives kind 1 without the flag, dynamic kind 2 without it, and kinematic kind 2 with
    // it. Going from dynamic to kinematic therefore leaves the kind alone and only the flag below
    // changes.
    const int kind = motionType == kPholmMotionStatic ? 1 : 2;
    const bool kinematic = motionType == kPholmMotionKinematic;
    if (entity->GetMotionBits() != kind) {
        // Only the motion bits of the layer byte are replaced; its other bits are kept.
        entity->SetLayer(uint8_t((entity->GetLayer() & ~kPholmLayerMotionMask) |
                                 (kind << kPholmLayerMotionShift)));
        if (kind != 1 && entity->world)
            entity->RefreshInWorld();
    }
    // The kinematic flag is a member of RigidBody, so any other kind of entity must stop here,
    // before the cast.
    if (entity->GetKind() != kPholmEntityRigidBody)
        return;
    auto* body = static_cast<RigidBody*>(entity);
    if (body->IsKinematic() == kinematic)
        return;
    body->stateFlags = uint8_t(kinematic ? (body->stateFlags | kPholmBodyKinematic)
                                         : (body->stateFlags & ~kPholmBodyKinematic));
    if (entity->world)
        entity->RefreshInWorld();
}

}  // namespace

int32_t EdRefRigidObject::GetValue(void* object, int32_t, void* destination,
                                   int32_t destinationSize) {
    RigidObject* o = pholmRefsRigid(object);
    if (!o || !destination)
        return 0;
    Entity* entity = o->entity;
    PholmDynamics* dynamics = PholmEntity_GetDynamics(entity);
    switch (fieldOffset) {
        case kPholmRefInstance:
            return pholmRefsPut(o->special, destination, destinationSize);
        case kPholmRefMass:
            return pholmRefsPut(dynamics ? dynamics->GetMass() : 0.0f, destination,
                                destinationSize);
        case kPholmRefBaseName:
            return pholmRefsPutText(o->SpecialExists() ? QoSpecialGetName(&o->special) : "",
                                    destination, destinationSize);
        case kPholmRefLinVel: {
            // Without dynamics the answer is (0, 0, 0, 1). With them all four floats are taken
            // from the body, the fourth included.
            float v[4] = {0.0f, 0.0f, 0.0f, 1.0f};
            if (dynamics)
                std::memcpy(v, &dynamics->linearVelocity, sizeof(v));
            return pholmRefsPut(v, destination, destinationSize);
        }
        case kPholmRefLayer:
            // -1 stands for no entity or no geometry. It is still written and counts as 4 bytes,
            // unlike a missing motion type, which writes nothing.
            return pholmRefsPut(int32_t(entity && entity->GetGeom() ? entity->GetGroup() : -1),
                                destination, destinationSize);
        case kPholmRefMotionType: {
            const int32_t motion = PholmManager_MotionClass(entity);
            if (motion < 0)
                return 0;
            return pholmRefsPut(int8_t(motion), destination, destinationSize);
        }
        case kPholmRefVisible:
            return pholmRefsPut(int8_t(o->IsVisible() ? 1 : 0), destination, destinationSize);
        case kPholmRefAlpha:
            // Scaled so that a stored 255 reads as 1.0 and 51 as 0.2.
            return pholmRefsPut(float(o->alpha) / 255.0f, destination, destinationSize);
        default:
            return 0;
    }
}

int32_t EdRefRigidObject::SetValue(void* object, int32_t, const void* source, int32_t sourceSize) {
    RigidObject* o = pholmRefsRigid(object);
    // Writing needs an entity, and only mass and motion type can be written. The other fields fall
    // through to the final 0.
    if (!o || !source || !o->entity)
        return 0;
    if (fieldOffset == kPholmRefMass) {
        if (sourceSize < int32_t(sizeof(float)))
            return 0;
        float mass;
        std::memcpy(&mass, source, sizeof(mass));
        if (!std::isfinite(mass))
            return 0;  // a damaged value would spread through the solver
        // An entity without dynamics ignores the mass, yet the 4 bytes still count as taken.
        if (PholmDynamics* dynamics = PholmEntity_GetDynamics(o->entity))
            dynamics->SetMassScaleInertia(mass);
        return int32_t(sizeof(float));
    }
    if (fieldOffset == kPholmRefMotionType) {
        if (sourceSize < 1)
            return 0;
        // Read as a signed byte, so 0xFF is -1 and is refused like anything above 2.
        const int32_t motion = *static_cast<const int8_t*>(source);
        if (motion < kPholmMotionStatic || motion > kPholmMotionKinematic)
            return 0;
        pholmRefsSetMotion(o->entity, motion);
        return 1;
    }
    return 0;
}

int32_t EdRefControllerObject::GetValue(void* object, int32_t, void* destination,
                                        int32_t destinationSize) {
    if (!object || !destination || fieldOffset != kPholmRefControllerBaseName)
        return 0;
    auto* o = static_cast<ControllerObject*>(static_cast<PlaceableBase*>(object));
    return pholmRefsPutText(o->baseName, destination, destinationSize);
}

EdClassInfo* PholmObjects_RegisterClasses(EdClassInterfaceList* placeables) {
    EdClassRegistry& registry = g_edClassRegistry;
    EdClassInfo* rigidParams = registry.RegisterClass("RigidParams", nullptr, kPholmRefsParamsFlags,
                                                      nullptr, kPholmRefsCategory);
    EdClassInfo* waterParams = registry.RegisterClass("WaterParams", nullptr, kPholmRefsParamsFlags,
                                                      nullptr, kPholmRefsCategory);
    EdClassInfo* controllerParams = registry.RegisterClass(
        "ControllerParams", nullptr, kPholmRefsParamsFlags, nullptr, kPholmRefsCategory);
    EdClassInfo* rigid = registry.RegisterClass("Rigid", &g_rigidObjectHelper, kPholmRefsRigidFlags,
                                                nullptr, kPholmRefsCategory);
    EdClassInfo* water = registry.RegisterClass("Water", &g_waterObjectHelper, kPholmRefsClassFlags,
                                                nullptr, kPholmRefsCategory);
    EdClassInfo* controller = registry.RegisterClass(
        "Controller", &g_controllerObjectHelper, kPholmRefsClassFlags, nullptr, kPholmRefsCategory);
    // One failed registration ends the setup before any alias, property or helper is added.
    // Classes registered up to that point are not taken back.
    if (!rigidParams || !waterParams || !controllerParams || !rigid || !water || !controller)
        return nullptr;
    registry.AddAlias("EdRigidBody", "Rigid");

    rigidParams->AddRef(new EdRef("String", "Template RigidBody", 16, 32, 0));
    controllerParams->AddRef(new EdRef("string", "Template Controller", 0, 32, 0));
    rigid->paramsClass = rigidParams;
    water->paramsClass = waterParams;
    controller->paramsClass = controllerParams;
    // Both records are put back to their defaults before their addresses are handed to the
    // classes. The classes keep pointers to them, which works because the records are globals and
    // live as long as the program.
    pholmRefsResetRigidKey(&g_pholmRefsRigidKey, int32_t(sizeof g_pholmRefsRigidKey));
    g_pholmRefsControllerKey = {};
    rigid->paramsRecord = &g_pholmRefsRigidKey;
    rigid->paramsRecordSize = int32_t(sizeof g_pholmRefsRigidKey);
    rigid->paramsReset = pholmRefsResetRigidKey;
    controller->paramsRecord = &g_pholmRefsControllerKey;
    controller->paramsRecordSize = int32_t(sizeof g_pholmRefsControllerKey);

    rigid->AddRef(new EdRef("Placeable", "Placeable", 0, 0, 10));
    rigid->AddRef(new EdRefRigidObject("String", "BaseName", kPholmRefBaseName,
                                       kPholmRefsBaseNameSize, kPholmRefsBaseNameFlags));
    rigid->AddRef(new EdRefRigidObject("Float", "Mass", kPholmRefMass, 0, 0));
    rigid->AddRef(new EdRefRigidObject("Char", "MotionType", kPholmRefMotionType, 0, 0));
    // This property and the three after it can only be read: SetValue has no case for them, and
    // they are marked as not streamed.
    rigid->AddRef(new EdRefRigidObject("VuVec", "LinVel", kPholmRefLinVel, 0, kEdRefNotStreamed));
    rigid->AddRef(new EdRefRigidObject("Int", "Layer", kPholmRefLayer, 0, kEdRefNotStreamed));
    rigid->AddRef(new EdRefRigidObject("Char", "mVisible", kPholmRefVisible, 0, kEdRefNotStreamed));
    rigid->AddRef(new EdRefRigidObject("Float", "mAlpha", kPholmRefAlpha, 0, kEdRefNotStreamed));

    controller->AddRef(new EdRef("Placeable", "Placeable", 0, 0, 10));
    controller->AddRef(new EdRefControllerObject("String", "BaseName", kPholmRefControllerBaseName,
                                                 kPholmRefsBaseNameSize, kPholmRefsBaseNameFlags));

    EdClassInfo* classes[] = {rigid, water, controller};
    for (EdClassInfo* c : classes)
        c->flags |= kEdClassPlaceableListed;
    PhysicsObjectHelper* helpers[] = {&g_rigidObjectHelper, &g_waterObjectHelper,
                                      &g_controllerObjectHelper};
    // A helper that is already in the list is left where it is, so registering again does not link
    // it twice.
    for (PhysicsObjectHelper* helper : helpers)
        if (!g_edSubSystems.Contains(helper))
            g_edSubSystems.InsertAfter(helper, nullptr);
    if (placeables) {
        placeables->Add(&g_rigidObjectHelper);
        placeables->Add(&g_waterObjectHelper);
        placeables->Add(&g_controllerObjectHelper);
    }
    // The rigid class stands for the whole set: a non-null answer means that all six classes were
    // registered.
    return rigid;
}
