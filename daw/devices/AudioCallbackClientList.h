#pragma once

#include "daw/AudioCallbackClient.h"
#include "daw/devices/AudioBlockGuard.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace daw
{

/** The clients of the device callback, kept so that the audio thread never locks, waits or
    allocates while it renders them.

    Clients sit in a fixed number of atomic slots. The message thread adds and removes them; the
    audio thread walks the slots once per block. Removal waits until the audio thread has left the
    block in which it may still hold the client (AudioBlockGuard); the audio thread never waits. */
class AudioCallbackClientList
{
public:
    static constexpr int capacity = 32;

    AudioCallbackClientList();

    /** Message thread. Returns false when the client is already there or every slot is taken. */
    bool add (AudioCallbackClient*);

    /** Message thread. Once this returns, the audio thread no longer uses the client. Returns false
        when the client was not in the list. */
    bool remove (AudioCallbackClient*);

    bool contains (AudioCallbackClient*) const;
    int size() const;

    /** Message thread (or the device's start/stop thread): forwards to every client. */
    void prepareAll (double sampleRate, int blockSize);
    void releaseAll();

    /** Audio thread: clears the outputs, then lets every client add into them. */
    void process (const float* const* inputs, int numInputChannels,
                  float* const* outputs, int numOutputChannels, int numSamples) noexcept;

private:
    std::array<std::atomic<AudioCallbackClient*>, capacity> slots;
    AudioBlockGuard blockGuard;
};

} // namespace daw
