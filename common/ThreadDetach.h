#pragma once
// For a platform thread that stays attached to the JVM between calls: detaches it when
// the thread ends, so the JVM is not left waiting for it at exit.
void DetachFromJvmAtThreadExit();
