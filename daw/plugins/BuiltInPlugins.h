#pragma once

namespace daw
{

class PluginManager;

/** Registers the built-in plugin types ("volume", "level", "reverb", "4bandEq", "compressor")
    with a plugin manager; called once by the manager itself. */
void registerBuiltInPlugins (PluginManager&);

} // namespace daw
