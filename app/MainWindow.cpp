#include "app/MainWindow.h"
#include "app/MainComponent.h"

TembrelApp::MainWindow::MainWindow (const juce::String& name)
    : DocumentWindow (name,
                      juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
                      DocumentWindow::allButtons)
{
    setUsingNativeTitleBar (true);
    setContentOwned (new MainComponent(), true);
    setResizable (true, true);
    centreWithSize (getWidth(), getHeight());
}

void TembrelApp::MainWindow::closeButtonPressed()
{
    setVisible (false);
}
