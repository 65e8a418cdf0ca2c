// command_line.cpp -- reading a program's option table (a CLI11 App) the way our programs always have
#include "app/command_line.h"

#include <sstream>

namespace tarn {

Misread FindMisread(const CLI::App &app, const std::vector<std::string> &args, size_t first)
{
    const bool takesWords
        = !app.get_options([](const CLI::Option *option) { return !option->nonpositional(); }).empty();
    for (size_t i = first; i < args.size(); ++i) {
        const std::string &word = args[i];
        if (word.size() < 2 || word[0] != '-') {
            if (!takesWords)
                return { Misread::Kind::UnknownOption, word }; // what else could it be
            continue; // a word of its own, such as a file name ("-" is one too)
        }
        const CLI::Option *option = app.get_option_no_throw(word);
        if (!option)
            return { Misread::Kind::UnknownOption, word };
        const size_t needed = static_cast<size_t>(option->get_items_expected_min());
        if (needed > 0) {
            if (i + needed >= args.size())
                return { Misread::Kind::MissingValue, word };
            i += needed; // taken whatever they look like, "--keys --odd-name" included
        } else if (option->get_items_expected_max() > 0 && i + 1 < args.size()
            && (args[i + 1].empty() || args[i + 1][0] != '-')) {
            ++i; // an optional value: the next word when it is no option
        }
    }
    return {};
}

bool ReadTable(CLI::App &app, const std::vector<std::string> &args, std::string &error)
{
    std::vector<std::string> reversed(args.rbegin(), args.rend()); // CLI11 takes the words from the back
    try {
        app.parse(reversed);
        return true;
    } catch (const RefusedValue &refused) {
        error = refused.reason;
    } catch (const CLI::ParseError &complaint) {
        error = complaint.what();
    }
    return false;
}

std::string DescribeMisread(const Misread &misread)
{
    if (misread.kind == Misread::Kind::MissingValue)
        return "option '" + misread.word + "' needs a value";
    return "unknown option '" + misread.word + "'";
}

std::string OptionTerm(const CLI::Option &option)
{
    std::string term = "--" + option.get_lnames().front();
    if (option.get_items_expected_max() > 0)
        term += " " + option.get_type_name();
    return term;
}

std::string HelpEntry(const std::string &term, const std::string &meaning, size_t column, size_t width)
{
    std::string text = "  " + term;
    if (meaning.empty())
        return text + "\n";
    // Two spaces at least between the term and its meaning: the tests find the term that way.
    size_t lineLength = text.size();
    if (lineLength + 2 > column) {
        text += '\n';
        lineLength = 0;
    }
    text.append(column - lineLength, ' ');
    lineLength = column;
    bool lineHasWord = false;
    std::istringstream words(meaning);
    std::string word;
    while (words >> word) {
        if (lineHasWord && lineLength + 1 + word.size() > width) {
            text += '\n' + std::string(column, ' ');
            lineLength = column;
            lineHasWord = false;
        }
        if (lineHasWord) {
            text += ' ';
            ++lineLength;
        }
        text += word;
        lineLength += word.size();
        lineHasWord = true;
    }
    return text + '\n';
}

std::string OptionEntries(const CLI::App &app, size_t column, size_t width)
{
    std::string text;
    for (const CLI::Option *option : app.get_options()) {
        if (!option->get_lnames().empty()) // positional words have no entry of their own
            text += HelpEntry(OptionTerm(*option), option->get_description(), column, width);
    }
    return text;
}

} // namespace tarn
