# engine_audio: SDL2 for the audio device; libvorbisfile for Ogg clips when present.
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
target_link_libraries(engine_audio PRIVATE PkgConfig::SDL2)
pkg_check_modules(VORBISFILE IMPORTED_TARGET vorbisfile)
if(VORBISFILE_FOUND)
  target_link_libraries(engine_audio PRIVATE PkgConfig::VORBISFILE)
  target_compile_definitions(engine_audio PRIVATE NAIL_HAVE_VORBIS)
endif()
