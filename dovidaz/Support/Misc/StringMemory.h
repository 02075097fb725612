// The string memory manager: the pool from which pooled strings take their
// blocks. Framework start-up points it at the framework pool; a test runner
// may point it at a pool of its own.
#pragma once

class MemoryManager;

extern MemoryManager* g_stringMemoryManager;

void SetStringMemoryManager(MemoryManager* manager);
MemoryManager* GetStringMemoryManager();
