#include "histpred.h"

#include <cstdio>
#include <cstring>

const char *const kHistpredHelp =
    "histpred: predicted ages and track lengths of a sample along a thermal history\n"
    "\n"
    "Usage: histpred -t HISTORY -s SAMPLE.csv [-o OUT.csv] [-L LENGTHS.csv] [--no-normalise]\n"
    "\n"
    "  -t HISTORY      thermal history: pairs \"time temperature\", time in Ma (past\n"
    "                  negative, up to 0), temperature in degrees C, linear between\n"
    "                  points; He and tracks accumulate from the first point\n"
    "  -s SAMPLE.csv   the sample: one row per datum (AHe, ZHe, AFT)\n"
    "  -o OUT.csv      write the predictions there (default: standard output)\n"
    "  -L LENGTHS.csv  write the predicted length distribution of each AFT datum\n"
    "                  there: grain,length_um,density on a 0.1 um grid, 0 to 20 um\n"
    "  --no-normalise  report AFT ages unnormalised (by default they are divided\n"
    "                  by 0.893, the reduced density of the age standard, as\n"
    "                  zeta-calibrated ages are)\n"
    "  -h, --help      print this help and exit\n"
    "\n"
    "Output: CSV, the sample's own columns, then pred_age_Ma (He: raw age; AFT:\n"
    "pooled age), ft (He: production-weighted ejection factor), pred_mtl_um and\n"
    "pred_mtl_sd_um (AFT: mean and standard deviation of the predicted lengths,\n"
    "c-axis projected when the length file has angles) and loglik (data with an\n"
    "observation). Exit status 0, or 1 with a message on standard error.\n";

bool histpred_options(int argc, char **argv, HistpredOptions *out, std::string *message)
{
    HistpredOptions o;
    for (int i = 1; i < argc; ++i) {
        const char *arg = argv[i];
        std::string *value = nullptr;
        if (!std::strcmp(arg, "-h") || !std::strcmp(arg, "--help")) {
            o.help = true;
            *out = o;
            return true;
        }
        if (!std::strcmp(arg, "--no-normalise")) {
            o.normalise = false;
            continue;
        }
        if (!std::strcmp(arg, "-t"))
            value = &o.history;
        else if (!std::strcmp(arg, "-s"))
            value = &o.sample;
        else if (!std::strcmp(arg, "-o"))
            value = &o.output;
        else if (!std::strcmp(arg, "-L"))
            value = &o.lengths;
        if (value == nullptr) {
            *message = std::string("unknown option \"") + arg + "\" (histpred -h lists the options)";
            return false;
        }
        if (i + 1 >= argc || argv[i + 1][0] == '\0') {
            *message = std::string("option ") + arg + " needs a file name";
            return false;
        }
        *value = argv[++i];
    }
    if (o.history.empty() || o.sample.empty()) {
        *message = "a history (-t) and a sample (-s) are needed (histpred -h for help)";
        return false;
    }
    *out = o;
    return true;
}

namespace {

std::string number(double v)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.10g", v);
    return buf;
}

void append_row(std::string *out, const std::vector<std::string> &cells)
{
    for (std::size_t k = 0; k < cells.size(); ++k) {
        if (k > 0)
            *out += ',';
        *out += models::csv_quote(cells[k]);
    }
    *out += '\n';
}

}  // namespace

std::string prediction_table(const models::Sample &sample, const std::vector<models::Prediction> &p)
{
    std::string out;
    std::vector<std::string> header = sample.header;
    for (const char *name : {"pred_age_Ma", "ft", "pred_mtl_um", "pred_mtl_sd_um", "loglik"})
        header.push_back(name);
    append_row(&out, header);
    for (std::size_t i = 0; i < sample.data.size(); ++i) {
        const models::Datum &d = sample.data[i];
        const bool ft = d.system == models::System::AFT;
        std::vector<std::string> cells = d.cells;
        cells.push_back(number(p[i].age_Ma));
        cells.push_back(ft ? "" : number(p[i].ft));
        cells.push_back(ft ? number(p[i].mtl_um) : "");
        cells.push_back(ft ? number(p[i].mtl_sd_um) : "");
        cells.push_back(p[i].has_loglik ? number(p[i].loglik) : "");
        append_row(&out, cells);
    }
    return out;
}

std::string length_table(const models::Sample &sample, const models::SampleModel &model)
{
    std::string out = "grain,length_um,density\n";
    for (std::size_t i = 0; i < sample.data.size(); ++i) {
        if (sample.data[i].system != models::System::AFT)
            continue;
        const models::LengthDistribution &f = model.lengths(i);
        const std::string grain = models::csv_quote(sample.data[i].grain);
        for (int k = 0; k <= 200; ++k) {
            const double l = k / 10.0;
            out += grain + ',' + number(l) + ',' + number(f.density(l)) + '\n';
        }
    }
    return out;
}
