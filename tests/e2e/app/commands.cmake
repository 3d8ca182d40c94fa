# End-to-end suites of the command buttons, and the click-to-Enter benchmark.
# Included from suites.cmake (the top-level project), so paths are spelled
# from this file's folder.

# Static runtime, as every test exe here: no DLLs beside the system's.
set(QV_CMD_STATIC_LINK -static -static-libgcc -static-libstdc++)
set(QV_CMD_STEPS ${CMAKE_CURRENT_LIST_DIR}/command_steps.cpp ${CMAKE_CURRENT_LIST_DIR}/command_steps.h)

# The suites that drive the stand-in client carry the label client: they run
# once more for each pairing of a 32- and a 64-bit program and client
# (tools/test; the harness's QV_E2E_CLIENT, QV_E2E_PROGRAM_BITS and
# QV_E2E_CLIENT_BITS).

# Each row's exact line, no client, minimized client, two copies.
qv_add_e2e_test(commands_e2e ${CMAKE_CURRENT_LIST_DIR}/commands_test.cpp ${QV_CMD_STEPS} LABELS client)
target_link_libraries(commands_e2e PRIVATE qv_e2e_app)

# Awkward field texts and interrupted typing.
qv_add_e2e_test(typing_e2e ${CMAKE_CURRENT_LIST_DIR}/typing_test.cpp ${QV_CMD_STEPS} LABELS client)
target_link_libraries(typing_e2e PRIVATE qv_e2e_app)

# Caps Lock and the space between two arguments.
qv_add_e2e_test(keyboard_e2e ${CMAKE_CURRENT_LIST_DIR}/keyboard_test.cpp ${QV_CMD_STEPS})
target_link_libraries(keyboard_e2e PRIVATE qv_e2e_app)

# Enter in an argument field runs its row.
qv_add_e2e_test(enter_e2e ${CMAKE_CURRENT_LIST_DIR}/enter_test.cpp ${QV_CMD_STEPS} LABELS client)
target_link_libraries(enter_e2e PRIVATE qv_e2e_app)

# The client's input line as the proof: drafts, cut and changed lines, the
# focus moving inside the client, a slow client, a hung one.
qv_add_e2e_test(input_line_e2e ${CMAKE_CURRENT_LIST_DIR}/input_line_test.cpp ${QV_CMD_STEPS} LABELS client)
target_link_libraries(input_line_e2e PRIVATE qv_e2e_app)

qv_add_e2e_test(client_rules_e2e ${CMAKE_CURRENT_LIST_DIR}/client_rules_test.cpp ${QV_CMD_STEPS} LABELS client)
target_link_libraries(client_rules_e2e PRIVATE qv_e2e_app)

# The longest memo one line takes, and the refusal of a longer one.
qv_add_e2e_test(long_memo_e2e ${CMAKE_CURRENT_LIST_DIR}/long_memo_test.cpp ${QV_CMD_STEPS})
target_link_libraries(long_memo_e2e PRIVATE qv_e2e_app)
get_filename_component(QV_RUN_UNDER_WINE ${CMAKE_CURRENT_LIST_DIR}/../run-under-wine.sh ABSOLUTE)

# Commands under a German and a Greek locale. The exe reads the locale it is
# run under from its environment, so it is registered once per locale, with
# plain add_test (ctest runs a target through its CROSSCOMPILING_EMULATOR).
# The locales are compiled into the build tree first (no root needed).
add_executable(locale_e2e ${CMAKE_CURRENT_LIST_DIR}/locale_test.cpp ${QV_CMD_STEPS})
target_link_libraries(locale_e2e PRIVATE e2e_harness qv_e2e_app)
target_compile_options(locale_e2e PRIVATE -Wall -Wextra -Wno-missing-field-initializers)
target_link_options(locale_e2e PRIVATE ${QV_CMD_STATIC_LINK})
set_target_properties(locale_e2e PROPERTIES CROSSCOMPILING_EMULATOR ${QV_RUN_UNDER_WINE})

