# The game's logic per frame on a stage shaped like the busiest one
# (finalS5a): the whole frame of the real MyGame with a recording renderer
# over a 600-frame input script, the game's own share (pre-level hook and
# the level's update pass), and the updates of the controller (a formation
# pending), a guard, a shooter and the pause-menu level.
if(TARGET game)
  amble_game_bench(game_logic SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/game/GameLogic_bench.cpp GTEST)
endif()
