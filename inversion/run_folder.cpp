/*
 * Writes and reads the record of a run (run.txt), readies and locks its output folder, and stores
 * the checkpoint of its chains. manifest_text writes one key per line with values escaped, and
 * read_manifest parses those keys back, so a manifest survives the round trip through text. run_id
 * digests only what identifies a run, so that a checkpoint can be matched to the manifest that
 * made it. ready_folder reads the earlier manifest to learn which files to remove, and
 * write_checkpoint and read_checkpoint share one binary layout.
 */
#include "run_folder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "inversion/binary.h"
#include "io/files.h"
#include "io/identity.h"

namespace inversion {

namespace {

// One line per value: backslashes and line breaks escaped, so that any
// argument reads back as it was.
std::string escape(const std::string &s)
{
    // A line break becomes a backslash and n, a carriage return a backslash and r, and a backslash
    // two backslashes, so every value fits on one line.
    std::string out;
    for (char c : s) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else
            out += c;
    }
    return out;
}

std::string unescape(const std::string &s)
{
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // A backslash followed by n or r gives a line break or carriage return; followed by
        // anything else it gives that character, so a doubled backslash gives one; a lone
        // backslash at the end is kept.
        if (s[i] == '\\' && i + 1 < s.size()) {
            const char n = s[++i];
            out += n == 'n' ? '\n' : n == 'r' ? '\r' : n;
        } else {
            out += s[i];
        }
    }
    return out;
}

// A command line as a shell would take it back (single quotes where needed).
std::string shell_words(const std::vector<std::string> &args)
{
    std::string out;
    for (const std::string &a : args) {
        // An argument stays bare only when it is nonempty and made of these characters alone; the
        // empty argument becomes ''.
        const bool plain = !a.empty() && a.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                                             "0123456789-_./=:,+@%") == std::string::npos;
        std::string w;
        if (plain) {
            w = a;
        } else {
            w.push_back('\'');
            for (char c : a) {
                // A quote inside ends the quoted run, adds an escaped quote and reopens it: it's
                // becomes 'it'\''s'.
                if (c == '\'')
                    w.append("'\\''");
                else
                    w.push_back(c);
            }
            w.push_back('\'');
        }
        if (!out.empty())
            out.push_back(' ');
        out.append(w);
    }
    return out;
}

bool write_text(const std::string &path, const std::string &text, std::string *message)
{
    AtomicOutFile out;
    if (!out.open(path)) {
        *message = path + ": cannot create the file (" + std::strerror(errno) + ")";
        return false;
    }
    std::fwrite(text.data(), 1, text.size(), out.get());
    // A failure to create the file reports errno; a failure at commit is reported without it.
    if (!out.commit()) {
        *message = path + ": cannot write the file";
        return false;
    }
    return true;
}

bool read_text(const std::string &path, std::string *text)
{
    // The whole file is read as bytes; false when it cannot be opened or the stream went bad.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream s;
    s << in.rdbuf();
    *text = s.str();
    return !in.bad();
}

}  // namespace

std::string command_line(const Manifest &m)
{
    return shell_words(m.arguments);
}

std::string manifest_text(const Manifest &m)
{
    // Keys come in a fixed order; status and an input's role and digest are written unescaped, and
    // the path comes last on an input line so that spaces in it survive.
    std::string out = "# The run that wrote this folder (histinv --resume reads it)\n";
    out += "status: " + m.status + "\n";
    out += "version: " + escape(m.version) + "\n";
    out += "date: " + escape(m.date) + "\n";
    // The command line is for people: read_manifest skips it and rebuilds the arguments from the
    // argument lines.
    out += "command: " + escape(shell_words(m.arguments)) + "\n";
    out += "cwd: " + escape(m.cwd) + "\n";
    for (const std::string &a : m.arguments)
        out += "argument: " + escape(a) + "\n";
    out += "seed: " + std::to_string(m.seed) + "\n";
    for (const ManifestInput &i : m.inputs)
        out += "input: " + i.role + " " + i.sha256 + " " + escape(i.path) + "\n";
    for (const std::string &f : m.files)
        out += "file: " + escape(f) + "\n";
    return out;
}

