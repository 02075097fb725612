// The pools a character-system benchmark runs in, each carved from a block of
// its own: the framework pool as the global one and the lists' node pool
// (with the resource loader when loaderEntries is above 0), then the
// character system's pool as its memory.
#pragma once

#include <cstdint>
#include <vector>

#include "davade/qocore/qolisttemplate.h"
#include "dovidaz/Memory/FrameworkMemory.h"
#include "dovidaz/Memory/MemoryManager.h"
#include "dovidaz/Resource/ResourceLoader.h"
#include "dovidaz/charsys/CharSysModule.h"

struct CharSysBenchPools {
    CharSysBenchPools(const char* frameworkName, uint32_t frameworkBytes, const char* charSysName,
                      uint32_t charSysBytes, int32_t loaderEntries = 0)
        : frameworkRegion(frameworkBytes),
          charSysRegion(charSysBytes),
          framework{frameworkName},
          charSys{charSysName} {
        Carve(&framework, &frameworkRegion);
        g_frameworkPool = &framework;
        CMListBase::SetDefaultNodePool(&framework);
        if (loaderEntries > 0)
            g_resourceLoader.Init(&framework, loaderEntries);
        Carve(&charSys, &charSysRegion);
        CharSys_SetMemory(&charSys);
    }

    static void Carve(MemoryManager* pool, std::vector<uint8_t>* region) {
        uintptr_t at = reinterpret_cast<uintptr_t>(region->data());
        pool->CarveRegion(&at, nullptr, uint32_t(region->size() - 16));
        pool->Init();
    }

    // The blocks outlive the pools carved from them.
    std::vector<uint8_t> frameworkRegion, charSysRegion;
    MemoryManager framework, charSys;
};
