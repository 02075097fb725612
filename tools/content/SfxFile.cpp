// The "sounds" block kind: a level's positional sound list, written in the
// game's ".sfx" layout (version 5, little-endian). The block's name is the
// file's path below the data folder.
//
//   group <special> [flags]            sounds tied to the scene special of
//                                      that name; flags 0-15
//   sound <name> <flags> <timeB> <timeA>
//                                      a sound of the last group: its sound
//                                      table name, flag byte and two times
//
// Names are 1 to 16 characters; a list holds at most 140 groups and 160
// sounds, a group at most 255.
#include "tools/content/Builders.h"

#include <cstring>

namespace content {

namespace {

constexpr int32_t kSoundListVersion = 5;
constexpr size_t kSoundListName = 16;
constexpr size_t kSoundListGroups = 140;
constexpr size_t kSoundListSounds = 160;

struct SoundEntry {
    std::string name;
    uint8_t flags;
    float timeB, timeA;
};
struct GroupEntry {
    std::string name;
    uint8_t flags;
    std::vector<SoundEntry> sounds;
};

void Put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int32_t i = 0; i < 4; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}
void PutName(std::vector<uint8_t>& out, const std::string& name) {
    out.push_back(uint8_t(name.size()));
    out.push_back(0);
    out.insert(out.end(), name.begin(), name.end());
}
void PutFloat(std::vector<uint8_t>& out, float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    Put32(out, v);
}

bool Fail(const Where& at, const std::string& reason, Error* error) {
    error->at = at;
    error->reason = reason;
    return false;
}

bool NameFits(const std::string& name) { return !name.empty() && name.size() <= kSoundListName; }

}  // namespace

bool BuildSoundList(const Block& block, Files& files, Error* error) {
    std::vector<GroupEntry> groups;
    size_t soundCount = 0;
    for (const Line& line : block.lines) {
        if (line.keyword == "group") {
            if (line.words.empty() || line.words.size() > 2)
                return Fail(line.at, "\"group\" takes a special's name and flags", error);
            double flags = 0;
            if (line.words.size() == 2 && (!ParseNumber(line.words[1], &flags) || flags < 0 ||
                                           flags > 15 || flags != double(int32_t(flags))))
                return Fail(line.at, "group flags run from 0 to 15", error);
            if (!NameFits(line.words[0]))
                return Fail(line.at, "a group's name has 1 to 16 characters", error);
            if (groups.size() == kSoundListGroups)
                return Fail(line.at, "a sound list holds at most 140 groups", error);
            groups.push_back({line.words[0], uint8_t(flags), {}});
        } else if (line.keyword == "sound") {
            if (groups.empty())
                return Fail(line.at, "a sound needs a group before it", error);
            if (line.words.size() != 4)
                return Fail(line.at, "\"sound\" takes a name, flags and two times", error);
            if (!NameFits(line.words[0]))
                return Fail(line.at, "a sound's name has 1 to 16 characters", error);
            float numbers[3];
            if (!ReadNumbers(line, 1, 3, numbers, error))
                return false;
            if (numbers[0] < 0 || numbers[0] > 255 || numbers[0] != float(int32_t(numbers[0])))
                return Fail(line.at, "sound flags run from 0 to 255", error);
            if (groups.back().sounds.size() == 255 || soundCount == kSoundListSounds)
                return Fail(line.at, "too many sounds (255 a group, 160 a list)", error);
            groups.back().sounds.push_back(
                {line.words[0], uint8_t(numbers[0]), numbers[1], numbers[2]});
            ++soundCount;
        } else {
            return Fail(line.at, "unknown keyword \"" + line.keyword + "\"", error);
        }
    }
    std::vector<uint8_t> out;
    Put32(out, uint32_t(kSoundListVersion));
    Put32(out, uint32_t(groups.size()));
    Put32(out, 0);
    for (const GroupEntry& g : groups) {
        PutName(out, g.name);
        out.push_back(uint8_t(g.sounds.size()));
        out.push_back(g.flags);
    }
    for (const GroupEntry& g : groups)
        for (const SoundEntry& s : g.sounds) {
            PutName(out, s.name);
            out.push_back(s.flags);
            PutFloat(out, s.timeB);
            PutFloat(out, s.timeA);
        }
    return files.Put(block.name, std::move(out), block.at, error);
}

}  // namespace content
