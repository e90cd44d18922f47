# The pooled allocator against malloc (alone and with a second thread
# contending for the memory mutex), and object-stream writing and reading of
# 1k, 10k and 50k objects (the cost must grow linearly).
amble_bench(core_memory SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/core/Memory_bench.cpp LIBS core)
amble_bench(core_serialization SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/core/Serialization_bench.cpp LIBS core)
