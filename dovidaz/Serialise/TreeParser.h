// The text tree file reader.
//
// A text tree file describes a tree of serialisable objects as nested
// blocks of named properties:
//
//   FileVersion 1.0
//   begin Page
//   Name "Main menu"
//   Colour 255 10 20 30
//   begin Button
//   ...
//   end
//   #include buttons.txt
//   end
//
// The parser tokenises the text, creates one object per block through its
// block-object factory (CreateBlockObject), lets each object pull its
// properties out of its block (ISerialise::Serialise with the parser as the
// serialiser), links the objects into a tree of ParseNodes and lets each
// object adopt its children (ISerialise::SerialiseChildren). A property
// line is a name and its value tokens on one line; lines of a block stand in
// any order, names no object asks for are ignored, and a property a block
// lacks leaves its field unchanged. Names and keywords compare under the
// string case rule (without case unless switched on).
//
// Tokens are runs of characters other than the separators: the space, ',',
// ';' and every byte whose signed value is at most 13 (control characters
// 0-13 and all bytes 0x80-0xFF). A double quote takes every byte up to the
// next one into the token, and the token then ends after the byte following
// the closing quote. A comma met while the token is still empty ends an
// empty token. Tokens keep at most 255 characters.
//
// Files are outside input: include nesting is held to 8 and block nesting to
// 256, and an include name holding ':', starting with a folder separator or
// holding a ".." part (a name outside the loaded file's folder tree) is
// refused; past any of these the parse fails and the load drops the tree (result -3), deleting
// every block object that no parent object adopted (the adopters delete theirs).
#pragma once

#include "dovidaz/Serialise/ISerialiser.h"
#include "dovidaz/Serialise/ParseNode.h"
#include "dovidaz/Support/Misc/FixedString.h"

#include <cstdint>

class ISerialise;
class MemoryManager;

// Set by a text tree file load and never cleared again: parse-tree helpers
// read from the tree while it is set and build the tree otherwise.
extern int32_t g_treeLoadingFlag;

enum : int32_t {
    kTreeParserLoaded = 1,
    kTreeParserCannotOpen = -1,
    kTreeParserTooOld = -2,
    kTreeParserParseError = -3,
    kTreeParserMaxIncludeDepth = 8,
    kTreeParserMaxBlockDepth = 256,
};

class TreeParser : public ISerialiser {
public:
    // Included files (and the loaded file) take their buffers from the
    // allocator; the framework pool when none is given.
    explicit TreeParser(MemoryManager* allocator = nullptr);
    // Destroys the tree (the nodes, not their objects).
    virtual ~TreeParser();

    // Reads the whole file into memory, reads "FileVersion" and the
    // top-level block into the tree below the root node. 1 loaded, -1 the
    // file cannot be opened (the tree is left as it was), -2 the version is
    // below the minimum (the tree is empty), -3 the parse failed (the tree is
    // dropped, with the objects nobody adopted). Also kept in loadResult.
    int32_t LoadFile(const char* fileName);

    // The tree-loading flag and its negation.
    bool IsWriting() override;
    bool IsReading() override;
    // Reading the kinds of the format; each leaves the field as it was when
    // the tree-loading flag is clear or the block has no line of that name.
    void SerialiseBool(const char* name, uint8_t* value) override;     // an Int; stores value != 0
    void SerialiseVuVec(const char* name, VuVec* value) override;      // x y z; w kept
    void SerialiseVuMtx(const char* name, VuMtx* value) override;      // sixteen, row by row
    void SerialiseVec3(const char* name, QoVec* value) override;       // x y z
    void SerialiseColour(const char* name, uint32_t* value) override;  // alpha red green blue
    void SerialiseVec4(const char* name, float* value) override;       // w x y z
    void SerialiseFloat(const char* name, float* value) override;
    void SerialiseInt(const char* name, int32_t* value) override;
    // The index of the first name equal to the token; no match keeps it.
    void SerialiseEnum(const char* name, int32_t* value, const char* const* valueNames) override;
    void SerialiseDynamicString(const char* name, DynamicString* value) override;
    void SerialiseFixedString(const char* name, FixedString* value) override;  // truncated
    void SerialisePointF(const char* name, PointF* value) override;            // x y
    void SetFileVersion(float version) override { fileVersion = version; }
    float GetFileVersion() override { return fileVersion; }

