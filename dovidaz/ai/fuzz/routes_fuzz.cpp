// libFuzzer target for the route section of level AI files: after two bytes
// of switches (the file version, then bit 0 a heap of only 512 bytes, bit 1
// the stream's swap switch, bit 2 planning mode 2, bit 3 a link-flag hook),
// the bytes are a route section read from memory. Every route the reader
// hands back is walked through, so that the sanitizers see any pointer
// outside the heap. Built by tools/fuzz.sh with clang; not part of the
// normal build.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "davade/pc/qoreport.h"
#include "davade/qofile/qobinfile.h"
#include "dovidaz/Serialise/BinFileSlots.h"
#include "dovidaz/ai/AIPlugs.h"
#include "dovidaz/ai/AIRoutes.h"

namespace {

constexpr size_t kRoutesFuzzHeapBytes = 1 << 20;
alignas(16) uint8_t g_routesFuzzHeap[kRoutesFuzzHeapBytes];

int32_t RoutesFuzzBit(const char* name, int32_t length) {
    return length > 0 ? uint8_t(name[length - 1]) : 0;
}

uint32_t RoutesFuzzTouch(const AIRouteSet* set) {
    uint32_t sum = 0;
    for (int32_t i = 0; i < set->count; ++i) {
        const AIPath* r = set->routes[i];
        if (!r)
            continue;
        for (int32_t n = 0; n < r->nodeCount; ++n) {
            const AIPathNode& node = r->nodes[n];
            if (node.name)
                sum += uint32_t(std::strlen(node.name));
            for (int32_t k = 0; k < node.connectionCount; ++k)
                sum += node.connections[k]->nodeA + r->nodes[node.connections[k]->nodeB].flags;
            if (r->nextHop)
                for (int32_t to = 0; to < r->nodeCount; ++to)
                    if (const uint8_t hop = r->nextHop[n * r->nodeCount + to]; hop != 255)
                        sum += node.connections[hop]->nodeB;
        }
        for (int32_t b = 0; b < r->branchCount; ++b) {
            const AIPathBranch& layer = r->branches[b];
            for (int32_t k = 0; k < layer.nameLength; ++k)
                sum += uint8_t(layer.name[k]);
            for (int32_t k = 0; layer.layerNodes && k < layer.nodeCount; ++k)
                sum += r->nodes[layer.layerNodes[k]].flags;
            for (int32_t k = 0; layer.entries && k < layer.entryCount; ++k)
                sum += r->nodes[layer.entries[k]].flags;
            if (layer.nextHop && layer.nodeCount)
                sum += layer.nextHop[layer.nodeCount * layer.nodeCount - 1];
            if (layer.nodeMap && r->nodeCount)
                sum += layer.nodeMap[r->nodeCount - 1];
        }
        for (int32_t e = 0; e < r->exitCount; ++e)
            sum += r->nodes[r->exits[e].node].flags;
    }
    for (int32_t g = 0; g < set->groupCount; ++g)
        for (int32_t k = 0; k < set->groups[g].pathCount; ++k)
            if (const AIPath* r = set->groups[g].paths[k])
                sum += r->nodeCount;
    return sum;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2 || size > kRoutesFuzzHeapBytes)
        return 0;
    const int32_t version = data[0];
    const uint8_t switches = data[1];
    QoSetWarningsOff(1);
    AIPlugsResetForTests();
    BinFileResetForTests();
    BinFileSourceResetForTests();
    g_binFileSwap = (switches & 2) ? 1 : 0;
    AIThread_SetMode((switches & 4) ? 2 : 0);
    AIHost_SetLinkFlagBit((switches & 8) ? RoutesFuzzBit : nullptr);

    std::unique_ptr<uint8_t[]> bytes(new uint8_t[size - 2]);
    std::memcpy(bytes.get(), data + 2, size - 2);
    BinFileSetMemory(bytes.get(), int64_t(size - 2));
    BinFileSetNextSource(kBinFileSourceMemory);
    if (BinFileOpen(nullptr, kBinFileRead)) {
        uint8_t* cursor = g_routesFuzzHeap;
        uint8_t* end = g_routesFuzzHeap + ((switches & 1) ? 512 : kRoutesFuzzHeapBytes);
        if (const AIRouteSet* set = AIRoutes_Load(version, nullptr, &cursor, end)) {
            volatile uint32_t sink = RoutesFuzzTouch(set);
            (void)sink;
        }
        BinFileClose();
    }
    g_binFileSwap = 0;
    AIPlugsResetForTests();
    QoSetWarningsOff(0);
    return 0;
}
