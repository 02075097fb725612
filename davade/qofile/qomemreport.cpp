// The memory-usage report: the section tree written as an indented list.
#include "davade/qocore/qostrhash.h"
#include "davade/qofile/qofile.h"
#include "davade/qofile/qoheap.h"
#include "platform/os.h"
#include "platform/os_file.h"

#include <cinttypes>
#include <cstdio>
#include <string>

namespace {

constexpr const char kMemReportIndent[] = "      ";
constexpr double kMemReportKilo = 1024.0;
constexpr double kMemReportMega = 1048576.0;

// The length test drops both empty text and a negative snprintf result.
void MemReportPut(int32_t output, const char* text, int length) {
    if (length > 0)
        QoFileWrite(output, text, length);
}

// One section line after `lead` (the indent, or the dump's "+" / "-").
void MemReportLine(int32_t output, const char* lead, const QoMemTreeNode* node,
                   uintptr_t expected) {
    char line[512];
    int length;
    double size = node->size / kMemReportKilo;
    if (node->start == expected) {
        length = std::snprintf(line, sizeof line,
                               "%s%-48s [%7.1fk]%-20s [0x%08" PRIxPTR " -> 0x%08" PRIxPTR "]\r\n",
                               lead, node->name, size, " ", node->start, node->end);
    } else {
        // The signed cast lets a section that starts before expected show a negative gap instead
        // of a huge one: start 0x1C00 against expected 0x1000 prints 3.0k, start 0x0C00 prints
        // -1.0k.
        double gap = double(intptr_t(node->start - expected)) / kMemReportKilo;
        length = std::snprintf(line, sizeof line,
                               "%s%-48s [%7.1fk]    Unac{%7.1fk}%-2s [0x%08" PRIxPTR
                               " -> 0x%08" PRIxPTR "]\r\n",
                               lead, node->name, size, gap, " ", node->start, node->end);
    }
    // snprintf returns the length the full text would have had, so a cut line is brought back to
    // the 511 characters really in the buffer.
    if (length >= int(sizeof line))
        length = int(sizeof line) - 1;
    MemReportPut(output, line, length);
}

uintptr_t MemReportArenaStart(const QoMemTree* tree) {
    return tree->baseWord ? *tree->baseWord : 0;
}

}  // namespace

// Writes the sections below node, or the top-level ones when node is null, each followed by its
// own children before the next sibling. expected begins at the parent's start and then follows
// each child's end, so holes before and between children show up as gaps; room after the last
// child gets no line.
void QoMemReportWrite(QoMemTree* tree, QoMemTreeNode* node, int32_t output, int32_t depth) {
    std::string indent;
    // Depth 0 already gets one indent of six spaces, depth 1 gets twelve.
    for (int32_t i = 0; i <= depth; ++i)
        indent += kMemReportIndent;
    uintptr_t expected = node ? node->start : MemReportArenaStart(tree);
    for (QoMemTreeNode* child = node ? node->firstChild : tree->root; child;
         child = child->nextSibling) {
        MemReportLine(output, indent.c_str(), child, expected);
        QoMemReportWrite(tree, child, output, depth + 1);
        expected = child->end;
    }
}

// The name is built from the write time of the file at modulePath() and the hash of the label, not
// from the current time, so repeated calls with the same label and an unchanged module give the
// same name.
int32_t QoMemWatchFileName(const char* label, char* out, int32_t capacity) {
    if (!out || capacity <= 0)
        return 0;
    static const char* const kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    plat::os::FileStat stat{};
    // This date stands when the file's status cannot be read.
    plat::os::DateTime when{1970, 1, 1, 0, 0, 0};
    if (plat::os::fileStat(plat::os::modulePath().c_str(), &stat))
        when = plat::os::toDateTime(stat.writeTime);
    int month = when.month >= 1 && when.month <= 12 ? when.month - 1 : 0;
    char date[32];
    char time[32];
    // The day is padded with a space, so 3 February 2021 gives "Feb  3 2021", which becomes
    // "Feb__3_2021" once the spaces are replaced below.
    std::snprintf(date, sizeof date, "%s %2d %4d", kMonths[month], when.day, when.year);
    std::snprintf(time, sizeof time, "%02d:%02d:%02d", when.hour, when.minute, when.second);
    char name[128];
    std::snprintf(name, sizeof name, "%s %s %X.txt", date, time,
                  uint32_t(QoStrHash(label ? label : "")));
    // Windows does not allow colons in file names, and the time part contains two.
    for (char* c = name; *c; ++c)
        if (*c == ':' || *c == ' ')
            *c = '_';
    int length = std::snprintf(out, size_t(capacity), "MemWatch\\%s", name);
    return length < capacity ? length : capacity - 1;
}

int32_t QoMemWatchDump(QoMemTree* tree, const char* label) {
    char name[256];
    QoMemWatchFileName(label, name, int32_t(sizeof name));
    int32_t output = QoFileOpenEx(name, kQoFileModeWrite, QoFileGetPakList());
    if (!output)
        return 0;
    const char* text = label ? label : "";
    MemReportPut(output, text, int(std::char_traits<char>::length(text)));
    MemReportPut(output, "\r\n", 2);

    double size = tree->sizeWord ? double(*tree->sizeWord) : 0.0;
    // The addresses are unsigned, so the order is checked first; a cursor past the end counts as
    // no free space instead of wrapping to a huge number.
    double freeBytes = tree->endWord && tree->cursorWord && *tree->endWord >= *tree->cursorWord
                           ? double(*tree->endWord - *tree->cursorWord)
                           : 0.0;
    double sections = 0.0;
    // Follows the top-level siblings without going into their children. A size of -1 is a marker,
    // not a byte count, and stays out of the sum.
    for (const QoMemTreeNode* node = tree->root; node; node = node->nextSibling)
        if (node->size != -1)
            sections += node->size;
    char line[256];
    // The last figure is what neither the free space nor the top-level sections explain: 64M in
    // size with 16M free and 40M in sections leaves 8.0M.
    int length = std::snprintf(line, sizeof line, "Size %1.2fM Free %1.2fM Unac %1.1fM\r\n\r\n",
                               size / kMemReportMega, freeBytes / kMemReportMega,
                               (size - freeBytes - sections) / kMemReportMega);
    MemReportPut(output, line, length < int(sizeof line) ? length : int(sizeof line) - 1);

    uintptr_t expected = MemReportArenaStart(tree);
    // Top-level lines are written here instead of through a null node, because they start with a
    // sign taken from the node's flag. Their children follow at depth 0, one indent in.
    for (QoMemTreeNode* node = tree->root; node; node = node->nextSibling) {
        MemReportLine(output, (node->flags & kQoMemNodeFlag) ? "+" : "-", node, expected);
        QoMemReportWrite(tree, node, output, 0);
        expected = node->end;
    }
    QoFileClose(output);
    return 1;
}