std::string run_id(const Manifest &m)
{
    // Status, version, date, seed and files are left out, so the same command on the same inputs
    // from the same folder gives the same id; a change in an input's content changes its SHA-256
    // and so the id.
    std::string key = m.cwd + '\n';
    // Escaping each argument keeps a line break inside one argument from looking like the boundary
    // between two.
    for (const std::string &a : m.arguments)
        key += escape(a) + '\n';
    for (const ManifestInput &i : m.inputs)
        key += i.role + ' ' + i.sha256 + ' ' + escape(i.path) + '\n';
    return sha256_hex(key);
}

bool read_manifest(const std::string &dir, Manifest *out, std::string *message)
{
    const std::string path = dir + "/" + kManifestName;
    std::string text;
    if (!read_text(path, &text)) {
        *message = path + ": cannot read the record of the run (" + std::strerror(errno) + ")";
        return false;
    }
    Manifest m;
    std::istringstream in(text);
    std::string line;
    // Every line is counted, comments and blank lines included, so messages point at the right
    // line of the file.
    int n = 0;
    while (std::getline(in, line)) {
        ++n;
        if (line.empty() || line[0] == '#')
            continue;
        // Split at the first colon-space; a line without one is all key, with an empty value.
        const std::size_t colon = line.find(": ");
        const std::string key = colon == std::string::npos ? line : line.substr(0, colon);
        const std::string value = colon == std::string::npos ? "" : line.substr(colon + 2);
        if (key == "status") {
            m.status = value;
        } else if (key == "version") {
            m.version = unescape(value);
        } else if (key == "date") {
            m.date = unescape(value);
        } else if (key == "cwd") {
            m.cwd = unescape(value);
        } else if (key == "argument") {
            m.arguments.push_back(unescape(value));
        } else if (key == "seed") {
            // A seed that is not a number reads as 0.
            m.seed = std::strtoull(value.c_str(), nullptr, 10);
        } else if (key == "input") {
            std::istringstream w(value);
            ManifestInput i;
            w >> i.role >> i.sha256;
            // The path is the rest of the line after role and digest, so it may hold spaces.
            std::getline(w >> std::ws, i.path);
            i.path = unescape(i.path);
            m.inputs.push_back(i);
        } else if (key == "file") {
            m.files.push_back(unescape(value));
        } else if (key != "command") {
            *message = path + ":" + std::to_string(n) + ": not a line of a run record";
            return false;
        }
    }
    // A record needs a status and at least one argument; *out is replaced only on success.
    if (m.status.empty() || m.arguments.empty()) {
        *message = path + ": not the record of a run (no status or command line)";
        return false;
    }
    *out = std::move(m);
    return true;
}

bool digest_inputs(std::vector<ManifestInput> *inputs, std::string *message)
{
    // Each digest is filled in place; the first unreadable file stops the loop and leaves the
    // later digests as they were.
    for (ManifestInput &i : *inputs)
        if (!sha256_file(i.path, &i.sha256)) {
            *message = i.path + ": cannot read the " + i.role + " file (" + std::strerror(errno) + ")";
            return false;
        }
    return true;
}

