// Output texts, owned text buffers and text pools of the shader preprocessor.
#include <cstdlib>
#include <cstring>

#include "davade/shaderBuilder/qoshaderpp.h"

bool QoShaderTextAppend(QoShaderText* text, const char* chars, int32_t n) {
    if (!text || n < 0 || (n > 0 && !chars))
        return false;
    // The sum is taken in 64 bits because n may be close to the 32-bit limit. Once it passes, the
    // length and the sums below stay within an int32_t.
    if (int64_t(text->length) + n > kQoShaderTextMax)
        return false;
    if (text->length + n > text->capacity) {
        // Half as much again is reserved: length 10 plus 20 new characters gives a capacity of 45.
        int64_t capacity = (int64_t(text->length) + n) * 3 / 2;
        if (capacity > kQoShaderTextMax)
            capacity = kQoShaderTextMax;
        // The result goes to a separate pointer so that a failed realloc leaves the old block, and
        // the text, as they were. A zeroed record works too, as realloc of null allocates.
        char* grown = static_cast<char*>(std::realloc(text->data, size_t(capacity)));
        if (!grown)
            return false;
        text->data = grown;
        text->capacity = int32_t(capacity);
    }
    if (n > 0)
        std::memcpy(text->data + text->length, chars, size_t(n));
    text->length += n;
    return true;
}

bool QoShaderTextAppendStr(QoShaderText* text, const char* chars) {
    return QoShaderTextAppend(text, chars, chars ? int32_t(std::strlen(chars)) : 0);
}

void QoShaderTextFree(QoShaderText* text) {
    if (!text)
        return;
    std::free(text->data);
    text->data = nullptr;
    text->length = 0;
    text->capacity = 0;
}

// The record is overwritten without releasing what it held, so a block it still owns must be freed
// first.
bool QoOwnedTextMake(QoOwnedText* text, int32_t capacity) {
    *text = QoOwnedText{};
    if (capacity <= 0)
        return false;
    // Blocks are 16-byte aligned so that pool blocks of 16 bytes or more are.
    void* block = std::aligned_alloc(16, (size_t(capacity) + 15) & ~size_t(15));
    if (!block)
        return false;
    text->ownerData = block;
    text->data = static_cast<char*>(block);
    text->capacity = capacity;
    text->owned = 1;
    return true;
}

void QoOwnedTextFree(QoOwnedText* text) {
    if (!text)
        return;
    if (text->owned)
        std::free(text->ownerData);
    *text = QoOwnedText{};
}

void QoTextPoolInit(QoTextPool* pool, int32_t firstCapacity) {
    *pool = QoTextPool{};
    pool->firstCapacity = firstCapacity > 16 ? firstCapacity : 16;
}

void* QoTextPoolAlloc(QoTextPool* pool, int32_t n) {
    if (!pool || n < 0 || n > kQoShaderTextMax)
        return nullptr;
    // A request of 5 with the cursor at 7 starts at (7 + 4) / 5 * 5 = 10. Zero is raised to 1 so
    // that the rounding does not divide by 0.
    const int32_t align = n < 16 ? (n > 0 ? n : 1) : 16;
    for (;;) {
        if (pool->current < pool->blockCount) {
            QoOwnedText& block = pool->blocks[pool->current];
            const int64_t start = (int64_t(pool->cursor) + align - 1) / align * align;
            if (start + n <= block.capacity) {
                pool->cursor = int32_t(start + n);
                return block.data + start;
            }
            // The unused tail of this block is given up until a rewind. If the next block is too
            // small as well, the loop moves past it in the same way.
            if (pool->current + 1 < pool->blockCount) {
                ++pool->current;
                pool->cursor = 0;
                continue;
            }
        }
        // A new block, twice the last one and large enough for n.
        if (pool->blockCount == kQoTextPoolBlocks)
            return nullptr;
        int64_t capacity = pool->blockCount == 0
                               ? pool->firstCapacity
                               : int64_t(pool->blocks[pool->blockCount - 1].capacity) * 2;
        if (capacity < n)
            capacity = n;
        if (capacity > kQoShaderTextMax)
            capacity = kQoShaderTextMax;
        // On success the loop runs once more and takes the request from offset 0 of the new block,
        // which is at least n long.
        if (capacity < n || !QoOwnedTextMake(&pool->blocks[pool->blockCount], int32_t(capacity)))
            return nullptr;
        pool->current = pool->blockCount++;
        pool->cursor = 0;
    }
}

const char* QoTextPoolIntern(QoTextPool* pool, const char* chars, int32_t n) {
    // One more byte is needed for the terminator, so n itself must stay below the pool's limit.
    if (n < 0 || n >= kQoShaderTextMax)
        return nullptr;
    char* copy = static_cast<char*>(QoTextPoolAlloc(pool, n + 1));
    if (!copy)
        return nullptr;
    if (n > 0)
        std::memcpy(copy, chars, size_t(n));
    copy[n] = '\0';
    return copy;
}

void QoTextPoolSetMark(QoTextPool* pool) {
    pool->markBlock = pool->current;
    pool->markCursor = pool->cursor;
}

// Whatever was handed out after the mark is overwritten by later requests, so pointers to it must
// be dropped first. With no mark set this goes back to the very start.
void QoTextPoolRewind(QoTextPool* pool) {
    pool->current = pool->markBlock;
    pool->cursor = pool->markCursor;
}

void QoTextPoolFree(QoTextPool* pool) {
    for (int32_t i = 0; i < pool->blockCount; ++i)
        QoOwnedTextFree(&pool->blocks[i]);
    // Clears the mark and the cursor as well, so the pool can be used again with the same first
    // block size.
    QoTextPoolInit(pool, pool->firstCapacity);
}
