// The program: its framework object, then the platform entry.
#pragma once

// Builds the framework object, lets SIGINT and SIGTERM close the game as the
// window's close box does, and runs the platform entry. Returns its result.
int ZuboMain(int argc, char** argv);
