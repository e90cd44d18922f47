# One full level switch of MyGame (scene drawn into a recording renderer)
# into a level shaped like the largest level, finalS5a: the old level ended
# and emptied, the 116 collision actors, the shell, the content, the start
# and the first frame; with the texture cache cold and warm, and the split.
if(TARGET game)
  amble_bench(game_switch SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/game/LevelSwitch_bench.cpp
              LIBS "$<LINK_LIBRARY:WHOLE_ARCHIVE,game,framework>" gui sound physics collision app render script core)
  set_property(TARGET bench_game_switch PROPERTY LINK_LIBRARY_OVERRIDE "WHOLE_ARCHIVE,game,framework")
  target_include_directories(bench_game_switch PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
  target_compile_definitions(bench_game_switch PRIVATE
    AMBLE_GAME_FOLDER="${CMAKE_BINARY_DIR}"
    AMBLE_ANIMATIONS_TABLE="${CMAKE_SOURCE_DIR}/tools/resgen/data/animations.tsv"
    AMBLE_TILEMAPS_TABLE="${CMAKE_SOURCE_DIR}/tools/resgen/data/tilemaps.tsv")
  # The game finds its skins, fonts and cursors beside its executable: so
  # does the benchmark (the forms a level makes would get placeholders).
  add_custom_command(TARGET bench_game_switch POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E create_symlink ${CMAKE_BINARY_DIR}/Resources $<TARGET_FILE_DIR:bench_game_switch>/Resources)
  foreach(step resources generated_resources)
    if(TARGET ${step})
      add_dependencies(bench_game_switch ${step})
    endif()
  endforeach()
endif()
