// The game's message system for a test: made in Game_MessageSys for the
// helper's life, deleted at its end. The framework pool and the lists' node
// pool in place are used; the helper brings its own for whichever is missing
// and puts back what it found.
#pragma once

#include "davade/qocore/qolisttemplate.h"
#include "dovidaz/Memory/FrameworkMemory.h"
#include "dovidaz/Memory/MemoryManager.h"
#include "game/gizmos/MessageBoard.h"

#include <cstdint>
#include <memory>

class MessageBoardScope {
public:
    MessageBoardScope() {
        savedPool_ = g_frameworkPool;
        savedNodes_ = CMListBase::GetDefaultNodePool();
        if (!savedPool_ || !savedNodes_) {
            block_.reset(new uint8_t[kBytes]);
            uintptr_t cursor = reinterpret_cast<uintptr_t>(block_.get());
            uintptr_t end = cursor + kBytes;
            pool_ = std::make_unique<MemoryManager>("message tests");
            pool_->CarveRegion(&cursor, &end, kBytes - 16);
            pool_->Init();
            if (!savedPool_)
                g_frameworkPool = pool_.get();
            if (!savedNodes_)
                CMListBase::SetDefaultNodePool(pool_.get());
        }
        MessageBoardResetForTests();
        ZUBOMessageSys_Make();
    }
    ~MessageBoardScope() {
        ZUBOMessageSys_Destroy();
        if (pool_) {
            g_frameworkPool = savedPool_;
            CMListBase::SetDefaultNodePool(savedNodes_);
        }
    }
    MessageBoardScope(const MessageBoardScope&) = delete;
    MessageBoardScope& operator=(const MessageBoardScope&) = delete;

    ZUBOMessageSys* get() const { return Game_MessageSys; }

private:
    static constexpr uint32_t kBytes = 1u << 20;  // room for the gizmo sets a test adds
    MemoryManager* savedPool_ = nullptr;
    MemoryManager* savedNodes_ = nullptr;
    std::unique_ptr<uint8_t[]> block_;
    std::unique_ptr<MemoryManager> pool_;
};
