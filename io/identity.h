// What a file is, beyond its name: whether two names lead to the same file,
// and a digest of its bytes (SHA-256, FIPS 180-4) that records which inputs
// made a result.
#pragma once

#include <string>
#include <string_view>

// Whether a and b name the same existing file (same device and inode,
// however the names are written: links, "./", "..").
bool same_file(const std::string &a, const std::string &b);

// The SHA-256 of bytes, as 64 lower-case hexadecimal digits.
std::string sha256_hex(std::string_view bytes);
// The SHA-256 of a file's bytes; false when it cannot be read.
bool sha256_file(const std::string &path, std::string *hex);
