// The shader disk cache: folder, names, the version check and purge, reading
// (with every field checked) and writing.
#include "davade/qo3d/qoshadercache.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "davade/pc/pcsettings.h"
#include "davade/pc/qoreport.h"
#include "davade/pc/qouser.h"
#include "davade/qo3d/qodevice.h"
#include "davade/qo3d/qoshadermgr.h"
#include "davade/shaderBuilder/qoshadertexts.h"
#include "platform/gfx/shader/blob.h"
#include "platform/gfx/shader/compiler.h"
#include "platform/os_file.h"
#include "platform/os_user.h"

// Reading needs off at 0 and enabled non-zero; writing looks at off alone.
constinit QoShaderCacheSwitchSet QoShaderCacheSwitches = {0, 1};

namespace {

namespace sh = plat::gfx::shader;

constexpr char kShaderCacheFolderName[] = "CachedShaders";
constexpr char kShaderCacheVersionName[] = "VERSION.DAT";
// Two programs of the largest code and their tables fit well below this.
constexpr int64_t kShaderCacheMaxFile = 8 << 20;

constinit bool g_shaderCacheVersionChecked = false;

// Lowest byte first, whatever the host's order: 0x01020304 is stored as 04 03 02 01.
// ShaderCacheGet32 is the inverse.
void ShaderCachePut32(std::vector<uint8_t>& out, uint32_t v) {
    for (int32_t i = 0; i < 4; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}

uint32_t ShaderCacheGet32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

std::string ShaderCacheJoin(const char* folder, const char* name) {
    return std::string(folder) + "\\" + name;
}

// On false the vector may hold part of the file, so callers must not use it then. The size limit
// also keeps the later cast of the byte count to int32_t in range.
bool ShaderCacheReadAll(const std::string& path, std::vector<uint8_t>* bytes) {
    FILE* file = plat::os::fopenHost(path.c_str(), "rb");
    if (!file)
        return false;
    bytes->clear();
    uint8_t block[65536];
    bool ok = true;
    for (;;) {
        const size_t n = std::fread(block, 1, sizeof block, file);
        if (n == 0)
            break;
        if (int64_t(bytes->size() + n) > kShaderCacheMaxFile) {
            ok = false;
            break;
        }
        bytes->insert(bytes->end(), block, block + n);
    }
    if (std::ferror(file))
        ok = false;
    std::fclose(file);
    return ok;
}

bool ShaderCacheWriteAll(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* file = plat::os::fopenHost(path.c_str(), "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Buffered data can still fail to reach the disk at the close, so its result counts as well. A
    // partial file is deleted, so that a later read does not find it.
    const bool closed = std::fclose(file) == 0;
    if (written && closed)
        return true;
    plat::os::fileDelete(path.c_str());
    return false;
}

std::vector<uint8_t> ShaderCacheVersionBytes() {
    std::vector<uint8_t> bytes;
    ShaderCachePut32(bytes, uint32_t(kQoShaderCacheVersion));
    const uint8_t* stamp = QoShaderBuildStamp();
    bytes.insert(bytes.end(), stamp, stamp + kQoShaderStampBytes);
    return bytes;
}

// Deletes every file of the folder whose name contains ".DAT". The folder
// is the resolved cache folder: its last component is "CachedShaders".
void ShaderCachePurge(const char* folder) {
    // Deletion is refused unless the path ends in the cache folder's name after a separator. For
    // "C:\CachedShaders", n is 16 and tail 13, so index 2 must be the separator; n > tail keeps
    // that index from going below 0.
    const size_t n = std::strlen(folder);
    const size_t tail = sizeof kShaderCacheFolderName - 1;
    if (n <= tail || std::strcmp(folder + n - tail, kShaderCacheFolderName) != 0 ||
        (folder[n - tail - 1] != '\\' && folder[n - tail - 1] != '/'))
        return;
    // Names are gathered first and deleted after the search is closed, so the folder does not
    // change while it is being listed. The version file matches ".DAT" and goes too.
    std::vector<std::string> doomed;
    if (plat::os::DirSearch* search = plat::os::findFirst(ShaderCacheJoin(folder, "*").c_str())) {
        std::string name;
        bool isDirectory = false;
        while (plat::os::findNext(search, &name, &isDirectory))
            if (!isDirectory && name.find(".DAT") != std::string::npos &&
                name.find_first_of("\\/") == std::string::npos)
                doomed.push_back(name);
        plat::os::findClose(search);
    }
    for (const std::string& name : doomed)
        plat::os::fileDelete(ShaderCacheJoin(folder, name.c_str()).c_str());
}

// Once per run: a missing or different version file clears the folder.
void ShaderCacheCheckVersion(const char* folder) {
    if (g_shaderCacheVersionChecked)
        return;
    // Set before the work, so a version file that cannot be written does not make each later read
    // purge the folder again.
    g_shaderCacheVersionChecked = true;
    const std::string path = ShaderCacheJoin(folder, kShaderCacheVersionName);
    const std::vector<uint8_t> expected = ShaderCacheVersionBytes();
    std::vector<uint8_t> found;
    // Only the expected length is compared, so extra bytes after the stamp are accepted.
    if (ShaderCacheReadAll(path, &found) && found.size() >= expected.size() &&
        std::memcmp(found.data(), expected.data(), expected.size()) == 0)
        return;
    // The version file is written last: if the run stops in between, it is missing at the next
    // start and the purge is repeated.
    ShaderCachePurge(folder);
    plat::os::makeDirectoryAll(folder);
    ShaderCacheWriteAll(path, expected);
}

// A cursor over the file's bytes that fails instead of reading past them.
struct ShaderCacheReader {
    const uint8_t* p;
    int64_t left;
    // Counts come straight from the file, so negative ones are refused here and the pointer moves
    // only after the length test. The result points into the caller's bytes; nothing is copied.
    bool take(int64_t n, const uint8_t** out) {
        if (n < 0 || n > left)
            return false;
        *out = p;
        p += n;
        left -= n;
        return true;
    }
    bool i32(int32_t* v) {
        const uint8_t* q = nullptr;
        if (!take(4, &q))
            return false;
        *v = int32_t(ShaderCacheGet32(q));
        return true;
    }
};

// Holds a constant's values until the whole file has passed, so the object receives none of them
// from a file that fails a check.
struct ShaderCacheEntry {
    int32_t id;
    int16_t reg;
    uint32_t descriptor;
};

}  // namespace

bool QoShaderCacheFolder(char* out, int32_t capacity) {
    if (!out || capacity <= 0)
        return false;
    out[0] = '\0';
    char user[kQoUserPathMax];
    if (!QoGetSaveFolder(user, int32_t(sizeof user)) || !user[0])
        return false;
    // No separator is inserted, so the save folder has to end in one. A path that does not fit is
    // emptied rather than left cut short.
    const int n = std::snprintf(out, size_t(capacity), "%s%s", user, kShaderCacheFolderName);
    if (n < 0 || n >= capacity) {
        out[0] = '\0';
        return false;
    }
    return true;
}

// Mixes the adapter into the key, so different adapters normally get different names. With key
// 0x12345678, deviceId 0x1234 and vendorId 0x10DE, v is 0x12345678 ^ 0x123410DE = 0x000046A6, and
// level 3 gives "3000046a6.DAT". With vendor extensions off, v is halved to 0x2353 and the name is
// "300002353.DAT".
void QoShaderCacheFileName(uint32_t key, int32_t level, char* out, int32_t capacity) {
    const QoD3DDeviceManager& d = QoDeviceRecord;
    uint32_t v = key ^ ((d.deviceId << 16) + d.vendorId);
    if (!g_pcSettings.AllowVendorExtensions)
        v >>= 1;
    std::snprintf(out, size_t(capacity), "%d%08x.DAT", int(level), unsigned(v));
}

// The file holds 12 bytes per constant (id, register, a zero half, descriptor), then -1, the
// level, a reserved word and the two codes, each after its size. On success the codes are malloc
// copies the caller frees; a size of 0 leaves a null pointer. On failure both pointers are null,
// yet the object's constants may already be filled if an allocation failed. The object and the
// four outputs must not be null.
bool QoShaderCacheParse(QoShaderObjectPC* object, int32_t level, const uint8_t* bytes, int32_t size,
                        uint8_t** vertexCode, int32_t* vertexSize, uint8_t** pixelCode,
                        int32_t* pixelSize) {
    *vertexCode = nullptr;
    *pixelCode = nullptr;
    *vertexSize = 0;
    *pixelSize = 0;
    object->ResetConstants();
    if (!bytes || size < 0)
        return false;
    ShaderCacheReader r{bytes, size};
    std::vector<ShaderCacheEntry> entries;
    bool seen[kQoShaderConstCount] = {};
    for (;;) {
        int32_t id = 0;
        if (!r.i32(&id))
            return false;
        if (id == -1)
            break;
        const uint8_t* q = nullptr;
        // The range tests come before seen[id], which the id indexes. Repeated ids are refused
        // because linking one slot twice would close the list into a loop or drop entries from it.
        if (id < 0 || id >= kQoShaderConstCount || seen[id] || !r.take(8, &q))
            return false;
        seen[id] = true;
        const int16_t reg = int16_t(uint16_t(q[0] | q[1] << 8));
        const uint16_t zero = uint16_t(q[2] | q[3] << 8);
        const uint32_t descriptor = ShaderCacheGet32(q + 4);
        const int32_t cls = QoShaderDescClass(descriptor);
        const int32_t stage = QoShaderDescStage(descriptor);
        // The descriptor repeats the id, so the two must agree; the register must fit a
        // non-negative int16_t with the upper half zero.
        if (reg < 0 || zero != 0 || (descriptor >> 31) != 0 || QoShaderDescId(descriptor) != id ||
            cls < kQoConstClassScalar || cls > kQoConstClassSampler || stage < 1 || stage > 2)
            return false;
        entries.push_back({id, reg, descriptor});
    }
    int32_t fileLevel = 0;
    int32_t reserved = 0;
    int32_t n = 0;
    int32_t m = 0;
    const uint8_t* vcode = nullptr;
    const uint8_t* pcode = nullptr;
    // Bytes left over after the pixel code fail the file as well, so its length has to match its
    // contents exactly.
    if (!r.i32(&fileLevel) || fileLevel != level || !r.i32(&reserved) || !r.i32(&n) ||
        !r.take(n, &vcode) || !r.i32(&m) || !r.take(m, &pcode) || r.left != 0)
        return false;
    // The codes must be sound programs of their stage.
    sh::ConstantTable vertexTable, pixelTable;
    if (n > 0 && (!sh::checkBlob(vcode, size_t(n), sh::Stage::Vertex) ||
                  sh::getConstantTable(vcode, size_t(n), &vertexTable) != plat::kOk))
        return false;
    if (m > 0 && (!sh::checkBlob(pcode, size_t(m), sh::Stage::Pixel) ||
                  sh::getConstantTable(pcode, size_t(m), &pixelTable) != plat::kOk))
        return false;
    // The entries must be what the codes' tables bind.
    QoShaderObjectPC* bound = new QoShaderObjectPC();
    // The constants are bound anew from the codes into a scratch object, and its list must equal
    // the file's entries in content and order. Valid codes paired with a wrong constant list are
    // thus refused.
    QoShaderBindConstants(bound, n > 0 ? &vertexTable : nullptr, m > 0 ? &pixelTable : nullptr,
                          level);
    size_t matched = 0;
    bool same = true;
    for (const QoShaderConstSlot* c = bound->constantList; c; c = c->next, ++matched) {
        // Stops a list longer than the file's before entries is indexed past its end; a shorter
        // one is caught by the count after the loop.
        if (matched >= entries.size()) {
            same = false;
            break;
        }
        const ShaderCacheEntry& e = entries[matched];
        const QoShaderConstSlot& mine = bound->constants[e.id];
        if (&mine != c || c->reg != e.reg || c->descriptor != e.descriptor) {
            same = false;
            break;
        }
    }
    // Copied out because the scratch object is deleted before the flags are needed.
    const uint32_t boundFlags = bound->flags;
    delete bound;
    if (!same || matched != entries.size())
        return false;

    // A hit: the object takes the file's records, in file order.
    QoShaderConstSlot** link = &object->constantList;
    for (const ShaderCacheEntry& e : entries) {
        QoShaderConstSlot& c = object->constants[e.id];
        c.reg = e.reg;
        c.zero = 0;
        c.descriptor = e.descriptor;
        c.next = nullptr;
        *link = &c;
        link = &c.next;
    }
    object->level = fileLevel;
    object->reserved = reserved;
    // Just the ambient and incandescent bits come from the fresh binding; the object's other flags
    // stay as they were.
    object->flags = (object->flags & ~(kQoShaderFlagAmbient | kQoShaderFlagIncandescent)) |
                    (boundFlags & (kQoShaderFlagAmbient | kQoShaderFlagIncandescent));
    if (n > 0) {
        *vertexCode = static_cast<uint8_t*>(std::malloc(size_t(n)));
        if (!*vertexCode)
            return false;
        std::memcpy(*vertexCode, vcode, size_t(n));
        *vertexSize = n;
    }
    if (m > 0) {
        *pixelCode = static_cast<uint8_t*>(std::malloc(size_t(m)));
        if (!*pixelCode) {
            // The vertex copy is given back, so a caller never receives one code without the
            // other.
            std::free(*vertexCode);
            *vertexCode = nullptr;
            *vertexSize = 0;
            return false;
        }
        std::memcpy(*pixelCode, pcode, size_t(m));
        *pixelSize = m;
    }
    return true;
}

// A missing file is a plain miss: nothing is deleted and the object is not touched. A file that
// exists but cannot be read or parsed is deleted, so the next lookup misses cleanly. Levels below
// 2 and a key of 0 are not cached.
bool QoShaderCacheRead(QoShaderObjectPC* object, int32_t level, uint8_t** vertexCode,
                       int32_t* vertexSize, uint8_t** pixelCode, int32_t* pixelSize) {
    *vertexCode = nullptr;
    *pixelCode = nullptr;
    *vertexSize = 0;
    *pixelSize = 0;
    if (!object || QoShaderCacheSwitches.off || !QoShaderCacheSwitches.enabled || level < 2 ||
        object->key == 0)
        return false;
    char folder[kQoUserPathMax];
    if (!QoShaderCacheFolder(folder, int32_t(sizeof folder)))
        return false;
    plat::os::makeDirectoryAll(folder);
    // Has to come before the lookup, since it may empty the folder of files from another shader
    // build.
    ShaderCacheCheckVersion(folder);
    // Large enough for any level: at most 11 characters, 8 digits, ".DAT" and the terminator make
    // 24.
    char name[32];
    QoShaderCacheFileName(object->key, level, name, int32_t(sizeof name));
    const std::string path = ShaderCacheJoin(folder, name);
    plat::os::FileStat stat{};
    if (!plat::os::fileStat(path.c_str(), &stat) || stat.isDirectory)
        return false;
    std::vector<uint8_t> bytes;
    if (ShaderCacheReadAll(path, &bytes) &&
        QoShaderCacheParse(object, level, bytes.data(), int32_t(bytes.size()), vertexCode,
                           vertexSize, pixelCode, pixelSize))
        return true;
    QO_DEBUG_MSG("shader cache: \"%s\" is damaged; deleted", name);
    // Needed because the parse may have linked the constants before an allocation failed.
    object->ResetConstants();
    plat::os::fileDelete(path.c_str());
    return false;
}

bool QoShaderCacheWrite(const QoShaderObjectPC* object, const void* vertexCode, int32_t vertexSize,
                        const void* pixelCode, int32_t pixelSize, int32_t level) {
    if (!object || QoShaderCacheSwitches.off || level < 2 || vertexSize < 0 || pixelSize < 0 ||
        (vertexSize > 0 && !vertexCode) || (pixelSize > 0 && !pixelCode))
        return false;
    char folder[kQoUserPathMax];
    if (!QoShaderCacheFolder(folder, int32_t(sizeof folder)))
        return false;
    plat::os::makeDirectoryAll(folder);
    const std::string versionPath = ShaderCacheJoin(folder, kShaderCacheVersionName);
    plat::os::FileStat stat{};
    // Without a version file, the first check of a later run would purge what is written now. An
    // existing one is not compared here.
    if (!plat::os::fileStat(versionPath.c_str(), &stat))
        ShaderCacheWriteAll(versionPath, ShaderCacheVersionBytes());

    std::vector<uint8_t> bytes;
    for (const QoShaderConstSlot* c = object->constantList; c; c = c->next) {
        // The id is the slot's index in the object's own array, so the list may hold only slots of
        // that array.
        const int32_t id = int32_t(c - object->constants);
        ShaderCachePut32(bytes, uint32_t(id));
        // The step through uint16_t keeps the upper half zero, as the parse demands; a direct cast
        // would spread a negative register's sign into it.
        ShaderCachePut32(bytes, uint32_t(uint16_t(c->reg)));
        ShaderCachePut32(bytes, c->descriptor);
    }
    ShaderCachePut32(bytes, uint32_t(-1));
    // The name uses the level argument while the file stores object->level. The two must be equal,
    // or the parse refuses the file at the next read.
    ShaderCachePut32(bytes, uint32_t(object->level));
    ShaderCachePut32(bytes, uint32_t(object->reserved));
    ShaderCachePut32(bytes, uint32_t(vertexSize));
    const auto* v = static_cast<const uint8_t*>(vertexCode);
    bytes.insert(bytes.end(), v, v + vertexSize);
    ShaderCachePut32(bytes, uint32_t(pixelSize));
    const auto* p = static_cast<const uint8_t*>(pixelCode);
    bytes.insert(bytes.end(), p, p + pixelSize);

    char name[32];
    QoShaderCacheFileName(object->key, level, name, int32_t(sizeof name));
    return ShaderCacheWriteAll(ShaderCacheJoin(folder, name), bytes);
}

// Clears the once-per-run flag, so the next read checks the version file again; files on disk are
// left as they are.
void QoShaderCacheResetForTests() {
    g_shaderCacheVersionChecked = false;
    QoShaderCacheSwitches = QoShaderCacheSwitchSet{0, 1};
}
