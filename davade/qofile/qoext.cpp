/*
 * Keeps one global table of file-name endings, each tied to a kind and a platform, and searches it
 * both ways: from a name to its kind, and from a kind to its ending. QoExtTableBuild has to run
 * before either search finds anything; it empties the table and refills it through QoExtTableAdd.
 * Endings are stored reversed, so that QoExtMatch can walk a name backwards from its end. The
 * option bits change only PC rows, and only at the next build that uses them.
 */
#include "davade/qofile/qoext.h"

#include <cstring>

#include "davade/qocore/qoutil.h"

QoExtTable g_qoExtTable = {};

namespace {

uint32_t g_optionBits = 0;

struct ExtRow {
    int8_t kind;
    const char* ending;
};

// Endings of the other platforms, in kind order 0..9.
constexpr uint8_t kOtherPlatforms[] = {6, 5, 7, 3, 0};
// Row n belongs to platform kOtherPlatforms[n] and the column is the kind, so the two arrays must
// be kept in step.
constexpr const char* kOtherEndings[][10] = {
    {"_ps3.an3", ".cbs", "_zod.ghg", "_zod.gsc", "_zod.tex", "_360.cu2", ".xma", ".xma", ".wmv",
     "_360.pak"},
    {"_ps3.an3", ".cbs", "_zod.ghg", "_zod.gsc", "_zod.tex", "_ps3.cu2", ".msf", ".mib", ".pam",
     "_ps3.pak"},
    {"_ngc.an3", ".cbs", "_wii.ghg", "_wii.gsc", "_wii.tex", "_ngc.cu2", ".dsp", ".gcm", ".h4m",
     "_wii.pak"},
    {"_psp.an3", ".cbs", "_psp.ghg", "_psp.gsc", "_psp.tex", "_psp.cu2", ".vag", ".at3", ".pss",
     "_psp.pak"},
    {"_ps2.an3", ".cbs", ".ghg", ".gsc", ".pnt", "_ps2.cu2", ".vag", ".mib", ".pss", "_ps2.pak"},
};

// These rows go in under kQoExtPlatformAny. QoExtKind tries them for each platform, but
// QoExtEnding compares the platform exactly and passes them over unless asked for that code.
constexpr ExtRow kGenericRows[] = {
    {kQoExtAnimation, ".an3"}, {kQoExtAnimation, ".ca3"}, {kQoExtCu2, ".cu2"},
    {kQoExtCu2, ".cc2"},       {kQoExtModel, ".hgo"},     {kQoExtScene, ".qos"},
    {kQoExtCu2, ".rcu"},       {kQoExtAnimation, ".ran"}, {kQoExtCu2, ".src"},
    {kQoExtArchive, ".pak"},
};

void addOtherPlatform(size_t row) {
    for (int kind = 0; kind < 10; ++kind)
        QoExtTableAdd(kOtherEndings[row][kind], kind, kOtherPlatforms[row]);
}

void addPc(uint32_t bits) {
    const uint8_t pc = kQoExtPlatformPc;
    QoExtTableAdd(bits & kQoExtLowResAnimations ? "_lr_pc.an3" : "_ps3.an3", kQoExtAnimation, pc);
    QoExtTableAdd(bits & kQoExtLowResCu2 ? "_lr_pc.cu2" : "_pc.cu2", kQoExtCu2, pc);
    QoExtTableAdd(bits & kQoExtLowResScenes ? "_lr_pc.gsc" : "_zod.gsc", kQoExtScene, pc);
    QoExtTableAdd(bits & kQoExtLowResModels ? "_lr_pc.ghg" : "_zod.ghg", kQoExtModel, pc);
    QoExtTableAdd(".cbs", kQoExtCbs, pc);
    QoExtTableAdd("_zod.tex", kQoExtTexture, pc);
    QoExtTableAdd(".wav", kQoExtSound, pc);
    QoExtTableAdd(".ogg", kQoExtMusic, pc);
    QoExtTableAdd(".bik", kQoExtVideo, pc);
    QoExtTableAdd("_pc.pak", kQoExtArchive, pc);
}

// The argument is unsigned so that the upper range compares as 192 to 223; 0xC0 becomes 0xE0.
int lowered(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDF) ? c + 32 : c;
}

}  // namespace

void QoExtSetOptionBits(uint32_t bits) { g_optionBits = bits; }

uint32_t QoExtGetOptionBits() { return g_optionBits; }

