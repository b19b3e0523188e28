/*
 * Decides whether the engine may read an audio file by running a helper program on it in a child
 * process and keeping the answer. check refuses non-regular files at once, then looks the file's
 * identity up in a process-wide, lock-guarded cache: the first caller for an identity runs
 * runChild and signals, and later callers wait on the same PendingCheck. readInThisProcess is the
 * reading itself, done on the child's side; toLine and fromLine carry its verdict across as one
 * line of text. A timeout, a crash or any other exit code becomes a refusal.
 */
#include "daw/audiofiles/AudioFileCheck.h"
#include "daw/audiofiles/RegularFile.h"
#include "daw/audiofiles/SndfileAudioFormat.h"
#include "daw/audiofiles/AudioFileReaders.h"
#include "platform/HelperProgram.h"

#include <deque>
#include <map>
#include <memory>

namespace daw
{

namespace
{
    // Only this exit code counts as a finished check; any other, a run that did not exit or a
    // timeout gives a refusal.
    constexpr int checkerFinishedExitCode = 17;   // as in tools/audio-file-check
    // Past this many entries the oldest are dropped, by order of insertion and not of use.
    constexpr size_t maxVerdictsKept = 4096;

    // Rates outside these are broken headers: a file said to be at 1 Hz would stretch each of
    // its frames over tens of thousands of the device's.
    constexpr double lowestSampleRate = 2000.0, highestSampleRate = 768000.0;

    bool isCompressed (AudioContent content)
    {
        return content == AudioContent::flac || content == AudioContent::oggVorbis || content == AudioContent::mpeg;
    }

    AudioFileVerdict refusal (const juce::String& why)
    {
        AudioFileVerdict verdict;
        verdict.whyNot = why;
        return verdict;
    }

    /** A check that one thread runs while others that want the same file wait for it. */
    struct PendingCheck
    {
        // Manual reset: once signalled it stays signalled, so every waiter, and every later wait
        // (0) poll, sees the check as done.
        juce::WaitableEvent done { true };
        AudioFileVerdict verdict;
    };

    struct Verdicts
    {
        juce::CriticalSection lock;
        std::map<juce::String, std::shared_ptr<PendingCheck>> byIdentity;
        std::deque<juce::String> oldestFirst;
        juce::File programOverride;

        // Called only for an identity not in the map, so each identity sits in the deque once. A
        // check evicted while still running stays alive through the shared pointers its runner and
        // waiters hold; a later check of that file starts a new child.
        void keep (const juce::String& identity, std::shared_ptr<PendingCheck> check)
        {
            byIdentity[identity] = std::move (check);
            oldestFirst.push_back (identity);

            while (oldestFirst.size() > maxVerdictsKept)
            {
                byIdentity.erase (oldestFirst.front());
                oldestFirst.pop_front();
            }
        }
    };

    Verdicts& verdicts()
    {
        // Built on first use and shared by every thread of the process.
        static Verdicts v;
        return v;
    }

