# The canvas draws through the renderer's screen overlays and claims presses through Input.
target_link_libraries(engine_ui PUBLIC engine_render engine_input engine_platform)
