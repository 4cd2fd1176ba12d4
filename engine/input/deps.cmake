# Presses are picked through the main camera onto colliders; SDL events and the screen size come
# from the platform layer.
target_link_libraries(engine_input PUBLIC engine_physics engine_render engine_platform)
