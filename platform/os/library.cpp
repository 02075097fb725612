/*
 * Serves library loads and symbol look-ups from a table in memory, filled through registerLibrary,
 * with no shared object opened. A load returns a pointer straight into that table and raises a
 * count; look-ups and frees succeed only while that count is above zero. One mutex guards the
 * table and the contents of its entries, so it is taken before either is touched.
 */
#include "platform/os_system.h"

#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace plat::os {

struct LibraryObject {
    std::string name;
    std::vector<std::pair<std::string, void*>> symbols;
    int refs = 0;
};

namespace {

struct LibraryTable {
    std::mutex lock;
    // Held by pointer so that an entry keeps its address, which callers hold as a Library, when
    // the vector grows.
    std::vector<std::unique_ptr<LibraryObject>> libraries;
};

LibraryTable& libraryTable() {
    static LibraryTable t;
    return t;
}

bool librarySameName(const std::string& a, const char* b) {
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z')
            x = char(x - 32);
        if (y >= 'a' && y <= 'z')
            y = char(y - 32);
        if (x != y)
            return false;
    }
    // Both names must end together: "abc" against "abcd" stops at i = 3 with 'd' left over, so
    // they differ.
    return i == a.size() && b[i] == '\0';
}

// Caller holds the table's lock.
LibraryObject* libraryFind(LibraryTable& t, const char* name) {
    for (auto& l : t.libraries)
        if (librarySameName(l->name, name))
            return l.get();
    return nullptr;
}

}  // namespace

void registerLibrary(const char* name, const LibrarySymbol* symbols, size_t count) {
    if (!name || !*name)
        return;
    LibraryTable& t = libraryTable();
    std::lock_guard<std::mutex> guard(t.lock);
    LibraryObject* lib = libraryFind(t, name);
    if (!lib) {
        t.libraries.push_back(std::make_unique<LibraryObject>());
        lib = t.libraries.back().get();
        lib->name = name;
    }
    // A second registration replaces the symbols but keeps the entry and its refs, so handles
    // already loaded see the new set.
    lib->symbols.clear();
    for (size_t i = 0; symbols && i < count; ++i)
        if (symbols[i].name)
            lib->symbols.emplace_back(symbols[i].name, symbols[i].address);
}

Library loadLibrary(const char* name) {
    if (!name || !*name)
        return nullptr;
    LibraryTable& t = libraryTable();
    std::lock_guard<std::mutex> guard(t.lock);
    LibraryObject* lib = libraryFind(t, name);
    if (lib)
        ++lib->refs;
    return lib;
}

void* findSymbol(Library library, const char* name) {
    if (!library || !name)
        return nullptr;
    std::lock_guard<std::mutex> guard(libraryTable().lock);
    if (library->refs <= 0)
        return nullptr;
    for (const auto& s : library->symbols)
        if (s.first == name)
            return s.second;
    return nullptr;
}

bool freeLibrary(Library library) {
    if (!library)
        return false;
    std::lock_guard<std::mutex> guard(libraryTable().lock);
    if (library->refs <= 0)
        return false;
    // Reaching zero does not remove the entry; the name can be loaded again.
    --library->refs;
    return true;
}

int libraryLoadCount(const char* name) {
    if (!name)
        return 0;
    LibraryTable& t = libraryTable();
    std::lock_guard<std::mutex> guard(t.lock);
    LibraryObject* lib = libraryFind(t, name);
    return lib ? lib->refs : 0;
}

void resetLibrariesForTests() {
    LibraryTable& t = libraryTable();
    std::lock_guard<std::mutex> guard(t.lock);
    // Destroys the entries whatever their refs, so no Library obtained earlier may be used
    // afterwards.
    t.libraries.clear();
}

}  // namespace plat::os
