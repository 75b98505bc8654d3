# The lifecycle client interface and its in-memory implementation.
target_sources(vel_mqtt PRIVATE ${CMAKE_CURRENT_LIST_DIR}/lifecycle_client.cpp)
