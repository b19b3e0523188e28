/*
 * Tests Utf8TextsProcessor on a loaded LV2 spectrum analyser whose texts reach the host misread
 * one byte per character. The processor offers one Utf8TextsParameter for each of the plugin's
 * parameters, in the same order. Names, labels and value texts are passed through readMisreadUtf8,
 * and every other property is the plugin's own. SpectraTexts inserts the plugin after the synth
 * and wraps its instance. The tests check text lookups on the six-choice "Window Function", that
 * values and gestures set through the wrapper reach both the plugin and the edit's
 * AutomatableParameter, that changes made on another thread reach listeners on the message thread,
 * and that JUCE's generic editor shows and sets the choices.
 */
#include "HostingTestSupport.h"
#include "support/ComboBoxTexts.h"
#include "support/MessageLoopWait.h"

#include "daw/engine/MisreadUtf8.h"
#include "daw/engine/Utf8TextsParameter.h"
#include "daw/engine/Utf8TextsProcessor.h"

#include <thread>

namespace daw::test
{

namespace
{
    /** x42's spectrum analyser, whose "Window Function" names two of its choices beyond Latin-1. */
    constexpr const char* spectraUri = "http://gareus.org/oss/lv2/spectra#Mono";

    // In the plugin's order: the choice at index i has the value i/5.
    juce::StringArray windowFunctions()
    {
        return { "Hann", "Hamming", "Nuttall", juce::String::fromUTF8 ("Blackman\xe2\x80\x93Nuttall"),
                 juce::String::fromUTF8 ("Blackman\xe2\x80\x93Harris"), "Flat top" };
    }

    /** What a parameter's listener heard, and on which threads. */
    struct HeardChanges : public juce::AudioProcessorParameter::Listener
    {
        // Adds itself when built and removes itself when destroyed, so it must not outlive the
        // parameter it listens to.
        explicit HeardChanges (juce::AudioProcessorParameter& p) : parameter (p)   { parameter.addListener (this); }
        ~HeardChanges() override                                                   { parameter.removeListener (this); }

        void parameterValueChanged (int, float newValue) override
        {
            values.push_back (newValue);
            // Turns false for good once any change arrives off the message thread.
            allOnMessageThread = allOnMessageThread && juce::MessageManager::existsAndIsCurrentThread();
        }

        void parameterGestureChanged (int, bool starting) override   { gestures.push_back (starting); }

        juce::AudioProcessorParameter& parameter;
        std::vector<float> values;
        std::vector<bool> gestures;
        bool allOnMessageThread = true;
    };

    /** Spectra after the sine synth, and the stand-in a generic editor of it is given. */
    struct SpectraTexts : public HostingEdit
    {
        void SetUp() override
        {
            // A missing folder fails here, naming where setup puts it, rather than failing later
            // as a scan that found nothing.
            ASSERT_TRUE (getX42TestLv2Folder().isDirectory()) << "script/setup unpacks x42-plugins into " << getX42TestLv2Folder().getFullPathName();
            // The folder has to be searchable before insertExternal scans the plugin by its URI.
            searchLv2Folder (engine->getPluginManager(), getX42TestLv2Folder());
            plugin = insertExternal ("LV2", spectraUri);
            ASSERT_NE (plugin, nullptr);
            ASSERT_TRUE (plugin->isLoaded()) << plugin->getLoadError();
            // The plugin must need the wrapper, or the tests below would check texts that were
            // never misread.
            ASSERT_TRUE (Utf8TextsProcessor::isNeededFor (*plugin->getAudioPluginInstance()));
            // The wrapper refers to the plugin's instance. Members are destroyed before the base
            // class, so the wrapper goes before the edit that holds the plugin.
            texts = std::make_unique<Utf8TextsProcessor> (*plugin->getAudioPluginInstance());
            window = findStandIn ("Window Function");
            ASSERT_NE (window, nullptr);
        }

        Utf8TextsParameter* findStandIn (const juce::String& name)
        {
            // Compares the mended names, so "Window Function" is looked up as the wrapper shows
            // it.
            for (auto* p : texts->getParameters())
                if (p->getName (100) == name)
                    return dynamic_cast<Utf8TextsParameter*> (p);

            return nullptr;
        }

        juce::AudioProcessorParameter& pluginWindow()   { return window->getPluginParameter(); }

        // Six evenly spaced choices across 0 to 1: choice 3 is 0.6 and choice 4 is 0.8.
        static float valueOfChoice (int index)          { return (float) index / 5.0f; }

