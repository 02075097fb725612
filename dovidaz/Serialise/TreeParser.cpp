/*
 * Parses a text file of nested begin/end blocks into a tree of nodes, with objects attached where
 * CreateBlockObject supplies them. LoadFile copies the file into memory, checks its version and
 * starts ParseTokens, which calls itself for child blocks and reads includes in place. OpenBlock
 * calls the object's Serialise, which comes back into the Serialise methods here to look
 * properties up by name from blockStart. They all share one read position and currentToken, so
 * reading a token overwrites the previous one. Fail only records the error; the parsing loops stop
 * when they test for it.
 */
#include "dovidaz/Serialise/TreeParser.h"

#include "davade/pc/qoreport.h"
#include "davade/qocore/qostr.h"
#include "davade/qocore/qostrhash.h"
#include "davade/qofile/qofile.h"
#include "dovidaz/Maths/vumtx.h"
#include "dovidaz/Maths/vuvec.h"
#include "dovidaz/Memory/FrameworkMemory.h"
#include "dovidaz/Serialise/ISerialise.h"
#include "dovidaz/Support/Misc/DynamicString.h"

#include <cstring>

// One flag for all parsers: LoadFile sets it and leaves it set, and until then the property
// methods look nothing up.
constinit int32_t g_treeLoadingFlag = 0;

namespace {

// Names and keywords compare under the string case rule.
bool TreeParser_namesEqual(const char* a, const char* b) {
    return (StringBase::GetCaseSensitive() ? QoStrCmp(a, b) : QoStrICmp(a, b)) == 0;
}

// Allocation and release must both go through this, since FreeMem is told the size; an empty file
// still takes 8 bytes.
int32_t TreeParser_blockSize(int32_t length) { return length < 8 ? 8 : length; }

}  // namespace

TreeParser::TreeParser(MemoryManager* allocator)
    : ISerialiser(kSerialiserPlain), includeAllocator(allocator) {}

TreeParser::~TreeParser() = default;

bool TreeParser::IsWriting() { return g_treeLoadingFlag == 0; }
bool TreeParser::IsReading() { return g_treeLoadingFlag != 0; }

void TreeParser::Fail(const char* what) {
    QO_WARNING("text tree \"%s\": %s (line %d)", filePath.CStr(), what, line);
    loadResult = kTreeParserParseError;
}

// ---------------------------------------------------------------------------
// Reading bytes and tokens

uint8_t ParserReadChar(TreeParser* parser) {
    ++parser->column;
    return QoFileReadChar(parser->file);
}

void TreeParser::SkipLine() {
    if (!file)
        return;
    for (;;) {
        char c;
        // A read that yields nothing is the end of the file, also when the
        // handle cannot tell.
        if (QoFileRead(file, &c, 1) != 1)
            return;
        ++column;
        if (c == '\n')
            return;
    }
}

// Joins bytes up to a separator, which is consumed and kept in lastChar. Leading separators are
// skipped, except that a comma always completes a token: "1,,2" gives "1", an empty token and "2".
// The returned pointer is into currentToken and holds until the next call.
const char* TreeParser::Tokenize(FixedString* out) {
    currentToken.Set("");
    lastChar = 0;
    bool complete = false;
    while (file && !complete && !QoFileEof(file)) {
        uint8_t c = ParserReadChar(this);
        if (c == '"') {
            bool closed = false;
            while (!QoFileEof(file)) {
                const uint8_t q = ParserReadChar(this);
                if (q == '"') {
                    closed = true;
                    break;
                }
                currentToken.AppendChar(char(q));
            }
            complete = true;
            if (!closed || QoFileEof(file))
                break;
            // The byte after the closing quote still belongs to the token.
            c = ParserReadChar(this);
            if (!TreeParser_IsSeparator(c))
                currentToken.AppendChar(char(c));
        } else if (TreeParser_IsSeparator(c)) {
            if (!currentToken.IsEmpty() || c == ',')
                complete = true;
        } else {
            currentToken.AppendChar(char(c));
        }
        if (c == '\n') {
            ++line;
            column = 0;
        }
        lastChar = c;
    }
    if (out)
        out->Set(currentToken.CStr());
    return currentToken.CStr();
}

