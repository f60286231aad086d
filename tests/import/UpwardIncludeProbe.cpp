// Built only by the layering test, which expects it not to compile: the import engine (shape)
// does not link to the import session above it, so the session's header is not found.
#include "import/ImportSession.h"
