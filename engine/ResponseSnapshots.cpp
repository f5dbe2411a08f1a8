// Band response records published by the display engine for the graph.

#include "engine/StrataEngine.h"

void StrataEngine::publishBandResponseSnapshot (int) {}
