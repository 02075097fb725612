/*
 * Feeds section bytes to AIRoutes_Load through the binary file reader's memory source, using the
 * caller's vector as its room.
 */
#include "dovidaz/ai/tests/routekit.h"

#include "davade/qofile/qobinfile.h"
#include "dovidaz/Serialise/BinFileSlots.h"
#include "dovidaz/ai/AIRoutes.h"

namespace routekit {

AIRouteSet* Load(int32_t version, const Bytes& bytes, std::vector<uint8_t>& heap, int64_t room,
                 int64_t* left, bool swapped) {
    // The 16 spare bytes let base round up to a multiple of 16 with the full room still behind it.
    heap.assign(size_t(room) + 16, 0);
    auto* base = reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(heap.data()) + 15) &
                                            ~uintptr_t(15));
    BinFileSetMemory(const_cast<uint8_t*>(bytes.data()), int64_t(bytes.size()));
    BinFileSetNextSource(kBinFileSourceMemory);
    if (!BinFileOpen(nullptr, kBinFileRead))
        return nullptr;
    g_binFileSwap = swapped ? 1 : 0;
    uint8_t* cursor = base;
    AIRouteSet* set = AIRoutes_Load(version, nullptr, &cursor, base + room);
    // Asked before BinFileClose, while the source is still open.
    if (left)
        *left = BinFileBytesLeft();
    g_binFileSwap = 0;
    BinFileClose();
    return set;
}

}  // namespace routekit