        ExternalPlugin* plugin = nullptr;
        std::unique_ptr<Utf8TextsProcessor> texts;
        Utf8TextsParameter* window = nullptr;
    };
}

TEST_F (SpectraTexts, EachParameterStandsForThePluginsOwnInItsOrder)
{
    const auto& pluginParameters = plugin->getAudioPluginInstance()->getParameters();
    ASSERT_EQ (texts->getParameters().size(), pluginParameters.size());
    EXPECT_EQ (texts->getName(), plugin->getAudioPluginInstance()->getName());

    for (int i = 0; i < pluginParameters.size(); ++i)
    {
        auto& original = *pluginParameters[i];
        auto* standIn = dynamic_cast<Utf8TextsParameter*> (texts->getParameters()[i]);
        ASSERT_NE (standIn, nullptr);
        SCOPED_TRACE (original.getName (100).toStdString());

        EXPECT_EQ (&standIn->getPluginParameter(), &original);
        // Only texts go through readMisreadUtf8; every other property must equal the plugin's
        // exactly.
        EXPECT_EQ (standIn->getName (100), readMisreadUtf8 (original.getName (100)));
        EXPECT_EQ (standIn->getLabel(), readMisreadUtf8 (original.getLabel()));
        // A dynamic_cast to a reference throws if the plugin's parameter is not a
        // HostedAudioProcessorParameter.
        EXPECT_EQ (standIn->getParameterID(), dynamic_cast<juce::HostedAudioProcessorParameter&> (original).getParameterID());
        EXPECT_EQ (standIn->getValue(), original.getValue());
        EXPECT_EQ (standIn->getDefaultValue(), original.getDefaultValue());
        EXPECT_EQ (standIn->getNumSteps(), original.getNumSteps());
        EXPECT_EQ (standIn->isDiscrete(), original.isDiscrete());
        EXPECT_EQ (standIn->isBoolean(), original.isBoolean());
        EXPECT_EQ (standIn->isOrientationInverted(), original.isOrientationInverted());
        EXPECT_EQ (standIn->isAutomatable(), original.isAutomatable());
        EXPECT_EQ (standIn->isMetaParameter(), original.isMetaParameter());
        EXPECT_EQ (standIn->getCategory(), original.getCategory());
        EXPECT_EQ (standIn->getCurrentValueAsText(), readMisreadUtf8 (original.getCurrentValueAsText()));

        const auto originalTexts = original.getAllValueStrings();
        const auto standInTexts = standIn->getAllValueStrings();
        ASSERT_EQ (standInTexts.size(), originalTexts.size());

        for (int t = 0; t < originalTexts.size(); ++t)
            EXPECT_EQ (standInTexts[t], readMisreadUtf8 (originalTexts[t]));
    }
}

TEST_F (SpectraTexts, ChoicesReadAsTheUtf8TheyWereAndTheirTextsSelectThem)
{
    const auto functions = windowFunctions();
    // Six choices: the value's steps are one per choice.
    EXPECT_EQ (window->getNumSteps(), 6);
    EXPECT_EQ (window->getAllValueStrings(), functions);

    for (int i = 0; i < functions.size(); ++i)
    {
        const auto& label = functions[i];
        SCOPED_TRACE (label.toStdString());
        // Value i/5 gives the ith mended label, and the label maps back to i/5.
        EXPECT_EQ (window->getText (valueOfChoice (i), 1024), label);
        EXPECT_FLOAT_EQ (window->getValueForText (label), valueOfChoice (i));

        // What the plugin keeps for it is the same choice.
        EXPECT_EQ (readMisreadUtf8 (pluginWindow().getText (valueOfChoice (i), 1024)), label);
    }

    // A text that is no choice gets what the plugin gives for it (its default).
    EXPECT_EQ (window->getValueForText (juce::String::fromUTF8 ("Blackman\xe2\x80\x94Nuttall")), window->getDefaultValue());
    // The same holds for the near miss above, whose dash is a different byte sequence from the
    // choice's.
    EXPECT_EQ (window->getValueForText ("Kaiser"), window->getDefaultValue());

    // Cut short, a text stays whole characters.
    EXPECT_EQ (window->getText (valueOfChoice (3), 9), juce::String::fromUTF8 ("Blackman\xe2\x80\x93"));
}

TEST_F (SpectraTexts, ValuesSetThroughTheStandInAreThePluginsAndTheEditsWithItsGestures)
{
    // Listening on both sides shows whether a value set on one side echoes back from the other.
    HeardChanges atPlugin (pluginWindow());
    HeardChanges atStandIn (*window);

    // The gesture is passed to the plugin's parameter as well, so the plugin hears a begin and an
    // end.
    window->beginChangeGesture();
    window->setValueNotifyingHost (window->getValueForText (juce::String::fromUTF8 ("Blackman\xe2\x80\x93Nuttall")));
    window->endChangeGesture();

    // The value reaches both the plugin and the edit's own parameter for it.
    EXPECT_FLOAT_EQ (pluginWindow().getValue(), valueOfChoice (3));
    EXPECT_FLOAT_EQ (findParameter (*plugin, "Window Function")->getCurrentValue(), valueOfChoice (3));
    EXPECT_EQ (atPlugin.values.size(), 1u);     // set once: nothing came back from the stand-in
    EXPECT_EQ (atPlugin.gestures, std::vector<bool> ({ true, false }));
    // The wrapper may hear the value more than once, so only that it heard it is checked.
    EXPECT_FALSE (atStandIn.values.empty());
    EXPECT_EQ (atStandIn.gestures, std::vector<bool> ({ true, false }));
}

TEST_F (SpectraTexts, ChangesOfThePluginsValueReachTheStandInsListeners)
{
    HeardChanges atPlugin (pluginWindow());
    HeardChanges atStandIn (*window);

    // Automation sets the edit's parameter, which sets the plugin's: heard at once.
    findParameter (*plugin, "Window Function")->setParameter (valueOfChoice (1), juce::sendNotification);
    // Set on the message thread, the change is heard at once and exactly once.
    ASSERT_EQ (atStandIn.values, std::vector<float> ({ valueOfChoice (1) }));
    EXPECT_EQ (window->getCurrentValueAsText(), "Hamming");
    EXPECT_EQ (atPlugin.values.size(), 1u);
    // No gesture surrounds a value that automation sets.
    EXPECT_TRUE (atPlugin.gestures.empty());

    // The plugin changes its value on its audio thread: the stand-in notes it there and tells its
    // listeners on the message thread.
    std::thread audioThread ([this] { pluginWindow().setValueNotifyingHost (valueOfChoice (4)); });
    // After the join, the change was made on another thread, and the wrapper's listeners have not
    // yet heard it.
    audioThread.join();
    EXPECT_EQ (atStandIn.values.size(), 1u);

    // Runs the message loop until the condition holds, returning false if it never does.
    EXPECT_TRUE (runMessageLoopUntil ([&] { return atStandIn.values.size() == 2; }));
    EXPECT_FLOAT_EQ (atStandIn.values.back(), valueOfChoice (4));
    EXPECT_TRUE (atStandIn.allOnMessageThread);
    EXPECT_EQ (window->getCurrentValueAsText(), juce::String::fromUTF8 ("Blackman\xe2\x80\x93Harris"));

    // Told once only.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
    // After another 200 ms the counts are unchanged: each change is told once, on each side.
    EXPECT_EQ (atStandIn.values.size(), 2u);
    EXPECT_EQ (atPlugin.values.size(), 2u);
}

TEST_F (SpectraTexts, ChangesOfTheParametersNamesReachTheStandInsListeners)
{
    using Details = juce::AudioProcessorListener::ChangeDetails;

    // Records, for each call, whether it said the parameters' names or labels changed.
    struct HeardDetails : public juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
        void audioProcessorChanged (juce::AudioProcessor*, const Details& details) override
        {
            calls.push_back (details.parameterInfoChanged);
        }

        std::vector<bool> calls;
    } heard;

