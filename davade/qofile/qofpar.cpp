/*
 * Reads keyword text, 8-bit or UTF-16, through a fixed pool of readers. Opening claims a slot,
 * takes over the file handle and settles the character width from the first two bytes.
 * QoFParGetLine then fills the line buffer, QoFParGetWord and the number getters take words from
 * that line, and QoFParInterpretWord looks the current word up in the table pair on top of the
 * reader's stack. Bytes pass from Refill through RawByte, Next and NextInLine into ReadLine, whose
 * line rules QoFileReadLineW also uses on a bare handle.
 */
#include "davade/qofile/qofpar.h"

#include <atomic>
#include <climits>
#include <cstring>

#include "davade/pc/qoreport.h"
#include "davade/qocore/qostr.h"
#include "davade/qofile/qoexpr.h"
#include "davade/qofile/qofile.h"
#include "davade/qofile/qomemfile.h"
#include "davade/qofile/qotextutil.h"

namespace {

struct ReaderStorage {
    alignas(16) uint8_t read[kQoFParReadChunk];
    alignas(16) char line[kQoFParLineBytes];
    alignas(16) char word[kQoFParWordBytes];
};

// One index ties the three arrays together: reader i uses g_storage[i] and is claimed through
// g_inUse[i].
QoFPar g_readers[kQoFParReaderCount];
ReaderStorage g_storage[kQoFParReaderCount];
std::atomic<uint8_t> g_inUse[kQoFParReaderCount];
std::atomic<QoFParHandler> g_unknownHook{nullptr};

// Gives -1 for a pointer that is not into the pool, so that Free ignores it.
int32_t ReaderIndex(const QoFPar* reader) {
    if (!reader || reader < g_readers || reader >= g_readers + kQoFParReaderCount)
        return -1;
    return int32_t(reader - g_readers);
}

// readBuffer doubles as the open mark: it is set late in opening and cleared by Free.
bool IsOpen(const QoFPar* reader) { return reader && reader->readBuffer; }

// The largest power of two not above n: 100 gives 64. Comparing with n / 2 keeps p from
// overflowing. An n below 2 gives 1.
int32_t RoundDownToPowerOfTwo(int32_t n) {
    int32_t p = 1;
    while (p <= n / 2)
        p *= 2;
    return p;
}

// ---------------------------------------------------------------------------
// Character input

// Loads the next chunk of the file behind the read buffer; false at the end of
// the file or when a read fails. A read that fails before the end of the file
// is reported and marks the reader.
[[gnu::noinline]] bool Refill(QoFPar* r) {
    // bufferEnd is the offset of the last loaded byte, and starts at -1 so that the first chunk
    // begins at 0.
    const int32_t next = r->bufferEnd + 1;
    if (r->readPos >= r->fileSize || next >= r->fileSize)
        return false;
    const int32_t want =
        r->fileSize - next < kQoFParReadChunk ? r->fileSize - next : kQoFParReadChunk;
    const int32_t n = QoFileRead(r->handle, r->readBuffer, want);
    if (n <= 0) {
        // Opening already reads a byte, so a failure there can be met again by the first line
        // read; the flag keeps it to one warning.
        if (!r->readFailed)
            QO_WARNING("%s(%d): read failed at byte %d of %d; the rest of the file is lost",
                       r->name, r->lineNumber, next, r->fileSize);
        r->readFailed = 1;
        return false;
    }
    r->bufferBase = next;
    // A short read just makes a smaller chunk, and the next Refill carries on right behind it.
    r->bufferEnd = next + (n < want ? n : want) - 1;
    return true;
}

// The next file byte, or -1 at the end of the file or when a read fails.
inline int32_t RawByte(QoFPar* r) {
    if (r->readPos > r->bufferEnd && !Refill(r))
        return -1;
    const int32_t i = r->readPos - r->bufferBase;
    if (i < 0 || i >= kQoFParReadChunk)
        return -1;
    ++r->readPos;
    return r->readBuffer[i];
}

// The next character: a byte, or a little-endian unit in UTF-16 mode. 0 at the
// end of the file; a zero character ends the file too.
template <typename C>
int32_t Next(QoFPar* r) {
    // A pushed-back character goes out before the end test, so it is not lost when the file ended
    // after it. -1 means that none is waiting.
    if (r->pushedBack >= 0) {
        const int32_t c = r->pushedBack;
        r->pushedBack = -1;
        return c;
    }
    if (r->atEnd)
        return 0;
    int32_t c = RawByte(r);
    if constexpr (sizeof(C) == 2) {
        if (c >= 0) {
            const int32_t high = RawByte(r);
            if (high < 0) {
                QO_WARNING("%s: the file ends in the middle of a UTF-16 character", r->name);
                c = -1;
            } else {
                c |= high << 8;
            }
        }
    }
    // atEnd stays set, so later calls return 0 without touching the file, even when bytes follow a
    // zero character.
    if (c <= 0) {
        r->atEnd = 1;
        return 0;
    }
    return c;
}

// The next character with every line break (LF, CR LF or a lone CR) as LF.
template <typename C>
int32_t NextInLine(QoFPar* r) {
    const int32_t c = Next<C>(r);
    if (c != '\r')
        return c;
    const int32_t after = Next<C>(r);
    // "a\rb" gives 'a', LF, 'b': the 'b' read while looking for an LF is kept for the next call. A
    // 0 needs no push back, since atEnd is set by then.
    if (after != '\n' && after != 0)
        r->pushedBack = after;
    return '\n';
}

bool InSet(const char* set, int32_t c) {
    // The sets are 8-bit strings, so a UTF-16 character above 0xFF belongs to none. The cast below
    // makes bytes from 0x80 up compare as positive values.
    if (!set || c <= 0 || c > 0xFF)
        return false;
    for (; *set; ++set) {
        if (uint8_t(*set) == c)
            return true;
    }
    return false;
}

// A bounded store into a line or word buffer of cap characters.
template <typename C>
struct Sink {
    C* buffer;
    int32_t cap;
    int32_t length = 0;
    bool cut = false;
    // The last place is kept for the terminator: with cap 4, three characters are stored and the
    // fourth is dropped and sets cut. cap must be at least 1, or finish would write outside the
    // buffer.
    void put(int32_t c) {
        if (length < cap - 1)
            buffer[length++] = C(c);
        else
            cut = true;
    }
    int32_t finish() {
        buffer[length] = 0;
        return length;
    }
};

// What a line read ended with, for the callers' warnings.
struct LineState {
    bool cut = false;          // characters beyond the buffer were dropped
    bool openAtBreak = false;  // a quote was open at the line break
    bool openAtEnd = false;    // a quote was open at the end of the file
};

// The line rules shared by the reader and QoFileReadLineW. Source gives
// Next() (the next character, 0 at the end of the file, every line break as
// '\n'), StartLine() (a line read begins) and BlankLine() (a line without
// content was passed over). Blanks before a line's first other character are
// kept when leadingBlanks is set; a line break inside quotes is kept as '\'
// 'n' when quotedBreaks is set, otherwise it ends the line.
template <typename C, typename Source>
int32_t ReadLine(Source& src, C* buffer, int32_t cap, bool leadingBlanks, bool quotedBreaks,
                 LineState* state) {
    // Blank lines and lines with only a comment are passed over, so a length of 0 tells the caller
    // that the file has ended.
    for (;;) {  // again after a line that held only a comment
        src.StartLine();
        Sink<C> line{buffer, cap};
        bool content = false;
        bool quoted = false;
        bool comment = false;
        for (;;) {
            const int32_t c = src.Next();
            if (c == 0) {
                // Text without a final line break is still returned as a line; trailing blanks
                // alone are not.
                state->openAtEnd = quoted;
                if (!content)
                    line.length = 0;
                break;
            }
            if (c == '\t' || c == ' ') {
                if (content || leadingBlanks)
                    line.put(c);
                continue;
            }
            if (c == '\n') {
                // The break is stored as two characters, a backslash and an 'n', so the line
                // buffer never holds a real line break.
                if (quoted && quotedBreaks) {
                    line.put('\\');
                    line.put('n');
                    continue;
                }
                if (content) {
                    state->openAtBreak = quoted;
                    break;
                }
                // A line without content: its blanks go too.
                src.BlankLine();
                line.length = 0;
                // Blanks that overflowed the buffer on a line now dropped must not be reported as
                // a cut in the next one.
                line.cut = false;
                continue;
            }
            if (c == '"') {
                quoted = !quoted;
                content = true;
                line.put(c);
                continue;
            }
            if (c == ';' && !quoted) {
                // The comment is consumed together with its line break, so the next read starts on
                // a fresh line.
                for (int32_t d; (d = src.Next()) != 0 && d != '\n';) {
                }
                // "size 4 ; note" has content and is returned as "size 4 ", trailing blank
                // included. "  ; note" has none, and the outer loop reads on.
                comment = !content;
                break;
            }
            content = true;
            line.put(c);
        }
        if (comment)
            continue;
        state->cut = line.cut;
        return line.finish();
    }
}

// Ties ReadLine to a reader. The line number grows for skipped lines too, so that warnings name
// the line being read, and linePos returns to 0 so that words are taken from the start of the new
// line.
template <typename C>
struct ReaderSource {
    QoFPar* r;
    int32_t Next() { return NextInLine<C>(r); }
    void StartLine() {
        ++r->lineNumber;
        r->linePos = 0;
    }
    void BlankLine() { ++r->lineNumber; }
};

// Buffer sizes are kept in bytes, so cap is half of lineSize for UTF-16. Leading blanks are kept.
// A quoted text may run over several lines in an 8-bit file, while in UTF-16 the line break ends
// the line.
template <typename C>
int32_t GetLine(QoFPar* r, C* buffer) {
    constexpr bool kWide = sizeof(C) == 2;
    const int32_t cap = r->lineSize / int32_t(sizeof(C));
    ReaderSource<C> src{r};
    LineState state;
    const int32_t length = ReadLine(src, buffer, cap, true, !kWide, &state);
    if (state.openAtEnd && !kWide)
        QO_WARNING("%s: a quote is still open at the end of the file", r->name);
    if (state.openAtBreak)
        QO_WARNING("%s(%d): a quote is not closed", r->name, r->lineNumber);
    if (state.cut)
        QO_WARNING("%s(%d): line longer than %d characters cut", r->name, r->lineNumber, cap - 1);
    return length;
}

// Takes the next word from the line at linePos and returns its length, 0 when the line has no
// more. Quotes are removed and only switch separators off and on, so ab"c d"e is the single word
// "abc de".
template <typename C>
int32_t GetWord(QoFPar* r, const C* line, C* buffer) {
    constexpr bool kWide = sizeof(C) == 2;
    const int32_t lineCap = r->lineSize / int32_t(sizeof(C));
    Sink<C> word{buffer, r->wordSize / int32_t(sizeof(C))};
    int32_t pos = r->linePos;
    // Remembered before separators are skipped, so QoFParUngetWord returns to exactly where this
    // call began.
    r->lastWordStart = pos;
    r->wordLength = 0;
    if (pos < 0 || pos >= lineCap)
        return word.finish();
    bool quoted = false;
    for (; pos < lineCap && line[pos] != 0; ++pos) {
        const int32_t c = kWide ? int32_t(line[pos]) : int32_t(uint8_t(line[pos]));
        // A single token ends the word before it and is then a word itself: with '=' in the set,
        // "a=5" reads as "a", "=", "5". It is consumed only when it is the word, otherwise it
        // stays for the next call.
        if (!quoted && InSet(r->singleTokens, c)) {
            if (word.length == 0) {
                word.put(c);
                ++pos;
            }
            break;
        }
        if (!quoted && (c == ' ' || c == '\t' || c == ',' || InSet(r->extraSeparators, c))) {
            // Separators before a word are skipped, so "a,,b" gives "a" and "b" with no empty word
            // between them.
            if (word.length == 0)
                continue;
            break;
        }
        if (c == '"') {
            // In UTF-16, "say ""hi""" reads as say "hi". The test must come before the quote is
            // taken as a closing one.
            if (kWide && quoted && pos + 1 < lineCap && line[pos + 1] == '"') {
                word.put(c);  // "" inside quotes stands for one quote
                ++pos;
                continue;
            }
            // The space gives "" a length of 1; with 0 the caller would take it for the end of the
            // line.
            if (!kWide && quoted && word.length == 0)
                word.put(' ');  // an empty quoted word reads as one space
            quoted = !quoted;
            continue;
        }
        word.put(c);
    }
    r->linePos = pos;
    r->wordLength = word.length;
    if (word.cut)
        QO_WARNING("%s(%d): word longer than %d characters cut", r->name, r->lineNumber,
                   word.cap - 1);
    return word.finish();
}

// Reads the next word; its first 63 characters as 8-bit text ("" for none).
const char* NumberWord(QoFPar* r, char (&scratch)[kQoFParNumberChars + 1]) {
    return QoFParGetWord(r) > 0 ? QoFParWordText(r, scratch, sizeof scratch) : "";
}

// The first entry whose keyword equals word without regard to case. Keywords
// whose first character differs under the fold are passed over without a
// full comparison.
template <typename Entry>
const Entry* Find(const void* table, const char* word) {
    const int first = QoToUpper(uint8_t(word[0]));
    // A null keyword ends a table. A null table matches nothing, which is how a missing second
    // table passes through here.
    for (auto* e = static_cast<const Entry*>(table); e && e->keyword; ++e) {
        if (QoToUpper(uint8_t(e->keyword[0])) == first && QoStrICmp(e->keyword, word) == 0)
            return e;
    }
    return nullptr;
}

// Works on the word already read, so QoFParGetWord must come first. Returns 1 when a table holds
// the word, else 0. wordChars must not exceed kQoFParKeywordChars, the length scratch is made for.
int32_t Interpret(QoFPar* r, void* argument, int32_t wordChars) {
    if (!IsOpen(r))
        return 0;
    char scratch[kQoFParKeywordChars + 1];
    const char* word = QoFParWordText(r, scratch, wordChars + 1);
    // No word, or one that starts with ';', is not an unknown keyword: the hook is not called.
    if (word[0] == '\0' || word[0] == ';')
        return 0;
    if (r->top >= 0 && r->top < kQoFParStackSize) {
        const int32_t top = r->top;
        // Only the top pair is searched, the first table before the second, so a word in both goes
        // to the first. Tables further down the stack are not consulted.
        for (const void* table : {r->tables[top], r->secondTables[top]}) {
            // The tables are stored as void pointers, and argForm is what tells which entry type
            // to read them as.
            if (r->argForm[top]) {
                if (auto* e = Find<QoFParCommandArg>(table, word)) {
                    // An entry without a handler still counts as found, so a table can accept a
                    // keyword and ignore it.
                    if (e->handler)
                        e->handler(r, argument);
                    return 1;
                }
            } else if (auto* e = Find<QoFParCommand>(table, word)) {
                if (e->handler)
                    e->handler(r);
                return 1;
            }
        }
    }
    // The hook may deal with the word, but the result stays 0.
    if (QoFParHandler hook = g_unknownHook.load())
        hook(r);
    return 0;
}

// Returns the new top index, or -1 with the stack unchanged when it is full or the reader is not
// open. The tables are kept by pointer, so they must outlive their place on the stack.
int32_t Push(QoFPar* r, const void* table, const void* second, uint8_t argForm) {
    if (!IsOpen(r) || r->top >= kQoFParStackSize - 1)
        return -1;
    ++r->top;
    r->tables[r->top] = table;
    r->secondTables[r->top] = second;
    r->argForm[r->top] = argForm;
    return r->top;
}

void Free(QoFPar* reader, bool closeFile) {
    const int32_t i = ReaderIndex(reader);
    if (i < 0 || !reader->readBuffer)
        return;
    if (closeFile)
        QoFileClose(reader->handle);
    // This must come before the slot is given back: once g_inUse is 0, another thread may claim
    // the reader and set its own readBuffer. A second call finds null and does nothing.
    reader->readBuffer = nullptr;
    g_inUse[i].store(0, std::memory_order_release);
}

}  // namespace

