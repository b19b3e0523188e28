#include "daw/plugins/BuiltInPlugins.h"

namespace daw
{

void registerBuiltInPlugins (PluginManager&)
{
}

} // namespace daw
