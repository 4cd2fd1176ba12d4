# The PNG codec's libraries. The chunk layer, filters and pixel conversion are our own (png.cpp);
# libdeflate does the zlib streams and CRCs. bench_png shows why it was chosen over the others.
pkg_check_modules(LIBDEFLATE REQUIRED IMPORTED_TARGET libdeflate)
target_link_libraries(engine_render PRIVATE PkgConfig::LIBDEFLATE)
