// A stand-in for the Monte Carlo simulator ejectsim, for the front end's
// tests. Called as "ejectsim -i <input> -o <output>", it checks the input
// file, prints progress fragments in several chunks and writes the five
// output keys. The environment variable EJECTSIM_DOUBLE_MODE changes what it
// does:
//   (unset)  normal run, exit status 0
//   crash    prints one chunk, then dies of SIGABRT
//   hang     prints one chunk, then waits until it is killed
//   fail     writes a complete output file, exits with status 3
//   twofold  every chunk holds two fragments
//   nofile   replaces the output file by a directory (it cannot be reopened)
//   replace  writes the results to a new file renamed over the output file
//   refuse   prints a chunk, then an error line (and a blank one), leaves
//            the output file empty and exits with status 1, as a simulator
//            that rejects its input
//   mute     prints nothing but progress, leaves the output file empty and
//            exits with status 4
//   partial  writes only FT_He_tot and exits with status 2
//   warn     a normal run that prints, on standard error between its
//            progress chunks, EJECTSIM_DOUBLE_WARNINGS (default 2) lines
//            "ejectsim double: warning <k>", the first split over two chunks
// With EJECTSIM_DOUBLE_RECORD set, the command line and the input file are
// copied to that file.
// Results: FT_He_tot=0.7123, R_sph_tot=55.56, density=3.2, mass_tot 1.5 per
// grain, and <He_Range> the range= value of the input (0 without one), so a
// test sees that the input reached the simulator.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

int bad_input(const std::string& why)
{
    std::cout << "ejectsim double: bad input: " << why << std::endl;
    return 2;
}

bool starts_with(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

void chunk(const std::string& text)
{
    std::cout << text << std::flush;
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
}

// What the double says when it refuses its input.
constexpr const char* kRefusal = "ejectsim double: grain 1: the grain cannot be built";

std::string fragment(long long done) { return "computed events= " + std::to_string(done) + " rndm= 0.318 "; }

// The warnings of mode "warn", on standard error (which the front end reads
// merged with the standard output).
void warn()
{
    const char* count = std::getenv("EJECTSIM_DOUBLE_WARNINGS");
    const int n = count ? std::atoi(count) : 2;
    for (int k = 1; k <= n; ++k) {
        if (k == 1) {
            std::cerr << "ejectsim double: warn" << std::flush;
            std::this_thread::sleep_for(std::chrono::milliseconds(60));
            std::cerr << "ing 1\n" << std::flush;
        } else {
            std::cerr << "ejectsim double: warning " << k << "\n";
        }
    }
    std::cerr << std::flush;
}

}  // namespace

int main(int argc, char* argv[])
{
    std::string in, out;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::string(argv[i]) == "-i") in = argv[i + 1];
        else if (std::string(argv[i]) == "-o") out = argv[i + 1];
    }
    if (argc != 5 || std::string(argv[1]) != "-i" || std::string(argv[3]) != "-o" || in.empty() || out.empty())
        return bad_input("usage: ejectsim -i <input> -o <output>");

    std::ifstream file(in);
    if (!file) return bad_input("cannot read " + in);
    std::vector<std::string> lines;
    std::string line;
    std::string text;
    while (std::getline(file, line)) {
        lines.push_back(line);
        text += line + "\n";
    }
    if (const char* record = std::getenv("EJECTSIM_DOUBLE_RECORD")) {
        std::ofstream r(record);
        r << "args:";
        for (int i = 1; i < argc; ++i) r << " " << argv[i];
        r << "\n" << text;
    }

    // The keys every input file carries, in this order.
    if (lines.size() < 6 || lines[0] != "Nimp=100" || !starts_with(lines[1], "medium="))
        return bad_input("header");
    long long events = -1, grains = -1, shapes = 0, sizes = 0;
    double range = 0;
    for (const std::string& l : lines) {
        if (starts_with(l, "NbEvents=")) events = std::atoll(l.c_str() + 9);
        if (starts_with(l, "NbGrains=")) grains = std::atoll(l.c_str() + 9);
        if (starts_with(l, "range=")) range = std::atof(l.c_str() + 6);
        if (starts_with(l, "BaseShape[")) ++shapes;
        if (starts_with(l, "Size[")) ++sizes;
    }
    if (events < 0 || grains < 1 || shapes != grains || sizes != grains) return bad_input("grains or events");
    if (!std::filesystem::exists(out)) return bad_input("no output file " + out);

    const std::string mode = std::getenv("EJECTSIM_DOUBLE_MODE") ? std::getenv("EJECTSIM_DOUBLE_MODE") : "";
    if (mode != "mute") std::cout << "ejectsim double: " << grains << " grain(s), " << events << " events\n";
    if (mode == "refuse") {
        chunk(fragment(events / 4) + "\n");
        std::cout << kRefusal << "\n\n" << std::flush;
        return 1;
    }
    if (mode == "crash" || mode == "hang") {
        chunk(fragment(events / 4));
        if (mode == "crash") std::abort();
        for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    for (int k = 1; k <= 4; ++k) {
        const std::string prefix = mode == "twofold" ? fragment(events * (k - 1) / 4) : std::string();
        chunk(prefix + fragment(events * k / 4) + "\n");
        if (mode == "warn" && k == 1) warn();
    }

    if (mode == "mute") return 4;
    if (mode == "nofile") {
        std::filesystem::remove(out);
        std::filesystem::create_directory(out);
        return 0;
    }
    const std::string target = mode == "replace" ? out + ".new" : out;
    std::ofstream result(target);
    if (mode == "partial") {
        result << "FT_He_tot=0.7123\n";
        return 2;
    }
    result << "ejectsim double results\n"
           << "mass_tot=" << 1.5 * static_cast<double>(grains) << "\n"
           << "FT_He_tot=0.7123\n"
           << "R_sph_tot=55.56\n"
           << "density=3.2\n"
           << "<He_Range>=" << range << "\n";
    result.close();
    if (!result) return 1;
    if (target != out) std::filesystem::rename(target, out);
    return mode == "fail" ? 3 : 0;
}
