// libFuzzer target for the level AI files (.ai2): after a first byte of
// switches, the bytes are an .ai2 file read through the binary stream from
// memory into a fresh AI system of its own arrays (no AI manager), with the
// host's type, item, sense and after-load hooks set. Bit 0 of the first byte
// gives the AI heap only 512 bytes (allocations fail part of the way), bit 1
// sets the stream's swap switch, bit 2 leaves the hooks unset. Every input
// starts from a fresh arena.
// Built by tools/fuzz.sh with clang; not part of the normal build.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include "davade/pc/qoreport.h"
#include "davade/qofile/qobinfile.h"
#include "dovidaz/Serialise/BinFileSlots.h"
#include "dovidaz/ai/AIPlugs.h"
#include "dovidaz/ai/AIScript.h"
#include "dovidaz/ai/AISys.h"
#include "dovidaz/ai/Locators.h"

namespace {

constexpr uintptr_t kAi2ReadFuzzArenaBytes = 1 << 20;
alignas(16) uint8_t g_ai2LoadFuzzArena[kAi2ReadFuzzArenaBytes];
constexpr size_t kAi2ReadFuzzMaxBytes = 1 << 20;

int32_t Ai2ReadFuzzType(const char* name) { return int32_t(std::strlen(name)); }
int32_t Ai2ReadFuzzItem(int32_t type, const char* name) {
    return type + int32_t(std::strlen(name));
}
float Ai2ReadFuzzSense(int32_t type) { return float(type) + 0.5f; }
// Reads what the game's data would be: a count and that many words, the
// count bounded as the game's reader bounds it.
void Ai2ReadFuzzAfter(AISys* sys, int32_t, QoScene*, uintptr_t* cursor, uintptr_t end) {
    const int32_t n = BinFileReadInt();
    for (int32_t i = 0; i < n && i < 64; ++i)
        BinFileReadInt();
    if (sys && cursor && *cursor < end)
        *cursor += 16 <= end - *cursor ? 16 : 0;
}

// Every record the load made is read through, so that the sanitizers see
// any pointer outside the arena.
uint32_t Ai2ReadFuzzTouch(const AISys* sys) {
    uint32_t sum = 0;
    for (int32_t i = 0; i < sys->areaCount; ++i)
        sum += uint8_t(sys->areas[i].fixedName[0]) + sys->areas[i].typeFlags;
    for (int32_t i = 0; i < sys->locatorCount; ++i) {
        const AILOCATOR& l = sys->locators[i];
        if (l.recordNode)
            sum += static_cast<const AIPathNode*>(l.recordNode)->flags;
        if (l.recordGraph)
            sum += static_cast<const AIPath*>(l.recordGraph)->nodeCount;
    }
    for (int32_t i = 0; i < sys->locatorSetCount; ++i)
        sum += uint8_t(sys->locatorSets[i].fixedName[15]);
    for (int32_t i = 0; i < sys->creatureCount; ++i) {
        const AICREATURE& c = sys->creatures[i];
        if (c.recordNode)
            sum += static_cast<const AIPathNode*>(c.recordNode)->flags;
        if (c.triggerArea)
            sum += c.triggerArea->typeFlags;
        if (c.activationArea)
            sum += c.activationArea->typeFlags;
        if (c.locator)
            sum += c.locator->recordByte;
        if (c.respawnLocator)
            sum += c.respawnLocator->recordByte;
        if (c.locatorSet)
            sum += uint8_t(c.locatorSet->fixedName[0]);
    }
    for (const char* name : sys->creatureSets)
        if (name)
            sum += uint32_t(std::strlen(name));
    for (int32_t i = 0; i < sys->obstacleCount; ++i)
        sum += sys->obstacles[i].inUse;
    return sum;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > kAi2ReadFuzzMaxBytes)
        return 0;
    const uint8_t switches = data[0];
    QoSetWarningsOff(1);
    AIPlugsResetForTests();
    AISysLoadResetForTests();
    AIScriptResetForTests();
    BinFileResetForTests();
    BinFileSourceResetForTests();
    if (!(switches & 4)) {
        AIHost_SetTypeByName(Ai2ReadFuzzType);
        AIHost_SetDefaultViewDistance(Ai2ReadFuzzSense);
        AIHost_SetDefaultHearDistance(Ai2ReadFuzzSense);
        AIHost_SetDefaultMaxViewHeight(Ai2ReadFuzzSense);
        AIHost_SetDefaultMinViewHeight(Ai2ReadFuzzSense);
        AIHost_SetAfterAIDataLoad(Ai2ReadFuzzAfter);
        AISys_SetItemCallback(Ai2ReadFuzzItem);
    }
    g_binFileSwap = (switches & 2) ? 1 : 0;

    auto* sys = new (g_ai2LoadFuzzArena) AISys();
    const uintptr_t heap = (reinterpret_cast<uintptr_t>(sys + 1) + 15) & ~uintptr_t(15);
    const uintptr_t heapBytes = (switches & 1) ? 512 : kAISysHeapBytes;
    sys->heapBase = sys->heapCursor = reinterpret_cast<uint8_t*>(heap);
    sys->heapEnd = sys->heapBase + heapBytes;
    sys->heapSize = int32_t(heapBytes);
    sys->readFlag = 1;
    uintptr_t cursor = heap + heapBytes;
    const uintptr_t end = reinterpret_cast<uintptr_t>(g_ai2LoadFuzzArena) + kAi2ReadFuzzArenaBytes;

    // The bytes in a block of their own, so that a read past them is seen.
    std::unique_ptr<uint8_t[]> bytes(new uint8_t[size - 1]);
    std::memcpy(bytes.get(), data + 1, size - 1);
    BinFileSetMemory(bytes.get(), int64_t(size - 1));
    BinFileSetNextSource(kBinFileSourceMemory);
    if (BinFileOpen(nullptr, kBinFileRead)) {
        AISys_ReadStream(sys, &cursor, end);
        BinFileClose();
    }
    volatile uint32_t sink = Ai2ReadFuzzTouch(sys);
    (void)sink;
    sys->~AISys();
    g_binFileSwap = 0;
    AIPlugsResetForTests();
    AISysLoadResetForTests();
    QoSetWarningsOff(0);
    return 0;
}
