#include "game/flow/MessageList.h"

// Entry 0 is never used, so that the message number is the index.
static constinit const char* MessageList_Entries[kMessageListMax + 1] = {};

bool MessageList_Set(int32_t index, const char* text) {
    if (index < 1 || index > kMessageListMax)
        return false;
    MessageList_Entries[index] = text;
    return true;
}

const char* MessageList_Get(int32_t index) {
    if (index < 1 || index > kMessageListMax)
        return nullptr;
    return MessageList_Entries[index];
}

void MessageList_Clear() {
    for (const char*& entry : MessageList_Entries)
        entry = nullptr;
}

void MessageListResetForTests() { MessageList_Clear(); }
