/*
 * Locates the engine's General MIDI and drum soundfonts, starts a background preload of the ones
 * present, and creates soundfont synth plugins that carry a gain and one of the two fonts.
 */
#include "SoundfontSynth.h"
#include "SoundfontPreload.h"
#include "SharedSoundfonts.h"
#include "platform/FileNames.h"

#include "daw/daw.h"

namespace
{
    juce::File getEngineSoundfont (bool drums)
    {
        return getSoundfontDirectory().getChildFile (drums ? "drums.sf2" : "FluidR3_GM.sf2");
    }
}

void startLoadingEngineSoundfonts()
{
    std::vector<std::string> paths;

    // The large General MIDI set first: it takes longest.
    for (auto drums : { false, true })
        if (auto file = getEngineSoundfont (drums); file.existsAsFile())
            paths.push_back (platform::toNarrowFileName (file));

    daw::SharedSoundfonts::preloadInBackground (paths);
}

daw::Plugin::Ptr createSoundfontSynth (daw::Edit& edit, double gain, bool drums)
{
    auto plugin = edit.getPluginCache().createNewPlugin (daw::SoundfontSynth::xmlTypeName, juce::PluginDescription());
    auto* synth = dynamic_cast<daw::SoundfontSynth*> (plugin.get());

    // When the cache yields no plugin, or one of another type, an empty pointer is returned.
    if (synth == nullptr)
        return {};

    synth->setGain ((float) gain);

    auto file = getEngineSoundfont (drums);

    // Without the file, the synth is still returned, with no soundfont loaded.
    if (file.existsAsFile())
        synth->loadSoundfont (file);

    return plugin;
}
