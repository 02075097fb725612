// Pools for the character-system test fixtures: a framework pool with the
// resource loader, and the character system's pool with the class editor's
// tables, each carved from a block of its own.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "davade/qocore/qolisttemplate.h"
#include "dovidaz/Editor/ClassEditor.h"
#include "dovidaz/Memory/FrameworkMemory.h"
#include "dovidaz/Memory/MemoryManager.h"
#include "dovidaz/Resource/ResourceLoader.h"
#include "dovidaz/Serialise/EdClassRegistry.h"
#include "dovidaz/charsys/CharSysClasses.h"
#include "dovidaz/charsys/CharSysModule.h"
#include "dovidaz/charsys/CharSysProject.h"

// A fixture on Base (the file layer's or the serialisation tests') with the
// pools; the derived fixture sets up the ones it needs from its SetUp, each
// call wrapped in ASSERT_NO_FATAL_FAILURE.
template <class Base>
class CharSysPoolsTest : public Base {
protected:
    explicit CharSysPoolsTest(const char* charSysName, const char* frameworkName = nullptr)
        : framework{frameworkName}, charSys{charSysName} {}

    // The framework pool of region bytes as the global one and the lists'
    // node pool, and the resource loader with room for entries entries.
    void SetUpFramework(uint32_t region, int32_t entries) {
        ASSERT_NO_FATAL_FAILURE(Carve(&framework, &frameworkBlock, region));
        g_frameworkPool = &framework;
        CMListBase::SetDefaultNodePool(&framework);  // the framework's listener list
        ASSERT_TRUE(g_resourceLoader.Init(&framework, entries));
    }
    // The character system's pool of region bytes as its memory, and the
    // class editor's registry in tables of tableBytes.
    void SetUpCharSys(uint32_t region, uintptr_t tableBytes = 0x20000) {
        ASSERT_NO_FATAL_FAILURE(Carve(&charSys, &charSysBlock, region));
        CharSysModuleResetForTests();
        CharSys_SetMemory(&charSys);
        tables.reset(new uint8_t[tableBytes]);
        uintptr_t t = reinterpret_cast<uintptr_t>(tables.get());
        ASSERT_TRUE(g_classEditor.Init(&t, t + tableBytes, 0));
    }

    // Forgets the project, the classes (deleting the objects still listed
    // while their memory is there), the registry and the system's memory.
    static void ResetCharSys() {
        CharSysProjectResetForTests();
        CharSysClassesResetForTests();
        EdClassRegistryResetForTests();
        CharSysModuleResetForTests();
    }
    // With the resource loader set up: the system's memory and its cache go
    // first, while the loader still lists the cache and the classes are
    // there; then the classes, the registry, the loader and the framework
    // pool.
    static void ResetCharSysAndFramework() {
        CharSysModuleResetForTests();
        CharSysClassesResetForTests();
        EdClassRegistryResetForTests();
        ResourceLoaderResetForTests();
        FrameworkMemoryResetForTests();
    }

    // The top of the character system's pool.
    uintptr_t Top() {
        uintptr_t cursor = 0, end = 0;
        charSys.LockGetTop(&cursor, &end);
        charSys.UnlockSetTop(cursor);
        return cursor;
    }
    // The character system's pool as a whole: its top, free-list count and
    // bucket counts.
    std::vector<uintptr_t> PoolState() {
        std::vector<uintptr_t> s{Top(), uintptr_t(charSys.freeListCount)};
        for (uint32_t c : charSys.bucketCounts)
            s.push_back(c);
        return s;
    }

    // The blocks outlive the pools carved from them.
    std::unique_ptr<uint8_t[]> frameworkBlock;
    std::unique_ptr<uint8_t[]> charSysBlock;
    std::unique_ptr<uint8_t[]> tables;
    MemoryManager framework;
    MemoryManager charSys;

private:
    static void Carve(MemoryManager* pool, std::unique_ptr<uint8_t[]>* block, uint32_t region) {
        block->reset(new uint8_t[region]);
        uintptr_t cursor = reinterpret_cast<uintptr_t>(block->get());
        uintptr_t end = cursor + region;
        ASSERT_TRUE(pool->CarveRegion(&cursor, &end, region - 16));
        pool->Init();
    }
};
