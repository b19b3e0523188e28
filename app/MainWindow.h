#pragma once

#include "app/TembrelApp.h"

/** The engine's only window. It starts hidden; the controlling application shows and hides it by
    command, and its close button only hides it. */
class TembrelApp::MainWindow : public juce::DocumentWindow
{
public:
    explicit MainWindow (const juce::String& name);

    void closeButtonPressed() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainWindow)
};