    // The object for a block keyword, or null (always null here).
    virtual ISerialise* CreateBlockObject(const char* keyword, ISerialise* parent);
    // Disposes of a block object that no parent object adopted when a parse
    // fails: deletes it here. A parser whose factory hands out objects it
    // does not own keeps those.
    virtual void ReleaseBlockObject(ISerialise* object);

    // Reads the next token into the current token and copies it to `out`
    // when one is given; empty at the end of the file or without a file.
    const char* Tokenize(FixedString* out = nullptr);
    // Positions the input after the name's token in the current block; false
    // (leaving a "begin" or "end" to be read next) when the block has no
    // line of that name.
    bool FindProperty(const char* name);
    // Makes the node of a block whose keyword has just been read, and, for a
    // block with an object, reads the object's properties; the next token
    // read is then the block's first "begin" or its "end".
    ParseNode* OpenBlock(const char* keyword, ParseNode* parent);
    // Reads one block and its children into the parent, the input standing
    // just after the block's "begin".
    void ParseTokens(ParseNode* parent);
    // Opens the file named by the next token, relative to the folder of the
    // loaded file, as a memory file that becomes the current file, and reads
    // its first token. Gives the buffer, with the line, column and file it
    // replaced and its size; null when the name is empty, refused or cannot
    // be opened (nothing changed).
    uint8_t* OpenInclude(int32_t* outLine, int32_t* outColumn, int32_t* outSize, int32_t* outFile);

    // Reads characters from the file up to and including the next line feed,
    // or to the end of the file, counting each in the column.
    void SkipLine();

    MemoryManager* includeAllocator;
    int32_t file = 0;  // engine file handle, 0 for none
    InlineFixedString<256> filePath;
    int64_t blockStart = 0;
    int32_t line = 1;    // 1 at the start of a file
    int32_t column = 0;  // characters read in the current line
    InlineFixedString<256> currentToken;
    ParseNode root;  // the parent of the top-level block
    float fileVersion = 0.0f;
    float minimumVersion = 0.0f;
    int32_t loadResult = 0;
    int32_t includeDepth = 0;
    int32_t blockDepth = 0;
    uint8_t lastChar = 0;  // the last byte Tokenize read

private:
    // Fails the parse with a warning.
    void Fail(const char* what);
    bool Failed() const { return loadResult == kTreeParserParseError; }
    // Closes the current include and makes the outer file current again.
    void CloseInclude(uint8_t* buffer, int32_t size, int32_t outerFile, int32_t savedLine,
                      int32_t savedColumn);
    // The whole file in a buffer of the include allocator with a memory file
    // over it; null (with a warning when the file exists) when it cannot be
    // opened or there is no memory.
    uint8_t* ReadIntoMemory(const char* fileName, int32_t* outLength, int32_t* outMemoryFile);
    void FreeBuffer(uint8_t* buffer, int32_t length);
    // Positioned at the value of the name's line, when reading.
    bool ReadsProperty(const char* name);
    float NextFloat();
};

// Reads one byte of the parser's file and counts it in the column.
uint8_t ParserReadChar(TreeParser* parser);

// Whether a byte ends a token.
inline bool TreeParser_IsSeparator(uint8_t c) {
    return int8_t(c) <= 13 || c == ' ' || c == ',' || c == ';';
}

// Why a file name read from data may not be opened: it holds ':' (a drive
// or device) or leaves the folder it is read in (a leading separator, a ".."
// part); null when it may.
const char* TreeParser_RefusedName(const char* name);

// Clears the tree-loading flag.
void TreeParserResetForTests();
