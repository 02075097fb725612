// The "anm" block kind: a level's emitter animations (".anm", version 6).
// The block's name is the file's path below the data folder.
//
//   record <instance> <trigger> [<switch> [<distance> [<value>]]]
//                                  a new record bound to the scene instance
//                                  (1 to 19 characters); the trigger mode
//                                  (1-6, 10-12), its switch (-1 none) and
//                                  camera distance
//   emitter <type> <x y z> [<burst> [<play only> [<z angle> <y angle>]]]
//                                  an emitter entry (up to 8) at a point in
//                                  the instance's space; burst 0 (the
//                                  default) runs a continuous emitter;
//                                  angles in degrees
//   event <name> <mode> <time> <x y z>   an event (up to 8)
//   values <a> <b> <c>
#include "tools/content/Builders.h"

#include "dovidaz/Effects/EmitterAnims.h"

#include <cmath>
#include <cstring>

namespace content {

namespace {

// One "emitter" line, already checked and converted. The name is zero-filled to its fixed size
// because it is written out whole.
struct AnimsEntry {
    char name[kAnmNameSize];
    int32_t burst, playOnly;
    float offset[3];
    int16_t angles[2];
};

struct AnimsEvent {
    char name[kAnmNameSize];
    int32_t mode;
    float time;
    float offset[3];
};

// One "record" line together with the lines that follow it up to the next record. The two lists
// stay apart because the file stores all emitters before all events.
struct AnimsRecord {
    char instance[kAnmInstanceNameSize];
    int32_t mode, switchIndex;
    float distance, value;
    std::vector<AnimsEntry> entries;
    std::vector<AnimsEvent> events;
    float values[3];
};

// Returns false so that a check can report and leave in one statement; the error pointer must not
// be null.
bool AnimsFail(const Where& at, const std::string& reason, Error* error) {
    error->at = at;
    error->reason = reason;
    return false;
}

// The bound of 2^31 makes a later cast to int32_t valid. Infinity fails the bound and NaN fails
// the comparison with its own floor.
bool AnimsWhole(float v) { return std::floor(v) == v && std::fabs(v) < 2147483648.0f; }

// Callers pass a limit one below the buffer's size, so the zero fill leaves at least one zero
// after the longest name.
bool AnimsName(const Line& line, const std::string& word, size_t most, char* out, size_t size,
               Error* error) {
    if (word.empty() || word.size() > most)
        return AnimsFail(line.at, "a name has 1 to " + std::to_string(most) + " characters", error);
    std::memset(out, 0, size);
    std::memcpy(out, word.data(), word.size());
    return true;
}

// Both bounds are inclusive, and the message shortens to one number when they are equal.
bool AnimsCount(const Line& line, size_t min, size_t max, Error* error) {
    const size_t n = line.words.size();
    if (n >= min && n <= max)
        return true;
    return AnimsFail(line.at,
                     "\"" + line.keyword + "\" takes " + std::to_string(min) +
                         (max != min ? " to " + std::to_string(max) : std::string()) + " words",
                     error);
}

// Turns degrees into 65536ths of a full turn, wrapped to 16 bits: 90 gives 16384, 180 gives
// -32768, and 360 comes back to 0.
int16_t AnimsAngle(float degrees) {
    return int16_t(std::lround(double(degrees) * 65536.0 / 360.0) & 0xFFFF);
}

// Handles one line. "record" appends to the list and every other keyword changes the last record,
// so the order of lines in the block decides what belongs to what.
bool AnimsLine(std::vector<AnimsRecord>& records, const Line& line, Error* error) {
    const std::string& k = line.keyword;
    // Optional numbers that are left out stay 0, which is how a missing burst, angle, distance or
    // value gets its default.
    float v[8] = {};
    if (k == "record") {
        if (!AnimsCount(line, 2, 5, error) ||
            !ReadNumbers(line, 1, line.words.size() - 1, v, error))
            return false;
        if (records.size() == size_t(kAnmRecords))
            return AnimsFail(line.at, "a file holds at most 64 records", error);
        const int32_t mode = int32_t(v[0]);
        if (!AnimsWhole(v[0]) || !((mode >= 1 && mode <= 6) || (mode >= 10 && mode <= 12)))
            return AnimsFail(line.at, "a trigger mode is 1 to 6 or 10 to 12", error);
        // Checked only when the word is given, since a missing switch must become -1 below and not
        // the 0 left in the array.
        if (line.words.size() > 2 && (!AnimsWhole(v[1]) || v[1] < -1.0f || v[1] > 127.0f))
            return AnimsFail(line.at, "a switch is -1 or 0 to 127", error);
        AnimsRecord r{};
        if (!AnimsName(line, line.words[0], kAnmInstanceNameSize - 1, r.instance, sizeof r.instance,
                       error))
            return false;
        r.mode = mode;
        r.switchIndex = line.words.size() > 2 ? int32_t(v[1]) : -1;
        r.distance = v[2];
        r.value = v[3];
        // Appended only after every check has passed, so a refused line adds no record.
        records.push_back(std::move(r));
        return true;
    }
    if (records.empty())
        return AnimsFail(line.at, "\"" + k + "\" needs a record before it", error);
    AnimsRecord& r = records.back();
    if (k == "emitter") {
        if (!AnimsCount(line, 4, 8, error) ||
            !ReadNumbers(line, 1, line.words.size() - 1, v, error))
            return false;
        // Seven words are the name, three coordinates, burst, play only and a single angle. Six or
        // eight words are accepted.
        if (line.words.size() == 7)
            return AnimsFail(line.at, "an emitter's angles come in pairs", error);
        if (r.entries.size() == size_t(kAnmEntries))
            return AnimsFail(line.at, "a record has at most 8 emitters", error);
        if (!AnimsWhole(v[3]) || v[3] < 0.0f || !AnimsWhole(v[4]))
            return AnimsFail(line.at, "a burst count is a whole number from 0", error);
        AnimsEntry e{};
        if (!AnimsName(line, line.words[0], kAnmNameSize - 1, e.name, sizeof e.name, error))
            return false;
        // The first three numbers are the point, so they are copied as one run.
        std::memcpy(e.offset, v, sizeof e.offset);
        e.burst = int32_t(v[3]);
        e.playOnly = int32_t(v[4]);
        e.angles[0] = AnimsAngle(v[5]);
        e.angles[1] = AnimsAngle(v[6]);
        r.entries.push_back(e);
    } else if (k == "event") {
        if (!AnimsCount(line, 6, 6, error) || !ReadNumbers(line, 1, 5, v, error))
            return false;
        // Events share the limit constant of the emitters but are counted on their own.
        if (r.events.size() == size_t(kAnmEntries))
            return AnimsFail(line.at, "a record has at most 8 events", error);
        AnimsEvent e{};
        if (!AnimsName(line, line.words[0], kAnmNameSize - 1, e.name, sizeof e.name, error))
            return false;
        if (!AnimsWhole(v[0]))
            return AnimsFail(line.at, "an event mode is a whole number", error);
        e.mode = int32_t(v[0]);
        e.time = v[1];
        // Mode and time take the first two numbers, so the point starts at the third.
        std::memcpy(e.offset, v + 2, sizeof e.offset);
        r.events.push_back(e);
    } else if (k == "values") {
        // Read straight into the record: a second "values" line replaces the first, and a record
        // without one keeps three zeros.
        if (!AnimsCount(line, 3, 3, error) || !ReadNumbers(line, 0, 3, r.values, error))
            return false;
    } else {
        return AnimsFail(line.at, "unknown keyword \"" + k + "\" in an anm block", error);
    }
    return true;
}

}  // namespace

// Parses the whole block before writing, so a bad line puts no file. An empty block gives a
// version and a count of 0.
bool BuildAnims(const Block& block, Files& files, Error* error) {
    std::vector<AnimsRecord> records;
    for (const Line& line : block.lines)
        if (!AnimsLine(records, line, error))
            return false;
    ByteWriter b;
    b.Int(kAnmVersionMax);
    b.Int(int32_t(records.size()));
    // The order and widths here are the file format. Both counts stand ahead of the lists they
    // measure, and the record's three values come last, after its events.
    for (const AnimsRecord& r : records) {
        b.Raw(r.instance, kAnmInstanceNameSize);
        b.Int(int32_t(r.entries.size()));
        b.Int(int32_t(r.events.size()));
        b.Int(r.mode);
        b.Int(r.switchIndex);
        b.Float(r.distance);
        b.Float(r.value);
        for (const AnimsEntry& e : r.entries) {
            b.Raw(e.name, kAnmNameSize);
            b.Int(e.burst);
            b.Int(e.playOnly);
            for (float f : e.offset)
                b.Float(f);
            // The angles are 16 bits wide, unlike the 32-bit fields around them.
            b.Short(e.angles[0]);
            b.Short(e.angles[1]);
        }
        for (const AnimsEvent& e : r.events) {
            b.Raw(e.name, kAnmNameSize);
            b.Int(e.mode);
            b.Float(e.time);
            for (float f : e.offset)
                b.Float(f);
        }
        for (float f : r.values)
            b.Float(f);
    }
    return files.Put(block.name, std::move(b.out), block.at, error);
}

}  // namespace content
