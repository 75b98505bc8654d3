# The engine's container module and the container factory of the client component.
target_sources(vel_mqtt PRIVATE ${CMAKE_CURRENT_LIST_DIR}/mqtt_module.cpp)