// Gives null for an accepted name, otherwise the ending of the error message that OpenInclude
// builds. Only a whole part of two dots is refused: "sub\..\x" is, "a..b" is not.
const char* TreeParser_RefusedName(const char* name) {
    if (!name)
        return nullptr;
    if (std::strchr(name, ':'))
        return "holding ':'";
    if (name[0] == '\\' || name[0] == '/')
        return "outside the file's folder";
    for (const char* part = name; *part;) {
        const char* end = part;
        while (*end && *end != '\\' && *end != '/')
            ++end;
        if (end - part == 2 && part[0] == '.' && part[1] == '.')
            return "outside the file's folder";
        part = *end ? end + 1 : end;
    }
    return nullptr;
}

namespace {

bool TreeParser_isBlockToken(const char* token) {
    return TreeParser_namesEqual(token, "begin") || TreeParser_namesEqual(token, "end");
}

}  // namespace

// Each search starts again at blockStart, so properties may be asked for in an order other than
// the file's. On success the next Tokenize reads the first value. The first "begin" or "end" stops
// the search, so a child's properties are not taken for the block's own.
bool TreeParser::FindProperty(const char* name) {
    if (!file)
        return false;
    QoFileSeek(file, blockStart, 0);
    Tokenize();
    for (;;) {
        if (TreeParser_namesEqual(currentToken.CStr(), name))
            return true;
        // The step back covers the token and the one separator read after it: 6 bytes for "begin".
        if (TreeParser_isBlockToken(currentToken.CStr())) {
            // The next token read is this "begin" or "end" again.
            QoFileSeek(file, -int64_t(currentToken.GetLength() + 1), 1);
            return false;
        }
        if (QoFileEof(file))
            return false;
        SkipLine();
        Tokenize();
    }
}

// ---------------------------------------------------------------------------
// Values

bool TreeParser::ReadsProperty(const char* name) { return IsReading() && FindProperty(name); }

float TreeParser::NextFloat() { return QoAToF(Tokenize()); }

void TreeParser::SerialiseInt(const char* name, int32_t* value) {
    if (ReadsProperty(name))
        *value = QoAToI(Tokenize());
}

void TreeParser::SerialiseFloat(const char* name, float* value) {
    if (ReadsProperty(name))
        *value = NextFloat();
}

void TreeParser::SerialiseBool(const char* name, uint8_t* value) {
    // Seeded with the present value so that a missing property does not clear it; any non-zero
    // number, such as 7, becomes 1.
    int32_t asInt = *value;
    SerialiseInt(name, &asInt);
    *value = asInt != 0 ? 1 : 0;
}

void TreeParser::SerialiseEnum(const char* name, int32_t* value, const char* const* valueNames) {
    if (!valueNames || !ReadsProperty(name))
        return;
    const char* token = Tokenize();
    for (int32_t i = 0; valueNames[i]; ++i) {
        if (TreeParser_namesEqual(valueNames[i], token)) {
            *value = i;
            return;
        }
    }
}

void TreeParser::SerialiseColour(const char* name, uint32_t* value) {
    if (!ReadsProperty(name))
        return;
    // The file lists alpha, red, green, blue, while the word holds alpha, blue, green, red from
    // the top byte down: "255 1 2 3" becomes 0xFF030201. Separate statements fix the reading
    // order, which a single expression would leave open.
    const uint32_t alpha = uint32_t(QoAToI(Tokenize())) & 0xFF;
    const uint32_t red = uint32_t(QoAToI(Tokenize())) & 0xFF;
    const uint32_t green = uint32_t(QoAToI(Tokenize())) & 0xFF;
    const uint32_t blue = uint32_t(QoAToI(Tokenize())) & 0xFF;
    *value = alpha << 24 | blue << 16 | green << 8 | red;
}

void TreeParser::SerialisePointF(const char* name, PointF* value) {
    if (!ReadsProperty(name))
        return;
    value->x = NextFloat();
    value->y = NextFloat();
}

void TreeParser::SerialiseVec3(const char* name, QoVec* value) {
    if (!ReadsProperty(name))
        return;
    value->x = NextFloat();
    value->y = NextFloat();
    value->z = NextFloat();
}

void TreeParser::SerialiseVuVec(const char* name, VuVec* value) {
    SerialiseVec3(name, value);  // w is kept
}

void TreeParser::SerialiseVec4(const char* name, float* value) {
    if (!ReadsProperty(name))
        return;
    // The file gives the last element first: "1 2 3 4" fills the array as 2, 3, 4, 1.
    value[3] = NextFloat();
    value[0] = NextFloat();
    value[1] = NextFloat();
    value[2] = NextFloat();
}

