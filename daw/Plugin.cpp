#include "daw/Plugin.h"

namespace daw
{

Plugin::Plugin (const PluginCreationInfo& info)
    : edit (info.edit), state (info.state)
{
}

Plugin::~Plugin() = default;

bool Plugin::isEnabled() const
{
    return state.getProperty ("enabled", true);
}

void Plugin::setEnabled (bool shouldBeEnabled)
{
    state.setProperty ("enabled", shouldBeEnabled, nullptr);
}

} // namespace daw
