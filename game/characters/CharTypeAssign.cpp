#include "game/characters/CharTypeAssign.h"

#include "game/characters/CharTypeData.h"

#include <atomic>

constinit int16_t CharTypeId_Whip = -1;
constinit int16_t CharTypeId_Monkey = -1;
constinit int16_t CharTypeId_MonkeyNoHat = -1;

const CharTypeNameRow CharTypes_NamedTypes[] = {
    {"whip", &CharTypeId_Whip},
    {"monkey", &CharTypeId_Monkey},
    {"Monkey_NoHat", &CharTypeId_MonkeyNoHat},
    {nullptr, nullptr},
};

const char* const CharPart_SlotNames[kCharPartKindCount] = {
    nullptr, "Head", "Body", "Pants", "Legs", "Arms", "Hands", "Back",
};

namespace {

constinit std::atomic<int32_t> g_charModelsPending = -1;

}  // namespace

const CharTypeData* CharTypes_DefaultRecord() {
    static const CharTypeData record = [] {
        CharTypeData r{};
        return r;
    }();
    return &record;
}

void CharTypes_DefaultBehaviour(GameObject*) {}
void CharTypes_DefaultAnim(GameObject*) {}
void CharTypes_InitDefaults(const CharTypeNameRow*) {}
void CharTypes_SetHooks(uint32_t, uint32_t, uint32_t, uint32_t, int32_t, CharTypeHandler,
                        CharTypeHandler, int32_t) {}
void CharTypes_InstallHooks() {}
int32_t Char_SetType(GameObject*, int32_t, int32_t) { return 0; }
uint32_t Char_GetLayerMask(uint32_t mask, const GameObject*) { return mask; }
void Char_CopyTypeSizes(GameObject*) {}
CharInst* Char_NewInstance(GameObject*, CharDef*) { return nullptr; }
void Char_FreeInstances(GameObject*) {}
void Char_CreateExtraInstances(GameObject*, int32_t) {}
int32_t CharModel_GetParts(const CharDef*, CharModelPart*, int32_t) { return 0; }
int32_t CharInst_SetPartOverride(CharInst*, int32_t k, const void*, const char*) { return k; }
int32_t CharInst_ApplyPart(CharInst*, const CharModelPart* part) { return part ? part->slot : -1; }
void CharModels_SetPending(int32_t typeId) { g_charModelsPending.store(typeId); }
int32_t CharModels_GetPending() { return g_charModelsPending.load(); }
void CharModels_LoadPending() {}

void CharTypeAssignResetForTests() {
    CharTypeId_Whip = CharTypeId_Monkey = CharTypeId_MonkeyNoHat = -1;
    g_charModelsPending.store(-1);
}
