# Start-up to the first title frame: MyGame made at level 2 with the menu
# content (real window and OpenGL renderer, full screen only recorded), its
# first Update (the level built and started) and its first Tick (the title
# drawn), with the split.
if(TARGET game)
  amble_game_bench(game_startup SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/game/Startup_bench.cpp)
  target_compile_definitions(bench_game_startup PRIVATE AMBLE_GAME_FOLDER="${CMAKE_BINARY_DIR}")
endif()
