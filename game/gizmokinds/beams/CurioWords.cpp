// The boot step that carves the curio word table from the permanent arena.
#include "davade/pc/qoreport.h"
#include "game/gizmokinds/beams/LightBeam.h"
#include "game/progress/PickupProgressSeams.h"

#include <cstring>

constinit uint32_t* Curios_WordTable = nullptr;
constinit int32_t Curios_WordCount = 0;

int32_t Curios_Init(uintptr_t* cursor, uintptr_t* end) {
    if (!cursor || !end)
        return -1;
    const int32_t count = Curio_GameCount();
    const uintptr_t at = (*cursor + 3) & ~uintptr_t(3);
    const uintptr_t bytes = uintptr_t(count) * sizeof(uint32_t);
    // The arena is checked: a table that does not fit is refused.
    if (at < *cursor || at > *end || bytes > *end - at) {
        QoError("Curios_Init: the curio word table (%d words) does not fit in the arena", count);
        return -1;
    }
    Curios_WordTable = reinterpret_cast<uint32_t*>(at);
    Curios_WordCount = count;
    if (bytes)
        std::memset(Curios_WordTable, 0, bytes);
    *cursor = at + bytes;
    return count;
}
