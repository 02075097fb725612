/*
 * Passes the process arguments to ZuboMain and returns its result.
 */
#include "game/framework/ZuboMain.h"

int main(int argc, char** argv) { return ZuboMain(argc, argv); }
