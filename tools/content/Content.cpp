/*
 * Turns description text into blocks, blocks into files held in memory, and those files into an
 * output folder. ParseText accepts only kinds the builder table knows, BuildAll runs the blocks'
 * builders in order over one shared set of files, and WriteAll puts a set on disk. Parsing and
 * building collect their results aside and pass them on once the last line or block has gone
 * through; WriteAll moves finished files into place and takes the moves back on failure. The first
 * fault ends a stage, and callers may pass a null error.
 */
#include "tools/content/Content.h"

#include "tools/content/Builders.h"
#include "tools/content/Character.h"

#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace fs = std::filesystem;

namespace content {

std::string Error::Text() const { return at.file + ":" + std::to_string(at.line) + ": " + reason; }

namespace {

// A path below the data folder: relative, forward slashes, no empty, "." or
// ".." parts, printable characters only.
bool SafePath(const std::string& path) {
    if (path.empty() || path.front() == '/' || path.back() == '/')
        return false;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        // For "a//b" the second part starts and ends at 2, so it is empty and the path is refused.
        const std::string part = path.substr(start, end - start);
        if (part.empty() || part == "." || part == "..")
            return false;
        // Below 0x21 takes in the space and the control characters. The cast matters where char is
        // signed: the bytes of UTF-8 letters would be negative there and be refused as well.
        for (char c : part)
            if (static_cast<unsigned char>(c) < 0x21 || c == '\\' || c == 0x7F)
                return false;
        start = end + 1;
    }
    return true;
}

}  // namespace

// Both checks come before anything is stored, so a refused call leaves the set as it was. A path
// can be put just once: the second block to write it gets an error, not a silent overwrite.
bool Files::Put(const std::string& path, std::vector<uint8_t> bytes, const Where& at,
                Error* error) {
    if (!SafePath(path)) {
        if (error)
            *error = {at,
                      "the file path \"" + path + "\" is not a plain path below the data folder"};
        return false;
    }
    if (files.count(path)) {
        if (error)
            *error = {at, "the file \"" + path + "\" is already written by another block"};
        return false;
    }
    files.emplace(path, std::move(bytes));
    return true;
}

bool Files::PutText(const std::string& path, const std::string& text, const Where& at,
                    Error* error) {
    return Put(path, std::vector<uint8_t>(text.begin(), text.end()), at, error);
}

// ---- The builder table ---------------------------------------------------------

namespace {

// Links the kind word of a "begin" line to the function that builds it. ParseText and BuildAll
// both look kinds up in the table, so one row makes a kind known to both.
struct BuilderEntry {
    const char* kind;
    BlockBuilder build;
    bool nests;  // "begin" and "end" lines nest inside the block
};

// One line per block kind.
constexpr BuilderEntry kBuilders[] = {
    {"texture", BuildTexture, false},     {"level", BuildLevel, false},
    {"character", BuildCharacter, false}, {"text", BuildText, false},
    {"sounds", BuildSoundList, false},    {"gui", BuildGui, true},
    {"gizmos", BuildGizmos, false},       {"scene", BuildScene, false},
    {"particles", BuildParticles, false}, {"lights", BuildLights, false},
    {"font", BuildFont, false},           {"cutscene", BuildCutscene, false},
    {"parts", BuildParts, false},         {"anm", BuildAnims, false},
    {"movie", BuildMovie, false},         {"physics", BuildPhysics, false},
    {"bloom", BuildBloom, false},         {"scatter", BuildScatter, false},
    {"music", BuildMusic, false},
};

const BuilderEntry* ContentFindEntry(const std::string& kind) {
    for (const BuilderEntry& e : kBuilders)
        if (kind == e.kind)
            return &e;
    return nullptr;
}

}  // namespace

BlockBuilder FindBuilder(const std::string& kind) {
    const BuilderEntry* e = ContentFindEntry(kind);
    return e ? e->build : nullptr;
}

bool KindNests(const std::string& kind) {
    const BuilderEntry* e = ContentFindEntry(kind);
    return e && e->nests;
}

