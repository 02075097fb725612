#include "dovidaz/Effects/DynamicLightEditor.h"

#include "davade/qocore/qostr.h"
#include "dovidaz/Effects/DynamicLightParams.h"
#include "dovidaz/Serialise/EdClassRegistry.h"

#include <cstring>

namespace {

constexpr uint32_t kDynamicLightClassFlags = 0x8080001u;
constexpr const char* kDynamicLightClassName = "DeferredLight";

constinit QoDynamicLightEditor g_dynamicLightEditor;

int32_t DynLightEdIndex(const QoDynamicLightEditor* editor, const void* object) {
    const auto* light = static_cast<const DynamicLightObject*>(object);
    if (light < editor->lights || light >= editor->lights + QoDynamicLightEditor::kCapacity)
        return -1;
    return int32_t(light - editor->lights);
}

}  // namespace

QoDynamicLightEditor* QoDynamicLightEditor::Instance() { return &g_dynamicLightEditor; }

int32_t QoDynamicLightEditor::CountObjects(void*) {
    int32_t n = 0;
    for (const DynamicLightObject& l : lights)
        n += l.used;
    return n;
}

void* QoDynamicLightEditor::NextObject(void* previous, void*) {
    const int32_t from = previous ? DynLightEdIndex(this, previous) + 1 : 0;
    if (previous && from == 0)
        return nullptr;
    for (int32_t i = from; i < kCapacity; ++i)
        if (lights[i].used)
            return &lights[i];
    return nullptr;
}

void* QoDynamicLightEditor::CreateObject(void*, int32_t, uint32_t, void*, ObjectCreateArgs* args) {
    for (DynamicLightObject& l : lights) {
        if (l.used)
            continue;
        l = DynamicLightObject{};
        l.used = 1;
        l.enabled = 1;
        l.sceneSlot = args ? args->sceneSlot : 0;
        SetName(&l, kDynamicLightClassName);
        return &l;
    }
    return nullptr;
}

int32_t QoDynamicLightEditor::DeleteObject(void* object, uint32_t, void*, ObjectCreateArgs*) {
    const int32_t i = DynLightEdIndex(this, object);
    if (i < 0 || !lights[i].used)
        return 0;
    lights[i] = DynamicLightObject{};
    return 1;
}

namespace {

DynamicLightParamTarget DynLightEdTarget(void* object) {
    QoDynamicLightEditor* editor = QoDynamicLightEditor::Instance();
    const int32_t i = DynLightEdIndex(editor, object);
    if (i < 0)
        return {nullptr, nullptr};
    DynamicLightObject& l = editor->lights[i];
    return {l.engineLight, &l.version};
}

}  // namespace

EdClassInfo* QoDynamicLightEditor::Register() {
    if (classInfo)
        return classInfo;
    EdClassInfo* r = g_edClassRegistry.RegisterClass(
        kDynamicLightClassName, this, kDynamicLightClassFlags, "lighting", "Level Editor.Lighting");
    if (!r)
        return nullptr;
    DynamicLightParams_SetTargetFn(DynLightEdTarget);
    DynamicLightParams_Declare(r);
    return r;
}

EdClassView* QoDynamicLightEditor::GetObjectView(void* object) {
    const int32_t i = DynLightEdIndex(this, object);
    return i >= 0 && lights[i].used ? DynamicLightParams_View(classInfo, lights[i].engineLight)
                                    : nullptr;
}

void QoDynamicLightEditor::SetName(DynamicLightObject* light, const char* name) {
    if (light)
        QoStrNCpy(light->name, name ? name : "", kDynamicLightNameChars);
}

void QoDynamicLightEditor::ResetForTests() {
    for (DynamicLightObject& l : lights)
        l = DynamicLightObject{};
}
