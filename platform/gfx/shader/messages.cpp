// Messages of a shader compile.
#include <string>

#include "platform/gfx/shader/frontend.h"

namespace plat::gfx::shader {

uint16_t Messages::addFile(std::string_view name) {
    if (files_.size() >= 0xFFFF)
        return uint16_t(files_.size() - 1);
    // Names come from #include lines: keep each message on one line.
    std::string clean(name.substr(0, 256));
    for (char& c : clean)
        if (c < 32 || c == 127)
            c = '?';
    files_.push_back(std::move(clean));
    return uint16_t(files_.size() - 1);
}

void Messages::report(Severity s, const SourcePos& pos, std::string_view text) {
    if (s == Severity::Error) {
        // Every error counts; only the first kMaxErrors are written.
        if (++errors_ > kMaxErrors)
            return;
    } else {
        if (warnings_ >= kMaxWarnings)
            return;
        ++warnings_;
    }
    text_ += pos.file < files_.size() ? files_[pos.file] : std::string("memory");
    text_ += '(';
    text_ += std::to_string(pos.line);
    text_ += ',';
    text_ += std::to_string(pos.column);
    text_ += s == Severity::Error ? "): error: " : "): warning: ";
    text_.append(text);
    text_ += '\n';
}

}  // namespace plat::gfx::shader
