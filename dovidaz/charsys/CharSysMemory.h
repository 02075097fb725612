// The character system's memory pool: character-system objects and the
// strings their properties hold come from it. Set by the character system's
// start-up; null until then.
#pragma once

class MemoryManager;

extern MemoryManager* g_charSysMemoryManager;
