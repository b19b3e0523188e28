/*
 * Names the plugin after its title, or "Text" when the title is empty.
 */
#include "daw/plugins/TextPlugin.h"

namespace daw
{

const char* TextPlugin::xmlTypeName = "text";

juce::String TextPlugin::getName() const
{
    const auto title = getTitle();
    return title.isNotEmpty() ? title : juce::String ("Text");
}

} // namespace daw
