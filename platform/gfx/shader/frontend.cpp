// The front end's entry points: preprocessing alone, and the whole analysis.
#include <string>

#include "platform/gfx/shader/sema.h"

namespace plat::gfx::shader {

// Runs the preprocessor alone for preprocessToText, or for analyse the whole chain: profile,
// preprocessing, parsing, then Checker::finishProgram. Both report through the caller's messages.
// The text form joins tokens with single spaces, dropping the layout, and is filled even when
// preprocessing fails.
bool preprocessToText(const Source& source, std::string* out, Messages* messages) {
    detail::Preprocessor pp(source, messages);
    std::vector<detail::Token> tokens;
    const bool ok = pp.run(&tokens);
    out->clear();
    for (const detail::Token& t : tokens) {
        if (t.kind == detail::Tk::End)
            break;
        if (!out->empty())
            *out += ' ';
        out->append(t.text);
    }
    return ok;
}

std::unique_ptr<Program> analyse(const Source& source, std::string_view entry,
                                 std::string_view profile, Messages* messages) {
    const int before = messages->errors();
    // The index the source gets once it is added to the file list, so it must be read before the
    // preprocessor runs.
    const uint16_t mainFile = uint16_t(messages->files().size());
    Profile p;
    if (!parseProfile(profile.data(), profile.size(), &p)) {
        // No preprocessor has run yet, so the file is added here for the message to refer to.
        messages->addFile(source.name);
        messages->error(SourcePos{1, 1, mainFile},
                        "unknown profile '" + std::string(profile.substr(0, 16)) + "'");
        return nullptr;
    }
    auto program = std::make_unique<Program>();
    program->profile = p;
    program->stage = profileStage(p);
    detail::Preprocessor pp(source, messages);
    std::vector<detail::Token> tokens;
    if (!pp.run(&tokens))
        return nullptr;
    detail::Checker checker(program.get(), messages);
    checker.mainFile = mainFile;
    detail::parseProgram(tokens, checker);
    // Errors found while parsing end the analysis early; warnings do not.
    if (messages->errors() == before)
        checker.finishProgram(entry);
    program->files = messages->files();
    if (messages->errors() != before)
        return nullptr;
    return program;
}

}  // namespace plat::gfx::shader
