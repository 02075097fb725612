// The checks that end a compile: the entry and its signature, what it
// reaches, recursion, and the operations its stage and profile allow.
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "platform/gfx/shader/sema.h"

namespace plat::gfx::shader::detail {

namespace {

// Finds the entry function, walks calls and uses from it to mark what the program needs, then
// applies the rules of its stage and profile to that part alone. Checker::finishProgram drives the
// work from the functionUses_ and staticUses_ records, which must be complete before it is called.
// For the signature it hands each parameter and the return value to checkSignature, which opens
// structures down to single values and passes those to addSignature, where entryAllowed decides on
// the semantic. Problems are added to the shared messages, and most checks carry on after one so
// that a single run can report several.
enum class EntryAllow : uint8_t { Refused, Ok, Nothing };

// Nothing means that the semantic is accepted but carries no value. Because of it, a structure
// with Position and TexCoord members can be both a vertex program's output and a pixel program's
// input: Position is Ok in the first role and Nothing in the second. Vertex inputs take every
// usage except VPos and VFace.
EntryAllow entryAllowed(Stage stage, bool output, Usage u) {
    if (stage == Stage::Vertex && !output)
        return (u == Usage::VPos || u == Usage::VFace) ? EntryAllow::Refused : EntryAllow::Ok;
    if (stage == Stage::Vertex) {
        if (u == Usage::Position || u == Usage::Color || u == Usage::TexCoord || u == Usage::Fog ||
            u == Usage::PSize)
            return EntryAllow::Ok;
        return (u == Usage::VPos || u == Usage::VFace) ? EntryAllow::Nothing : EntryAllow::Refused;
    }
    if (!output) {
        if (u == Usage::Color || u == Usage::TexCoord || u == Usage::Fog || u == Usage::VPos ||
            u == Usage::VFace)
            return EntryAllow::Ok;
        return u == Usage::Position ? EntryAllow::Nothing : EntryAllow::Refused;
    }
    return (u == Usage::Color || u == Usage::Depth) ? EntryAllow::Ok : EntryAllow::Refused;
}

std::string entrySemanticName(const Semantic& s) {
    std::string n = usageName(s.usage);
    // The usages listed here are named without their number in messages; the others show it even
    // when it is 0.
    const bool indexed = s.usage != Usage::PositionT && s.usage != Usage::Fog &&
                         s.usage != Usage::PSize && s.usage != Usage::VPos &&
                         s.usage != Usage::VFace && s.usage != Usage::Depth;
    if (indexed)
        n += std::to_string(s.index);
    return "'" + n + "'";
}

}  // namespace

// Takes one scalar or vector that has a semantic. A refused semantic or a duplicate is reported
// and not listed; a wrong profile or component count is reported but the value is still listed, so
// a later use of the same semantic is also caught.
void Checker::addSignature(const Type& t, const Semantic& sem, bool output, int param,
                           const std::vector<uint8_t>& path, const SourcePos& pos,
                           const std::string& what) {
    const Stage stage = program_->stage;
    const EntryAllow allow = entryAllowed(stage, output, sem.usage);
    const std::string name = entrySemanticName(sem);
    if (allow == EntryAllow::Refused) {
        messages_->error(pos, name + " (" + what + ") is not " +
                                  (output ? "an output" : "an input") + " of a " +
                                  (stage == Stage::Vertex ? "vertex" : "pixel") + " program");
        return;
    }
    // Testing for Ok matters here: a vertex program may list VPos or VFace among its outputs as
    // Nothing, and must not be told to use a pixel profile.
    if (allow == EntryAllow::Ok && (sem.usage == Usage::VPos || sem.usage == Usage::VFace) &&
        program_->profile != Profile::Ps30)
        messages_->error(pos, name + " needs profile ps_3_0");
    if (allow == EntryAllow::Ok && sem.usage == Usage::Depth && output &&
        (program_->profile == Profile::Ps11 || program_->profile == Profile::Ps14))
        messages_->error(pos, name + " needs profile ps_2_0 or later");
    // These usages hold one number, so a float4 with Fog is an error. VPos is not among them and
    // may be a vector.
    const bool single = sem.usage == Usage::VFace || sem.usage == Usage::Depth ||
                        sem.usage == Usage::Fog || sem.usage == Usage::PSize;
    if (single && t.components() != 1)
        messages_->error(pos, name + " takes one value, not " + quoted(typeName(t)));
    SignatureElement e;
    e.semantic = sem;
    e.base = t.base;
    e.components = uint8_t(t.components());
    e.carriesNothing = allow == EntryAllow::Nothing;
    e.param = int16_t(param);
    e.pathLength = uint8_t(path.size());
    for (size_t k = 0; k < path.size() && k < 8; ++k)
        e.path[k] = path[k];
    std::vector<SignatureElement>& list = output ? program_->outputs : program_->inputs;
    // Inputs and outputs are separate lists, so the same semantic may appear once in each. Usage
    // and index must both match to clash: TexCoord 0 and TexCoord 1 can stand side by side. Values
    // that carry nothing take part too.
    for (const SignatureElement& o : list)
        if (o.semantic.usage == sem.usage && o.semantic.index == sem.index) {
            messages_->error(pos, name + " is used twice among the " +
                                      std::string(output ? "outputs" : "inputs"));
            return;
        }
    list.push_back(e);
}

// Walks a type down to its single values. path holds the member positions from the parameter to
// the current type and is shared by the whole recursion, while what is the wording that messages
// use for the current place.
void Checker::checkSignature(const Type& t, const Semantic& sem, bool hasSemantic, bool output,
                             int param, std::vector<uint8_t>& path, const SourcePos& pos,
                             const std::string& what, int depth) {
    // An error type gets no further message here.
    if (t.isError())
        return;
    if (t.isStruct()) {
        if (hasSemantic) {
            messages_->error(pos, what + " is a structure: its members carry the semantics");
            return;
        }
        // Bounds the recursion; anything nested deeper is passed over without a message.
        if (depth >= kMaxStructDepth)
            return;
        const StructDecl* s = t.structDecl;
        for (size_t m = 0; m < s->members.size(); ++m) {
            const StructMember& mem = s->members[m];
            // Every push is matched by the pop after the call, so path is back to its old content
            // for the next member. Member 2 that is itself a structure gives its member 0 the path
            // 2, 0, which addSignature copies.
            path.push_back(uint8_t(m));
            checkSignature(mem.type, mem.semantic, mem.semantic.usage != Usage::None, output, param,
                           path, mem.pos, "member " + quoted(mem.name) + " of " + quoted(s->name),
                           depth + 1);
            path.pop_back();
        }
        return;
    }
    if (t.isArray()) {
        messages_->error(pos, what + " cannot be an array");
        return;
    }
    if (!hasSemantic) {
        messages_->error(pos, what + " has no semantic");
        return;
    }
    if (!t.isNumeric() || t.shape == Shape::Matrix) {
        messages_->error(pos, what + " must be a scalar or a vector to have a semantic");
        return;
    }
    addSignature(t, sem, output, param, path, pos, what);
}

// Returns true when it added no errors. The count is compared with its value at the start, so
// errors already in messages do not matter. If the entry is missing, ambiguous or without a body
// it stops at once, since the remaining steps all start from it.
bool Checker::finishProgram(std::string_view entryName) {
    const int before = messages_->errors();
    // A missing entry has no declaration to point at, so the message goes to the start of the main
    // file.
    const SourcePos top{1, 1, mainFile};
    FunctionDecl* entry = nullptr;
    int count = 0;
    for (FunctionDecl* f : program_->functions)
        if (f->name == entryName) {
            ++count;
            entry = f;
        }
    if (count == 0) {
        messages_->error(top, "entry point " + quoted(entryName) + " not found");
        return false;
    }
    if (count > 1) {
        messages_->error(entry->pos, "entry point " + quoted(entryName) + " is overloaded");
        return false;
    }
    if (!entry->body) {
        messages_->error(entry->pos, "entry point " + quoted(entryName) + " has no body");
        return false;
    }
    program_->entry = entry;

    // What the entry reaches: functions through calls, globals through uses,
    // and what the initial values of the statics reached use in turn.
    std::unordered_map<const FunctionDecl*, int> state;  // 1 on the call stack, 2 done
    std::vector<const FunctionDecl*> reachedFunctions;
    std::vector<const VarDecl*> reachedStatics;
    std::unordered_set<const VarDecl*> reachedGlobals;
    std::vector<const FunctionDecl*> roots{entry};
    struct Frame {
        const FunctionDecl* f;
        size_t next;
    };
    // Marks the globals of one use record. Each global passes the insert once, so statics whose
    // initial values lead back to each other still come to an end. For a static, the functions its
    // initial value calls become new roots.
    auto useGlobals = [&](const Uses& u) {
        for (const VarDecl* g : u.globals) {
            if (!reachedGlobals.insert(g).second)
                continue;
            if (g->storage != Storage::Static)
                continue;
            reachedStatics.push_back(g);
            const Uses& su = staticUses_[g];
            for (const FunctionDecl* c : su.callees)
                roots.push_back(c);
        }
    };
    // Positions in three lists that grow while they are scanned. Indexes stay valid when a vector
    // reallocates, where iterators would not.
    size_t rootScan = 0, functionScan = 0, staticScan = 0;
    // Repeats until no root is left. Say main reads static s, whose initial value calls f, and f
    // reads global g. The first round walks main, finds s and adds f as a root; the second walks f
    // and finds g; then the loop ends.
    for (;;) {
        while (rootScan < roots.size()) {
            const FunctionDecl* root = roots[rootScan++];
            if (state[root] != 0)
                continue;
            // Depth-first walk with its own stack, so long call chains do not use up the native
            // one. Each frame remembers which callee comes next.
            std::vector<Frame> stack{{root, 0}};
            state[root] = 1;
            reachedFunctions.push_back(root);
            while (!stack.empty()) {
                const FunctionDecl* f = stack.back().f;
                const Uses& u = functionUses_[f];
                if (stack.back().next < u.callees.size()) {
                    const FunctionDecl* g = u.callees[stack.back().next++];
                    // A function not seen before reads as 0, because the map creates missing
                    // values as zero. State 1 means the callee is still being walked, so the call
                    // closes a cycle: with f calling g and g calling f, the error lands on f.
                    // State 2 is a function shared by several callers, which is fine and is not
                    // walked again.
                    const int s = state[g];
                    if (s == 1) {
                        messages_->error(g->pos, "function " + quoted(g->name) +
                                                     " calls itself; recursion is not supported");
                    } else if (s == 0) {
                        state[g] = 1;
                        reachedFunctions.push_back(g);
                        stack.push_back(Frame{g, 0});
                    }
                } else {
                    state[f] = 2;
                    stack.pop_back();
                }
            }
        }
        while (functionScan < reachedFunctions.size())
            useGlobals(functionUses_[reachedFunctions[functionScan++]]);
        while (staticScan < reachedStatics.size())
            useGlobals(staticUses_[reachedStatics[staticScan++]]);
        if (rootScan >= roots.size())
            break;
    }

    std::vector<const Uses*> reachedUses;
    for (const FunctionDecl* f : reachedFunctions) {
        // The walk keeps const pointers, but the flag has to be set on the declaration itself. The
        // entry is the first root and so is marked as well.
        const_cast<FunctionDecl*>(f)->reachable = true;
        // A declaration without a body is an error only if something reached calls it.
        if (!f->body)
            messages_->error(f->pos,
                             "function " + quoted(f->name) + " is declared but has no body");
        reachedUses.push_back(&functionUses_[f]);
    }
    for (const VarDecl* v : reachedStatics)
        reachedUses.push_back(&staticUses_[v]);
    for (VarDecl* g : program_->globals)
        g->reachable = reachedGlobals.count(g) != 0;

    // Operations of one stage or profile, in the code reached.
    const Profile profile = program_->profile;
    const Stage stage = program_->stage;
    // Uses in functions or statics that the entry does not reach are not looked at, so a helper
    // meant for the other stage may stay in the same text.
    for (const Uses* u : reachedUses)
        for (const StageUse& s : u->stageUses) {
            const std::string what = quoted(s.what);
            switch (s.need) {
                case Need::PixelStage:
                    if (stage != Stage::Pixel)
                        messages_->error(s.pos, what + " is only available in pixel programs");
                    break;
                case Need::Derivatives:
                    // The stage is tested first, so a vertex program gets one message here and not
                    // a second one about the profile.
                    if (stage != Stage::Pixel)
                        messages_->error(s.pos, what + " is only available in pixel programs");
                    else if (profile != Profile::Ps2a && profile != Profile::Ps30)
                        messages_->error(s.pos, what + " needs profile ps_2_a or ps_3_0");
                    break;
                case Need::Model3:
                    if (profile != Profile::Vs30 && profile != Profile::Ps30)
                        messages_->error(s.pos, what + " needs profile vs_3_0 or ps_3_0");
                    break;
            }
        }

    // The signature.
    std::vector<uint8_t> path;
    for (size_t i = 0; i < entry->params.size(); ++i) {
        VarDecl* p = entry->params[i];
        // A sampler parameter counts as a uniform even without the keyword. This has to come
        // before the test below and before the uniform list is built, as both go by the storage.
        if (p->type.element().isSampler())
            p->storage = Storage::Uniform;
        // Uniform parameters are not part of the signature, so they need no semantic. They are
        // marked reachable without looking at whether the body reads them.
        if (p->storage == Storage::Uniform) {
            p->reachable = true;
            if (p->type.element().base == Base::Struct)
                messages_->error(p->pos, "uniforms of structure type are not supported");
            else if (!bindingFits(p->type, p->binding.set))
                messages_->error(p->pos, "register binding does not suit " +
                                             quoted(typeName(p->type)) + " " + quoted(p->name));
            continue;
        }
        if (p->dir == ParamDir::InOut) {
            messages_->error(p->pos, "entry parameter " + quoted(p->name) + " cannot be inout");
            continue;
        }
        path.clear();
        checkSignature(p->type, p->semantic, p->semantic.usage != Usage::None,
                       p->dir == ParamDir::Out, int(i), path, p->pos,
                       "parameter " + quoted(p->name), 0);
    }
    if (!entry->returnType.isVoid()) {
        path.clear();
        // Parameter number -1 marks the return value, which is always an output.
        checkSignature(entry->returnType, entry->returnSemantic,
                       entry->returnSemantic.usage != Usage::None, true, -1, path, entry->pos,
                       "the return value of " + quoted(entry->name), 0);
    }
    // Skipped after any error, since the position output may be missing just because it was
    // rejected above. POSITION1 alone does not satisfy the rule; the index must be 0.
    if (stage == Stage::Vertex && messages_->errors() == before) {
        bool position = false;
        for (const SignatureElement& o : program_->outputs)
            position = position || (o.semantic.usage == Usage::Position && o.semantic.index == 0);
        if (!position)
            messages_->error(entry->pos,
                             "vertex program " + quoted(entry->name) + " does not output POSITION");
    }

    // Reached globals go in first, in declaration order, and the entry's uniform parameters
    // follow. This is the order the constant table promises.
    for (const VarDecl* g : program_->globals) {
        if (g->reachable && g->storage == Storage::Uniform)
            program_->uniforms.push_back(g);
        if (g->reachable && g->storage == Storage::Static)
            program_->statics.push_back(g);
    }
    for (const VarDecl* p : entry->params)
        if (p->storage == Storage::Uniform)
            program_->uniforms.push_back(p);
    return messages_->errors() == before;
}

}  // namespace plat::gfx::shader::detail