    AudioFileVerdict runChild (const juce::File& file)
    {
        const auto program = AudioFileCheck::getCheckerProgram();

        if (! program.existsAsFile())
            return refusal ("the audio file checker " + program.getFullPathName() + " is missing");

        const int timeoutMs = AudioFileCheck::timeoutFor (file.getSize());
        const auto outcome = HelperProgram::run (program, { file.getFullPathName() }, timeoutMs);

        // Logged here too: the file may have come in a clip state, whose refusal says nothing.
        if (outcome.timedOut || ! outcome.exited || outcome.exitCode != checkerFinishedExitCode)
        {
            // The timeout is shown in seconds to one decimal, so 60000 ms reads as 60.0 s.
            const auto why = outcome.timedOut ? "reading it did not finish within " + juce::String (timeoutMs / 1000.0, 1) + " s"
                                              : juce::String ("reading it crashed the decoder");
            juce::Logger::writeToLog ("Audio file check failed: " + file.getFullPathName() + " (" + why + ")");
            return refusal (why);
        }

        // The child's output, trimmed, must be exactly one verdict line; anything else comes back
        // from fromLine as a refusal.
        return AudioFileVerdict::fromLine (juce::String::fromUTF8 (outcome.output.data(), (int) outcome.output.size()).trim());
    }
}

//==============================================================================
juce::String fileIdentity (const juce::File& file)
{
    // Example: a 1000-byte file gives its full path, then "|1000|", then its modification time in
    // milliseconds.
    return file.getFullPathName() + "|" + juce::String (file.getSize()) + "|"
         + juce::String (file.getLastModificationTime().toMilliseconds());
}

juce::String AudioFileVerdict::toLine() const
{
    if (! ok)
        return "refused " + whyNot.replaceCharacters ("\r\n", "  ");

    // Fields in order: content as its enum number, rate to six decimals, channels, length, bits;
    // fromLine reads them back in the same order.
    return "ok " + juce::String ((int) content) + " " + juce::String (sampleRate, 6) + " " + juce::String (numChannels)
         + " " + juce::String (lengthInSamples) + " " + juce::String (bitsPerSample);
}

AudioFileVerdict AudioFileVerdict::fromLine (const juce::String& line)
{
    if (line.startsWith ("refused "))
        return refusal (line.fromFirstOccurrenceOf ("refused ", false, false));

    auto words = juce::StringArray::fromTokens (line, " ", {});
    AudioFileVerdict verdict;

    if (words.size() != 6 || words[0] != "ok")
        return refusal ("the checker gave no verdict");

    const int content = words[1].getIntValue();
    // Numbers outside the enum, and 0 (none), leave the content as none, which refuses the verdict
    // below.
    verdict.content = content > 0 && content <= (int) AudioContent::mpeg ? (AudioContent) content : AudioContent::none;
    verdict.sampleRate = words[2].getDoubleValue();
    verdict.numChannels = words[3].getIntValue();
    verdict.lengthInSamples = words[4].getLargeIntValue();
    verdict.bitsPerSample = words[5].getIntValue();
    // Bits per sample is not tested, and a length of 0 passes here.
    verdict.ok = verdict.content != AudioContent::none && verdict.sampleRate > 0 && verdict.numChannels > 0
                  && verdict.lengthInSamples >= 0;

    if (! verdict.ok)
        verdict.whyNot = "the checker gave no verdict";

    return verdict;
}

//==============================================================================
AudioFileVerdict AudioFileCheck::check (const juce::File& file)
{
    if (const auto why = whyNotARegularFile (file); why.isNotEmpty())
        return refusal (why);

    const auto identity = fileIdentity (file);
    auto& all = verdicts();
    std::shared_ptr<PendingCheck> check;
    bool runHere = false;

    {
        // The lookup and the claim happen under one lock, so one caller per identity runs the
        // child.
        const juce::ScopedLock sl (all.lock);
        const auto found = all.byIdentity.find (identity);

        if (found != all.byIdentity.end())
        {
            check = found->second;
        }
        else
        {
            check = std::make_shared<PendingCheck>();
            all.keep (identity, check);
            runHere = true;
        }
    }

    if (runHere)
    {
        // Runs outside the lock, so checks of other files and findVerdict are not held up
        // meanwhile.
        check->verdict = runChild (file);

        check->done.signal();
    }
    else
    {
        // A waiter allows a second more than the runner's own timeout; if the check still has not
        // finished, the refusal below is returned and the entry stays for later callers.
        check->done.wait (timeoutFor (file.getSize()) + 1000);
    }

    // wait (0) only polls, telling a finished check from one a waiter gave up on.
    return check->done.wait (0) ? check->verdict : refusal ("its check is still running");
}

std::optional<AudioFileVerdict> AudioFileCheck::findVerdict (const juce::File& file)
{
    // Non-regular files get a refusal here as well, without any cache entry.
    if (const auto why = whyNotARegularFile (file); why.isNotEmpty())
        return refusal (why);

    const auto identity = fileIdentity (file);
    auto& all = verdicts();
    const juce::ScopedLock sl (all.lock);
    const auto found = all.byIdentity.find (identity);

    // A check still running counts as none, the same as a file never checked.
    if (found == all.byIdentity.end() || ! found->second->done.wait (0))
        return {};

    return found->second->verdict;
}

int AudioFileCheck::timeoutFor (juce::int64 fileSize)
{
    // Decoding runs at a hundred times real time or more; this leaves room for a loaded machine.
    constexpr int baseMs = 10000, msPerMegabyte = 1000;
    // Example: a 50 MiB file gets 10000 + 50 * 1000 = 60000 ms. A file under 1 MiB gets the base
    // alone, a negative size counts as 0, and the added part stops at 3600000 ms.
    return baseMs + (int) juce::jmin ((juce::int64) 3600000, juce::jmax ((juce::int64) 0, fileSize) / (1 << 20) * msPerMegabyte);
}

juce::File AudioFileCheck::getCheckerProgram()
{
    {
        auto& all = verdicts();
        const juce::ScopedLock sl (all.lock);

        // An empty override means none, so setting an empty file restores the default program.
        if (all.programOverride != juce::File())
            return all.programOverride;
    }

    return HelperProgram::besideExecutable ("tembrel-audio-file-check");
}

void AudioFileCheck::setCheckerProgramForTesting (const juce::File& program)
{
    auto& all = verdicts();
    const juce::ScopedLock sl (all.lock);
    all.programOverride = program;
}

void AudioFileCheck::forgetVerdicts()
{
    auto& all = verdicts();
    const juce::ScopedLock sl (all.lock);
    all.byIdentity.clear();
    all.oldestFirst.clear();
}

//==============================================================================
AudioFileVerdict AudioFileCheck::readInThisProcess (const juce::File& file)
{
    juce::String whyNot;
    auto stream = openRegularFile (file, whyNot);

    if (stream == nullptr)
        return refusal (whyNot);

    const auto fileSize = stream->getTotalLength();
    AudioContent content;
    auto reader = SndfileAudioFormat::open (std::move (stream), content, whyNot);

    if (reader == nullptr)
        return refusal (whyNot);

    // The rate is tested before any decoding, so a broken header is refused without one.
    if (reader->sampleRate < lowestSampleRate || reader->sampleRate > highestSampleRate)
        return refusal (juce::String (describe (content)) + " at a sample rate the engine does not play ("
                        + juce::String (reader->sampleRate) + " Hz)");

    AudioFileVerdict verdict;
    verdict.content = content;
    verdict.sampleRate = reader->sampleRate;
    verdict.numChannels = (int) reader->numChannels;
    verdict.bitsPerSample = (int) reader->bitsPerSample;

    if (isCompressed (content))
    {
        // Whatever the header declares, the file holds what decodes.
        verdict.lengthInSamples = SndfileAudioFormat::countDecodableFrames (*reader);
    }
    else
    {
        // Plain samples: the declared length must fit in the file.
        const auto bytesPerFrame = (juce::int64) reader->numChannels * juce::jmax (1, verdict.bitsPerSample / 8);
        // fileSize includes the header, so this only caps the length from above. Example: a
        // 2-channel 24-bit file of 600 bytes allows at most 600 / 6 = 100 frames.
        verdict.lengthInSamples = juce::jmin (reader->lengthInSamples, fileSize / bytesPerFrame);

        // A file cut short (a recording that ended with the machine) is refused: its header
        // promises what it does not hold.
        if (auto mapped = createMappedReader (file))
            if (! holdsAllItsFrames (*mapped))
                return refusal (juce::String (describe (content)) + " cut short: its header announces more than it holds");
    }

    // A PCM file may hold no samples yet (its clip is then refused for its length); a compressed
    // one that decodes to nothing is broken.
    if (verdict.lengthInSamples < 0 || (verdict.lengthInSamples == 0 && isCompressed (content)))
        return refusal (juce::String (describe (content)) + " that decodes to nothing");

    verdict.ok = true;
    return verdict;
}

} // namespace daw
