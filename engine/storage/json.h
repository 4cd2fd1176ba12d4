// JSON for stored records over nlohmann-json: members written in the order they are listed
// (ordered_json), read back tolerantly (missing members and members of the wrong type keep their
// defaults, unknown ones are ignored), and parsing that never throws.
//
//   struct SaveObject { int selectContentUniqueCount = 0; int showInterUniqueCount = 0; };
//   NAIL_JSON_FIELDS(SaveObject, selectContentUniqueCount, showInterUniqueCount);
//   std::string text = eng::json::to_text(record);            // {"selectContentUniqueCount":0,...}
//   bool ok = eng::json::from_text(text, record);             // false if not a JSON object
//
// List the members in declaration order. Use the macro at namespace scope, next to the type.
#pragma once
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

namespace eng::json {

using Json = nlohmann::ordered_json;

// The parsed value, or none when the text is not well-formed JSON. Never throws.
std::optional<Json> parse(std::string_view text);
// Compact text; strings that are not valid UTF-8 have the bad bytes replaced rather than throwing.
std::string dump(const Json& j);

// Reads `j` into `out` if it has the right kind; returns false (and leaves `out` alone) otherwise.
// Integers must be JSON integers within the type's range, floats any number, strings strings,
// booleans booleans; records must be objects (their members read one by one); lists must be arrays
// (elements of the wrong kind are skipped).
template <class T>
bool read(const Json& j, T& out);

template <class T>
Json write(const T& v);

namespace detail {
template <class T>
struct is_vector : std::false_type {};
template <class T, class A>
struct is_vector<std::vector<T, A>> : std::true_type {};
template <class T>
concept Record = requires(const Json& cj, Json& j, T& v, const T& cv) {
  nail_json_read(cj, v);
  nail_json_write(j, cv);
};
}  // namespace detail

template <class T>
bool read(const Json& j, T& out) {
  if constexpr (std::is_same_v<T, bool>) {
    if (!j.is_boolean()) return false;
    out = j.get<bool>();
  } else if constexpr (std::is_integral_v<T>) {
    if (j.is_number_unsigned()) {
      const auto v = j.get<uint64_t>();
      if (v > static_cast<uint64_t>(std::numeric_limits<T>::max())) return false;
      out = static_cast<T>(v);
    } else if (j.is_number_integer()) {
      const auto v = j.get<int64_t>();
      if constexpr (std::is_signed_v<T>) {
        if (v < static_cast<int64_t>(std::numeric_limits<T>::min()) || v > static_cast<int64_t>(std::numeric_limits<T>::max()))
          return false;
      } else {
        if (v < 0 || static_cast<uint64_t>(v) > static_cast<uint64_t>(std::numeric_limits<T>::max())) return false;
      }
      out = static_cast<T>(v);
    } else {
      return false;
    }
  } else if constexpr (std::is_floating_point_v<T>) {
    if (!j.is_number()) return false;
    out = j.get<T>();
  } else if constexpr (std::is_same_v<T, std::string>) {
    if (!j.is_string()) return false;
    out = j.get<std::string>();
  } else if constexpr (detail::is_vector<T>::value) {
    if (!j.is_array()) return false;
    T list;
    for (const Json& e : j) {
      typename T::value_type item{};
      if (read(e, item)) list.push_back(std::move(item));
    }
    out = std::move(list);
  } else if constexpr (detail::Record<T>) {
    if (!j.is_object()) return false;
    nail_json_read(j, out);
  } else {
    static_assert(detail::Record<T>, "json::read: give the type NAIL_JSON_FIELDS(Type, members...)");
  }
  return true;
}

template <class T>
Json write(const T& v) {
  if constexpr (detail::is_vector<T>::value) {
    Json a = Json::array();
    for (const auto& e : v) a.push_back(write(e));
    return a;
  } else if constexpr (detail::Record<T>) {
    Json j = Json::object();
    nail_json_write(j, v);
    return j;
  } else {
    return Json(v);
  }
}

// A record as compact JSON text.
template <class T>
std::string to_text(const T& v) {
  return dump(write(v));
}

// Parses `text` into `out`, member by member. False (and `out` untouched) when the text is not
// well-formed JSON of the right kind, e.g. not an object for a record.
template <class T>
bool from_text(std::string_view text, T& out) {
  auto j = parse(text);
  return j && read(*j, out);
}

}  // namespace eng::json

#define NAIL_JSON_WRITE_MEMBER_(m) nail_json_j[#m] = ::eng::json::write(nail_json_v.m);
#define NAIL_JSON_READ_MEMBER_(m)                                                     \
  if (auto nail_json_it = nail_json_j.find(#m); nail_json_it != nail_json_j.end()) \
    ::eng::json::read(*nail_json_it, nail_json_v.m);

// Declares how a plain record is written and read (see the top of this file). Members are written
// in the order listed; nlohmann conversions (Json j = record; j.get<Type>()) go through the same code.
#define NAIL_JSON_FIELDS(Type, ...)                                                             \
  [[maybe_unused]] inline void nail_json_write(::eng::json::Json& nail_json_j, const Type& nail_json_v) { \
    NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(NAIL_JSON_WRITE_MEMBER_, __VA_ARGS__))            \
  }                                                                                             \
  [[maybe_unused]] inline void nail_json_read(const ::eng::json::Json& nail_json_j, Type& nail_json_v) {  \
    NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(NAIL_JSON_READ_MEMBER_, __VA_ARGS__))             \
  }                                                                                             \
  [[maybe_unused]] inline void to_json(::eng::json::Json& j, const Type& v) { nail_json_write(j = ::eng::json::Json::object(), v); } \
  [[maybe_unused]] inline void from_json(const ::eng::json::Json& j, Type& v) { if (j.is_object()) nail_json_read(j, v); } \
  static_assert(true, "ends the macro so that it takes a semicolon")
