#include "game/progress/GameplayLookups.h"

#include <cstring>

#include "davade/qocore/qostr.h"
#include "dovidaz/Effects/ParticleTypes.h"

constinit const char* const* BoltType_Names = nullptr;
constinit int32_t BoltType_NameCount = 0;
constinit const char* const* DetonatorType_Names = nullptr;
constinit int32_t DetonatorType_NameCount = 0;
constinit const char* const* LocatorName_Names = nullptr;
constinit int32_t LocatorName_NameCount = 0;
constinit const char* const* ModelObject_Names = nullptr;
constinit int32_t ModelObject_NameCount = 0;

constinit const BoltTypeRecord* BoltType_Records = nullptr;
constinit int32_t BoltType_RecordCount = 0;

const BoltTypeRecord* BoltType_Get(int32_t index, const void*) {
    if (!BoltType_Records || index < 0 || index >= BoltType_RecordCount)
        return nullptr;
    return &BoltType_Records[index];
}

bool Char_IsCarriedSpecially(const GameObject*) { return false; }

int32_t BoltType_FindByName(const char* name, const void*) {
    if (!name || !name[0])
        return -1;
    return QoStrFindInList(BoltType_Names, BoltType_NameCount, name);
}

int32_t DetonatorType_FindByName(const char* name) {
    if (!name || !DetonatorType_Names)
        return -1;
    for (int32_t i = 0; i < DetonatorType_NameCount; ++i)
        if (DetonatorType_Names[i] && std::strcmp(DetonatorType_Names[i], name) == 0)
            return i;
    return -1;
}

int32_t Particles_FindTypeSafe(const char* name) { return name ? Particles_FindType(name) : -1; }

int32_t LocatorName_Find(const char* name) {
    const int32_t index = QoStrFindInList(LocatorName_Names, LocatorName_NameCount, name);
    return index < 0 ? 0xFFFF : index & 0xFFFF;
}

int32_t ModelObject_FindByName(const char* name) {
    return QoStrFindInList(ModelObject_Names, ModelObject_NameCount, name);
}

void GameplayLookupsResetForTests() {
    BoltType_Records = nullptr;
    BoltType_RecordCount = 0;
    BoltType_Names = nullptr;
    BoltType_NameCount = 0;
    DetonatorType_Names = nullptr;
    DetonatorType_NameCount = 0;
    LocatorName_Names = nullptr;
    LocatorName_NameCount = 0;
    ModelObject_Names = nullptr;
    ModelObject_NameCount = 0;
}

int32_t BoltType_ReactionAnim(int32_t kind) {
    if (kind == 0 || !BoltType_Records)
        return -1;
    for (int32_t i = 0; i < BoltType_RecordCount; ++i)
        if (BoltType_Records[i].kind == kind)
            return BoltType_Records[i].reactionAnim;
    return -1;
}
