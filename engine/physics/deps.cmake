# Polygon colliders are traced from sprites, so physics needs the renderer's sprites and images.
target_link_libraries(engine_physics PUBLIC engine_render)
