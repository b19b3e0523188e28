/*
 * Helpers for the hosting tests, plus a main that runs them. They find the test plugins through
 * paths set at build time, look up a plugin format by name, scan a file into the known list and
 * insert the result at index 1 of track 0. They also render a one-second note, save and reload an
 * edit, set parameters from text, and estimate pitch by autocorrelation. main gives the whole run
 * a temporary home whose ~/.lv2 links the bundle that never loads, then removes that home once the
 * tests end.
 */
#include "HostingTestSupport.h"

#include <cstdlib>

namespace daw::test
{

// Each path comes from a macro set at build time.
juce::File getTestGainVst3()       { return juce::File (TEMBREL_TEST_GAIN_VST3); }
juce::File getCrashingLv2Bundle()  { return juce::File (TEMBREL_CRASHING_LV2_BUNDLE); }
juce::File getLifecycleLv2Bundle() { return juce::File (TEMBREL_LIFECYCLE_LV2_BUNDLE); }
juce::File getDebianTestLv2Folder() { return juce::File (TEMBREL_DEBIAN_TEST_LV2); }
juce::File getX42TestLv2Folder()    { return juce::File (TEMBREL_X42_TEST_LV2); }

// This returns the first format whose name matches exactly, or nullptr when there is none.
juce::AudioPluginFormat* findFormat (PluginManager& manager, const juce::String& formatName)
{
    for (auto* f : manager.pluginFormatManager.getFormats())
        if (f->getName() == formatName)
            return f;

    return nullptr;
}

void searchLv2Folder (PluginManager& manager, const juce::File& folder)
{
    // Nothing happens without an LV2 format; the search is not recursive and its returned list is
    // discarded.
    if (auto* lv2 = findFormat (manager, "LV2"))
        lv2->searchPathsForPlugins (juce::FileSearchPath (folder.getFullPathName()), false);
}

juce::Array<juce::PluginDescription> scanPlugin (PluginManager& manager, const juce::String& formatName,
                                                 const juce::String& fileOrIdentifier)
{
    juce::Array<juce::PluginDescription> result;
    auto* format = findFormat (manager, formatName);

    if (format == nullptr)
        return result;

    juce::OwnedArray<juce::PluginDescription> found;
    // With false, the file is scanned even when it is already in the list; the descriptions found
    // are owned by found and copied out below.
    manager.knownPluginList.scanAndAddFile (fileOrIdentifier, false, found, *format);

    for (auto* d : found)
        result.add (*d);

    return result;
}

ExternalPlugin* HostingEdit::insertExternal (const juce::String& formatName, const juce::String& fileOrIdentifier)
{
    auto found = scanPlugin (engine->getPluginManager(), formatName, fileOrIdentifier);

    // Zero or several descriptions fail the test; for example, a file holding two plugins gives
    // nullptr.
    if (found.size() != 1)
    {
        ADD_FAILURE() << "scanning " << fileOrIdentifier << " found " << found.size() << " plugins";
        return nullptr;
    }

    return insertExternal (found.getReference (0));
}

ExternalPlugin* HostingEdit::insertExternal (const juce::PluginDescription& description)
{
    auto p = edit->getPluginCache().createNewPlugin (ExternalPlugin::xmlTypeName, description);
    track (0).pluginList.insertPlugin (p, 1, nullptr);
    // The plugin stays owned through the list; the result is nullptr if the created plugin is not
    // an ExternalPlugin.
    return dynamic_cast<ExternalPlugin*> (p.get());
}

juce::AudioBuffer<float> HostingEdit::renderNote (int note)
{
    // Each call adds another clip at 0–1 s, so callers remove earlier clips when they want a
    // single note.
    addNoteClip (track (0), 0.0, 1.0, note, 1);
    return renderEdit (*edit, 0.0, 1.0);
}

double HostingEdit::renderedLevel (int note)
{
    return rmsBetween (renderNote (note), 0.2, 0.9);
}

std::unique_ptr<Edit> HostingEdit::saveAndReload()
{
    // Plugin state is flushed into the value tree first, so the XML holds each plugin's current
    // state.
    for (auto* p : edit->getPluginCache().getPlugins())
        p->flushPluginStateToValueTree();

    const auto text = edit->state.toXmlString();
    const auto id = ProjectItemID::createNewID (0);
    // The new edit is separate from the current one, which the caller still owns.
    return std::make_unique<Edit> (Edit::Options { *engine, treeFromXml (text), id, Edit::forEditing, nullptr, 30 });
}

AutomatableParameter* findParameter (ExternalPlugin& plugin, const juce::String& name)
{
    // The first parameter whose name matches exactly wins, and nullptr means none.
    for (auto* p : plugin.getAutomatableParameters())
        if (p->paramName == name)
            return p;

    return nullptr;
}

void setParameterFromText (ExternalPlugin& plugin, const juce::String& name, const juce::String& text)
{
    auto* param = findParameter (plugin, name);
    // On failure the assertion returns from this function and fails the test.
    ASSERT_NE (param, nullptr) << "no parameter " << name;
    const int index = plugin.getAutomatableParameters().indexOf (param);
    // This assumes the automatable parameters and the instance's parameters come in the same
    // order.
    auto* hosted = plugin.getAudioPluginInstance()->getParameters()[index];
    param->setParameter (hosted->getValueForText (text), juce::sendNotification);
}

double autocorrelationPitch (const juce::AudioBuffer<float>& buffer, double from, double to, double sampleRate)
{
    const int start = (int) (from * sampleRate);
    // The window is clamped to the buffer's end, and n is its length in samples.
    const int n = juce::jmin ((int) (to * sampleRate), buffer.getNumSamples()) - start;
    const auto* x = buffer.getReadPointer (0, start);
    // Lags cover pitches from 2000 Hz down to 40 Hz; at 48000 Hz that means lags 24 to 1200.
    const int minLag = (int) (sampleRate / 2000.0), maxLag = (int) (sampleRate / 40.0);

    auto correlation = [&] (int lag)
    {
        double sum = 0.0, energyA = 0.0, energyB = 0.0;

        for (int i = 0; i + lag < n; ++i)
        {
            sum += (double) x[i] * x[i + lag];
            energyA += (double) x[i] * x[i];
            energyB += (double) x[i + lag] * x[i + lag];
        }

        // The correlation is normalised to the range -1..1, and the tiny term keeps silence from
        // dividing by zero.
        return sum / std::sqrt (energyA * energyB + 1.0e-20);
    };

    // The size maxLag + 2 lets index maxLag + 1 hold the right neighbour of the last lag.
    std::vector<double> r ((size_t) maxLag + 2);

    for (int lag = minLag - 1; lag <= maxLag + 1; ++lag)
        r[(size_t) lag] = correlation (lag);

    // The first lag whose correlation comes close to the best is the period (not a multiple of it).
    double best = 0.0;

    for (int lag = minLag; lag <= maxLag; ++lag)
        best = juce::jmax (best, r[(size_t) lag]);

    for (int lag = minLag; lag <= maxLag; ++lag)
    {
        // A lag counts only as a local peak that reaches 90% of the best.
        if (r[(size_t) lag] >= 0.9 * best && r[(size_t) lag] >= r[(size_t) lag - 1] && r[(size_t) lag] >= r[(size_t) lag + 1])
        {
            const double a = r[(size_t) lag - 1], b = r[(size_t) lag], c = r[(size_t) lag + 1];
            // The vertex of a parabola through the three points refines the lag; for example,
            // a=0.8, b=1.0 and c=0.9 give a shift of about 0.167.
            const double shift = (a - c) / (2.0 * (a - 2.0 * b + c));
            // A flat top makes the denominator zero, and the shift is then dropped.
            return sampleRate / (lag + (std::isfinite (shift) ? shift : 0.0));
        }
    }

    // When no lag qualifies, the result is 0.
    return 0.0;
}

} // namespace daw::test

/** The tests run with a home of their own whose ~/.lv2 holds the plugins that never load, so that
    the LV2 format (and the scanner's child process, which inherits the home) finds them. */
int main (int argc, char** argv)
{
    const auto home = juce::File::createTempFile ("hosting-home");
    home.getChildFile (".lv2").createDirectory();
    // Any existing link is replaced.
    daw::test::getCrashingLv2Bundle().createSymbolicLink (home.getChildFile (".lv2/tembrel-crashing.lv2"), true);
    // HOME is set before the tests start, so every test and every child process sees it.
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);

    ::testing::InitGoogleTest (&argc, argv);
    const int result = RUN_ALL_TESTS();
    // The temporary home is deleted after all tests, and the tests' result is returned.
    home.deleteRecursively();
    return result;
}
