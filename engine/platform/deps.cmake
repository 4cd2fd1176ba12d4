# Extra links of engine_platform, one block per owner of files in this folder.

# Window and screen: SDL2's video and events.
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
target_link_libraries(engine_platform PUBLIC PkgConfig::SDL2)
