#include "app/MainWindow.h"
#include "app/MainComponent.h"

TembrelApp::MainWindow::MainWindow (const juce::String& name)
    : DocumentWindow (name,
                      juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
                      DocumentWindow::allButtons,
                      false)
{
    // Set up before the window goes onto the desktop: on Linux, changing the title bar or the
    // resizing of a window that is already there recreates it and maps it, visible or not.
    setUsingNativeTitleBar (true);
    setContentOwned (new MainComponent(), true);
    setResizable (true, true);

    // Without any display (a headless start) there is no screen to centre on.
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr)
        centreWithSize (getWidth(), getHeight());

    addToDesktop();
}

void TembrelApp::MainWindow::closeButtonPressed()
{
    setVisible (false);
}
