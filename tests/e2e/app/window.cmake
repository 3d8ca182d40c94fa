# The main window and the About box under Wine, and the start-up benchmark.
# Tests of the 96-dpi suites carry the label e2e; the 120-dpi suite also
# carries dpi120 and runs only after the screen density has been switched.
qv_add_e2e_test(window_e2e ${CMAKE_CURRENT_LIST_DIR}/window_test.cpp)
target_link_libraries(window_e2e PRIVATE qv_e2e_app)

qv_add_e2e_test(lists_hints_e2e ${CMAKE_CURRENT_LIST_DIR}/lists_hints_test.cpp)
target_link_libraries(lists_hints_e2e PRIVATE qv_e2e_app)

qv_add_e2e_test(about_e2e ${CMAKE_CURRENT_LIST_DIR}/about_test.cpp)
target_link_libraries(about_e2e PRIVATE qv_e2e_app)
