# Cost of one geometry pair test between two moving objects (4 segments and
# 1 circle each) at 1, 5 and 20 sub-steps.
if(TARGET collision)
  amble_bench(collision_swept SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/collision/Swept_bench.cpp
              LIBS collision core)
endif()
