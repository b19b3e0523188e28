/*
 * Runs a whole engine on a 48 kHz test device and drives it with JSON request text through the
 * same command dispatcher a server uses. The song's synthesisers are loaded with a small
 * SoundFont. playSong renders audio by pulling blocks straight from the device, and it stops
 * playback before it returns, so each later request meets a stopped transport. The free helpers
 * build MIDI files and MIDI clip XML to put into requests. Others measure rendered buffers (onset,
 * RMS, pitch), always dividing sample indices by the fixture's rate to get seconds.
 */
#include "ClipsFixture.h"

#include "support/SignalMeasures.h"

#include "server/CommandDispatcher.h"
#include "server/request/RequestFrame.h"

#include "daw/model/EditUtilities.h"

#include <cmath>

namespace clipstests
{

ClipsFixture::ClipsFixture()
{
    // The device runs at the fixture's rate, so the measuring helpers below can turn sample
    // indices into seconds by dividing by that rate.
    openTestDevice (rate, 480);
    useTinySoundFont (facade->song());
}

std::string ClipsFixture::send (const std::string& json)
{
    // The callback runs each parsed command against this fixture's facade, and handleRequestText
    // turns what the dispatcher returns into the reply text.
    return handleRequestText (json, [this] (const RequestValue& request, const RequestValue& cmd)
    {
        return dispatchCommand (*facade, request, cmd);
    });
}

juce::AudioBuffer<float> ClipsFixture::playSong (double seconds)
{
    // The play range ends one second after the part that is captured, so the range cannot run out
    // while the blocks below are still being pulled.
    facade->songPlay ({ 0.0, TimeUnit::seconds }, { seconds + 1.0, TimeUnit::seconds }, false);

    // A playback context that outlived the last play follows edit changes on a 50 ms timer.
    pump (120);

    const int blockSize = device->getCurrentBufferSizeSamples();
    // The block count rounds up. For example, 1.0 s with 512-sample blocks needs 93.75 blocks, so
    // 94 blocks are rendered and the result holds 48128 samples, a little more than was asked for.
    const int numBlocks = (int) std::ceil (seconds * rate / blockSize);
    juce::AudioBuffer<float> in (2, blockSize), out (2, blockSize), result (2, numBlocks * blockSize);

    for (int b = 0; b < numBlocks; ++b)
    {
        // The input is cleared for each block, so only what the engine produces reaches the
        // output.
        in.clear();
        // This uses EXPECT rather than ASSERT, so a failed block is reported but rendering still
        // carries on and the buffer keeps its full length.
        EXPECT_TRUE (device->processBlock (in, out));

        for (int ch = 0; ch < 2; ++ch)
            result.copyFrom (ch, b * blockSize, out, ch, 0, blockSize);
    }

    facade->stopPlayback (false);
    // Pumping after the stop gives the stop time to take effect before the next request is sent.
    pump();
    return result;
}

juce::String ClipsFixture::clipStates (const daw::Edit& edit)
{
    juce::String text;

    // Only audio tracks are walked. Their clip states are joined into one string, so comparing two
    // results shows a change in any of those clips.
    for (auto* track : daw::getAudioTracks (edit))
        for (auto* clip : track->getClips())
            text << clip->state.toXmlString();

    return text;
}

int ClipsFixture::numClips (const daw::Edit& edit)
{
    int n = 0;

    for (auto* track : daw::getAudioTracks (edit))
        n += track->getNumClips();

    return n;
}

std::string base64Of (const void* data, size_t size)
{
    return juce::Base64::toBase64 (data, size).toStdString();
}

std::string base64Of (const juce::MidiFile& file)
{
    juce::MemoryOutputStream out;
    file.writeTo (out);
    return base64Of (out.getData(), out.getDataSize());
}

juce::MidiFile makeMidiFile (const std::vector<std::pair<double, double>>& tempoChanges,
                             const std::vector<FileNote>& notes, int channel)
{
    // Event times are beats multiplied by 480. For example, beat 1.5 lands at tick 720.
    constexpr int ticks = 480;
    juce::MidiMessageSequence tempoTrack, noteTrack;

    for (auto& [beat, bpm] : tempoChanges)
        tempoTrack.addEvent (juce::MidiMessage::tempoMetaEvent ((int) std::lround (60000000.0 / bpm)), beat * ticks);

    for (auto& n : notes)
    {
        noteTrack.addEvent (juce::MidiMessage::noteOn (channel, n.key, (juce::uint8) 100), n.beat * ticks);
        noteTrack.addEvent (juce::MidiMessage::noteOff (channel, n.key), (n.beat + n.length) * ticks);
    }

    // This links each note-on to its note-off, so the file keeps them as pairs.
    noteTrack.updateMatchedPairs();

    juce::MidiFile file;
    file.setTicksPerQuarterNote (ticks);
    file.addTrack (tempoTrack);
    file.addTrack (noteTrack);
    return file;
}

std::string noteListClip (const std::vector<FileNote>& notes, double lengthSeconds)
{
    juce::ValueTree clip ("MIDICLIP"), sequence ("SEQUENCE");
    clip.setProperty ("length", lengthSeconds, nullptr);

    for (auto& n : notes)
    {
        juce::ValueTree note ("NOTE");
        note.setProperty ("p", n.key, nullptr);
        note.setProperty ("b", n.beat, nullptr);
        note.setProperty ("l", n.length, nullptr);
        note.setProperty ("v", 100, nullptr);
        sequence.appendChild (note, nullptr);
    }

    clip.appendChild (sequence, nullptr);
    // The XML is written on one line with no header so it can sit inside a JSON string. Callers
    // still have to escape its quotes.
    return clip.toXmlString (juce::XmlElement::TextFormat().singleLine().withoutHeader()).toStdString();
}

double onsetAfter (const juce::AudioBuffer<float>& buffer, double from)
{
    // A negative `from` is clamped to sample 0. A `from` at or past the end returns -1 without
    // searching.
    const int start = juce::jmax (0, (int) (from * ClipsFixture::rate));

    if (start >= buffer.getNumSamples())
        return -1.0;

    // Only channel 0 is searched. The 0.01 threshold is an amplitude, which is -40 dB. The index
    // found is relative to `start`, so `start` is added back before dividing by the rate.
    const int i = tembrel::test::findOnset (buffer.getReadPointer (0) + start, buffer.getNumSamples() - start, 0.01f);
    return i < 0 ? -1.0 : (start + i) / ClipsFixture::rate;
}

double levelBetween (const juce::AudioBuffer<float>& buffer, double from, double to, int channel)
{
    // The end is clamped to the buffer length. When `to` lies before `from`, the length becomes 0
    // instead of a negative count.
    const int s = (int) (from * ClipsFixture::rate), e = juce::jmin (buffer.getNumSamples(), (int) (to * ClipsFixture::rate));
    return tembrel::test::rmsLevel (buffer, channel, s, juce::jmax (0, e - s));
}

double pitchBetween (const juce::AudioBuffer<float>& buffer, double from, double to)
{
    const int s = (int) (from * ClipsFixture::rate), e = juce::jmin (buffer.getNumSamples(), (int) (to * ClipsFixture::rate));
    return tembrel::test::estimatePitch (buffer, 0, s, juce::jmax (0, e - s), ClipsFixture::rate);
}

double frequencyOfKey (double key)
{
    // Equal temperament with key 69 at 440 Hz. For example, key 81 gives 880 Hz and key 57 gives
    // 220 Hz.
    return 440.0 * std::pow (2.0, (key - 69.0) / 12.0);
}

} // namespace clipstests
