// What the yard's level tests share of the content tool's output: the yard's
// files built from the tool's descriptions, and the yard's AI file read into
// an AI system as the game's reader reads it.
#pragma once

#include "davade/qofile/qobinfile.h"
#include "dovidaz/Serialise/BinFileSlots.h"
#include "dovidaz/ai/AISys.h"
#include "tools/content/Content.h"
#include "tools/testsupport/qo_test_paths.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace yardcontent_test {

// The files the descriptions (names in tools/content/data) build.
inline testing::AssertionResult BuildFiles(std::initializer_list<const char*> descriptions,
                                           content::Files* files) {
    std::vector<content::Block> blocks;
    content::Error error;
    for (const char* name : descriptions)
        if (!content::ParseFile(std::string(QO_SOURCE_ROOT) + "/tools/content/data/" + name,
                                &blocks, &error))
            return testing::AssertionFailure() << name << ": " << error.Text();
    if (!content::BuildAll(blocks, files, &error))
        return testing::AssertionFailure() << error.Text();
    return testing::AssertionSuccess();
}

// The yard's AI file read into sys, its heap and records in the two blocks
// (sized here); the manager is left to the caller.
inline testing::AssertionResult ReadYardAI(content::Files* files, AISys* sys,
                                           std::vector<uint8_t>* heap,
                                           std::vector<uint8_t>* records) {
    std::vector<uint8_t>& ai2 = files->files["levels/yard/ai/Yard.ai2"];
    if (ai2.empty())
        return testing::AssertionFailure() << "no levels/yard/ai/Yard.ai2";
    heap->resize(size_t(kAISysHeapBytes) + 16);
    records->resize(64 * 1024);
    sys->heapBase = sys->heapCursor = reinterpret_cast<uint8_t*>(
        (reinterpret_cast<uintptr_t>(heap->data()) + 15) & ~uintptr_t(15));
    sys->heapEnd = sys->heapBase + kAISysHeapBytes;
    sys->readFlag = 1;
    uintptr_t cursor = reinterpret_cast<uintptr_t>(records->data());
    BinFileSetMemory(ai2.data(), int64_t(ai2.size()));
    BinFileSetNextSource(kBinFileSourceMemory);
    if (BinFileOpen(nullptr, kBinFileRead) != 1)
        return testing::AssertionFailure() << "the AI file does not open";
    AISys_ReadStream(sys, &cursor, cursor + records->size());
    BinFileClose();
    return testing::AssertionSuccess();
}

}  // namespace yardcontent_test
