/*
 * A render thread renders blocks back to back while this thread keeps switching the synthesiser
 * between two SoundFont files. Each block is pre-filled with a marker value and then classified:
 * all marker means it was skipped, no marker means it was rendered, and anything else means mixed.
 * No block may be mixed, and both skipped and rendered blocks must occur. When allocation counting
 * is built in, a second test renders notes, controllers, pitch bend, pressure, a program change
 * and system exclusive messages after changing tuning and gain, and requires no allocation.
 */
#include "SynthTestFixture.h"

#if TEMBREL_COUNT_ALLOCATIONS
 #include "support/AllocationCounter.h"
#endif

#include <atomic>
#include <thread>

namespace tembrel::test
{

TEST_F (SynthTest, LoadsNeverOverlapARenderingBlockAndSkippedBlocksStayUntouched)
{
    // A render thread plays blocks without pause while this thread keeps switching files; every
    // block must come out either rendered or exactly as it went in.
    constexpr float marker = 7.0f;
    constexpr int blockSize = 256;

    auto other = writeTinySoundFont (folder.getFile(), "other.sf2");
    auto player = makeSynth (soundFont);

    std::atomic<bool> stop { false };
    std::atomic<int> renderedBlocks { 0 }, skippedBlocks { 0 }, mixedBlocks { 0 };

    std::thread renderThread ([&]
    {
        juce::AudioBuffer<float> dest (2, blockSize);
        auto midi = std::make_unique<daw::MidiMessageArray>();
        // Note 69 on channel 1 at velocity 100, sent every 8th block so that rendered blocks keep
        // sounding.
        const juce::uint8 note[] { 0x90, 69, 100 };

        for (int block = 0; ! stop.load(); ++block)
        {
            // Refilled before every block so that any sample the synth leaves alone still reads as
            // the marker.
            for (int ch = 0; ch < 2; ++ch)
                juce::FloatVectorOperations::fill (dest.getWritePointer (ch), marker, blockSize);

            midi->clear();
            if (block % 8 == 0)
                midi->add (note, 3, 0.0);

            daw::PluginRenderContext rc;
            rc.destBuffer = &dest;
            rc.bufferNumSamples = blockSize;
            rc.bufferForMidiMessages = midi.get();
            player->applyToBuffer (rc);

            int markers = 0;
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < blockSize; ++i)
                    markers += dest.getSample (ch, i) == marker ? 1 : 0;

            if (markers == 2 * blockSize)       ++skippedBlocks;
            else if (markers == 0)              ++renderedBlocks;
            else                                ++mixedBlocks;
        }
    });

    auto seenBoth = [&] { return skippedBlocks.load() > 0 && renderedBlocks.load() > 0; };

    // Makes at least 50 loads, then keeps going until both kinds of block have been seen, up to
    // 2000 loads.
    for (int loads = 0; loads < 2000 && (loads < 50 || ! seenBoth()); ++loads)
    {
        // Alternates between the two files, and every load must succeed even while rendering runs.
        EXPECT_TRUE (player->loadSoundfont (loads % 2 == 0 ? other : soundFont));
        std::this_thread::sleep_for (std::chrono::microseconds (200));
    }

    stop = true;
    renderThread.join();

    EXPECT_EQ (mixedBlocks.load(), 0);
    EXPECT_GT (skippedBlocks.load(), 0);
    EXPECT_GT (renderedBlocks.load(), 0);
}

#if TEMBREL_COUNT_ALLOCATIONS
TEST_F (SynthTest, RenderingChannelMessagesAndRetunesDoNotAllocate)
{
    juce::AudioBuffer<float> out (4, 8192);
    // The system exclusive messages are given as raw bytes between 0xf0 and 0xf7. The note-on with
    // velocity 0 and the 0xa0 aftertouch also go through the render path.
    std::vector<TimedMidi> midi {
        noteOn (0, 1, 60), noteOn (0, 2, 64), noteOn (10, 10, 36),
        { 40, { 0xb0, 7, 90 } }, { 50, { 0xe0, 0x00, 0x50 } }, { 60, { 0xd0, 40 } }, { 70, { 0xc1, 0 } },
        sysex (80, { 0xf0, 0x7f, 0x7f, 0x04, 0x03, 0x00, 0x50, 0xf7 }),
        sysex (90, { 0xf0, 0x7e, 0x7f, 0x08, 0x07, 0x01, 0x02, 0x01, 0x3c, 0x3c, 0x1f, 0x7f, 0xf7 }),
        noteOn (90, 3, 60),
        sysex (90, { 0xf0, 0x7e, 0x7f, 0x08, 0x07, 0x01, 0x02, 0x01, 0x3c, 0x3c, 0x00, 0x00, 0xf7 }),
        sysex (100, { 0xf0, 0x7f, 0x7f, 0x08, 0x07, 0x01, 0x00, 0x01, 0x3c, 0x3b, 0x5f, 0x7f, 0xf7 }),
        noteOff (300, 1, 60), noteOn (400, 2, 64, 0), { 500, { 0xa0, 60, 10 } }
    };

    synth->setMasterTuning (450.0f);
    synth->setGain (0.8f);

    int allocations = 0;
    {
        ScopedAllocationCounter counter;

        renderBlock (*synth, out, 0, 1024, midi);
        renderBlock (*synth, out, 1024, 1024, {}, true);
        // A zero-length block is rendered inside the counted scope as well.
        renderBlock (*synth, out, 2048, 0, {});

        allocations = counter.getNumAllocations();
    }

    EXPECT_EQ (allocations, 0);
}
#endif

} // namespace tembrel::test
