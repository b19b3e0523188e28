// An app file reaching past daw/daw.h into the model: the layer check must refuse it.
#include "daw/model/Edit.h"
