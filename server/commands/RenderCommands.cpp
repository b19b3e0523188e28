#include "server/commands/Commands.h"
#include "engine/Tembrel.h"
#include "protocol/ReplyJson.h"
#include "protocol/ErrorReplies.h"

std::string bounceCommand (Tembrel& engine, const RequestValue& request)
{
    const auto& value = request["file"];

    if (! value.isString())
        return missingParamReply ("file");

    const auto path = value.toStdString();

    // A NUL would silently cut the path short; such a name cannot be meant.
    if (path.find ('\0') != std::string::npos || ! juce::File::isAbsolutePath (juce::String::fromUTF8 (path.data(), (int) path.size())))
        return badParamReply ("file", value, "notAnAbsolutePath");

    const juce::File file (juce::String::fromUTF8 (path.data(), (int) path.size()));

    if (file.existsAsFile())
        return badParamReply ("file", value, "fileExists");

    // Refused before rendering, so the client learns why instead of a bare "bounceFailed".
    const auto folder = file.getParentDirectory();

    if (! folder.isDirectory())
        return badParamReply ("file", value, "noSuchFolder");

    if (! folder.hasWriteAccess())
        return badParamReply ("file", value, "folderNotWritable");

    return resultToJson (engine.bounce (file));
}
