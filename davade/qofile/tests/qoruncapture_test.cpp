/*
 * Runs real commands through QoRunCapture and checks the exit code, the captured streams and how
 * arguments are passed. It needs sh, printf, head and tr on the host.
 */
#include "davade/qofile/qoruncapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(RunCapture, CapturesBothStreams) {
    char out[64];
    char err[64];
    const char* args[] = {"-c", "printf 'to out'; printf 'to err' >&2; exit 3", nullptr};
    EXPECT_EQ(QoRunCapture("sh", args, out, 64, err, 64), 3);
    EXPECT_STREQ(out, "to out");
    EXPECT_STREQ(err, "to err");

    // Without buffers the command still runs with the program's own streams.
    const char* quiet[] = {"-c", "exit 0", nullptr};
    EXPECT_EQ(QoRunCapture("sh", quiet, nullptr, 0, nullptr, 0), 0);
    // A size of 0 or below counts as having no buffer.
    EXPECT_EQ(QoRunCapture("sh", quiet, out, 0, err, -1), 0);
}

TEST(RunCapture, ArgumentsReachTheCommandUnchanged) {
    char out[128];
    // printf repeats its format for each remaining argument, so the brackets show where one ends.
    // Unexpanded text proves that no shell read it.
    const char* args[] = {"[%s]", "a b", "c;d", "$(echo x)", "'q\"", "*", nullptr};
    EXPECT_EQ(QoRunCapture("printf", args, out, 128, nullptr, 0), 0);
    EXPECT_STREQ(out, "[a b][c;d][$(echo x)]['q\"][*]");
}

TEST(RunCapture, LongOutputIsCutAndTerminated) {
    char out[8];
    std::memset(out, 'X', sizeof out);
    // Far more than a pipe holds: the run must not block.
    const char* args[] = {"-c", "head -c 300000 /dev/zero | tr '\\0' y", nullptr};
    EXPECT_EQ(QoRunCapture("sh", args, out, 8, nullptr, 0), 0);
    EXPECT_STREQ(out, "yyyyyyy");
}

TEST(RunCapture, MissingCommandFails) {
    char out[16] = "old";
    char err[16] = "old";
    // A failed start returns -1 and also clears the old buffer contents.
    EXPECT_EQ(QoRunCapture("no-such-command-here", nullptr, out, 16, err, 16), -1);
    EXPECT_STREQ(out, "");
    EXPECT_STREQ(err, "");
    EXPECT_EQ(QoRunCapture(nullptr, nullptr, out, 16, err, 16), -1);
}

}  // namespace
