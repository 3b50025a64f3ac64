# Permission manifests, the permission table and the page-command check.
# Included from config/CMakeLists.txt; CMAKE_CURRENT_LIST_DIR is config/.
add_library(purrbox_permissions STATIC
  ${CMAKE_CURRENT_LIST_DIR}/permissions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/permissions_data.cpp
  ${CMAKE_CURRENT_LIST_DIR}/permissions_glob.cpp)
target_include_directories(purrbox_permissions PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(purrbox_permissions PUBLIC nlohmann_json::nlohmann_json)
purrbox_warnings(purrbox_permissions)

add_executable(purrbox_permissions_test ${CMAKE_CURRENT_LIST_DIR}/tests/permissions_test.cpp)
target_link_libraries(purrbox_permissions_test PRIVATE purrbox_permissions GTest::gtest_main)
purrbox_warnings(purrbox_permissions_test)
gtest_discover_tests(purrbox_permissions_test)
