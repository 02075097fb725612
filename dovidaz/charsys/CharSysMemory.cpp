/*
 * Holds the one definition, null before any dynamic initialiser runs.
 */
#include "dovidaz/charsys/CharSysMemory.h"

constinit MemoryManager* g_charSysMemoryManager = nullptr;
