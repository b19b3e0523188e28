#pragma once

#include "daw/plugins/BuiltInPlugin.h"

namespace daw
{

/** A note attached to a track: a `title` and a `body`, saved with the edit. Passes audio and
    MIDI unchanged. */
class TextPlugin : public BuiltInPlugin
{
public:
    explicit TextPlugin (const PluginCreationInfo& info) : BuiltInPlugin (info) {}

    static const char* xmlTypeName;

    juce::String getName() const override;
    juce::String getPluginType() override                   { return xmlTypeName; }

    void initialise (const PluginInitialisationInfo&) override {}
    void applyToBuffer (const PluginRenderContext&) override {}

    juce::String getTitle() const                           { return state["title"].toString(); }
    void setTitle (const juce::String& t)                   { state.setProperty ("title", t, nullptr); }
    juce::String getBody() const                            { return state["body"].toString(); }
    void setBody (const juce::String& b)                    { state.setProperty ("body", b, nullptr); }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TextPlugin)
};

} // namespace daw
