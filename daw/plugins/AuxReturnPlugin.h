#pragma once

#include "daw/plugins/BuiltInPlugin.h"

namespace daw
{

/** Adds to its track what the "auxsend" plugins of aux bus `busNum` deliver in the same block. */
class AuxReturnPlugin : public BuiltInPlugin
{
public:
    explicit AuxReturnPlugin (const PluginCreationInfo&);
    ~AuxReturnPlugin() override;

    static const char* xmlTypeName;

    juce::String getName() const override;
    juce::String getPluginType() override                   { return xmlTypeName; }
    bool producesAudioWhenNoAudioInput() override           { return true; }

    void initialise (const PluginInitialisationInfo&) override {}
    void applyToBuffer (const PluginRenderContext&) override;

    int getBusNumber() const noexcept                       { return busNum.getInt(); }
    void setBusNumber (int);

private:
    AtomicStateValue busNum;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AuxReturnPlugin)
};

} // namespace daw
