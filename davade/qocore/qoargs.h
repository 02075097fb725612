// The program's argument words as the engine keeps them.
#pragma once

// Records the words for the engine (the array is kept, not copied).
void QoSetArgs(int argc, char** argv);
int QoGetArgc();
char** QoGetArgv();
