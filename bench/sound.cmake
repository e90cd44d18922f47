# Ogg Vorbis decoding of one noise-rich minute of stereo music: the sound
# file's whole load and its 0.5 s chunks, side by side with libvorbisfile
# used directly; and the upload of the decoded sound to OpenAL.
if(TARGET sound)
  pkg_check_modules(BENCH_VORBISENC REQUIRED IMPORTED_TARGET vorbisenc)
  amble_bench(sound SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/sound/Decode_bench.cpp
              LIBS sound core PkgConfig::BENCH_VORBISENC)
  target_include_directories(bench_sound PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
endif()
