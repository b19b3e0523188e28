#include "daw/plugins/BuiltInPlugins.h"

#include "daw/plugins/CompressorPlugin.h"
#include "daw/plugins/EqualiserPlugin.h"
#include "daw/plugins/LevelMeterPlugin.h"
#include "daw/plugins/ReverbPlugin.h"
#include "daw/plugins/VolumeAndPanPlugin.h"

#if __has_include("daw/engine/PluginManager.h")
 #include "daw/engine/PluginManager.h"
 #define TEMBREL_HAS_PLUGIN_MANAGER 1
#endif

namespace daw
{

void registerBuiltInPlugins ([[maybe_unused]] PluginManager& manager)
{
   #if TEMBREL_HAS_PLUGIN_MANAGER
    manager.createBuiltInType<VolumeAndPanPlugin>();
    manager.createBuiltInType<LevelMeterPlugin>();
    manager.createBuiltInType<ReverbPlugin>();
    manager.createBuiltInType<EqualiserPlugin>();
    manager.createBuiltInType<CompressorPlugin>();
   #endif
}

} // namespace daw
