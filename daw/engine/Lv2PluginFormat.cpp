#include "daw/engine/Lv2PluginFormat.h"
#include "daw/engine/MisreadUtf8.h"

#include "lilv/lilv.h"

#include <utility>

namespace daw
{

namespace
{
    /** The plugins whose bundles are in these folders, with their bundle folders. Reads only the
        bundles' manifests, in a world of its own, so JUCE's world is not touched. */
    std::map<juce::String, juce::File> findBundles (const juce::FileSearchPath& folders)
    {
        std::map<juce::String, juce::File> result;

        if (folders.getNumPaths() == 0)
            return result;

        auto* world = lilv_world_new();
        auto* path = lilv_new_string (world, folders.toStringWithSeparator (":").toRawUTF8());
        lilv_world_set_option (world, LILV_OPTION_LV2_PATH, path);
        lilv_node_free (path);
        lilv_world_load_all (world);

        const auto* plugins = lilv_world_get_all_plugins (world);

        LILV_FOREACH (plugins, i, plugins)
        {
            const auto* plugin = lilv_plugins_get (plugins, i);
            const auto uri = juce::String::fromUTF8 (lilv_node_as_uri (lilv_plugin_get_uri (plugin)));

            if (auto* bundlePath = lilv_file_uri_parse (lilv_node_as_uri (lilv_plugin_get_bundle_uri (plugin)), nullptr))
            {
                result[uri] = juce::File (juce::String::fromUTF8 (bundlePath));
                lilv_free (bundlePath);
            }
        }

        lilv_world_free (world);
        return result;
    }
}

Lv2PluginFormat::Lv2PluginFormat() = default;
Lv2PluginFormat::~Lv2PluginFormat() = default;

juce::String Lv2PluginFormat::getName() const
{
    return juce::LV2PluginFormat::getFormatName();
}

juce::StringArray Lv2PluginFormat::searchPathsForPlugins (const juce::FileSearchPath& folders, bool, bool)
{
    auto found = findBundles (folders);
    juce::StringArray uris;

    for (auto& [uri, bundle] : found)
        uris.add (uri);

    const juce::ScopedLock sl (lock);

    for (int i = 0; i < folders.getNumPaths(); ++i)
    {
        searched.addIfNotAlreadyThere (folders[i]);
        searchedSinceHostingLoaded.addIfNotAlreadyThere (folders[i]);
    }

    hostingBehindSearches = true;

    for (auto& [uri, bundle] : found)
        bundles[uri] = bundle;

    return uris;
}

void Lv2PluginFormat::loadSearchedFoldersIntoHosting()
{
    juce::FileSearchPath folders;

    {
        const juce::ScopedLock sl (lock);

        if (! hostingBehindSearches)
            return;

        folders = std::exchange (searchedSinceHostingLoaded, {});
        hostingBehindSearches = false;
    }

    // JUCE's world loads the folders, so that their plugins can be made here; even with none it
    // works out the plugin classes again, with LV2's own definitions, which it loads after its
    // first look at the default folders.
    hosting.searchPathsForPlugins (folders, true);
}

juce::FileSearchPath Lv2PluginFormat::getSearchedLocations()
{
    auto result = getDefaultLocationsToSearch();
    const juce::ScopedLock sl (lock);

    for (int i = 0; i < searched.getNumPaths(); ++i)
        result.addIfNotAlreadyThere (searched[i]);

    return result;
}

juce::File Lv2PluginFormat::getBundleOf (const juce::String& uri) const
{
    const juce::ScopedLock sl (lock);
    auto found = bundles.find (uri);
    return found != bundles.end() ? found->second : juce::File();
}

juce::Time Lv2PluginFormat::getBundleTime (const juce::File& bundle)
{
    auto newest = bundle.getLastModificationTime();

    for (const auto& entry : juce::RangedDirectoryIterator (bundle, false, "*", juce::File::findFiles))
        newest = juce::jmax (newest, entry.getModificationTime());

    return newest;
}

void Lv2PluginFormat::findAllTypesForFile (juce::OwnedArray<juce::PluginDescription>& results, const juce::String& uri)
{
    loadSearchedFoldersIntoHosting();

    const int first = results.size();
    hosting.findAllTypesForFile (results, uri);
    const auto bundle = getBundleOf (uri);

    for (int i = first; i < results.size(); ++i)
    {
        readMisreadUtf8 (*results[i]);

        // The class's label ("Instrument Plugin", "Delay Plugin") without the word every one ends in.
        auto& category = results[i]->category;

        if (category.endsWith (" Plugin"))
            category = category.dropLastCharacters (7);

        if (bundle != juce::File())
            results[i]->lastFileModTime = getBundleTime (bundle);
    }
}

bool Lv2PluginFormat::pluginNeedsRescanning (const juce::PluginDescription& description)
{
    const auto bundle = getBundleOf (description.fileOrIdentifier);

    // A plugin no search has found is looked at again.
    if (bundle == juce::File() || ! bundle.isDirectory())
        return true;

    return getBundleTime (bundle) != description.lastFileModTime;
}

bool Lv2PluginFormat::doesPluginStillExist (const juce::PluginDescription& description)
{
    loadSearchedFoldersIntoHosting();
    return hosting.doesPluginStillExist (description);
}

void Lv2PluginFormat::createPluginInstance (const juce::PluginDescription& description, double sampleRate,
                                            int blockSize, PluginCreationCallback callback)
{
    loadSearchedFoldersIntoHosting();

    // This is the message thread, where JUCE's format makes the instance at once.
    juce::String error;
    auto instance = hosting.createInstanceFromDescription (description, sampleRate, blockSize, error);
    callback (std::move (instance), error);
}

// What needs neither JUCE's world nor the searches: JUCE's answers.
bool Lv2PluginFormat::fileMightContainThisPluginType (const juce::String& uri)           { return hosting.fileMightContainThisPluginType (uri); }
juce::String Lv2PluginFormat::getNameOfPluginFromIdentifier (const juce::String& uri)     { return hosting.getNameOfPluginFromIdentifier (uri); }
bool Lv2PluginFormat::canScanForPlugins() const                                          { return hosting.canScanForPlugins(); }
bool Lv2PluginFormat::isTrivialToScan() const                                            { return hosting.isTrivialToScan(); }
juce::FileSearchPath Lv2PluginFormat::getDefaultLocationsToSearch()                      { return hosting.getDefaultLocationsToSearch(); }

bool Lv2PluginFormat::requiresUnblockedMessageThreadDuringCreation (const juce::PluginDescription& description) const
{
    // Private in JUCE's LV2 format, public in the formats' base class.
    return static_cast<const juce::AudioPluginFormat&> (hosting).requiresUnblockedMessageThreadDuringCreation (description);
}

} // namespace daw
