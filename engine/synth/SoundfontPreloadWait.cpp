#include "SoundfontSynth.h"
#include "SharedSoundfonts.h"

#include <algorithm>
#include <vector>

namespace daw
{

namespace
{
    /** Synthesisers whose file was still being read when they asked for it. Message thread only. */
    std::vector<SoundfontSynth*>& synthsWaitingForPreload()
    {
        static std::vector<SoundfontSynth*> waiting;
        return waiting;
    }

    void forget (SoundfontSynth* synth)
    {
        auto& waiting = synthsWaitingForPreload();
        waiting.erase (std::remove (waiting.begin(), waiting.end(), synth), waiting.end());
    }
}

void SoundfontSynth::waitForPreloadOfNewFile()
{
    // Set while isLoading is still raised by the caller, so no block renders from here until the
    // file is taken.
    waitingForPreload.store (true);
    forget (this);
    synthsWaitingForPreload().push_back (this);

    // Taken up from the message loop at the latest (waiting there for the reading to end), should
    // nobody finish the loads sooner.
    if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)
        juce::MessageManager::callAsync ([] { finishLoadsWaitingForPreload(); });
}

void SoundfontSynth::finishLoadWaitingForPreload()
{
    forget (this);

    if (waitingForPreload.load())
        loadNow();
}

void SoundfontSynth::finishLoadsWaitingForPreload()
{
    if (synthsWaitingForPreload().empty())
        return;

    SharedSoundfonts::waitForPreloads();

    // Loading takes the synthesiser out of the list; a copy is walked.
    const auto waiting = synthsWaitingForPreload();

    for (auto* synth : waiting)
        synth->finishLoadWaitingForPreload();
}

void SoundfontSynth::stopWaitingForPreload()
{
    forget (this);
}

} // namespace daw
