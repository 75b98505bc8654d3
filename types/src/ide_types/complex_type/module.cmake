# ide_types::complex_type: records after PLCopen elements (add-data, values, variable lists, POUs).
target_sources(vel_types PRIVATE ${CMAKE_CURRENT_LIST_DIR}/complex_type_records.cpp)
vel_test(types_complex_type_tests LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/add_data_value_test.cpp
  LIBS vel_types)
