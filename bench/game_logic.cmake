# The game's logic per frame on a stage shaped like the busiest one
# (finalS5a): the whole frame of the real MyGame with a recording renderer
# over a 600-frame input script, the game's own share (pre-level hook and
# the level's update pass), and the updates of the controller (a formation
# pending), a guard, a shooter and the pause-menu level.
if(TARGET game)
  find_package(GTest REQUIRED)
  amble_bench(game_logic SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/game/GameLogic_bench.cpp
              LIBS "$<LINK_LIBRARY:WHOLE_ARCHIVE,game,framework>" gui sound physics collision app render script core
                   GTest::gtest)
  set_property(TARGET bench_game_logic PROPERTY LINK_LIBRARY_OVERRIDE "WHOLE_ARCHIVE,game,framework")
  target_include_directories(bench_game_logic PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
  foreach(step resources generated_resources)
    if(TARGET ${step})
      add_dependencies(bench_game_logic ${step})
    endif()
  endforeach()
endif()
