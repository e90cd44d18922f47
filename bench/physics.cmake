# One physics step of a pyramid of boxes (base 20 and 40) in our engine, and
# the same scene in Box2D 2.4 as the peer figure: with our iteration count in
# both of its passes, and with its own defaults.
if(TARGET physics)
  find_package(box2d CONFIG QUIET)
  set(PHYSICS_BENCH_LIBS "$<LINK_LIBRARY:WHOLE_ARCHIVE,physics>" script core)
  if(TARGET box2d::box2d)
    list(APPEND PHYSICS_BENCH_LIBS box2d::box2d)
  endif()
  amble_bench(physics SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/physics/Pyramid_bench.cpp LIBS ${PHYSICS_BENCH_LIBS})
  target_include_directories(bench_physics PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
  if(TARGET box2d::box2d)
    target_compile_definitions(bench_physics PRIVATE AMBLE_HAVE_BOX2D=1)
  endif()
endif()
