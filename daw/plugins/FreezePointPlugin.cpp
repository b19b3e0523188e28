/*
 * Defines the type name under which the marker is saved in the edit.
 */
#include "daw/plugins/FreezePointPlugin.h"

namespace daw
{

const char* FreezePointPlugin::xmlTypeName = "freezePoint";

} // namespace daw
