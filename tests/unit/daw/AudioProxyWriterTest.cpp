/*
 * Checks that a failed stretched-proxy write leaves nothing behind. A one-second WAV ramp held in
 * memory is fed through a reversed recipe, optionally pitch-shifted. It is written once with room
 * to spare, to learn the finished size, and then written again under smaller file size limits or
 * with a stop callback that gives up partway. After each failure the target folder must be empty.
 */
#include "daw/engine/StretchedProxy.h"

#include "support/FileSizeLimit.h"

#include <gtest/gtest.h>

namespace
{
    /** One second of a stereo 44.1 kHz ramp, as a WAV file held in memory. */
    std::unique_ptr<juce::AudioFormatReader> makeSource()
    {
        auto bytes = std::make_unique<juce::MemoryBlock>();
        {
            juce::WavAudioFormat wav;
            // The writer owns the output stream and is destroyed at the end of this scope, which
            // finishes the WAV data before it is read back below.
            std::unique_ptr<juce::AudioFormatWriter> w (wav.createWriterFor (new juce::MemoryOutputStream (*bytes, false),
                                                                             44100.0, 2, 16, {}, 0));
            juce::AudioBuffer<float> buffer (2, 44100);

            // Writes a sawtooth that repeats every 441 samples, i.e. 100 Hz, running from -220/512
            // to 220/512 and identical on both channels.
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                for (int ch = 0; ch < 2; ++ch)
                    buffer.setSample (ch, i, (float) ((i % 441) - 220) / 512.0f);

            w->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
        }

        juce::WavAudioFormat wav;
        return std::unique_ptr<juce::AudioFormatReader> (
            wav.createReaderFor (new juce::MemoryInputStream (std::move (*bytes)), true));
    }

    /** A second of the source at 48 kHz, backwards, and an octave up when shifted. */
    daw::StretchRecipe makeRecipe (bool shifted)
    {
        daw::StretchRecipe recipe;
        recipe.sourceLength = 44100;
        recipe.sampleRate = 48000.0;
        recipe.numChannels = 2;
        recipe.input.length = 48000;
        // Each of the 48000 output samples steps 44100/48000 source samples, so the output spans
        // the whole one-second source, read backwards from its last sample, 44099.
        recipe.input.step = 44100.0 / 48000.0;
        recipe.input.reversedFrom = 44099.0;
        recipe.outputLength = 48000;
        recipe.pitchScale = shifted ? 2.0 : 1.0;
        return recipe;
    }

    bool writeUnderFileSizeLimit (const juce::File& target, juce::int64 limitBytes, bool shifted)
    {
        auto source = makeSource();
        // The limit stays in scope for the whole write, and the stop callback never asks to stop.
        FileSizeLimit limit (limitBytes);
        return daw::writeStretchedProxy (makeRecipe (shifted), std::move (source), target, [] { return false; });
    }
}

TEST (AudioProxyWriter, ADiskThatFillsEarlyOrOnTheLastBytesLeavesNoProxy)
{
    for (const bool shifted : { false, true })
    {
        SCOPED_TRACE (shifted ? "shifted" : "only reversed");
        juce::TemporaryFile folderName;
        const auto folder = folderName.getFile();
        ASSERT_TRUE (folder.createDirectory());
        const auto target = folder.getChildFile ("proxy.wav");

        // 1 << 40 bytes is far more than the proxy needs, so this write must succeed, and it gives
        // the full size used below.
        ASSERT_TRUE (writeUnderFileSizeLimit (target, (juce::int64) 1 << 40, shifted));
        {
            juce::WavAudioFormat wav;
            std::unique_ptr<juce::AudioFormatReader> back (wav.createReaderFor (target.createInputStream().release(), true));
            ASSERT_NE (back, nullptr);
            EXPECT_EQ (back->lengthInSamples, 48000);
        }
        const auto wholeSize = target.getSize();
        target.deleteFile();

        // One limit is reached early in the write, and the other only within its last 100 bytes.
        for (const auto limit : { (juce::int64) 100000, wholeSize - 100 })
        {
            SCOPED_TRACE (limit);
            EXPECT_FALSE (writeUnderFileSizeLimit (target, limit, shifted));
            EXPECT_EQ (folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*").size(), 0);
        }

        folder.deleteRecursively();
    }
}

TEST (AudioProxyWriter, AProxyStoppedEarlyLeavesNoFile)
{
    juce::TemporaryFile folderName;
    const auto folder = folderName.getFile();
    ASSERT_TRUE (folder.createDirectory());

    int pieces = 0;
    // The callback returns true from its third call on, stopping the write partway.
    EXPECT_FALSE (daw::writeStretchedProxy (makeRecipe (true), makeSource(), folder.getChildFile ("proxy.wav"),
                                            [&] { return ++pieces > 2; }));
    EXPECT_EQ (folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*").size(), 0);
    folder.deleteRecursively();
}
