// Running a command-line tool and capturing what it prints.
#pragma once

#include <cstdint>

// Runs `command` (found on PATH when it holds no '/') with `arguments`, a
// null-terminated list (or null for none) in which each element is passed as
// one argument as it stands: no shell sees the words, so names with spaces,
// quotes or ';' stay one argument each. The child's standard output goes into
// `output` when it is given with a size above 0, its standard error likewise
// into `error`; otherwise the stream stays the program's own. Both streams are
// read while the command runs, so a command writing any amount never blocks.
// A captured buffer is cleared, then receives at most size - 1 bytes and is
// always terminated (output beyond that is read and dropped).
// Returns the command's exit code (0 success), 128 + the signal that ended
// it, or -1 when it could not be run.
int32_t QoRunCapture(const char* command, const char* const* arguments, char* output,
                     int32_t outputSize, char* error, int32_t errorSize);