    // The listener is on the wrapper, not on the plugin's instance.
    texts->addListener (&heard);
    auto& instance = *plugin->getAudioPluginInstance();

    // What the editor shows follows the names and labels; the plugin's other changes are none of its business.
    instance.updateHostDisplay (Details().withParameterInfoChanged (true));
    // A change of program alone is not passed on, so only the first call is heard.
    instance.updateHostDisplay (Details().withProgramChanged (true));
    EXPECT_EQ (heard.calls, std::vector<bool> ({ true }));

    // Told on the audio thread, passed on on the message thread.
    std::thread audioThread ([&] { instance.updateHostDisplay (Details().withParameterInfoChanged (true)); });
    audioThread.join();
    // Right after the join nothing has been passed on yet: forwarding waits for the message
    // thread.
    EXPECT_EQ (heard.calls.size(), 1u);
    EXPECT_TRUE (runMessageLoopUntil ([&] { return heard.calls.size() == 2; }));

    // Removed before `heard` goes out of scope.
    texts->removeListener (&heard);
}

TEST_F (SpectraTexts, TheGenericEditorOffersTheChoicesAsUtf8AndSetsThePlugin)
{
    // The editor is built on the wrapper, so its controls read the mended texts.
    juce::GenericAudioProcessorEditor editor (*texts);
    editor.setSize (600, 600);

    juce::ComboBox* box = nullptr;

    // Combo boxes are found by their items, and the last one that matches wins.
    for (auto* b : findComboBoxes (editor))
        if (itemTexts (*b) == windowFunctions())
            box = b;

    ASSERT_NE (box, nullptr) << "no combo box offers the window functions";
    // The plugin's value at this point selects the first choice.
    EXPECT_EQ (box->getText(), "Hann");

    // Picked in the editor: the plugin's value.
    box->setSelectedItemIndex (3, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (pluginWindow().getValue(), valueOfChoice (3));
    EXPECT_FLOAT_EQ (findParameter (*plugin, "Window Function")->getCurrentValue(), valueOfChoice (3));

    // Changed by the plugin: the editor follows.
    std::thread audioThread ([this] { pluginWindow().setValueNotifyingHost (valueOfChoice (4)); });
    audioThread.join();
    // The editor follows asynchronously. On failure the box's text is printed.
    EXPECT_TRUE (runMessageLoopUntil ([&] { return box->getText() == windowFunctions()[4]; })) << box->getText();
}

} // namespace daw::test