void TreeParser::SerialiseVuMtx(const char* name, VuMtx* value) {
    if (!ReadsProperty(name))
        return;
    for (auto& row : value->m)
        for (float& element : row)
            element = NextFloat();
}

void TreeParser::SerialiseFixedString(const char* name, FixedString* value) {
    if (ReadsProperty(name))
        value->Set(Tokenize());
}

void TreeParser::SerialiseDynamicString(const char* name, DynamicString* value) {
    if (!ReadsProperty(name))
        return;
    Tokenize();
    value->Set(currentToken.CStr(), currentToken.GetLength());
}

// ---------------------------------------------------------------------------
// Blocks

void TreeParser::FreeBuffer(uint8_t* buffer, int32_t length) {
    // Picks the pool just as ReadIntoMemory does, so includeAllocator must not change while a
    // buffer is in use.
    if (MemoryManager* pool = includeAllocator ? includeAllocator : g_frameworkPool)
        pool->FreeMem(buffer, TreeParser_blockSize(length));
}

ISerialise* TreeParser::CreateBlockObject(const char*, ISerialise*) { return nullptr; }

void TreeParser::ReleaseBlockObject(ISerialise* object) { delete object; }

// An object from CreateBlockObject gets its own child node, a keyword equal to the root's name
// selects the root whatever the parent, and anything else becomes a named child. Null means that
// Fail has been called. Without an object the file stays just after the keyword.
ParseNode* TreeParser::OpenBlock(const char* keyword, ParseNode* parent) {
    ParseNode* node;
    if (ISerialise* object = CreateBlockObject(keyword, nullptr)) {
        node = parent->AddChildForObject(object);
        if (!node) {
            ReleaseBlockObject(object);
            Fail("no memory for a parse node");
            return nullptr;
        }
    } else if (root.name.entry ? TreeParser_namesEqual(root.name.entry->name.CStr(), keyword)
                               : QoStrHash(keyword) == root.nameHash) {
        node = &root;
    } else {
        node = parent->AddChildNamed(keyword);
        if (!node) {
            Fail("no memory for a parse node");
            return nullptr;
        }
    }
    if (!node->object)
        return node;
    // Child blocks with objects overwrite blockStart and it is not put back, so an object has to
    // read its properties in Serialise, not in SerialiseChildren.
    blockStart = QoFileTell(file);
    node->object->Serialise(this);
    // From the block's start, line by line, on to the first child block,
    // include or the block's end, which is read next: an include before the
    // first child block is read too, and values are never taken for block
    // tokens.
    QoFileSeek(file, blockStart, 0);
    for (;;) {
        Tokenize();
        if (TreeParser_isBlockToken(currentToken.CStr()) ||
            TreeParser_namesEqual(currentToken.CStr(), "#include")) {
            QoFileSeek(file, -int64_t(currentToken.GetLength() + 1), 1);
            break;
        }
        if (QoFileEof(file))
            break;
        // A token ended by a newline has already used up its line; skipping then would drop the
        // next one.
        if (lastChar != '\n')
            SkipLine();
    }
    return node;
}

// Undoes OpenInclude. The handle reads from the buffer, so it is closed before the buffer is
// freed; the outer file carries on after the include name.
void TreeParser::CloseInclude(uint8_t* buffer, int32_t size, int32_t outerFile, int32_t savedLine,
                              int32_t savedColumn) {
    QoFileClose(file);
    FreeBuffer(buffer, size);
    file = outerFile;
    line = savedLine;
    column = savedColumn;
    --includeDepth;
}

