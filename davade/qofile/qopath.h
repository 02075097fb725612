// Engine path names: the normal form of a path, the host device's mapping of
// engine names to host paths and its folders, and a few path helpers.
//
// Engine paths use '\' between folders ('/' is accepted and turned into '\').
// A path may start with a root part: a drive letter and ':', or a run of
// backslashes.
#pragma once

#include "davade/qofile/qofiledevice.h"

#include <cstdint>

// Writes the normal form of path into output: '/' becomes '\', "." and empty
// components go, ".." takes the nearest earlier component with it (two ".."
// stay together), and a ".." with nothing before it goes when the root part
// ends with '\' and stays otherwise. An empty result is ".". Work buffers hold
// kQoPathMax-1 characters. Returns false when the path or its normal form does
// not fit (in the work buffers or in capacity bytes); output then holds as
// much as fits, always terminated when capacity is not 0.
bool QoPathNormalise(char* output, int32_t capacity, const char* path);

// Process-wide switch: non-zero leaves letters alone in QoFileNormalizePath.
// Nothing in the engine sets it.
extern int32_t g_qoFileKeepCase;

// Rewrites path in place: '/' and '\' become the device's separator ('\'
// without a device) and, unless the keep-case switch is set, 'a'..'z' become
// upper case. Other bytes are left alone.
void QoFileNormalizePath(const QoFileDevice* device, char* path);

// The host device's map operation. A name holding ':' or starting (after the
// device's prefix) with '\' or '/' is taken as it stands; any other name is
// joined to the current folder, normalised and put after the root folder. The
// part after the root folder's length is then rewritten by QoFileNormalizePath.
int32_t QoHostMap(QoFileDevice* device, char* output, const char* name, int32_t capacity);

// Sets the host device's system folder to name and '\' ("SYS300\" for an
// empty name), normalised.
void QoHostSetSystemFolder(const char* name);
// Sets the host device's data folder to name and '\'; an empty name clears it.
void QoHostSetDataFolder(const char* name);
// Writes the root folder and the data folder (the latter normalised) into
// output, cut to capacity-1 characters. Returns the length written.
int32_t QoHostDataPath(char* output, int32_t capacity = kQoFileHostPathMax);

// Copies the part of path after its last '\' or '/' (the whole path without
// either) into output, which needs no more room than path itself, and returns
// its length.
int32_t QoPathFileName(char* output, const char* path);

// True for a name that stays below the folder it is joined to: not empty,
// shorter than kQoPathMax, no ':', no leading '\' or '/', and no ".." that
// climbs above its start. Writers of names that come from the player (saved
// games, user levels, reports) check their names with it before opening.
bool QoPathIsUserSafe(const char* name);

// The folder part of path, up to and including its last '\' or '/' (empty
// when there is none), and the file name without folder and extension (the
// text after the last separator, up to its last '.'). Each is written into
// output only when it fits in capacity bytes; otherwise output becomes empty
// (when capacity is above 0) and the result is false. The extension is the
// text after the file name's last '.', without the dot (empty without one).
bool QoPathGetFolder(char* output, const char* path, int32_t capacity);
bool QoPathGetBaseName(char* output, const char* path, int32_t capacity);
bool QoPathGetExtension(char* output, const char* path, int32_t capacity);

// The platform's file name of a resource name: the name with the extension
// appended when one is given. False (output empty) when it does not fit in
// capacity bytes. The device argument is not used on this platform.
bool QoFileMapPlatformName(int32_t device, const char* name, char* output, const char* extension,
                           int32_t capacity);

// The file layer's level names forgotten (when the game leaves a level):
// noted in the seam log until the file layer keeps level names.
void QoFileResetLevelNames();
