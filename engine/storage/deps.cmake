# engine_storage: SQLite for the key-value store, SDL2 for the preference path, nlohmann-json.
pkg_check_modules(SQLITE3 REQUIRED IMPORTED_TARGET sqlite3)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
find_package(nlohmann_json REQUIRED)
target_link_libraries(engine_storage PUBLIC nlohmann_json::nlohmann_json PRIVATE PkgConfig::SQLITE3 PkgConfig::SDL2)
