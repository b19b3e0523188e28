#pragma once

#include "FacadeFixture.h"
#include "support/MessageLoopWait.h"

#include "app/views/EditComponent.h"

#include <string>

namespace viewtests
{
    /** A view of the song edit on a facade built fresh for each test, driven by request texts as
        the control server drives the engine. The view draws from a cached image that only a
        repaint refreshes, so a snapshot shows what the screen would show. */
    struct ViewsFixture : public facadetests::FacadeFixture
    {
        static constexpr int viewWidth = 1050;
        static constexpr int viewHeight = 2000;

        ViewsFixture();
        ~ViewsFixture() override;

        /** The reply to one request text. */
        std::string send (const std::string& json);

        /** Lets the view's deferred updates and timers run. */
        static void settle()                            { pump (80); }

        /** Runs the message loop until the condition holds (true) or ten seconds have gone by,
            so that a loaded machine only makes a test slower. */
        template <typename Condition>
        static bool pumpUntil (Condition&& condition)
        {
            return runMessageLoopUntil (std::forward<Condition> (condition));
        }

        /** The view as it would show on screen now. */
        juce::Image snapshot();

        /** The row, header and footer of a track, and the row's top in view coordinates. */
        int rowIndexOf (const daw::Track&) const;
        TrackComponent& rowOf (const daw::Track&) const;
        int rowTop (const daw::Track& t) const          { return rowIndexOf (t) * EditComponent::rowPitch; }
        int laneLeft() const                            { return view->viewState.showHeaders ? EditComponent::columnWidth : 0; }
        int laneWidth() const;

        /** A press (and release) at a point of the view, delivered to the component the point
            hits, as the mouse would. */
        juce::Component* pressAt (juce::Point<int> viewPoint, juce::ModifierKeys = {});

        daw::Edit& song()                               { return facade->song(); }

        juce::Component container;
        std::unique_ptr<EditComponent> view;
    };

    /** True when the pixel is within a few steps of the colour in each channel. */
    bool near (juce::Colour actual, juce::Colour expected, int tolerance = 12);

    /** A 16-bit stereo WAV of silence with a loud 1 kHz burst between the two times. */
    juce::File writeBurstWav (const juce::File&, double lengthSeconds, double burstStart, double burstEnd);
}