// An empty name, an over-long path or an unreadable file returns null without an error, and the
// caller skips the include; a refused name or too much nesting calls Fail. On success the include
// is the current file and its first token is in currentToken.
uint8_t* TreeParser::OpenInclude(int32_t* outLine, int32_t* outColumn, int32_t* outSize,
                                 int32_t* outFile) {
    Tokenize();
    if (currentToken.IsEmpty())
        return nullptr;
    if (const char* refused = TreeParser_RefusedName(currentToken.CStr())) {
        InlineFixedString<64> what("an include name ");
        what.Append(refused);
        Fail(what.CStr());
        return nullptr;
    }
    // This also ends the chain when an include names itself.
    if (includeDepth >= kTreeParserMaxIncludeDepth) {
        Fail("includes nested deeper than 8");
        return nullptr;
    }
    *outLine = line;
    *outColumn = column;
    *outFile = file;

    // Relative to the folder of the loaded file, also from inside another
    // include.
    const char* loaded = filePath.CStr();
    int32_t slash = -1;
    for (int32_t i = 0; loaded[i]; ++i) {
        if (loaded[i] == '\\' || loaded[i] == '/')
            slash = i;
    }
    InlineFixedString<256> path;
    // The length the full path should have; a shorter result shows that the fixed string cut it
    // off. For "data\level\main.txt" and "sub.txt" the last slash is at 10, so 7 + 10 + 1 = 18
    // characters are expected.
    int32_t expected = currentToken.GetLength();
    if (slash >= 0) {
        if (slash > 0) {
            path.Set(loaded);
            path.SubString(0, slash);
        }
        path.AppendChar('\\');
        expected += slash + 1;
    }
    path.Append(currentToken.CStr());
    if (path.GetLength() != expected) {
        QO_WARNING("text tree \"%s\": include path too long: %s", filePath.CStr(),
                   currentToken.CStr());
        return nullptr;
    }

    int32_t length = 0;
    int32_t memory = 0;
    uint8_t* buffer = ReadIntoMemory(path.CStr(), &length, &memory);
    if (!buffer)
        return nullptr;
    *outSize = length;
    file = memory;
    line = 1;
    column = 0;
    ++includeDepth;
    Tokenize();
    return buffer;
}

// Expects "begin" to have just been read, and takes the keyword, the child blocks and the closing
// "end", which stays in currentToken for the caller to read past.
void TreeParser::ParseTokens(ParseNode* parent) {
    if (Failed())
        return;
    if (blockDepth >= kTreeParserMaxBlockDepth) {
        Fail("blocks nested deeper than 256");
        return;
    }
    ++blockDepth;
    Tokenize();
    const InlineFixedString<256> keyword(currentToken);
    ParseNode* node = OpenBlock(keyword.CStr(), parent);
    if (!node) {
        --blockDepth;
        return;
    }
    Tokenize();

    // The include being read, if any: its buffer, size and what it replaced.
    uint8_t* buffer = nullptr;
    int32_t size = 0, savedLine = 0, savedColumn = 0, outer = file;
    // Unless it fails, this leaves currentToken either on the include's "begin" with buffer set,
    // or on the outer file's next token with buffer null.
    auto openInclude = [&] {
        buffer = OpenInclude(&savedLine, &savedColumn, &size, &outer);
        if (!buffer) {
            // Skipped: reading goes on after the file name.
            if (!Failed())
                Tokenize();
            return;
        }
        if (!TreeParser_namesEqual(currentToken.CStr(), "begin")) {
            // An include holding no block contributes nothing.
            CloseInclude(buffer, size, outer, savedLine, savedColumn);
            buffer = nullptr;
            Tokenize();
        }
    };
    // Lines between child blocks are no property lines of the block: they
    // are passed over up to the next block, include or end.
    auto skipStrayLines = [&] {
        while (!Failed() && file && !QoFileEof(file) &&
               !TreeParser_isBlockToken(currentToken.CStr()) &&
               !TreeParser_namesEqual(currentToken.CStr(), "#include")) {
            if (lastChar != '\n')
                SkipLine();
            Tokenize();
        }
    };
    // A named group's own lines (it has no object to read them) are passed
    // over too.
    skipStrayLines();
    if (TreeParser_namesEqual(currentToken.CStr(), "#include"))
        openInclude();
    while (!Failed() && file && TreeParser_namesEqual(currentToken.CStr(), "begin")) {
        ParseTokens(node);
        if (Failed())
            break;
        Tokenize();
        skipStrayLines();
        // An include supplies one child at most: it is closed before the loop looks at the next
        // token, so a second block in it is not read.
        if (buffer) {
            // The include's first block has been read: back to the outer file.
            CloseInclude(buffer, size, outer, savedLine, savedColumn);
            buffer = nullptr;
            Tokenize();
            skipStrayLines();
        }
        if (TreeParser_namesEqual(currentToken.CStr(), "#include")) {
            openInclude();
            continue;
        }
        // Reached only after a child, so a block without children gets no SerialiseChildren call.
        // The mark tells TreeParser_deleteUnadopted that the object now deletes them.
        if (TreeParser_namesEqual(currentToken.CStr(), "end") && node->object) {
            node->object->SerialiseChildren(node);
            node->childrenAdopted = 1;
        }
    }
    // Still set only when a failure left the loop early. Each level closes its own include, so
    // LoadFile finds its own handle in file again.
    if (buffer)
        CloseInclude(buffer, size, outer, savedLine, savedColumn);
    --blockDepth;
}

