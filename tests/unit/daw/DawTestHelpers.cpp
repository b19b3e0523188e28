/*
 * Shared setup for the engine tests: building fresh edits, round-tripping an edit through XML
 * text, and counting temporary files tagged with this process's ID.
 */
#include "DawTestHelpers.h"
#include "platform/ProcessId.h"

namespace daw::test
{

std::unique_ptr<Edit> createTestEdit (Engine& engine)
{
    const auto id = ProjectItemID::createNewID (0);
    return std::make_unique<Edit> (Edit::Options { engine, loadEditFromFile (engine, juce::File(), id), id,
                                                   Edit::forEditing, nullptr, 30 });
}

EditFixture::EditFixture()
    : engine (std::make_unique<Engine> ("DawTests"))
{
    edit = createTestEdit (*engine);
}

EditFixture::~EditFixture()
{
    // The edit is made against the engine, so it must go first.
    edit.reset();
    engine.reset();
}

std::unique_ptr<Edit> saveAndReload (Engine& engine, Edit& edit)
{
    // Only the state tree is turned into text, and the original edit is left as it was.
    const auto text = edit.state.toXmlString();
    const auto id = ProjectItemID::createNewID (0);
    return std::make_unique<Edit> (Edit::Options { engine, treeFromXml (text), id, Edit::forEditing, nullptr, 30 });
}

juce::ValueTree treeFromXml (const juce::String& text)
{
    if (auto xml = juce::parseXML (text))
        return juce::ValueTree::fromXml (*xml);

    // Text that does not parse gives an invalid tree.
    return {};
}

int countFilesWrittenByThisProcess (const juce::File& temporaryFolder)
{
    // The tag is, e.g., "_1234_" for process 1234, and the recursive search finds it in any folder
    // or file name below the temporary folder.
    const auto ownTag = "_" + juce::String ((juce::int64) platform::getOwnProcessId()) + "_";
    int count = 0;

    for (const auto& f : temporaryFolder.findChildFiles (juce::File::findFiles, true, "*"))
        if (f.getRelativePathFrom (temporaryFolder).contains (ownTag))
            ++count;

    return count;
}

} // namespace daw::test
