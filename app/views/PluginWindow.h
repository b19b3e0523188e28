#pragma once

#include "app/views/PluginEditor.h"
#include "daw/daw.h"

/** A desktop window that shows a plugin's editor. The plugin's window state owns it and keeps
    its bounds, so the next window of the same plugin opens where this one was. Message thread. */
class PluginWindow : public juce::DocumentWindow
{
public:
    explicit PluginWindow (daw::Plugin&);
    ~PluginWindow() override;

    /** A shown window for the plugin, or none when the plugin has nothing to show (a built-in
        plugin, or an external plugin that could not be loaded). */
    static std::unique_ptr<juce::Component> create (daw::Plugin&);

    void userTriedToCloseWindow() override;
    float getDesktopScaleFactor() const override    { return 1.0f; }
    void moved() override;
    void closeButtonPressed() override              { userTriedToCloseWindow(); }

    /** Makes the window visible in front without taking the focus. */
    void showWindow();

    /** Drops the current editor and shows the new one (or none), sized to fit. */
    void replaceEditor (std::unique_ptr<PluginEditor>);
    void rebuildEditor();

    /** Drops the editor at once and builds it again 50 ms later, unless the window has gone. */
    void rebuildEditorLater();

    PluginEditor* getEditor() const noexcept        { return editor.get(); }

    daw::Plugin& plugin;
    daw::PluginWindowState& state;

private:
    std::unique_ptr<PluginEditor> editor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginWindow)
};

/** The editor content for a plugin: a hosted plugin's editor for an external plugin, none for
    any other plugin. */
std::unique_ptr<PluginEditor> createEditorContent (daw::Plugin&);
