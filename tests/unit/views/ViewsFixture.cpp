/*
 * Builds an edit view on the fixture's facade inside a fixed-size container, sends request texts
 * through the same command dispatcher the control server uses, and offers helpers that find track
 * rows, measure lanes, press the mouse, compare colours and write test audio. Every lookup goes
 * through the view that the constructor makes, and settle runs the message loop so that deferred
 * updates land before a snapshot is taken.
 */
#include "ViewsFixture.h"

#include "app/NoGuessedDisplay.h"
#include "app/views/TrackComponent.h"
#include "server/CommandDispatcher.h"
#include "server/request/RequestFrame.h"

namespace viewtests
{

// The views are painted into images and need no display. Left to guess one, JUCE would open ":0"
// when DISPLAY is unset, and whatever X server has that number (another test's) ends this process
// when it goes away; set before main, so before JUCE looks.
[[maybe_unused]] static const bool displayRefused = (refuseGuessedDisplay(), true);

ViewsFixture::ViewsFixture()
{
    view = std::make_unique<EditComponent> (facade->song(), facade->getSelectionManager());
    view->viewState.showFooters = true;
    view->setBufferedToImage (true);
    container.setSize (viewWidth, viewHeight);
    container.addAndMakeVisible (*view);
    view->setBounds (container.getLocalBounds());
    settle();
}

ViewsFixture::~ViewsFixture()
{
    // The view refers to the facade's song and selection manager, so it must be gone before the
    // base fixture's facade is destroyed.
    view.reset();
}

std::string ViewsFixture::send (const std::string& json)
{
    return handleRequestText (json, [this] (const RequestValue& request, const RequestValue& cmd)
    {
        return dispatchCommand (*facade, request, cmd);
    });
}

juce::Image ViewsFixture::snapshot()
{
    return container.createComponentSnapshot (container.getLocalBounds(), true, 1.0f);
}

int ViewsFixture::rowIndexOf (const daw::Track& track) const
{
    for (int i = 0; i < view->getNumRows(); ++i)
        if (&view->getRow (i)->getTrack() == &track)
            return i;

    // Rows are matched by the track's identity, not its name; with no match, this records a
    // non-fatal test failure and returns -1.
    ADD_FAILURE() << "no row for " << track.getName();
    return -1;
}

TrackComponent& ViewsFixture::rowOf (const daw::Track& track) const
{
    return *view->getRow (rowIndexOf (track));
}

int ViewsFixture::laneWidth() const
{
    // With both headers and footers shown, the lanes take the 1050 pixels minus two column widths.
    return view->getWidth() - laneLeft() - (view->viewState.showFooters ? EditComponent::columnWidth : 0);
}

juce::Component* ViewsFixture::pressAt (juce::Point<int> viewPoint, juce::ModifierKeys mods)
{
    // This gives the deepest child under the point, or nullptr when the point lies outside the
    // view.
    auto* target = view->getComponentAt (viewPoint);

    if (target == nullptr)
        return nullptr;

    const auto local = target->getLocalPoint (view.get(), viewPoint).toFloat();
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();

    const auto event = [&] (juce::ModifierKeys m)
    {
        return juce::MouseEvent (source, local, m, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, target, target,
                                 now, local, now, 1, false);
    };

    // Only the press carries the left-button flag, as a real release has no button held; both
    // events share one time and position, with a click count of 1.
    const auto down = mods.withFlags (juce::ModifierKeys::leftButtonModifier);
    target->mouseDown (event (down));
    target->mouseUp (event (mods));
    return target;
}

bool near (juce::Colour actual, juce::Colour expected, int tolerance)
{
    // Alpha is not compared.
    return std::abs (actual.getRed() - expected.getRed()) <= tolerance
        && std::abs (actual.getGreen() - expected.getGreen()) <= tolerance
        && std::abs (actual.getBlue() - expected.getBlue()) <= tolerance;
}

juce::File writeBurstWav (const juce::File& file, double lengthSeconds, double burstStart, double burstEnd)
{
    constexpr double rate = 44100.0;
    // For example, 2 seconds gives 88200 samples, and a burst from 0.5 to 1.0 fills samples 22050
    // to 44099; jmin keeps a burst end past the file's length inside the buffer.
    const auto numSamples = (int) (lengthSeconds * rate);
    juce::AudioBuffer<float> buffer (2, numSamples);
    buffer.clear();

    for (int i = (int) (burstStart * rate); i < juce::jmin (numSamples, (int) (burstEnd * rate)); ++i)
        for (int ch = 0; ch < 2; ++ch)
            buffer.setSample (ch, i, 0.9f * (float) std::sin (juce::MathConstants<double>::twoPi * 1000.0 * i / rate));

    // A FileOutputStream on an existing file is positioned at its end, so the old file is removed
    // first.
    file.deleteFile();
    file.getParentDirectory().createDirectory();
    juce::WavAudioFormat wav;
    // The writer owns the stream, and the writer is destroyed when the function returns.
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (file), rate, 2, 16, {}, 0));
    writer->writeFromAudioSampleBuffer (buffer, 0, numSamples);
    return file;
}

} // namespace viewtests
