target_sources(vel_service PRIVATE ${CMAKE_CURRENT_LIST_DIR}/mqtt_log_service.cpp)