// ---- Helpers for builders ------------------------------------------------------

bool ParseNumber(const std::string& word, double* value) {
    if (word.empty())
        return false;
    const char* first = word.data();
    const char* last = first + word.size();
    // from_chars takes no leading plus sign, so it is stepped over here; a lone "+" then leaves
    // nothing to read and is refused.
    if (*first == '+')
        ++first;
    double v = 0.0;
    // from_chars ignores the locale, and the whole word must be used up: "0x10" stops after the 0
    // and is refused. The range test is a negation so that nan, for which the comparison is false,
    // fails it too, along with inf and 1e39.
    const auto [end, ec] = std::from_chars(first, last, v, std::chars_format::general);
    // Values are kept in floats: beyond a float's range is refused.
    if (ec != std::errc() || end != last || !(std::fabs(v) <= double(FLT_MAX)))
        return false;
    if (value)
        *value = v;
    return true;
}

// Tests each line in the order keyword, word count, repetition, numbers, and reports the first
// fault found. A keyword absent from the block is no fault here.
bool CheckLines(const Block& block, const KeywordRule* rules, size_t ruleCount, Error* error) {
    for (const Line& line : block.lines) {
        const KeywordRule* rule = nullptr;
        for (size_t i = 0; i < ruleCount && !rule; ++i)
            if (line.keyword == rules[i].keyword)
                rule = &rules[i];
        if (!rule) {
            if (error)
                *error = {line.at,
                          "unknown keyword \"" + line.keyword + "\" in a " + block.kind + " block"};
            return false;
        }
        const auto count = int32_t(line.words.size());
        if (count < rule->minWords || count > rule->maxWords) {
            if (error) {
                const bool missing = count < rule->minWords;
                // The limit that was broken is the one named: with 1 to 3 words allowed, 5 words
                // give "at most 3 words, not 5". When both limits are equal, "at least" and "at
                // most" are left out.
                const int32_t want = missing ? rule->minWords : rule->maxWords;
                *error = {line.at, std::string(missing ? "missing words" : "extra words") + ": \"" +
                                       line.keyword + "\" takes " +
                                       (rule->minWords == rule->maxWords ? ""
                                        : missing                        ? "at least "
                                                                         : "at most ") +
                                       std::to_string(want) + (want == 1 ? " word" : " words") +
                                       ", not " + std::to_string(count)};
            }
            return false;
        }
        if (!rule->repeatable)
            for (const Line& earlier : block.lines) {
                // The scan stops at the line itself, compared by address, so the first use of a
                // keyword passes and the second is reported with the line of the first.
                if (&earlier == &line)
                    break;
                if (earlier.keyword == line.keyword) {
                    if (error)
                        *error = {line.at, "a second \"" + line.keyword +
                                               "\" (the first is on line " +
                                               std::to_string(earlier.at.line) + ")"};
                    return false;
                }
            }
        if (rule->numeric)
            for (const std::string& w : line.words)
                if (!ParseNumber(w, nullptr)) {
                    if (error)
                        *error = {line.at,
                                  "not a number: \"" + w + "\" after \"" + line.keyword + "\""};
                    return false;
                }
    }
    return true;
}

// Reads count words from index first on into out, which must have room for count floats. On an
// error the numbers before the bad word are already stored, so out is complete only after true.
bool ReadNumbers(const Line& line, size_t first, size_t count, float* out, Error* error) {
    for (size_t i = 0; i < count; ++i) {
        // With first 1 and count 3, a line of three words fails at i = 2, and the message asks for
        // 4 words.
        if (first + i >= line.words.size()) {
            if (error)
                *error = {line.at, "missing words: \"" + line.keyword + "\" takes " +
                                       std::to_string(first + count) + " words"};
            return false;
        }
        double v = 0.0;
        if (!ParseNumber(line.words[first + i], &v)) {
            if (error)
                *error = {line.at, "not a number: \"" + line.words[first + i] + "\" after \"" +
                                       line.keyword + "\""};
            return false;
        }
        out[i] = float(v);
    }
    return true;
}

