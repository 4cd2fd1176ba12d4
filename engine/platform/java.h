// Android's Java side, reached through SDL's activity and JNI: the current activity and static
// calls on a Java class. Only an Android build has these (android/java.cpp is compiled there
// alone); other platforms neither declare a use nor link one. Main thread only.
#pragma once
#include <string>
#include <vector>

namespace eng::java {

// A Java object handed through, opaque to the caller (a JNI reference).
struct Object {
  void* ref = nullptr;
  bool operator==(const Object&) const = default;
};

// The current activity, as SDL holds it (a global reference kept for the process).
Object activity();

// Calls the static method `method` of the class `className` (dotted, "com.example.Name") that
// takes an android.app.Activity and then `strings.size()` java.lang.String arguments and returns
// a boolean. False when the class or the method is missing or the call throws (the exception is
// logged and cleared).
bool call_static_boolean(const std::string& className, const std::string& method, Object activity,
                         const std::vector<std::string>& strings);

}  // namespace eng::java
