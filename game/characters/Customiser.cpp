#include "game/characters/Customiser.h"

bool Customiser_IsOwnerAvailable(const CustomiserPart*) { return false; }

CustomiserPartNode* CustomiserResourcesPool::FindPart(int32_t, const char*) { return nullptr; }
const char* CustomiserResourcesPool::GetLinkedPart(int32_t, const char*, int32_t* slot) {
    if (slot)
        *slot = -1;
    return nullptr;
}
CustomiserPartNode* CustomiserResourcesPool::StepPart(int32_t, const char*, bool) {
    return nullptr;
}
CustomiserPartNode* CustomiserResourcesPool::RandomPart(int32_t) { return nullptr; }
int32_t CustomiserResourcesPool::PartCount(int32_t) { return 0; }
int32_t CustomiserResourcesPool::PartPosition(int32_t, const char*) { return -1; }
CustomiserPartNode* CustomiserResourcesPool::PartAt(int32_t, int32_t) { return nullptr; }
void CustomiserResourcesPool::BuildLists() {}
void CustomiserResourcesPool::FreeLists() {}

CustomiserMaterialsPool::~CustomiserMaterialsPool() = default;
void CustomiserMaterialsPool::Build() {}
void CustomiserMaterialsPool::Free() {}
CustomiserPartList* CustomiserMaterialsPool::GetList(int32_t) { return nullptr; }
const char* CustomiserMaterialsPool::ModelPart(const CharDef*, int32_t) const { return nullptr; }

CustomiserAccessoriesPool::~CustomiserAccessoriesPool() = default;
void CustomiserAccessoriesPool::Build() {}
void CustomiserAccessoriesPool::Free() {}
CustomiserPartList* CustomiserAccessoriesPool::GetList(int32_t) { return nullptr; }
const char* CustomiserAccessoriesPool::ModelPart(const CharDef*, int32_t) const { return nullptr; }

const char* Customiser_AccessoryKindName(int32_t) { return "Hat"; }
CustomiserMaterialsPool* Customiser_MaterialsPool() { return nullptr; }
CustomiserAccessoriesPool* Customiser_AccessoriesPool() { return nullptr; }
void Customiser_BuildStaticPools() {}
void Customiser_FreePools(const LevelData*) {}

CustomiserMenuItem g_customiserMenu[kCustomiserMenuSlots] = {};
CustomiserIconLookup CustomiserMenu_IconLookupHook = nullptr;
const char* CustomiserMenu_Name(int32_t) { return nullptr; }
const void* CustomiserMenu_Icon(int32_t) { return nullptr; }
int32_t CustomiserMenu_Slot(int32_t, int32_t) { return -1; }

const char* const kCustomiserWeaponNames[kCustomiserWeapons] = {};
int32_t Customiser_WeaponIndex(const char*) { return kCustomiserNoWeapon; }
bool Customiser_IsWeaponAvailable(int32_t) { return false; }

int32_t Customiser_ClampRecordNumber(int32_t number) { return number; }
CustomCharacterRecord* Customiser_Record(int32_t) { return nullptr; }
void Customiser_TerminateRecord(CustomCharacterRecord*) {}
int32_t Customiser_CustomNumber(int32_t) { return 0; }
CharDef* Customiser_ModelOf(const GameObject*) { return nullptr; }
void Customiser_ApplyRecord(GameObject*) {}
void CustomCharacter_ShowHatOrHair(CharDef*, CharInst*, bool) {}

char Customiser_CodeLetter(int32_t) { return 'B'; }
int32_t Customiser_CodePosition(char) { return 0; }

void CustomiserResetForTests() {}
