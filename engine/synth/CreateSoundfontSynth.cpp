#include "SoundfontSynth.h"

#include "daw/daw.h"

daw::Plugin::Ptr createSoundfontSynth (daw::Edit& edit, double gain, bool drums)
{
    auto plugin = edit.getPluginCache().createNewPlugin (daw::SoundfontSynth::xmlTypeName, juce::PluginDescription());
    auto* synth = dynamic_cast<daw::SoundfontSynth*> (plugin.get());

    if (synth == nullptr)
        return {};

    synth->setGain ((float) gain);

    auto file = getSoundfontDirectory().getChildFile (drums ? "drums.sf2" : "FluidR3_GM.sf2");

    if (file.existsAsFile())
        synth->loadSoundfont (file);

    return plugin;
}
