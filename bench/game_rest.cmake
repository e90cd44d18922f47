# Every stage at rest on the game's own window and renderer, at the party's
# start and in the camera's corners, with its margin map shown and hidden
# in turns: the main thread's CPU per frame and the ratio, in a window and
# full screen (a process each).
if(TARGET game)
  amble_game_bench(game_rest SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/game/StageAtRest_bench.cpp GTEST RESOURCES_BESIDE)
  target_compile_definitions(bench_game_rest PRIVATE AMBLE_GAME_FOLDER="${CMAKE_BINARY_DIR}")
endif()
