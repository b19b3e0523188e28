/*
 * Identifiers for the edit view's settings tree: its type name and the names of its properties.
 */
#pragma once

#include <juce_core/juce_core.h>

/** Names of the edit view's settings tree and its properties. */
namespace ViewIDs
{
    /* The tree's type; the rest name properties on it. Being inline, each identifier is one object
       shared by every translation unit that includes this header. */
    inline const juce::Identifier EDITVIEWSTATE   { "EDITVIEWSTATE" };
    inline const juce::Identifier showGlobalTrack { "showGlobalTrack" };
    inline const juce::Identifier showMarkerTrack { "showMarkerTrack" };
    inline const juce::Identifier showChordTrack  { "showChordTrack" };
    inline const juce::Identifier showArranger    { "showArranger" };
    inline const juce::Identifier drawWaveforms   { "drawWaveforms" };
    inline const juce::Identifier showHeaders     { "showHeaders" };
    inline const juce::Identifier showFooters     { "showFooters" };
    inline const juce::Identifier showMidiDevices { "showMidiDevices" };
    inline const juce::Identifier showWaveDevices { "showWaveDevices" };
    inline const juce::Identifier viewX1          { "viewX1" };
    inline const juce::Identifier viewX2          { "viewX2" };
    inline const juce::Identifier viewY           { "viewY" };
}
