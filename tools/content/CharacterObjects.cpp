/*
 * Turns character descriptions into the bytes of anim set, definition and project files by
 * creating live character-system objects and having the class editor serialise them. A session
 * carves two memory pools and fills the global registries, and its end resets them. Each file
 * follows the same cycle: create the objects, call Write, delete them. Write stores what is alive
 * at that moment, so the deletion between two writes keeps one file's objects out of the next.
 */
#include "tools/content/CharacterObjects.h"

#include <memory>

#include "davade/qocore/qolisttemplate.h"
#include "davade/qofile/qofile.h"
#include "davade/qofile/qomemfile.h"
#include "dovidaz/Editor/ClassEditor.h"
#include "dovidaz/Memory/FrameworkMemory.h"
#include "dovidaz/Memory/MemoryManager.h"
#include "dovidaz/Serialise/EdClassRegistry.h"
#include "dovidaz/Serialise/EdStream.h"
#include "dovidaz/Serialise/TreeParser.h"
#include "dovidaz/Support/Misc/NameTable.h"
#include "dovidaz/Support/Misc/StringMemory.h"
#include "dovidaz/charsys/CharAnimSet.h"
#include "dovidaz/charsys/CharDef.h"
#include "dovidaz/charsys/CharSysClasses.h"
#include "dovidaz/charsys/CharSysModule.h"
#include "dovidaz/charsys/CharSysProject.h"
#include "game/characters/CharAnimUpdate.h"
#include "game/characters/GameAnimData.h"
#include "tools/content/Character.h"

namespace content {

namespace {

// The animation archive kind of this platform: its bit marks an entry's
// animation file as packed in the set's archive.
constexpr uint8_t kCharObjAnimPakBit = uint8_t(1u << kCharacterAnimPakKind);

std::string CharObjAction(const std::string& motion) {
    std::string a = motion;
    if (!a.empty())
        a[0] = char(a[0] - 'a' + 'A');
    return a;
}

}  // namespace

// Everything is let go of again at the end through the modules' own reset
// functions, the only way they have to forget their state.
struct CharacterObjectSession::State {
    // Both pools are carved first, because the string, name and list-node stores set up next draw
    // on the framework pool. A failure before the class editor is ready leaves ok false and skips
    // the class registration, but the destructor still runs its resets.
    State() : framework("content tool"), charSys("content tool: characters") {
        ok = Carve(&framework, &frameworkBlock, kRegion) && Carve(&charSys, &charSysBlock, kRegion);
        if (!ok)
            return;
        g_frameworkPool = &framework;
        CMListBase::SetDefaultNodePool(&framework);
        SetStringMemoryManager(&framework);
        ok = NameTable_Init(&framework, 64);
        CharSysModuleResetForTests();
        CharSys_SetMemory(&charSys);
        tables.reset(new uint8_t[kTables]);
        uintptr_t t = reinterpret_cast<uintptr_t>(tables.get());
        ok = ok && g_classEditor.Init(&t, t + kTables, 0);
        if (ok)
            CharSys_RegisterClasses(&g_edClassRegistry);
        // The entries carry the game's facts of their animations.
        ok = ok && GameAnimData_Install(&g_edClassRegistry) != nullptr;
    }
    // The body runs before the members are destroyed, so these resets still find the pools and
    // their blocks in place.
    ~State() {
        CharSysProjectResetForTests();
        GameAnimDataResetForTests();
        CharSysClassesResetForTests();
        EdClassRegistryResetForTests();
        CharSysModuleResetForTests();
        TreeParserResetForTests();
        FrameworkMemoryResetForTests();  // also the string memory, node pool and name table
    }
    State(const State&) = delete;
    State& operator=(const State&) = delete;

    std::vector<uint8_t> Write() {
        std::vector<uint8_t> space(kFileCapacity);
        const int32_t handle = QoMemFileOpen(space.data(), int32_t(space.size()), 1);
        if (!handle)
            return {};
        EdFileOutputStream out;
        out.Open(handle);
        const bool written = g_classEditor.Serialise(&out, nullptr) != 0;
        out.Close();
        const int64_t size = QoFileTell(handle);
        QoFileClose(handle);
        // A position at the very end of the buffer counts as failure, since a file that just fits
        // cannot be told from one cut off there: of 0x40000 (262144) bytes at most 262143 are
        // accepted.
        if (!written || size <= 0 || size >= int64_t(space.size()))
            return {};
        space.resize(size_t(size));
        return space;
    }

