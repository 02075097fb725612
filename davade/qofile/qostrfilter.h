// Loading the word filter's list (qofilter.h) from its text file.
#pragma once

#include <cstdint>

constexpr char kQoStringFilterFile[] = "stuff\\text\\badwords.txt";
// The file is read into the region this far below its end, and at most this
// many bytes of it.
constexpr int32_t kQoStringFilterLoadDepth = 1015808;
constexpr int32_t kQoStringFilterReadMax = 1081344;
// Bytes of one word that are kept; the rest of a longer word is dropped.
constexpr int32_t kQoStringFilterWordMax = 255;

// Loads the word list from a UTF-8 text file, one word per line: the first
// word of each line (words end at blanks, commas and ';', which starts a
// comment; quotes are dropped). Each word is decoded to 16-bit characters
// (a four-byte sequence gives '?'), given a '!' in front when it has fewer
// than 4 characters, lower-cased and stored at the caller's bump pointer, the
// array of pointers (one per word and a closing null) first. The file itself
// is read into the top of the region, kQoStringFilterLoadDepth bytes below
// regionEnd when the region is that large, and the words must fit below it.
//
// Replaces the list and advances *bump past what it stored; returns 1. An
// empty or missing file, or a region without room (with a warning), gives 0,
// and the list and *bump stay as they were.
int32_t QoStringFilterLoad(const char* name, uintptr_t* bump, uintptr_t regionEnd);
