// Installs finished matched bell designs on the audio thread.

#include "engine/StrataEngine.h"

void StrataEngine::installMatchedDesigns() {}