// ---------------------------------------------------------------------------
// Opening and closing

QoFPar* QoFParOpen(const char* name) {
    const int32_t handle = QoFileOpen(name, kQoFileModeRead);
    if (!handle)
        return nullptr;
    // The handle belongs to the reader from here on, and is closed for us when no reader is free.
    return QoFParOpenHandle(name, handle);
}

QoFPar* QoFParOpenText(const char* name, const char* text, int32_t length) {
    if (!text || length < 0)
        return nullptr;
    // The memory file only reads: the text is never written through it.
    const int32_t handle = QoMemFileOpen(const_cast<char*>(text), length, kQoFileModeRead);
    if (!handle) {
        QO_WARNING("%s: no memory file is free for the text", name ? name : "");
        return nullptr;
    }
    return QoFParOpenHandle(name, handle);
}

QoFPar* QoFParOpenHandle(const char* name, int32_t handle) {
    return QoFParOpenHandleWith(name, handle, nullptr, 0, nullptr, 0);
}

QoFPar* QoFParOpenHandleWith(const char* name, int32_t handle, void* lineBuffer, int32_t lineBytes,
                             void* wordBuffer, int32_t wordBytes) {
    if (handle == 0)
        return nullptr;
    int32_t i = 0;
    for (; i < kQoFParReaderCount; ++i) {
        uint8_t expected = 0;
        // Acquire pairs with the release store in Free, so the new owner sees the slot as the last
        // one left it.
        if (g_inUse[i].compare_exchange_strong(expected, 1, std::memory_order_acquire))
            break;
    }
    if (i == kQoFParReaderCount) {
        QO_WARNING("%s: every keyword reader is in use", name ? name : "");
        // The handle is taken over even when opening fails, so the caller must not close it again.
        QoFileClose(handle);
        return nullptr;
    }
    QoFPar* r = &g_readers[i];
    // Clears the token sets, the table stack and the end and failure flags of the previous use.
    // The fields whose idle value is -1 are set afterwards.
    std::memset(static_cast<void*>(r), 0, sizeof *r);
    ReaderStorage& s = g_storage[i];
    r->handle = handle;
    QoStrNCpy(r->name, name, kQoFParNameSize);
    // A caller's buffer that is missing or smaller than 4 bytes is replaced by the slot's own. One
    // of 1000 bytes is used as 512.
    const bool ownLine = !lineBuffer || lineBytes < 4;
    const bool ownWord = !wordBuffer || wordBytes < 4;
    r->line = ownLine ? s.line : static_cast<char*>(lineBuffer);
    r->lineSize = ownLine ? kQoFParLineBytes : RoundDownToPowerOfTwo(lineBytes);
    r->word = ownWord ? s.word : static_cast<char*>(wordBuffer);
    r->wordSize = ownWord ? kQoFParWordBytes : RoundDownToPowerOfTwo(wordBytes);
    r->top = -1;
    r->pushedBack = -1;
    r->bufferEnd = -1;
    // Two zero bytes make an empty string in either character width.
    std::memset(r->line, 0, 2);
    std::memset(r->word, 0, 2);
    // Offsets in the reader count from where the handle stands now, not from the start of the
    // file, so text inside a larger file can be read. Sizes are capped at INT32_MAX.
    const int64_t left = QoFileGetLength(handle) - QoFileTell(handle);
    r->fileSize = left < 0 ? 0 : (left > INT32_MAX ? INT32_MAX : int32_t(left));
    r->readBuffer = s.read;

    // The first chunk decides the character width.
    if (RawByte(r) >= 0 && r->bufferEnd >= 1) {
        const uint8_t b0 = s.read[0];
        const uint8_t b1 = s.read[1];
        if (b0 == 0xFF && b1 == 0xFE) {
            r->utf16 = 1;
            r->readPos = 2;
        } else {
            // Without a mark, a nonzero byte followed by a zero one means UTF-16: 41 00 does, 41
            // 42 does not. readPos goes back to 0 because RawByte has already stepped over the
            // first byte.
            r->utf16 = b0 != 0 && b1 == 0;
            r->readPos = 0;
        }
    } else {
        r->readPos = 0;
    }
    return r;
}

