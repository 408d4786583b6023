// libDiscwright: burner queries and burning. Its exports arrive with their units.
#include "JNIHelpers.h"
