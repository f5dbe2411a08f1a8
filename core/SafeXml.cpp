#include "core/SafeXml.h"

#include <cstring>

bool hasInstructionInsideElements (const char* text, size_t length)
{
    size_t i = 0;
    for (; i + 1 < length; ++i)
        if (text[i] == '<' && text[i + 1] != '?' && text[i + 1] != '!')
            break;

    for (; i + 1 < length; ++i)
        if (text[i] == '<' && text[i + 1] == '?')
            return true;
    return false;
}

std::unique_ptr<juce::XmlElement> parseStoredXml (const void* data, size_t size)
{
    if (data == nullptr || size == 0 || size > (size_t) std::numeric_limits<int>::max())
        return nullptr;

    auto* text = static_cast<const char*> (data);
    if (size >= 3 && juce::CharPointer_UTF8::isByteOrderMark (text))
    {
        text += 3;
        size -= 3;
    }

    const auto* end = static_cast<const char*> (std::memchr (text, 0, size));
    const auto length = end != nullptr ? (size_t) (end - text) : size;
    if (! juce::CharPointer_UTF8::isValidString (text, (int) length) || hasInstructionInsideElements (text, length))
        return nullptr;

    return juce::parseXML (juce::String::fromUTF8 (text, (int) length));
}