void QoFParClose(QoFPar* reader) { Free(reader, true); }

// Leaves the handle open for the caller. It then stands behind the last chunk loaded, not behind
// the last line read.
void QoFParRelease(QoFPar* reader) { Free(reader, false); }

// ---------------------------------------------------------------------------
// Lines and words

int32_t QoFParGetLine(QoFPar* reader) {
    if (!IsOpen(reader))
        return 0;
    return reader->utf16 ? GetLine<char16_t>(reader, reader->lineW)
                         : GetLine<char>(reader, reader->line);
}

int32_t QoFParGetWord(QoFPar* reader) {
    if (!IsOpen(reader))
        return 0;
    return reader->utf16 ? GetWord<char16_t>(reader, reader->lineW, reader->wordW)
                         : GetWord<char>(reader, reader->line, reader->word);
}

// The result may be the reader's own word buffer, which the next QoFParGetWord overwrites, or
// scratch. In UTF-16, characters above 0xFF become '?'.
const char* QoFParWordText(const QoFPar* r, char* scratch, int32_t cap) {
    if (!IsOpen(r) || !scratch || cap < 1)
        return "";
    if (!r->utf16) {
        if (r->wordLength < cap)
            return r->word;
        QoStrNCpy(scratch, r->word, cap);
        return scratch;
    }
    const int32_t wordCap = r->wordSize / 2;
    int32_t n = 0;
    for (; n < cap - 1 && n < wordCap && r->wordW[n]; ++n) {
        const char16_t u = r->wordW[n];
        scratch[n] = u > 0xFF ? '?' : char(uint8_t(u));
    }
    scratch[n] = '\0';
    return scratch;
}

