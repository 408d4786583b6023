// libSonelle: audio playback and decoding. Its exports arrive with their units.
#include "JNIHelpers.h"
