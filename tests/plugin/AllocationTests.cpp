// Counts heap allocations made by the audio thread. The global allocation
// functions of this test binary are replaced; they count while the calling
// thread has its flag set, so other threads (the matched-bell worker, the
// message thread) never disturb the count.

#include "TestHelpers.h"

#include <atomic>
#include <cstdlib>
#include <new>

using namespace testing_helpers;

namespace
{
thread_local bool countingThisThread = false;
std::atomic<long> allocationCount { 0 };

void* allocate (std::size_t size)
{
    if (countingThisThread)
        allocationCount.fetch_add (1);
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* allocateAligned (std::size_t size, std::align_val_t alignment)
{
    if (countingThisThread)
        allocationCount.fetch_add (1);
    const auto align = std::max ((std::size_t) alignment, sizeof (void*));
    const auto rounded = (size + align - 1) / align * align;
    if (void* p = std::aligned_alloc (align, rounded == 0 ? align : rounded))
        return p;
    throw std::bad_alloc();
}

// Counts the allocations made by fn on this thread.
template <typename Fn>
long allocationsDuring (Fn&& fn)
{
    const long before = allocationCount.load();
    countingThisThread = true;
    fn();
    countingThisThread = false;
    return allocationCount.load() - before;
}
} // namespace

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate (size); } catch (...) { return nullptr; }
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate (size); } catch (...) { return nullptr; }
}
void* operator new (std::size_t size, std::align_val_t alignment) { return allocateAligned (size, alignment); }
void* operator new[] (std::size_t size, std::align_val_t alignment) { return allocateAligned (size, alignment); }
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { std::free (p); }
// The sized forms too: code built with sized deallocation (the test library)
// calls them whatever this file's compiler does, and must reach the same free.
// A compiler without sized deallocation (clang before 16) does not declare
// them, so they are declared here.
#if ! defined(__cpp_sized_deallocation)
void operator delete (void* p, std::size_t) noexcept;
void operator delete[] (void* p, std::size_t) noexcept;
void operator delete (void* p, std::size_t, std::align_val_t) noexcept;
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept;
#endif
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }

TEST (AudioThreadAllocations, CounterSeesAnAllocation)
{
    // Guards the test below against a counter that never counts.
    const long counted = allocationsDuring ([] { std::make_unique<std::vector<int>> (100).reset(); });
    EXPECT_GE (counted, 2);
}

TEST (AudioThreadAllocations, NoneWhileProcessingAndAutomatingEverything)
{
    VelaProcessor processor;
    prepare (processor, 48000.0, 512);
    auto signal = noise (2, 512, 3);
    juce::MidiBuffer midi;

    long total = 0;
    const auto processOnce = [&]
    {
        auto buffer = signal; // copied outside the counted region
        total += allocationsDuring ([&] { processor.processBlock (buffer, midi); });
    };
    const auto bypassOnce = [&]
    {
        auto buffer = signal;
        total += allocationsDuring ([&] { processor.processBlockBypassed (buffer, midi); });
    };

    // Steady processing with shaped bands of every type.
    for (int type = 0; type <= AllPass; ++type)
        setBand (processor, 20 + 12 * type, 6.0f, 2.0f, type, 0.4f);
    for (int i = 0; i < 8; ++i)
        processOnce();

    // Every kind of band parameter, every type, every mode and voice.
    juce::Random random (5);
    for (int step = 0; step < 48; ++step)
    {
        const int band = random.nextInt (kNumBands);
        setPlain (processor, VelaProcessor::getBandParamID (band), random.nextFloat() * 24.0f - 12.0f);
        setPlain (processor, VelaProcessor::getBandQParamID (band), 0.5f + random.nextFloat() * 19.5f);
        setPlain (processor, VelaProcessor::getBandSlopeParamID (band), random.nextFloat());
        setPlain (processor, VelaProcessor::getBandTypeParamID (band), (float) (step % 8));
        setPlain (processor, "eqMode", (float) (step % 6));
        setPlain (processor, "vintageConsole", (float) (step % 3));
        setPlain (processor, "mix", random.nextFloat());
        setPlain (processor, "punchySustain", 0.4f + 0.5f * random.nextFloat());
        setPlain (processor, "shelfDip", random.nextFloat());
        setPlain (processor, "selectedBand", (float) band);
        processor.isolateRequested.store (step % 7 == 3);
        setPlain (processor, "active", step % 11 == 5 ? 0.0f : 1.0f);
        processOnce();
        if (step % 13 == 0)
            bypassOnce();
    }

    EXPECT_EQ (total, 0);
}