bool QoFParCopyWord(QoFPar* r, char* buf, int32_t cap) {
    if (!QoFParGetWord(r))
        return false;
    // The word has been read and is gone from the line even when there is nowhere to copy it.
    if (!buf || cap < 1)
        return true;
    const char* w = QoFParWordText(r, buf, cap);
    if (w != buf)
        QoStrNCpy(buf, w, cap);
    return true;
}

// Goes back one word only, and only within the same line: lastWordStart is not reset when a new
// line is read. The word buffer keeps its text.
void QoFParUngetWord(QoFPar* reader) {
    if (IsOpen(reader))
        reader->linePos = reader->lastWordStart;
}

void QoFParGetPos(const QoFPar* reader, QoFParPos* record) {
    if (!reader || !record)
        return;
    *record = {reader->lineNumber, reader->linePos, reader->readPos, reader->bufferBase,
               reader->bufferEnd};
}

namespace {

// One unit from a handle with every line break (LF, CR LF or a lone CR) as LF;
// 0 at the end of the file. A zero unit ends the file: the handle moves to its
// end. A lone last byte is reported and ends the file.
int32_t ReadUnitInLine(int32_t handle) {
    auto unit = [handle]() -> int32_t {
        uint8_t b[2];
        const int32_t n = QoFileRead(handle, b, 2);
        if (n == 1)
            QO_WARNING("file %d ends in the middle of a UTF-16 character", handle);
        else if (n < 0)
            QO_WARNING("file %d: read failed; the rest of the file is lost", handle);
        if (n != 2)
            return 0;
        const int32_t u = b[0] | b[1] << 8;
        if (u == 0)
            QoFileSeek(handle, 0, 2);
        return u;
    };
    const int32_t u = unit();
    if (u != '\r')
        return u;
    const int32_t after = unit();
    // No state is kept between calls, so a unit that is not the LF of a pair is given back by
    // moving the handle back over its two bytes.
    if (after != '\n' && after != 0)
        QoFileSeek(handle, -2, 1);
    return '\n';
}

}  // namespace

