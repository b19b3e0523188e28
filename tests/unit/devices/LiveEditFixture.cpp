/*
 * Implements the shared fixture for the device tests and a synth that sounds while notes are held.
 * The fixture gives the engine a UI behaviour that records messages and builds an edit whose file
 * lies in a scratch folder. A test then opens a test device, and run or runChannels pushes input
 * blocks through that device, appending output channel 0 of each block to output. Input is written
 * only while the edit's play head plays, so each input value is tied to the edit sample it arrives
 * at.
 */
#include "LiveEditFixture.h"

namespace devicetests
{

// Walks the MIDI list in timestamp order alongside the samples, so a note starting mid-block
// sounds from its own sample: with a note-on stamped 100 and a block starting at 0, samples 0 to
// 99 stay as they were and 100 onward get 0.5 added.
void NoteLevelPlugin::applyToBuffer (const daw::PluginRenderContext& c)
{
    auto& midi = *c.bufferForMidiMessages;
    int index = 0;

    for (int i = 0; i < c.bufferNumSamples; ++i)
    {
        const int sample = c.bufferStartSample + i;

        // index carries over from sample to sample, so each message is counted once; timestamps
        // are compared with the buffer-relative sample position, not with i.
        for (; index < midi.size() && midi[index].timeStamp <= sample; ++index)
        {
            const auto* data = midi.getRawData (index);

            // A note-on with velocity 0 falls through to the note-off branch. The count never goes
            // below zero, so a stray note-off cannot mute a later note.
            if (midi[index].size == 3 && (data[0] & 0xf0) == 0x90 && data[2] > 0)
                ++notesOn;
            else if (midi[index].size == 3 && ((data[0] & 0xf0) == 0x80 || (data[0] & 0xf0) == 0x90))
                notesOn = juce::jmax (0, notesOn - 1);
        }

        // The level is added to what the buffer already holds, so earlier plugins' output is kept.
        if (notesOn > 0)
            for (int ch = 0; ch < c.destBuffer->getNumChannels(); ++ch)
                c.destBuffer->addSample (ch, sample, 0.5f);
    }
}

LiveEditFixture::LiveEditFixture()
{
    // The raw pointer is taken before ownership moves into the engine, so tests can still read the
    // warnings it collects.
    auto behaviour = std::make_unique<RecordingUIBehaviour>();
    ui = behaviour.get();
    engine = std::make_unique<daw::Engine> ("DeviceTests", std::move (behaviour));

    const auto id = daw::ProjectItemID::createNewID (0);
    const auto editFile = folder.getChildFile ("listener");
    // An empty file loads as a new edit. The file retriever places the edit's file in the scratch
    // folder, which is where recorded takes land.
    daw::Edit::Options options { *engine, daw::loadEditFromFile (*engine, juce::File(), id), id,
                                 daw::Edit::forEditing, nullptr, 30 };
    options.editFileRetriever = [editFile] { return editFile; };
    edit = std::make_unique<daw::Edit> (options);
}

LiveEditFixture::~LiveEditFixture()
{
    // The edit goes first because it was built from a reference to the engine.
    edit.reset();
    engine.reset();
}

void LiveEditFixture::openDevice (int numInputs, double sampleRate, int blockSize)
{
    // Two outputs; lastOutput is sized to one block so processBlock can write a whole block into
    // it.
    device = openTestDevice (engine->getDeviceManager().deviceManager, numInputs, 2, sampleRate, blockSize);
    ASSERT_NE (device, nullptr);
    lastOutput.setSize (2, blockSize);
}

void LiveEditFixture::run (int numSamples, std::function<float (juce::int64)> inputValue)
{
    // Adapts a single-value source to the per-channel form by ignoring the channel; an empty
    // function stays empty, so inputs remain silent.
    if (inputValue)
        runChannels (numSamples, [inputValue] (int, juce::int64 sample) { return inputValue (sample); });
    else
        runChannels (numSamples, {});
}

void LiveEditFixture::runChannels (int numSamples, std::function<float (int, juce::int64)> inputValue)
{
    const int blockSize = device->getCurrentBufferSizeSamples();
    const int numInputs = device->getActiveInputChannels().countNumberOfSetBits();
    // At least one channel is kept, so the buffer stays valid on a device with no inputs.
    juce::AudioBuffer<float> in (juce::jmax (1, numInputs), blockSize);

    // Only whole blocks run, so a count that is not a multiple rounds up: 1000 samples at 480 run
    // 3 blocks, 1440 samples.
    for (int done = 0; done < numSamples; done += blockSize)
    {
        in.clear();
        // The context is looked up again for each block, because a test may free it between runs.
        auto* ctx = context();

        if (inputValue && ctx != nullptr && ctx->getPlayHead().isPlaying())
        {
            // The block's start in edit samples; sample i of the block is given start + i.
            const auto start = ctx->getPlayHead().getPosition();

            for (int ch = 0; ch < in.getNumChannels(); ++ch)
                for (int i = 0; i < blockSize; ++i)
                    in.setSample (ch, i, inputValue (ch, start + i));
        }

        // A failed assertion returns from runChannels only; the calling test carries on.
        ASSERT_TRUE (device->processBlock (in, lastOutput));
        output.insert (output.end(), lastOutput.getReadPointer (0), lastOutput.getReadPointer (0) + blockSize);
    }
}

daw::AudioTrack& LiveEditFixture::track (int index)
{
    // Tracks up to the index are created on demand, so any non-negative index can be asked for.
    edit->ensureNumberOfAudioTracks (index + 1);
    return *daw::getAudioTracks (*edit)[index];
}

} // namespace devicetests
