#include "tools/InterruptCleanup.h"

#include <array>
#include <atomic>
#include <csignal>
#include <cstring>
#include <unistd.h>

namespace interrupt_cleanup
{
namespace
{
// The signal handler may only touch memory that never moves or goes away, so
// the paths live in fixed slots: one per file being written at a time.
constexpr int kSlots = 512;
constexpr size_t kMaxPath = 4096;

struct Slot
{
    std::atomic<bool> armed { false };
    std::atomic<bool> taken { false };
    char path[kMaxPath] {};
};

std::array<Slot, kSlots> slots;

// C linkage, as a signal handler should have; static, as nothing outside calls it.
extern "C" {
static void removePendingFilesAndDie (int signalNumber)
{
    for (auto& slot : slots)
        if (slot.armed.load (std::memory_order_acquire))
            ::unlink (slot.path);

    std::signal (signalNumber, SIG_DFL);
    std::raise (signalNumber);
}
}
} // namespace

void install()
{
    // A signal the caller ignores (SIGHUP under nohup, SIGINT for a background
    // job) stays ignored.
    for (const int signalNumber : { SIGINT, SIGTERM, SIGHUP })
        if (std::signal (signalNumber, removePendingFilesAndDie) == SIG_IGN)
            std::signal (signalNumber, SIG_IGN);
}

PendingFile::PendingFile (const juce::File& file)
{
    const auto path = file.getFullPathName().toStdString();
    if (path.size() >= kMaxPath)
        return;

    for (int i = 0; i < kSlots; ++i)
    {
        bool expected = false;
        if (slots[(size_t) i].taken.compare_exchange_strong (expected, true))
        {
            auto& chosen = slots[(size_t) i];
            std::memcpy (chosen.path, path.c_str(), path.size() + 1);
            chosen.armed.store (true, std::memory_order_release);
            slot = i;
            return;
        }
    }
}

PendingFile::~PendingFile()
{
    if (slot < 0)
        return;
    auto& chosen = slots[(size_t) slot];
    chosen.armed.store (false, std::memory_order_release);
    chosen.taken.store (false, std::memory_order_release);
}
} // namespace interrupt_cleanup
