/*
 * Builds, on first use, the list of built-in plugin types. The typeOf template turns a class into
 * an entry that pairs its xmlTypeName with a function constructing it from creation info. Every
 * listed class therefore needs a static xmlTypeName and a constructor taking PluginCreationInfo.
 * The list is a function-local static and is returned by reference.
 */
#include "daw/plugins/BuiltInPlugins.h"
#include "daw/plugins/AuxReturnPlugin.h"
#include "daw/plugins/AuxSendPlugin.h"
#include "daw/plugins/ChorusPlugin.h"
#include "daw/plugins/DelayPlugin.h"
#include "daw/plugins/FourOscPlugin.h"
#include "daw/plugins/FreezePointPlugin.h"
#include "daw/plugins/InsertPlugin.h"
#include "daw/plugins/LowPassPlugin.h"
#include "daw/plugins/MidiModifierPlugin.h"
#include "daw/plugins/MidiPatchBayPlugin.h"
#include "daw/plugins/PatchBayPlugin.h"
#include "daw/plugins/PhaserPlugin.h"
#include "daw/plugins/PitchShiftPlugin.h"
#include "daw/plugins/RackInstance.h"
#include "daw/plugins/SamplerPlugin.h"
#include "daw/plugins/TextPlugin.h"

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
        // The lambda captures nothing, so it converts to the plain function pointer that
        // BuiltInPluginType stores.
        return { T::xmlTypeName, [] (const PluginCreationInfo& info) -> Plugin::Ptr { return new T (info); } };
    }
}

const std::vector<BuiltInPluginType>& getBuiltInPluginTypes()
{
    // A function-local static is built once, on the first call, and C++ makes that initialisation
    // thread-safe; later calls return the same vector.
    static const std::vector<BuiltInPluginType> types {
        typeOf<VolumeAndPanPlugin>(),
        typeOf<LevelMeterPlugin>(),
        typeOf<ReverbPlugin>(),
        typeOf<EqualiserPlugin>(),
        typeOf<CompressorPlugin>(),
        typeOf<DelayPlugin>(),
        typeOf<ChorusPlugin>(),
        typeOf<PhaserPlugin>(),
        typeOf<LowPassPlugin>(),
        typeOf<PitchShiftPlugin>(),
        typeOf<MidiModifierPlugin>(),
        typeOf<MidiPatchBayPlugin>(),
        typeOf<PatchBayPlugin>(),
        typeOf<AuxSendPlugin>(),
        typeOf<AuxReturnPlugin>(),
        typeOf<InsertPlugin>(),
        typeOf<FreezePointPlugin>(),
        typeOf<TextPlugin>(),
        typeOf<SamplerPlugin>(),
        typeOf<FourOscPlugin>(),
        typeOf<RackInstance>()
    };

    return types;
}

} // namespace daw
