/*
 * Registers each built-in plugin type with the plugin manager so it can be created by type; the
 * function keeps no state and only needs calling once the manager exists.
 */
#include "daw/plugins/MoreBuiltInPlugins.h"

#include "daw/engine/PluginManager.h"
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
#include "daw/plugins/SamplerPlugin.h"
#include "daw/plugins/TextPlugin.h"

namespace daw
{

void registerMoreBuiltInPlugins (PluginManager& manager)
{
    manager.createBuiltInType<DelayPlugin>();
    manager.createBuiltInType<ChorusPlugin>();
    manager.createBuiltInType<PhaserPlugin>();
    manager.createBuiltInType<LowPassPlugin>();
    manager.createBuiltInType<PitchShiftPlugin>();
    manager.createBuiltInType<MidiModifierPlugin>();
    // These are two separate types: the MIDI one moves channel messages between MIDI channels,
    // while PatchBayPlugin mixes audio channels into each other.
    manager.createBuiltInType<MidiPatchBayPlugin>();
    manager.createBuiltInType<PatchBayPlugin>();
    manager.createBuiltInType<AuxSendPlugin>();
    manager.createBuiltInType<AuxReturnPlugin>();
    manager.createBuiltInType<InsertPlugin>();
    manager.createBuiltInType<FreezePointPlugin>();
    manager.createBuiltInType<TextPlugin>();
    manager.createBuiltInType<SamplerPlugin>();
    manager.createBuiltInType<FourOscPlugin>();
}

} // namespace daw
