#pragma once

#include "daw/daw.h"

/** Asks the user which plugin to add to a track of the edit and creates it; null when the menu
    is dismissed or nothing could be created. The footers' "+" buttons call this one function. */
daw::Plugin::Ptr choosePluginForTrack (daw::Edit&);
