// The game's message list: numbered message texts (from 1) that the game's
// message code fills and the HUD's text viewer shows one of. The list holds
// pointers to texts it does not own. Main thread only.
//
// Nothing in the game fills it yet: the message code that reads the
// messages is still to come, and until then the list stays empty.
#pragma once

#include <cstdint>

constexpr int32_t kMessageListMax = 256;  // messages 1 to 256

// Puts text (kept, not copied; null empties the entry) at index 1 to
// kMessageListMax; false, nothing changed, for any other index.
bool MessageList_Set(int32_t index, const char* text);
// The text at index, null for an empty entry or an index outside 1 to
// kMessageListMax.
const char* MessageList_Get(int32_t index);
// Every entry emptied.
void MessageList_Clear();

void MessageListResetForTests();
