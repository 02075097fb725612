/*
 * Loads editor object streams from memory or from disk through the class registry. The disk
 * version reads the file into a pool block and passes it to the memory version, which takes a
 * second block for the stream's strings. Both blocks are 512 KiB, so a disk load needs 1 MiB at
 * its peak, and both are given back before the call returns.
 */
#include "dovidaz/charsys/CharSysObjectFile.h"

#include "davade/pc/qoreport.h"
#include "davade/qofile/qofile.h"
#include "davade/qofile/qofileload.h"
#include "davade/qofile/qomemfile.h"
#include "dovidaz/Editor/ClassEditor.h"
#include "dovidaz/Memory/MemoryManager.h"
#include "dovidaz/Serialise/EdStream.h"
#include "dovidaz/charsys/CharSysModule.h"

bool CharSys_LoadObjectFile(const void* data, int32_t size, ObjectCreateArgs* context,
                            MemoryManager* pool) {
    if (size < 1 || !data)
        return false;
    if (!pool)
        pool = CharSys_GetLoadBufferPool();
    void* scratch = pool ? pool->AllocMem(kCharSysObjectFileMax, 8) : nullptr;
    if (!scratch) {
        QO_WARNING("character system: no memory to load an object file");
        return false;
    }
    MemoryManager temp("CharSys.LoadObjectFile.tempMemBuffer");
    uintptr_t cursor = reinterpret_cast<uintptr_t>(scratch);
    const uintptr_t end = cursor + kCharSysObjectFileMax;
    // Asks for 524224 of the block's 524288 bytes, keeping 64 spare. If the carve fails no memory
    // file is opened and the load returns false.
    const bool carved = temp.CarveRegion(&cursor, &end, kCharSysObjectFileMax - 64);
    // The stream only reads: the memory file never writes into the data.
    const int32_t handle = carved ? QoMemFileOpen(const_cast<void*>(data), size, 0) : 0;
    if (handle) {
        temp.Init();
        EdFileInputStream stream(&temp);
        stream.Open(handle);
        if (!stream.failed)
            g_classEditor.Serialise(&stream, context);
        // The stream reads through the handle, so it is closed first.
        stream.Close();
        QoFileClose(handle);
    }
    pool->FreeMem(scratch, kCharSysObjectFileMax);
    // True tells that the stream could be opened, not that every object in it was read.
    return handle != 0;
}

bool CharSys_LoadObjectFileFromDisk(const char* path, ObjectCreateArgs* context,
                                    MemoryManager* pool) {
    if (!path)
        return false;
    if (!pool)
        pool = CharSys_GetLoadBufferPool();
    void* block = pool ? pool->AllocMem(kCharSysObjectFileMax, 8) : nullptr;
    if (!block) {
        QO_WARNING("character system: no memory to read \"%.200s\"", path);
        return false;
    }
    const int32_t size = QoFileLoad(path, block, kCharSysObjectFileMax);
    bool loaded = false;
    // A positive size with a negative status is treated as a file cut off at the buffer's end, and
    // a partial stream is not parsed.
    if (size > 0 && QoFileGetLastLoadStatus() < 0)
        QO_ERROR("character system: \"%.200s\" is over 512 KiB; not loaded", path);
    else if (size > 0)
        loaded = CharSys_LoadObjectFile(block, size, context, pool);
    pool->FreeMem(block, kCharSysObjectFileMax);
    return loaded;
}
