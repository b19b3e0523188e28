// An engine file reaching up into the server: the layer check must refuse it.
#include "server/CommandDispatcher.h"
