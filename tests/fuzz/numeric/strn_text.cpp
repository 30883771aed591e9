// The text utilities on arbitrary bytes: the word routines on the input as
// one string, the "keyword = value" reader and the index parser on it as a
// file. None may read or write outside its buffers.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "numeric/strn.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string text(reinterpret_cast<const char *>(data), size);
    const std::string str = text.c_str();      // a C string ends at its first NUL
    const int len = static_cast<int>(str.size());

    int lng;
    const int nw = nwords(str.c_str());
    // k runs one past the count, so a word that does not exist is asked for too; any word found
    // lies wholly in str and has a positive length.
    for (int k = 1; k <= nw + 1; k++) {
        const int p = posword(str.c_str(), k, &lng);
        if (p >= 0 && (p + lng > len || lng <= 0))
            std::abort();
    }
    const int nw2 = nwords2(str.c_str());
    // Starts from index 0; a word found may be empty but still ends within str.
    for (int k = 0; k <= nw2 + 1; k++) {
        const int p = posword2(str.c_str(), k, &lng);
        if (p >= 0 && p + lng > len)
            std::abort();
    }

    // The routines write in place, so they work on a terminated copy.
    std::vector<char> buf(str.begin(), str.end());
    buf.push_back('\0');
    upcase(buf.data());
    lowcase(buf.data());
    strcmpc(buf.data(), str.c_str());
    strcmpc_a(str.c_str(), buf.data());
    strcmpcf(0, str.c_str(), len, buf.data(), len / 2);
    space_remove(buf.data());
    strip_space(buf.data(), static_cast<int>(buf.size()));

    std::vector<char> field(str.begin(), str.end());
    // One spare byte for padding.
    field.resize(field.size() + 1, '\0');
    padd_space(field.data(), static_cast<int>(field.size()));

    std::vector<char> pattern(str.begin(), str.end());
    // At least 64 bytes, so substitution has room; afterwards a NUL must remain within the buffer.
    pattern.resize(std::max<size_t>(pattern.size() + 1, 64), '\0');
    subst_c(pattern.data(), static_cast<int>(pattern.size()), "[sub]", '%', '\\');
    if (std::memchr(pattern.data(), '\0', pattern.size()) == nullptr)
        std::abort();

    char key[64];
    // snprintf truncates to 63 characters and terminates, so parse_indexes sees a bounded key and
    // may report at most 4 indexes.
    std::snprintf(key, sizeof key, "%s", str.c_str());
    int index[4];
    const int ni = parse_indexes(key, index, 4);
    if (ni > 4)
        std::abort();

    // The size is at least 1, so an empty input still opens.
    FILE *fp = fmemopen(const_cast<char *>(text.data()), text.size() > 0 ? text.size() : 1,
                        "r");
    if (fp != nullptr) {
        char *kw, *val;
        int rc;
        int lines = 0;
        // read_parse returns 1 at the end; the 10000-line cap stops a reader that never does, and
        // a return of 0 must give a non-empty keyword and value.
        while ((rc = read_parse(fp, &kw, &val)) != 1 && lines++ < 10000) {
            if (rc == 0 && (kw == nullptr || val == nullptr || *kw == '\0' || *val == '\0'))
                std::abort();
        }
        std::fclose(fp);
    }
    return 0;
}
