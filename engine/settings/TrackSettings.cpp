/*
 * Turns a request's settings object into parameter changes on a track's volume plugin and on
 * reverb, compressor and equaliser plugins. Every key goes through withNumber, so a missing key,
 * or one holding another kind of value, leaves its parameter as it was. Some values are clamped
 * here before setParameter with notification; the rest go to the plugins' own setters unchanged.
 */
#include "engine/settings/TrackSettings.h"

#include "daw/daw.h"

namespace
{
    /** Calls apply with the value of the key when it is a number. */
    template <typename Apply>
    void withNumber (const RequestValue& settings, const char* key, Apply&& apply)
    {
        auto value = settings[key];

        if (value.isNumber())
            apply (value.getNumber());
    }

    void setClamped (daw::AutomatableParameter& parameter, double value, double low, double high)
    {
        // Clamps in double, then narrows to float: an attack of 0.1 becomes 0.3, and a gain of 30
        // becomes 24.
        parameter.setParameter ((float) juce::jlimit (low, high, value), juce::sendNotification);
    }

    /** Clamped after the conversion to float, as the equaliser's values are kept in floats. */
    void setClampedFloat (daw::AutomatableParameter& parameter, double value, float low, float high)
    {
        // Example: a Q of 9 is set as 4.0f, and a frequency of 5 as 20.0f.
        parameter.setParameter (juce::jlimit (low, high, (float) value), juce::sendNotification);
    }
}

void setTrackVolume (daw::AudioTrack& track, float position)
{
    // The plugin can be absent, so its pointer is checked first; without it only the log line is
    // written.
    if (auto* volume = track.getVolumePlugin())
        volume->setSliderPos (position);
    else
        juce::Logger::writeToLog ("In setTrackVolume, track has no volume plugin!");
}

void setTrackPan (daw::AudioTrack& track, float pan)
{
    if (auto* volume = track.getVolumePlugin())
        volume->setPan (pan);
    else
        juce::Logger::writeToLog ("In setTrackPan, track has no volume plugin!");
}

void setReverbParams (daw::ReverbPlugin& plugin, const RequestValue& settings)
{
    // Each value is cast to float and passed on with no range check here.
    withNumber (settings, "wet",      [&] (double v) { plugin.setWet ((float) v); });
    withNumber (settings, "dry",      [&] (double v) { plugin.setDry ((float) v); });
    withNumber (settings, "roomSize", [&] (double v) { plugin.setRoomSize ((float) v); });
    withNumber (settings, "damp",     [&] (double v) { plugin.setDamp ((float) v); });
    withNumber (settings, "width",    [&] (double v) { plugin.setWidth ((float) v); });
}

void setCompressorParams (daw::CompressorPlugin& plugin, const RequestValue& settings)
{
    withNumber (settings, "ratio",     [&] (double v) { plugin.setRatio ((float) v); });
    withNumber (settings, "threshold", [&] (double v) { plugin.setThreshold ((float) v); });
    // These three are set on the plugin's parameter objects rather than through setters, which is
    // why they are clamped here.
    withNumber (settings, "attack",    [&] (double v) { setClamped (*plugin.attackMs, v, 0.3, 200.0); });
    withNumber (settings, "release",   [&] (double v) { setClamped (*plugin.releaseMs, v, 10.0, 300.0); });
    withNumber (settings, "gain",      [&] (double v) { setClamped (*plugin.outputDb, v, -10.0, 24.0); });
}

void setEqualiserParams (daw::EqualiserPlugin& plugin, const RequestValue& settings)
{
    // Pairs each band's three keys with references to the plugin's own parameters, so one loop
    // covers all four bands and every write goes straight to the plugin.
    struct Band { const char* gainKey; const char* freqKey; const char* qKey;
                  daw::AutomatableParameter& gain; daw::AutomatableParameter& freq; daw::AutomatableParameter& q; };

    const Band bands[] =
    {
        { "lowGain",  "lowFreq",  "lowQ",  *plugin.loGain,   *plugin.loFreq,   *plugin.loQ },
        { "midGain1", "midFreq1", "midQ1", *plugin.midGain1, *plugin.midFreq1, *plugin.midQ1 },
        { "midGain2", "midFreq2", "midQ2", *plugin.midGain2, *plugin.midFreq2, *plugin.midQ2 },
        { "highGain", "highFreq", "highQ", *plugin.hiGain,   *plugin.hiFreq,   *plugin.hiQ },
    };

    for (auto& band : bands)
    {
        // Each key is independent: a request with only midFreq2 = 5 sets that frequency to 20 Hz
        // and touches nothing else.
        withNumber (settings, band.gainKey, [&] (double v) { setClampedFloat (band.gain, v, -20.0f, 20.0f); });
        withNumber (settings, band.freqKey, [&] (double v) { setClampedFloat (band.freq, v, 20.0f, 20000.0f); });
        withNumber (settings, band.qKey,    [&] (double v) { setClampedFloat (band.q, v, 0.1f, 4.0f); });
    }
}
