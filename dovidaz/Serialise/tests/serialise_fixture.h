// A framework pool for the serialisation tests: strings, the name table,
// property records and parse nodes come from it, and reported warnings are
// kept.
#pragma once

#include "davade/pc/qoreport.h"
#include "davade/qofile/qofile.h"
#include "dovidaz/Memory/FrameworkMemory.h"
#include "dovidaz/Serialise/TreeParser.h"
#include "dovidaz/Support/Misc/NameTable.h"
#include "dovidaz/Support/Misc/StringBase.h"
#include "dovidaz/Support/Misc/StringMemory.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

inline std::vector<std::string> g_serialiseWarnings;

struct SerialiseTest : ::testing::Test {
    static constexpr uint32_t kRegion = 0x80000;

    void SetUp() override {
        g_serialiseWarnings.clear();
        QoSetWarningHook([](const char* line) { g_serialiseWarnings.emplace_back(line); });
        uintptr_t cursor = reinterpret_cast<uintptr_t>(block.get());
        uintptr_t end = cursor + kRegion;
        ASSERT_TRUE(pool.CarveRegion(&cursor, &end, kRegion - 16));
        pool.Init();
        g_frameworkPool = &pool;
        SetStringMemoryManager(&pool);
        ASSERT_TRUE(NameTable_Init(&pool, 64));
    }
    void TearDown() override {
        QoSetWarningHook(nullptr);
        FrameworkMemoryResetForTests();
        TreeParserResetForTests();
        QoFileResetForTests();
        StringBase::SetCaseSensitive(false);
    }

    std::unique_ptr<uint8_t[]> block{new uint8_t[kRegion]};  // outlives the pool
    MemoryManager pool{"serialise tests"};
};