// The pointer leads into the block's own lines and holds only as long as those are not changed.
const Line* FindLine(const Block& block, const char* keyword) {
    for (const Line& line : block.lines)
        if (line.keyword == keyword)
            return &line;
    return nullptr;
}

// ---- Reading descriptions ------------------------------------------------------

bool ParseFile(const std::string& path, std::vector<Block>* blocks, Error* error) {
    // Binary mode hands the bytes over unchanged; ParseText treats the carriage returns of Windows
    // line ends as blanks.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error)
            *error = {{path, 0}, std::string("cannot read the file: ") + std::strerror(errno)};
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) {
        if (error)
            *error = {{path, 0}, "cannot read the file"};
        return false;
    }
    return ParseText(path, text.str(), blocks, error);
}

bool ParseText(const std::string& fileName, const std::string& text, std::vector<Block>* blocks,
               Error* error) {
    std::vector<Block> read;
    // Either null or the address of current, and so the sign of whether a block is being read.
    Block* open = nullptr;
    Block current;
    int32_t nested = 0;  // blocks open inside a block whose kind nests
    auto fail = [&](int32_t line, const std::string& reason) {
        if (error)
            *error = {{fileName, line}, reason};
        return false;
    };
    int32_t lineNumber = 0;
    // A byte-order mark that an editor put first is not part of the text.
    size_t at = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        std::string raw = text.substr(at, end - at);
        at = end + 1;
        // Counted before any line is skipped, so blank and comment lines do not shift the reported
        // numbers.
        ++lineNumber;
        // Tested before the comment is cut, so a zero byte inside a comment is refused too.
        if (raw.find('\0') != std::string::npos)
            return fail(lineNumber, "a zero byte in the text");
        // A comment runs from '#' or ';' to the end of the line.
        const size_t comment = raw.find_first_of("#;");
        // The cut needs no blank before the sign: "wide#note" leaves the word "wide", and no word
        // can contain "#" or ";".
        if (comment != std::string::npos)
            raw.resize(comment);
        std::vector<std::string> words;
        size_t p = 0;
        while (p < raw.size()) {
            while (p < raw.size() && (raw[p] == ' ' || raw[p] == '\t' || raw[p] == '\r'))
                ++p;
            size_t q = p;
            while (q < raw.size() && raw[q] != ' ' && raw[q] != '\t' && raw[q] != '\r')
                ++q;
            if (q > p)
                words.push_back(raw.substr(p, q - p));
            p = q;
        }
        if (words.empty())
            continue;
        const std::string& first = words.front();
        // In a kind that nests, inner "begin" and "end" lines are kept as ordinary lines for the
        // builder, and nested counts the open ones. For "begin gui Main", "begin a", "end", "end"
        // the count goes 0, 1, 0, and the last "end", met at 0, falls through to close the block
        // itself.
        if (open && KindNests(open->kind) && (first == "begin" || (first == "end" && nested > 0))) {
            nested += first == "begin" ? 1 : -1;
            current.lines.push_back(Line{{fileName, lineNumber},
                                         first,
                                         std::vector<std::string>(words.begin() + 1, words.end())});
            continue;
        }
        if (first == "begin") {
            if (open)
                return fail(lineNumber, "nested begin: the block \"" + open->name +
                                            "\" begun on line " + std::to_string(open->at.line) +
                                            " has no end");
            if (words.size() < 3)
                return fail(lineNumber, "missing words: \"begin\" takes a kind and a name");
            if (words.size() > 3)
                return fail(lineNumber,
                            "extra words after \"begin " + words[1] + " " + words[2] + "\"");
            if (!FindBuilder(words[1]))
                return fail(lineNumber, "unknown kind \"" + words[1] + "\"");
            current = Block{{fileName, lineNumber}, words[1], words[2], {}};
            open = &current;
            continue;
        }
        if (first == "end") {
            if (!open)
                return fail(lineNumber, "\"end\" without a block");
            if (words.size() > 1)
                return fail(lineNumber, "extra words after \"end\"");
            // current is set afresh after the move, since a moved-from block has no promised
            // content.
            read.push_back(std::move(current));
            current = Block{};
            open = nullptr;
            nested = 0;
            continue;
        }
        if (!open)
            return fail(lineNumber,
                        "\"" + first + "\" outside a block (blocks start with \"begin\")");
        current.lines.push_back(Line{{fileName, lineNumber},
                                     first,
                                     std::vector<std::string>(words.begin() + 1, words.end())});
    }
    // Reported at the "begin" line, because the end of the text would not show which block was
    // left open.
    if (open)
        return fail(open->at.line, "unterminated block \"" + open->name + "\": no \"end\"");
    // Blocks go behind those already in the list, so several files can be parsed into one list;
    // after a failure above, the list is as it was.
    if (blocks)
        for (Block& b : read)
            blocks->push_back(std::move(b));
    return true;
}

