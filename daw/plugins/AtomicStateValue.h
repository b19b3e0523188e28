#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <atomic>

namespace daw
{

/** One property of a plugin's state tree, mirrored into an atomic for the audio thread.

    The tree stays the single source of truth: set() writes the property (message thread) and every
    change of the property, whoever made it (a setter, undo, a restored state), refreshes the
    mirror. The audio thread only ever calls get(). Values outside the legal range, in the tree or
    passed to set(), are held within it. */
class AtomicStateValue : private juce::ValueTree::Listener
{
public:
    /** How the value is written into the tree, so that a saved edit reads naturally. */
    enum class Kind
    {
        real,
        integer,
        boolean
    };

    AtomicStateValue (juce::ValueTree pluginState, const juce::Identifier& propertyName,
                      float defaultValue, juce::Range<float> legalRange, Kind kind = Kind::real);
    ~AtomicStateValue() override;

    /** Any thread, lock-free. */
    float get() const noexcept                        { return current.load (std::memory_order_relaxed); }
    bool getBool() const noexcept                     { return get() >= 0.5f; }
    int getInt() const noexcept                       { return juce::roundToInt (get()); }

    /** Message thread: holds the value within the legal range and writes it to the tree. */
    void set (float newValue);

    float getDefaultValue() const noexcept            { return defaultValue; }
    juce::Range<float> getLegalRange() const noexcept { return legalRange; }
    const juce::Identifier& getPropertyName() const noexcept { return property; }

protected:
    /** Called on the message thread after the mirrored value has followed a change of the tree. */
    virtual void valueChangedInState() {}

private:
    juce::ValueTree state;
    const juce::Identifier property;
    const float defaultValue;
    const juce::Range<float> legalRange;
    const Kind kind;
    std::atomic<float> current;

    float readFromState() const;
    float readFromValue (const juce::var&) const;
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;

    JUCE_DECLARE_NON_COPYABLE (AtomicStateValue)
};

} // namespace daw