bool ready_folder(const std::string &dir, bool overwrite, const std::vector<std::string> &outputs,
                  const std::vector<ManifestInput> &inputs, std::string *message)
{
    // Checked before anything else, even for a folder without an earlier run: no output name may
    // be the same file as any input.
    for (const std::string &name : outputs)
        for (const ManifestInput &i : inputs)
            if (same_file(dir + "/" + name, i.path)) {
                *message = dir + "/" + name + ": the run would write over its " + i.role + " file " + i.path
                           + ": choose another output folder";
                return false;
            }
    const std::string manifest = dir + "/" + kManifestName;
    struct stat st;
    // Any failure of stat, not only a missing file, is taken as a folder with no earlier run.
    if (::stat(manifest.c_str(), &st) != 0)
        return true;
    Manifest earlier;
    if (!read_manifest(dir, &earlier, message))
        return false;
    // Resuming is suggested only when the earlier run is not complete.
    if (!overwrite) {
        *message = dir + ": holds an earlier run (" + kManifestName + ", status " + earlier.status
                   + "): give --overwrite to replace its files"
                   + (earlier.status == "complete" ? "" : ", or --resume " + dir + " to continue it")
                   + ", or choose another folder";
        return false;
    }
    for (const std::string &f : earlier.files) {
        // Only plain names directly inside dir are removed; a listed name with a slash, or . or
        // .., is skipped.
        if (f.find('/') != std::string::npos || f == "." || f == "..")
            continue;
        const std::string path = dir + "/" + f;
        // A listed file that is already gone is not a failure.
        if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
            *message = path + ": cannot remove a file of the earlier run (" + std::strerror(errno) + ")";
            return false;
        }
    }
    // The record is removed last, so after a failed removal it still lists the remaining files for
    // another attempt.
    if (::unlink(manifest.c_str()) != 0) {
        *message = manifest + ": cannot remove the record of the earlier run (" + std::strerror(errno) + ")";
        return false;
    }
    return true;
}

FolderLock::~FolderLock()
{
    // Closing the descriptor also releases the flock taken in acquire.
    if (fd_ >= 0)
        ::close(fd_);
}

bool FolderLock::acquire(const std::string &dir, std::string *message)
{
    // The folder itself is locked: nothing is left in it.
    fd_ = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) {
        *message = dir + ": cannot open the folder (" + std::strerror(errno) + ")";
        return false;
    }
    // Non-blocking: when another process holds the folder this fails at once instead of waiting;
    // the lock lasts while fd_ stays open.
    if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        *message = dir + ": another run is writing into this folder";
        return false;
    }
    return true;
}

namespace {
constexpr std::uint64_t kCheckpointMagic = 0x544e494f504b4843;   // "CHKPOINT", little-endian
constexpr std::uint64_t kCheckpointVersion = 1;
}  // namespace

bool write_checkpoint(const std::string &dir, const Checkpoint &c, std::string *message)
{
    BinaryWriter w;
    // Layout: magic, version, run id, the three times, the chain count, then each chain's bytes;
    // read_checkpoint reads them in this order.
    w.u64(kCheckpointMagic);
    w.u64(kCheckpointVersion);
    w.bytes(c.run);
    w.f64(c.seconds);
    w.f64(c.sampling_seconds);
    w.f64(c.cpu_seconds);
    w.u64(c.chains.size());
    for (const std::string &bytes : c.chains)
        w.bytes(bytes);
    return write_text(dir + "/" + kCheckpointName, w.text(), message);
}

bool read_checkpoint(const std::string &dir, Checkpoint *out, std::string *message)
{
    const std::string path = dir + "/" + kCheckpointName;
    std::string text;
    if (!read_text(path, &text)) {
        *message = path + ": cannot read the checkpoint (" + std::strerror(errno) + ")";
        return false;
    }
    BinaryReader r(text);
    std::uint64_t magic = 0, version = 0, n = 0;
    Checkpoint c;
    // A wrong magic and a wrong version give different messages, so a checkpoint of another
    // version is told apart from some other file.
    if (!r.u64(&magic) || magic != kCheckpointMagic || !r.u64(&version)) {
        *message = path + ": not a checkpoint of histinv";
        return false;
    }
    if (version != kCheckpointVersion) {
        *message = path + ": a checkpoint of version " + std::to_string(version) + ", this histinv reads version "
                   + std::to_string(kCheckpointVersion);
        return false;
    }
    // These reads are not checked one by one; r.done() then decides whether the text is accepted,
    // and *out stays untouched when it is not.
    r.bytes(&c.run);
    r.f64(&c.seconds);
    r.f64(&c.sampling_seconds);
    r.f64(&c.cpu_seconds);
    r.count(&n, 8);
    c.chains.resize(n);
    for (std::string &bytes : c.chains)
        r.bytes(&bytes);
    if (!r.done()) {
        *message = path + ": the checkpoint is damaged (cut short or altered)";
        return false;
    }
    *out = std::move(c);
    return true;
}

}  // namespace inversion
