/*
 * Keeps the argument count and array pointer in globals, 0 and null until QoSetArgs runs.
 */
#include "davade/qocore/qoargs.h"

namespace {
constinit int g_argc = 0;
constinit char** g_argv = nullptr;
}  // namespace

void QoSetArgs(int argc, char** argv) {
    g_argc = argc;
    g_argv = argv;
}

int QoGetArgc() { return g_argc; }
char** QoGetArgv() { return g_argv; }
