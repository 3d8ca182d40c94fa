qv_add_e2e_test(smoke_e2e ${CMAKE_CURRENT_LIST_DIR}/smoke_test.cpp)
target_link_libraries(smoke_e2e PRIVATE qv_e2e_app)
