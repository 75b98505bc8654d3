# ide_types::modbus: the Modbus master and slave configurations.
target_sources(vel_types PRIVATE ${CMAKE_CURRENT_LIST_DIR}/modbus.cpp)
vel_test(types_modbus_tests LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/master_test.cpp ${CMAKE_CURRENT_LIST_DIR}/tests/slave_test.cpp
  LIBS vel_types)
