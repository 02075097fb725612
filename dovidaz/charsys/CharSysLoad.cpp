// Binding and loading of definitions, anim sets and animation entries.
#include "dovidaz/charsys/CharAnimSet.h"
#include "dovidaz/charsys/CharDef.h"
#include "dovidaz/charsys/CharSysModule.h"

void CharSys_LockEnter() {}
void CharSys_LockLeave() {}

void CharDef::Load(bool) { ++useCount; }
void CharDef::Unload(bool force) {
    if (useCount <= 0)
        return;
    if (--useCount == 0 || force)
        useCount = 0;
}
void CharDef::LoadModel() {}
void CharDef::UnloadModel() { model.Reset(); }
void CharDef::ReloadModel() {
    UnloadModel();
    LoadModel();
}
void CharDef::BuildAnimTable() {}
CharAnimEntry* CharDef::FindAnim(int32_t, const char*, int32_t* position) const {
    if (position)
        *position = -1;
    return nullptr;
}

void CharAnimSet::Load() { ++useCount; }
void CharAnimSet::Unload(bool force) {
    if (useCount <= 0)
        return;
    if (--useCount == 0 || force)
        useCount = 0;
}
void CharAnimSet::Reload() {}

void CharAnimEntry::Bind() {}
void CharAnimEntry::Load() {}
void CharAnimEntry::LoadAnims() {}
void CharAnimEntry::Unload() {}
float CharAnimEntry::GetStartFrame() const { return 0.0f; }
float CharAnimEntry::GetLength() const { return 0.0f; }
void* CharAnimEntry::GetAnim() const { return nullptr; }
void* CharAnimEntry::GetBlendShapeAnim() const { return nullptr; }
float CharAnimEntry::GetAnimData(void** animOut, void** blendShapeAnimOut, float time) const {
    if (animOut)
        *animOut = nullptr;
    if (blendShapeAnimOut)
        *blendShapeAnimOut = nullptr;
    return time;
}
void CharDef::ReleaseAnimTable() {}

#include "dovidaz/charsys/CharSysAppData.h"
namespace {
EdClassInfo* g_charSysDefAppDataClass = nullptr;
EdClassInfo* g_charSysAnimAppDataClass = nullptr;
}  // namespace
void CharSys_SetDefAppDataClass(EdClassInfo* classInfo) { g_charSysDefAppDataClass = classInfo; }
void CharSys_SetAnimAppDataClass(EdClassInfo* classInfo) { g_charSysAnimAppDataClass = classInfo; }
EdClassInfo* CharSys_GetDefAppDataClass() { return g_charSysDefAppDataClass; }
EdClassInfo* CharSys_GetAnimAppDataClass() { return g_charSysAnimAppDataClass; }
