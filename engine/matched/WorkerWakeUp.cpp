/*
 * Wraps a semaphore shared only between this process's threads: post() increments it only when the
 * flag was clear, and wait() sleeps on it, then clears the flag.
 */
#include "engine/matched/WorkerWakeUp.h"

#include <cerrno>

WorkerWakeUp::WorkerWakeUp() noexcept
{
    sem_init (&semaphore, 0, 0);
}

WorkerWakeUp::~WorkerWakeUp()
{
    sem_destroy (&semaphore);
}

void WorkerWakeUp::post() noexcept
{
    if (! posted.exchange (true, std::memory_order_acq_rel))
        sem_post (&semaphore);
}

void WorkerWakeUp::wait() noexcept
{
    while (sem_wait (&semaphore) != 0 && errno == EINTR)
    {
        // a signal handler ran: keep sleeping
    }
    posted.exchange (false, std::memory_order_acq_rel);
}

void WorkerWakeUp::wakeForExit() noexcept
{
    // Skips the flag, so this posts even when a post is already pending.
    sem_post (&semaphore);
}
