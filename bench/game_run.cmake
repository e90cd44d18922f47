# The whole game played once through on the recording renderer (the full
# run of the end-to-end tests): frame times per level, switch frames apart.
if(TARGET game)
  find_package(GTest REQUIRED)
  amble_bench(game_run SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/game/GameRun_bench.cpp
              LIBS "$<LINK_LIBRARY:WHOLE_ARCHIVE,game,framework>" gui sound physics collision app render script core
                   GTest::gtest)
  set_property(TARGET bench_game_run PROPERTY LINK_LIBRARY_OVERRIDE "WHOLE_ARCHIVE,game,framework")
  target_include_directories(bench_game_run PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
  target_compile_definitions(bench_game_run PRIVATE
    AMBLE_GAME_FOLDER="${CMAKE_BINARY_DIR}"
    AMBLE_LEVELS="${CMAKE_SOURCE_DIR}/game/levels")
  add_custom_command(TARGET bench_game_run POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E create_symlink ${CMAKE_BINARY_DIR}/Resources $<TARGET_FILE_DIR:bench_game_run>/Resources)
  foreach(step resources generated_resources)
    if(TARGET ${step})
      add_dependencies(bench_game_run ${step})
    endif()
  endforeach()
endif()
