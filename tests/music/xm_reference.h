// xm_reference.h -- the reference figures that come with the XM corpus
#pragma once

#include <map>
#include <string>

namespace tarn::test {

// file → xmp_seconds from the corpus's reference.tsv (empty when the table cannot be read).
std::map<std::string, double> ReadXmReferenceSeconds(const std::string &tablePath);

} // namespace tarn::test
