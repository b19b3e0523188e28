/*
 * The default info message goes to the JUCE log and nowhere else.
 */
#include "daw/engine/UIBehaviour.h"

namespace daw
{

void UIBehaviour::showInfoMessage (const juce::String& message)
{
    juce::Logger::writeToLog (message);
}

} // namespace daw
