/*
 * Keeps an input device's destinations in the edit's value tree and answers questions about them
 * for one playback context. Every query re-reads the tree through getDeviceState, so there is no
 * cached copy to keep in step. The device node is matched by the device's name, and only
 * setTargetTrack creates it. Recording itself belongs to subclasses, which set punchInTime and
 * report isRecording.
 */
#include "daw/playback/InputDeviceInstance.h"
#include "daw/playback/EditPlaybackContext.h"
#include "daw/playback/TransportControl.h"
#include "daw/engine/Engine.h"
#include "daw/model/AudioTrack.h"
#include "daw/model/Edit.h"

namespace daw
{

namespace
{
    const juce::Identifier inputDevicesType ("INPUTDEVICES");
    const juce::Identifier inputDeviceType ("INPUTDEVICE");
    const juce::Identifier destinationType ("INPUTDEVICEDESTINATION");
    const juce::Identifier nameId ("name");
    const juce::Identifier targetTrackId ("targetTrack");
    const juce::Identifier targetIndexId ("targetIndex");
    const juce::Identifier armedId ("armed");

    // Properties missing from a node read as index -1 and unarmed.
    InputDeviceInstance::Destination readDestination (const juce::ValueTree& v)
    {
        return { EditItemID::fromVar (v.getProperty (targetTrackId)),
                 (int) v.getProperty (targetIndexId, -1),
                 (bool) v.getProperty (armedId, false) };
    }
}

InputDeviceInstance::InputDeviceInstance (InputDevice& d, EditPlaybackContext& c)
    : owner (d), context (c), edit (c.edit)
{
}

InputDeviceInstance::~InputDeviceInstance() = default;

// Masking to 31 bits keeps the cast to int from ever giving a negative value.
int InputDeviceInstance::getSourceId() const noexcept
{
    // Any value unique among the live sources will do; the device object's address is.
    return (int) (reinterpret_cast<juce::pointer_sized_uint> (&owner) & 0x7fffffff);
}

juce::ValueTree InputDeviceInstance::getDeviceState (bool createIfMissing) const
{
    // The INPUTDEVICES node is created on the edit's tree even by read-only queries, and without
    // undo.
    auto devices = edit.state.getOrCreateChildWithName (inputDevicesType, nullptr);

    // The first INPUTDEVICE child with the device's name is used; any later one with the same name
    // is never reached.
    for (auto child : devices)
        if (child.hasType (inputDeviceType) && child[nameId].toString() == owner.getName())
            return child;

    // Queries pass false and get an invalid tree, whose children loop over nothing, so a device
    // never assigned has no destinations.
    if (! createIfMissing)
        return {};

    juce::ValueTree v (inputDeviceType);
    v.setProperty (nameId, owner.getName(), nullptr);
    devices.appendChild (v, nullptr);
    return v;
}

juce::Array<InputDeviceInstance::Destination> InputDeviceInstance::getDestinations() const
{
    juce::Array<Destination> result;

    // Children of other types under the device node are ignored.
    for (auto child : getDeviceState (false))
        if (child.hasType (destinationType))
            result.add (readDestination (child));

    return result;
}

juce::Result InputDeviceInstance::setTargetTrack (Track& track, int index, bool moveToTrack, juce::UndoManager* um)
{
    if (isRecording())
    {
        edit.engine.getUIBehaviour().showWarningMessage ("Can't change tracks whilst recording is active");
        return juce::Result::fail ("Can't change tracks whilst recording is active");
    }

    // With moveToTrack every destination goes, so the device ends up feeding only this track.
    // Otherwise other tracks keep theirs, and only existing destinations on this track are
    // replaced.
    if (moveToTrack)
        removeAllTargets (um);
    else
        removeTargetTrack (track, um);

    juce::ValueTree destination (destinationType);
    destination.setProperty (targetTrackId, track.itemID.toString(), nullptr);
    destination.setProperty (targetIndexId, index, nullptr);
    // A new destination always starts disarmed, even if the one it replaces was armed.
    destination.setProperty (armedId, false, nullptr);
    // Only this append and the removals before it go through the undo manager; creating the device
    // node does not.
    getDeviceState (true).appendChild (destination, um);
    return juce::Result::ok();
}

void InputDeviceInstance::removeTargetTrack (Track& track, juce::UndoManager* um)
{
    auto state = getDeviceState (false);

    // Runs backwards so that removing child i leaves the indices still to be visited unchanged.
    for (int i = state.getNumChildren(); --i >= 0;)
        if (readDestination (state.getChild (i)).targetTrack == track.itemID)
            state.removeChild (i, um);
}

void InputDeviceInstance::removeAllTargets (juce::UndoManager* um)
{
    auto state = getDeviceState (false);

    for (int i = state.getNumChildren(); --i >= 0;)
        if (state.getChild (i).hasType (destinationType))
            state.removeChild (i, um);
}

bool InputDeviceInstance::isOnTargetTrack (const Track& track) const
{
    for (auto& d : getDestinations())
        if (d.targetTrack == track.itemID)
            return true;

    return false;
}

bool InputDeviceInstance::isOnTargetTrack (const Track& track, int index) const
{
    for (auto& d : getDestinations())
        if (d.targetTrack == track.itemID && d.targetIndex == index)
            return true;

    return false;
}

juce::Array<AudioTrack*> InputDeviceInstance::getTargetTracks() const
{
    juce::Array<AudioTrack*> tracks;

    if (! owner.isEnabled())
        return tracks;

    // Destinations whose track is gone or is not an AudioTrack are skipped. Several destinations
    // on one track give that track once.
    for (auto& d : getDestinations())
        if (auto* t = dynamic_cast<AudioTrack*> (edit.findTrackForID (d.targetTrack)))
            tracks.addIfNotAlreadyThere (t);

    return tracks;
}

void InputDeviceInstance::setRecordingEnabled (const Track& track, bool shouldBeArmed)
{
    // Every destination on the track is armed or disarmed, without undo.
    for (auto child : getDeviceState (false))
        if (child.hasType (destinationType) && readDestination (child).targetTrack == track.itemID)
            child.setProperty (armedId, shouldBeArmed, nullptr);
}

bool InputDeviceInstance::isRecordingEnabled (const Track& track) const
{
    // Only the first destination on the track decides; later ones on the same track are not read.
    for (auto& d : getDestinations())
        if (d.targetTrack == track.itemID)
            return d.armed;

    return false;
}

bool InputDeviceInstance::isRecordingActive() const
{
    if (! owner.isEnabled())
        return false;

    // Armed destinations pointing at tracks no longer in the edit don't count.
    for (auto& d : getDestinations())
        if (d.armed && edit.findTrackForID (d.targetTrack) != nullptr)
            return true;

    return false;
}

double InputDeviceInstance::getPunchInTime() const
{
    if (isRecording())
        return punchInTime;

    return context.transport.getTimeWhenStarted();
}

} // namespace daw
