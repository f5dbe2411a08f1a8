/*
 * Checks run on stored plug-in data before JUCE decodes it, either rejecting a base64 block whose
 * claimed size its payload cannot fill or deleting a settings file that nests too deeply.
 */
#include "core/WrapperGuards.h"
#include "core/SafeXml.h"

namespace vela
{
bool isDecodableBase64Block (const juce::String& text)
{
    constexpr int kMaxSizeDigits = 10;
    const int dot = text.indexOfChar ('.');
    // No dot, or a dot at index 0, means there is no size. More than ten digits before the dot is
    // refused.
    if (dot <= 0 || dot > kMaxSizeDigits)
        return false;

    const auto digits = text.substring (0, dot);
    if (! digits.containsOnly ("0123456789"))
        return false;

    // Every payload character carries six bits.
    const auto claimedBytes = digits.getLargeIntValue();
    const auto payloadChars = (juce::int64) (text.length() - dot - 1);
    // Four characters give three bytes, plus a small allowance. A 16-character payload allows
    // 16*3/4+3 = 15 bytes, so a claim of 12 passes and a claim of 16 fails.
    return claimedBytes <= payloadChars * 3 / 4 + 3;
}

void discardOverNestedSettingsFile (const juce::File& file)
{
    constexpr juce::int64 kLargestSettingsFile = 64 * 1024 * 1024;
    if (! file.existsAsFile() || file.getSize() > kLargestSettingsFile)
        return;

    juce::MemoryBlock data;
    if (file.loadFileAsData (data)
        && nestsDeeperThan (static_cast<const char*> (data.getData()), data.getSize(), kMaxStoredXmlDepth))
        file.deleteFile();
}
} // namespace vela
