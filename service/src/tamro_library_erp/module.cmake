target_sources(vel_service PRIVATE ${CMAKE_CURRENT_LIST_DIR}/odoo_env.cpp)
