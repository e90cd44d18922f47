# Cost of the render queue with N items against a renderer that draws
# nothing, and of whole frames of N animated sprites on the OpenGL renderer.
if(TARGET render)
  find_package(GTest REQUIRED)
  amble_bench(render_queue SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/render/RenderQueue_bench.cpp LIBS render core GTest::gtest)
  target_include_directories(bench_render_queue PRIVATE ${CMAKE_SOURCE_DIR}/tests/support)
endif()
