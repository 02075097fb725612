#include "davade/qofile/qostrfilter.h"

#include "davade/pc/qoreport.h"
#include "davade/qocore/qofilter.h"
#include "davade/qocore/qowstr.h"
#include "davade/qofile/qofile.h"
#include "davade/qofile/qofileload.h"

#include <cstring>

namespace {

constexpr int kShortWord = 4;  // words with fewer characters take a '!'

inline uintptr_t AlignUp(uintptr_t value, uintptr_t alignment) {
    return (value + alignment - 1) & ~(alignment - 1);
}

inline bool IsBlank(uint8_t c) { return c == ' ' || c == '\t' || c == ','; }
inline bool IsLineEnd(uint8_t c) { return c == '\n' || c == '\r'; }

// The lines of the loaded text and the first word of each.
class WordLines {
public:
    WordLines(const uint8_t* data, int32_t size) : m_p(data), m_end(data + size) {
        // A zero byte ends the text, as it does for every text file reader.
        const void* zero = std::memchr(data, 0, size_t(size));
        if (zero)
            m_end = static_cast<const uint8_t*>(zero);
        if (m_end - m_p >= 3 && m_p[0] == 0xEF && m_p[1] == 0xBB && m_p[2] == 0xBF)
            m_p += 3;  // UTF-8 byte-order mark
    }

    // The next non-empty first word, decoded into `word` (terminated); its
    // length in characters, or -1 at the end of the text.
    int Next(char16_t* word) {
        while (m_p < m_end) {
            char bytes[kQoStringFilterWordMax + 1];
            const int n = FirstWord(bytes);
            if (n > 0)
                return QoUtf8DecodeCap(word, kQoStringFilterWordMax + 1, bytes);
        }
        return -1;
    }

private:
    // Reads one line, copying its first word (cut to the word limit); gives
    // the word's length in bytes.
    int FirstWord(char* bytes) {
        int n = 0;
        bool quoted = false;
        bool ended = false;
        for (; m_p < m_end && !IsLineEnd(*m_p); ++m_p) {
            const uint8_t c = *m_p;
            if (ended)
                continue;
            if (c == '"') {
                quoted = !quoted;
            } else if (!quoted && (IsBlank(c) || c == ';')) {
                ended = n > 0 || c == ';';
            } else if (n < kQoStringFilterWordMax) {
                bytes[n++] = char(c);
            }
        }
        if (m_p < m_end)
            ++m_p;  // the line end
        bytes[n] = '\0';
        return n;
    }

    const uint8_t* m_p;
    const uint8_t* m_end;
};

// Bytes a stored word of `length` decoded characters takes.
inline uintptr_t StoredSize(int length) {
    return uintptr_t(length + (length < kShortWord ? 1 : 0) + 1) * sizeof(char16_t);
}

}  // namespace

int32_t QoStringFilterLoad(const char* name, uintptr_t* bump, uintptr_t regionEnd) {
    if (!bump)
        return 0;
    const int64_t size = QoFileSize(name);
    if (size <= 0)
        return 0;
    const uintptr_t room = regionEnd > *bump ? regionEnd - *bump : 0;
    const uintptr_t want = uintptr_t(size < kQoStringFilterReadMax ? size : kQoStringFilterReadMax);
    if (want > room) {
        QO_WARNING("QoStringFilterLoad: no room for \"%s\" (%lld bytes)", name, (long long)size);
        return 0;
    }
    // Usually the file goes kQoStringFilterLoadDepth bytes below the end;
    // lower when it is larger, right at the top when the region is smaller.
    uintptr_t depth =
        want > uintptr_t(kQoStringFilterLoadDepth) ? want : uintptr_t(kQoStringFilterLoadDepth);
    if (depth > room)
        depth = want;
    uint8_t* text = reinterpret_cast<uint8_t*>(regionEnd - depth);
    const int32_t capacity =
        depth < uintptr_t(kQoStringFilterReadMax) ? int32_t(depth) : kQoStringFilterReadMax;
    const int32_t loaded = QoFileLoad(name, text, capacity);
    if (loaded <= 0)
        return 0;

    // First pass: count the words and measure what they need.
    char16_t word[kQoStringFilterWordMax + 1];
    int32_t count = 0;
    uintptr_t stringBytes = 0;
    {
        WordLines lines(text, loaded);
        for (int length; (length = lines.Next(word)) >= 0;) {
            ++count;
            stringBytes += StoredSize(length);
        }
    }
    const uintptr_t arrayStart = AlignUp(*bump, alignof(char16_t*));
    const uintptr_t arrayBytes = uintptr_t(count + 1) * sizeof(char16_t*);
    const uintptr_t limit = reinterpret_cast<uintptr_t>(text);
    if (arrayStart > limit || arrayBytes + stringBytes > limit - arrayStart) {
        QO_WARNING("QoStringFilterLoad: no room for the %d words of \"%s\"", count, name);
        return 0;
    }

    // Second pass: store them.
    char16_t** words = reinterpret_cast<char16_t**>(arrayStart);
    std::memset(words, 0, arrayBytes);
    uintptr_t cursor = arrayStart + arrayBytes;  // already aligned to 2
    int32_t stored = 0;
    WordLines lines(text, loaded);
    for (int length; stored < count && (length = lines.Next(word)) >= 0;) {
        char16_t* out = reinterpret_cast<char16_t*>(cursor);
        char16_t* letters = out;
        if (length < kShortWord)
            *letters++ = u'!';
        QoWStrToLower(letters, word);
        words[stored++] = out;
        cursor += StoredSize(length);
    }
    g_qoFilterWordList = {words, stored};
    *bump = cursor;
    return 1;
}
