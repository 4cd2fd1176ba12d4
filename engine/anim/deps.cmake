# engine_anim: skeletons draw through the renderer and are read with nlohmann-json.
find_package(nlohmann_json REQUIRED)
target_link_libraries(engine_anim PUBLIC engine_render PRIVATE nlohmann_json::nlohmann_json)
