// An app file including the daw layer through its one header: the layer check accepts it.
#include "daw/daw.h"