int32_t QoFileReadLineW(char16_t* buffer, int32_t handle, int32_t capacity) {
    if (!buffer || capacity <= 0)
        return 0;
    buffer[0] = 0;
    if (handle > kQoFileLastHandle)
        return 0;
    struct HandleSource {
        int32_t handle;
        int32_t Next() { return ReadUnitInLine(handle); }
        void StartLine() {}
        void BlankLine() {}
    } src{handle};
    LineState state;
    // Unlike the reader's lines, these lose their leading blanks. A line break ends the line even
    // inside quotes.
    const int32_t length = ReadLine(src, buffer, capacity, false, false, &state);
    if (state.cut)
        QO_WARNING("file %d: line longer than %d characters cut", handle, capacity - 1);
    return length;
}

// ---------------------------------------------------------------------------
// Numbers

int32_t QoFParGetInt(QoFPar* reader) {
    char scratch[kQoFParNumberChars + 1];
    const char* w = NumberWord(reader, scratch);
    // "$1F" and "0x1F" both reach QoHexToInt as "1F".
    if (w[0] == '$')
        return QoHexToInt(w + 1);
    if (w[0] == '0' && (w[1] == 'x' || w[1] == 'X'))
        return QoHexToInt(w + 2);
    return QoAToI(w);
}

float QoFParGetFloat(QoFPar* reader) {
    char scratch[kQoFParNumberChars + 1];
    return QoAToF(NumberWord(reader, scratch));
}

