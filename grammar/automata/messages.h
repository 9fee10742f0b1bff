// The messages of the automata room that are not step texts, in one place.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace chaingen::automata_messages {

// Builds the Russian texts of errors in automaton files, regular expressions and constructions.
// Fixed texts are string_view constants, which a caller copies into a std::string where it needs
// one; texts with a name, symbol or position are functions that return an owning string, so their
// arguments need to live just for the call. User-supplied fragments are put in «» by one shared
// helper.
inline std::string quoted(std::string_view text) { return "«" + std::string(text) + "»"; }
// Prefixes a ready message with its line number: 3 and "текст" give "строка 3: текст". The number
// is printed as passed, so the caller decides where counting starts.
inline std::string atLine(int line, std::string_view what) {
  return "строка " + std::to_string(line) + ": " + std::string(what);
}

// Automaton file.
inline std::string unknownState(std::string_view name) {
  return "неизвестное состояние " + quoted(name);
}
inline std::string symbolOutsideAlphabet(std::string_view symbol) {
  return "символ " + quoted(symbol) + " не входит в алфавит";
}
inline std::string keyTwice(std::string_view key) {
  return "ключ " + quoted(key) + " задан второй раз";
}
inline std::string stateTwice(std::string_view name) {
  return "состояние " + quoted(name) + " названо дважды";
}
inline std::string alphabetSymbolTwice(std::string_view symbol) {
  return "символ " + quoted(symbol) + " дважды входит в алфавит";
}
inline constexpr std::string_view kTwoStarts = "задано больше одного начального состояния";
inline constexpr std::string_view kNoStartWord = "не задано начальное состояние";
inline constexpr std::string_view kEmptyOneSymbol = "пустой символ должен быть одним символом";
inline constexpr std::string_view kEmptyInAlphabet = "пустой символ не может входить в алфавит";
inline constexpr std::string_view kNoStatesWords = "не заданы состояния";
inline constexpr std::string_view kTransitionShape =
    "переход записывается тремя словами: исходное состояние, символ, состояние (q0 a q1)";
inline constexpr std::string_view kSymbolOneCharacter =
    "символ перехода должен быть одним символом";
inline constexpr std::string_view kNotUtf8 = "текст не в кодировке UTF-8";
// The colon is added here, so the key is passed without it.
inline std::string missingKey(std::string_view key) {
  return "нет строки " + quoted(std::string(key) + ":");
}
inline std::string cannotOpen(std::string_view path) {
  return "не удалось открыть файл " + quoted(path);
}
inline std::string fileTooLarge() { return "файл слишком велик для автомата (больше 256 МиБ)"; }

// Regular expressions.
inline std::string expectedAt(std::string_view what, std::size_t position) {
  // The verb is feminine, so `what` has to be a feminine noun in the nominative for the sentence
  // to agree.
  return "ожидалась " + std::string(what) + " в позиции " + std::to_string(position);
}
// The position is printed unchanged, here and in the neighbouring messages, so their callers must
// count from the same origin.
inline std::string unexpectedAt(std::string_view symbol, std::size_t position) {
  return "неожиданный символ " + quoted(symbol) + " в позиции " + std::to_string(position);
}
inline std::string operandExpectedAt(std::size_t position) {
  return "ожидался символ, «(», пустой символ или «∅» в позиции " + std::to_string(position);
}
inline std::string symbolNotInAlphabet(std::string_view symbol) {
  return "символ " + quoted(symbol) + " выражения не входит в алфавит";
}

// Constructions.
inline constexpr std::string_view kNotDeterministic =
    "автомат недетерминированный: сначала постройте ДКА";
// For a rule with several nonterminals, or with one that has terminals on both sides, such as
// A→aBc.
inline std::string notRegularRule(std::string_view rule) {
  return "грамматика не регулярная: правило " + quoted(rule) +
         " не праволинейное и не леволинейное";
}
// For a rule that is linear by itself but opposite to the direction set by an earlier one; the
// wording relies on rules being checked in table order.
inline std::string mixedLinearity(std::string_view rule) {
  return "грамматика не регулярная: правило " + quoted(rule) +
         " не той же линейности, что правила перед ним";
}

}  // namespace chaingen::automata_messages
