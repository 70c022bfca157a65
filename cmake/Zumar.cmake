# Shared build settings and the helpers every folder uses.

set(ZUMAR_WARNINGS -Wall -Wextra -Wshadow)
if(ZUMAR_WERROR)
  list(APPEND ZUMAR_WARNINGS -Werror)
endif()

if(ZUMAR_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=all)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # Also checks indexes into an array at the end of a structure (clang does by default).
    add_compile_options(-fsanitize=bounds-strict)
    add_link_options(-fsanitize=bounds-strict)
  endif()
endif()
if(ZUMAR_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()
if(ZUMAR_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "ZUMAR_FUZZ needs clang (CXX=clang++-14)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# A flavour that runs tests or benchmarks stops when their library is missing, rather than
# leaving them out.
if(ZUMAR_BENCH)
  find_package(benchmark REQUIRED)
elseif(NOT ZUMAR_FUZZ)
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()

# zumar_include_root(target scope [folder]): target, and at PUBLIC or INTERFACE scope whatever
# links it, finds the headers of folder (the current source folder by default) as
# "folder/Name.h" with folder given from the top of the project, and no other folder's: the
# include root is a folder of the build tree that holds only a link to that folder.
function(zumar_include_root target scope)
  set(folder ${CMAKE_CURRENT_SOURCE_DIR})
  if(ARGC GREATER 2)
    set(folder ${ARGV2})
  endif()
  file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${folder})
  set(root ${CMAKE_BINARY_DIR}/include/${target})
  get_filename_component(parent ${root}/${relative} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  file(CREATE_LINK ${folder} ${root}/${relative} SYMBOLIC)
  target_include_directories(${target} ${scope} ${root})
endfunction()

# zumar_headers(name): a library of the current folder's headers alone.
function(zumar_headers name)
  add_library(${name} INTERFACE)
  zumar_include_root(${name} INTERFACE)
endfunction()

# zumar_library(name [QT] [FOLDER dir] SOURCES... LIBS... PUBLIC_LIBS...): a static library of
# one folder (the current source folder unless FOLDER names another), whose headers it and what
# links it find. QT turns on moc for it; only Qt-side libraries use it.
function(zumar_library name)
  cmake_parse_arguments(L "QT" "FOLDER" "SOURCES;LIBS;PUBLIC_LIBS" ${ARGN})
  add_library(${name} STATIC ${L_SOURCES})
  if(NOT L_FOLDER)
    set(L_FOLDER ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  zumar_include_root(${name} PUBLIC ${L_FOLDER})
  target_compile_options(${name} PRIVATE ${ZUMAR_WARNINGS})
  target_link_libraries(${name} PRIVATE ${L_LIBS} PUBLIC ${L_PUBLIC_LIBS})
  if(L_QT)
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
  endif()
endfunction()

# True when ordinary unit tests are built in this flavour.
set(ZUMAR_UNIT_TESTS OFF)
if(NOT ZUMAR_TSAN AND NOT ZUMAR_FUZZ AND NOT ZUMAR_BENCH)
  set(ZUMAR_UNIT_TESTS ON)
endif()

# The headers under tests/ (fixtures, fakes, support) for the tests, benchmarks and fuzz targets.
add_library(zumar_test_headers INTERFACE)
zumar_include_root(zumar_test_headers INTERFACE ${PROJECT_SOURCE_DIR}/tests)

# zumar_test_plugin(name SOURCES...): a plug-in module for the host's tests; only what it marks
# for export is seen from outside.
function(zumar_test_plugin name)
  add_library(${name} MODULE ${ARGN})
  target_compile_options(${name} PRIVATE ${ZUMAR_WARNINGS} -fvisibility=hidden)
  target_link_libraries(${name} PRIVATE platform_vst zumar_test_headers)
endfunction()

# zumar_test(name [QT] [SERIAL] SOURCES... LIBS... [ENV k=v...] [TIMEOUT s] [LOCK resource]): a
# GoogleTest executable run by ctest, one ctest test per GoogleTest case. QT turns on moc. Tests
# that share a LOCK never run at the same time (jackd1, for one, refuses more than a few servers
# at once); SERIAL tests run alone, for tests paced by a real-time clock.
function(zumar_test name)
  if(NOT ZUMAR_UNIT_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "QT;SERIAL" "TIMEOUT;LOCK" "SOURCES;LIBS;ENV" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  if(T_QT)
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
  endif()
  target_compile_options(${name} PRIVATE ${ZUMAR_WARNINGS})
  target_link_libraries(${name} PRIVATE ${T_LIBS} zumar_test_headers GTest::gtest GTest::gmock
                                        GTest::gtest_main)
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  # Empty values would shift the name/value pairs, so only set properties that have one.
  set(props TIMEOUT ${T_TIMEOUT})
  if(T_ENV)
    list(APPEND props ENVIRONMENT "${T_ENV}")
  endif()
  if(T_LOCK)
    list(APPEND props RESOURCE_LOCK ${T_LOCK})
  endif()
  if(T_SERIAL)
    list(APPEND props RUN_SERIAL TRUE)
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 PROPERTIES ${props})
endfunction()

# zumar_tsan_test(name SOURCES... LIBS...): built in the ThreadSanitizer flavour; the ordinary
# test build runs it from ZUMAR_TSAN_DIR.
function(zumar_tsan_test name)
  cmake_parse_arguments(T "SERIAL" "TIMEOUT;LOCK" "SOURCES;LIBS;ENV" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  if(ZUMAR_TSAN)
    add_executable(${name} ${T_SOURCES})
    target_compile_options(${name} PRIVATE ${ZUMAR_WARNINGS})
    target_link_libraries(${name} PRIVATE ${T_LIBS} zumar_test_headers GTest::gtest GTest::gmock
                                          GTest::gtest_main)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tsan-bin)
  elseif(ZUMAR_UNIT_TESTS AND ZUMAR_TSAN_DIR)
    add_test(NAME tsan.${name} COMMAND ${ZUMAR_TSAN_DIR}/tsan-bin/${name})
    set_tests_properties(tsan.${name} PROPERTIES TIMEOUT ${T_TIMEOUT}
                         ENVIRONMENT "TSAN_OPTIONS=halt_on_error=1 second_deadlock_stack=1;${T_ENV}")
    if(T_LOCK)
      set_tests_properties(tsan.${name} PROPERTIES RESOURCE_LOCK ${T_LOCK})
    endif()
    if(T_SERIAL)
      set_tests_properties(tsan.${name} PROPERTIES RUN_SERIAL TRUE)
    endif()
  endif()
endfunction()

# zumar_fuzz(name SOURCES... LIBS... CORPUS dir [SECONDS n]): a libFuzzer target in the fuzz
# flavour; the ordinary test build runs it for a bounded time from ZUMAR_FUZZ_DIR.
function(zumar_fuzz name)
  cmake_parse_arguments(F "" "CORPUS;SECONDS" "SOURCES;LIBS" ${ARGN})
  if(NOT F_SECONDS)
    set(F_SECONDS 60)
  endif()
  if(ZUMAR_FUZZ)
    add_executable(${name} ${F_SOURCES})
    target_compile_options(${name} PRIVATE ${ZUMAR_WARNINGS})
    target_link_libraries(${name} PRIVATE ${F_LIBS} zumar_test_headers)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz-bin)
  elseif(ZUMAR_UNIT_TESTS AND ZUMAR_FUZZ_DIR)
    set(work ${CMAKE_BINARY_DIR}/fuzz-work/${name})
    add_test(NAME fuzz.${name}
             COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=1
                     ${ZUMAR_FUZZ_DIR}/fuzz-bin/${name} -max_total_time=${F_SECONDS}
                     -rss_limit_mb=2048 -timeout=20 -print_final_stats=1
                     -artifact_prefix=${work}/ ${work}/corpus ${F_CORPUS})
    set_tests_properties(fuzz.${name} PROPERTIES TIMEOUT 600)
    file(MAKE_DIRECTORY ${work}/corpus)
  endif()
endfunction()

# zumar_bench(name SOURCES... LIBS...): a Google Benchmark executable, built in the bench flavour.
function(zumar_bench name)
  if(NOT ZUMAR_BENCH)
    return()
  endif()
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  target_compile_options(${name} PRIVATE ${ZUMAR_WARNINGS})
  target_link_libraries(${name} PRIVATE ${B_LIBS} zumar_test_headers benchmark::benchmark
                                        benchmark::benchmark_main)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench-bin)
endfunction()

# Adds every immediate subfolder of the current folder that has a CMakeLists.txt.
macro(zumar_add_subfolders)
  file(GLOB _zumar_children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
       ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT _zumar_children)
  foreach(_child ${_zumar_children})
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${_child}/CMakeLists.txt)
      add_subdirectory(${_child})
    endif()
  endforeach()
endmacro()

# zumar_qtest(name [SERIAL] SOURCES... LIBS... [ENV k=v...] [TIMEOUT s]): a QtTest executable run
# by ctest under the offscreen platform. SERIAL as for zumar_test.
function(zumar_qtest name)
  if(NOT ZUMAR_UNIT_TESTS OR NOT ZUMAR_WITH_QT)
    return()
  endif()
  cmake_parse_arguments(T "SERIAL" "TIMEOUT" "SOURCES;LIBS;ENV" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  add_executable(${name} ${T_SOURCES})
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
  target_compile_options(${name} PRIVATE ${ZUMAR_WARNINGS})
  target_link_libraries(${name} PRIVATE ${T_LIBS} zumar_test_headers Qt6::Test Qt6::Widgets)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT}
                       ENVIRONMENT "QT_QPA_PLATFORM=offscreen;${T_ENV}")
  if(T_SERIAL)
    set_tests_properties(${name} PROPERTIES RUN_SERIAL TRUE)
  endif()
endfunction()
