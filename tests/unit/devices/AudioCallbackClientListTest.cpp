/*
 * Tests daw::AudioCallbackClientList, a fixed-capacity list of audio callback clients that clears
 * the output and sums every client into it. The list refuses null, duplicate and unknown clients
 * and any add past capacity. prepareAll and releaseAll reach every client. A threaded test runs
 * blocks without pause on one thread while the main thread adds and removes clients. It checks
 * that no client is processed once remove has returned and that the flagged audio thread neither
 * allocates nor locks.
 */
#include "AudioThreadChecks.h"
#include "DeviceTestSupport.h"

#include "daw/devices/AudioCallbackClientList.h"

#include <thread>

using daw::AudioCallbackClientList;
using devicetests::ConstantClient;

namespace
{
    // Two output channels and no inputs, processed through the list in one call.
    struct Block
    {
        explicit Block (int numSamples) : out (2, numSamples) {}

        void process (AudioCallbackClientList& list)
        {
            list.process (nullptr, 0, out.getArrayOfWritePointers(), out.getNumChannels(), out.getNumSamples());
        }

        juce::AudioBuffer<float> out;
    };

    /** Records whether it was processed after being told it is gone. */
    struct WatchedClient : public daw::AudioCallbackClient
    {
        void prepareToPlay (double, int) override {}
        void released() override {}
        // Counts only the calls made after the test sets removed, which it does once remove has
        // returned.
        void processBlock (const float* const*, int, float* const*, int, int) noexcept override
        {
            if (removed.load())
                ++processedAfterRemoval;
        }

        std::atomic<bool> removed { false };
        std::atomic<int> processedAfterRemoval { 0 };
    };
}

TEST (AudioCallbackClientList, ClearsOutputsThenSumsEveryClient)
{
    AudioCallbackClientList list;
    ConstantClient a (0.25f), b (0.5f);
    Block block (64);
    block.out.applyGain (0.0f);
    // A leftover 9.0 in the buffer must be cleared even when no client is present.
    block.out.setSample (0, 0, 9.0f);

    block.process (list);
    EXPECT_EQ (block.out.getSample (0, 0), 0.0f);

    ASSERT_TRUE (list.add (&a));
    ASSERT_TRUE (list.add (&b));
    // 0.25 + 0.5 gives 0.75 on every sample of both channels.
    block.process (list);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 64; ++i)
            ASSERT_FLOAT_EQ (block.out.getSample (ch, i), 0.75f);

    ASSERT_TRUE (list.remove (&a));
    block.process (list);
    EXPECT_FLOAT_EQ (block.out.getSample (1, 63), 0.5f);
}

TEST (AudioCallbackClientList, RefusesDuplicatesUnknownsAndOverflow)
{
    AudioCallbackClientList list;
    std::vector<std::unique_ptr<ConstantClient>> clients;

    // One client more than the capacity, to test the overflow.
    for (int i = 0; i <= AudioCallbackClientList::capacity; ++i)
        clients.push_back (std::make_unique<ConstantClient> (0.0f));

    EXPECT_FALSE (list.add (nullptr));
    EXPECT_TRUE (list.add (clients[0].get()));
    EXPECT_FALSE (list.add (clients[0].get()));
    EXPECT_FALSE (list.remove (clients[1].get()));

    for (int i = 1; i < AudioCallbackClientList::capacity; ++i)
        EXPECT_TRUE (list.add (clients[(size_t) i].get()));

    EXPECT_EQ (list.size(), AudioCallbackClientList::capacity);
    EXPECT_FALSE (list.add (clients.back().get()));

    // Freeing any slot makes room for the client that was just refused.
    EXPECT_TRUE (list.remove (clients[5].get()));
    EXPECT_TRUE (list.add (clients.back().get()));
}

TEST (AudioCallbackClientList, PrepareAndReleaseReachEveryClient)
{
    AudioCallbackClientList list;
    ConstantClient a (0.0f), b (0.0f);
    list.add (&a);
    list.add (&b);

    list.prepareAll (44100.0, 128);
    list.releaseAll();

    for (auto* c : { &a, &b })
    {
        EXPECT_EQ (c->preparedRate, 44100.0);
        EXPECT_EQ (c->preparedBlockSize, 128);
        EXPECT_EQ (c->numReleased, 1);
    }
}

// The audio thread runs blocks without pause while the message side adds and removes clients:
// a removed client is never processed after remove() returns, and the audio thread neither
// allocates nor locks.
TEST (AudioCallbackClientList, RemoveWaitsForTheAudioThreadWhichNeverWaitsOrAllocates)
{
    AudioCallbackClientList list;
    ConstantClient steady (0.125f);
    list.add (&steady);

    std::atomic<bool> running { true };
    std::atomic<long> blocks { 0 };
    audiothreadchecks::reset();

    std::thread audio ([&]
    {
        // Its buffer is allocated before the flag is set, so that allocation does not count
        // against the audio thread.
        Block block (32);   // allocated before the thread is flagged
        audiothreadchecks::ScopedAudioThread flag;

        while (running.load())
        {
            block.process (list);
            ++blocks;
        }
    });

    std::vector<std::unique_ptr<WatchedClient>> watched;

    for (int round = 0; round < 300; ++round)
    {
        auto client = std::make_unique<WatchedClient>();
        ASSERT_TRUE (list.add (client.get()));

        // Waiting two blocks makes sure the audio thread has run while the client was in the list.
        const auto seen = blocks.load();
        while (blocks.load() < seen + 2)
            std::this_thread::yield();

        ASSERT_TRUE (list.remove (client.get()));
        // Set only after remove returns, so any later processing shows up in the count.
        client->removed = true;
        // Clients stay alive until the thread is joined, so a late call would still reach a live
        // object.
        watched.push_back (std::move (client));
    }

    // Four more blocks after the last removal give any late processing of a removed client time to
    // show.
    const auto seen = blocks.load();
    while (blocks.load() < seen + 4)
        std::this_thread::yield();

    running = false;
    audio.join();

    for (auto& client : watched)
        EXPECT_EQ (client->processedAfterRemoval.load(), 0);

    // Each of the 300 rounds waits for two blocks, so the steady client sees more than 600.
    EXPECT_GT (steady.numBlocks.load(), 600);
    EXPECT_EQ (audiothreadchecks::get().allocations, 0);
    EXPECT_EQ (audiothreadchecks::get().locks, 0);
}
