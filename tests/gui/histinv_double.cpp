// A stand-in for histinv, for histgui's tests. It takes histinv's command
// line:
//     histinv -s SAMPLE -c CONSTRAINTS -o OUTDIR [-n N] [-b B] [--chains K] [-j J]
//             [--seed S] [--overwrite] [--progress-json] [--strict]
//     histinv --resume OUTDIR [-j J] [--progress-json]
// and behaves as histinv does towards a front end: one JSON progress line on
// standard output per step (phase burn-in, then sampling, then writing and
// done), messages on standard error, a folder holding an earlier run
// (run.txt) refused with status 1 unless --overwrite (which removes the
// files that run listed), SIGINT answered by a checkpoint, run.txt "status:
// interrupted" and status 130 (a second SIGINT while the checkpoint is
// written ends it at once), and --resume continuing from the checkpoint.
// A finished run writes run.txt, diagnostics.txt, predictions.csv,
// report.pdf and the figures paths, ages, lengths_KB07-AFT and traces (PNG,
// each a plain colour, 900 x 600, except lengths: 600 x 600).
//
// The environment steers it:
//   HISTINV_DOUBLE_RECORD  file to which each command line is appended
//   HISTINV_DOUBLE_STEPS   progress steps of a whole run (default 20)
//   HISTINV_DOUBLE_STEP_MS pause after each step (default 30)
//   HISTINV_DOUBLE_CHATTER lines written on standard error at each step
//   HISTINV_DOUBLE_CHECKPOINT_MS time taken to write the checkpoint (default 0)
//   HISTINV_DOUBLE_MODE    refuse-sample: refuses the sample naming line 3,
//                          column 3; strict: ends with status 3 and a
//                          convergence warning; crash: dies of SIGABRT
//                          after the first step
#include <QColor>
#include <QImage>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::atomic<int> interrupts{0};

extern "C" void on_sigint(int)
{
    // A second SIGINT while the checkpoint is written ends at once.
    if (interrupts.fetch_add(1) >= 1) _exit(130);
}

long env_long(const char* name, long fallback)
{
    const char* v = std::getenv(name);
    return v != nullptr && *v != '\0' ? std::atol(v) : fallback;
}

int refuse(const std::string& what)
{
    std::cerr << "histinv: " << what << std::endl;
    return 1;
}

std::string read_file(const fs::path& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void write_file(const fs::path& path, const std::string& text)
{
    std::ofstream(path) << text;
}

struct Options {
    std::string sample, constraints, output, resume;
    long n = 100000, b = -1, chains = 4, seed = 1;
    bool overwrite = false, json = false, strict = false;
};

void progress(const Options& o, const char* phase, long iteration, long total)
{
    if (!o.json) return;
    std::printf("{\"phase\":\"%s\",\"iteration\":%ld,\"total\":%ld,\"rate\":%.1f,\"acceptance\":%.3f,"
                "\"seconds_left\":%ld}\n",
                phase, iteration, total, 2105.3, 0.231, (total - iteration) / 2000);
    std::fflush(stdout);
}

// The files of the earlier run listed in its run.txt ("file: NAME" lines).
void remove_earlier(const fs::path& dir)
{
    std::istringstream lines(read_file(dir / "run.txt"));
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("file: ", 0) == 0) fs::remove(dir / line.substr(6));
    fs::remove(dir / "run.txt");
}

void figure(const fs::path& path, int width, int height, const QColor& colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    image.save(QString::fromStdString(path.string()), "PNG");
}

