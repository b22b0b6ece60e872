# vesk_add_test(<name> SOURCES <files...> [LIBS <targets...>] [LABELS <labels...>]
#               [RESOURCE_LOCK <resources...>] [QT_MAIN])
# Builds one GoogleTest executable and registers each of its test cases with CTest. QT_MAIN runs
# the tests inside a QApplication (event loop, widgets); otherwise GoogleTest's own main is used.
# RESOURCE_LOCK keeps the cases away from every other test that locks the same resource (such as
# the sound server, whose default devices the tests play to and record from).
function(vesk_add_test name)
  cmake_parse_arguments(ARG "QT_MAIN" "" "SOURCES;LIBS;LABELS;RESOURCE_LOCK" ${ARGN})
  if(ARG_QT_MAIN)
    add_executable(${name} ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/tests/support/QtTestMain.cpp)
    target_link_libraries(${name} PRIVATE platform_application GTest::gtest)
  else()
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} vesk_test_support GTest::gmock)
  vesk_target_warnings(${name})
  set(labels ${ARG_LABELS})
  if(NOT labels)
    set(labels unit)
  endif()
  set(lock)
  if(ARG_RESOURCE_LOCK)
    set(lock RESOURCE_LOCK "${ARG_RESOURCE_LOCK}")
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS "${labels}" TIMEOUT 300 ${lock}
               ENVIRONMENT "QT_QPA_PLATFORM=offscreen;VESK_TEST_TMP=${CMAKE_BINARY_DIR}/test-tmp")
endfunction()
