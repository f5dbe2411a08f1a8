/*
 * Draws a text progress bar on stderr by rewriting one line in place with a carriage return and an
 * erase-to-end escape. It keeps the last line drawn, so printMessage can wipe it first and the
 * destructor can end it with a newline.
 */
#include "tools/ProgressLine.h"

#include <iostream>

ProgressLine::~ProgressLine()
{
    if (lastLine.isNotEmpty())
        std::cerr << std::endl;
}

void ProgressLine::show (double fraction, const juce::String& detail)
{
    if (! enabled)
        return;
    const int percent = juce::jlimit (0, 100, (int) (100.0 * fraction));
    // For example, a fraction of 0.5 gives 50% and fills 20 of the 40 cells.
    const int filled = percent * kWidth / 100;
    const auto line = "[" + juce::String::repeatedString ("#", filled) + juce::String::repeatedString (" ", kWidth - filled)
                    + "] " + juce::String (percent) + "%" + (detail.isEmpty() ? juce::String() : "  " + detail);

    const std::scoped_lock lock (mutex);
    if (line == lastLine)
        return;
    lastLine = line;
    std::cerr << "\r" << line << "\x1b[K" << std::flush;
}

void ProgressLine::printMessage (const juce::String& message)
{
    const std::scoped_lock lock (mutex);
    if (lastLine.isNotEmpty())
        std::cerr << "\r\x1b[K";
    lastLine.clear();
    std::cerr << message << std::endl;
}
