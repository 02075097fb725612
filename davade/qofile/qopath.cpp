#include "davade/qofile/qopath.h"

#include "davade/qocore/qoseams.h"
#include "davade/qocore/qostr.h"

#include <cstring>

int32_t g_qoFileKeepCase = 0;

namespace {

bool isSeparator(char c) { return c == '\\' || c == '/'; }

bool isDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Copies text into dest (capacity bytes); false when it had to be cut.
bool copyBounded(char* dest, size_t capacity, const char* text) {
    size_t length = std::strlen(text);
    if (capacity == 0)
        return false;
    size_t n = length < capacity ? length : capacity - 1;
    std::memcpy(dest, text, n);
    dest[n] = '\0';
    return n == length;
}

// Appends text after dest's terminator; false when it had to be cut.
bool appendBounded(char* dest, size_t capacity, const char* text) {
    size_t used = std::strlen(dest);
    return copyBounded(dest + used, capacity - used, text);
}

// One pass of the normal form: work holds length characters with '/' already
// turned into '\'; result (kQoPathMax bytes) receives the root part and the
// kept components. Returns the root part's length.
size_t pathNormalisePass(const char* work, size_t length, char* result) {
    // Steps 2 to 4: the root part is always a prefix of the working copy: a
    // drive ("C:") with the backslash after it, or a leading run of backslashes.
    size_t rootLength = 0;
    if (isDriveLetter(work[0]) && work[1] == ':') {
        rootLength = 2;
        if (work[2] == '\\')
            rootLength = 3;
    } else {
        while (work[rootLength] == '\\')
            ++rootLength;
    }
    const bool rootEndsWithSeparator = rootLength > 0 && work[rootLength - 1] == '\\';

    // Steps 5 and 6: components of the rest; the kept ones form a stack.
    struct Component {
        size_t start, length;
    };
    Component kept[kQoPathMax / 2 + 1];
    size_t keptCount = 0;
    size_t at = rootLength;
    while (at <= length) {
        size_t end = at;
        while (end < length && work[end] != '\\')
            ++end;
        const char* text = work + at;
        size_t n = end - at;
        if (n == 0 || (n == 1 && text[0] == '.')) {
            // dropped
        } else if (n == 2 && text[0] == '.' && text[1] == '.') {
            const bool previousIsUp = keptCount > 0 && kept[keptCount - 1].length == 2 &&
                                      work[kept[keptCount - 1].start] == '.' &&
                                      work[kept[keptCount - 1].start + 1] == '.';
            if (keptCount > 0 && !previousIsUp)
                --keptCount;
            else if (keptCount > 0 || !rootEndsWithSeparator)
                kept[keptCount++] = {at, n};
        } else {
            kept[keptCount++] = {at, n};
        }
        at = end + 1;
    }

    // Step 7: the root part, then the kept components. The result is never
    // longer than the working copy, except for the lone ".".
    size_t out = rootLength;
    std::memcpy(result, work, rootLength);
    for (size_t i = 0; i < keptCount; ++i) {
        if (i > 0)
            result[out++] = '\\';
        std::memcpy(result + out, work + kept[i].start, kept[i].length);
        out += kept[i].length;
    }
    if (out == 0)
        result[out++] = '.';
    result[out] = '\0';
    return rootLength;
}

}  // namespace

bool QoPathNormalise(char* output, int32_t capacity, const char* path) {
    // Step 1: a working copy with '/' turned into '\'.
    char work[kQoPathMax];
    bool fits = true;
    size_t length = 0;
    if (path) {
        for (; path[length] && length < kQoPathMax - 1; ++length)
            work[length] = path[length] == '/' ? '\\' : path[length];
        fits = path[length] == '\0';
    }
    work[length] = '\0';

    char result[kQoPathMax];
    const size_t rootLength = pathNormalisePass(work, length, result);
    // A component such as "x:" or "x:." that a ".." brought to the front, with
    // no root part before it, reads as a drive the next time round. Taking
    // that reading now makes the result its own normal form; a second pass
    // always ends with a root part and changes nothing more.
    if (rootLength == 0 && isDriveLetter(result[0]) && result[1] == ':') {
        std::memcpy(work, result, std::strlen(result) + 1);
        pathNormalisePass(work, std::strlen(work), result);
    }

    if (!output || capacity <= 0)
        return false;
    return copyBounded(output, size_t(capacity), result) && fits;
}

void QoFileNormalizePath(const QoFileDevice* device, char* path) {
    if (!path)
        return;
    const char separator = device ? device->separator : '\\';
    const bool keepCase = g_qoFileKeepCase != 0;
    for (char* p = path; *p; ++p) {
        if (isSeparator(*p))
            *p = separator;
        else if (!keepCase && *p >= 'a' && *p <= 'z')
            *p = char(*p - 32);
    }
}

