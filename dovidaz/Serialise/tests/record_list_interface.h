// A class interface over records of a test's own type, for tests and fuzz
// targets (no test framework needed).
#pragma once

#include "dovidaz/Serialise/EdClassInterface.h"
#include "dovidaz/Serialise/EdClassRegistry.h"
#include "dovidaz/Serialise/EdRef.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// A class interface over records of a test's own type that carry a parent
// word: walks the records of a parent (those without one for null) and owns
// them; deleting leaves them alone.
template <class Record>
class RecordListInterface : public EdClassInterface {
public:
    ~RecordListInterface() override { Clear(); }
    void Clear() {
        for (Record* r : records)
            delete r;
        records.clear();
    }
    void* NextObject(void* previous, void* parent) override {
        size_t i = 0;
        if (previous)
            while (i < records.size() && records[i++] != previous) {
            }
        for (; i < records.size(); ++i)
            if (records[i]->parent == parent)
                return records[i];
        return nullptr;
    }
    int32_t DeleteObject(void*, uint32_t, void*, ObjectCreateArgs*) override { return 0; }

    std::vector<Record*> records;
};

// The same, creating zeroed records under their parent, up to 4096 of them
// (fuzz targets).
template <class Record>
class CappedRecordInterface : public RecordListInterface<Record> {
public:
    void* CreateObject(void*, int32_t, uint32_t, void* parent, ObjectCreateArgs*) override {
        std::vector<Record*>& records = this->records;
        if (records.size() >= 4096)
            return nullptr;
        records.push_back(new Record{});
        records.back()->parent = parent;
        return records.back();
    }
};

// Adds a property declared by its type text to a class (nothing for none).
inline void DeclareRecordProperty(EdClassInfo* c, const char* type, const char* name, size_t offset,
                                  int32_t count = 0, uint32_t flags = 0, int32_t packing = 0) {
    if (c)
        c->AddRef(new EdRef(type, name, int32_t(offset), count, flags, 0, packing));
}
