// The editor class interface of the front-end wizard: one object, the
// wizard, given out only while the front-end level is the current level.
// Registered as the class "GWizMenu" (hidden, placed in the scene).
#pragma once

#include "dovidaz/Serialise/EdClassInterface.h"

#include <cstdint>

constexpr uint32_t kGWizMenuClassFlags = 0x18000000u;

class GWizMenuHelper : public EdClassInterface {
public:
    constexpr GWizMenuHelper() = default;

    int32_t CountObjects(void* filter) override;
    // The wizard for a null previous object on the front-end level; else
    // null.
    void* NextObject(void* previous, void* filter) override;
    // The wizard, once, on the front-end level; else null.
    void* CreateObject(void* templ, int32_t kind, uint32_t createFlags, void* parent,
                       ObjectCreateArgs* args) override;
    int32_t DeleteObject(void* object, uint32_t deleteFlags, void* parent,
                         ObjectCreateArgs* args) override;
    void SetObjectUserData(void* object, int32_t value) override;
    int32_t GetObjectUserData(void* object) override;

    // Registers the class "GWizMenu" with this interface; null when the
    // registry refuses it.
    EdClassInfo* RegisterClass();

    // The wizard the interface hands out (set by its owner; null: none) and
    // the user value the editor keeps with it.
    void* wizard = nullptr;
    int32_t wizardUserData = 0;
    // -1 until the wizard has been given out by CreateObject.
    int32_t givenOut = -1;
};

extern GWizMenuHelper g_gwizMenuHelper;

void GWizMenuHelperResetForTests();