// ---- Building ------------------------------------------------------------------

bool BuildAll(const std::vector<Block>& blocks, Files* files, Error* error) {
    // Builders fill this private set and are handed what earlier blocks put there, so the order of
    // blocks matters: a character drawn with another's model has to come after that one.
    Files built;
    for (const Block& block : blocks) {
        BlockBuilder build = FindBuilder(block.kind);
        if (!build) {
            if (error)
                *error = {block.at, "unknown kind \"" + block.kind + "\""};
            return false;
        }
        // Looks at the blocks before this one, whichever file they came from. Kind and name
        // together must be unique, so a texture and a level may share a name.
        for (const Block& other : blocks) {
            if (&other == &block)
                break;
            if (other.kind == block.kind && other.name == block.name) {
                if (error)
                    *error = {block.at, "a second " + block.kind + " \"" + block.name +
                                            "\" (the first is at " + other.at.file + ":" +
                                            std::to_string(other.at.line) + ")"};
                return false;
            }
        }
        Error local;
        if (!build(block, built, &local)) {
            // A builder that gives a reason but no place gets the block's "begin" line as the
            // place.
            if (local.at.file.empty())
                local.at = block.at;
            if (error)
                *error = local;
            return false;
        }
    }
    // The merge waits for the last builder. With null files the call only checks that the blocks
    // build.
    if (files)
        for (auto& [path, bytes] : built.files)
            if (!files->Put(path, std::move(bytes), {}, error))
                return false;
    return true;
}

// ---- Writing -------------------------------------------------------------------

namespace {

bool WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes, std::string* why) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        *why = std::strerror(errno);
        return false;
    }
    // fwrite is not called for empty content, whose data pointer may be null; fopen has created
    // the empty file already.
    const size_t wrote = bytes.empty() ? 0 : std::fwrite(bytes.data(), 1, bytes.size(), f);
    // Buffered bytes may reach the disk only at the flush or the close, so a full disk can show up
    // there first. fclose runs whatever the flush gave, so the handle is not left open.
    const bool flushed = std::fflush(f) == 0;
    const bool closed = std::fclose(f) == 0;
    if (wrote != bytes.size() || !flushed || !closed) {
        *why = std::strerror(errno ? errno : EIO);
        return false;
    }
    return true;
}

// What a move into place did, so that it can be taken back.
struct Placed {
    fs::path target;
    fs::path backup;  // empty when nothing stood there before
};

}  // namespace

