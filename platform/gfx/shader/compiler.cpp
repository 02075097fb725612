// The compile: front end, registers, blob.
#include "platform/gfx/shader/compiler.h"

#include <string>
#include <utility>

#include "platform/gfx/shader/blob.h"
#include "platform/gfx/shader/lower.h"
#include "platform/gfx/shader/registers.h"

namespace plat::gfx::shader {

namespace {

// The values that carry something, each in the register of its place in the
// list.
std::vector<SignatureEntry> compilerSignature(const std::vector<SignatureElement>& elements) {
    std::vector<SignatureEntry> out;
    for (const SignatureElement& e : elements) {
        // A skipped element uses up no register: if the second of three carries nothing, the third
        // gets register 1.
        if (e.carriesNothing)
            continue;
        SignatureEntry s;
        s.usage = e.semantic.usage;
        s.index = e.semantic.index;
        // Sets one bit per component, from the lowest up: 3 components give 7.
        s.mask = uint8_t((1u << e.components) - 1);
        s.reg = uint8_t(out.size());
        out.push_back(s);
    }
    return out;
}

}  // namespace

// Returns the first exact match, or null. The pointer leads into the table's own entries, so it
// must not outlive them.
const ConstantDesc* ConstantTable::find(std::string_view name) const {
    for (const ConstantDesc& d : entries_)
        if (d.name == name)
            return &d;
    return nullptr;
}

const ConstantDesc& ConstantTable::at(size_t i) const {
    // One shared default entry, so an index past the end still yields a valid reference.
    static const ConstantDesc kNone{};
    return i < entries_.size() ? entries_[i] : kNone;
}

Result compile(const char* text, size_t length, std::span<const Define> defines,
               IncludeHandler* includes, std::string_view entry, std::string_view profile,
               uint32_t flags, CompileOutput* out, std::string_view sourceName) {
    if (!out)
        return kInvalidCall;
    *out = CompileOutput{};
    // Null text is accepted with a length of 0 and compiled as an empty source.
    if (!text && length != 0)
        return kInvalidCall;

    Source source;
    source.text = std::string_view(text ? text : "", length);
    source.name = sourceName;
    source.defines = defines.data();
    source.defineCount = defines.size();
    source.includes = includes;
    Messages messages;
    std::unique_ptr<Program> program = analyse(source, entry, profile, &messages);
    // Each later stage runs only while `ok` holds, so none of them sees a null program or the
    // results of a failed stage.
    bool ok = program != nullptr;
    // Counts elements that carry nothing too, so the signatures built below can't exceed the limit
    // readBlob applies.
    if (ok && (program->inputs.size() > kBlobMaxSignature ||
               program->outputs.size() > kBlobMaxSignature)) {
        messages.error(program->entry->pos,
                       "more than " + std::to_string(kBlobMaxSignature) + " inputs or outputs");
        ok = false;
    }
    RegisterMap registers;
    std::vector<ConstantDesc> table;
    ok = ok && allocateRegisters(*program, &messages, &registers, &table);
    BlobContents blob;
    ok = ok && lowerProgram(*program, registers, &messages, &blob.literals, &blob.code);
    if (ok) {
        blob.stage = program->stage;
        blob.profile = program->profile;
        blob.flags = flags;
        blob.inputs = compilerSignature(program->inputs);
        blob.outputs = compilerSignature(program->outputs);
        // Copied, not moved, because the table is handed to the output after the blob is written.
        blob.constants = table;
        // The code must pass the checks every blob is read with.
        if (!vm::checkCode(blob)) {
            messages.error(program->entry->pos, "internal error: the compiled code is unsound");
            ok = false;
        }
    }
    if (ok) {
        out->code = writeBlob(blob);
        out->constants = ConstantTable(std::move(table));
    }
    // Filled in on success as well as on failure.
    out->messages = messages.text();
    // A written blob holds at least its header, so empty code means that some stage failed.
    return out->code.empty() ? kFail : kOk;
}

Result getConstantTable(const void* code, size_t size, ConstantTable* out) {
    if (!out)
        return kInvalidCall;
    *out = ConstantTable{};
    BlobContents blob;
    // By now `out` has been reset, so a refused blob leaves an empty table.
    if (!readBlob(code, size, &blob))
        return kInvalidCall;
    *out = ConstantTable(std::move(blob.constants));
    return kOk;
}

}  // namespace plat::gfx::shader
