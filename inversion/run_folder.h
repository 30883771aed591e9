// The output folder of a run, which must say what made it: run.txt (the
// manifest: status, command line, version, seed, each input with its
// SHA-256, the files written) and the checkpoint from which an interrupted
// run continues.
//
// A folder that holds an earlier run is refused unless the caller
// overwrites it, which removes exactly the files that run listed (and
// nothing else the folder holds); a run never writes over one of its own
// inputs.
#pragma once

#include <string>
#include <vector>

namespace inversion {

struct ManifestInput {
    std::string role;     // "sample", "constraints", "lengths", "truth", ...
    std::string path;     // as given (relative to the run's folder of work)
    std::string sha256;
};

struct Manifest {
    std::string status;                 // "running", "interrupted" or "complete"
    std::string version;
    std::string date;                   // when the run started (UTC, ISO 8601)
    std::string cwd;                    // the folder the run was started from
    std::vector<std::string> arguments; // the command line, program first
    unsigned long long seed = 0;
    std::vector<ManifestInput> inputs;
    std::vector<std::string> files;     // written into the output folder
};

// The command line as a shell would take it back.
std::string command_line(const Manifest &m);

inline constexpr const char *kManifestName = "run.txt";
inline constexpr const char *kCheckpointName = "checkpoint.bin";

std::string manifest_text(const Manifest &m);
// What identifies a run: a digest of its command line, folder of work and
// inputs.
std::string run_id(const Manifest &m);
// Reads dir/run.txt. False, with *message, when it cannot be read or is
// not a manifest.
bool read_manifest(const std::string &dir, Manifest *out, std::string *message);

// The inputs with their SHA-256 (files that cannot be read are refused).
bool digest_inputs(std::vector<ManifestInput> *inputs, std::string *message);

// Readies dir for a new run: refused (false, *message) when it holds an
// earlier run and overwrite is false, or when one of the files the run will
// write (outputs, names in dir) is one of its inputs; with overwrite, the
// files the earlier run listed are removed first.
bool ready_folder(const std::string &dir, bool overwrite, const std::vector<std::string> &outputs,
                  const std::vector<ManifestInput> &inputs, std::string *message);

// A lock on the folder for the life of the object: a second run (or resume)
// on the same folder is refused while the first holds it.
class FolderLock {
public:
    FolderLock() = default;
    FolderLock(const FolderLock &) = delete;
    FolderLock &operator=(const FolderLock &) = delete;
    ~FolderLock();
    bool acquire(const std::string &dir, std::string *message);

private:
    int fd_ = -1;
};

// The checkpoint: the run's times so far and the saved bytes of every chain.
struct Checkpoint {
    std::string run;                    // run_id of the manifest that made it
    double seconds = 0, sampling_seconds = 0, cpu_seconds = 0;
    std::vector<std::string> chains;    // in chain order
};
bool write_checkpoint(const std::string &dir, const Checkpoint &c, std::string *message);
bool read_checkpoint(const std::string &dir, Checkpoint *out, std::string *message);

}  // namespace inversion