// Works in two phases: everything is written into a temporary folder, then each file is renamed
// into place. A write error thus comes up before an old file is touched. Files in the folder that
// the set does not name stay as they are.
bool WriteAll(const Files& files, const std::string& outDir, Error* error) {
    auto fail = [&](const std::string& reason) {
        if (error)
            *error = {{outDir, 0}, reason};
        return false;
    };
    if (outDir.empty())
        return fail("no output folder");
    for (const auto& [path, bytes] : files.files)
        if (!SafePath(path))
            return fail("the file path \"" + path + "\" is not a plain path below the data folder");

    std::error_code ec;
    const fs::path out(outDir);
    // The folders made here, deepest last: taken away again on failure.
    std::vector<fs::path> madeDirs;
    auto makeDirs = [&](const fs::path& dir) {
        std::vector<fs::path> missing;
        // Walks up to the first folder that exists. With out present and out/chars/wren wanted,
        // missing holds out/chars/wren, then out/chars, and is made in reverse, parents first. A
        // relative path ends at the empty parent, an absolute one at the root, which is its own
        // parent.
        for (fs::path p = dir; !p.empty() && !fs::exists(p, ec); p = p.parent_path()) {
            missing.push_back(p);
            if (p == p.parent_path())
                break;
        }
        for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
            if (!fs::create_directory(*it, ec) && ec)
                return false;
            madeDirs.push_back(*it);
        }
        return fs::is_directory(dir, ec);
    };
    auto removeMadeDirs = [&] {
        for (auto it = madeDirs.rbegin(); it != madeDirs.rend(); ++it)
            fs::remove(*it, ec);  // only when empty
        madeDirs.clear();
    };
    if (!makeDirs(out)) {
        removeMadeDirs();
        return fail("cannot make the output folder");
    }

    // Every file into a fresh temporary folder inside the output folder.
    std::string pattern = (out / ".content-XXXXXX").string();
    // mkdtemp writes the chosen name into pattern, so temp can be built only afterwards. The
    // folder lies inside the output folder because a rename does not work across file systems.
    if (!mkdtemp(pattern.data())) {
        // errno is read before the clean-up, whose own calls could change it.
        const std::string why = std::strerror(errno);
        removeMadeDirs();
        return fail("cannot make a temporary folder: " + why);
    }
    const fs::path temp(pattern);
    const fs::path fresh = temp / "new";
    const fs::path old = temp / "old";
    auto dropTemp = [&] { fs::remove_all(temp, ec); };
    for (const auto& [path, bytes] : files.files) {
        const fs::path file = fresh / path;
        std::string why;
        fs::create_directories(file.parent_path(), ec);
        if (ec || !WriteBytes(file, bytes, &why)) {
            dropTemp();
            removeMadeDirs();
            return fail("cannot write \"" + path + "\": " + (ec ? ec.message() : why));
        }
    }

    // Then each into place; an old file is kept aside until all are in.
    std::vector<Placed> placed;
    auto undo = [&] {
        // Newest first: the new file goes, then the old one returns from its backup. The temporary
        // folder holds the backups and so is dropped after this loop; the made folders come last,
        // as they can go only once empty.
        for (auto it = placed.rbegin(); it != placed.rend(); ++it) {
            fs::remove(it->target, ec);
            if (!it->backup.empty())
                fs::rename(it->backup, it->target, ec);
        }
        dropTemp();
        removeMadeDirs();
    };
    for (const auto& [path, bytes] : files.files) {
        const fs::path target = out / path;
        Placed p{target, {}};
        if (!makeDirs(target.parent_path())) {
            undo();
            return fail("cannot make the folder of \"" + path + "\"");
        }
        // symlink_status looks at the link itself: a link standing at the target is moved aside
        // like a file, even when it points to a folder or to nothing.
        if (fs::exists(fs::symlink_status(target, ec))) {
            if (fs::is_directory(fs::symlink_status(target, ec))) {
                undo();
                return fail("\"" + path + "\" is a folder");
            }
            p.backup = old / path;
            fs::create_directories(p.backup.parent_path(), ec);
            // The comma expression runs the rename only if the backup folder was made, then tests
            // ec again for the rename.
            if (ec || (fs::rename(target, p.backup, ec), ec)) {
                undo();
                return fail("cannot move the old \"" + path + "\" aside");
            }
        }
        fs::rename(fresh / path, target, ec);
        if (ec) {
            // This file is not in placed yet, so undo would not bring it back. It is restored
            // here, before undo deletes the temporary folder with the backup in it.
            if (!p.backup.empty())
                fs::rename(p.backup, target, ec);
            undo();
            return fail("cannot move \"" + path + "\" into place");
        }
        placed.push_back(std::move(p));
    }
    // The old files go for good with the temporary folder, so this waits until the last new file
    // is in place.
    dropTemp();
    return true;
}

}  // namespace content
