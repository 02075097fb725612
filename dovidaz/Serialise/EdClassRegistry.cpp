#include "dovidaz/Serialise/EdClassRegistry.h"

#include "davade/pc/qoreport.h"
#include "davade/qocore/qostr.h"

constinit EdClassRegistry g_edClassRegistry;

EdClassInfo* EdClassRegistry::RegisterClass(const char* name, EdClassInterface* classInterface,
                                            uint32_t flags, const char* parent,
                                            const char* category) {
    if (!name || count >= kEdClassRegistryMax) {
        QO_WARNING("EdClassRegistry::RegisterClass: class %s not registered",
                   name ? name : "(none)");
        return nullptr;
    }
    EdClassInfo& info = classes[count++];
    info.name = name;
    info.classInterface = classInterface;
    info.flags = flags;
    info.parent = parent;
    info.category = category;
    return &info;
}

EdClassInfo* EdClassRegistry::FindClass(const char* name) {
    for (int32_t i = 0; name && i < count; ++i)
        if (QoStrICmp(classes[i].name, name) == 0)
            return &classes[i];
    return nullptr;
}

void EdClassRegistryResetForTests() {
    for (EdClassInfo& info : g_edClassRegistry.classes)
        info = EdClassInfo{};
    g_edClassRegistry.count = 0;
}
