/*
 * Runs the renderer binary from the path VELA_RENDER_PATH names, capturing its exit code and
 * combined output. Audio and state pass between a test and that process through files.
 * ScratchFolder gives each test a private folder for those files. writeWav builds the inputs, and
 * readWav and contentsOf read the outputs back.
 */
#pragma once

// Running the real vela-render binary and handling the audio files it reads
// and writes, shared by every test that goes through the command line.

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

namespace renderer_helpers
{
struct RunResult
{
    int exitCode;
    juce::String output; // stdout and stderr together
};

inline RunResult runCommand (const juce::StringArray& command)
{
    juce::ChildProcess child;
    // A process that cannot be started reports exit code -1 and the command name in its output.
    if (! child.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return { -1, "could not start " + command[0] };
    // Output is drained before waiting, so a child that writes a lot cannot stall on a full pipe.
    // The wait is capped at 120000 ms.
    const auto output = child.readAllProcessOutput();
    child.waitForProcessToFinish (120000);
    return { (int) child.getExitCode(), output };
}

inline RunResult runRenderer (const juce::StringArray& args)
{
    juce::StringArray command { VELA_RENDER_PATH };
    command.addArray (args);
    return runCommand (command);
}

// A fresh folder for the files of one test, removed with everything in it.
struct ScratchFolder
{
    ScratchFolder() { dir.createDirectory(); }
    ~ScratchFolder() { dir.deleteRecursively(); }

    // Declared before dir, whose initialiser reads it. The temporary file only supplies a unique
    // path, which is then used as a folder.
    juce::TemporaryFile name;
    const juce::File dir = name.getFile();
};

inline juce::MemoryBlock contentsOf (const juce::File& file)
{
    juce::MemoryBlock data;
    // An empty block if the file is missing or unreadable.
    file.loadFileAsData (data);
    return data;
}

inline void writeWav (const juce::File& file, const juce::AudioBuffer<float>& buffer, double sampleRate, int bits = 24)
{
    // FileOutputStream writes at the end of an existing file, so any old file is removed first.
    file.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream> (file);
    std::unique_ptr<juce::AudioFormatWriter> writer (
        juce::WavAudioFormat().createWriterFor (stream.get(), sampleRate, (unsigned) buffer.getNumChannels(), bits, {}, 0));
    ASSERT_NE (writer, nullptr);
    // Ownership of the stream passes to the writer only once the writer exists. If creation fails,
    // the unique_ptr still frees the stream.
    stream.release();
    writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
}

inline juce::AudioBuffer<float> readWav (const juce::File& file, double* sampleRate = nullptr, int* bits = nullptr)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    // An unreadable or unknown file gives an empty buffer and leaves sampleRate and bits
    // untouched.
    if (reader == nullptr)
        return {};
    juce::AudioBuffer<float> buffer ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, true);
    if (sampleRate != nullptr)
        *sampleRate = reader->sampleRate;
    if (bits != nullptr)
        *bits = (int) reader->bitsPerSample;
    return buffer;
}
} // namespace renderer_helpers
