#!/bin/sh
# Grammar files that are no grammar text: a NUL byte that ends the text before
# the file's end draws a warning wherever a file is loaded, and --grade calls
# such a file, an empty one and one that is not text (UTF-16, control bytes)
# an error with the reason, never a different language.
# Arguments: the command line program, a scratch folder.
set -eu
cli=$1
work=$2
rm -rf "$work"
mkdir -p "$work"
cd "$work"
printf 'VN=S\nVT=ab\nS0=S\nS=aS\nS=#\n' > reference.txt
printf 'VN=S\nVT=ab\nS0=S\nS=aS\nS=#\n\0S=bS\n' > cut.txt
: > empty.txt
printf '\357\273\277\n  \n' > blank.txt
printf '\377\376V\0N\0=\0S\0\n\0' > utf16le.txt
printf '\0V\0N\0=\0S\0\n' > utf16be.txt
printf 'VN=S\nVT=a\001b\n' > control.txt
printf 'VN=S\nVT=ab\nS0=S\nS=aS\nS=#\n\0\0\0' > padded.txt

fail() {
  echo "$1" >&2
  exit 1
}

code=0
out=$("$cli" --grade reference.txt cut.txt empty.txt blank.txt utf16le.txt utf16be.txt \
  control.txt padded.txt 2> errors.txt) || code=$?
tab=$(printf '\t')
expected="cut.txt${tab}ошибка${tab}Нулевой байт в строке 6 обрывает текст файла, дальше ничего не прочитано
empty.txt${tab}ошибка${tab}Файл пуст
blank.txt${tab}ошибка${tab}Файл пуст
utf16le.txt${tab}ошибка${tab}Файл в кодировке UTF-16, а читаются UTF-8 и Windows-1251
utf16be.txt${tab}ошибка${tab}Файл в кодировке UTF-16, а читаются UTF-8 и Windows-1251
control.txt${tab}ошибка${tab}Файл не текстовый: управляющий байт в строке 2
padded.txt${tab}совпадает${tab}Языки совпадают на цепочках длины до 5"
[ "$out" = "$expected" ] || fail "--grade printed:
$out
expected:
$expected"
[ "$code" = 1 ] || fail "--grade exited with $code, expected 1"
[ ! -s errors.txt ] || fail "--grade warned: $(cat errors.txt)"

# The reference itself is checked the same way.
code=0
"$cli" --grade empty.txt reference.txt > /dev/null 2> errors.txt || code=$?
[ "$code" = 1 ] || fail "an empty reference exited with $code, expected 1"
[ "$(cat errors.txt)" = "Эталон: Файл пуст" ] || fail "an empty reference: $(cat errors.txt)"

# Elsewhere the file loads as it reads, with a warning about what was dropped.
out=$("$cli" --length 2 cut.txt 2> errors.txt)
[ "$out" = "#
a
aa" ] || fail "the cut file listed: $out"
[ "$(cat errors.txt)" = "chaingen-cli: «cut.txt», строка 6: нулевой байт обрывает текст файла, дальше ничего не прочитано" ] ||
  fail "the cut file warned: $(cat errors.txt)"
"$cli" --length 2 padded.txt > /dev/null 2> errors.txt
[ ! -s errors.txt ] || fail "NUL bytes at the end warned: $(cat errors.txt)"
