#pragma once

namespace daw
{

class PluginManager;

/** Registers every built-in plugin type with a plugin manager; called once by the manager itself. */
void registerBuiltInPlugins (PluginManager&);

} // namespace daw
