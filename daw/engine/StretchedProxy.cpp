/*
 * Makes a proxy file from a clip's source. InputPieces reads the clip's timed input in pieces, and
 * writeStretchedProxy either copies those pieces straight to the proxy writer or runs them through
 * an offline stretcher. The stretcher studies the whole input first, then processes it in a second
 * pass; its output is written as it becomes ready and padded with silence to the wanted length.
 * shouldStop is checked before each piece. StretchedProxy keeps whether the making succeeded or
 * failed and wakes anyone waiting. StretchRecipe::describe turns every setting into one text.
 */
#include "daw/engine/StretchedProxy.h"
#include "daw/engine/AudioProxyWriter.h"
#include "daw/engine/ClipSourceReader.h"

#include <rubberband/RubberBandStretcher.h>

namespace daw
{

namespace
{
    // Frames read per piece, and the size of the output buffer. shouldStop is checked once per
    // piece.
    constexpr int framesPerPiece = 16384;
    /** The stretcher keeps to its key frames only as closely as the pieces it is given are short. */
    constexpr int framesPerStretcherCall = 1024;

    // Seventeen decimal places, so that doubles that differ only slightly still give different
    // texts.
    juce::String exact (double x)   { return juce::String (x, 17); }

    /** Reads the recipe's input a piece at a time. */
    class InputPieces
    {
    public:
        InputPieces (const StretchRecipe& r, std::unique_ptr<juce::AudioFormatReader> reader, juce::int64 length)
            : recipe (r), source (std::move (reader), length)
        {
        }

        bool isOpen() const noexcept    { return source.isOpen(); }

        /** Input frames [first, first + numFrames) into the piece buffer. */
        const float* const* read (juce::int64 first, int numFrames)
        {
            // Both channel pointers are passed even for mono, because the piece buffer always has
            // two channels.
            float* const dest[2] = { piece.getWritePointer (0), piece.getWritePointer (1) };
            source.read (dest, recipe.input, first, numFrames);
            return piece.getArrayOfReadPointers();
        }

        const juce::AudioBuffer<float>& getPiece() const noexcept   { return piece; }

    private:
        const StretchRecipe& recipe;
        ClipSourceReader source;
        // Allocated once and reused, so the pointers that read returns stay good only until the
        // next read.
        juce::AudioBuffer<float> piece { 2, framesPerPiece };
    };

    /** Writes what the stretcher has ready, cut at the proxy's length. False when a write fails. */
    bool writeAvailable (RubberBand::RubberBandStretcher& stretcher, juce::AudioBuffer<float>& output,
                         ProxyFileWriter& out, juce::int64& written, juce::int64 outputLength)
    {
        for (;;)
        {
            // Drains until nothing is ready. Once all output has been retrieved, available reports
            // -1, which also ends the loop.
            const int available = stretcher.available();

            if (available <= 0)
                return true;

            const int n = juce::jmin (available, output.getNumSamples());
            stretcher.retrieve (output.getArrayOfWritePointers(), (size_t) n);
            // Frames past outputLength are retrieved and dropped: with 100 frames left and 1024
            // ready, 100 are written and the rest are discarded.
            const auto keep = (int) juce::jmin ((juce::int64) n, outputLength - written);

            if (keep > 0 && ! out.write (output, keep))
                return false;

            written += juce::jmax (0, keep);
        }
    }

    bool copyInput (InputPieces& input, const StretchRecipe& recipe, ProxyFileWriter& out,
                    const std::function<bool()>& shouldStop)
    {
        // Without a stretcher the input length equals outputLength, so this copies every input
        // frame.
        for (juce::int64 done = 0; done < recipe.outputLength; done += framesPerPiece)
        {
            if (shouldStop())
                return false;

            const auto n = (int) juce::jmin ((juce::int64) framesPerPiece, recipe.outputLength - done);
            input.read (done, n);

            if (! out.write (input.getPiece(), n))
                return false;
        }

        return true;
    }

