// The content tool: it turns the readable descriptions kept in the repository
// into the game's data files. A description file is a list of blocks:
//
//     # a comment (also ';'), blank lines are ignored
//     begin <kind> <name>
//       <keyword> <word> <word> ...
//     end
//
// Each block kind has one builder, which turns the block into files held in
// memory. Nothing reaches the disk until every block has built: then all the
// files are written at once, so a bad line leaves no half-written data set.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace content {

// Where a message points: the description file and its line (1-based; 0 for
// the file as a whole).
struct Where {
    std::string file;
    int32_t line = 0;
};

// One line of a block: its keyword and the words after it.
struct Line {
    Where at;
    std::string keyword;
    std::vector<std::string> words;
};

struct Block {
    Where at;  // the "begin" line
    std::string kind;
    std::string name;
    std::vector<Line> lines;
};

// A failure: where it is and why, printed as "file:line: reason".
struct Error {
    Where at;
    std::string reason;
    std::string Text() const;
};

// The files a build makes, by their path below the data folder ("levels/yard/
// Yard.txt": forward slashes, no leading slash). Files are kept sorted, so the
// output does not depend on the order blocks were built in.
struct Files {
    std::map<std::string, std::vector<uint8_t>> files;
    // Adds a file; false (and `error` set) when the path is already taken.
    bool Put(const std::string& path, std::vector<uint8_t> bytes, const Where& at, Error* error);
    bool PutText(const std::string& path, const std::string& text, const Where& at, Error* error);
};

// A builder of one block kind. Returns false with `error` filled on a bad
// block; it may read blocks built before it through `files`.
using BlockBuilder = bool (*)(const Block& block, Files& files, Error* error);

// The builders of every block kind the tool knows (Content.cpp lists them).
BlockBuilder FindBuilder(const std::string& kind);
// Whether "begin" and "end" lines nest inside blocks of the kind (their
// contents are text trees): such a block ends at the "end" that closes it.
bool KindNests(const std::string& kind);

// ---- Helpers for builders ----------------------------------------------------

// What a keyword takes: between minWords and maxWords words after it, all
// of them numbers when `numeric` is set; at most one such line in a block
// unless `repeatable` is set.
struct KeywordRule {
    const char* keyword;
    int32_t minWords;
    int32_t maxWords;
    bool numeric;
    bool repeatable = false;
};
// Checks every line of the block against the rules: an unknown keyword,
// missing, extra or non-numeric words, or a second line of a keyword that is
// not repeatable give an error at the line.
bool CheckLines(const Block& block, const KeywordRule* rules, size_t ruleCount, Error* error);
// A whole word as a number (decimal, optional sign, fraction and exponent);
// false for anything else, for infinities and NaN, and beyond a float's
// range (magnitude above FLT_MAX).
bool ParseNumber(const std::string& word, double* value);
// The numbers of words[first, first + count) into out; false with the
// error at the line when a word is missing or not a number.
bool ReadNumbers(const Line& line, size_t first, size_t count, float* out, Error* error);
// The first line of the block with this keyword, or null.
const Line* FindLine(const Block& block, const char* keyword);

// The bytes of a binary file, values appended little-endian (as this
// machine keeps them).
struct ByteWriter {
    std::vector<uint8_t> out;
    void Raw(const void* p, size_t n) {
        const auto* b = static_cast<const uint8_t*>(p);
        out.insert(out.end(), b, b + n);
    }
    void Int(int32_t v) { Raw(&v, 4); }
    void Float(float v) { Raw(&v, 4); }
    void Short(int16_t v) { Raw(&v, 2); }
};

// Reads a description file into blocks.
bool ParseFile(const std::string& path, std::vector<Block>* blocks, Error* error);
bool ParseText(const std::string& fileName, const std::string& text, std::vector<Block>* blocks,
               Error* error);

// Builds every block in order.
bool BuildAll(const std::vector<Block>& blocks, Files* files, Error* error);

// Writes every file below `outDir`, all or nothing. False with `error` set
// when a file cannot be written (nothing of this build is left behind).
bool WriteAll(const Files& files, const std::string& outDir, Error* error);

}  // namespace content
