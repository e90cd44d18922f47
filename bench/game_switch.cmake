# One full level switch of MyGame (scene drawn into a recording renderer)
# into a level shaped like the largest level, finalS5a: the old level ended
# and emptied, the 116 collision actors, the shell, the content, the start
# and the first frame; with the texture cache cold and warm, and the split.
# The game finds its skins, fonts and cursors beside its executable: so
# does the benchmark (the forms a level makes would get placeholders).
if(TARGET game)
  amble_game_bench(game_switch SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/game/LevelSwitch_bench.cpp RESOURCES_BESIDE)
  target_compile_definitions(bench_game_switch PRIVATE
    AMBLE_GAME_FOLDER="${CMAKE_BINARY_DIR}"
    AMBLE_ANIMATIONS_TABLE="${CMAKE_SOURCE_DIR}/tools/resgen/data/animations.tsv"
    AMBLE_TILEMAPS_TABLE="${CMAKE_SOURCE_DIR}/tools/resgen/data/tilemaps.tsv")
endif()
