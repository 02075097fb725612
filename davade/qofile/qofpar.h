// The keyword-file reader: every text data file of the game goes through it.
//
// A reader reads a file line by line, splits a line into words, converts words
// to numbers and dispatches a line's first word through keyword tables pushed
// on the reader. Every parser follows one pattern:
//
//     QoFPar* r = QoFParOpen(name);
//     if (!r) return;
//     QoFParPushCommands(r, kMyCommands);
//     while (QoFParGetLine(r))
//         if (QoFParGetWord(r))
//             QoFParInterpretWord(r);
//     QoFParClose(r);
//
// A handler reads the rest of its line with QoFParGetWord and the number
// readers, and may push a nested table (a block opener) or pop one (a block
// closer).
//
// Lines. ';' outside quotes starts a comment; lines without content (blank,
// blanks only, comment only) are skipped with their blanks, so QoFParGetLine
// returns 0 only at the end of the file. A line keeps its own leading and
// trailing blanks. A line break is LF, CR LF or a lone CR. A zero byte ends
// the file. Inside double quotes a line break is kept in the line as the
// two characters '\' 'n' (8-bit files); the quote characters stay in the line.
//
// Words. Tab, space, comma and the reader's extra separators end a word
// outside quotes; a character of the reader's single-character-token set is a
// word of its own. Quotes group: "Big Door" is one word, "ab"cd reads abcd,
// and an empty quoted word ("") reads as one space.
//
// UTF-16 files. A file is read as little-endian UTF-16 when it starts with the
// byte-order mark FF FE (which is skipped), or when its first byte is not 0
// and its second byte is 0 (a UTF-16 file without the mark: as 8 bits such a
// file would end after its first character). Then the line and word buffers
// hold 16-bit units (line and word in char16_t form): a line break inside
// quotes ends the line, two quote characters inside quotes store one, and an
// empty quoted word stays empty. Separators and tokens are matched against
// the whole unit. A trailing odd byte is reported and ends the file.
//
// Bounds. A line or word longer than its buffer keeps what fits; the rest is
// dropped with a warning, and reading goes on with the next line or word. A
// quote still open at the end of an 8-bit file is reported. Nothing is ever
// read or written outside the buffers.
//
// Threads. A reader belongs to one thread. Opening takes a free reader from a
// fixed set safely from any thread. The unknown-keyword hook is process-wide:
// set it from one thread at a time.
#pragma once

#include <cstdint>

struct QoFPar;

using QoFParHandler = void (*)(QoFPar* reader);
using QoFParArgHandler = void (*)(QoFPar* reader, void* argument);

// Keyword tables: arrays of {keyword, handler} ended by a null keyword.
// Keywords compare without regard to case (QoStrICmp).
struct QoFParCommand {
    const char* keyword;
    QoFParHandler handler;
};
// The form whose handlers take an extra argument (QoFParInterpretWordArg).
struct QoFParCommandArg {
    const char* keyword;
    QoFParArgHandler handler;
};

constexpr int32_t kQoFParStackSize = 8;
constexpr int32_t kQoFParReaderCount = 8;
constexpr int32_t kQoFParReadChunk = 4096;
constexpr int32_t kQoFParNameSize = 256;      // names are cut to 255 characters
constexpr int32_t kQoFParLineBytes = 8192;    // a reader's own line buffer
constexpr int32_t kQoFParWordBytes = 2048;    // a reader's own word buffer
constexpr int32_t kQoFParNumberChars = 63;    // number and expression words
constexpr int32_t kQoFParKeywordChars = 255;  // words matched by QoFParInterpretWord
constexpr int32_t kQoFParArgKeywordChars = 63;

// The reader context, one per open file.
struct QoFPar {
    uint8_t* readBuffer;  // null when the context is free
    int32_t handle;
    char name[kQoFParNameSize];
    union {
        char* line;
        char16_t* lineW;  // UTF-16 files
    };
    union {
        char* word;
        char16_t* wordW;
    };
    int32_t lineSize;  // bytes, a power of two
    int32_t wordSize;
    int32_t lineNumber;  // physical lines read
    int32_t linePos;     // index of the next character to split
    int32_t readPos;     // read position in the file
    int32_t bufferBase;  // the read buffer holds the file bytes base..end
    int32_t bufferEnd;
    // The keyword-table stack, top index -1 when empty. argForm[i] is 1 when
    // level i holds QoFParCommandArg tables.
    const void* tables[kQoFParStackSize];
    const void* secondTables[kQoFParStackSize];
    int32_t top;
    int32_t fileSize;
    uint8_t utf16;
    // Zero-terminated sets of characters that also end words, and that form
    // words of their own; null for none.
    const char* extraSeparators;
    const char* singleTokens;

    uint8_t argForm[kQoFParStackSize];
    int32_t wordLength;     // characters in the word buffer
    int32_t lastWordStart;  // where the last QoFParGetWord began
    int32_t pushedBack;     // a character read ahead and given back, or -1
    uint8_t atEnd;          // the end of the file (or a zero byte) was met
    uint8_t readFailed;     // a read failed before the end of the file (reported)
};

// The five words of QoFParGetPos.
struct QoFParPos {
    int32_t lineNumber;
    int32_t linePos;
    int32_t readPos;
    int32_t bufferBase;
    int32_t bufferEnd;
};

// ---------------------------------------------------------------------------
// Opening and closing

