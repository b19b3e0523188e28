/*
 * Wraps one rack's ValueTree, whose children are the input and output pins, the plugin states and
 * the connection records. Each read walks that tree again: pin names by child type, plugins
 * through the edit's plugin cache, wires through getRackConnections. addPlugin moves a plugin's
 * state in and can rewire existing wires through removeConnection and addConnection. addConnection
 * checks both ends with isValidEnd against the current pins and plugins. Every edit passes a null
 * undo manager.
 */
#include "daw/model/RackType.h"
#include "daw/model/Edit.h"
#include "daw/plugins/RackInstance.h"

namespace daw
{

RackType::RackType (Edit& e, const juce::ValueTree& v)
    : edit (e), state (v), rackID (EditItemID::fromID (v))
{
}

RackType::~RackType()
{
    // Lets Selectable listeners know the rack is going while its members still exist.
    notifyListenersOfDeletion();
}

juce::String RackType::getName() const
{
    return state[rackstate::name].toString();
}

void RackType::setName (const juce::String& newName)
{
    state.setProperty (rackstate::name, newName, nullptr);
    // The name is also the selectable description, so listeners are told it changed.
    changed();
}

juce::StringArray RackType::getPinNames (const juce::Identifier& type) const
{
    juce::StringArray names;

    // Pin order is the order of children of that type in the tree: with children IN "midi", IN
    // "L", PLUGIN, OUT "midi", the inputs are {"midi", "L"}.
    for (auto child : state)
        if (child.hasType (type))
            names.add (child[rackstate::name].toString());

    return names;
}

juce::StringArray RackType::getInputNames() const     { return getPinNames (rackstate::inputType); }
juce::StringArray RackType::getOutputNames() const    { return getPinNames (rackstate::outputType); }

int RackType::addPin (const juce::Identifier& type, const juce::String& name)
{
    // Pins of a kind stay together, in pin order.
    int insertAt = -1;

    // Ends one past the last child of this type, so with IN, IN, OUT a new input goes in at 2;
    // with none the -1 appends at the end.
    for (int i = 0; i < state.getNumChildren(); ++i)
        if (state.getChild (i).hasType (type))
            insertAt = i + 1;

    state.addChild (juce::ValueTree (type, { { rackstate::name, name } }), insertAt, nullptr);
    // The new pin is the last of its type, so its number is the count minus one.
    return getPinNames (type).size() - 1;
}

int RackType::addInput (const juce::String& name)     { return addPin (rackstate::inputType, name); }
int RackType::addOutput (const juce::String& name)    { return addPin (rackstate::outputType, name); }

//==============================================================================
juce::ReferenceCountedArray<Plugin> RackType::getPlugins() const
{
    juce::ReferenceCountedArray<Plugin> plugins;

    // A child for which the cache gives no plugin is left out of the result.
    for (auto child : state)
        if (child.hasType (rackstate::pluginType))
            if (auto p = edit.getPluginCache().getOrCreatePluginFor (child))
                plugins.add (p);

    return plugins;
}

Plugin::Ptr RackType::findPlugin (EditItemID id) const
{
    // Builds the whole plugin array on each call, so a lookup is linear in the rack's plugins.
    for (auto* p : getPlugins())
        if (p->itemID() == id)
            return p;

    return {};
}

bool RackType::addPlugin (const Plugin::Ptr& plugin, bool connectInSeries)
{
    // A rack inside a rack could end up inside itself.
    if (plugin == nullptr || plugin->state.getParent() == state || dynamic_cast<RackInstance*> (plugin.get()) != nullptr)
        return false;

    // Takes the state out of its old parent first, so the rack becomes its only parent.
    if (auto parent = plugin->state.getParent(); parent.isValid())
        parent.removeChild (plugin->state, nullptr);

    // Plugins sit after the pins and before the wires.
    int insertAt = 0;

    // Ends one past the last child that is not a wire: with IN, OUT, PLUGIN, CONN, CONN the plugin
    // goes in at 3.
    for (int i = 0; i < state.getNumChildren(); ++i)
        if (! state.getChild (i).hasType (rackstate::connectionType))
            insertAt = i + 1;

    state.addChild (plugin->state, insertAt, nullptr);

    if (connectInSeries)
    {
        const auto pluginID = plugin->itemID();

        // For pin 1, a wire input 1 to output 1 becomes input 1 to plugin pin 1, plus plugin pin 1
        // to output 1.
        for (int pin = 0; pin < numPluginPins; ++pin)
        {
            // getConnections returns a copy per pin, so the removals and additions below do not
            // disturb this loop.
            for (auto c : getConnections())
            {
                if (c.dest == rackID && c.destPin == pin)
                {
                    removeConnection (c.source, c.sourcePin, c.dest, c.destPin);
                    // addConnection finds the plugin only because its state was added above.
                    addConnection (c.source, c.sourcePin, pluginID, pin);
                }
            }

            // A rack with fewer outputs than plugin pins gets no wire for the extra pins.
            if (pin < getOutputNames().size())
                addConnection (pluginID, pin, rackID, pin);
        }
    }

    return true;
}

void RackType::removePlugin (Plugin& plugin)
{
    if (plugin.state.getParent() != state)
        return;

    // Keeps the plugin valid through the removals below, even if another holder lets it go.
    Plugin::Ptr keepAlive (&plugin);
    const auto id = plugin.itemID();

    // Walks backwards so removing child i does not shift children not yet visited.
    for (int i = state.getNumChildren(); --i >= 0;)
    {
        auto child = state.getChild (i);

        if (child.hasType (rackstate::connectionType))
            if (const auto c = RackConnection::fromState (child); c.source == id || c.dest == id)
                state.removeChild (i, nullptr);
    }

    state.removeChild (plugin.state, nullptr);
}

//==============================================================================
juce::Array<RackConnection> RackType::getConnections() const
{
    return getRackConnections (state);
}

bool RackType::isValidEnd (EditItemID id, int pin, bool asSource) const
{
    if (pin < 0)
        return false;

    // The rack's own id means its inputs as a source and its outputs as a destination.
    if (id == rackID)
        return pin < (asSource ? getInputNames() : getOutputNames()).size();

    return pin < numPluginPins && findPlugin (id) != nullptr;
}

bool RackType::addConnection (EditItemID source, int sourcePin, EditItemID dest, int destPin)
{
    const RackConnection c { source, sourcePin, dest, destPin };

    // A plugin feeding itself would wait for its own output.
    const bool feedsItself = source == dest && source != rackID;

    // Rack to rack is allowed, since that wires an input straight to an output; an equal wire
    // already present is refused.
    if (feedsItself || ! isValidEnd (source, sourcePin, true) || ! isValidEnd (dest, destPin, false)
         || getConnections().contains (c))
        return false;

    state.appendChild (c.toState(), nullptr);
    return true;
}

bool RackType::removeConnection (EditItemID source, int sourcePin, EditItemID dest, int destPin)
{
    const RackConnection c { source, sourcePin, dest, destPin };

    // Removes only the last matching wire found from the end.
    for (int i = state.getNumChildren(); --i >= 0;)
    {
        auto child = state.getChild (i);

        if (child.hasType (rackstate::connectionType) && RackConnection::fromState (child) == c)
        {
            state.removeChild (i, nullptr);
            return true;
        }
    }

    return false;
}

} // namespace daw
