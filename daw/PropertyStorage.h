#pragma once

#include <juce_core/juce_core.h>

namespace daw
{

/** The engine's settings store. Kept in memory: nothing the engine stores must outlive the process,
    except the XML items, which are written to files in the storage folder once one is set (the
    known external plugins, so that a scan survives a restart). */
class PropertyStorage
{
public:
    explicit PropertyStorage (const juce::String& appName) : applicationName (appName) {}
    virtual ~PropertyStorage() = default;

    virtual juce::String getApplicationName()   { return applicationName; }

    virtual juce::var getCustomProperty (const juce::String& key)
    {
        const juce::ScopedLock sl (lock);
        return values[key];
    }

    virtual void setCustomProperty (const juce::String& key, const juce::var& value)
    {
        const juce::ScopedLock sl (lock);
        values.set (key, value);
    }

    virtual void removeCustomProperty (const juce::String& key)
    {
        const juce::ScopedLock sl (lock);
        values.remove (key);
    }

    /** Where the XML items are kept; until it is set they stay in memory. Message thread. */
    void setStorageFolder (const juce::File& folder)
    {
        const juce::ScopedLock sl (lock);
        storageFolder = folder;
    }

    /** The XML item, from its file when there is a storage folder; null when there is none. */
    virtual std::unique_ptr<juce::XmlElement> getXmlPropertyItem (const juce::String& key)
    {
        const juce::ScopedLock sl (lock);

        if (storageFolder == juce::File())
            return juce::parseXML (values[xmlKeyPrefix + key].toString());

        return juce::parseXML (getItemFile (key));
    }

    /** Keeps the XML item; its file is replaced whole, so a crash never leaves half of it. Returns
        false when the file could not be written. */
    virtual bool setXmlPropertyItem (const juce::String& key, const juce::XmlElement& xml)
    {
        const juce::ScopedLock sl (lock);

        if (storageFolder == juce::File())
        {
            values.set (xmlKeyPrefix + key, xml.toString());
            return true;
        }

        return storageFolder.createDirectory() && getItemFile (key).replaceWithText (xml.toString());
    }

private:
    static constexpr const char* xmlKeyPrefix = "xml:";

    juce::File getItemFile (const juce::String& key) const
    {
        return storageFolder.getChildFile (juce::File::createLegalFileName (key) + ".xml");
    }

    juce::File storageFolder;
    juce::String applicationName;
    juce::CriticalSection lock;
    juce::NamedValueSet values;
};

} // namespace daw
