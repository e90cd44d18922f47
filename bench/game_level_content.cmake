# One run of the level content generator on the committed tables, as a
# process, as the build runs it.
if(TARGET gen_level_content)
  amble_bench(game_level_content SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/game/LevelContent_bench.cpp LIBS core)
  target_compile_definitions(bench_game_level_content PRIVATE
    AMBLE_GEN_LEVEL_CONTENT="$<TARGET_FILE:gen_level_content>"
    AMBLE_LEVELS="${CMAKE_SOURCE_DIR}/game/levels"
    AMBLE_ACTORS="${CMAKE_SOURCE_DIR}/game/collision_shapes/actors.tsv"
    AMBLE_RESGEN_DATA="${CMAKE_SOURCE_DIR}/tools/resgen/data")
  add_dependencies(bench_game_level_content gen_level_content)
endif()
