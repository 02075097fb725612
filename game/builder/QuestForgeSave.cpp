// The player-made adventure's save data.
#include "game/builder/QuestForgeSeams.h"

#include "dovidaz/Serialise/EdStream.h"

#include <cstring>

int32_t QuestForgeRecord::Serialise(EdStream* stream) {
    if (!stream)
        return 0;
    if (stream->IsWriting()) {
        int32_t present = items ? 1 : 0;
        // Transfer's result is checked as a byte count: 4 for one 4-byte word. A save is 262 bytes
        // with the item block and 6 without.
        bool done = stream->Transfer(&present, 4, 1) == 4;
        if (present)
            done = done &&
                   stream->Transfer(items, 1, kQuestForgeItemBlockSize) == kQuestForgeItemBlockSize;
        done = done && stream->Transfer(saveBytes, 1, 2) == 2;
        return done && !stream->failed ? 1 : 0;
    }
    if (!stream->IsReading())
        return 0;
    // Everything is read aside first: a stream that ends early changes
    // nothing of the record.
    int32_t present = 0;
    uint8_t block[kQuestForgeItemBlockSize];
    uint8_t bytes[2];
    if (stream->Transfer(&present, 4, 1) != 4)
        return 0;
    if (present) {
        // A reader without a block still steps over the 256 bytes, or the two bytes after them
        // would be read from the wrong place.
        const int32_t moved = items ? stream->Transfer(block, 1, kQuestForgeItemBlockSize)
                                    : stream->Skip(1, kQuestForgeItemBlockSize);
        if (moved != kQuestForgeItemBlockSize)
            return 0;
    }
    if (stream->Transfer(bytes, 1, 2) != 2 || stream->failed)
        return 0;
    // The item block stays as it was when the stream held none; the two bytes are replaced either
    // way.
    if (present && items)
        std::memcpy(items, block, kQuestForgeItemBlockSize);
    std::memcpy(saveBytes, bytes, 2);
    return 1;
}
