// command_line.h -- reading a program's option table (a CLI11 App) the way our programs always have
#pragma once

#include <CLI/CLI.hpp>

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tarn {

// Thrown by an option's handler when its value is refused; `reason` is the one line to print.
struct RefusedValue {
    std::string reason;
};

[[noreturn]] inline void RefuseValue(std::string reason) { throw RefusedValue { std::move(reason) }; }

// Adds an option whose value goes through `handler` as it is read, so that refusals come in the
// order the words were given and an option given several times calls it each time.
template <typename Handler>
CLI::Option *AddHandledOption(
    CLI::App &app, const std::string &name, const std::string &valueName, const std::string &meaning, Handler handler)
{
    return app.add_option_function<std::string>(name, handler, meaning)->type_name(valueName)->trigger_on_parse();
}

// The first word of `args` (from `first` on) that the table cannot read as our programs read
// command lines: an option it does not name (with "--name=value", a lone "--" and bundled short
// options among them, which CLI11 would otherwise take apart), or an option whose value is missing.
struct Misread {
    enum class Kind : uint8_t { None, UnknownOption, MissingValue } kind = Kind::None;
    std::string word;
};
Misread FindMisread(const CLI::App &app, const std::vector<std::string> &args, size_t first = 0);

// Reads `args` into the table once FindMisread found nothing: true, or false with the handler's
// refusal (or CLI11's own complaint about the words) in `error`.
bool ReadTable(CLI::App &app, const std::vector<std::string> &args, std::string &error);

// "unknown option 'X'" or "option 'X' needs a value".
std::string DescribeMisread(const Misread &misread);

// What --help shows for one option: "--name VALUE" (the value's name only for options that take one).
std::string OptionTerm(const CLI::Option &option);

// One entry of a help text: `term` indented by two, `meaning` wrapped to `width` columns from
// `column` on (on the next line when the term reaches that far).
std::string HelpEntry(const std::string &term, const std::string &meaning, size_t column, size_t width);

// The entries of every named option of `app`, in the order the table declares them.
std::string OptionEntries(const CLI::App &app, size_t column, size_t width);

} // namespace tarn
