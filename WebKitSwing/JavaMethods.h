#pragma once
// The browser's Java methods, looked up once per library by initJavaMethods; 0 until
// then. receiveNavigationMessageMethod and getBridgeMessageParamAsStringMethod belong to
// the helper module (JNIHelpers.h).
#include <jni.h>

extern jmethodID canNavigateToUrlMethod;
extern jmethodID createNewWindowMethod;
