#pragma once

// Checks that JUCE's plug-in wrapper code calls before it decodes stored data.
// The wrappers are compiled from patched copies of JUCE's sources (see
// resources/cmake/GuardJuceWrappers.cmake); these are the functions the
// patches insert.

#include <juce_core/juce_core.h>

namespace vela
{
// True when text has the "size.payload" form of MemoryBlock::toBase64Encoding
// with a size made of digits only that the payload could actually fill.
// MemoryBlock::fromBase64Encoding allocates whatever size the text claims, so
// "4000000000.", "-5.ABC" or a short text claiming gigabytes would abort the
// host with std::bad_alloc.
bool isDecodableBase64Block (const juce::String& text);

// Deletes a settings file whose XML nests deeper than JUCE's recursive parser
// survives, so the standalone program starts with default settings (as for any
// unreadable settings file, which is rewritten at the next save) instead of
// crashing at every start.
void discardOverNestedSettingsFile (const juce::File& file);
} // namespace vela
