# The container's factory for the telemetry component (the component lives in the telemetry package).
target_sources(vel_service PRIVATE ${CMAKE_CURRENT_LIST_DIR}/factory.cpp)