// ---------------------------------------------------------------------------
// Loading

uint8_t* TreeParser::ReadIntoMemory(const char* fileName, int32_t* outLength,
                                    int32_t* outMemoryFile) {
    // The outputs are written only on success; the caller then closes the memory file and frees
    // the buffer, in that order.
    const int32_t handle = QoFileOpen(fileName, kQoFileModeRead);
    if (!handle)
        return nullptr;
    MemoryManager* pool = includeAllocator ? includeAllocator : g_frameworkPool;
    const int64_t length = QoFileGetLength(handle);
    uint8_t* buffer = nullptr;
    if (pool && length >= 0 && length < INT32_MAX - 16)
        buffer = static_cast<uint8_t*>(pool->AllocMem(TreeParser_blockSize(int32_t(length)), 4));
    const int32_t got = buffer ? QoFileRead(handle, buffer, int32_t(length)) : 0;
    QoFileClose(handle);
    // A short or failed read exposes just the bytes that arrived, while outLength stays the
    // allocated length that FreeBuffer needs.
    const int32_t memory = buffer ? QoMemFileOpen(buffer, got > 0 ? got : 0, 0) : 0;
    if (!memory) {
        if (buffer)
            pool->FreeMem(buffer, TreeParser_blockSize(int32_t(length)));
        QO_WARNING("text tree: no memory for \"%s\" (%lld bytes)", fileName,
                   static_cast<long long>(length));
        return nullptr;
    }
    *outLength = int32_t(length);
    *outMemoryFile = memory;
    return buffer;
}

namespace {

// After a failed parse nobody takes the tree's objects: deletes, below and
// including the node, every object that no parent object adopted. An object
// that adopted its children deletes them itself.
void TreeParser_deleteUnadopted(TreeParser* parser, ParseNode* node) {
    // Leaving out the whole subtree matters when a group without an object sits under an adopting
    // object: the parent test below would find no adopter for the group's children and release
    // them too.
    if (!(node->object && node->childrenAdopted)) {
        for (ParseNode* c = node->children.Head(); c; c = c->Next())
            TreeParser_deleteUnadopted(parser, c);
    }
    const ParseNode* parent = node->parent;
    const bool adopted = parent && parent->object && parent->childrenAdopted;
    if (node->object && !adopted) {
        parser->ReleaseBlockObject(node->object);
        node->object = nullptr;
    }
}

}  // namespace

int32_t TreeParser::LoadFile(const char* fileName) {
    int32_t length = 0;
    // The new file is in memory before the old tree is dropped, so a file that cannot be read
    // leaves the earlier nodes in place.
    uint8_t* buffer = ReadIntoMemory(fileName, &length, &file);
    if (!buffer)
        return loadResult = kTreeParserCannotOpen;

    root.children.DeleteAll();
    g_treeLoadingFlag = 1;
    line = 1;
    column = 0;
    filePath.Set(fileName);
    loadResult = 0;
    includeDepth = 0;
    blockDepth = 0;
    blockStart = 0;
    fileVersion = 0.0f;

    // With blockStart at 0 this searches the lines ahead of the first block, and needs the loading
    // flag already set. A file without the property keeps 0.0 and is refused whenever
    // minimumVersion is above 0.
    SerialiseFloat("FileVersion", &fileVersion);
    if (minimumVersion > fileVersion) {
        loadResult = kTreeParserTooOld;
    } else {
        if (TreeParser_namesEqual(Tokenize(), "begin"))
            ParseTokens(&root);
        if (Failed()) {
            // Objects go first, since the walk needs the nodes that DeleteAll removes.
            TreeParser_deleteUnadopted(this, &root);
            root.children.DeleteAll();
        } else
            loadResult = kTreeParserLoaded;
    }
    QoFileClose(file);
    file = 0;
    FreeBuffer(buffer, length);
    return loadResult;
}

void TreeParserResetForTests() { g_treeLoadingFlag = 0; }
