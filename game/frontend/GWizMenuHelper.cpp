/*
 * Serves one wizard, owned elsewhere, through the editor's class interface; enumeration can return
 * it repeatedly, but creation succeeds only once.
 */
#include "game/frontend/GWizMenuHelper.h"

#include "game/flow/GameFlags.h"
#include "game/flow/gameflow.h"

constinit GWizMenuHelper g_gwizMenuHelper;

namespace {

bool GWizMenuHelper_onFrontEnd() {
    // Without the null tests, an unset frontEndLevel would match a world whose level is also null.
    return WorldInfo_Current && WorldInfo_Current->level && frontEndLevel &&
           WorldInfo_Current->level == frontEndLevel;
}

}  // namespace

int32_t GWizMenuHelper::CountObjects(void*) { return 1; }

void* GWizMenuHelper::NextObject(void* previous, void*) {
    return !previous && GWizMenuHelper_onFrontEnd() ? wizard : nullptr;
}

void* GWizMenuHelper::CreateObject(void*, int32_t, uint32_t, void*, ObjectCreateArgs*) {
    if (!GWizMenuHelper_onFrontEnd() || givenOut != -1 || !wizard)
        return nullptr;
    // Reached only on success, so a refused call leaves the single creation available;
    // DeleteObject does not restore it.
    givenOut = 1;
    return wizard;
}

int32_t GWizMenuHelper::DeleteObject(void*, uint32_t, void*, ObjectCreateArgs*) { return 0; }

void GWizMenuHelper::SetObjectUserData(void*, int32_t value) { wizardUserData = value; }

int32_t GWizMenuHelper::GetObjectUserData(void*) { return wizardUserData; }

EdClassInfo* GWizMenuHelper::RegisterClass() {
    return g_edClassRegistry.RegisterClass("GWizMenu", this, kGWizMenuClassFlags, nullptr, nullptr);
}

// Setting givenOut to -1 lets CreateObject succeed again; the registry itself is not touched here.
void GWizMenuHelperResetForTests() {
    g_gwizMenuHelper.classInfo = nullptr;
    g_gwizMenuHelper.wizard = nullptr;
    g_gwizMenuHelper.wizardUserData = 0;
    g_gwizMenuHelper.givenOut = -1;
}