int finish(const Options& o, const fs::path& dir, long total)
{
    progress(o, "writing", total, total);
    const std::vector<std::string> files{"diagnostics.txt", "predictions.csv", "report.pdf",   "paths.png",
                                         "ages.png",        "traces.png",      "lengths_KB07-AFT.png"};
    write_file(dir / "diagnostics.txt", "double diagnostics: " + std::to_string(total) + " iterations\n");
    write_file(dir / "predictions.csv", "grain,system,age_Ma,pred_age_Ma\nKB07-a1,AHe,17.03,17.1\nKB07-AFT,AFT,62.50,66.7\n");
    write_file(dir / "report.pdf", "%PDF-1.4\n% double\n");
    figure(dir / "paths.png", 900, 600, QColor(200, 40, 40));
    figure(dir / "ages.png", 900, 600, QColor(40, 200, 40));
    figure(dir / "traces.png", 900, 600, QColor(40, 40, 200));
    figure(dir / "lengths_KB07-AFT.png", 600, 600, QColor(200, 200, 40));
    std::string run = "status: complete\nseed: " + std::to_string(o.seed) + "\n";
    for (const std::string& f : files) run += "file: " + f + "\n";
    write_file(dir / "run.txt", run);
    progress(o, "done", total, total);
    if (std::string(std::getenv("HISTINV_DOUBLE_MODE") ? std::getenv("HISTINV_DOUBLE_MODE") : "") == "strict") {
        std::cerr << "histinv: warning: split-R-hat of ln L is 1.2 (above 1.05): run more iterations" << std::endl;
        return o.strict ? 3 : 0;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    std::signal(SIGINT, on_sigint);
    if (const char* record = std::getenv("HISTINV_DOUBLE_RECORD")) {
        std::ofstream out(record, std::ios::app);
        for (int i = 1; i < argc; ++i) out << (i > 1 ? " " : "") << argv[i];
        out << "\n";
    }
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
        if (a == "-s") o.sample = value();
        else if (a == "-c") o.constraints = value();
        else if (a == "-o") o.output = value();
        else if (a == "--resume") o.resume = value();
        else if (a == "-n") o.n = std::atol(value().c_str());
        else if (a == "-b") o.b = std::atol(value().c_str());
        else if (a == "--chains") o.chains = std::atol(value().c_str());
        else if (a == "--seed") o.seed = std::atol(value().c_str());
        else if (a == "-j") value();
        else if (a == "--overwrite") o.overwrite = true;
        else if (a == "--progress-json") o.json = true;
        else if (a == "--strict") o.strict = true;
        else return refuse("unknown option " + a);
    }
    const std::string mode = std::getenv("HISTINV_DOUBLE_MODE") ? std::getenv("HISTINV_DOUBLE_MODE") : "";
    if (o.b < 0) o.b = o.n / 2;
    long total = o.chains * (o.n + o.b);
    long iteration = 0;
    long burnin = o.chains * o.b;
    fs::path dir;
    if (!o.resume.empty()) {
        dir = o.resume;
        std::istringstream checkpoint(read_file(dir / "checkpoint"));
        if (read_file(dir / "run.txt").find("status: interrupted") == std::string::npos || !(checkpoint >> iteration >> total >> burnin))
            return refuse(o.resume + ": no stopped run to resume");
        o.json = true;
    } else {
        if (o.sample.empty() || o.constraints.empty() || o.output.empty()) return refuse("-s, -c and -o are required");
        if (mode == "refuse-sample")
            return refuse(o.sample + ":3:3: radius_um: the radius must be above 0 um, found \"0\"");
        dir = o.output;
        if (fs::exists(dir / "run.txt")) {
            if (!o.overwrite)
                return refuse(o.output + " holds an earlier run (run.txt): give --overwrite to replace it, or "
                                         "--resume " + o.output + " to continue it");
            remove_earlier(dir);
        }
        fs::create_directories(dir);
        write_file(dir / "run.txt", "status: running\n");
    }
    const long steps = std::max(1L, env_long("HISTINV_DOUBLE_STEPS", 20));
    const long pause = env_long("HISTINV_DOUBLE_STEP_MS", 30);
    const long chatter = env_long("HISTINV_DOUBLE_CHATTER", 0);
    progress(o, iteration < burnin ? "burn-in" : "sampling", iteration, total);
    while (iteration < total) {
        if (interrupts.load() > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(env_long("HISTINV_DOUBLE_CHECKPOINT_MS", 0)));
            write_file(dir / "checkpoint", std::to_string(iteration) + " " + std::to_string(total) + " " + std::to_string(burnin) + "\n");
            write_file(dir / "run.txt", "status: interrupted\nfile: checkpoint\n");
            progress(o, "interrupted", iteration, total);
            std::cerr << "histinv: stopped at iteration " << iteration << "; histinv --resume " << dir.string()
                      << " continues" << std::endl;
            return 130;
        }
        iteration = std::min(total, iteration + std::max(1L, total / steps));
        progress(o, iteration <= burnin ? "burn-in" : "sampling", iteration, total);
        for (long k = 0; k < chatter; ++k) std::cerr << "histinv double: chatter " << iteration << " " << k << "\n";
        if (mode == "crash") std::abort();
        std::this_thread::sleep_for(std::chrono::milliseconds(pause));
    }
    fs::remove(dir / "checkpoint");
    return finish(o, dir, total);
}
