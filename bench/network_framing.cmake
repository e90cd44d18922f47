# Framed messages over loopback TCP: the engine's sessions (Send on one side,
# the network thread and ProcessEvents on the other) against the same bytes
# sent and received on plain sockets, and the stream assembler alone.
if(TARGET network)
  amble_bench(network_framing SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/network/Framing_bench.cpp LIBS network core)
endif()
