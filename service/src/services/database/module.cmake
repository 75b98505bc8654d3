target_sources(vel_service PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/database_service.cpp
  ${CMAKE_CURRENT_LIST_DIR}/query_engine.cpp)
