// ejectsim: the alpha-ejection factor FT of one or several grains by Monte
// Carlo. Reads the input file written by the front end (-i), prints its
// progress on standard output and writes "key=value" results (-o).
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>

#include "input.h"
#include "media.h"
#include "montecarlo.h"
#include "results.h"
#include "io/files.h"
#include "io/numbers.h"

namespace {

constexpr unsigned long long kDefaultSeed = 1996;
constexpr int kMaxThreads = 1024;

struct Options {
    std::string input, output;
    unsigned long long seed = kDefaultSeed;
    int threads = 0;   // 0: every core
    bool help = false;
};

void usage()
{
    std::puts("Usage: ejectsim -i INPUT -o OUTPUT [-s SEED] [-j THREADS]");
    std::puts("  -i INPUT    input file: grains, medium, alpha source, number of events");
    std::puts("  -o OUTPUT   output file: FT_He_tot, R_sph_tot, mass_tot, density, <He_Range>, ...");
    std::printf("  -s SEED     random seed (default %llu); the same seed gives the same results\n",
                kDefaultSeed);
    std::puts("  -j THREADS  worker threads (default: every core); results do not depend on it");
    std::puts("  -h          this help");
}

// Said on standard error when the progress lines or the help could not be
// written (a full disk, a closed pipe): the run is then reported as failed.
const char *const kStdoutFailed = "ejectsim: cannot write the standard output";

int fail(const std::string &message)
{
    std::printf("ejectsim: %s\n", message.c_str());
    std::fflush(stdout);
    return 1;
}

bool unsigned_number(const char *text, unsigned long long *out)
{
    if (text == nullptr || *text < '0' || *text > '9')
        return false;
    char *end = nullptr;
    errno = 0;
    const unsigned long long v = std::strtoull(text, &end, 10);
    if (*end != '\0' || errno == ERANGE)
        return false;
    *out = v;
    return true;
}

// Options; false with a message in *err.
bool parse_options(int argc, char **argv, Options *o, std::string *err)
{
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "-h" || a == "--help") {
            o->help = true;
            return true;
        }
        if (a != "-i" && a != "-o" && a != "-s" && a != "-j") {
            *err = "unknown option " + a + " (ejectsim -h for help)";
            return false;
        }
        if (i + 1 >= argc) {
            *err = "option " + a + " needs a value";
            return false;
        }
        const char *v = argv[++i];
        if (a == "-i") {
            o->input = v;
        } else if (a == "-o") {
            o->output = v;
        } else if (a == "-s") {
            if (!unsigned_number(v, &o->seed)) {
                *err = std::string("the seed must be a whole number from 0 to 2^64-1, not ") + v;
                return false;
            }
        } else if (!parse_int(v, &o->threads) || o->threads < 1 || o->threads > kMaxThreads) {
            *err = std::string("the number of threads must be from 1 to ") +
                   std::to_string(kMaxThreads) + ", not " + v;
            return false;
        }
    }
    if (o->input.empty() || o->output.empty()) {
        *err = "both -i INPUT and -o OUTPUT are needed (ejectsim -h for help)";
        return false;
    }
    return true;
}

// The media file lives beside the program.
std::string media_path(const char *argv0)
{
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec)
        exe = std::filesystem::absolute(argv0, ec);
    return (exe.parent_path() / "medium_db.dat").string();
}

bool same_file(const std::string &a, const std::string &b)
{
    std::error_code ec;
    return std::filesystem::equivalent(a, b, ec) && !ec;
}

void show_progress(long long shown, double last_uniform)
{
    char line[96];
    const int len = std::snprintf(line, sizeof line, "computed events= %lld rndm= %.6f\n", shown,
                                  last_uniform);
    std::fwrite(line, 1, static_cast<size_t>(len), stdout);
    std::fflush(stdout);
}

// A zone no start point can reach: the run goes on, computing the FT of a
// zonation other than the one the user meant, who must be told.
void warn_empty_zones(size_t grain, const Zonation &z)
{
    for (size_t i : z.empty_zones()) {
        double deepest = 0;
        for (size_t j = 0; j < i; ++j)
            deepest = std::max(deepest, z.zones()[j].size);
        std::fprintf(stderr,
                     "ejectsim: warning: grain %zu: zone %zu is empty: its size %g um is not beyond the %g um "
                     "of a zone before it (zones go from the surface inwards, sizes increasing)\n",
                     grain + 1, i + 1, z.zones()[i].size, deepest);
    }
}

}  // namespace

int main(int argc, char **argv)
{
    Options opt;
    std::string err;
    if (!parse_options(argc, argv, &opt, &err))
        return fail(err);
    if (opt.help) {
        usage();
        return finish_with_stdout_check(0, kStdoutFailed);
    }
    if (opt.threads == 0)
        opt.threads = std::max(1u, std::thread::hardware_concurrency());

    // 1. The output file is emptied first: a run that fails leaves nothing
    //    that could be read as a result.
    if (same_file(opt.input, opt.output))
        return fail("the input and the output are the same file: " + opt.input);
    OutFile out;
    if (!out.open(opt.output.c_str()))
        return fail("cannot write the output file " + opt.output + ": " + std::strerror(errno));

    // 2. The input: grains, alpha source, medium, number of events.
    RunInput in;
    if (!read_input(opt.input, &in, &err))
        return fail(err);

    // 3. Stopping distances and density from the medium.
    const std::string db = media_path(argv[0]);
    std::vector<Medium> media;
    std::string db_err;
    read_media(db, &media, &db_err);   // a missing file leaves no medium known
    AlphaSet alphas;
    double density = 0;
    std::string warning;
    if (!resolve_alphas(in.alpha, media, db, &alphas, &density, &err, &warning))
        return fail(err);
    if (!warning.empty())
        std::fprintf(stderr, "ejectsim: %s\n", warning.c_str());

    // 4. The grains.
    std::vector<McGrain> grains(in.grains.size());
    for (size_t k = 0; k < in.grains.size(); ++k) {
        if (!Grain::build(in.grains[k].spec, &grains[k].body, &err))
            return fail("grain " + std::to_string(k + 1) + ": " + err);
        grains[k].zonation = Zonation(in.grains[k].zones);
        warn_empty_zones(k, grains[k].zonation);
    }

    // 5. The Monte Carlo, with its progress on standard output.
    McSettings mc;
    mc.seed = opt.seed;
    mc.threads = opt.threads;
    mc.events = in.events;
    mc.nimp = in.nimp;
    std::vector<GrainTally> tallies;
    if (!run_monte_carlo(grains, alphas.S, alphas.n, mc, show_progress, &tallies, &err))
        return fail(err);

    // 6. The results.
    const RunSummary summary = summarize(grains, tallies, alphas, density);
    write_summary(out.get(), summary, alphas, in.events, opt.seed);
    if (!out.close())
        return fail("cannot write the output file " + opt.output);
    return finish_with_stdout_check(0, kStdoutFailed);
}
