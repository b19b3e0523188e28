/*
 * Supplies in-process plugins for the window tests, so that the host's plugin cache can load them
 * with no files. createPluginInstance reads the description's identifier: "generic" makes a
 * pass-through TestInstance without an editor, "editor:WxH" one whose createEditor returns a
 * FixedEditor of that size, and anything else fails through the callback with an error. describe
 * builds the description that tests hand to the cache, carrying the name and identifier that the
 * format later reads back.
 */
#include "TestPluginFormat.h"

namespace
{
    /** A fixed-size editor that the test may resize, as a plugin resizes its own editor. */
    struct FixedEditor : public juce::AudioProcessorEditor
    {
        FixedEditor (juce::AudioProcessor& p, juce::Rectangle<int> size) : AudioProcessorEditor (p)
        {
            setSize (size.getWidth(), size.getHeight());
        }

        // Fills with a solid colour so the editor has visible content.
        void paint (juce::Graphics& g) override     { g.fillAll (juce::Colours::darkgreen); }
    };

    /** A pass-through plugin that may have an editor. */
    class TestInstance : public juce::AudioPluginInstance
    {
    public:
        TestInstance (const juce::PluginDescription& d, std::optional<juce::Rectangle<int>> size)
            : description (d), editorSize (size)
        {
        }

        void fillInPluginDescription (juce::PluginDescription& d) const override   { d = description; }
        const juce::String getName() const override                                 { return description.name; }
        void prepareToPlay (double, int) override {}
        void releaseResources() override {}
        void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
        double getTailLengthSeconds() const override                                { return 0.0; }
        bool acceptsMidi() const override                                           { return false; }
        bool producesMidi() const override                                          { return false; }
        // Returns null when no size was given, which together with hasEditor false leaves the host
        // to show the generic editor.
        juce::AudioProcessorEditor* createEditor() override
        {
            return editorSize.has_value() ? new FixedEditor (*this, *editorSize) : nullptr;
        }
        bool hasEditor() const override                                             { return editorSize.has_value(); }
        int getNumPrograms() override                                               { return 1; }
        int getCurrentProgram() override                                            { return 0; }
        void setCurrentProgram (int) override {}
        const juce::String getProgramName (int) override                            { return {}; }
        void changeProgramName (int, const juce::String&) override {}
        void getStateInformation (juce::MemoryBlock&) override {}
        void setStateInformation (const void*, int) override {}

    private:
        juce::PluginDescription description;
        std::optional<juce::Rectangle<int>> editorSize;
    };
}

juce::PluginDescription TestPluginFormat::describe (const juce::String& name, const juce::String& identifier)
{
    juce::PluginDescription d;
    d.name = name;
    d.descriptiveName = name;
    d.manufacturerName = "Tests";
    d.pluginFormatName = formatName;
    d.fileOrIdentifier = identifier;
    // Derived from the identifier, so descriptions built with the same identifier get the same
    // unique ID.
    d.uniqueId = identifier.hashCode();
    d.numInputChannels = 2;
    d.numOutputChannels = 2;
    return d;
}

void TestPluginFormat::createPluginInstance (const juce::PluginDescription& d, double, int, PluginCreationCallback callback)
{
    const auto& id = d.fileOrIdentifier;

    if (id == "generic")
    {
        // Succeeds with an empty error message and a plugin that has no editor size.
        callback (std::make_unique<TestInstance> (d, std::nullopt), {});
    }
    else if (id.startsWith ("editor:"))
    {
        // For "editor:300x200" the text after the colon is "300x200", giving width 300 and height
        // 200; a part that is not a number reads as 0.
        const auto size = id.fromFirstOccurrenceOf (":", false, false);
        const juce::Rectangle<int> bounds (size.upToFirstOccurrenceOf ("x", false, false).getIntValue(),
                                           size.fromFirstOccurrenceOf ("x", false, false).getIntValue());
        callback (std::make_unique<TestInstance> (d, bounds), {});
    }
    else
    {
        // Any other identifier, "missing" included, fails and hands no instance to the callback.
        callback (nullptr, "no such test plugin");
    }
}
