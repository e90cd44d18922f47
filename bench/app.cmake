# The frame limiter on the game's window at 60 frames a second: the rate it
# holds and the CPU a frame costs. bench/peers/run-idle compares the whole
# game's idle CPU with a minimal program.
if(TARGET app)
  amble_bench(app_frame_limiter SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/app/FrameLimiter_bench.cpp LIBS app core)
endif()
