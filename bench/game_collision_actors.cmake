# The game's 116 collision actors: built and freed as before every level, and
# the whole list saved and loaded as a saved game carries it. A guard against
# per-shape churn creeping into the build.
if(TARGET game)
  amble_bench(game_collision_actors SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/game/CollisionActors_bench.cpp
              LIBS game collision core)
  target_include_directories(bench_game_collision_actors PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
endif()