    bool stretchInput (InputPieces& input, const StretchRecipe& recipe, ProxyFileWriter& out,
                       const std::function<bool()>& shouldStop)
    {
        using RB = RubberBand::RubberBandStretcher;

        const auto inputLength = recipe.input.length;
        // The time ratio is output frames over input frames: 44100 in and 88200 out gives 2.0,
        // twice as long. Offline processing needs the study pass before process.
        RB stretcher ((size_t) juce::roundToInt (recipe.sampleRate), (size_t) recipe.numChannels,
                      RB::OptionProcessOffline | RB::OptionEngineFiner | RB::OptionChannelsTogether,
                      (double) recipe.outputLength / (double) inputLength, recipe.pitchScale);

        // The key frames go in before the study, which plans the stretch around them.
        if (! recipe.keyFrames.empty())
        {
            std::map<size_t, size_t> map;

            // The recipe's input-to-output frame pairs are turned into the stretcher's own map
            // type.
            for (auto& [in, outFrame] : recipe.keyFrames)
                map[(size_t) in] = (size_t) outFrame;

            stretcher.setKeyFrameMap (map);
        }

        // Offline, the stretcher first studies the whole input, then makes the output from a
        // second pass over it: the source is read twice, a piece at a time.
        for (juce::int64 done = 0; done < inputLength; done += framesPerPiece)
        {
            if (shouldStop())
                return false;

            const auto n = (int) juce::jmin ((juce::int64) framesPerPiece, inputLength - done);
            // The final flag goes with the piece that reaches inputLength and tells the stretcher
            // the study is complete.
            stretcher.study (input.read (done, n), (size_t) n, done + n >= inputLength);
        }

        juce::AudioBuffer<float> output (recipe.numChannels, framesPerPiece);
        juce::int64 written = 0;

        for (juce::int64 done = 0; done < inputLength; done += framesPerPiece)
        {
            if (shouldStop())
                return false;

            const auto n = (int) juce::jmin ((juce::int64) framesPerPiece, inputLength - done);
            const auto* const* piece = input.read (done, n);

            // Each piece is fed in parts of 1024 frames, so a 16384-frame piece takes 16 calls.
            // Output is drained after each whole piece, so it does not pile up inside the
            // stretcher.
            for (int sub = 0; sub < n; sub += framesPerStretcherCall)
            {
                const auto m = juce::jmin (framesPerStretcherCall, n - sub);
                const float* const part[2] = { piece[0] + sub, piece[1] + sub };
                // The part that ends at inputLength carries the final flag.
                stretcher.process (part, (size_t) m, done + sub + m >= inputLength);
            }

            if (! writeAvailable (stretcher, output, out, written, recipe.outputLength))
                return false;
        }

        // The last output may still be on its way (the stretcher can work on threads of its own).
        while (stretcher.available() >= 0 && written < recipe.outputLength)
        {
            if (shouldStop())
                return false;

            if (stretcher.available() == 0)
                juce::Thread::sleep (1);
            else if (! writeAvailable (stretcher, output, out, written, recipe.outputLength))
                return false;
        }

        // The stretcher's length can miss the wanted one by a frame or so: silence makes it up.
        output.clear();

        while (written < recipe.outputLength)
        {
            // Pads in chunks of at most one buffer until exactly outputLength frames have been
            // written.
            const auto n = (int) juce::jmin ((juce::int64) output.getNumSamples(), recipe.outputLength - written);

            if (! out.write (output, n))
                return false;

            written += n;
        }

        return true;
    }
}

juce::String StretchRecipe::describe() const
{
    // The parts come in a fixed order and are joined with "|". Key frames follow as "in>out" in
    // ascending input order, because std::map keeps them sorted.
    juce::StringArray parts { sourceIdentity, juce::String (sourceLength), exact (sampleRate), juce::String (numChannels),
                              juce::String (input.length), juce::String (input.offset), exact (input.step),
                              exact (input.loopStart), exact (input.loopLength), exact (input.reversedFrom),
                              juce::String (outputLength), exact (pitchScale) };

    for (auto& [in, out] : keyFrames)
        parts.add (juce::String (in) + ">" + juce::String (out));

    return parts.joinIntoString ("|");
}

StretchedProxy::StretchedProxy (StretchRecipe r, juce::File f)
    : recipe (std::move (r)), file (std::move (f))
{
}

bool StretchedProxy::waitUntilMade (int timeoutMs) const
{
    // The event was made with manual reset, so once it is signalled every later wait returns at
    // once. A timeout or a failure gives false.
    finished.wait (timeoutMs);
    return isReady();
}

void StretchedProxy::finish (bool ok)
{
    // The state is stored with release before the signal, so a waiter that wakes on the event sees
    // the state as well.
    state.store (ok ? made : failed, std::memory_order_release);
    finished.signal();
}

bool writeStretchedProxy (const StretchRecipe& recipe, std::unique_ptr<juce::AudioFormatReader> sourceReader,
                          const juce::File& target, const std::function<bool()>& shouldStop)
{
    // Unusable recipes are turned away before anything is opened: no sample rate, a channel count
    // outside 1 to 2, or no input or output frames.
    if (recipe.sampleRate <= 0 || recipe.numChannels < 1 || recipe.numChannels > 2
        || recipe.outputLength <= 0 || recipe.input.length <= 0)
        return false;

    InputPieces input (recipe, std::move (sourceReader), recipe.sourceLength);

    if (! input.isOpen())
        return false;

    ProxyFileWriter out (target, recipe.sampleRate, recipe.numChannels);

    if (! out.isOpen())
        return false;

    // Pitch changes, a length change or key frames send the input through the stretcher; otherwise
    // it is copied as it is.
    const bool written = recipe.needsStretcher() ? stretchInput (input, recipe, out, shouldStop)
                                                 : copyInput (input, recipe, out, shouldStop);
    // complete is called only after every frame was written, and its result decides what is
    // returned.
    return written && out.complete();
}

} // namespace daw
