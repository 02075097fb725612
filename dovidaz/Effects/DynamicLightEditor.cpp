/*
 * Gives the level editor's light objects something to edit and feeds their attached lights to the
 * renderer. An object starts out on its own parameter copy; CreateObject or Hook25 then attaches
 * an engine light, borrowed or taken from the pool, and from then on edits go to that light
 * instead. Each manager owns its list of objects, while all managers share the one static class
 * interface. A manager's update finishes attaches that had to wait for the pool's thread and
 * queues the lights, and destroying an object releases its light only if the object owns it.
 */
#include "dovidaz/Effects/DynamicLightEditor.h"

#include "davade/qo3d/qoscenelights.h"
#include "davade/qo3d/qoview.h"
#include "davade/qocore/qostr.h"
#include "dovidaz/Editor/LevelEditor.h"
#include "dovidaz/Effects/DynamicLightParams.h"
#include "dovidaz/Framework/ThingManager.h"
#include "dovidaz/Maths/vuvec.h"
#include "dovidaz/Serialise/EdClassRegistry.h"

#include <cmath>
#include <cstring>

namespace {

constexpr uint32_t kDynamicLightClassFlags = 0x8080001u;
constexpr const char* kDynamicLightClassName = "DeferredLight";
constexpr int32_t kDynamicLightScenes = 120;
// Above this upward component the direction's own up vector gives way to the
// fixed one.
constexpr float kDynamicLightSteep = 0.707f;
constexpr float kDynamicLightFixedUp[3] = {0.0f, 0.0f, 1.0f};

constinit QoDynamicLightEditor g_dynamicLightEditor;

void DynLightCross(const float* a, const float* b, float* out) {
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

// Normalised in place; a zero vector stays zero.
void DynLightNormalise(float* v) {
    const float len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (len > 0.0f)
        for (int i = 0; i < 3; ++i)
            v[i] /= len;
}

DynamicLightManager* DynLightManagerOf(int32_t slot) {
    if (slot < 0 || slot >= kDynamicLightScenes)
        return nullptr;
    ThingManager* scene = g_levelEditor.GetSceneData(slot);
    return scene ? scene->dynamicLightManager : nullptr;
}

// Parameter edits reach whatever Light() gives at the time, so a target fetched before an attach
// still points at the copy, which the object no longer uses once it has an engine light.
DynamicLightParamTarget DynLightTarget(void* object) {
    DynamicLightObject* o = DynamicLight_Object(object);
    if (!o)
        return {nullptr, nullptr};
    return {o->Light(), &o->version};
}

}  // namespace

// Expects the PlaceableBase pointer that NextObject and CreateObject return. The class has several
// bases, so a void pointer made straight from a DynamicLightObject may hold a different address;
// both directions have to pass through PlaceableBase.
DynamicLightObject* DynamicLight_Object(void* object) {
    return object ? static_cast<DynamicLightObject*>(
                        static_cast<Placeable*>(static_cast<PlaceableBase*>(object)))
                  : nullptr;
}

// ---------------------------------------------------------------------------
// DynamicLightObject

DynamicLightObject::~DynamicLightObject() {
    QoDynamicLight* light = engineLight;
    engineLight = nullptr;
    if (!light)
        return;
    light->flagBytes[1] = 0;
    // The name is cleared first because the record must not be touched once it is back in the
    // pool. A borrowed light keeps its name and its slot.
    if (ownsLight) {
        light->SetName(nullptr);
        QoDynamicLightRelease(light);
    }
}

void DynamicLightObject::GetMatrix(VuMtx* out) {
    if (!out)
        return;
    const QoDynamicLight* l = Light();
    const float dir[3] = {l->direction.x, l->direction.y, l->direction.z};
    const float stored[3] = {l->upAxis.x, l->upAxis.y, l->upAxis.z};
    // An up vector nearly parallel to the direction would leave the cross product close to zero
    // and the first row without a stable heading. For direction (0, 1, 0) the fixed up gives first
    // row (-1, 0, 0) and second row (0, 0, 1).
    const float* up = dir[1] > kDynamicLightSteep ? kDynamicLightFixedUp : stored;
    float first[3], second[3];
    DynLightCross(up, dir, first);
    DynLightNormalise(first);
    DynLightCross(dir, first, second);
    const float m[16] = {first[0],      first[1],      first[2],      0.0f,   second[0], second[1],
                         second[2],     0.0f,          dir[0],        dir[1], dir[2],    0.0f,
                         l->position.x, l->position.y, l->position.z, 1.0f};
    std::memcpy(static_cast<void*>(out), m, sizeof m);
}

void DynamicLightObject::SetMatrix(const VuMtx* value) {
    if (!value)
        return;
    float m[16];
    std::memcpy(m, static_cast<const void*>(value), sizeof m);
    QoDynamicLight* l = Light();
    // The first row is not read, since GetMatrix rebuilds it from the other two: up (0, 1, 0) and
    // direction (0, 0, 1) give (1, 0, 0) again.
    float dir[3] = {m[8], m[9], m[10]};
    float up[3] = {m[4], m[5], m[6]};
    DynLightNormalise(dir);
    DynLightNormalise(up);
    l->position = {m[12], m[13], m[14]};
    l->direction = {dir[0], dir[1], dir[2]};
    l->upAxis = {up[0], up[1], up[2]};
}

int32_t DynamicLightObject::IsVisible() { return Light()->enabled ? 1 : 0; }

// Writes the same field as SyncEnabled, so on an attached light the value set here lasts only
// until the next sync of its scene.
void DynamicLightObject::SetVisible(int32_t on) { Light()->enabled = on ? 1 : 0; }

void DynamicLightObject::GetPosition(VuVec* out) {
    if (!out)
        return;
    const QoDynamicLight* l = Light();
    out->Set(l->position.x, l->position.y, l->position.z, 1.0f);
}

void DynamicLightObject::SetPosition(float x, float y, float z) { Light()->position = {x, y, z}; }

void DynamicLightObject::SetName(const char* text) {
    Placeable::SetName(text);
    // A borrowed light keeps the name it has in the level's scene, because Hook25 finds such
    // lights by name.
    if (engineLight && ownsLight)
        engineLight->SetName(GetName());
}

void DynamicLightObject::Destroy() { delete this; }

// Replaces the pointer without releasing a light attached earlier, so call it only while
// engineLight is null, as CreateObject and Hook25 do.
void DynamicLightObject::Attach(QoDynamicLight* light, bool own) {
    engineLight = light;
    ownsLight = own ? 1 : 0;
    if (!light)
        return;
    light->flagBytes[1] = 1;
    if (own)
        light->SetName(GetName());
}

// ---------------------------------------------------------------------------
// DynamicLightManager

DynamicLightManager::~DynamicLightManager() {
    while (DynamicLightObject* o = objects.Head()) {
        // Unlinked first, because the list link lives inside the object that Destroy frees.
        objects.Remove(o);
        o->Destroy();
    }
}

void DynamicLightManager::Update(int32_t phase, ThingUpdateData*) {
    if (phase != 0)
        return;
    for (DynamicLightObject* o = objects.Head(); o; o = o->CSListLink<DynamicLightObject>::Next()) {
        // Done before the light is queued, so an object attached here is handed to the lists in
        // the same update. Hook25 clears the mark, or sets it again if this thread is not the
        // pool's either.
        if (o->attachPending)
            QoDynamicLightEditor::Instance()->Hook25(
                reinterpret_cast<intptr_t>(static_cast<PlaceableBase*>(o)), 0);
        if (o->engineLight)
            for (int32_t list = 0; list < kQoDeferredLightLists; ++list)
                QoDeferredListAddLight(list, o->engineLight);
    }
}

// A null previous starts at the head. The next object is read from the previous one's link, so a
// caller that deletes while walking must step on before it deletes.
void* DynamicLightManager::NextObject(void* previous, void*) {
    DynamicLightObject* next =
        previous ? DynamicLight_Object(previous)->CSListLink<DynamicLightObject>::Next()
                 : objects.Head();
    return next ? static_cast<PlaceableBase*>(next) : nullptr;
}

void* DynamicLightManager::CreateObject(void* source, int32_t sourceSize, uint32_t createFlags,
                                        void*, ObjectCreateArgs* args) {
    QoDynamicLightEditor* helper = QoDynamicLightEditor::Instance();
    const char* name = nullptr;
    QoDynamicLight* given = nullptr;
    if (source && sourceSize == 8) {
        void* words[2];
        std::memcpy(words, source, sizeof words);
        name = static_cast<const char*>(words[0]);
        given = static_cast<QoDynamicLight*>(words[1]);
    }
    // The cast turns a list position of -1 into class number 255.
    auto* o = new DynamicLightObject(args, uint8_t(helper->listPosition));
    if (!o)
        return nullptr;
    const char* className = helper->classInfo ? helper->classInfo->name : kDynamicLightClassName;
    o->SetName(name && *name ? name : className);
    if (!(createFlags & kDynamicLightCreateUnattached)) {
        if (given) {
            // A light of the level's scene stays the engine's.
            o->Attach(given, !given->createdFromGScene);
        } else {
            QoDynamicLight* made = FreeDynamicLightRecord();
            if (!made) {
                // The object is not in the list yet, so it can be destroyed without unlinking.
                o->Destroy();
                return nullptr;
            }
            if (made->lightType != kQoLightPoint) {
                made->lightType = kQoLightPoint;
                made->shadowMethod = 2;
            }
            made->enabled = 1;
            o->Attach(made, true);
        }
    }
    objects.InsertAfter(o, objects.Tail());
    return static_cast<PlaceableBase*>(o);
}

void DynamicLightManager::DeleteObject(void* object, uint32_t, void*, ObjectCreateArgs*) {
    DynamicLightObject* o = DynamicLight_Object(object);
    // An object held by another scene's manager is left alone; only members of this list may be
    // unlinked from it.
    if (!o || !objects.Contains(o))
        return;
    objects.Remove(o);
    o->Destroy();
}

void DynamicLightManager::RemoveLayer(int32_t slot) {
    EdClassInterface* helper = QoDynamicLightEditor::Instance();
    // Each pass searches from the head again, because the removal frees the object whose link
    // would lead on. With 5 objects, 3 of them in the slot, three passes remove and the fourth
    // finds nothing and stops. The guard, 6 here, ends the loop even if a removal leaves its
    // object in the list.
    for (int32_t guard = objects.GetCount() + 1; guard > 0; --guard) {
        DynamicLightObject* o = objects.Head();
        while (o && o->GetSceneIndex() != slot)
            o = o->CSListLink<DynamicLightObject>::Next();
        if (!o)
            break;
        EdPlaceable_RemoveFromLayer(this, helper, static_cast<PlaceableBase*>(o), slot);
    }
}

void DynamicLightManager::SyncEnabled() {
    for (DynamicLightObject* o = objects.Head(); o; o = o->CSListLink<DynamicLightObject>::Next()) {
        const int32_t slot = o->GetSceneIndex();
        // The slot is checked before it indexes the scenes array, and an unattached object keeps
        // the enabled value of its copy.
        if (!o->engineLight || slot < 0 || slot >= kDynamicLightScenes)
            continue;
        o->engineLight->enabled =
            (g_levelEditor.scenes[slot].flags & kLevelEditorSceneShown) ? 1 : 0;
    }
}

void DynamicLights_SyncScene(int32_t slot) {
    if (DynamicLightManager* m = DynLightManagerOf(slot))
        m->SyncEnabled();
}

// ---------------------------------------------------------------------------
// QoDynamicLightEditor

QoDynamicLightEditor* QoDynamicLightEditor::Instance() { return &g_dynamicLightEditor; }

EdClassInfo* QoDynamicLightEditor::Register() {
    // Returning early once the class is known keeps the interface from being added to the
    // placeables twice.
    if (classInfo)
        return classInfo;
    EdClassInfo* r = g_edClassRegistry.RegisterClass(
        kDynamicLightClassName, this, kDynamicLightClassFlags, "lighting", "Level Editor.Lighting");
    if (!r)
        return nullptr;
    DynamicLightParams_SetTargetFn(DynLightTarget);
    DynamicLightParams_Declare(r);
    if (EdClassInterfaceList* placeables = g_levelEditor.placeables)
        placeables->Add(this);
    r->flags |= kEdClassPlaceableListed;
    return r;
}

void QoDynamicLightEditor::OnSceneRemoved(int32_t slot) {
    if (DynamicLightManager* m = DynLightManagerOf(slot))
        m->RemoveLayer(slot);
}

void QoDynamicLightEditor::Hook25(intptr_t object, intptr_t) {
    DynamicLightObject* o = DynamicLight_Object(reinterpret_cast<void*>(object));
    if (!o)
        return;
    o->version = 1;
    // An object that CreateObject already gave a light ends here: its copy is not applied, so the
    // light's current values stand.
    if (o->engineLight) {
        o->engineLight->flagBytes[1] = 1;
        return;
    }
    // The engine's pool belongs to the thread that draws: an object read on
    // another (a level loaded in the background) attaches at its manager's
    // next update.
    o->attachPending = QoDynamicLightPoolOffOwner() ? 1 : 0;
    if (o->attachPending)
        return;
    const char* own = o->GetName();
    QoDynamicLight* found = nullptr;
    // Only slots in use that came from the level's scene qualify, so a light made for another
    // editor object is never borrowed, even under the same name. The search stops at the first
    // match.
    for (int32_t i = 0; i < kQoDynamicLightSlots && !found; ++i) {
        QoDynamicLight& l = QoDynamicLightPool[i];
        const char* n = l.GetName();
        if (QoDynamicLightInUse[i] && l.createdFromGScene && n && QoStrICmp(n, own) == 0)
            found = &l;
    }
    if (found) {
        // The 0 leaves the scene light where the level put it, while the 1 in the other branch
        // copies the placement too.
        found->CopyFrom(&o->params, 0, 1);
        o->Attach(found, false);
    } else {
        QoDynamicLight* made = FreeDynamicLightRecord();
        if (!made)
            return;
        made->CopyFrom(&o->params, 1, 1);
        o->Attach(made, true);
    }
    // Both branches have attached a light by now and an empty pool has returned, so engineLight
    // cannot be null here.
    o->engineLight->flagBytes[3] = o->params.flagBytes[3];
}

EdClassView* QoDynamicLightEditor::GetObjectView(void* object) {
    DynamicLightObject* o = DynamicLight_Object(object);
    return o && o->engineLight ? DynamicLightParams_View(classInfo, o->engineLight) : nullptr;
}

// With classInfo null the next Register declares the class again; existing managers and their
// objects are not touched.
void DynamicLightEditorResetForTests() {
    g_dynamicLightEditor.classInfo = nullptr;
    g_dynamicLightEditor.listPosition = -1;
}
