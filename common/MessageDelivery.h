#pragma once
// The one way a numbered text message reaches a Java object from any thread; each
// library's sendMessageToJava form names the method its own way. What the method throws
// follows JavaCall's rule: described and cleared, unless the caller, an export on the
// host's own thread, leaves it for its Java caller (never on a thread attached for the call).
#include <jni.h>

#include <optional>

#include "JavaCall.h"
#include "foundation/Types.h"

void deliverMessageToJava(jobject target, jmethodID method, jint message,
                          const std::optional<platform::String>& content,
                          OnThrow onThrow = OnThrow::kDescribeAndClear);