// Adds 50 rows for the other platforms, 10 for the PC and 10 generic ones, 70 of the 96 that fit.
void QoExtTableBuild(int32_t useOptions) {
    g_qoExtTable = {};
    const uint32_t bits = useOptions ? g_optionBits : 0;
    addOtherPlatform(0);  // 6
    addOtherPlatform(1);  // 5
    addPc(bits);
    addOtherPlatform(2);  // 7
    addOtherPlatform(3);  // 3
    addOtherPlatform(4);  // 0
    for (const ExtRow& row : kGenericRows)
        QoExtTableAdd(row.ending, row.kind, kQoExtPlatformAny);
}

void QoExtTableBuildPlain() { QoExtTableBuild(0); }

int32_t QoExtTableAdd(const char* ending, int32_t kind, int32_t platform) {
    if (!ending || g_qoExtTable.count >= kQoExtTableSize)
        return 0;
    const size_t length = std::strlen(ending);
    if (length == 0 || length > size_t(kQoExtEndingMax))
        return 0;
    // The count grows only after the checks, so a refused ending leaves the table as it was.
    // ".pak" is stored as "kap.".
    QoExtEntry& e = g_qoExtTable.entries[g_qoExtTable.count++];
    for (size_t i = 0; i < length; ++i)
        e.ending[i] = ending[length - 1 - i];
    e.ending[length] = '\0';
    e.kind = int8_t(kind);
    e.platform = uint8_t(platform);
    e.length = uint8_t(length);
    return 1;
}

int32_t QoExtMatch(const char* reversedEnding, int32_t nameLength, const char* end) {
    for (int32_t i = 0; reversedEnding[i]; ++i) {
        // Stops before reading in front of the name: "ak" against "kap." agrees twice, then gives
        // 0 at i = 2.
        if (i >= nameLength)
            return 0;
        // Only the name is lower-cased, so an ending added with capitals 'A' to 'Z' would match
        // nothing.
        if (lowered(static_cast<unsigned char>(end[-1 - i])) !=
            static_cast<unsigned char>(reversedEnding[i]))
            return 0;
    }
    return 1;
}

int32_t QoExtKind(const char* name, int32_t platform) {
    if (!name)
        return -1;
    const int32_t length = int32_t(std::strlen(name));
    const char* end = name + length;
    const QoExtEntry* best = nullptr;
    for (int32_t i = 0; i < g_qoExtTable.count; ++i) {
        const QoExtEntry& e = g_qoExtTable.entries[i];
        if (e.platform != platform && e.platform != kQoExtPlatformAny)
            continue;
        // Only a strictly longer ending replaces a match, so on platform 6 "a.xma" is kQoExtSound,
        // whose ".xma" row comes before the one of kQoExtMusic.
        if ((!best || e.length > best->length) && QoExtMatch(e.ending, length, end))
            best = &e;
    }
    return best ? best->kind : -1;
}

int32_t QoExtEnding(char* buffer, int32_t capacity, int32_t kind, int32_t platform) {
    if (!buffer || capacity <= 0)
        return 0;
    buffer[0] = '\0';
    const int32_t count =
        g_qoExtTable.count < kQoExtTableSize ? g_qoExtTable.count : kQoExtTableSize;
    for (int32_t i = 0; i < count; ++i) {
        const QoExtEntry& e = g_qoExtTable.entries[i];
        if (e.kind != kind || e.platform != platform)
            continue;
        int32_t length = e.length <= kQoExtEndingMax ? e.length : kQoExtEndingMax;
        // One byte is kept for the terminator: "_pc.pak" with capacity 5 gives "_pc." and returns
        // 4.
        if (length > capacity - 1)
            length = capacity - 1;
        for (int32_t c = 0; c < length; ++c)  // stored last character first
            buffer[c] = e.ending[e.length - 1 - c];
        buffer[length] = '\0';
        return length;
    }
    return 0;
}

int32_t QoFileTypeExtension(char* buffer, int32_t capacity, int32_t fileType, int32_t platform) {
    // Cleared before the type check, so a refused type also leaves an empty string.
    if (buffer && capacity > 0)
        buffer[0] = '\0';
    if (fileType < kQoFileTypeAnimation || fileType > kQoFileTypeTexture)
        return 0;
    return QoExtEnding(buffer, capacity, fileType,
                       platform == -1 ? QoGetPlatformIndex() : platform);
}
