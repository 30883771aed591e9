// A chain's result as bytes, to send it from one process to another.
#pragma once

#include <string>

#include "inversion/sampler.h"

namespace inversion {

std::string pack(const ChainResult &chain);
// False when the bytes are not a packed chain.
bool unpack(const std::string &bytes, ChainResult *out);

}  // namespace inversion
