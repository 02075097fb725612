/*
 * Reads the graph section of the open binary stream into a table of paths whose records come from
 * the AI heap. Counts are checked against the bytes left before memory is taken for them. When the
 * heap runs out, the rest of the section is still stepped over, so the next reader starts at the
 * right place; a section cut short gets no such skip.
 */
#include "dovidaz/ai/AILoadSeams.h"

#include "davade/pc/qoreport.h"
#include "davade/qofile/qobinfile.h"
#include "dovidaz/ai/AIPaths.h"
#include "dovidaz/ai/AISys.h"

namespace {

constexpr int32_t kAILoadSeamsNodeBytes = 16;
// The least a graph can occupy: 16 name bytes and the node count byte, with no nodes.
constexpr int32_t kAILoadSeamsGraphBytes = 17;
constexpr float kAILoadSeamsBand = 0.2f;

// Passes over graphs [from, count) of the section, so that a reader that
// ran out of heap still leaves the stream after it.
void AILoadSeamsSkipGraphs(int32_t from, int32_t count) {
    // Stops once a read has run past the end, since later node counts would mean nothing.
    for (int32_t g = from; g < count && BinFileBytesPastEnd() == 0; ++g) {
        BinFileSkip(kAILoadSeamsGraphBytes - 1);
        BinFileSkip(int32_t(BinFileReadByte()) * kAILoadSeamsNodeBytes);
    }
}

}  // namespace

AIGraphTable* AISys_ReadGraphs(int32_t, QoScene*, uint8_t** heapCursor, uint8_t* heapEnd) {
    const int64_t pastEnd = BinFileBytesPastEnd();
    const int32_t word = BinFileReadInt();
    if (word == 0 || BinFileBytesPastEnd() != pastEnd)
        return nullptr;
    // A word of 0x100 is non-zero but gives count 0, so the result is an empty table, not null.
    const int32_t count = word & 0xFF;
    if (int64_t(count) * kAILoadSeamsGraphBytes > BinFileBytesLeft()) {
        QO_WARNING("AI graphs: %d graphs do not fit in the file", count);
        return nullptr;
    }
    auto* table =
        static_cast<AIGraphTable*>(AISys_HeapTake(heapCursor, heapEnd, sizeof(AIGraphTable)));
    if (table && count > 0)
        table->graphs = static_cast<void**>(
            AISys_HeapTake(heapCursor, heapEnd, int64_t(count) * int64_t(sizeof(void*))));
    if (!table || (count > 0 && !table->graphs)) {
        AILoadSeamsSkipGraphs(0, count);
        return nullptr;
    }
    for (int32_t g = 0; g < count; ++g) {
        auto* path = static_cast<AIPath*>(AISys_HeapTake(heapCursor, heapEnd, sizeof(AIPath)));
        if (!path) {
            // Nothing of graph g has been read yet, so skipping starts at g itself.
            AILoadSeamsSkipGraphs(g, count);
            return nullptr;
        }
        BinFileRead(path->name, int32_t(sizeof path->name));
        path->nodeCount = BinFileReadByte();
        path->nextPath = kAIPathNone;
        if (int64_t(path->nodeCount) * kAILoadSeamsNodeBytes > BinFileBytesLeft()) {
            QO_WARNING("AI graphs: %d nodes do not fit in the file", int32_t(path->nodeCount));
            return nullptr;
        }
        if (path->nodeCount) {
            path->nodes = static_cast<AIPathNode*>(AISys_HeapTake(
                heapCursor, heapEnd, int64_t(path->nodeCount) * int64_t(sizeof(AIPathNode))));
            if (!path->nodes) {
                // The name and count of graph g are already consumed: its nodes are skipped here,
                // then whole graphs from g + 1.
                BinFileSkip(int32_t(path->nodeCount) * kAILoadSeamsNodeBytes);
                AILoadSeamsSkipGraphs(g + 1, count);
                return nullptr;
            }
        }
        for (int32_t n = 0; n < path->nodeCount; ++n) {
            AIPathNode& node = path->nodes[n];
            BinFileReadVec(&node.position);
            node.position.w = 1.0f;
            node.radius = BinFileReadFloat();
            node.radiusSq = node.radius * node.radius;
            node.bottomOffset = -kAILoadSeamsBand;
            node.topOffset = kAILoadSeamsBand;
            node.bottom = node.position.y + node.bottomOffset;
            node.top = node.position.y + node.topOffset;
            // Heap records start zeroed, and 0 is a valid index, so "none" must be written
            // explicitly.
            node.exitIndex = kAIPathNone;
            node.costTarget[0] = node.costTarget[1] = kAIPathNone;
        }
        table->graphs[g] = path;
        table->count = g + 1;
    }
    if (BinFileBytesPastEnd() != pastEnd)
        return nullptr;
    return table;
}
