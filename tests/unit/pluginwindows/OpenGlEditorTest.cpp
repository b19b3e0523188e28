#include "support/LogCapture.h"

#include "app/TembrelUIBehaviour.h"
#include "app/views/PluginWindow.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>

namespace
{
    /** AVL Drums from Debian, unpacked by script/setup into a folder the engine does not search by
        default: an instrument whose editor is an OpenGL child window, and whose plugin URI carries
        a "#" part that its editor must be told whole. */
    const juce::File debianTestPlugins ("/opt/tembrel-test-plugins/usr/lib/lv2");
    constexpr const char* blackPearlUri = "http://gareus.org/oss/lv2/avldrums#BlackPearl";

    /** How many pixels of the window are not black, as the X server shows them (the editor's
        OpenGL window included). */
    int litPixels (juce::Component& window)
    {
        auto* x11 = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_GLOBAL);

        if (x11 == nullptr)
            return -1;

        using OpenDisplay = Display* (*) (const char*);
        using CloseDisplay = int (*) (Display*);
        using GetImage = XImage* (*) (Display*, Drawable, int, int, unsigned, unsigned, unsigned long, int);
        auto openDisplay = reinterpret_cast<OpenDisplay> (dlsym (x11, "XOpenDisplay"));
        auto closeDisplay = reinterpret_cast<CloseDisplay> (dlsym (x11, "XCloseDisplay"));
        auto getImage = reinterpret_cast<GetImage> (dlsym (x11, "XGetImage"));
        auto* display = openDisplay (nullptr);

        if (display == nullptr)
            return -1;

        const auto id = (Drawable) window.getPeer()->getNativeHandle();
        int lit = 0;

        if (auto* image = getImage (display, id, 0, 0, (unsigned) window.getWidth(), (unsigned) window.getHeight(), AllPlanes, ZPixmap))
        {
            for (int y = 0; y < image->height; ++y)
                for (int x = 0; x < image->width; ++x)
                    if ((XGetPixel (image, x, y) & 0xffffff) != 0)
                        ++lit;

            XDestroyImage (image);
        }

        closeDisplay (display);
        return lit;
    }

    TEST (OpenGlEditor, OpensAndClosesTenTimesWhileThePluginPlays)
    {
        if (! debianTestPlugins.getChildFile ("avldrums.lv2").isDirectory())
            GTEST_FAIL() << "script/setup unpacks AVL Drums into " << debianTestPlugins.getFullPathName();

        juce::ScopedJuceInitialiser_GUI init;
        LogCapture log;
        daw::Engine engine ("OpenGlEditorTests", std::make_unique<TembrelUIBehaviour>());
        const auto id = daw::ProjectItemID::createNewID (0);
        auto edit = std::make_unique<daw::Edit> (daw::Edit::Options { engine, daw::loadEditFromFile (engine, juce::File(), id), id,
                                                                      daw::Edit::forEditing, nullptr, 30 });

        juce::AudioPluginFormat* lv2 = nullptr;

        for (auto* format : engine.getPluginManager().pluginFormatManager.getFormats())
            if (format->getName() == "LV2")
                lv2 = format;

        ASSERT_NE (lv2, nullptr);
        lv2->searchPathsForPlugins (juce::FileSearchPath (debianTestPlugins.getFullPathName()), false);
        juce::OwnedArray<juce::PluginDescription> found;
        lv2->findAllTypesForFile (found, blackPearlUri);
        ASSERT_EQ (found.size(), 1);

        auto plugin = edit->getPluginCache().createNewPlugin ("vst", *found[0]);
        auto* instance = dynamic_cast<daw::ExternalPlugin&> (*plugin).getAudioPluginInstance();
        ASSERT_NE (instance, nullptr);

        // Prepared and fed blocks, as on a playing track; its worker loads the drum kit meanwhile.
        instance->prepareToPlay (48000.0, 512);
        juce::AudioBuffer<float> audio (juce::jmax (2, instance->getTotalNumOutputChannels()), 512);
        juce::MidiBuffer midi;

        bool kitDrawn = false;

        for (int i = 0; i < 10; ++i)
        {
            SCOPED_TRACE ("opening " + std::to_string (i + 1));
            plugin->windowState->showWindowExplicitly();
            auto* window = dynamic_cast<PluginWindow*> (plugin->windowState->pluginWindow.get());
            ASSERT_NE (window, nullptr);
            ASSERT_TRUE (window->isShowing());

            // The plugin's own editor, not the generic one a refused editor would leave.
            auto* content = window->getContentComponent();
            ASSERT_NE (content, nullptr);
            ASSERT_GT (content->getNumChildComponents(), 0);
            EXPECT_EQ (dynamic_cast<juce::GenericAudioProcessorEditor*> (content->getChildComponent (0)), nullptr);
            EXPECT_GT (content->getWidth(), 100);
            EXPECT_GT (content->getHeight(), 100);

            // The editor runs (its idle function 60 times a second) while blocks are processed,
            // and draws its kit: most of the window lit. Under Xvfb's software OpenGL an opening
            // now and then stays black until the window is next exposed, so the picture is asked
            // of the openings together.
            for (auto deadline = juce::Time::getMillisecondCounter() + 3000; juce::Time::getMillisecondCounter() < deadline;)
            {
                audio.clear();
                instance->processBlock (audio, midi);
                juce::MessageManager::getInstance()->runDispatchLoopUntil (25);

                if (litPixels (*window) > window->getWidth() * window->getHeight() / 2)
                {
                    kitDrawn = true;
                    break;
                }
            }

            window->closeButtonPressed();
            EXPECT_EQ (plugin->windowState->pluginWindow, nullptr);
            juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
        }

        EXPECT_TRUE (kitDrawn) << "the editor never drew its drum kit";

        instance->releaseResources();
        edit.reset();
    }
}
