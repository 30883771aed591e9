// The files a row of the sample file names (track lengths, fission-track
// counts, step-heating steps), checked from their text. read_sample loads
// them itself, so that a file it cannot open is named with the row's cell;
// the public readers of sample.h load them by name.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "sample.h"

namespace models::grain_files {

// Each parses the text of the file at path (named so in messages) into
// *out, appending its warnings to *warnings; false with *message set, and
// *out and *warnings untouched, on the first fault.
bool parse_track_lengths(const std::string &path, std::string_view text, TrackLengths *out,
                         std::string *message);
bool parse_ft_counts(const std::string &path, std::string_view text, FtCounts *out,
                     std::vector<std::string> *warnings, std::string *message);
bool parse_heating_steps(const std::string &path, std::string_view text, std::vector<HeatingStep> *out,
                         std::vector<std::string> *warnings, std::string *message);

}  // namespace models::grain_files
