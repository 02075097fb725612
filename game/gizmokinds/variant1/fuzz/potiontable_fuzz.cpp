// libFuzzer target for the mixers' potion table: the bytes are the table's
// file, read into the 12 records taken from a small arena, with a hook that
// sees every new record. The records stay the table's 12, their names and
// ingredient names terminated, at most four ingredients each, each count 1
// to 255 and each time above 0.
// Built by tools/fuzz.sh with clang; not part of the normal build.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

#include "davade/qofile/qofile.h"
#include "davade/qofile/qofiledevice.h"
#include "davade/qofile/qofpar.h"
#include "game/gizmokinds/variant1/PotionTable.h"

namespace {

int32_t g_potiontableFuzzHooks = 0;
void PotiontableFuzzHook(MixRecipe*) { ++g_potiontableFuzzHooks; }

bool PotiontableFuzzTerminated(const char* text, size_t size) {
    return std::memchr(text, 0, size) != nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x10000)
        return 0;
    static const std::string* dir = [] {
        char pattern[] = "/tmp/qo-potiontable-fuzz-XXXXXX";
        if (!mkdtemp(pattern))
            __builtin_trap();
        QoFileInitEx(nullptr, nullptr, 0, 0, 0);
        std::snprintf(g_qoHostDevice.root, sizeof g_qoHostDevice.root, "%s/", pattern);
        return new std::string(pattern);
    }();
    if (FILE* f = std::fopen((*dir + "/potions.txt").c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    std::vector<uint8_t> arena(sizeof(MixRecipe) * kPotionTableSize + 32);
    uintptr_t cursor = reinterpret_cast<uintptr_t>(arena.data());
    uintptr_t end = cursor + arena.size();
    g_potiontableFuzzHooks = 0;
    PotionTableResetForTests();
    if (GizmoInterfaceMixer::InitPotionTable("potions.txt", PotiontableFuzzHook, &cursor, &end) !=
            1 ||
        g_potiontableFuzzHooks > kPotionTableSize || cursor > end)
        __builtin_trap();
    for (int32_t i = 0; i < kPotionTableSize; ++i) {
        const MixRecipe* r = PotionTable_Record(i);
        if (!r || !PotiontableFuzzTerminated(r->name, sizeof r->name) || r->ingredientCount < 0 ||
            r->ingredientCount > kMixRecipeIngredients || (r->name[0] && !(r->defaultTime > 0.0f)))
            __builtin_trap();
        for (int32_t k = 0; k < r->ingredientCount; ++k)
            if (!PotiontableFuzzTerminated(r->ingredients[k].name, sizeof r->ingredients[k].name) ||
                r->ingredients[k].count == 0)
                __builtin_trap();
    }
    if (PotionTable_Record(kPotionTableSize))
        __builtin_trap();
    PotionTableResetForTests();
    QoFParResetForTests();
    return 0;
}
