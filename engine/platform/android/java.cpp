// JNI calls through SDL's activity: compiled only into an Android build.
#include "engine/platform/java.h"

#include <SDL.h>
#include <SDL_system.h>
#include <jni.h>

#include <algorithm>

#include "engine/core/log.h"

namespace eng::java {

namespace {
JNIEnv* env() { return static_cast<JNIEnv*>(SDL_AndroidGetJNIEnv()); }

// Logs and clears a pending Java exception; true if there was one.
bool failed(JNIEnv* e, const std::string& what) {
  if (!e->ExceptionCheck()) return false;
  e->ExceptionDescribe();
  e->ExceptionClear();
  log("Java call failed: " + what);
  return true;
}
}  // namespace

Object activity() {
  // SDL hands out a new local reference each time; one global reference, kept for the process,
  // does not fill the local table of this native thread (which never returns to Java).
  static jobject global = nullptr;
  if (!global) {
    JNIEnv* e = env();
    auto local = static_cast<jobject>(SDL_AndroidGetActivity());
    if (!e || !local) return {};
    global = e->NewGlobalRef(local);
    e->DeleteLocalRef(local);
  }
  return Object{global};
}

bool call_static_boolean(const std::string& className, const std::string& method, Object activity,
                         const std::vector<std::string>& strings) {
  JNIEnv* e = env();
  if (!e) return false;
  std::string path = className;
  std::replace(path.begin(), path.end(), '.', '/');
  std::string signature = "(Landroid/app/Activity;";
  for (size_t i = 0; i < strings.size(); ++i) signature += "Ljava/lang/String;";
  signature += ")Z";
  if (e->PushLocalFrame(static_cast<jint>(strings.size() + 4)) != 0) return false;
  bool result = false;
  jclass cls = e->FindClass(path.c_str());
  if (!failed(e, className) && cls) {
    jmethodID m = e->GetStaticMethodID(cls, method.c_str(), signature.c_str());
    if (!failed(e, className + "." + method) && m) {
      std::vector<jvalue> args(strings.size() + 1);
      args[0].l = static_cast<jobject>(activity.ref);
      for (size_t i = 0; i < strings.size(); ++i) args[i + 1].l = e->NewStringUTF(strings[i].c_str());
      result = e->CallStaticBooleanMethodA(cls, m, args.data()) == JNI_TRUE;
      if (failed(e, className + "." + method)) result = false;
    }
  }
  e->PopLocalFrame(nullptr);
  return result;
}

}  // namespace eng::java
