// The start-up cutscene table, read at boot from "cut\cutscenes.txt" and
// "cut\gizcutscenes.txt" (the second's entries follow the first's). One
// block per entry:
//
//   cutscene
//    folder Story          ; below cut\ (required)
//    name Opening          ; the file base name (required)
//    level Stage           ; the level it plays in: a level name or index
//    special_scene 2       ; a special start-up scene kind, -1 none
//    seen_bit 3            ; its bit in the save's seen-cutscene bits
//    goto_level Yard       ; a level name or index, -1 none
//    door gate             ; at most 15 characters
//    music_track 4         ; -1 none
//    not_in_level          ; starting it runs its ending at once
//    goto_credits          ; it leads to the credits
//    always_load           ; its animation is always loaded
//   cutscene_end
//
// A block without a folder, a name or a level, or whose names would leave
// the cut\ folder, is dropped with a warning.
#include "game/cutscenes/CutsceneList.h"

#include "davade/pc/qoreport.h"
#include "davade/qocore/qostr.h"
#include "davade/qofile/qofpar.h"
#include "game/levels/LevelList.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

constinit CutsceneConfigEntry* CutsceneConfig_Entries = nullptr;
constinit int32_t CutsceneConfig_Count = 0;

namespace {

constexpr int32_t kCutsceneConfigMax = 1024;

struct CutsceneConfigRead {
    std::string folder, name, door;
    int32_t level = -1;
    int32_t specialScene = -1;
    int32_t seenBit = 0;
    int32_t gotoLevel = -1;
    uint32_t flags = 0;
    int32_t musicTrack = -1;
};

bool CutsceneConfig_isNumber(const char* w) {
    const char* p = w[0] == '-' ? w + 1 : w;
    if (!*p)
        return false;
    for (; *p; ++p)
        if (!std::isdigit(static_cast<unsigned char>(*p)))
            return false;
    return true;
}

int32_t CutsceneConfig_level(const char* w) {
    if (CutsceneConfig_isNumber(w))
        return std::atoi(w);
    int32_t index = -1;
    return Levels_FindByName(w, &index) ? index : -1;
}

bool CutsceneConfig_safe(const std::string& s) {
    return !s.empty() && s[0] != '\\' && s[0] != '/' && s.find("..") == std::string::npos &&
           s.find(':') == std::string::npos && s.size() < size_t(kCutsceneNameSize);
}

void CutsceneConfig_readFile(const char* fileName, std::vector<CutsceneConfigRead>* out) {
    QoFPar* r = fileName ? QoFParOpen(fileName) : nullptr;
    if (!r)
        return;
    CutsceneConfigRead entry;
    bool open = false;
    const auto close = [&] {
        if (!open)
            return;
        open = false;
        if (!CutsceneConfig_safe(entry.folder) || !CutsceneConfig_safe(entry.name) ||
            entry.level < 0 || out->size() >= size_t(kCutsceneConfigMax)) {
            QoWarning("%s: cutscene \"%s\" dropped (folder, name or level missing or unusable)\n",
                      fileName, entry.name.c_str());
            return;
        }
        out->push_back(entry);
    };
    char w[kCutsceneNameSize * 2];
    while (QoFParGetLine(r)) {
        if (!QoFParCopyWord(r, w, sizeof w))
            continue;
        if (QoStrICmp(w, "cutscene") == 0) {
            close();
            entry = {};
            open = true;
            continue;
        }
        if (QoStrICmp(w, "cutscene_end") == 0) {
            close();
            continue;
        }
        if (!open)
            continue;
        char v[kCutsceneNameSize * 2] = {};
        const bool has = QoFParCopyWord(r, v, sizeof v);
        if (QoStrICmp(w, "folder") == 0 && has)
            entry.folder = v;
        else if (QoStrICmp(w, "name") == 0 && has)
            entry.name = v;
        else if (QoStrICmp(w, "door") == 0 && has && std::strlen(v) < size_t(kCutsceneDoorSize))
            entry.door = v;
        else if (QoStrICmp(w, "level") == 0 && has)
            entry.level = CutsceneConfig_level(v);
        else if (QoStrICmp(w, "goto_level") == 0 && has)
            entry.gotoLevel = CutsceneConfig_level(v);
        else if (QoStrICmp(w, "special_scene") == 0 && has)
            entry.specialScene = std::atoi(v);
        else if (QoStrICmp(w, "seen_bit") == 0 && has)
            entry.seenBit = std::atoi(v);
        else if (QoStrICmp(w, "music_track") == 0 && has)
            entry.musicTrack = std::atoi(v);
        else if (QoStrICmp(w, "not_in_level") == 0)
            entry.flags |= kCutsceneEntryNotInLevel;
        else if (QoStrICmp(w, "goto_credits") == 0)
            entry.flags |= kCutsceneEntryCredits;
        else if (QoStrICmp(w, "always_load") == 0)
            entry.flags |= kCutsceneEntryAlwaysLoad;
    }
    close();
    QoFParClose(r);
}

const char* CutsceneConfig_copy(const std::string& s, uintptr_t* cursor, uintptr_t end) {
    auto* text = static_cast<char*>(CutsceneList_Carve(cursor, end, s.size() + 1, 1));
    if (text)
        std::memcpy(text, s.c_str(), s.size() + 1);
    return text;
}

}  // namespace

void CutScenes_ConfigureList(const char* fileName, const char* gizmoFileName, uintptr_t* cursor,
                             uintptr_t* end) {
    CutsceneConfig_Entries = nullptr;
    CutsceneConfig_Count = 0;
    if (!cursor || !end)
        return;
    std::vector<CutsceneConfigRead> read;
    CutsceneConfig_readFile(fileName, &read);
    CutsceneConfig_readFile(gizmoFileName, &read);
    if (read.empty())
        return;
    const uintptr_t start = *cursor;
    auto* entries = static_cast<CutsceneConfigEntry*>(CutsceneList_Carve(
        cursor, *end, sizeof(CutsceneConfigEntry) * read.size(), alignof(CutsceneConfigEntry)));
    for (size_t i = 0; entries && i < read.size(); ++i) {
        const CutsceneConfigRead& r = read[i];
        CutsceneConfigEntry& e = entries[i];
        e.folder = CutsceneConfig_copy(r.folder, cursor, *end);
        e.name = CutsceneConfig_copy(r.name, cursor, *end);
        e.door = CutsceneConfig_copy(r.door, cursor, *end);
        if (!e.folder || !e.name || !e.door) {
            entries = nullptr;
            break;
        }
        e.level = int16_t(r.level);
        e.specialScene = int8_t(r.specialScene);
        e.seenBit = uint16_t(r.seenBit);
        e.gotoLevel = int16_t(r.gotoLevel);
        e.flags = r.flags;
        e.musicTrack = r.musicTrack;
    }
    if (!entries) {
        QoWarning("cutscene table: no room for %d entries\n", int(read.size()));
        *cursor = start;
        return;
    }
    CutsceneConfig_Entries = entries;
    CutsceneConfig_Count = int32_t(read.size());
}
