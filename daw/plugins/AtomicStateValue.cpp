/*
 * Mirrors one tree property into an atomic float for lock-free reads. The constructor reads the
 * property once and listens; set() clips and converts by kind, updates the mirror, then writes the
 * tree; each later change of that property refreshes the mirror and calls valueChangedInState.
 */
#include "daw/plugins/AtomicStateValue.h"

namespace daw
{

// current is declared last, so readFromState runs with default, range and kind already set.
AtomicStateValue::AtomicStateValue (juce::ValueTree pluginState, const juce::Identifier& propertyName,
                                    float defaultValueToUse, juce::Range<float> range, Kind valueKind)
    : state (std::move (pluginState)),
      property (propertyName),
      defaultValue (range.clipValue (defaultValueToUse)),
      legalRange (range),
      kind (valueKind),
      current (readFromState())
{
    state.addListener (this);
}

AtomicStateValue::~AtomicStateValue()
{
    state.removeListener (this);
}

void AtomicStateValue::set (float newValue)
{
    newValue = legalRange.clipValue (newValue);

    juce::var stored;

    switch (kind)
    {
        case Kind::boolean:  stored = newValue >= 0.5f;                break;
        // Rounds to the nearest integer, so 2.4 is stored as 2.
        case Kind::integer:  stored = juce::roundToInt (newValue);     break;
        case Kind::real:     stored = newValue;                        break;
    }

    // Keep the mirror right even when the tree already held this value and reports no change.
    current.store (readFromValue (stored), std::memory_order_relaxed);
    state.setProperty (property, stored, nullptr);
}

float AtomicStateValue::readFromState() const
{
    return readFromValue (state.getProperty (property, defaultValue));
}

float AtomicStateValue::readFromValue (const juce::var& v) const
{
    auto value = static_cast<float> (static_cast<double> (v));

    if (kind == Kind::boolean)
        value = value >= 0.5f ? 1.0f : 0.0f;
    else if (kind == Kind::integer)
        value = (float) juce::roundToInt (value);

    // A non-finite value falls back to the default, which the constructor already clipped into
    // range.
    return std::isfinite (value) ? legalRange.clipValue (value) : defaultValue;
}

void AtomicStateValue::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& changed)
{
    // Changes to other properties or in child trees are ignored.
    if (changed != property || tree != state)
        return;

    current.store (readFromState(), std::memory_order_relaxed);
    valueChangedInState();
}

} // namespace daw
