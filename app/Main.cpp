/*
 * Starts the program with TembrelApp as the JUCE application it runs.
 */
#include "app/TembrelApp.h"

START_JUCE_APPLICATION (TembrelApp)
