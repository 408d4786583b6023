#pragma once
// The JNI boundary kit: how a library's exports and callbacks meet Java. One copy per
// library, like the rest of common/ (libRipwell has all of it but GlobalRef, which needs the
// library's jvm).
//
//   Handles<Player>::add(std::move(shared), address)  an export hands the Java side a handle
//   if (auto player = Handles<Player>::find(handle))  an export or callback: a share for its
//                                                      call; nothing for 0 or a dead handle
//   Handles<Player>::release(handle)                  the releasing export: dead from here;
//                                                      the object goes with its last share
//   GlobalRef jref(env, caller);                       a host object kept for later calls,
//                                                      dropped from any thread
//   MethodTable<N> methods(env, cls, kMethods);        the methods of a list, 0 where missing
//   JavaCall(env).call<jint>(jref.get(), method, ...)  a call into Java under the one
//                                                      exception rule (JavaCall.h)
//
// Objects bound to a thread say so in their shared_ptr's deleter: a view is made with
// platform::ui::MainThreadDeleter (ui/MainThread.h) and so is destroyed on the main thread,
// after the callback that let it go has returned.
#include "GlobalRef.h"
#include "Handles.h"
#include "JavaCall.h"
#include "JniLocalRef.h"
#include "MethodTable.h"
