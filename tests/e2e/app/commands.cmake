# End-to-end suites of the command buttons, and the click-to-Enter benchmark.
# Included from suites.cmake (the top-level project), so paths are spelled
# from this file's folder.

set(QV_CMD_STEPS ${CMAKE_CURRENT_LIST_DIR}/command_steps.cpp ${CMAKE_CURRENT_LIST_DIR}/command_steps.h)

# Each row's exact line, no client, minimized client, two copies.
qv_add_e2e_test(commands_e2e ${CMAKE_CURRENT_LIST_DIR}/commands_test.cpp ${QV_CMD_STEPS})
target_link_libraries(commands_e2e PRIVATE qv_e2e_app)
