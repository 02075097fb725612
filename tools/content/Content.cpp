#include "tools/content/Content.h"

namespace content {

std::string Error::Text() const {
    return at.file + ":" + std::to_string(at.line) + ": " + reason;
}

bool Files::Put(const std::string& path, std::vector<uint8_t> bytes, const Where& at, Error* error) {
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

BlockBuilder FindBuilder(const std::string&) { return nullptr; }

bool ParseFile(const std::string& path, std::vector<Block>*, Error* error) {
    if (error)
        *error = {{path, 0}, "cannot read the file"};
    return false;
}

bool ParseText(const std::string& fileName, const std::string&, std::vector<Block>*, Error* error) {
    if (error)
        *error = {{fileName, 0}, "not read yet"};
    return false;
}

bool BuildAll(const std::vector<Block>& blocks, Files*, Error* error) {
    if (!blocks.empty() && error)
        *error = {blocks.front().at, "no builder yet"};
    return blocks.empty();
}

bool WriteAll(const Files&, const std::string&, Error*) { return true; }

}  // namespace content
