#pragma once

#include <juce_core/juce_core.h>

// Half-written output must not outlive an interrupted render. While a
// PendingFile is alive, SIGINT, SIGTERM or SIGHUP deletes its file before the
// program ends with the default action of the signal.
namespace interrupt_cleanup
{
// Installs the signal handlers; call once before the first PendingFile.
void install();

class PendingFile
{
public:
    explicit PendingFile (const juce::File& file);
    ~PendingFile();

private:
    int slot = -1;
    JUCE_DECLARE_NON_COPYABLE (PendingFile)
};
} // namespace interrupt_cleanup
