/// SHA-256 of a file's bytes, for the reports scripts compare outputs by.
#ifndef TAVENCAM_CLI_SHA256_H
#define TAVENCAM_CLI_SHA256_H

#include <string>

namespace tavencam::cli {

/// The digest of `data` as 64 lower-case hex digits.
std::string sha256_hex(const std::string &data);

} // namespace tavencam::cli

#endif
