#include "davade/qo3d/qonamedinst.h"

#include "davade/qo3d/qoscene.h"
#include "davade/qocore/qostr.h"

int32_t QoSpecialFind(QoScene* scene, QoHSpecial* handle, const char* name) {
    *handle = QoHSpecial{};
    if (!scene || !name || !scene->specials)
        return 0;
    for (int32_t i = 0; i < scene->specialCount; ++i) {
        QoSceneSpecialEntry* entry = &scene->specials[i];
        if (entry->name && QoStrICmp(entry->name, name) == 0) {
            *handle = QoHSpecial{scene, entry, nullptr};
            return 1;
        }
    }
    return 0;
}

const char* QoSpecialGetName(const QoHSpecial* handle) {
    return handle && handle->entry ? handle->entry->name : nullptr;
}