// Opens the file for reading (QoFileOpen, mode 0) and takes a free reader;
// null when the file does not open or every reader is in use.
QoFPar* QoFParOpen(const char* name);
// A reader over an already open handle (read from its current position as
// the file's start); the name is copied in. A handle of 0 gives null; when no
// reader is free the handle is closed and the result is null.
QoFPar* QoFParOpenHandle(const char* name, int32_t handle);
// The same with the caller's line and word buffers (sizes in bytes, at least
// 4, rounded down to powers of two, 2-byte aligned); null buffers mean the
// reader's own.
QoFPar* QoFParOpenHandleWith(const char* name, int32_t handle, void* lineBuffer, int32_t lineBytes,
                             void* wordBuffer, int32_t wordBytes);
// A reader over length bytes of text in memory (the text is read in place and
// must outlive the reader; a zero byte before length ends it too); name is
// kept for messages. Null for null text, a negative length or when no reader
// or memory-file slot is free. Close it with QoFParClose.
QoFPar* QoFParOpenText(const char* name, const char* text, int32_t length);
// Frees the reader and closes its file. Null does nothing.
void QoFParClose(QoFPar* reader);
// Frees the reader without closing its file (a reader over memory).
void QoFParRelease(QoFPar* reader);

// ---------------------------------------------------------------------------
// Lines and words

// Reads the next line with content into the line buffer; its length, 0 at the
// end of the file. A read that fails before the end (a damaged archive member)
// ends the file too: it is reported and sets the reader's readFailed.
int32_t QoFParGetLine(QoFPar* reader);
// Splits the next word of the line into the word buffer; its length, 0 when
// the line has no more words.
int32_t QoFParGetWord(QoFPar* reader);
// The current word as 8-bit text of at most cap - 1 characters: the word
// buffer itself when that holds, else a copy in scratch (cap bytes; cut, and
// in UTF-16 mode narrowed with '?' for units above 0xFF). "" for a reader
// that is not open, no scratch or a cap below 1.
const char* QoFParWordText(const QoFPar* reader, char* scratch, int32_t cap);
// Reads the next word of the line into buf as QoFParWordText gives it (at
// most cap - 1 characters, terminated); false when the line has no more
// words. A cap below 1 reads the word and writes nothing.
bool QoFParCopyWord(QoFPar* reader, char* buf, int32_t cap);
// Moves the line position back to where the reader's last word began, so the
// next QoFParGetWord reads it again.
void QoFParUngetWord(QoFPar* reader);
void QoFParGetPos(const QoFPar* reader, QoFParPos* record);

// Reads one UTF-16 line straight from a handle into buffer, which holds
// capacity units (terminator included): tabs and spaces count only after the
// line's first other character, ';' outside quotes starts a comment, lines
// without content are skipped, a unit 0 ends the file. A longer line keeps
// its first capacity - 1 units. Returns the length; 0 at the end of the file
// and for handles above 4095.
int32_t QoFileReadLineW(char16_t* buffer, int32_t handle, int32_t capacity);

// ---------------------------------------------------------------------------
// Numbers: each reads the next word (its first 63 characters; a UTF-16 word is
// narrowed, units above 0xFF becoming '?'). An empty word gives 0.

// '$' or "0x"/"0X" then hexadecimal (any other character gives 0), otherwise
// an optional '-' and decimal digits up to the first other character.
int32_t QoFParGetInt(QoFPar* reader);
// An optional '-', digits and an optional '.' fraction; no exponent.
float QoFParGetFloat(QoFPar* reader);
// The word as a float or integer expression (qoexpr.h), without names.
float QoFParGetExpr(QoFPar* reader);
int32_t QoFParGetExprInt(QoFPar* reader);
// When out is given and the word is not empty, stores its float value; a value
// of 0 gives the word back so that the next read sees it again.
void QoFParGetFloatInto(QoFPar* reader, float* out);
// When out is given and the word starts with a digit, stores its float value;
// otherwise the word is given back.
void QoFParGetFloatIfNumber(QoFPar* reader, float* out);

// ---------------------------------------------------------------------------
// Keyword tables

// Looks the current word (its first 255 characters) up in the top table, then
// in the top's second table, and calls the first matching handler: 1 when a
// keyword matched, else 0. An empty word or one starting with ';' does nothing.
// A word no table holds goes to the unknown-keyword hook. Handlers of
// QoFParCommandArg tables are called with a null argument.
int32_t QoFParInterpretWord(QoFPar* reader);
// The same passing argument to the handler (words cut to 63 characters).
// Handlers of plain tables are called without it; the unknown-keyword hook
// receives only the reader.
int32_t QoFParInterpretWordArg(QoFPar* reader, void* argument);

// Push a table (and a second table searched after it) on the reader's
// eight-level stack: the new top index, or -1 when the stack is full (nothing
// is pushed then).
int32_t QoFParPushCommands(QoFPar* reader, const QoFParCommand* table);
int32_t QoFParPushCommands(QoFPar* reader, const QoFParCommandArg* table);
int32_t QoFParPushCommands2(QoFPar* reader, const QoFParCommand* table,
                            const QoFParCommand* second);
int32_t QoFParPushCommands2(QoFPar* reader, const QoFParCommandArg* table,
                            const QoFParCommandArg* second);
// Lowers a top index of 0 or more by one; returns the top index.
int32_t QoFParPopCommands(QoFPar* reader);

// Sets the process-wide hook that receives words no table holds; returns the
// previous hook. Null: such words are ignored.
QoFParHandler QoFParSetUnknownHook(QoFParHandler hook);

// Frees every reader (without closing files) and clears the hook.
void QoFParResetForTests();