set(QV_LOCALE_DIR ${CMAKE_BINARY_DIR}/locales)
get_filename_component(QV_WINE_LOCALE ${CMAKE_CURRENT_LIST_DIR}/../../../tools/wine-locale.sh ABSOLUTE)
add_test(NAME locale_generate COMMAND bash ${QV_WINE_LOCALE} generate ${QV_LOCALE_DIR} de_DE.UTF-8 el_GR.UTF-8)
set_tests_properties(locale_generate PROPERTIES FIXTURES_SETUP qv_locales TIMEOUT 300 LABELS e2e)

# name; locale; QV_E2E_LOCALE; keyboard map of the display ("-": as it is)
foreach(run "de;de_DE.UTF-8;de;-" "el;el_GR.UTF-8;el;-" "de_keymap;de_DE.UTF-8;de;de" "el_keymap;el_GR.UTF-8;el;gr")
  list(GET run 0 name)
  list(GET run 1 loc)
  list(GET run 2 lang)
  list(GET run 3 keymap)
  if(keymap STREQUAL "-")
    add_test(NAME locale_${name} COMMAND locale_e2e)
    set(keymap "")
  else()
    # The map is switched and put back around the one run, so no other test
    # ever sees it.
    add_test(NAME locale_${name}
             COMMAND bash ${QV_WINE_LOCALE} with-keymap ${keymap} ${QV_RUN_UNDER_WINE} $<TARGET_FILE:locale_e2e>)
  endif()
  set_tests_properties(locale_${name} PROPERTIES
    ENVIRONMENT "LANG=${loc};LC_ALL=${loc};LOCPATH=${QV_LOCALE_DIR};QV_E2E_LOCALE=${lang};QV_E2E_KEYMAP=${keymap}"
    FIXTURES_REQUIRED qv_locales RUN_SERIAL TRUE TIMEOUT 120 LABELS e2e)
endforeach()

# Click-to-Enter benchmark (prints figures; see bench/click_bench.cpp).
add_executable(click_bench ${CMAKE_SOURCE_DIR}/bench/click_bench.cpp ${QV_CMD_STEPS})
target_link_libraries(click_bench PRIVATE e2e_harness qv_e2e_app)
target_compile_options(click_bench PRIVATE -Wall -Wextra -Wno-missing-field-initializers)
target_link_options(click_bench PRIVATE ${QV_CMD_STATIC_LINK})

# The soak: the program clicked many times with generated field texts and
# injected conditions, each outcome checked (tools/soak; prints figures).
add_executable(soak ${CMAKE_SOURCE_DIR}/tests/e2e/soak/soak.cpp ${CMAKE_SOURCE_DIR}/tests/e2e/soak/soak_case.h
               ${QV_CMD_STEPS})
target_link_libraries(soak PRIVATE e2e_harness qv_e2e_app)
target_compile_options(soak PRIVATE -Wall -Wextra -Wno-missing-field-initializers)
target_link_options(soak PRIVATE ${QV_CMD_STATIC_LINK})

# Rules only Windows enforces (the foreground lock, key repeat, the taskbar
# button), shown when the test download runs there; under Wine the same
# steps, and the output says the rule is not enforced.
qv_add_e2e_test(windows_rules_e2e ${CMAKE_CURRENT_LIST_DIR}/windows_rules_test.cpp ${QV_CMD_STEPS})
target_link_libraries(windows_rules_e2e PRIVATE qv_e2e_app advapi32)

# One command as a user gives it, with a picture before and after the click:
# what tools/run shows on a machine without a display.
add_executable(first_command ${CMAKE_CURRENT_LIST_DIR}/first_command.cpp)
target_link_libraries(first_command PRIVATE e2e_harness qv_e2e_app)
target_compile_options(first_command PRIVATE -Wall -Wextra -Wno-missing-field-initializers)
target_link_options(first_command PRIVATE ${QV_CMD_STATIC_LINK})
