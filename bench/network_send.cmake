# A caller's Send beside the network thread sending for the same connection
# (non-blocking and queued), over loopback TCP.
if(TARGET network)
  amble_bench(network_send SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/network/SendWait_bench.cpp LIBS network core)
endif()