int32_t QoHostMap(QoFileDevice* device, char* output, const char* name, int32_t capacity) {
    if (!device || !output || !name || capacity <= 0)
        return 0;
    char host[kQoFileHostPathMax];
    const char* relative = nullptr;
    if (std::strchr(name, ':')) {
        relative = nullptr;  // taken as it stands
    } else if (!QoFileHasDevicePrefix(device, name)) {
        relative = name;
    } else {
        const char* after = name + std::strlen(device->prefix);
        relative = isSeparator(*after) ? nullptr : after;
    }

    if (!relative) {
        if (!copyBounded(host, sizeof host, name))
            return 0;
    } else {
        char joined[2 * kQoPathMax];
        char normal[kQoPathMax];
        if (!copyBounded(joined, sizeof joined, device->current) ||
            !appendBounded(joined, sizeof joined, relative) ||
            !QoPathNormalise(normal, sizeof normal, joined))
            return 0;
        if (!copyBounded(host, sizeof host, device->root) ||
            !appendBounded(host, sizeof host, normal))
            return 0;
    }

    const size_t rootLength = std::strlen(device->root);
    const size_t length = std::strlen(host);
    if (length > rootLength)
        QoFileNormalizePath(device, host + rootLength);
    if (length >= size_t(capacity))
        return 0;
    std::memcpy(output, host, length + 1);
    return 1;
}

void QoHostSetSystemFolder(const char* name) {
    char* folder = g_qoHostDevice.system;
    if (!name || !*name) {
        // "sys" and the release digits of the platform image name.
        static const char kImage[] = "ioprp300.img";
        copyBounded(folder, sizeof g_qoHostDevice.system, "sys");
        size_t used = std::strlen(folder);
        for (const char* p = kImage + 5; *p && *p != '.'; ++p)
            folder[used++] = *p;
        folder[used] = '\0';
    } else {
        copyBounded(folder, sizeof g_qoHostDevice.system - 1, name);
    }
    appendBounded(folder, sizeof g_qoHostDevice.system, "\\");
    QoFileNormalizePath(&g_qoHostDevice, folder);
}

void QoHostSetDataFolder(const char* name) {
    char* folder = g_qoHostDevice.data;
    folder[0] = '\0';
    if (!name || !*name)
        return;
    copyBounded(folder, sizeof g_qoHostDevice.data - 1, name);
    appendBounded(folder, sizeof g_qoHostDevice.data, "\\");
}

int32_t QoHostDataPath(char* output, int32_t capacity) {
    if (!output || capacity <= 0)
        return 0;
    copyBounded(output, size_t(capacity), g_qoHostDevice.root);
    const size_t rootLength = std::strlen(output);
    appendBounded(output, size_t(capacity), g_qoHostDevice.data);
    QoFileNormalizePath(&g_qoHostDevice, output + rootLength);
    return int32_t(std::strlen(output));
}

int32_t QoPathFileName(char* output, const char* path) {
    const char* start = path;
    for (const char* p = path; *p; ++p) {
        if (isSeparator(*p))
            start = p + 1;
    }
    size_t length = std::strlen(start);
    std::memmove(output, start, length + 1);
    return int32_t(length);
}

bool QoPathIsUserSafe(const char* name) {
    if (!name || !*name || isSeparator(name[0]))
        return false;
    int depth = 0;
    size_t at = 0;
    for (;;) {
        size_t end = at;
        while (name[end] && !isSeparator(name[end])) {
            if (name[end] == ':')
                return false;
            ++end;
        }
        if (end >= size_t(kQoPathMax))
            return false;
        const size_t n = end - at;
        if (n == 2 && name[at] == '.' && name[at + 1] == '.') {
            if (--depth < 0)
                return false;
        } else if (n > 0 && !(n == 1 && name[at] == '.')) {
            ++depth;
        }
        if (!name[end])
            return true;
        at = end + 1;
    }
}

namespace {

// Copies n bytes of text and a zero when they fit; else an empty output.
bool QoPathCopyPart(char* output, const char* text, size_t n, int32_t capacity) {
    if (capacity <= 0)
        return false;
    if (n >= size_t(capacity)) {
        output[0] = '\0';
        return false;
    }
    std::memmove(output, text, n);
    output[n] = '\0';
    return true;
}

// The length of path's folder part: up to and including its last separator.
size_t QoPathFolderLength(const char* path) {
    size_t n = 0;
    for (size_t i = 0; path[i]; ++i)
        if (isSeparator(path[i]))
            n = i + 1;
    return n;
}

}  // namespace

bool QoPathGetFolder(char* output, const char* path, int32_t capacity) {
    if (!path)
        return QoPathCopyPart(output, "", 0, capacity);
    return QoPathCopyPart(output, path, QoPathFolderLength(path), capacity);
}

bool QoPathGetBaseName(char* output, const char* path, int32_t capacity) {
    if (!path)
        return QoPathCopyPart(output, "", 0, capacity);
    const char* name = path + QoPathFolderLength(path);
    const char* dot = std::strrchr(name, '.');
    const size_t n = dot ? size_t(dot - name) : std::strlen(name);
    return QoPathCopyPart(output, name, n, capacity);
}

bool QoPathGetExtension(char* output, const char* path, int32_t capacity) {
    const char* dot = path ? std::strrchr(path + QoPathFolderLength(path), '.') : nullptr;
    return dot ? QoPathCopyPart(output, dot + 1, std::strlen(dot + 1), capacity)
               : QoPathCopyPart(output, "", 0, capacity);
}

bool QoFileMapPlatformName(int32_t, const char* name, char* output, const char* extension,
                           int32_t capacity) {
    if (capacity <= 0)
        return false;
    output[0] = '\0';
    if (!name)
        return false;
    const size_t n = std::strlen(name);
    const size_t e = extension ? std::strlen(extension) : 0;
    if (n + e >= size_t(capacity))
        return false;
    std::memcpy(output, name, n);
    std::memcpy(output + n, extension ? extension : "", e);
    output[n + e] = '\0';
    return true;
}

void QoFileResetLevelNames() { QoSeamCall("QoFileResetLevelNames"); }
