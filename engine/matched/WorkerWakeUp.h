#pragma once

#include <atomic>

#include <semaphore.h>

// Wakes one sleeping worker thread from any thread, the audio thread included.
//
// juce::WaitableEvent::signal() takes a mutex, which the audio thread must never
// do. Posting here is an atomic flag and, only when that flag was clear, a POSIX
// semaphore post: sem_post takes no lock and never blocks (POSIX makes it safe
// even inside a signal handler; on Linux it is an atomic increment and, when the
// worker sleeps on it, a futex wake). The flag folds a burst of posts, one per
// changed band, into a single wake-up.
//
// Everything a thread wrote before post() is visible to the worker once wait()
// returns: the worker clears the flag (acquire) after waking and only then looks
// for work, so a post that finds the flag still set is seen by that look.
class WorkerWakeUp
{
public:
    WorkerWakeUp() noexcept;
    ~WorkerWakeUp();

    // Any thread: lock-free, never blocks.
    void post() noexcept;

    // The worker: sleeps until a post (or wakeForExit) that it has not yet
    // returned for.
    void wait() noexcept;

    // Wakes the worker even while a post is pending, so that it sees its exit flag.
    void wakeForExit() noexcept;

private:
    std::atomic<bool> posted { false };
    sem_t semaphore;

    WorkerWakeUp (const WorkerWakeUp&) = delete;
    WorkerWakeUp& operator= (const WorkerWakeUp&) = delete;
};
