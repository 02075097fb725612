// The "text" block kind: a keyword file of the game written as it stands.
// Each line of the block becomes one line of the file, its keyword and words
// joined by single spaces; the block's name is the file's path below the data
// folder. Comments stay in the description.
#include "tools/content/Builders.h"

namespace content {

bool BuildText(const Block& block, Files& files, Error* error) {
    std::string text;
    for (const Line& line : block.lines) {
        text += line.keyword;
        for (const std::string& word : line.words)
            text += ' ' + word;
        text += '\n';
    }
    return files.PutText(block.name, text, block.at, error);
}

}  // namespace content