float QoFParGetExpr(QoFPar* reader) {
    char scratch[kQoFParNumberChars + 1];
    const char* w = NumberWord(reader, scratch);
    // Without a word the result is 0 and nothing is evaluated. An expression that contains blanks
    // or commas must be quoted to arrive as one word.
    return w[0] ? QoEvalFloat(w) : 0.0f;
}

int32_t QoFParGetExprInt(QoFPar* reader) {
    char scratch[kQoFParNumberChars + 1];
    const char* w = NumberWord(reader, scratch);
    return w[0] ? QoEvalInt(w) : 0;
}

void QoFParGetFloatInto(QoFPar* reader, float* out) {
    char scratch[kQoFParNumberChars + 1];
    const char* w = NumberWord(reader, scratch);
    // *out keeps its value when the line has no more words, so a caller can set a default first.
    if (!w[0] || !out)
        return;
    *out = QoAToF(w);
    if (*out == 0.0f)
        QoFParUngetWord(reader);
}

void QoFParGetFloatIfNumber(QoFPar* reader, float* out) {
    char scratch[kQoFParNumberChars + 1];
    const char* w = NumberWord(reader, scratch);
    // The first character must be a digit: "5" is stored, while "-5" and ".5" are put back and
    // leave *out alone.
    if (out && w[0] >= '0' && w[0] <= '9')
        *out = QoAToF(w);
    else
        QoFParUngetWord(reader);
}

