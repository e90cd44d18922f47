# The whole game played once through on the recording renderer (the full
# run of the end-to-end tests): frame times per level, switch frames apart.
# Its route searches, kept beside it by its first run, go with every link.
if(TARGET game)
  amble_game_bench(game_run SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/game/GameRun_bench.cpp GTEST RESOURCES_BESIDE)
  add_custom_command(TARGET bench_game_run POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E rm -f $<TARGET_FILE_DIR:bench_game_run>/game_run.searches)
  target_compile_definitions(bench_game_run PRIVATE
    AMBLE_GAME_FOLDER="${CMAKE_BINARY_DIR}"
    AMBLE_LEVELS="${CMAKE_SOURCE_DIR}/game/levels")
endif()
