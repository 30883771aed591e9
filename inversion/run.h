// Runs chains on threads.
#pragma once

#include <atomic>
#include <functional>
#include <vector>

#include "inversion/sampler.h"

namespace inversion {

// Runs the chains listed on up to `threads` threads (each takes the next
// chain not yet started) and returns their results in the order listed.
// Every half second until all are done, the calling thread calls tick (when
// given), which may read progress.
std::vector<ChainResult> run_chains(const std::vector<int> &chains, int threads, const SamplerSettings &settings,
                                    const Prior &prior, const Likelihood &likelihood,
                                    Progress *progress, const std::function<void()> &tick);

}  // namespace inversion
