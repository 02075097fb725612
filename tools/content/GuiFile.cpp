// The "gui" block kind: a GUI file of the game (a text tree) written from
// the block's lines. The file starts "FileVersion 44.0"; every line follows
// as it stands, its keyword and words joined by single spaces, except that
// "include <file>" is written "#include <file>" (a '#' would start a comment
// in the description). Inside the block "begin <keyword>" and "end" nest, so
// the block ends at the "end" that closes it; each begin must have its end
// and the file holds one outermost block. The block's name is the file's
// path below the data folder.
#include "tools/content/Builders.h"

namespace content {

bool BuildGui(const Block& block, Files& files, Error* error) {
    std::string text = "FileVersion 44.0\n";
    int32_t depth = 0;
    int32_t outermost = 0;
    for (const Line& line : block.lines) {
        if (line.keyword == "begin") {
            if (line.words.size() != 1) {
                if (error)
                    *error = {line.at, "\"begin\" in a gui block takes one keyword"};
                return false;
            }
            if (depth == 0 && ++outermost > 1) {
                if (error)
                    *error = {line.at, "a second outermost block in a gui file"};
                return false;
            }
            ++depth;
        } else if (line.keyword == "end") {
            --depth;
        } else if (depth == 0) {
            if (error)
                *error = {line.at, "\"" + line.keyword + "\" outside the gui file's blocks"};
            return false;
        }
        std::string out = line.keyword == "include" ? "#include" : line.keyword;
        for (const std::string& word : line.words)
            out += ' ' + word;
        text += std::string(size_t(depth > 0 ? depth - (line.keyword == "begin") : 0) * 2, ' ');
        text += out + '\n';
    }
    if (depth != 0 || outermost == 0) {
        if (error)
            *error = {block.at, outermost == 0 ? "a gui block without a block"
                                               : "a \"begin\" without its \"end\" in a gui block"};
        return false;
    }
    return files.PutText(block.name, text, block.at, error);
}

}  // namespace content
