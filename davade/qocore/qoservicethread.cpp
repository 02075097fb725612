/*
 * Takes one thread from start to handle release, with two atomic flags and two events shared
 * between owner and thread.
 */
#include "davade/qocore/qoservicethread.h"

int32_t QoServiceThread::Start(QoThreadEntry entry, void* argument, int32_t priority,
                               const char* name) {
    if (alive.load())
        return slot;
    if (!wake)
        wake = plat::os::createEvent(false, false);
    if (!ended)
        ended = plat::os::createEvent(true, false);
    // Manual-reset: the signal of an earlier run would otherwise end the next Stop's wait at once.
    plat::os::resetEvent(ended);
    stop.store(0);
    // Set before creation, since a quick thread may clear it before QoThreadCreate returns.
    alive.store(1);

    QoThreadParams params{};
    params.entry = entry;
    params.argument = argument;
    params.priority = priority;
    params.name = name;
    slot = QoThreadCreate(&params);
    if (slot < 0)
        alive.store(0);
    return slot;
}

bool QoServiceThread::Stop(uint32_t timeoutMs) {
    if (!alive.load())
        return true;
    stop.store(1);
    plat::os::setEvent(wake);
    return plat::os::waitOne(ended, timeoutMs) == plat::os::kWaitObject0;
}

void QoServiceThread::Close() {
    if (alive.load())
        return;
    if (wake)
        plat::os::closeHandle(wake);
    if (ended)
        plat::os::closeHandle(ended);
    wake = ended = nullptr;
}

void QoServiceThread::MarkEnded() {
    // Cleared before the signal, so Close does its work once Stop's wait has ended.
    alive.store(0);
    plat::os::setEvent(ended);
}
