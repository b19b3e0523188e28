#include "daw/plugins/BuiltInPlugins.h"

#include "daw/engine/PluginManager.h"
#include "daw/plugins/CompressorPlugin.h"
#include "daw/plugins/EqualiserPlugin.h"
#include "daw/plugins/LevelMeterPlugin.h"
#include "daw/plugins/ReverbPlugin.h"
#include "daw/plugins/VolumeAndPanPlugin.h"
#include "daw/plugins/MoreBuiltInPlugins.h"

namespace daw
{

void registerBuiltInPlugins (PluginManager& manager)
{
    manager.createBuiltInType<VolumeAndPanPlugin>();
    manager.createBuiltInType<LevelMeterPlugin>();
    manager.createBuiltInType<ReverbPlugin>();
    manager.createBuiltInType<EqualiserPlugin>();
    manager.createBuiltInType<CompressorPlugin>();
    registerMoreBuiltInPlugins (manager);
}

} // namespace daw
