// A tempo file reaching up into the model: the layer check must refuse it.
#include "daw/model/Edit.h"
