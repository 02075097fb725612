// libFuzzer target for the AI script texts (".scp"): the bytes, cut at 0xFF
// bytes, are up to three scripts, "Guard" and "Helper" of the level and the
// global "default", compiled into a small arena with the script kit's
// game conditions and actions (game/ai's own are not in this library), then
// derived and linked as the loader does. The arena cursor stays inside the
// arena, and every state and line keeps its name and words.
// Built by tools/fuzz.sh with clang; not part of the normal build.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "dovidaz/ai/AIPlugs.h"
#include "dovidaz/ai/AIScript.h"
#include "dovidaz/ai/AISys.h"
#include "dovidaz/ai/tests/scriptkit.h"

namespace {

void ScriptcompileFuzzCheck(const AIScript* script) {
    if (!script)
        return;
    for (const AIScriptState* state = script->states.head; state; state = state->next) {
        if (!state->name)
            __builtin_trap();
        for (const AIScriptAction* action = state->actions.head; action; action = action->next)
            for (int32_t i = 0; i < action->count; ++i)
                if (!action->words || !action->words[i])
                    __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x10000)
        return 0;
    AIPlugsResetForTests();
    ScriptKit_Reset();
    static const char* const kNames[3] = {"Guard", "Helper", "default"};
    AISys* sys = new AISys;
    AIScript* scripts[3] = {};
    size_t at = 0;
    for (int32_t i = 0; i < 3 && at <= size; ++i) {
        const auto* cut = static_cast<const uint8_t*>(std::memchr(data + at, 0xFF, size - at));
        const size_t stop = cut ? size_t(cut - data) : size;
        // The compiler reads a terminated text: cut at a 0 byte as a file's text would be.
        const std::string text(reinterpret_cast<const char*>(data + at), stop - at);
        scripts[i] = ScriptKit_Compile(kNames[i], text.c_str(), i < 2 ? sys : nullptr);
        at = stop + 1;
    }
    AIScript_ResolveDeriveAll(sys, ScriptKit_Cursor(), ScriptKit_End());
    AIScript_LinkAll(sys);
    if (*ScriptKit_Cursor() > ScriptKit_End())
        __builtin_trap();
    for (const AIScript* script : scripts)
        ScriptcompileFuzzCheck(script);
    delete sys;
    ScriptKit_Reset();
    AIPlugsResetForTests();
    return 0;
}
