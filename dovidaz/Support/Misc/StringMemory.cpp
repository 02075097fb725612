/*
 * Holds one process-wide manager pointer, null until set, without taking ownership of it.
 */
#include "dovidaz/Support/Misc/StringMemory.h"

constinit MemoryManager* g_stringMemoryManager = nullptr;

void SetStringMemoryManager(MemoryManager* manager) { g_stringMemoryManager = manager; }

MemoryManager* GetStringMemoryManager() { return g_stringMemoryManager; }
