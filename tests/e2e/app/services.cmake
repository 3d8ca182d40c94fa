# The commands against real services: a real IRC network on 127.0.0.1 per
# configuration of the services (tools/services-net starts it before the
# suite and stops it after), the stand-in client passing the typed lines on.
# Each run writes its answers table to build/.../services/<services>/answers.tsv
# (tools/services-table turns them into the table of docs/services.md).
add_executable(services_e2e ${CMAKE_CURRENT_LIST_DIR}/services_test.cpp ${QV_CMD_STEPS}
               ${CMAKE_CURRENT_LIST_DIR}/../irc_link.cpp ${CMAKE_CURRENT_LIST_DIR}/../irc_link.h)
target_link_libraries(services_e2e PRIVATE e2e_harness qv_e2e_app ws2_32)
target_compile_options(services_e2e PRIVATE -Wall -Wextra -Wno-missing-field-initializers)
target_compile_definitions(services_e2e PRIVATE
  QV_SERVICES_FIXTURE="${CMAKE_SOURCE_DIR}/tests/fixtures/services_verdicts.tsv")
target_link_options(services_e2e PRIVATE ${QV_CMD_STATIC_LINK})
set_target_properties(services_e2e PROPERTIES CROSSCOMPILING_EMULATOR ${QV_RUN_UNDER_WINE})

set(QV_SERVICES_NET ${CMAKE_SOURCE_DIR}/tools/services-net)
foreach(services anope-example anope-compat atheme)
  set(dir ${CMAKE_BINARY_DIR}/services/${services})
  add_test(NAME services_${services}_start COMMAND ${QV_SERVICES_NET} start ${dir} ${services})
  add_test(NAME services_${services}_stop COMMAND ${QV_SERVICES_NET} stop ${dir})
  add_test(NAME services_${services} COMMAND services_e2e)
  set_tests_properties(services_${services}_start PROPERTIES
    FIXTURES_SETUP qv_network_${services} RUN_SERIAL TRUE TIMEOUT 120 LABELS "e2e;services")
  set_tests_properties(services_${services}_stop PROPERTIES
    FIXTURES_CLEANUP qv_network_${services} RUN_SERIAL TRUE TIMEOUT 60 LABELS "e2e;services")
  set_tests_properties(services_${services} PROPERTIES
    ENVIRONMENT "QV_SERVICES_DIR=${dir};QV_SERVICES_RESULT=${dir}/answers.tsv"
    FIXTURES_REQUIRED qv_network_${services} RUN_SERIAL TRUE TIMEOUT 600 LABELS "e2e;services")
endforeach()
