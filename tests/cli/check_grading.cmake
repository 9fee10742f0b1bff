# The grading tasks as a program, on inputs made here: a file of chains with
# CR LF, an empty line, a foreign symbol and a 1 MB chain, checked against
# --check on each chain; and a folder with good, broken and missing files, a
# directory and a named pipe, graded against a reference.
# Arguments (as -D): CLI, GRAMMARS (the test grammars' folder), WORK (a
# scratch folder), CASE (chains or folder).
cmake_policy(SET CMP0007 NEW)  # lists keep empty elements: an empty line is the empty chain
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")

function(run)
  execute_process(COMMAND ${CLI} ${ARGN} RESULT_VARIABLE code OUTPUT_VARIABLE out
                  ERROR_VARIABLE err)
  set(code "${code}" PARENT_SCOPE)
  set(out "${out}" PARENT_SCOPE)
  set(err "${err}" PARENT_SCOPE)
endfunction()

function(expect_equal what actual expected)
  if(NOT actual STREQUAL expected)
    message(FATAL_ERROR "${what}: \"${actual}\", expected \"${expected}\"")
  endif()
endfunction()

if(CASE STREQUAL "chains")
  string(REPEAT "a" 1048576 long)
  set(chains "aa" "ab" "" "baa" "xa" "bbaaa" "ααa")
  file(WRITE "${WORK}/chains.txt" "aa\r\nab\r\n\r\nbaa\nxa\r\n${long}\nbbaaa\nααa")
  run(--check-file "${WORK}/chains.txt")
  expect_equal("exit code" "${code}" 3)
  string(REPLACE "\n" ";" lines "${out}")
  list(LENGTH lines count)
  expect_equal("lines (the last one empty)" "${count}" 9)
  # Every short chain's line is its --check verdict.
  set(index 0)
  foreach(chain IN LISTS chains)
    if(index EQUAL 5)
      math(EXPR index "${index} + 1")
    endif()
    list(GET lines ${index} line)
    execute_process(COMMAND ${CLI} --check "${chain}" OUTPUT_VARIABLE alone)
    string(REGEX REPLACE "\n.*" "" verdict "${alone}")
    expect_equal("line ${index}" "${line}" "${chain}\t${verdict}")
    math(EXPR index "${index} + 1")
  endforeach()
  # The long chain gets its verdict on a line of its own, and the chains
  # after it are checked.
  list(GET lines 5 line)
  if(NOT line MATCHES "^a+\tЦепочка выводится за 1048576 шагов, но её длина 1048576 больше длины цепочек 5$")
    string(SUBSTRING "${line}" 1048570 -1 tail)
    message(FATAL_ERROR "the long chain's line ends with \"${tail}\"")
  endif()
  string(LENGTH "${line}" width)
  if(width LESS 1048577)
    message(FATAL_ERROR "the long chain is cut: ${width} bytes")
  endif()

  # Past the memory budget the long chain's line says so, and the chains
  # after it are still checked.
  run(--check-file "${WORK}/chains.txt" --memory-limit 16)
  expect_equal("exit code, out of memory" "${code}" 3)
  string(REPLACE "\n" ";" lines "${out}")
  list(GET lines 5 line)
  if(NOT line MATCHES "^a+\tOut of memory$")
    string(SUBSTRING "${line}" 1048570 -1 tail)
    message(FATAL_ERROR "the long chain's line past the budget ends with \"${tail}\"")
  endif()
  list(GET lines 6 line)
  expect_equal("the chain after it" "${line}" "bbaaa\tЦепочка выводится за 5 шагов")

  # JSON Lines: one object per line, without the derivation.
  file(WRITE "${WORK}/short.txt" "aa\r\n\r\nxa\n")
  run(--check-file "${WORK}/short.txt" --format json)
  expect_equal("exit code" "${code}" 3)
  string(REPLACE "\n" ";" lines "${out}")
  list(GET lines 0 first)
  string(JSON verdict GET "${first}" verdict)
  expect_equal("first verdict" "${verdict}" "listed")
  string(JSON trees GET "${first}" trees value)
  expect_equal("first trees" "${trees}" 1)
  string(JSON derivation ERROR_VARIABLE missing GET "${first}" derivation)
  if(NOT missing)
    message(FATAL_ERROR "a derivation in ${first}")
  endif()
  list(GET lines 1 second)
  string(JSON chain GET "${second}" chain)
  expect_equal("second chain" "${chain}" "")
  list(GET lines 2 third)
  string(JSON symbol GET "${third}" symbol)
  expect_equal("third symbol" "${symbol}" "x")

  # A missing file and a directory are the file's fault.
  run(--check-file "${WORK}/none.txt")
  expect_equal("missing file" "${code}" 1)
  if(NOT err MATCHES "^Cannot open file .*none.txt\n$")
    message(FATAL_ERROR "missing file: ${err}")
  endif()
  run(--check-file "${WORK}")
  expect_equal("directory" "${code}" 1)
  if(NOT err MATCHES "^Не удалось прочитать файл цепочек ")
    message(FATAL_ERROR "directory: ${err}")
  endif()
