# Start-up to the first title frame: MyGame made at level 2 with the menu
# content (real window and OpenGL renderer, full screen only recorded), its
# first Update (the level built and started) and its first Tick (the title
# drawn), with the split.
if(TARGET game)
  amble_bench(game_startup SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/game/Startup_bench.cpp
              LIBS "$<LINK_LIBRARY:WHOLE_ARCHIVE,game,framework>" gui sound physics collision app render script core)
  set_property(TARGET bench_game_startup PROPERTY LINK_LIBRARY_OVERRIDE "WHOLE_ARCHIVE,game,framework")
  target_include_directories(bench_game_startup PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
  target_compile_definitions(bench_game_startup PRIVATE AMBLE_GAME_FOLDER="${CMAKE_BINARY_DIR}")
  foreach(step resources generated_resources)
    if(TARGET ${step})
      add_dependencies(bench_game_startup ${step})
    endif()
  endforeach()
endif()
