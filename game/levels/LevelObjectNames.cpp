#include "game/levels/LevelObjectNames.h"

#include "davade/qocore/qostr.h"

namespace {

// The registry, in id order.
constexpr const char* kGameSpecialsNames[] = {
    "yard_hatch_frame",  // the yard's hatchway: its frame and two hatches
    "yard_hatch_left",
    "yard_hatch_right",
    "redslab",  // the key item of red-slab doors
    // The winch station's four parts (drum, crank, pawl, handle) and its
    // two gates.
    "winch_drum",
    "winch_crank",
    "winch_pawl",
    "winch_handle",
    "winch_gate_left",
    "winch_gate_right",
    // The marker over a spell-it word's cast point.
    "spellit_marker",
};
constexpr int32_t kGameSpecialsCount =
    int32_t(sizeof kGameSpecialsNames / sizeof *kGameSpecialsNames);

}  // namespace

int16_t GameSpecials_FindByName(const char* name) {
    if (!name)
        return -1;
    const int32_t i = QoStrFindInList(kGameSpecialsNames, kGameSpecialsCount, name);
    return int16_t(i < 0 ? -1 : i);
}

const char* GameSpecials_GetName(int32_t id) {
    return id >= 0 && id < kGameSpecialsCount ? kGameSpecialsNames[id] : "";
}

int32_t GameSpecials_Count() { return kGameSpecialsCount; }
