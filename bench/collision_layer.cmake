# Cost of one collision layer step of the shared scene (N movers among 3 N
# statics) and, when Box2D 2.4 is installed, the same scene through Box2D's
# broad phase, narrow phase and time of impact as the peer figure.
if(TARGET collision)
  find_package(box2d CONFIG QUIET)
  set(COLLISION_LAYER_BENCH_LIBS collision core)
  if(TARGET box2d::box2d)
    list(APPEND COLLISION_LAYER_BENCH_LIBS box2d::box2d)
  endif()
  amble_bench(collision_layer SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/collision/Layer_bench.cpp
              LIBS ${COLLISION_LAYER_BENCH_LIBS})
  target_include_directories(bench_collision_layer PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
  if(TARGET box2d::box2d)
    target_compile_definitions(bench_collision_layer PRIVATE AMBLE_HAVE_BOX2D=1)
  endif()
endif()
