#pragma once
// The one way a numbered text message reaches a Java object from any thread; each
// library's sendMessageToJava form names the method its own way.
#include <jni.h>

#include <optional>

#include "foundation/Types.h"

void deliverMessageToJava(jobject target, jmethodID method, jint message,
                          const std::optional<platform::String>& content);
