#include "daw/plugins/BuiltInPlugins.h"

#include "daw/plugins/CompressorPlugin.h"
#include "daw/plugins/EqualiserPlugin.h"
#include "daw/plugins/LevelMeterPlugin.h"
#include "daw/plugins/ReverbPlugin.h"
#include "daw/plugins/VolumeAndPanPlugin.h"

namespace daw
{

namespace
{
    /** T is registered under T::xmlTypeName and built with (const PluginCreationInfo&). */
    template <class T>
    BuiltInPluginType typeOf()
    {
        return { T::xmlTypeName, [] (const PluginCreationInfo& info) -> Plugin::Ptr { return new T (info); } };
    }
}

const std::vector<BuiltInPluginType>& getBuiltInPluginTypes()
{
    static const std::vector<BuiltInPluginType> types {
        typeOf<VolumeAndPanPlugin>(),
        typeOf<LevelMeterPlugin>(),
        typeOf<ReverbPlugin>(),
        typeOf<EqualiserPlugin>(),
        typeOf<CompressorPlugin>()
    };

    return types;
}

} // namespace daw
