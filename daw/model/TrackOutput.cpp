/*
 * Stores an audio track's destination as a name in its OUTPUTDEVICES > DEVICE child: empty for the
 * default output, or "track N" for the N-th audio track. getDestinationTrack parses that name back
 * into a track by number. feedsInto follows the chain of destinations with a step limit.
 * setOutputToTrack uses feedsInto to refuse destinations that would loop back.
 */
#include "daw/model/TrackOutput.h"
#include "daw/model/AudioTrack.h"
#include "daw/model/Edit.h"
#include "daw/model/EditUtilities.h"

namespace daw
{

TrackOutput::TrackOutput (AudioTrack& o) : owner (o) {}

juce::ValueTree TrackOutput::getDeviceState (bool createIfMissing) const
{
    // Reads pass false, and getting a property of the invalid tree returned then gives an empty
    // name.
    auto devices = owner.state.getChildWithName ("OUTPUTDEVICES");

    if (! devices.isValid())
    {
        if (! createIfMissing)
            return {};

        devices = juce::ValueTree ("OUTPUTDEVICES");
        owner.state.appendChild (devices, nullptr);
    }

    auto device = devices.getChildWithName ("DEVICE");

    if (! device.isValid() && createIfMissing)
    {
        device = juce::ValueTree ("DEVICE");
        devices.appendChild (device, nullptr);
    }

    return device;
}

void TrackOutput::setOutputToTrack (AudioTrack* dest)
{
    if (dest == nullptr)
    {
        setOutputToDefaultDevice();
        return;
    }

    // Refuse a destination whose own routing already leads back here.
    if (dest == &owner || dest->getOutput().feedsInto (owner))
        return;

    const auto number = dest->getAudioTrackNumber();

    if (number < 0)
        return;

    // Numbers are stored from 1: the audio track at index 2 is stored as "track 3".
    getDeviceState (true).setProperty ("name", "track " + juce::String (number + 1), nullptr);
}

void TrackOutput::setOutputToDefaultDevice()
{
    // An empty name stands for the default output.
    getDeviceState (true).setProperty ("name", juce::String(), nullptr);
}

AudioTrack* TrackOutput::getDestinationTrack() const
{
    const auto name = getDeviceState (false).getProperty ("name").toString();

    if (! name.startsWithIgnoreCase ("track "))
        return nullptr;

    // Skips the six characters of "track ". Text that is not a number gives 0, which the range
    // check below rejects.
    const auto number = name.substring (6).trim().getIntValue();
    auto tracks = getAudioTracks (owner.edit);

    if (number < 1 || number > tracks.size())
        return nullptr;

    auto* dest = tracks[number - 1];
    // A track naming itself counts as having no destination.
    return dest == &owner ? nullptr : dest;
}

bool TrackOutput::outputsToDestTrack (const AudioTrack& t) const
{
    return getDestinationTrack() == &t;
}

bool TrackOutput::feedsInto (const AudioTrack& t) const
{
    int depth = 0;

    // At most maxRoutingDepth steps, so a looping hand-edited tree still ends.
    for (auto* d = getDestinationTrack(); d != nullptr && depth++ < maxRoutingDepth; d = d->getOutput().getDestinationTrack())
        if (d == &t)
            return true;

    return false;
}

juce::String TrackOutput::getOutputName() const
{
    auto name = getDeviceState (false).getProperty ("name").toString();
    return name.isEmpty() ? juce::String (defaultAudioOutputName) : name;
}

} // namespace daw
