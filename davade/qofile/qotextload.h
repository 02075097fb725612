// Loading the localised text tables (qocore/qotexttable.h) from their files
// into the current table: column tables (".csv", a header line naming the
// columns and one row per label) and list files (three words a line: one
// ignored, the label, the text).
//
// Files are read through the keyword reader (qofpar.h): words end at tabs,
// spaces and commas, double quotes group, ';' starts a comment, and a file
// starting with the UTF-16 byte-order mark (or whose second byte is 0) is
// read as UTF-16.
//
// What is kept. Labels, platforms and types are 8-bit (a 16-bit word is
// narrowed, units above 0xFF becoming '?'). Texts are stored as the wide flag
// says (QoTextSetWide): 1 stores 16-bit texts (the words of an 8-bit file are
// read as UTF-8), anything else 8-bit texts (the words of a UTF-16 file are
// written as UTF-8, the engine's 8-bit text form).
//
// Memory. The loaders keep nothing of their own: everything goes to the
// caller's region [*bump, end), which the caller keeps for as long as the
// table is used. The file is read into the top of the region, right under
// kQoTextLoadWorkBytes for the reader's line and word buffers and a
// conversion scratch; below it, one entry record per line of the file is
// reserved at *bump (aligned for its pointers), then every string follows
// (16-bit texts aligned to 2), and *bump is advanced past them. A file that
// does not fit with its records is refused (0, with a warning); a load whose
// strings run out of room keeps the rows stored so far and warns. Nothing is
// written outside the region.
#pragma once

#include <cstdint>

// The reader's line and word buffers and the conversion scratch, 32 KB each,
// at the top of the region.
constexpr int32_t kQoTextLoadBufferBytes = 32 * 1024;
constexpr int32_t kQoTextLoadWorkBytes = 3 * kQoTextLoadBufferBytes;
// A list file is read up to this many bytes; the rest is dropped.
constexpr int32_t kQoTextListReadMax = 1081344;

// Loads a column table into the current table, which is cleared first. The
// header is the first line (or lines) and names the columns (without regard
// to case): labelColumn, languageColumn, "PLATFORM" and "TYPE"; a later equal
// word overrides an earlier one, and the search reads on until all four are
// found. Each further line fills one row from the words at those positions; a
// platform of "All" or "none" (any case) is stored as no platform. A line cut
// short before the last of the four, or lacking its label or text, is not
// kept. Kept rows are linked at the head of their label's chain. Returns the
// rows kept: 0 when the file cannot be read (or does not fit), when no memory
// file is free, and when the header lacks the label or the language column
// (or any of the four, since the search then runs to the end of the file).
int32_t QoTextTableLoadCsv(const char* name, uintptr_t* bump, uintptr_t end,
                           const char* labelColumn, const char* languageColumn);

// Loads a list file into the current table, which is cleared first (buckets
// too): each line's second word is the label and its third the text; platform
// and type stay null, and the rows are reached by index only
// (QoTextGetById, QoTextTableFindIndex), not linked into the chains. A line
// of fewer than three words is not kept. Returns the rows kept.
int32_t QoTextTableLoadList(const char* name, uintptr_t* bump, uintptr_t end);

// A name whose part from its last '.' is ".csv" (any case) loads as a column
// table with the columns "LABEL" and "ENGLISH"; any other as a list.
int32_t QoTextTableLoad(const char* name, uintptr_t* bump, uintptr_t end);

// The localisation files of the hardware start-up: name i loads (by
// QoTextTableLoad) into table i, which is cleared first; a null or empty name
// loads nothing and its table is left alone. Names beyond the fourth are
// ignored with a warning. The current table is the same afterwards. The count
// and each load's rows are kept in g_qoTextFileList.
void QoTextLoadFileList(const char* const* names, int32_t count, uintptr_t* bump, uintptr_t end);

struct QoTextFileListState {
    int32_t count;    // as given
    int32_t rows[4];  // each table's load result, 0 for none
};
extern QoTextFileListState g_qoTextFileList;

// Two switches of the text layer that the game sets at start-up: the first
// is kept for the text modules, the second asks that the names of loaded
// text resources be kept in lower case. Both 0 at start; no loader reads
// them yet.
struct QoTextSwitches {
    int32_t first;
    int32_t lowerCaseNames;
};
extern QoTextSwitches g_qoTextSwitches;

void QoTextLoadResetForTests();
