/*
 * Compiles script texts one after another into a fixed 64 KB arena by advancing a shared cursor,
 * which only a reset moves back.
 */
#include "game/characters/tests/charscript.h"

#include "davade/qofile/qofpar.h"
#include "dovidaz/ai/AIScript.h"
#include "dovidaz/ai/AISys.h"

#include <cstdint>
#include <cstring>

namespace {

alignas(16) uint8_t CharScript_arena[64 * 1024];
uintptr_t CharScript_cursor = 0;

}  // namespace

void CharScript_Reset() {
    AIScriptResetForTests();
    // Rewinds without clearing, so later compiles overwrite earlier scripts; drop old script
    // pointers first.
    CharScript_cursor = reinterpret_cast<uintptr_t>(CharScript_arena);
}

AIScript* CharScript_Compile(const char* name, const char* text, AISys* sys) {
    // A zero cursor means no reset has run yet, so the first compile does it.
    if (!CharScript_cursor)
        CharScript_Reset();
    const uintptr_t end = reinterpret_cast<uintptr_t>(CharScript_arena) + sizeof CharScript_arena;
    auto* script =
        static_cast<AIScript*>(AIScript_ArenaTake(&CharScript_cursor, end, sizeof(AIScript)));
    if (!script)
        return nullptr;
    script->name = AIScript_ArenaText(&CharScript_cursor, end, name);
    QoFPar* parser = QoFParOpenText(name, text, int32_t(std::strlen(text)));
    // The arena space already taken stays used until the next reset.
    if (!parser)
        return nullptr;
    AIScript_CompileBody(&CharScript_cursor, end, parser, script);
    QoFParClose(parser);
    AIScript_ResolveTargets(script);
    // With a null sys the script is compiled but left unlisted.
    if (sys) {
        script->flags |= kAIScriptLevel;
        AIScriptList_Append(&sys->levelScripts, script);
    }
    return script;
}

const char* CharScript_State(const AIScriptInst& instance) {
    return instance.state && instance.state->name ? instance.state->name : "";
}
