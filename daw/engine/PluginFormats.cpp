/*
 * Registers the VST3 and LV2 formats with a manager, each only when the build's hosting flag for
 * it is set.
 */
#include "daw/engine/PluginFormats.h"
#include "daw/engine/Lv2PluginFormat.h"

namespace daw
{

void addPluginFormats (juce::AudioPluginFormatManager& formats)
{
   #if JUCE_PLUGINHOST_VST3
    formats.addFormat (new juce::VST3PluginFormat());
   #endif

   #if JUCE_PLUGINHOST_LV2
    formats.addFormat (new Lv2PluginFormat());
   #endif
}

} // namespace daw
