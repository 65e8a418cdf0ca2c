// standard_output.h -- standard output checked at exit, as the files the programs write are
#pragma once

namespace tarn {

// Flushes standard output (the C and the C++ stream) and checks that everything written to it
// reached the system: output sent to a full disk or a closed pipe must not pass for success. When
// it did not, writes "PROGRAM: cannot write standard output: REASON" to standard error and returns
// 1 in place of a `status` of 0; any other `status` is returned as it is.
int FinishStandardOutput(const char *program, int status);

} // namespace tarn
