# zorvek_add_test_shards(<target> <source count> [ENVIRONMENT <var=value>...]): registers a
# GoogleTest program with CTest as shards of its tests, each shard one process running its share
# (GoogleTest's own sharding), about four source files' tests to a shard. One process per test
# costs a sanitizer start-up and a leak scan per test, which is most of the time of a short test;
# the shards still run side by side, and a failing shard names its failing tests in its output.
function(zorvek_add_test_shards target sources)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "ENVIRONMENT")
  math(EXPR count "(${sources} + 3) / 4")
  if(count LESS 1)
    set(count 1)
  endif()
  math(EXPR last "${count} - 1")
  add_dependencies(zorvek_test_programs ${target})
  foreach(shard RANGE ${last})
    add_test(NAME ${target}_${shard} COMMAND ${target})
    set_tests_properties(${target}_${shard} PROPERTIES TIMEOUT 1200
      ENVIRONMENT "GTEST_TOTAL_SHARDS=${count};GTEST_SHARD_INDEX=${shard};${arg_ENVIRONMENT}")
  endforeach()
endfunction()