// ---------------------------------------------------------------------------
// Keyword tables

int32_t QoFParInterpretWord(QoFPar* reader) {
    // Handlers from an argument-form table get a null argument when called this way.
    return Interpret(reader, nullptr, kQoFParKeywordChars);
}

int32_t QoFParInterpretWordArg(QoFPar* reader, void* argument) {
    return Interpret(reader, argument, kQoFParArgKeywordChars);
}

int32_t QoFParPushCommands(QoFPar* reader, const QoFParCommand* table) {
    return Push(reader, table, nullptr, 0);
}

int32_t QoFParPushCommands(QoFPar* reader, const QoFParCommandArg* table) {
    return Push(reader, table, nullptr, 1);
}

int32_t QoFParPushCommands2(QoFPar* reader, const QoFParCommand* table,
                            const QoFParCommand* second) {
    return Push(reader, table, second, 0);
}

int32_t QoFParPushCommands2(QoFPar* reader, const QoFParCommandArg* table,
                            const QoFParCommandArg* second) {
    return Push(reader, table, second, 1);
}

// Returns the index of the table now on top, -1 when none is left. Popping an empty stack changes
// nothing.
int32_t QoFParPopCommands(QoFPar* reader) {
    if (!reader)
        return -1;
    if (reader->top >= 0)
        --reader->top;
    return reader->top;
}

// One hook serves all readers. The previous one is returned so that the caller can put it back.
QoFParHandler QoFParSetUnknownHook(QoFParHandler hook) { return g_unknownHook.exchange(hook); }

// Frees the slots without closing the handles of readers that are still open.
void QoFParResetForTests() {
    for (int32_t i = 0; i < kQoFParReaderCount; ++i) {
        g_readers[i].readBuffer = nullptr;
        g_inUse[i].store(0);
    }
    g_unknownHook.store(nullptr);
}
