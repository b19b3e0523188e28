/*
 * Builds a processor that never plays, whose parameter tree copies a hosted plugin's groups, with
 * each plugin parameter wrapped in a Utf8TextsParameter and each group name re-read as UTF-8. The
 * constructor listens to the plugin and starts a timer. Info changes made on the message thread
 * reach the editor at once. The timer passes on value changes and info changes that were only
 * noted on other threads.
 */
#include "daw/engine/Utf8TextsProcessor.h"
#include "daw/engine/Utf8TextsParameter.h"
#include "daw/engine/MisreadUtf8.h"

namespace daw
{

namespace
{
    /** The group with a Utf8TextsParameter for each of its parameters, its inner groups alike. */
    juce::AudioProcessorParameterGroup mirror (const juce::AudioProcessorParameterGroup& group)
    {
        juce::AudioProcessorParameterGroup result (group.getID(), readMisreadUtf8 (group.getName()), group.getSeparator());

        for (auto* node : group)
        {
            if (auto* parameter = node->getParameter())
                result.addChild (std::make_unique<Utf8TextsParameter> (*parameter));
            else if (auto* inner = node->getGroup())
                result.addChild (std::make_unique<juce::AudioProcessorParameterGroup> (mirror (*inner)));
        }

        return result;
    }

    // How often changes made on other threads are passed on; the editor itself looks at most
    // 50 times a second.
    constexpr int passOnHz = 25;
}

Utf8TextsProcessor::Utf8TextsProcessor (juce::AudioProcessor& p) : plugin (p)
{
    JUCE_ASSERT_MESSAGE_THREAD
    setParameterTree (mirror (plugin.getParameterTree()));
    plugin.addListener (this);
    startTimerHz (passOnHz);
}

Utf8TextsProcessor::~Utf8TextsProcessor()
{
    stopTimer();
    plugin.removeListener (this);
}

bool Utf8TextsProcessor::isNeededFor (const juce::AudioPluginInstance& instance)
{
    return instance.getPluginDescription().pluginFormatName == "LV2";
}

const juce::String Utf8TextsProcessor::getName() const
{
    return readMisreadUtf8 (plugin.getName());
}

void Utf8TextsProcessor::audioProcessorChanged (juce::AudioProcessor*, const juce::AudioProcessorListener::ChangeDetails& details)
{
    if (! details.parameterInfoChanged)
        return;

    // Compares with the id saved at construction, because asking the message manager would take a
    // lock on the audio thread.
    if (juce::Thread::getCurrentThreadId() == messageThread)
        updateHostDisplay (juce::AudioProcessorListener::ChangeDetails().withParameterInfoChanged (true));
    else
        parameterInfoChangedElsewhere = true;
}

void Utf8TextsProcessor::timerCallback()
{
    // The cast holds because mirror adds only Utf8TextsParameters, and getParameters flattens
    // inner groups.
    for (auto* parameter : getParameters())
        static_cast<Utf8TextsParameter*> (parameter)->passOnChangeMadeElsewhere();

    // exchange reads and clears the flag in one step, so each noted change is passed on once.
    if (parameterInfoChangedElsewhere.exchange (false))
        updateHostDisplay (juce::AudioProcessorListener::ChangeDetails().withParameterInfoChanged (true));
}

} // namespace daw
