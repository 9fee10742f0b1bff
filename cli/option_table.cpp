// The option table: every option's spellings, value, usage line part, help
// text and what it does. The usage text and the parser are both made from
// it, so adding an option is adding a row.
#include "cli/option_table.h"

#include <algorithm>
#include <cstdint>

#include "cli/grading_messages.h"
#include "cli/messages.h"
#include "cli/option_values.h"
#include "cli/task_support.h"
#include "grammar/analysis/ambiguity.h"
#include "grammar/core/text.h"
#include "grammar/parsing/lr_table.h"

namespace chaingen::cli {
namespace {

using option_values::plainNumber;
using option_values::set;
using option_values::setField;
using option_values::turnOn;

// Bounds --memory-limit so that its shift from MiB to bytes cannot overflow. The largest accepted
// value is 2^40 MiB, and shifting that left by 20 gives 2^60, which still fits in 64 bits. From
// 2^44 on, the shift would lose its top bits, so raising this bound needs care.
constexpr std::uint64_t kLargestMemoryMib = std::uint64_t{1} << 40;

// Designated initializers must follow the order in which Option declares its fields, and a field
// left out keeps its default. An apply handler stores the value and returns nullopt, or returns an
// exit code. Handlers see one argument at a time, so rules that need the final task belong in
// checkTogether, which reads onlyWith and alsoWithAutomata. Row order matters as well: some rows
// have no synopsis because an earlier row's synopsis covers them, and the bracket opened in the
// --nfa row closes only in the --minus row.
constexpr Option kOptions[] = {
    {.names = "--left, --right",
     .synopsis = "[--left|--right]",
     .help = "левосторонний (по умолчанию) или правосторонний вывод",
     .apply = [](Options& o, std::string_view name, const std::string&) -> std::optional<int> {
       // Both spellings share this row, so the handler tells them apart by the name it is passed.
       // A spelling other than --right gives false, the leftmost derivation; another alias for
       // --right would have to be compared here too.
       o.input.rightmost = name == "--right";
       return std::nullopt;
     }},
    {.names = "--length",
     .value = "T",
     .synopsis = "[--length T]",
     .help = "длина цепочек, читается как поле окна (по умолчанию 5)",
     .apply = setField<&RunInput::chainLength>},
    {.names = "--depth",
     .value = "T",
     .synopsis = "[--depth T]",
     .help = "глубина рекурсии: число шагов вывода (по умолчанию 10)",
     .apply = setField<&RunInput::depth>},
    {.names = "--empty",
     .value = "T",
     .synopsis = "[--empty T]",
     .help = "пустой символ (по умолчанию #)",
     .apply = [](Options& o, std::string_view, const std::string& v) -> std::optional<int> {
       // Several symbols would make one output line stand for two chains.
       if (symbolCount(v) > 1) return usageError(messages::kEmptySymbolForm);
       // The whole string is stored, not one char, because a symbol can take several bytes in
       // UTF-8, as λ does. The usage message also allows an empty value, so code reading this
       // field must not assume that there is a first character.
       o.input.emptySymbol = v;
       return std::nullopt;
     },
     .kind = ValueKind::kLine},
    {.names = "--nonterminals",
     .value = "T",
     .synopsis = "[--nonterminals T]",
     .help = "нетерминальный алфавит (по умолчанию SA)",
     .apply = set<&Options::nonterminals>,
     .kind = ValueKind::kLine},
    {.names = "--terminals",
     .value = "T",
     .synopsis = "[--terminals T]",
     .help = "терминальный алфавит (по умолчанию ab)",
     .apply = set<&Options::terminals>,
     .kind = ValueKind::kLine},
    {.names = "--start",
     .value = "T",
     .synopsis = "[--start T]",
     .help = "целевой символ (по умолчанию S)",
     .apply = set<&Options::start>,
     .kind = ValueKind::kLine},
    {.names = "--rule",
     .value = "LEFT=RIGHT",
     .synopsis = "[--rule LEFT=RIGHT]...",
     .help = "строка таблицы правил; заменяет правила примера;\n"
             "не более 20, если не задан --all-rules\n"
             "(--transform и --classify читают все)",
     .apply = [](Options& o, std::string_view, const std::string& v) -> std::optional<int> {
       // The first '=' separates the two sides: "S=a=b" becomes left "S" and right "a=b". A left
       // side therefore cannot contain '=', while a right side can.
       const auto equals = v.find('=');
       // Only a missing '=' is refused here. "S=" passes with an empty right side, since substr at
       // the string's end yields an empty string, and "=a" passes with an empty left side.
       if (equals == std::string::npos) return usageError(messages::kRuleForm);
       // Rules are appended in argument order, without trimming. The row limit is not tested at
       // this point because --all-rules may still follow; checkTogether compares the final count
       // with kRuleRows.
       o.rules.push_back({v.substr(0, equals), v.substr(equals + 1)});
       // This flag, not the size of the rule list, is what checkTogether uses to refuse --rule
       // beside FILE, --automaton, --regex or --pda. A handler that adds rules from the arguments
       // without setting it would bypass those tests.
       o.rulesGiven = true;
       return std::nullopt;
     },
     .kind = ValueKind::kLine,
     .repeatable = true},
    {.names = "--all-rules",
     .synopsis = "[--all-rules]",
     .help = "читать все строки правил файла и все --rule,\n"
             "без предела в 20 строк, для любого действия",
     .apply = [](Options& o, std::string_view, const std::string&) -> std::optional<int> {
       // Lifts the rule count limit in checkTogether. That test runs after the arguments are read,
       // so --all-rules works both before and after the --rule options it affects.
       o.input.allRules = true;
       return std::nullopt;
     }},
    {.names = "--count",
     .synopsis = "[--count | --by-length | --derive CHAIN | --check CHAIN]",
     .help = "вывести только число цепочек",
     .task = Task::kCount},
    {.names = "--by-length",
     .help = "вывести число цепочек каждой длины от 0 до длины цепочек,\n"
             "строками «длина число»",
     .task = Task::kByLength},
    {.names = "--derive",
     .value = "CHAIN",
     .help = "вывести кратчайший вывод цепочки CHAIN, по одной\n"
             "сентенциальной форме в строке, в выбранном направлении;\n"
             "итог проверки, если цепочка не входит в список, —\n"
             "на стандартный поток ошибок; коды выхода как у --check",
     .apply = set<&Options::chain>,
     .kind = ValueKind::kLine,
     .task = Task::kDerive},
    {.names = "--check",
     .value = "CHAIN",
     .help = "проверить цепочку CHAIN: итог проверки, её кратчайший\n"
             "вывод в выбранном направлении и число деревьев вывода;\n"
             "код выхода 0, если цепочка входит в список, иначе 3",
     .apply = set<&Options::chain>,
     .kind = ValueKind::kLine,
     .task = Task::kCheck},
    {.names = "--tree",
     .value = "CHAIN",
     .synopsis = "[--tree CHAIN [--second]]",
     .help = "вывести дерево вывода цепочки CHAIN с наименьшим\n"
             "числом шагов; код выхода 3, если такого дерева нет",
     .apply = set<&Options::chain>,
     .kind = ValueKind::kLine,
     .task = Task::kTree},
    {.names = "--second",
     .help = "с --tree: второе дерево, самое короткое из деревьев,\n"
             "отличных от первого",
     .apply = turnOn<&Options::secondTree>,
     .onlyWith = Task::kTree},
    {.names = "--analyze",
     .synopsis = "[--analyze]",
     .help = "вывести замечания о грамматике, по одному в строке:\n"
             "недостижимые, непродуктивные и обнуляемые нетерминалы,\n"
             "циклы, повторные правила, конечен ли язык и т. п.",
     .task = Task::kAnalyze},
    {.names = "--compare",
     .value = "FILE2",
     .synopsis = "[--compare FILE2 [--unbounded]]",
     .help = "сравнить языки этой грамматики и грамматики из файла\n"
             "FILE2 на цепочках до длины цепочек; код выхода 0,\n"
             "если они совпадают, иначе 3",
     .apply = set<&Options::file2>,
     .kind = ValueKind::kBytes,
     .task = Task::kCompare},
    {.names = "--ambiguous",
     .value = "K",
     .synopsis = "[--ambiguous [K]]",
     .help = "вывести первые K (по умолчанию 100) неоднозначных цепочек\n"
             "списка, самые короткие первыми: у них два дерева вывода\n"
             "в пределах глубины; код выхода 0, если таких нет, иначе 3",
     .apply = [](Options& o, std::string_view, const std::string& v) -> std::optional<int> {
       // K is optional, and an empty value stands for its absence. This must come before the
       // number is parsed, or a bare --ambiguous could end in the usage error meant for a
       // malformed count.
       if (v.empty()) {
         o.ambiguous = kAmbiguousChainsShown;
         return std::nullopt;
       }
       // Unlike in the other numeric handlers, an overflowing number is not an error here, so
       // tooLarge is consulted only after the validity test.
       bool tooLarge = false;
       const std::optional<unsigned long long> most = plainNumber(v, tooLarge);
       // This test runs before tooLarge is looked at, so the clamping below relies on plainNumber
       // returning a non-zero value even when it reports overflow. The min guards the narrowing to
       // size_t: with a 32-bit size_t, 5000000000 becomes 4294967295 instead of wrapping to
       // 705032704.
       if (!most || *most == 0) return usageError(messages::kAmbiguousCount);
       // Past every number means all of them: every ambiguous chain is shown.
       o.ambiguous = tooLarge
                         ? SIZE_MAX
                         : static_cast<std::size_t>(std::min<unsigned long long>(*most, SIZE_MAX));
       return std::nullopt;
     },
     .kind = ValueKind::kOptionalCount,
     .task = Task::kAmbiguous},
    {.names = "--check-file",
     .value = "FILE",
     .synopsis = "[--check-file FILE]",
     .help = "проверить цепочки из файла FILE (- — стандартный ввод),\n"
             "по одной в строке: строка «цепочка<TAB>итог проверки»\n"
             "на каждую; код выхода 0, если все входят в список, иначе 3",
     .apply = set<&Options::chainFile>,
     .kind = ValueKind::kBytes,
     .task = Task::kCheckFile},
    {.names = "--sample",
     .value = "N",
     .synopsis = "[--sample N [--seed S] [--at-length K]]",
     .help = "N случайных цепочек каждой длины от 0 до длины цепочек,\n"
             "равновероятно по деревьям вывода; с --grade и --compare —\n"
             "число случайных цепочек на длину за пределом перечисления",
     .apply = [](Options& o, std::string_view, const std::string& v) -> std::optional<int> {
       // The row names no task of its own because the option has two roles: alone it is a task,
       // while with --compare or --grade it only sets their sample size. checkTogether refuses it
       // with other tasks.
       bool tooLarge = false;
       const std::optional<unsigned long long> count = plainNumber(v, tooLarge);
       // Zero is refused, so a stored count is at least 1. The upper bound is inclusive:
       // 4294967295 passes and 4294967296 is a usage error, not a clamped value as with
       // --ambiguous.
       if (!count || *count == 0 || tooLarge || *count > UINT32_MAX) {
         return usageError(messages::kSampleCount);
       }
       // checkTogether also reads this field to decide whether --seed has something to act on: a
       // seed without a sample count is accepted only with --grade.
       o.samples = *count;
       return std::nullopt;
     }},
    {.names = "--seed",
     .value = "S",
     .help = "с --sample: начальное значение случайных чисел (по умолчанию 1)",
     .apply = [](Options& o, std::string_view, const std::string& v) -> std::optional<int> {
       // Zero is a valid seed, unlike a zero count in --sample, so the test below has no lower
       // bound. Overflow is refused rather than clamped; otherwise different oversized seeds would
       // silently give the same samples.
       bool tooLarge = false;
       const std::optional<unsigned long long> seed = plainNumber(v, tooLarge);
       if (!seed || tooLarge) return usageError(messages::kSeedValue);
       // Whether a seed makes sense here depends on options that may come later, so the handler
       // stores it unconditionally and leaves that question to checkTogether.
       o.seed = *seed;
       return std::nullopt;
     }},
    {.names = "--at-length",
     .value = "K",
     .help = "с --sample: только цепочки длины K",
     .apply = [](Options& o, std::string_view, const std::string& v) -> std::optional<int> {
       // Length 0 is allowed and asks for the empty chain. A length that cannot be represented and
       // one above kMaxSampledLength end in the same usage error, so tooLarge needs no message of
       // its own.
       bool tooLarge = false;
       const std::optional<unsigned long long> length = plainNumber(v, tooLarge);
       // The limit is cast to the parsed number's type so that the comparison is made between
       // unsigned values. This test also protects the narrowing below, which keeps the value
       // intact only while kMaxSampledLength itself fits in an int32_t.
       if (!length || tooLarge || *length > static_cast<unsigned long long>(kMaxSampledLength)) {
         return usageError(messages::kAtLengthValue);
       }
       // checkTogether accepts this field with the --sample task alone; --compare and --grade take
       // a sample count but not a fixed length.
       o.atLength = static_cast<std::int32_t>(*length);
       return std::nullopt;
     }},
    {.names = "--grade",
     .value = "REFERENCE",
     .synopsis = "[--grade REFERENCE FILE...]",
     .help = "сравнить с эталоном REFERENCE каждый файл, названный\n"
             "после него: строка «файл<TAB>итог<TAB>подробности»,\n"
             "итог — совпадает, отличается или ошибка; код выхода 0,\n"
             "если все совпадают, 3, если какой-то отличается, 1 при ошибке",
     .apply = set<&Options::reference>,
     .kind = ValueKind::kBytes,
     .task = Task::kGrade},
    {.names = "--transform",
     .value = "LIST",
     .synopsis = "[--transform LIST [--steps]]",
     .help = "преобразовать грамматику: LIST — имена через запятую,\n"
             "применяются по порядку: useless, epsilon, unit, reduce,\n"
             "cnf, gnf, left-recursion, left-factor; читает все правила\n"
             "и выводит грамматику в формате файла грамматики (в файле\n"
             "нет пустого символа: грамматику с пустым символом не #\n"
             "загружайте обратно с тем же --empty, а длинную — с --all-rules)",
     .apply = set<&Options::transformList>,
     .kind = ValueKind::kLine,
     .task = Task::kTransform},
    {.names = "--steps",
     .help = "с --transform: сначала шаги преобразования, по одному\n"
             "в строке, начиная с имени преобразования; с задачами\n"
             "автоматов — шаги построения строками «// имя: текст»\n"
             "и их таблицы строками «// ячейка<TAB>ячейка…»",
     .apply = turnOn<&Options::steps>,
     .onlyWith = Task::kTransform,
     .alsoWithAutomata = true},
    {.names = "--classify",
     .synopsis = "[--classify]",
     .help = "вывести вид грамматики по свойству в строке:\n"
             "праволинейная, леволинейная, нормальные формы Хомского\n"
             "и Грейбах, приведённая, леворекурсивная, LL(1)",
     .task = Task::kClassify},
    {.names = "--unbounded",
     .help = "с --compare: без предела глубины рекурсии (глубина,\n"
             "при которой выводятся все цепочки до этой длины)",
     .apply = turnOn<&Options::unbounded>,
     .onlyWith = Task::kCompare},
    {.names = "--first-follow",
     .synopsis = "[--first-follow | --ll1 | --lr KIND | --parse CHAIN --parser NAME |\n"
                 " --cyk CHAIN | --earley CHAIN | --precedence | --operator-precedence]",
     .help = "вывести FIRST и FOLLOW каждого нетерминала строками\n"
             "«A: FIRST = {…}, FOLLOW = {…}»; ⊣ — конец входа",
     .task = Task::kFirstFollow},
    {.names = "--ll1",
     .help = "вывести таблицу LL(1) и её конфликты с причиной и\n"
             "кратчайшим префиксом; код выхода 3, если есть конфликты",
     .task = Task::kLl1},
    {.names = "--lr",
     .value = "KIND",
     .help = "LR-автомат и таблица ACTION/GOTO вида KIND: lr0, slr1,\n"
             "lalr1 или lr1, с конфликтами и префиксами, ведущими к ним;\n"
             "код выхода 3, если есть конфликты",
     .apply = [](Options& o, std::string_view, const std::string& v) -> std::optional<int> {
       // The parsed kind is used only as a validity test, and the name itself is stored. Code that
       // converts lrKind again therefore starts from a name lrKindFromName has already accepted.
       if (!lrKindFromName(v)) return usageError(messages::kLrKind);
       o.lrKind = v;
       return std::nullopt;
     },
     .task = Task::kLr},
    {.names = "--parse",
     .value = "CHAIN",
     .help = "разобрать цепочку CHAIN таблицей --parser шаг за шагом\n"
             "и вывести дерево; код выхода 0, если цепочка принята,\n"
             "3, если отвергнута, 4, если в таблице есть конфликты",
     .apply = set<&Options::chain>,
     .kind = ValueKind::kLine,
     .task = Task::kParse},
    {.names = "--parser",
     .value = "NAME",
     .help = "с --parse: ll1, lr0, slr1, lalr1, lr1, cyk, earley,\n"
             "precedence (простое предшествование) или operator-precedence",
     .apply = [](Options& o, std::string_view, const std::string& v) -> std::optional<int> {
       // Lists only the parsers that are not LR kinds. The LR names are left to lrKindFromName, so
       // a kind added there is accepted by --parser without a change here, while a new parser of
       // another sort needs an entry in this array.
       constexpr std::string_view kOthers[] = {"ll1", "cyk", "earley", "precedence",
                                               "operator-precedence"};
       // A name is refused only when both lookups fail: "cyk" passes through the array and "lalr1"
       // through lrKindFromName. The comparison is exact, so "CYK" is not found in the array.
       if (std::find(std::begin(kOthers), std::end(kOthers), v) == std::end(kOthers) &&
           !lrKindFromName(v)) {
         return usageError(messages::kParserName);
       }
       // An empty parser field means that --parser was not given; checkTogether turns that into a
       // usage error for --parse. Giving the field a non-empty default would disable that test.
       o.parser = v;
       return std::nullopt;
     },
     .onlyWith = Task::kParse},
    {.names = "--pda",
     .value = "FILE",
     .synopsis = "[--pda FILE]",
     .help = "магазинный автомат из файла FILE вместо грамматики; без\n"
             "другого действия — его цепочки до длины цепочек; с --run\n"
             "и --to-grammar — их действия для магазинного автомата",
     .apply = [](Options& o, std::string_view, const std::string& v) -> std::optional<int> {
       // Records the path without opening the file. The row sets no task because the automaton is
       // a source shared by the listing, --run, --to-grammar and the three conversions and checks
       // that require it. checkPdaSource refuses other tasks and a second source.
       o.pdaFile = v;
       return std::nullopt;
     },
     .kind = ValueKind::kBytes},
    {.names = "--to-pda",
     .value = "KIND",
     .synopsis = "[--to-pda top-down|bottom-up]",
     .help = "магазинный автомат грамматики: top-down (нисходящий,\n"
             "допускает пустым магазином) или bottom-up (восходящий,\n"
             "допускает заключительным состоянием), в формате файла автомата",
     .apply = [](Options& o, std::string_view, const std::string& v) -> std::optional<int> {
       // Exactly these two spellings are accepted, so code reading pdaConstruction after this
       // handler can tell the constructions apart by comparing with just one of them.
       if (v != "top-down" && v != "bottom-up") return usageError(messages::kPdaConstruction);
       o.pdaConstruction = v;
       return std::nullopt;
     },
     .task = Task::kToPda},
    {.names = "--to-empty-stack",
     .synopsis = "[--to-empty-stack | --to-final-state | --deterministic]",
     .help = "с --pda: тот же язык, допуск пустым магазином",
     .task = Task::kToEmptyStack},
    {.names = "--to-final-state",
     .help = "с --pda: тот же язык, допуск заключительным состоянием",
     .task = Task::kToFinalState},
    {.names = "--deterministic",
     .help = "с --pda: детерминирован ли автомат, и каждая пара\n"
             "переходов, которая это нарушает; код выхода 0, если да, иначе 3",
     .task = Task::kDeterministic},
    {.names = "--automaton",
     .value = "FILE",
     .synopsis = "[--automaton FILE | --regex EXPR]",
     .help = "источник — конечный автомат из файла FILE вместо грамматики\n"
             "(формат в docs/automata.md)",
     .apply = [](Options& o, std::string_view, const std::string& v) -> std::optional<int> {
       // --automaton and --regex each look for the other, so whichever comes second reports the
       // clash. Both tests are needed: without this one, --regex followed by --automaton would get
       // through, as checkTogether does not test the pair again.
       if (o.regex) return usageError(messages::kTwoSources);
       // Being set is what marks the automaton as the source, whatever the path contains.
       // checkAutomatonSource then refuses FILE and --rule beside it and limits the tasks.
       o.automatonFile = v;
       return std::nullopt;
     },
     .kind = ValueKind::kBytes},
    {.names = "--regex",
     .value = "EXPR",
     .help = "источник — регулярное выражение EXPR: символы, |, *, +, ?,\n"
             "скобки, пустой символ для ε и ∅ для пустого языка; алфавит —\n"
             "--terminals, если задан, иначе символы выражения",
     .apply = [](Options& o, std::string_view, const std::string& v) -> std::optional<int> {
       // The mirror of the test in the --automaton row; it catches the order in which --automaton
       // comes first.
       if (o.automatonFile) return usageError(messages::kTwoSources);
       // The expression is stored as text and is not parsed here, so a syntax error in it is not
       // reported by this handler.
       o.regex = v;
       return std::nullopt;
     },
     .kind = ValueKind::kLine},
    {.names = "--nfa",
     .synopsis = "[--nfa | --dfa [--complete] | --minimize",
     .help = "НКА источника без ε-переходов, в формате файла автомата",
     .task = Task::kNfa},
    {.names = "--dfa",
     .help = "ДКА построением подмножеств (из выражения — по followpos),\n"
             "полный, с мёртвым состоянием, где оно нужно",
     .task = Task::kDfa},
    {.names = "--complete",
     .help = "с --dfa: полный ДКА (так --dfa строит всегда)",
     .apply = turnOn<&Options::complete>,
     .onlyWith = Task::kDfa},
    {.names = "--minimize",
     .help = "минимальный полный ДКА; с --steps — раундами классов\n"
             "эквивалентности, иначе алгоритмом Хопкрофта (автомат тот же)",
     .task = Task::kMinimize},
    {.names = "--to-grammar",
     .synopsis = "| --to-grammar [--left-linear] | --to-regex",
     .help = "праволинейная грамматика автомата в формате файла грамматики;\n"
             "с --pda — грамматика по тройкам [p X q] без бесполезных\n"
             "нетерминалов",
     .task = Task::kToGrammar},
    {.names = "--left-linear",
     .help = "с --to-grammar: леволинейная грамматика",
     .apply = turnOn<&Options::leftLinear>,
     .onlyWith = Task::kToGrammar},
    {.names = "--to-regex",
     .help = "регулярное выражение исключением состояний минимального ДКА",
     .task = Task::kToRegex},
    {.names = "--run",
     .value = "CHAIN",
     .synopsis = "| --run CHAIN | --equivalent OTHER",
     .help = "прогнать цепочку CHAIN: состояния после каждого символа и\n"
             "итог с причиной; с --pda — кратчайшее допускающее вычисление,\n"
             "конфигурации через ⊢; код выхода 0, если допущена, иначе 3\n"
             "(5, если предел --max-steps исчерпан без ответа)",
     .apply = set<&Options::chain>,
     .kind = ValueKind::kLine,
     .task = Task::kRun},
    {.names = "--max-steps",
     .value = "N",
     .synopsis = "[--max-steps N]",
     .help = "с --run и --pda: больше всего исследуемых конфигураций\n"
             "(по умолчанию 1000000)",
     .apply = [](Options& o, std::string_view, const std::string& v) -> std::optional<int> {
       // Two conditions apply to this option, and they are tested in different places: onlyWith in
       // this row ties it to --run, and checkPdaSource then demands --pda. With --run over a
       // finite automaton the second one refuses it.
       bool tooLarge = false;
       const std::optional<unsigned long long> steps = plainNumber(v, tooLarge);
       // Zero would leave no configuration to explore, so it is refused along with malformed and
       // overflowing numbers. As a result, a limit that has been set is at least 1.
       if (!steps || *steps == 0 || tooLarge) return usageError(messages::kMaxSteps);
       o.maxSteps = *steps;
       return std::nullopt;
     },
     .onlyWith = Task::kRun},
    {.names = "--equivalent",
     .value = "OTHER",
     .help = "точно сравнить язык источника с языком из файла OTHER\n"
             "(автомат, грамматика или выражение — по содержимому):\n"
             "«Языки совпадают» или кратчайшая различающая цепочка;\n"
             "код выхода 0, если совпадают, иначе 3",
     .apply = set<&Options::other>,
     .kind = ValueKind::kBytes,
     .task = Task::kEquivalent},
    {.names = "--union",
     .value = "OTHER",
     .synopsis = "| --union OTHER | --intersect OTHER",
     .help = "объединение с языком из файла OTHER (произведение автоматов)",
     .apply = set<&Options::other>,
     .kind = ValueKind::kBytes,
     .task = Task::kUnion},
    {.names = "--intersect",
     .value = "OTHER",
     .help = "пересечение с языком из файла OTHER",
     .apply = set<&Options::other>,
     .kind = ValueKind::kBytes,
     .task = Task::kIntersect},
    {.names = "--minus",
     .value = "OTHER",
     .synopsis = "| --minus OTHER | --complement | --reverse]",
     .help = "разность: цепочки источника, которых нет в языке из OTHER",
     .apply = set<&Options::other>,
     .kind = ValueKind::kBytes,
     .task = Task::kMinus},
    {.names = "--complement",
     .help = "дополнение языка источника до всех цепочек алфавита",
     .task = Task::kComplement},
    {.names = "--reverse", .help = "обращение языка источника", .task = Task::kReverse},
    {.names = "--cyk",
     .value = "CHAIN",
     .help = "таблица CYK цепочки CHAIN по грамматике в нормальной\n"
             "форме Хомского (с шагами преобразования), вердикт, число\n"
             "деревьев и дерево; код выхода 0, если цепочка выводится, 3, если нет",
     .apply = set<&Options::chain>,
     .kind = ValueKind::kLine,
     .task = Task::kCyk},
    {.names = "--earley",
     .value = "CHAIN",
     .help = "множества ситуаций Эрли S₀…Sₙ цепочки CHAIN, у каждой —\n"
             "откуда она; вердикт и дерево; коды выхода как у --cyk",
     .apply = set<&Options::chain>,
     .kind = ValueKind::kLine,
     .task = Task::kEarley},
    {.names = "--precedence",
     .help = "простое предшествование (Вирт — Вебер): FIRST⁺ и LAST⁺,\n"
             "матрица с конфликтами, функции предшествования; код выхода 3,\n"
             "если грамматика не простого предшествования",
     .task = Task::kPrecedence},
    {.names = "--operator-precedence",
     .help = "операторное предшествование: LEADING и TRAILING, матрица\n"
             "над терминалами с конфликтами, функции; код выхода 3, если\n"
             "грамматика не операторного предшествования",
     .task = Task::kOperatorPrecedence},
    {.names = "--format",
     .value = "FORMAT",
     .synopsis = "[--format text|dot|json|csv]",
     .help = "вид вывода: text (по умолчанию); dot (граф Graphviz)\n"
             "для --tree, --lr и задач, выводящих автомат; json для задач\n"
             "автоматов, --check, --analyze, --compare,\n"
             "--ambiguous, --transform, --classify, --first-follow, --ll1,\n"
             "--lr, --parse, --cyk, --earley, --precedence,\n"
             "--operator-precedence, --check-file и --grade (у двух последних —\n"
             "объект в строке) и для задач автоматов; dot — и для автомата;\n"
             "csv для --grade и матриц предшествования;\n"
             "в JSON пустая цепочка — это \"\"",
     .apply = [](Options& o, std::string_view, const std::string& v) -> std::optional<int> {
       // Only the word is checked here. Whether the task has that format is decided in
       // checkTogether, because --format may stand before the option that picks the task. Text is
       // the one format with no such condition.
       if (v == "text") {
         o.format = Format::kText;
       } else if (v == "dot") {
         // Later accepted for --tree, --lr, the tasks that print a finite automaton, and the
         // pushdown conversions in kDrawnPdaTasks. A new task with a graph has to be covered by
         // one of those tests.
         o.format = Format::kDot;
       } else if (v == "json") {
         // Later accepted for the automaton tasks and those in kJsonTasks. The usage error for
         // other tasks builds its list from that same array, so adding a task there updates both
         // the test and the message.
         o.format = Format::kJson;
       } else if (v == "csv") {
         // Later accepted only for --grade and the two precedence tasks, whose condition is
         // written out in checkTogether rather than kept in an array.
         o.format = Format::kCsv;
       } else {
         return usageError(messages::kFormatValue);
       }
       return std::nullopt;
     }},
    {.names = "--memory-limit",
     .value = "MIB",
     .synopsis = "[--memory-limit MIB]",
     .help = "предел памяти в МиБ (по умолчанию половина физической памяти)",
     .apply = [](Options& o, std::string_view name, const std::string& v) -> std::optional<int> {
       bool tooLarge = false;
       const std::optional<unsigned long long> mib = plainNumber(v, tooLarge);
       // Excess is tested before validity so that a huge number gets the message naming the limit,
       // 1099511627776, instead of the general one. The optional is checked before it is read
       // because plainNumber may return nothing for malformed input.
       if (tooLarge || (mib && *mib > kLargestMemoryMib)) {
         return usageError(messages::tooLarge(name, kLargestMemoryMib));
       }
       // By now overflow and excess are ruled out, so what remains is input that is not a number,
       // or zero, which would allow no memory at all.
       if (!mib || *mib == 0) return usageError(messages::kMemoryLimit);
       // Converts MiB to bytes: 512 becomes 536870912. Code that reads memoryLimit must treat it
       // as bytes, while the option and its messages speak of MiB.
       o.memoryLimit = *mib << 20;
       return std::nullopt;
     }},
    {.names = kFileArgument,
     .synopsis = "[FILE]",
     .help = "сначала загрузить грамматику из текстового файла",
     .apply = [](Options& o, std::string_view, const std::string& v) -> std::optional<int> {
       // A second file is refused with both names in the message instead of replacing the first.
       // The files to be graded belong in the graded list, not here: checkTogether rejects --grade
       // when this field is set.
       if (o.file) return usageError(messages::oneFile(*o.file, v));
       // A set file excludes the other sources. checkTogether refuses it beside --rule and,
       // through its helpers, beside --automaton, --regex and --pda.
       o.file = v;
       return std::nullopt;
     },
     .kind = ValueKind::kBytes},
    {.names = "-h, --help",
     .help = "показать эту справку",
     .apply = [](Options&, std::string_view, const std::string&) -> std::optional<int> {
       // Returns an exit code instead of nullopt although nothing is wrong, since printing the
       // help is the whole job. The text is made from the table that holds this row, which works
       // because the call happens when the handler runs, not while the table is initialized.
       return writeOr(usageText(), 0);
     }},
    {.names = "--version",
     .help = "показать версию",
     .apply = [](Options&, std::string_view, const std::string&) -> std::optional<int> {
       // The explicit std::string makes the first + a string concatenation; two string literals
       // cannot be added. CHAINGEN_VERSION has to be defined for this file and be something a
       // std::string can append.
       return writeOr(std::string("chaingen-cli ") + CHAINGEN_VERSION + "\n", 0);
     }},
};

}  // namespace

// The span refers to a constant array with static storage, so it stays valid for the whole run. A
// row's index doubles as the option's identity: checkTogether reads given[row] without a bounds
// check, so the vector passed to it must have an entry for each row, in this order.
std::span<const Option> optionTable() { return kOptions; }

}  // namespace chaingen::cli
