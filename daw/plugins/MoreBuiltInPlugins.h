#pragma once

namespace daw
{

class PluginManager;

/** Registers the effects, MIDI, routing, note and instrument types of the plugin menu beyond the
    track basics: "delay", "chorus", "phaser", "lowpass", "pitchShifter", "midiModifier",
    "midipatchbay", "patchbay", "auxsend", "auxreturn", "insert", "freezePoint", "text",
    "sampler" and "4osc". */
void registerMoreBuiltInPlugins (PluginManager&);

} // namespace daw
