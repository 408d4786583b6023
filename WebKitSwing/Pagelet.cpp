// libPagelet: the embedded browser view. Its exports arrive with the view.
#include "JNIHelpers.h"
