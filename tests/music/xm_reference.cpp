// xm_reference.cpp -- reading the XM corpus's reference.tsv
#include "tests/music/xm_reference.h"

#include <fstream>
#include <sstream>
#include <vector>

namespace tarn::test {

// Reads the table as tab-separated rows under one header row, keyed by the first column.
std::map<std::string, double> ReadXmReferenceSeconds(const std::string &tablePath)
{
    std::map<std::string, double> seconds;
    std::ifstream in(tablePath);
    std::string line;
    // The header row is read and dropped. If the file cannot be opened, this read and every later
    // one fail, so the map comes back empty.
    std::getline(in, line); // the column names
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::vector<std::string> columns;
        for (std::string column; std::getline(fields, column, '\t');)
            columns.push_back(column);
        // Rows with fewer than eight fields are skipped. The eighth field is the seconds value,
        // and a later row with the same first field overwrites an earlier one.
        if (columns.size() >= 8)
            seconds[columns[0]] = std::stod(columns[7]);
    }
    return seconds;
}

} // namespace tarn::test
