// The file layer's side of the streamed archives: the pak list type and the
// member operations the archive code installs. Until they are installed no
// archive holds any name, and member handles read, seek and close nothing.
#pragma once

#include <cstdint>

constexpr int32_t kQoPakHandleBase = 2048;

struct QoPak;  // an open streamed archive

struct QoPakList {
    int32_t count;
    QoPak** paks;
};

struct QoPakFileOps {
    // Opens the member of the first archive of the list that holds the name;
    // a handle from kQoPakHandleBase up, or 0.
    int32_t (*open)(QoPakList* list, const char* name, int32_t mode);
    int32_t (*read)(int32_t handle, void* buffer, int32_t count);
    int64_t (*seek)(int32_t handle, int32_t offset, int32_t origin);
    int64_t (*tell)(int32_t handle);
    int64_t (*length)(int32_t handle);
    void (*close)(int32_t handle);
    // The recorded size of the member of the first archive of the list that
    // holds the name, or -1 when none does.
    int64_t (*memberSize)(QoPakList* list, const char* name);
};

// Installs the member operations (null removes them); returns the previous set.
const QoPakFileOps* QoFileSetPakOps(const QoPakFileOps* ops);

// The global pak list that name-based operations search before the disk; null
// until the archive start-up sets one. Returns the previous list.
QoPakList* QoFileSetPakList(QoPakList* list);
QoPakList* QoFileGetPakList();