    bool ok = false;

private:
    static constexpr uint32_t kRegion = 0x200000;
    static constexpr uintptr_t kTables = 0x20000;
    static constexpr size_t kFileCapacity = 0x40000;

    // Allocates the block and lets the pool carve its region from that address range. The pool
    // works inside the block, so the caller must keep the block as long as the pool is used.
    static bool Carve(MemoryManager* pool, std::unique_ptr<uint8_t[]>* block, uint32_t region) {
        block->reset(new uint8_t[region]);
        uintptr_t cursor = reinterpret_cast<uintptr_t>(block->get());
        uintptr_t end = cursor + region;
        if (!pool->CarveRegion(&cursor, &end, region - 16))
            return false;
        pool->Init();
        return true;
    }

    // The blocks outlive the pools carved from them.
    std::unique_ptr<uint8_t[]> frameworkBlock;
    std::unique_ptr<uint8_t[]> charSysBlock;
    std::unique_ptr<uint8_t[]> tables;
    MemoryManager framework;
    MemoryManager charSys;
};

CharacterObjectSession::CharacterObjectSession() : state(new State) {}

// Defaulted here and not in the class, since unique_ptr needs the complete State to delete it.
CharacterObjectSession::~CharacterObjectSession() = default;

bool CharacterObjectSession::Ok() const { return state->ok; }

std::vector<uint8_t> CharacterObjectSession::Write() { return state->Write(); }

namespace {

// The character's own anim set: one entry per animation, its file loose
// beside the set.
bool MakeCharacterAnimSet(CharacterObjectSession& session, const CharacterDesc& d,
                          const std::string& setName, CharacterObjectFiles* out,
                          std::string* reason) {
    CharAnimSetParams setParams;
    setParams.name = CharSysStrDup(setName.c_str());
    setParams.folder = CharSysStrDup(d.folder.c_str());
    auto* set = static_cast<CharAnimSet*>(CharAnimSetHelper::Instance()->CreateObject(
        &setParams, 4, kCharSysCreateByCode, nullptr, nullptr));
    if (!set) {
        *reason = "the anim set could not be made";
        return false;
    }
    for (const CharacterAnim& a : d.anims) {
        CharAnimEntryParams params;
        const std::string action = CharObjAction(a.name);
        const std::string file = d.name + "_" + a.name;
        params.action = CharSysStrDup(action.c_str());
        params.animFile = CharSysStrDup(file.c_str());
        auto* entry = static_cast<CharAnimEntry*>(CharAnimEntryHelper::Instance()->CreateObject(
            &params, 4, kCharSysCreateByCode, set, nullptr));
        if (!entry) {
            *reason = "the anim entry \"" + action + "\" could not be made";
            return false;
        }
        entry->packedMasks[0] = kCharObjAnimPakBit;
        entry->packedMask = kCharObjAnimPakBit;
        // No blend-shape file: the entry's second file stays unnamed.
        CharSysStrFree(entry->blendShapeFile);
        entry->blendShapeFile = nullptr;
        entry->flags = CharacterMotionLoops(a.name) ? kCharAnimEntryCycle : 0;
        auto* facts = static_cast<GAMEANIMDATA*>(entry->GameData());
        if (!facts) {
            *reason = "the anim entry \"" + action + "\" has no game data";
            return false;
        }
        facts->flags = a.idle ? kGameAnimIdle : 0u;
        facts->minCycles = uint8_t(a.minCycles);
        facts->maxCycles = uint8_t(a.maxCycles);
        facts->zSpeed = CharacterMotionSpeed(a.name);
        for (int32_t k = 0; k < kGameAnimKeyFrames; ++k)
            facts->keyFrames[k] = uint8_t(a.keyFrames[k]);
    }
    // The set is written while alive and deleted straight after; left in place, it would be
    // written again into the definition file that the same session makes next.
    out->animSet = session.Write();
    CharAnimSetHelper::Instance()->DeleteObject(set, 0, nullptr, nullptr);
    return true;
}

}  // namespace

bool MakeCharacterObjectFiles(CharacterObjectSession& session, const CharacterDesc& d,
                              CharacterObjectFiles* out, std::string* reason) {
    if (!session.Ok()) {
        *reason = "the character system could not be set up";
        return false;
    }
    // A character drawn with another's model takes that character's set too.
    const std::string drawn = d.model.empty() ? d.name : d.model;
    // Wren gives Wren_default, and Wren_Custom with the model Wren gives Wren_default too, so both
    // definitions refer to one set.
    const std::string setName = drawn + "_default";
    // For a borrowed model the anim set step is skipped and out->animSet keeps whatever the caller
    // had in it.
    if (d.model.empty() && !MakeCharacterAnimSet(session, d, setName, out, reason))
        return false;

    // The definition: its model and its reference to the set, by name.
    auto* def = static_cast<CharDef*>(CharDefHelper::Instance()->CreateObject(
        nullptr, 4, kCharSysCreateByCode, nullptr, nullptr));
    if (!def) {
        *reason = "the character definition could not be made";
        return false;
    }
    // The model is named by folder and character with a backslash and no ending, as in wren\Wren.
    // The definition's own name stays d.name, so Wren_Custom keeps its name while pointing to
    // Wren's model.
    const std::string model = d.folder + "\\" + drawn;
    def->name = CharSysStrDup(d.name.c_str());
    def->modelFile = CharSysStrDup(model.c_str());
    CharAnimSetRefParams refParams;
    // Whatever string the params were constructed with is released before its pointer is
    // overwritten, or that memory would stay taken.
    CharSysStrFree(refParams.animSet);
    refParams.animSet = CharSysStrDup(setName.c_str());
    if (!CharAnimSetRefHelper::Instance()->CreateObject(&refParams, 4, kCharSysCreateByCode, def,
                                                        nullptr)) {
        *reason = "the definition's anim-set reference could not be made";
        return false;
    }
    out->definition = session.Write();
    CharDefHelper::Instance()->DeleteObject(def, 0, nullptr, nullptr);
    // An empty anim set is an error only for a character with its own model, as a borrowing one
    // makes no set.
    if ((d.model.empty() && out->animSet.empty()) || out->definition.empty()) {
        *reason = "the character's object files could not be written";
        return false;
    }
    return true;
}

// Paths outside chars/ or with another ending are passed over without an error, so the list may
// also hold models, archives and hats.
bool MakeCharacterProject(CharacterObjectSession& session, const std::vector<std::string>& paths,
                          std::vector<uint8_t>* out, std::string* reason) {
    CharSysProject* project =
        session.Ok() ? CharSysProject::Create(CharSys_GetDataPool()) : nullptr;
    if (!project) {
        *reason = "the character project could not be made";
        return false;
    }
    const std::string under = "chars/";
    for (const std::string& path : paths) {
        if (path.compare(0, under.size(), under) != 0)
            continue;
        // The last dot decides the ending. A dot in a folder name is not mistaken for one:
        // chars/a.b/Wren gives the ending .b/Wren, which matches no type.
        const size_t dot = path.rfind('.');
        const std::string ending = dot == std::string::npos ? "" : path.substr(dot);
        const int32_t type = ending == ".cd"   ? CharSysProjectFile::kTypeCharDef
                             : ending == ".as" ? CharSysProjectFile::kTypeAnimSet
                                               : 0;
        if (!type)
            continue;
        const size_t slash = path.rfind('/');
        // In chars/wren/Wren_default.as the last slash is at 10 and the dot at 23, which gives the
        // 12 letters of Wren_default as the name and wren\Wren_default.as as the file. A slash is
        // sure to be found, as the prefix test above requires one.
        const std::string objectName = path.substr(slash + 1, dot - slash - 1);
        std::string file = path.substr(under.size());
        for (char& c : file)
            if (c == '/')
                c = '\\';
        project->AddFile(type, objectName.c_str(), file.c_str());
    }
    *out = session.Write();
    // The project has to exist during the write. It is deleted even when the bytes came back
    // empty, so no later write of the session contains it.
    delete project;
    if (out->empty()) {
        *reason = "the character project could not be written";
        return false;
    }
    return true;
}

}  // namespace content
