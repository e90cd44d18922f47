# Level switches: every switch of the game played through as a player
# starts it (its own window and renderer, the wall clock), in a window and
# full screen; and those of MyGame
# with its scene drawn into a recording renderer, on the main thread's CPU
# clock: the largest level, finalS5a, restarted and
# entered from finalS4c, the title into the first stage, and the ending's
# way back to the title, each with
# the decoded images kept or forgotten (a first entry); the old level ended
# and emptied, the 116 collision actors, the shell, the content, the start
# and the first frame, and the split.
# The game finds its skins, fonts and cursors beside its executable: so
# does the benchmark (the forms a level makes would get placeholders).
if(TARGET game)
  amble_game_bench(game_switch SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/game/LevelSwitch_bench.cpp GTEST RESOURCES_BESIDE)
  target_compile_definitions(bench_game_switch PRIVATE
    AMBLE_GAME_FOLDER="${CMAKE_BINARY_DIR}"
    AMBLE_LEVELS="${CMAKE_SOURCE_DIR}/game/levels"
    AMBLE_ANIMATIONS_TABLE="${CMAKE_SOURCE_DIR}/tools/resgen/data/animations.tsv"
    AMBLE_TILEMAPS_TABLE="${CMAKE_SOURCE_DIR}/tools/resgen/data/tilemaps.tsv")
endif()
