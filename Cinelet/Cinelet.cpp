// libCinelet: movie view, window-less audio player, audio CDs. Exports arrive later.
#include "JNIHelpers.h"
