# Every level switch played through in the program's own game loop (the
# game CreateApplication makes, its window and OpenGL renderer, the loop of
# Engine::Run): each switch frame on the wall clock and the CPU clocks. The
# file builds against older trees too: bench/game/run-loop-beside.
if(TARGET game)
  amble_game_bench(game_loop SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/game/GameLoop_bench.cpp RESOURCES_BESIDE)
endif()