elseif(CASE STREQUAL "folder")
  foreach(name words_rewrite words_without_ab words_without_length_30 broken)
    file(COPY "${GRAMMARS}/${name}.txt" DESTINATION "${WORK}")
  endforeach()
  file(MAKE_DIRECTORY "${WORK}/folder")
  execute_process(COMMAND mkfifo "${WORK}/pipe" RESULT_VARIABLE made)
  expect_equal("mkfifo" "${made}" 0)
  set(files rewrite:words_rewrite.txt broken:broken.txt missing:missing.txt
            without_ab:words_without_ab.txt folder:folder pipe:pipe
            without_30:words_without_length_30.txt)
  set(paths "")
  foreach(entry IN LISTS files)
    string(REGEX REPLACE "^[^:]*:" "" name "${entry}")
    list(APPEND paths "${WORK}/${name}")
  endforeach()
  run(--length 32 --grade "${GRAMMARS}/words.txt" ${paths})
  expect_equal("exit code (a fault wins over a difference)" "${code}" 1)
  # A semicolon would split a CMake list: it is "¦" from here on.
  string(REPLACE ";" "¦" out "${out}")
  string(REPLACE "\n" ";" lines "${out}")
  set(expected
      "совпадает\tЯзыки совпадают на цепочках длины до 16, различий не найдено в 3200 случайных цепочках длины до 32"
      "ошибка\tОшибка в правиле, отсутствует символ = после нетерминального символа"
      "ошибка\tCannot open file ${WORK}/missing.txt"
      "отличается\tцепочка «ab» есть только в эталоне¦ в этом файле: Цепочка не выводится в этой грамматике"
      "ошибка\tCannot open file ${WORK}/folder"
      "ошибка\tГрамматику можно загрузить только из обычного файла: ${WORK}/pipe")
  set(index 0)
  foreach(want IN LISTS expected)
    list(GET lines ${index} line)
    list(GET paths ${index} path)
    expect_equal("line ${index}" "${line}" "${path}\t${want}")
    math(EXPR index "${index} + 1")
  endforeach()
  list(GET lines 6 line)
  if(NOT line MATCHES "^${WORK}/words_without_length_30.txt\tотличается\tцепочка «[ab]+» есть только в эталоне¦ в этом файле: Цепочка не выводится в этой грамматике$")
    message(FATAL_ERROR "line 6: ${line}")
  endif()
  string(REGEX REPLACE ".*«([ab]+)».*" "\\1" chain "${line}")
  string(LENGTH "${chain}" length)
  expect_equal("the chain only the reference has" "${length}" 30)

  # Without the faults, a difference gives 3 and agreement 0.
  run(--length 32 --grade "${GRAMMARS}/words.txt" "${WORK}/words_rewrite.txt"
      "${WORK}/words_without_ab.txt")
  expect_equal("exit code with a difference" "${code}" 3)
  run(--length 32 --grade "${GRAMMARS}/words.txt" "${WORK}/words_rewrite.txt")
  expect_equal("exit code when all agree" "${code}" 0)
else()
  message(FATAL_ERROR "unknown CASE ${CASE}")
endif()
