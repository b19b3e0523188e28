/*
 * Implements the shared synth test fixture. It provides helpers that build timed MIDI, a SynthTest
 * that writes a tiny SoundFont to a folder and loads it into a synthesiser, and the render and
 * measuring functions the tests use. render splits a length into host-sized blocks and gives each
 * block only the messages whose positions fall inside it. It passes each block to renderBlock,
 * which refills one shared MIDI buffer and calls applyToBuffer. centsOfNote joins these steps: it
 * appends a note-on at 0, renders, and compares the measured pitch with the equal-tempered
 * frequency.
 */
#include "SynthTestFixture.h"

#include <cmath>

namespace tembrel::test
{

TimedMidi noteOn (double position, int channel, int key, int velocity)
{
    // Channels are 1-based: channel 10 gives status 0x99.
    return { position, { (juce::uint8) (0x90 | (channel - 1)), (juce::uint8) key, (juce::uint8) velocity } };
}

TimedMidi noteOff (double position, int channel, int key)
{
    // The third byte is the release velocity, fixed at 0.
    return { position, { (juce::uint8) (0x80 | (channel - 1)), (juce::uint8) key, 0 } };
}

TimedMidi sysex (double position, std::vector<juce::uint8> bytes)
{
    return { position, std::move (bytes) };
}

//==============================================================================
SynthTest::SynthTest()
{
    folder.getFile().createDirectory();
    soundFont = writeTinySoundFont (folder.getFile());
    synth = makeSynth (soundFont);
}

SynthTest::~SynthTest()
{
    synth.reset();
    // The synth is released before the folder that holds its SoundFont is deleted.
    folder.getFile().deleteRecursively();
}

std::unique_ptr<daw::SoundfontSynth> SynthTest::makeSynth (const juce::File& file)
{
    auto s = std::make_unique<daw::SoundfontSynth> (daw::PluginCreationInfo { nullptr, juce::ValueTree ("PLUGIN"), true });
    s->initialise ({ sampleRate, hostBlockSize });
    // EXPECT rather than ASSERT, since gtest's ASSERT macros can only be used in functions that
    // return void; a failed load still returns the synth.
    EXPECT_TRUE (s->loadSoundfont (file));
    return s;
}

void SynthTest::renderBlock (daw::SoundfontSynth& s, juce::AudioBuffer<float>& dest, int start, int numSamples,
                             const std::vector<TimedMidi>& midi, bool allNotesOff, bool isPlaying, bool isRendering)
{
    // One buffer is reused for every block, so it is cleared before it is refilled.
    midiArray->clear();

    for (auto& m : midi)
        midiArray->add (m.bytes.data(), (int) m.bytes.size(), m.position);

    midiArray->isAllNotesOff = allNotesOff;

    daw::PluginRenderContext rc;
    rc.destBuffer = &dest;
    rc.bufferStartSample = start;
    rc.bufferNumSamples = numSamples;
    rc.bufferForMidiMessages = midiArray.get();
    rc.isPlaying = isPlaying;
    rc.isRendering = isRendering;
    // The synth writes into dest over start to start + numSamples only.
    s.applyToBuffer (rc);
}

juce::AudioBuffer<float> SynthTest::render (daw::SoundfontSynth& s, int numSamples, const std::vector<TimedMidi>& midi,
                                            int numChannels)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    buffer.clear();

    for (int start = 0; start < numSamples; start += hostBlockSize)
    {
        // The last block may be shorter: 1000 samples with 512-sample blocks gives 512, then 488.
        auto n = std::min (hostBlockSize, numSamples - start);
        std::vector<TimedMidi> blockMidi;

        for (auto& m : midi)
            if (m.position >= start && m.position < start + n)
                blockMidi.push_back (m);

        renderBlock (s, buffer, start, n, blockMidi);
    }

    return buffer;
}

double SynthTest::pitchOf (const juce::AudioBuffer<float>& buffer, int start, int numSamples)
{
    return estimatePitch (buffer, 0, start, numSamples, sampleRate);
}

double SynthTest::equalTempered (int key)
{
    // Each 12 keys above rootKey doubles the frequency, and each 12 below halves it.
    return TinySoundFont::rootFrequency * std::pow (2.0, (key - TinySoundFont::rootKey) / 12.0);
}

double SynthTest::centsOfNote (daw::SoundfontSynth& s, int channel, int key, std::vector<TimedMidi> before)
{
    // Appended after the given messages, so messages also at position 0 are handled before the
    // note.
    before.push_back (noteOn (0, channel, key));
    auto out = render (s, length, before);
    return centsBetween (equalTempered (key), pitchOf (out, measureStart, measureLength));
}

} // namespace tembrel::test
